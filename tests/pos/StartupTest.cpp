#include "pos/Startup.h"
#include "data/Data.h"
#include "data/Querys.h"
#include "data/VarGlobal.h"
#include "platform/db/DbFixture.h"
#include "platform/devices/SingleInstance.h"
#include "pos/EdCalc.h"
#include "pos/EdPricing.h"
#include "pos/Splash.h"
#include "pos/VendraMain.h"
#include "support/DialogsFixture.h"
#include "support/FaultVfs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// A data directory, a station working directory and a private runtime folder (so the
// single-instance lock of one test never meets another's).
class StartupTest : public test::DialogsFixture
{
protected:
    void SetUp() override
    {
        DialogsFixture::SetUp();
        ASSERT_TRUE(tmp.isValid());
        dataDir = test::enterStation(tmp.path(), oldDir);
        QDir().mkpath(tmp.path() + "/run");
        qputenv("XDG_RUNTIME_DIR", (tmp.path() + "/run").toUtf8());
    }
    void TearDown() override
    {
        VendraShutdown();
        QDir::setCurrent(oldDir);
        DialogsFixture::TearDown();
    }
    // The station set up as a till, as its installation does.
    void giveTillCode()
    {
        TdmRivex dm;
        dm.DataModuleCreate();
        dm.taLastno.append();
        dm.taLastno.fieldByName(u"TILLNO")->setValue("01");
        dm.taLastno.post();
    }
    void acceptLogin()
    {
        giveTillCode();
        dialogs->answerNo(); // "Maximise Screen ?"
        dialogs->answerModal(ui::mrOk, [](QDialog &) { gLoginOk = true; });
    }

    // The stations this data directory's workstations have: this folder's station file, or
    // the station tables the server keeps.
    int stationsMade() const
    {
        if (test::onServer())
            return test::serverStations(dataDir);
        return QFileInfo::exists(QStringLiteral("station.db")) ? 1 : 0;
    }

    QTemporaryDir tmp;
    QString dataDir, oldDir;
};

TEST_F(StartupTest, AFreshDataDirectoryReachesTheLoginAndTheMainWindow)
{
    acceptLogin();
    ASSERT_TRUE(VendraStartup());
    EXPECT_EQ(fmSplash, nullptr); // freed before the login
    ASSERT_NE(dmRivex, nullptr);
    EXPECT_TRUE(dmRivex->taSales.active());
    EXPECT_EQ(dmRivex->taNextInv.recordCount(), 1); // counters have their row
    EXPECT_NE(dmQuery, nullptr);
    EXPECT_TRUE(VendraMain->isVisible());
    EXPECT_EQ(
        ui::Application::title(), "Vendra 1.01 for Windows - Retail / Wholesale Point of Sale");
    ASSERT_EQ(dialogs->shown().size(), 2u);
    EXPECT_EQ(dialogs->shown()[0].text, "Maximise Screen ?");
    EXPECT_EQ(dialogs->shown()[1].text, "TLogform");
}

TEST_F(StartupTest, ARefusedLoginEndsWithoutTheMainWindow)
{
    giveTillCode();
    dialogs->answerNo().answerModal(ui::mrCancel);
    EXPECT_FALSE(VendraStartup());
    EXPECT_FALSE(VendraMain->isVisible());
}

// A station row with a blank till code is refused with a message before the login, and leaves
// no till behind.
TEST_F(StartupTest, AWorkstationWithABlankTillCodeIsRefusedAndWritesNothing)
{
    {
        TdmRivex dm;
        dm.DataModuleCreate();
        dm.taLastno.append();
        dm.taLastno.fieldByName(u"TILLNO")->setValue(QStringLiteral("  "));
        dm.taLastno.post();
    }
    dialogs->answerNo(); // "Maximise Screen ?"
    EXPECT_FALSE(VendraStartup());
    EXPECT_TRUE(dialogs->lastMessage().contains("no till code"))
        << dialogs->lastMessage().toStdString();
    EXPECT_EQ(dmRivex, nullptr);
    TdmRivex dm;
    dm.DataModuleCreate();
    EXPECT_TRUE(dm.taTills.isEmpty());
    EXPECT_EQ(dm.taLastno.recordCount(), 1);
}

// The first start of a new installation makes its tables and its first till: the station row
// with its defaults and till "01", with no question asked before the login.
TEST_F(StartupTest, ANewInstallationStartsAsTillOne)
{
    EXPECT_EQ(stationsMade(), 0);
    dialogs->answerNo(); // "Maximise Screen ?"
    dialogs->answerModal(ui::mrOk, [](QDialog &) { gLoginOk = true; });
    ASSERT_TRUE(VendraStartup());
    EXPECT_EQ(stationsMade(), 1);
    db::Table &station = dmRivex->taLastno;
    ASSERT_EQ(station.recordCount(), 1);
    EXPECT_EQ(station.fieldByName(u"TILLNO")->asString(), "01");
    EXPECT_TRUE(station.fieldByName(u"POS")->asBoolean());
    EXPECT_FALSE(station.fieldByName(u"BOffice")->asBoolean());
    EXPECT_FALSE(station.fieldByName(u"FCourt")->asBoolean());
    EXPECT_EQ(gTillNo, "01");
    EXPECT_TRUE(dmRivex->taTills.locate("Code", {"01"}));
    ASSERT_EQ(dialogs->shown().size(), 2u);
    EXPECT_EQ(dialogs->shown()[1].text, "TLogform");
}

