#include "pos/Startup.h"
#include "data/Data.h"
#include "data/Querys.h"
#include "data/StartingRows.h"
#include "data/VarGlobal.h"
#include "platform/db/Connection.h"
#include "platform/db/DbFixture.h"
#include "platform/db/Passwords.h"
#include "platform/devices/SingleInstance.h"
#include "pos/EdCalc.h"
#include "pos/EdPricing.h"
#include "pos/Splash.h"
#include "pos/VendraMain.h"
#include "support/DialogsFixture.h"
#include "support/FaultVfs.h"
#include "support/StationRow.h"
#include "support/TestDatabase.h"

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
    // The station set up as a till, on the company the first start writes.
    void giveTillCode()
    {
        TdmRivex dm;
        dm.DataModuleCreate();
        data::WriteStartingRows(dm, "Corner Shop", "OWNER");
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
// with its defaults and till "01"; the only questions before the login are the company's.
TEST_F(StartupTest, ANewInstallationStartsAsTillOne)
{
    EXPECT_EQ(stationsMade(), 0);
    dialogs->answerNo(); // "Maximise Screen ?"
    dialogs->answerText("Corner Shop").answerText("owner").answerText("owner");
    dialogs->answerModal(ui::mrOk, [](QDialog &) { gLoginOk = true; });
    ASSERT_TRUE(VendraStartup());
    EXPECT_EQ(stationsMade(), 1);
    db::Table &station = dmRivex->taLastno;
    ASSERT_EQ(station.recordCount(), 1);
    EXPECT_EQ(station.fieldByName(u"TILLNO")->asString(), "01");
    EXPECT_TRUE(station.fieldByName(u"POS")->asBoolean());
    EXPECT_TRUE(station.fieldByName(u"FCourt")->asBoolean()); // receipts go to their files
    EXPECT_EQ(dmRivex->Station.tillNo, "01");
    EXPECT_TRUE(dmRivex->taTills.locate("Code", {"01"}));
    // The owner's first till: the Back Office page, where the shop is set up, the one
    // warehouse, and every section of the shift report.
    EXPECT_TRUE(station.fieldByName(u"BOffice")->asBoolean());
    EXPECT_EQ(station.fieldByName(u"WHOUSE")->asString(), "0000");
    for (const char16_t *section : data::ShiftReportSections)
        EXPECT_TRUE(station.fieldByName(section)->asBoolean());
    ASSERT_EQ(dialogs->shown().size(), 5u);
    EXPECT_EQ(dialogs->shown()[4].text, "TLogform");
}

// The first start on a data directory without a company asks its name and the administrator's
// password, typed twice; a blank or differing answer is asked again. Then the rows a shop
// starts with are written, and the next start asks nothing of them.
TEST_F(StartupTest, AFirstStartAsksTheCompanyAndWritesItsStartingRows)
{
    dialogs->answerNo(); // "Maximise Screen ?"
    dialogs->answerText("   ").answerText("  Corner Shop ");
    dialogs->answerText(" ").answerText("secret").answerText("other");
    dialogs->answerText("secret").answerText("SECRET");
    dialogs->answerModal(ui::mrOk, [](QDialog &) { gLoginOk = true; });
    ASSERT_TRUE(VendraStartup());
    QStringList asked;
    for (const auto &shown : dialogs->shown())
        if (shown.kind != ui::ScriptedDialogs::Kind::Modal)
            asked << shown.text;
    EXPECT_EQ(asked,
        (QStringList {"Maximise Screen ?",
            "Company name, as receipts, invoices and reports print it :",
            "The company's name cannot be left blank.",
            "Company name, as receipts, invoices and reports print it :",
            "Password of the administrator (user ADMIN) :", "The password cannot be left blank.",
            "Password of the administrator (user ADMIN) :", "Type the password again :",
            "The two passwords are not the same. Please type them again.",
            "Password of the administrator (user ADMIN) :", "Type the password again :"}));
    EXPECT_TRUE(dialogs->shown()[7].secret);

    db::Table &company = dmRivex->taSystemId;
    ASSERT_EQ(company.recordCount(), 1);
    EXPECT_EQ(company.fieldByName(u"COMPANY")->asString(), "Corner Shop");
    for (const char16_t *gate : {u"PASSWORD", u"MPASSWORD", u"SPASSWORD", u"BPASSWORD"})
        EXPECT_TRUE(db::verifyPassword("SECRET", company.fieldByName(gate)->asString()));
    db::Table &users = dmRivex->taUsers;
    ASSERT_EQ(users.recordCount(), 1);
    EXPECT_EQ(users.fieldByName(u"USER")->asString(), "ADMIN");
    EXPECT_TRUE(db::verifyPassword("SECRET", users.fieldByName(u"TPASSWORD")->asString()));
    EXPECT_FALSE(users.fieldByName(u"TPASSWORD")->asString().contains("SECRET"));
    for (int n = 1; n <= 50; ++n)
        EXPECT_TRUE(users.fieldByName(QStringLiteral("MENU%1").arg(n))->asBoolean()) << n;
    // What the windows and postings read before the owner enters anything.
    const auto rows = [](db::Table &t, const char16_t *field) {
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.fieldByName(field)->asString().trimmed();
        return out;
    };
    EXPECT_EQ(rows(dmRivex->taVatRates, u"Code"), (QStringList {"A", "B", "C", "D", "E"}));
    for (dmRivex->taVatRates.first(); !dmRivex->taVatRates.eof(); dmRivex->taVatRates.next())
        EXPECT_EQ(dmRivex->taVatRates.fieldByName(u"Rate")->asFloat(), 0.0);
    EXPECT_EQ(rows(dmRivex->taPaytypes, u"DESCRIPTION"),
        (QStringList {"Cash", "Cheque", "Credit Card", "Voucher", "On Account"}));
    EXPECT_EQ(rows(dmRivex->taClients, u"CUSTNO"),
        (QStringList {"CASH01", "CASH02", "CASH03", "CASH04"}));
    EXPECT_EQ(rows(dmRivex->taWhouse, u"CODE"), QStringList {"0000"});
    EXPECT_EQ(rows(dmRivex->taBanks, u"CODE"), QStringList {"001"});
    EXPECT_EQ(
        rows(dmRivex->taCategories, u"Code"), (QStringList {"01", "02", "03", "05", "06", "07"}));
    EXPECT_TRUE(dmRivex->taStocks.isEmpty());
    EXPECT_TRUE(dmRivex->taSuppliers.isEmpty());
    // Every control account of the company stands in the chart.
    for (const char16_t *control : {u"DEBTORS", u"CREDITORS", u"SALES", u"PURCHASES", u"CREDIT",
             u"CASHSALES", u"CASHBOOK", u"PETTYCASH", u"STOCKS", u"VAT", u"CLEVY", u"SCHG"})
        EXPECT_TRUE(
            dmRivex->taAccCharts.locate("ACCOUNTNO", {company.fieldByName(control)->asString()}))
            << QString::fromUtf16(control).toStdString();

    VendraShutdown();
    dialogs->clear();
    dialogs->answerNo().answerModal(ui::mrOk, [](QDialog &) { gLoginOk = true; });
    ASSERT_TRUE(VendraStartup());
    EXPECT_EQ(dialogs->shown().size(), 2u);
}

// Cancelling any of the company's questions writes nothing and ends the program; so does a
// write that fails half-way, after its message. The next start asks again.
TEST_F(StartupTest, AFirstStartNotCompletedWritesNoStartingRow)
{
    // Read from the shared tables alone: a station is not made by looking.
    const auto written = [] {
        TdmRivex probe;
        int rows = 0;
        for (const char *table : {"RvSystemid", "Rvusers", "RvPaytypes", "RvWarehouse"}) {
            db::Table t(&probe.dbRivex, table);
            t.open();
            rows += t.recordCount();
        }
        return rows;
    };
    struct Case
    {
        const char *what;
        std::function<void(ui::ScriptedDialogs &)> script;
        QStringList said;
    };
    const Case cases[] = {
        {"name cancelled", [](ui::ScriptedDialogs &d) { d.answerCancel(); }, {}},
        {"password cancelled",
            [](ui::ScriptedDialogs &d) { d.answerText("Corner Shop").answerCancel(); }, {}},
        {"second password cancelled",
            [](ui::ScriptedDialogs &d) {
                d.answerText("Corner Shop").answerText("secret").answerCancel();
            },
            {}},
        {"a write that fails",
            [this](ui::ScriptedDialogs &d) {
                test::failWrites(dataDir, "INSERT", "RvWarehouse", "the disk is full");
                d.answerText("Corner Shop").answerText("secret").answerText("secret");
            },
            {"the disk is full"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dialogs->clear();
        dialogs->answerNo(); // "Maximise Screen ?"
        c.script(*dialogs);
        EXPECT_FALSE(VendraStartup());
        QStringList said = dialogs->messages();
        for (QString &text : said)
            text = text.contains(c.said.value(0, "-")) ? c.said.value(0) : text;
        EXPECT_EQ(said, c.said);
        EXPECT_EQ(dmRivex, nullptr);
        EXPECT_EQ(VendraMain, nullptr);
        EXPECT_EQ(stationsMade(), 0);
        EXPECT_EQ(written(), 0);
    }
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

// A copy of a till's folder started while the till runs (its data module open) is the same
// station: it is refused before the login, told which station and what to do, and nothing is
// built; the till runs on.
TEST_F(StartupTest, ACopyOfARunningTillsFolderIsRefusedNamingTheStation)
{
    giveTillCode();
    TdmRivex running;
    running.DataModuleCreate();
    const QString folder = QDir::currentPath();
    const QString copy = tmp.path() + "/copy";
    ASSERT_TRUE(QDir().mkpath(copy));
    for (const QString &f : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        ASSERT_TRUE(QFile::copy(folder + '/' + f, copy + '/' + f));
    const QString id = db::stationIdentity(folder + "/station.db");
    ASSERT_FALSE(id.isEmpty());
    QDir::setCurrent(copy);
    dialogs->answerNo(); // "Maximise Screen ?"
    EXPECT_FALSE(VendraStartup());
    QDir::setCurrent(folder);
    ASSERT_EQ(dialogs->messages().size(), 1) << dialogs->messages().join(" | ").toStdString();
    EXPECT_TRUE(dialogs->lastMessage().contains("The station " + id + " is already running"))
        << dialogs->lastMessage().toStdString();
    EXPECT_TRUE(dialogs->lastMessage().contains("new, empty folder"))
        << dialogs->lastMessage().toStdString();
    EXPECT_EQ(VendraMain, nullptr);
    EXPECT_EQ(dmRivex, nullptr);
    running.taLastno.refresh();
    EXPECT_EQ(running.taLastno.fieldByName(u"TILLNO")->asString(), "01");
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
