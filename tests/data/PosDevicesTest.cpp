#include "data/PosDevices.h"
#include "data/Data.h"
#include "data/Querys.h"
#include "data/VarGlobal.h"
#include "platform/db/ClientConfig.h"
#include "platform/db/Error.h"
#include "platform/devices/Ports.h"
#include "support/EnteredDocument.h"

#include "support/QtPrinters.h"
#include "support/StationRow.h"
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using Values = std::vector<std::pair<const char16_t *, QVariant>>;

const QStringList allPorts {"COM1", "COM2", "COM3", "COM4", "LPT1"};
const QByteArray kick("\x1b\x70\x00\x30\x32", 5);

// The message of the error an action raises, or a note that it raised none.
template<typename F> QString errorOf(F &&action)
{
    try {
        action();
    } catch (const db::Error &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// A data and a station directory with the main data module open on them, one station row, and a
// client configuration whose [Ports] map each port name to a plain file of a ports folder.
class PosDevicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        dataDir = tmp.path() + "/data";
        stationDir = tmp.path() + "/station";
        portsDir = tmp.path() + "/ports";
        for (const QString &dir : {dataDir, stationDir, portsDir})
            QDir().mkpath(dir);
        QMap<QString, QString> ports;
        for (const QString &name : allPorts)
            ports[name] = portFile(name);
        writeConfig(ports);
        oldDir = QDir::currentPath();
        QDir::setCurrent(stationDir);
        resetGlobals();
        dm = std::make_unique<TdmRivex>();
        test::entered().bind(*dm);
        dm->DataModuleCreate();
        dmRivex = dm.get();
        // Only the current rows matter here; the posting events are other tests' business.
        for (db::Table *t : {&dm->taLastno, &dm->taStocks, &dm->taSales, &dm->taItems}) {
            t->onNewRecord = t->beforeInsert = t->afterInsert = nullptr;
            t->beforeEdit = t->afterEdit = t->beforePost = t->afterPost = nullptr;
        }
        add(dm->taLastno,
            {{u"TILLNO", "01"}, {u"POLETYPE", "1"}, {u"POLEPORT", "1"}, {u"DRAWTYPE", "0"},
                {u"PRNTYPE", "0"}, {u"PRNPORT", "LPT1"}, {u"DRAWCODE", "1"}});
        dm->LoadStationSettings(); // the station row's events are off in this fixture
    }
    void TearDown() override
    {
        resetGlobals();
        dmRivex = nullptr;
        test::entered().leave();
        dm.reset();
        QDir::setCurrent(oldDir);
    }
    static void resetGlobals()
    {
        gPoleFile.reset();
        gPortFile.reset();
        gDisplayMode = 0;
        gCurrencyCode.clear();
    }

    void writeConfig(const QMap<QString, QString> &ports)
    {
        QDir().mkpath(tmp.path() + "/config/vendra");
        QFile f(tmp.path() + "/config/vendra/client.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QString text = QStringLiteral("[Aliases]\nRivex=%1\n\n[Security]\nTablePassword=K3Y9Z\n\n"
                                      "[Ports]\n")
                           .arg(dataDir);
        for (auto it = ports.begin(); it != ports.end(); ++it)
            text += it.key() + '=' + it.value() + '\n';
        f.write(text.toUtf8());
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        qputenv("XDG_CONFIG_HOME", (tmp.path() + "/config").toUtf8());
    }

    QString portFile(const QString &name) const { return portsDir + '/' + name + ".txt"; }

    // What a port's file holds, or "<none>" when nothing has created it.
    QByteArray portBytes(const QString &name) const
    {
        QFile f(portFile(name));
        if (!f.exists())
            return "<none>";
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }

    // Files that something other than the station database put into the working directory or
    // the test's folder.
    QStringList strayFiles() const
    {
        QStringList out;
        for (const QString &dir : {stationDir, tmp.path()})
            for (const QString &name : QDir(dir).entryList(QDir::Files))
                if (!name.startsWith("station.db") && name != "station.id")
                    out << dir + '/' + name;
        return out;
    }

    void removePortFiles()
    {
        for (const QString &name : allPorts)
            QFile::remove(portFile(name));
    }

    static void add(db::Table &table, const Values &values)
    {
        table.append();
        set(table, values);
        table.post();
    }
    static void set(db::Table &table, const Values &values)
    {
        for (const auto &[name, value] : values)
            table.fieldByName(name)->setValue(value);
    }
    void setStation(const Values &values)
    {
        dm->taLastno.edit();
        set(dm->taLastno, values);
        dm->taLastno.post();
        dm->LoadStationSettings();
    }

    // The bytes an action adds to a port's file.
    template<typename F> QByteArray added(const QString &port, F &&action)
    {
        const qsizetype before = QFile(portFile(port)).size();
        action();
        return portBytes(port).mid(before);
    }

    QTemporaryDir tmp;
    QString dataDir, stationDir, portsDir, oldDir;
    std::unique_ptr<TdmRivex> dm;
};

