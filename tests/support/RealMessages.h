#pragma once

// Messages shown as the program shows them, in real message boxes over the active window, each
// answered with Enter once it has the keyboard, as a user does; questions, input boxes and
// modal windows still go to the scripted dialogs beneath. On the offscreen platform no window
// manager hands the keyboard back when a box closes: the program must.
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <memory>

namespace test {

class RealMessages : public ui::Dialogs
{
public:
    // Installs itself in place of the application's dialogs until it goes.
    RealMessages()
        : m_beneath(ui::Application::instance()->setDialogs(std::unique_ptr<ui::Dialogs>(this)))
    { }
    RealMessages(const RealMessages &) = delete;
    RealMessages &operator=(const RealMessages &) = delete;
    // Puts the dialogs beneath back; the application then gives this object up.
    static void remove(RealMessages *&messages)
    {
        RealMessages *m = std::exchange(messages, nullptr);
        ui::Application::instance()->setDialogs(std::move(m->m_beneath)).release();
        delete m;
    }

    QStringList shown;
    int answered = 0;

    void showMessage(const QString &text) override
    {
        shown << text;
        answerWithEnter();
        ui::QtDialogs().showMessage(text);
    }
    bool question(const QString &text, const QString &caption, int defaultButton) override
    {
        return m_beneath->question(text, caption, defaultButton);
    }
    bool askOkCancel(const QString &text) override { return m_beneath->askOkCancel(text); }
    std::optional<QString> inputBox(
        const QString &caption, const QString &prompt, const QString &value) override
    {
        return m_beneath->inputBox(caption, prompt, value);
    }
    std::optional<QString> passwordBox(const QString &caption, const QString &prompt) override
    {
        return m_beneath->passwordBox(caption, prompt);
    }
    int showModal(QDialog &window) override { return m_beneath->showModal(window); }

private:
    // Waits (by events) until the box is up and has the keyboard, then presses Enter in it.
    void answerWithEnter()
    {
        QTimer::singleShot(0, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QWidget *focus = QApplication::focusWidget();
            if (!box || QApplication::activeWindow() != box || !focus || focus->window() != box) {
                answerWithEnter();
                return;
            }
            ++answered;
            QTest::keyClick(focus, Qt::Key_Return);
        });
    }

    std::unique_ptr<ui::Dialogs> m_beneath;
};

} // namespace test
