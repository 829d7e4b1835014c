#pragma once

#include <QString>
#include <functional>
#include <optional>

class QDialog;

namespace ui {

// Modal results, numbered as the windows have always returned them.
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
};

// The one way any window speaks to the user in a blocking manner. Production shows real
// dialogs; tests install ScriptedDialogs, which answers in order and records what was shown.
class Dialogs
{
public:
    virtual ~Dialogs() = default;
    // A plain message box with one OK button.
    virtual void showMessage(const QString &text) = 0;
    // A Yes/No question; true for Yes.
    virtual bool confirm(const QString &text, const QString &caption = {}) = 0;
    // An information message with OK and Cancel; true for OK. Scripted as a question.
    virtual bool askOkCancel(const QString &text) { return confirm(text); }
    // A one-line input box; nullopt when cancelled.
    virtual std::optional<QString> inputBox(
        const QString &caption, const QString &prompt, const QString &value = {})
        = 0;
    // Runs a window modally and returns its modal result.
    virtual int showModal(QDialog &window) = 0;
};

// The dialogs of a real desktop session.
class QtDialogs : public Dialogs
{
public:
    void showMessage(const QString &text) override;
    bool confirm(const QString &text, const QString &caption) override;
    bool askOkCancel(const QString &text) override;
    std::optional<QString> inputBox(
        const QString &caption, const QString &prompt, const QString &value) override;
    int showModal(QDialog &window) override;
};

} // namespace ui