// The greeting's two lines at the start of `bytes`, its time between `from` and `to`; returns
// what follows them.
QByteArray afterGreeting(const QByteArray &bytes, const QDateTime &from, const QDateTime &to)
{
    static const QRegularExpression greeting(
        QStringLiteral("^\\*\\*\\* (\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d) \\*\\*\\*\r\n"
                       "\\*\\*\\* Till Open \\*\\*\\*\r\n"));
    const QRegularExpressionMatch m = greeting.match(QString::fromLatin1(bytes));
    EXPECT_TRUE(m.hasMatch()) << bytes.toStdString();
    if (!m.hasMatch())
        return bytes;
    const QDateTime shown = QDateTime::fromString(m.captured(1), "dd/MM/yyyy HH:mm:ss");
    const QDateTime first = from.addMSecs(-from.time().msec());
    EXPECT_TRUE(shown >= first && shown <= to) << m.captured(1).toStdString();
    return bytes.mid(m.capturedLength(0));
}

// The whole till sequence on a real serial line: the display on COM3, then the drawer kick on
// the same line; every byte arrives as written.
TEST_F(PosDevicesTest, DisplayAndDrawerBytesCrossASerialLineUnchanged)
{
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0) << std::strerror(errno);
    // A raw line passes bytes as written, as a serial cable does (no LF to CR LF).
    termios raw {};
    ASSERT_EQ(::tcgetattr(slave, &raw), 0);
    ::cfmakeraw(&raw);
    ASSERT_EQ(::tcsetattr(slave, TCSANOW, &raw), 0);
    QMap<QString, QString> ports;
    ports["COM3"] = QString::fromLocal8Bit(::ptsname(master));
    writeConfig(ports);
    setStation({{u"POLEPORT", "3"}, {u"DRAWTYPE", "3"}});
    add(dm->taStocks, {{u"WHOUSE", "0001"}, {u"PROD_CODE", "P1"}, {u"PROD_NAME", "Milk"}});
    add(dm->taSales,
        {{u"TRANSTYPE", "CSL"}, {u"LINENO", 1}, {u"TRANSNET", 90}, {u"AMOUNTPAID", 100}});
    add(dm->taItems, {{u"QUANTITY", 2}, {u"UNIT_PRICE", 50}, {u"DISC", 10}});
    gCurrencyCode = "LOC";

    const QDateTime from = QDateTime::currentDateTime();
    OpenPoleDisplay();
    const QDateTime to = QDateTime::currentDateTime();
    for (int mode : {1, 2, 3, 4}) {
        gDisplayMode = mode;
        ShowPoleDisplayLine();
    }
    ClosePoleDisplay();
    OpenCashDrawer();

    const QByteArray expected = QByteArray("Milk                \r\n"
                                           "2.00       @45.00     \r\n"
                                           "Total Due :      90.00\r\n"
                                           "Amount Tendered :     100.00\r\n"
                                           "Change Due :           10.00\r\n"
                                           "\x0c\r\n")
        + kick + "\r\n";
    const qsizetype greetingSize = 29 + 19;
    QByteArray got;
    char buf[256];
    // The wait only guards against a hang; the bytes are normally there at once.
    pollfd pfd {master, POLLIN, 0};
    while (got.size() < greetingSize + expected.size() && ::poll(&pfd, 1, 10000) > 0) {
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0)
            break;
        got.append(buf, n);
    }
    EXPECT_EQ(afterGreeting(got, from, to).toHex(' '), expected.toHex(' '));
    EXPECT_FALSE(gPoleFile);
    EXPECT_FALSE(gPortFile);
    ::close(slave);
    ::close(master);
}

