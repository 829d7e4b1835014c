#pragma once

#include "platform/db/DataSource.h"
#include "platform/db/DbFixture.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedDialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace test {

// Sample tables in a temporary data directory, with scripted dialogs installed; fails the test
// when a question came unscripted or a scripted answer was left.
class DbUiFixture : public DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        auto scripted = std::make_unique<ui::ScriptedDialogs>();
        dialogs = scripted.get();
        m_previous = ui::Application::instance()->setDialogs(std::move(scripted));
    }
    void TearDown() override
    {
        EXPECT_TRUE(dialogs->faults().isEmpty()) << dialogs->faults().join('\n').toStdString();
        EXPECT_EQ(dialogs->pendingAnswers(), 0) << "scripted answers left unused";
        ui::Application::instance()->setDialogs(std::move(m_previous));
        dialogs = nullptr;
        DbFixture::TearDown();
    }

    static void key(QWidget *target, int k, const QString &text = {})
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
    }
    static void type(QWidget *target, const QString &text)
    {
        for (QChar c : text)
            key(target, int(c.toUpper().unicode()), QString(c));
    }

    // Shows a window and waits (by events, not time) until it is the active one, so focus
    // moves as a user's would.
    static bool activate(QWidget &window)
    {
        window.show();
        window.activateWindow();
        for (int i = 0; i < 200 && QApplication::activeWindow() != &window; ++i)
            QApplication::processEvents();
        return QApplication::activeWindow() == &window;
    }

    ui::ScriptedDialogs *dialogs = nullptr;

private:
    std::unique_ptr<ui::Dialogs> m_previous;
};

} // namespace test
