#include "platform/db/Error.h"
#include "support/DialogsFixture.h"

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace {

class ApplicationTest : public test::DialogsFixture
{
protected:
    // Runs the event loop with the given handlers queued, then one that ends the loop.
    void runLoop(std::initializer_list<std::function<void()>> handlers)
    {
        for (const auto &h : handlers)
            QTimer::singleShot(0, h);
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        EXPECT_EQ(QCoreApplication::exec(), 0);
    }
};

TEST_F(ApplicationTest, ErrorInHandlerShowsItsTextAndTheLoopGoesOn)
{
    bool laterRan = false;
    runLoop({[] { throw std::runtime_error("Cannot read archive"); }, [&] { laterRan = true; }});
    EXPECT_EQ(dialogs->messages(), QStringList {"Cannot read archive"});
    EXPECT_TRUE(laterRan);
}

TEST_F(ApplicationTest, SilentAbortShowsNothing)
{
    bool laterRan = false;
    runLoop({[] { throw SilentAbort(); }, [&] { laterRan = true; }});
    EXPECT_TRUE(dialogs->shown().empty());
    EXPECT_TRUE(laterRan);
}

TEST_F(ApplicationTest, DatabaseErrorNamesTheTable)
{
    ui::Application::instance()->run([] { throw db::Error("RvSales", "disk I/O error"); });
    EXPECT_EQ(dialogs->lastMessage(), "RvSales: disk I/O error");
}

TEST_F(ApplicationTest, RunPassesValuesThroughWhenNothingFails)
{
    int calls = 0;
    ui::Application::instance()->run([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST(ApplicationDates, ShortDateFormatIsDayMonthYear)
{
    EXPECT_EQ(ui::Application::dateToStr(QDate(2026, 3, 7)), "07/03/2026");
    EXPECT_EQ(ui::Application::dateToStr(QDate()), "");
}

} // namespace

namespace {

// A window's caption is its own. The desktop shows Qt's application display name after every
// caption, so the program's title must not become that name.
TEST(ApplicationTitleTest, WindowsKeepTheirOwnCaptions)
{
    const QString kept = ui::Application::title();
    const QString title = "Vendra 1.01 for Windows - Retail / Wholesale Point of Sale";
    ui::Application::setTitle(title);
    EXPECT_EQ(ui::Application::title(), title); // still the title of the message boxes
    EXPECT_FALSE(QGuiApplication::applicationDisplayName().contains("Vendra"));
    ui::Application::setTitle(kept);
}

} // namespace

namespace {

// With no window manager to hand the keyboard back, the program does: a window shown while
// none has the keyboard takes it, and when a dialog above it closes (a message box, a modal
// window) the window beneath takes it again, its focused control with it.
TEST(ApplicationFocusTest, TheWindowBeneathTakesTheKeyboardBackWhenADialogCloses)
{
    QWidget window;
    window.setObjectName("beneath");
    auto *edit = new QLineEdit(&window);
    new QLineEdit(&window);
    window.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));
    edit->setFocus();

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QDialog dialog(&window);
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }));
        dialog.hide();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));
        EXPECT_EQ(QApplication::focusWidget(), edit);
    }
    window.hide();
}

} // namespace

namespace {

// The control the user was in has the keyboard again when a dialog over its window closes,
// also when what held the keyboard went meanwhile (a grid's cell editor closed while a message
// was up): then the control holding it takes it, not the window's first field.
TEST(ApplicationFocusTest, TheControlTheUserWasInTakesTheKeyboardBack)
{
    QWidget window;
    auto *first = new QLineEdit(&window);
    first->setObjectName("first");
    auto *holder = new QWidget(&window);
    holder->setObjectName("holder");
    holder->setFocusPolicy(Qt::StrongFocus);
    window.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));

    for (const bool editorGoes : {false, true}) {
        SCOPED_TRACE(editorGoes);
        auto *editor = new QLineEdit(holder);
        editor->setObjectName("editor");
        editor->show();
        editor->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), editor);
        QDialog dialog(&window);
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }));
        if (editorGoes)
            delete editor;
        dialog.hide();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));
        ASSERT_TRUE(QApplication::focusWidget());
        EXPECT_EQ(QApplication::focusWidget()->objectName(), editorGoes ? "holder" : "editor");
        if (!editorGoes)
            delete editor;
    }
    window.hide();
}

} // namespace