TEST_F(PosDevicesTest, OpeningTheDisplayRewritesItsPortWithTheGreeting)
{
    QFile old(portFile("COM1"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older and much longer display text that must be gone\r\n");
    old.close();
    for (int round = 0; round < 2; ++round) {
        // A second open (the next sale) starts the port afresh.
        const QDateTime from = QDateTime::currentDateTime();
        OpenPoleDisplay();
        const QDateTime to = QDateTime::currentDateTime();
        ASSERT_TRUE(gPoleFile);
        EXPECT_EQ(gPoleFile->name(), "COM1");
        EXPECT_EQ(afterGreeting(portBytes("COM1"), from, to), QByteArray());
    }
}

TEST_F(PosDevicesTest, ProductNameIsShownInExactlyTwentyCharacters)
{
    const struct
    {
        const char *name;
        QByteArray shown;
    } cases[] = {
        {"Milk", "Milk                "},
        {"  Fresh Farm Full Cream Milk 500ml ", "Fresh Farm Full Crea"},
        {"Exactly twenty chars", "Exactly twenty chars"},
        {"", "                    "},
        {"Cr\u00e8me fra\u00eeche",
            "Cr\xe8me fra\xee"
            "che       "},
    };
    OpenPoleDisplay();
    gDisplayMode = 1;
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        add(dm->taStocks,
            {{u"WHOUSE", "0001"}, {u"PROD_CODE", QString("P%1").arg(++n)},
                {u"PROD_NAME", QString::fromUtf8(c.name)}});
        EXPECT_EQ(added("COM1", [] { ShowPoleDisplayLine(); }), c.shown + "\r\n");
    }
}

// The line's quantity and its total by the line-value rule divided by the quantity, each with two
// decimals and thousands separators, left-aligned in 10 characters and never cut.
TEST_F(PosDevicesTest, LineShowsQuantityAndUnitValueOfTheLineRule)
{
    const struct
    {
        double qty, price, disc, vat, levy;
        const char *currency;
        bool round;
        QByteArray shown;
    } cases[] = {
        {2, 50, 10, 0, 0, "LOC", false, "2.00       @45.00     "},
        {3, 116, 0, 16, 0, "LOC", false, "3.00       @116.00    "},
        {4, 116, 25, 16, 0, "LOC", false, "4.00       @87.00     "},
        {1, 100, 0, 0, 2, "LOC", false, "1.00       @102.00    "},
        {1500, 1000, 0, 0, 0, "LOC", false, "1,500.00   @1,000.00  "},
        {-2, 10, 0, 0, 0, "LOC", false, "-2.00      @10.00     "},
        {1, 12345678.9, 0, 0, 0, "LOC", false, "1.00       @12,345,678.90"},
        // Rounded to 0.05 only in the local currency with the station's switch on.
        {1, 10.02, 0, 0, 0, "LOC", true, "1.00       @10.00     "},
        {1, 10.02, 0, 0, 0, "USD", true, "1.00       @10.02     "},
        {1, 10.02, 0, 0, 0, "LOC", false, "1.00       @10.02     "},
        {3, 0.99, 0, 0, 0, "LOC", true, "3.00       @0.98      "},
        {3, 0.99, 0, 0, 0, "LOC", false, "3.00       @0.99      "},
        // A quantity of 0 never divides: the unit value shows as 0.
        {0, 5, 0, 0, 0, "LOC", false, "0.00       @0.00      "},
    };
    add(dm->taSales, {{u"TRANSTYPE", "CSL"}, {u"LINENO", 1}});
    OpenPoleDisplay();
    gDisplayMode = 2;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        gCurrencyCode = c.currency;
        test::setRounding(*dm, c.round);
        dm->LoadStationSettings(); // the station row's events are off in this fixture
        add(dm->taItems,
            {{u"QUANTITY", c.qty}, {u"UNIT_PRICE", c.price}, {u"DISC", c.disc}, {u"VAT", c.vat},
                {u"LEVY", c.levy}});
        ASSERT_EQ(dm->taItems.recordCount(), 1);
        EXPECT_EQ(added("COM1", [] { ShowPoleDisplayLine(); }), c.shown + "\r\n");
        dm->taItems.remove();
    }
}