TEST_F(StartupTest, ASecondCopyIsRefusedBeforeTheLogin)
{
    devices::SingleInstance first;
    ASSERT_TRUE(first.tryAcquireIn(QDir::currentPath(), "vendra"));
    EXPECT_FALSE(VendraStartup());
    EXPECT_EQ(dialogs->messages(),
        QStringList {"Another session of Vendra is already running!!!!\rYou can ONLY have "
                     "one session open at any time!!!!"});
    EXPECT_EQ(dmRivex, nullptr); // nothing after the main window was built
    EXPECT_EQ(dialogs->shown().size(), 1u);
}

// The station's copy is refused whoever runs the first: another process of another session
// (its own runtime folder, as another user has) holding this working directory's lock.
TEST_F(StartupTest, ACopyOfAnotherSessionInThisFolderRefusesThisOne)
{
    const QString flock = QStandardPaths::findExecutable("flock");
    if (flock.isEmpty())
        GTEST_SKIP() << "the flock program is not installed";
    QTemporaryDir otherRuntime;
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", otherRuntime.path());
    other.setProcessEnvironment(env);
    other.setWorkingDirectory(QDir::currentPath());
    other.start(flock,
        {"--nonblock", devices::SingleInstance::folderLockPath(QDir::currentPath(), "vendra"),
            "sh", "-c", "echo held; exec cat"});
    ASSERT_TRUE(other.waitForReadyRead()) << other.errorString().toStdString();
    ASSERT_EQ(other.readAllStandardOutput(), "held\n");
    EXPECT_FALSE(VendraStartup());
    EXPECT_EQ(dialogs->messages(),
        QStringList {"Another session of Vendra is already running!!!!\rYou can ONLY have "
                     "one session open at any time!!!!"});
    EXPECT_EQ(dmRivex, nullptr);
    other.closeWriteChannel();
    ASSERT_TRUE(other.waitForFinished());
}

TEST_F(StartupTest, ATableThatCannotOpenEndsTheProgramWithItsError)
{
    SKIP_ON_SERVER("the table password is the data files' key; a server checks its own login");
    test::writeClientConfig(tmp.path(), dataDir);
    {
        TdmRivex dm; // a data directory made with one key...
        dm.DataModuleCreate();
    }
    test::writeClientConfig(tmp.path(), dataDir, "OTHER"); // ...opened with another
    EXPECT_FALSE(VendraStartup());
    // Told once, before anything is asked, and nothing is built.
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_TRUE(dialogs->lastMessage().contains("wrong table password"));
    EXPECT_EQ(VendraMain, nullptr);
    EXPECT_EQ(dmRivex, nullptr);
}

// A fatal configuration or data error, whichever it is, is told once and ends the program
// before the first question.
TEST_F(StartupTest, AFatalErrorIsToldOnceBeforeAnyQuestion)
{
    SKIP_ON_SERVER("the data directory and files of a file station");
    struct Case
    {
        const char *what;
        std::function<void()> damage;
        const char *told;
    };
    const QString station = tmp.path() + "/station/station.db";
    const std::vector<Case> cases = {
        {"no data directory", [this] { QDir(dataDir).removeRecursively(); }, "does not exist"},
        {"a damaged station file",
            [station] {
                QFile f(station);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(QByteArray(4096, 'Z'));
            },
            "station.db"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dialogs->clear();
        c.damage();
        EXPECT_FALSE(VendraStartup());
        ASSERT_EQ(dialogs->shown().size(), 1u);
        EXPECT_TRUE(dialogs->lastMessage().contains(c.told))
            << dialogs->lastMessage().toStdString();
        EXPECT_EQ(VendraMain, nullptr);
        EXPECT_EQ(fmSplash, nullptr);
        VendraShutdown();
        QDir().mkpath(dataDir);
        QFile::remove(station);
    }
}

// An empty database file lost its contents: it is damage, never a new data directory or
// station to set up afresh with its counters back at 1. The start-up names the file and ends.
TEST_F(StartupTest, AnEmptyDatabaseFileIsNamedAsDamagedAndEndsTheProgram)
{
    SKIP_ON_SERVER("about damaged data files");
    for (const QString &file : {dataDir + "/rivex.db", tmp.path() + "/station/station.db"}) {
        SCOPED_TRACE(file.toStdString());
        QFile empty(file);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly | QIODevice::Truncate));
        empty.close();
        dialogs->clear();
        EXPECT_FALSE(VendraStartup());
        ASSERT_EQ(dialogs->shown().size(), 1u); // before "Maximise Screen ?"
        EXPECT_TRUE(dialogs->lastMessage().contains(QFileInfo(file).absoluteFilePath()))
            << dialogs->lastMessage().toStdString();
        EXPECT_TRUE(dialogs->lastMessage().contains("damaged"));
        EXPECT_EQ(dmRivex, nullptr);
        EXPECT_EQ(QFileInfo(file).size(), 0);
        QFile::remove(file);
    }
}

