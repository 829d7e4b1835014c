// Every window the program makes opens whole on the smallest screen a till has, 1024 x 768,
// with room left for a window manager's title bar: its buttons are never off the screen.
#include "apps/vendra/ProgramWindows.h"
#include "data/VarGlobal.h"
#include "platform/db/DbFixture.h"
#include "pos/Startup.h"
#include "support/DemoData.h"
#include "support/DialogsFixture.h"

#include <QApplication>
#include <QWidget>

namespace {

class ProgramWindowsTest : public test::DialogsFixture
{
protected:
    void SetUp() override
    {
        DialogsFixture::SetUp();
        ASSERT_TRUE(tmp.isValid());
        const QString dataDir = tmp.path() + "/data";
        test::writeClientConfig(tmp.path(), dataDir);
        test::copyDemoData(QStringLiteral(VENDRA_DEMO_PROGRAM), dataDir);
        QDir().mkpath(tmp.path() + "/run");
        qputenv("XDG_RUNTIME_DIR", (tmp.path() + "/run").toUtf8());
        oldDir = QDir::currentPath();
        QDir::setCurrent(dataDir); // the demo's till works in the data directory
    }
    void TearDown() override
    {
        VendraShutdown();
        QDir::setCurrent(oldDir);
        DialogsFixture::TearDown();
    }

    QTemporaryDir tmp;
    QString oldDir;
};

// The size a window opens at: the size it was given, else the one its contents ask, never
// below the least its layout allows.
QSize openingSize(const QWidget &w)
{
    const QSize asked = w.testAttribute(Qt::WA_Resized) ? w.size() : w.sizeHint();
    return asked.expandedTo(w.minimumSizeHint()).expandedTo(w.minimumSize());
}

TEST_F(ProgramWindowsTest, EveryWindowOpensWholeOnTheSmallestScreen)
{
    dialogs->answerNo(); // "Maximise Screen ?"
    dialogs->answerModal(ui::mrOk, [](QDialog &) { gLoginOk = true; });
    ASSERT_TRUE(VendraStartup(ProgramWindows()));
    int windows = 0;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->windowType() != Qt::Window && w->windowType() != Qt::Dialog)
            continue;
        ++windows;
        const QSize opening = openingSize(*w);
        EXPECT_LE(opening.width(), 1024)
            << w->objectName().toStdString() << " " << w->windowTitle().toStdString();
        EXPECT_LE(opening.height(), 740)
            << w->objectName().toStdString() << " " << w->windowTitle().toStdString();
    }
    EXPECT_GE(windows, 60) << windows; // the report windows make their previews when shown
}

} // namespace
