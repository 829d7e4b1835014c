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
    // A Yes/No question; true for Yes. Enter answers Yes.
    bool confirm(const QString &text, const QString &caption = {})
    {
        return question(text, caption, mrYes);
    }
    // A question whose Yes destroys or replaces data: Enter answers No.
    bool confirmDestructive(const QString &text, const QString &caption = {})
    {
        return question(text, caption, mrNo);
    }
    // A Yes/No question with the button Enter presses (mrYes or mrNo); true for Yes.
    virtual bool question(const QString &text, const QString &caption, int defaultButton) = 0;
    // An information message with OK and Cancel; true for OK. Scripted as a question.
    virtual bool askOkCancel(const QString &text) { return confirm(text); }
    // A one-line input box; nullopt when cancelled.
    virtual std::optional<QString> inputBox(
        const QString &caption, const QString &prompt, const QString &value = {})
        = 0;
    // A one-line box whose typing is never shown (a password); nullopt when cancelled.
    virtual std::optional<QString> passwordBox(const QString &caption, const QString &prompt) = 0;
    // Runs a window modally and returns its modal result.
    virtual int showModal(QDialog &window) = 0;
};

// The dialogs of a real desktop session.
class QtDialogs : public Dialogs
{
public:
    void showMessage(const QString &text) override;
    bool question(const QString &text, const QString &caption, int defaultButton) override;
    bool askOkCancel(const QString &text) override;
    std::optional<QString> inputBox(
        const QString &caption, const QString &prompt, const QString &value) override;
    std::optional<QString> passwordBox(const QString &caption, const QString &prompt) override;
    int showModal(QDialog &window) override;
};

} // namespace ui