// A data directory on a full disk: the start says once that it could not start, naming the
// file, before any question is asked, and leaves the file as it was.
TEST_F(StartupTest, AStartThatCannotWriteSaysSoOnceBeforeAnyQuestion)
{
    SKIP_ON_SERVER("about the data directory's files");
    test::FaultVfs::install();
    giveTillCode();
    const QString file = QFileInfo(dataDir + "/rivex.db").absoluteFilePath();
    const auto bytes = [&file] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    dialogs->clear();
    test::FaultVfs::arm(dataDir, 1, 13 /* the disk is full */);
    EXPECT_FALSE(VendraStartup());
    test::FaultVfs::disarm();
    EXPECT_TRUE(test::FaultVfs::fired());
    ASSERT_EQ(dialogs->shown().size(), 1u) << dialogs->lastMessage().toStdString();
    const QString said = dialogs->lastMessage();
    EXPECT_TRUE(said.startsWith("Vendra could not start: " + file + " cannot be written ("))
        << said.toStdString();
    EXPECT_TRUE(said.contains("full")) << said.toStdString();
    EXPECT_EQ(dmRivex, nullptr);
    EXPECT_EQ(bytes(), before);
}

// Windows made after the data modules, noting the order they are made in; the second cannot be
// built when `failing` is set.
struct LaterWindows
{
    std::vector<Creation> order()
    {
        const auto made = [this](const char *name) {
            return Creation {name, 2,
                [this, name] {
                    if (failing && std::string(name) == "TSecond")
                        throw db::Error(QStringLiteral("TSecond cannot be built."));
                    this->made.push_back(name);
                },
                [] {}};
        };
        return {made("TFirst"), made("TSecond")};
    }
    // Lets the event loop run, as the login dialog does while it waits for the user, until
    // the windows are made or one failed.
    void waitBehindLogin()
    {
        for (int pass = 0; pass < 10000 && made.size() < 2 && !(failing && made.size() == 1);
             ++pass)
            QCoreApplication::processEvents();
    }
    std::vector<std::string> made;
    bool failing = false;
};

// The login comes as soon as the data modules are made; the windows are made behind it while
// it waits, in their order, and all exist once it is accepted.
TEST_F(StartupTest, TheWindowsAreMadeBehindTheLoginInTheirOrder)
{
    giveTillCode();
    LaterWindows later;
    bool noneAtTheLogin = false;
    dialogs->answerNo(); // "Maximise Screen ?"
    dialogs->answerModal(ui::mrOk, [&](QDialog &) {
        noneAtTheLogin = dmQuery && !fmEdCalc && later.made.empty();
        later.waitBehindLogin();
        gLoginOk = true;
    });
    ASSERT_TRUE(VendraStartup(later.order()));
    EXPECT_TRUE(noneAtTheLogin);
    EXPECT_EQ(later.made, (std::vector<std::string> {"TFirst", "TSecond"}));
    EXPECT_NE(fmEdPricing, nullptr);
    EXPECT_TRUE(VendraMain->isVisible());
}

// A login accepted before the windows were made: the rest are made before the main window.
TEST_F(StartupTest, WindowsLeftWhenTheLoginClosesAreMadeBeforeTheMainWindow)
{
    acceptLogin();
    LaterWindows later;
    ASSERT_TRUE(VendraStartup(later.order()));
    EXPECT_EQ(later.made, (std::vector<std::string> {"TFirst", "TSecond"}));
    EXPECT_NE(fmEdCalc, nullptr);
    EXPECT_TRUE(VendraMain->isVisible());
}

// A window that cannot be built behind the login ends the program with its error, even when
// the login was accepted meanwhile, and what was made is freed.
TEST_F(StartupTest, AWindowThatCannotBeBuiltBehindTheLoginEndsTheProgram)
{
    giveTillCode();
    LaterWindows later;
    later.failing = true;
    dialogs->answerNo(); // "Maximise Screen ?"
    dialogs->answerModal(ui::mrOk, [&](QDialog &) {
        later.waitBehindLogin();
        gLoginOk = true;
    });
    EXPECT_FALSE(VendraStartup(later.order()));
    EXPECT_EQ(later.made, (std::vector<std::string> {"TFirst"}));
    EXPECT_EQ(dialogs->lastMessage(), "TSecond cannot be built.");
    EXPECT_EQ(dmRivex, nullptr);
    EXPECT_EQ(fmEdCalc, nullptr);
    EXPECT_EQ(VendraMain, nullptr);
}

} // namespace