// The till shows the line it has just added to its open sale, whatever row the sales lines
// stand on.
TEST_F(PosDevicesTest, TheTillsLineIsTakenFromTheLineItPasses)
{
    TdmQuery query(*dm);
    query.taTemp.open();
    add(query.taTemp, {{u"Prod_code", "P1"}, {u"Quantity", 3}, {u"Unit_price", 10}});
    add(dm->taSales, {{u"TRANSTYPE", "CSL"}, {u"LINENO", 1}});
    add(dm->taItems, {{u"QUANTITY", 2}, {u"UNIT_PRICE", 7}});
    OpenPoleDisplay();
    gDisplayMode = 2;
    EXPECT_EQ(
        added("COM1", [&] { ShowPoleDisplayLine(query.taTemp); }), "3.00       @10.00     \r\n");
    EXPECT_EQ(added("COM1", [] { ShowPoleDisplayLine(); }), "2.00       @7.00      \r\n");
    // Other modes read what they always read.
    gDisplayMode = 3;
    EXPECT_EQ(
        added("COM1", [&] { ShowPoleDisplayLine(query.taTemp); }), "Total Due :       0.00\r\n");
}

TEST_F(PosDevicesTest, TotalsTenderAndChangeAreRightAlignedFromTheSale)
{
    const struct
    {
        int mode;
        double net, paid;
        QByteArray shown;
    } cases[] = {
        {3, 432.5, 0, "Total Due :     432.50\r\n"},
        {3, 1234567.891, 0, "Total Due : 1,234,567.89\r\n"},
        {3, 98765432.1, 0, "Total Due : 98,765,432.10\r\n"},
        {3, -5, 0, "Total Due :      -5.00\r\n"},
        {3, 0, 0, "Total Due :       0.00\r\n"},
        {4, 432.5, 500, "Amount Tendered :     500.00\r\nChange Due :           67.50\r\n"},
        {4, 432.5, 400, "Amount Tendered :     400.00\r\nChange Due :          -32.50\r\n"},
        {4, 0.5, 2000000, "Amount Tendered : 2,000,000.00\r\nChange Due :    1,999,999.50\r\n"},
        {4, 10.1, 10.1, "Amount Tendered :      10.10\r\nChange Due :            0.00\r\n"},
        // Any other mode shows nothing.
        {0, 1, 1, ""},
        {5, 1, 1, ""},
        {6, 1, 1, ""},
        {-1, 1, 1, ""},
    };
    OpenPoleDisplay();
    int line = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        add(dm->taSales,
            {{u"TRANSTYPE", "CSL"}, {u"LINENO", ++line}, {u"TRANSNET", c.net},
                {u"AMOUNTPAID", c.paid}});
        gDisplayMode = c.mode;
        EXPECT_EQ(added("COM1", [] { ShowPoleDisplayLine(); }), c.shown);
    }
    EXPECT_TRUE(gPoleFile);
}

