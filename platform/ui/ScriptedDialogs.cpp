/*
 * Answers dialogs from a queue filled in advance and records every dialog shown, for tests. The
 * answer methods append answers in order. Each question, input box, password box or modal window
 * then takes the front answer, and a missing or mismatched answer is logged as a fault rather than
 * thrown. Messages need no answer and are only recorded. messages(), lastMessage() and clear()
 * read and reset what was recorded.
 */
#include "platform/ui/ScriptedDialogs.h"

#include <QDialog>

namespace ui {

namespace {
const char *kindName(ScriptedDialogs::Kind kind)
{
    switch (kind) {
    case ScriptedDialogs::Kind::Message:
        return "message";
    case ScriptedDialogs::Kind::Confirm:
        return "question";
    case ScriptedDialogs::Kind::Input:
        return "input box";
    case ScriptedDialogs::Kind::Modal:
        return "modal window";
    }
    return "?";
}
} // namespace

ScriptedDialogs &ScriptedDialogs::answerConfirm(bool yes)
{
    Answer a;
    a.kind = Kind::Confirm;
    a.yes = yes;
    return push(std::move(a));
}

ScriptedDialogs &ScriptedDialogs::answerText(const QString &text)
{
    Answer a;
    a.kind = Kind::Input;
    a.text = text;
    return push(std::move(a));
}

ScriptedDialogs &ScriptedDialogs::answerCancel()
{
    Answer a;
    a.kind = Kind::Input;
    // An input answer with no text, which inputBox and passwordBox return as nullopt.
    return push(std::move(a));
}

ScriptedDialogs &ScriptedDialogs::answerModal(int result, Fill fill)
{
    Answer a;
    a.kind = Kind::Modal;
    a.result = result;
    a.fill = std::move(fill);
    return push(std::move(a));
}

ScriptedDialogs &ScriptedDialogs::push(Answer answer)
{
    m_answers.push_back(std::move(answer));
    return *this;
}

std::optional<ScriptedDialogs::Answer> ScriptedDialogs::take(Kind kind, const QString &what)
{
    if (m_answers.empty()) {
        m_faults << QStringLiteral("unexpected %1: %2").arg(kindName(kind), what);
        return std::nullopt;
    }
    Answer a = std::move(m_answers.front());
    // The front answer is removed even when its kind does not match, so the next call takes the
    // answer after it.
    m_answers.pop_front();
    if (a.kind != kind) {
        m_faults << QStringLiteral("expected a %1, got a %2: %3")
                        .arg(kindName(a.kind), kindName(kind), what);
        return std::nullopt;
    }
    return a;
}

void ScriptedDialogs::showMessage(const QString &text)
{
    m_shown.push_back({Kind::Message, text, {}});
    if (onMessage)
        onMessage(text);
}

bool ScriptedDialogs::question(const QString &text, const QString &caption, int defaultButton)
{
    m_shown.push_back({Kind::Confirm, text, caption, defaultButton});
    auto a = take(Kind::Confirm, text);
    // With no usable answer, a question counts as No.
    return a && a->yes;
}

std::optional<QString> ScriptedDialogs::inputBox(
    const QString &caption, const QString &prompt, const QString &)
{
    m_shown.push_back({Kind::Input, prompt, caption});
    auto a = take(Kind::Input, prompt);
    return a ? a->text : std::nullopt;
}

std::optional<QString> ScriptedDialogs::passwordBox(const QString &caption, const QString &prompt)
{
    // Recorded like an input box, but the extra true marks it as a password box.
    m_shown.push_back({Kind::Input, prompt, caption, mrNone, true});
    auto a = take(Kind::Input, prompt);
    return a ? a->text : std::nullopt;
}

int ScriptedDialogs::showModal(QDialog &window)
{
    const QString name = QString::fromLatin1(window.metaObject()->className());
    m_shown.push_back({Kind::Modal, name, window.windowTitle()});
    auto a = take(Kind::Modal, name);
    // With no usable answer, the window is treated as cancelled and is never filled.
    if (!a)
        return mrCancel;
    if (a->fill)
        a->fill(window);
    window.setResult(a->result);
    return a->result;
}

QStringList ScriptedDialogs::messages() const
{
    QStringList list;
    for (const Shown &s : m_shown)
        if (s.kind == Kind::Message)
            list << s.text;
    return list;
}

QString ScriptedDialogs::lastMessage() const
{
    const QStringList list = messages();
    return list.isEmpty() ? QString() : list.last();
}

void ScriptedDialogs::clear()
{
    m_answers.clear();
    m_shown.clear();
    m_faults.clear();
}

} // namespace ui
