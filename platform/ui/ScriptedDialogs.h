#pragma once

#include "platform/ui/Dialogs.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <variant>
#include <vector>

namespace ui {

// Dialogs for headless tests: answers questions, input boxes and modal windows from a script,
// in order, and records everything shown. A question the script did not expect is a fault,
// kept in faults() and answered as No / cancel / mrCancel so the code under test goes on.
class ScriptedDialogs : public Dialogs
{
public:
    enum class Kind { Message, Confirm, Input, Modal };
    struct Shown
    {
        Kind kind;
        QString text; // message, question or prompt; a modal window's class name
        QString caption; // caption of a question or input box; a modal window's title
        int defaultButton = mrNone; // a question's button that Enter presses
        bool secret = false; // an input box whose typing is not shown
    };
    using Fill = std::function<void(QDialog &)>;

    // Script the next answers, in the order the code under test asks for them.
    ScriptedDialogs &answerYes() { return answerConfirm(true); }
    ScriptedDialogs &answerNo() { return answerConfirm(false); }
    ScriptedDialogs &answerConfirm(bool yes);
    ScriptedDialogs &answerText(const QString &text);
    ScriptedDialogs &answerCancel();
    // A modal window's result; fill, when given, sets the fields the window carries back.
    ScriptedDialogs &answerModal(int result, Fill fill = {});

    void showMessage(const QString &text) override;
    bool question(const QString &text, const QString &caption, int defaultButton) override;
    std::optional<QString> inputBox(
        const QString &caption, const QString &prompt, const QString &value) override;
    // Answered by answerText / answerCancel, like an input box.
    std::optional<QString> passwordBox(const QString &caption, const QString &prompt) override;
    int showModal(QDialog &window) override;

    // Called with each message as it is shown, to look at the screen behind it.
    std::function<void(const QString &)> onMessage;

    const std::vector<Shown> &shown() const { return m_shown; }
    QStringList messages() const;
    QString lastMessage() const;
    const QStringList &faults() const { return m_faults; }
    int pendingAnswers() const { return int(m_answers.size()); }
    void clear();

private:
    struct Answer
    {
        Kind kind = Kind::Message;
        bool yes = false;
        std::optional<QString> text;
        int result = mrNone;
        Fill fill;
    };
    ScriptedDialogs &push(Answer answer);
    std::optional<Answer> take(Kind kind, const QString &what);

    std::deque<Answer> m_answers;
    std::vector<Shown> m_shown;
    QStringList m_faults;
};

} // namespace ui