TEST_F(PosDevicesTest, ClosingWritesTheClosingLinesOnlyInModeFiveThenAFormFeed)
{
    const struct
    {
        int mode;
        QByteArray shown;
    } cases[] = {
        {5, "*** Till Closed *** \r\n*** Try next Till Please ***\r\n\x0c\r\n"},
        {4, "\x0c\r\n"},
        {3, "\x0c\r\n"},
        {0, "\x0c\r\n"},
        {6, "\x0c\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        OpenPoleDisplay();
        gDisplayMode = c.mode;
        EXPECT_EQ(added("COM1", [] { ClosePoleDisplay(); }), c.shown);
        EXPECT_FALSE(gPoleFile);
        // Closed: a message is quietly not shown, closing again does nothing, a mode without a
        // message still writes nothing.
        gDisplayMode = 3;
        EXPECT_EQ(errorOf([] { ShowPoleDisplayLine(); }), "<no error>");
        EXPECT_EQ(added("COM1", [] { ShowPoleDisplayLine(); }), QByteArray());
        gDisplayMode = 2;
        EXPECT_EQ(errorOf([this] { ShowPoleDisplayLine(dm->taItems); }), "<no error>");
        EXPECT_EQ(added("COM1", [] { ClosePoleDisplay(); }), QByteArray());
        gDisplayMode = 0;
        EXPECT_EQ(errorOf([] { ShowPoleDisplayLine(); }), "<no error>");
    }
}

// Without a display nothing is read or opened, whatever the mode, the settings or the data
// module.
TEST_F(PosDevicesTest, WithoutADisplayTheDisplayRoutinesTouchNothing)
{
    setStation({{u"POLEPORT", "7"}, {u"POLETYPE", "0-None"}});
    for (TdmRivex *module : {dm.get(), static_cast<TdmRivex *>(nullptr)}) {
        dmRivex = module;
        for (int mode = -1; mode <= 6; ++mode) {
            SCOPED_TRACE(mode);
            gDisplayMode = mode;
            EXPECT_EQ(errorOf([] { OpenPoleDisplay(); }), "<no error>");
            EXPECT_EQ(errorOf([] { ShowPoleDisplayLine(); }), "<no error>");
            EXPECT_EQ(errorOf([this] { ShowPoleDisplayLine(dm->taItems); }), "<no error>");
            EXPECT_EQ(errorOf([] { ClosePoleDisplay(); }), "<no error>");
            EXPECT_FALSE(gPoleFile);
        }
    }
    for (const QString &name : allPorts)
        EXPECT_EQ(portBytes(name), "<none>") << name.toStdString();
    EXPECT_EQ(strayFiles(), QStringList());
}

TEST_F(PosDevicesTest, DrawerIsKickedThroughThePortItsTypeNames)
{
    const struct
    {
        const char *drawType;
        const char *port; // nullptr: no port is touched
        QByteArray bytes;
    } cases[] = {
        {"0", nullptr, ""},
        {"0 None", nullptr, ""},
        {"1", "COM1", kick + "\r\n"},
        {"2 Serial", "COM2", kick + "\r\n"},
        {"3", "COM3", kick + "\r\n"},
        {"4", "COM4", kick + "\r\n"},
        // The parallel drawer: the line carries its own line end before the line's.
        {"5", "LPT1", kick + "\r\n\r\n"},
        {"6 Parallel", "LPT1", kick + "\r\n\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.drawType);
        removePortFiles();
        setStation({{u"DRAWTYPE", c.drawType}});
        OpenCashDrawer();
        for (const QString &name : allPorts)
            EXPECT_EQ(portBytes(name).toHex(' '),
                (name == c.port ? c.bytes : QByteArray("<none>")).toHex(' '))
                << name.toStdString();
        EXPECT_FALSE(gPortFile);
    }
}

TEST_F(PosDevicesTest, PaperIsCutByTheCodeOnThePrintersPort)
{
    const QByteArray old = "old\r\n";
    const struct
    {
        const char *prnType, *prnPort, *code;
        const char *port; // the port rewritten; every other keeps its old text
        QByteArray bytes;
    } cases[] = {
        {"1", "LPT1", "1", "LPT1", "\x1b\x6d\r\n"},
        {"2 Serial", "COM2", "2", "COM2", "\x1b\x69\r\n"},
        {"1", "com4", "2", "COM4", "\x1b\x69\r\n"},
        // Another code still opens and rewrites the port, writing nothing.
        {"1", "LPT1", "3", "LPT1", ""},
        {"1", "LPT1", "", "LPT1", ""},
        {"1", "LPT1", "12", "LPT1", ""},
        // A printer not on a port: nothing is touched, not even an unconfigured name.
        {"0", "LPT1", "1", nullptr, ""},
        {"0", "", "2", nullptr, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString("%1 %2 %3").arg(c.prnType, c.prnPort, c.code).toStdString());
        for (const QString &name : allPorts) {
            QFile f(portFile(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(old);
        }
        setStation({{u"PRNTYPE", c.prnType}, {u"PRNPORT", c.prnPort}, {u"DRAWCODE", c.code}});
        CutReceiptPaper();
        for (const QString &name : allPorts)
            EXPECT_EQ(portBytes(name).toHex(' '), (name == c.port ? c.bytes : old).toHex(' '))
                << name.toStdString();
        EXPECT_FALSE(gPortFile);
    }
}

// A port outside the map is refused by name, one that cannot be opened names the port and the
// reason, a setting that is not a digit is a conversion error; no stream is left open and no
// file is created anywhere.
TEST_F(PosDevicesTest, BadSettingsAndPortsAreRefusedClearly)
{
    const QString missing = tmp.path() + "/no-such-folder/COM2.txt";
    QMap<QString, QString> ports;
    ports["COM1"] = portFile("COM1");
    ports["COM2"] = missing;
    ports["COM4"] = "/dev/full"; // opens, but every write fails
    ports["LPT1"] = portFile("LPT1");
    writeConfig(ports);
    const QString config = db::ClientConfig::filePath();
    auto notConfigured = [&](const QString &name) {
        return QString("Port %1 is not configured in %2").arg(name, config);
    };
    const QString cannotOpen = QString("Cannot open port COM2 (%1): %2")
                                   .arg(missing, QString::fromLocal8Bit(std::strerror(ENOENT)));
    const QString cannotWrite = QString("Cannot write to port COM4 (/dev/full): %1")
                                    .arg(QString::fromLocal8Bit(std::strerror(ENOSPC)));
    using Routine = void (*)();
    const struct
    {
        Routine routine;
        Values station;
        QString message;
    } cases[] = {
        {OpenPoleDisplay, {{u"POLEPORT", ""}}, notConfigured("COM")},
        {OpenPoleDisplay, {{u"POLEPORT", "7"}}, notConfigured("COM7")},
        {OpenPoleDisplay, {{u"POLEPORT", "/"}}, notConfigured("COM/")},
        {OpenPoleDisplay, {{u"POLEPORT", "2"}}, cannotOpen},
        {OpenPoleDisplay, {{u"POLEPORT", "4"}}, cannotWrite},
        {OpenCashDrawer, {{u"DRAWTYPE", "3"}}, notConfigured("COM3")},
        {OpenCashDrawer, {{u"DRAWTYPE", "2"}}, cannotOpen},
        {OpenCashDrawer, {{u"DRAWTYPE", "4"}}, cannotWrite},
        {OpenCashDrawer, {{u"DRAWTYPE", "7"}}, "Cash drawer type 7 names no port"},
        {OpenCashDrawer, {{u"DRAWTYPE", "9"}}, "Cash drawer type 9 names no port"},
        {OpenCashDrawer, {{u"DRAWTYPE", ""}}, "<no error>"}, // never set: no drawer
        {OpenCashDrawer, {{u"DRAWTYPE", "A1"}}, "'A' is not a valid integer value"},
        {OpenCashDrawer, {{u"DRAWTYPE", " 1"}}, "' ' is not a valid integer value"},
        {OpenCashDrawer, {{u"DRAWTYPE", "-1"}}, "'-' is not a valid integer value"},
        {CutReceiptPaper, {{u"PRNTYPE", "1"}, {u"PRNPORT", "COM9"}}, notConfigured("COM9")},
        {CutReceiptPaper, {{u"PRNTYPE", "1"}, {u"PRNPORT", ""}}, notConfigured("")},
        {CutReceiptPaper, {{u"PRNTYPE", "1"}, {u"PRNPORT", "../x"}}, notConfigured("../x")},
        {CutReceiptPaper, {{u"PRNTYPE", "1"}, {u"PRNPORT", "COM2"}}, cannotOpen},
        {CutReceiptPaper, {{u"PRNTYPE", "1"}, {u"PRNPORT", "COM4"}}, cannotWrite},
        {CutReceiptPaper, {{u"PRNTYPE", "x"}, {u"PRNPORT", "LPT1"}},
            "'x' is not a valid integer value"},
    };
    setStation({{u"DRAWCODE", "1"}});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        setStation(c.station);
        EXPECT_EQ(errorOf(c.routine), c.message);
        EXPECT_FALSE(gPoleFile);
        EXPECT_FALSE(gPortFile);
    }
    for (const QString &name : allPorts)
        EXPECT_EQ(portBytes(name), "<none>") << name.toStdString();
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_EQ(strayFiles(), QStringList());
}

} // namespace
