// The demo data directory holds what a shop starts with, so that every report works on the
// first day: each control account of the company in the chart, the local currency, a bank on
// the cash book, the cash accounts of the payment types, a customer, a supplier and an employee
// in a known location, and every product in a group and a sub-group.
#include "platform/db/Connection.h"
#include "platform/db/DbFixture.h"
#include "platform/db/Query.h"
#include "support/DemoData.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

class VendraDemoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        const QString dataDir = tmp.path() + "/data";
        test::writeClientConfig(tmp.path(), dataDir);
        test::copyDemoData(QStringLiteral(VENDRA_DEMO_PROGRAM), dataDir);
        rivex.setConnectPath(dataDir);
        rivex.setFileName(QStringLiteral("rivex.db"));
        rivex.setEncrypted(true);
        rivex.open();
    }
    // The first column of every row a statement gives.
    QStringList values(const QString &sql)
    {
        db::Query q(&rivex);
        q.setSql(sql);
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.fields().front()->asString().trimmed();
        return out;
    }

    QTemporaryDir tmp;
    db::Connection rivex;
};

TEST_F(VendraDemoTest, EveryControlAccountStandsInTheChart)
{
    const char *fields[] = {"DEBTORS", "CREDITORS", "CASHBOOK", "PURCHASES", "SALES", "CREDIT",
        "STOCKS", "RMSTOCKS", "PETTYCASH", "CASHSALES", "VAT", "SCHG", "CLEVY"};
    for (const char *field : fields) {
        SCOPED_TRACE(field);
        const QStringList account = values(QStringLiteral("Select %1 From RvSystemid").arg(field));
        ASSERT_EQ(account.size(), 1);
        EXPECT_FALSE(account[0].isEmpty());
        EXPECT_EQ(values(QStringLiteral("Select a.ACCOUNTNO From RvAcCharts a, RvSystemid s"
                                        " Where a.ACCOUNTNO = s.%1")
                             .arg(field)),
            account);
    }
    // The chart's accounts fall in the ranges of the account categories.
    EXPECT_TRUE(values("Select ACCOUNTNO From RvAcCharts a Where Not Exists (Select 1 From"
                       " RvCatAccounts r Where a.ACCOUNTNO Between r.Low And r.High)")
                    .isEmpty());
}

// VAT Update edits the company row's rates and copies them to the rates table: the demo holds
// each rate in both, so a Save there with no change keeps C, D and E at 8, 12 and 14 %.
TEST_F(VendraDemoTest, TheVatRatesStandWhereVatUpdateKeepsThem)
{
    const QStringList rates = values("Select Rate From RvVatRate Order By Code");
    ASSERT_EQ(rates.size(), 5);
    for (int i = 0; i < 5; ++i) {
        const QString letter(QChar('A' + i));
        EXPECT_EQ(values(QStringLiteral("Select VAT%1 From RvSystemid").arg(letter)),
            QStringList {rates[i]})
            << letter.toStdString();
    }
    EXPECT_EQ(rates.mid(2), QStringList({"8", "12", "14"}));
}

TEST_F(VendraDemoTest, TheDocumentsOfTheFirstDayFindTheirRows)
{
    EXPECT_EQ(values("Select CURRENCY From RvCurrency Where CODE = 'LOC'"),
        QStringList {"Kenya Shillings"});
    EXPECT_EQ(values("Select b.CODE From RvBanks b, RvAcCharts a Where b.NACC = a.ACCOUNTNO"
                     " And b.TCURRENCY = 'LOC'"),
        QStringList {"001"});
    // The cash sale accounts of the payment types, and an account customer and a supplier,
    // each in a location and on a ledger account of the chart.
    EXPECT_TRUE(values("Select p.CUSTNO From RvPaytypes p Where p.CUSTNO <> '' And Not Exists"
                       " (Select 1 From RvClients c Where c.CUSTNO = p.CUSTNO)")
                    .isEmpty());
    for (const char *parties : {"RvClients", "RvSuppliers"}) {
        SCOPED_TRACE(parties);
        EXPECT_FALSE(values(QStringLiteral("Select CUSTNO From %1").arg(parties)).isEmpty());
        EXPECT_TRUE(values(QStringLiteral("Select p.CUSTNO From %1 p Where Not Exists (Select 1"
                                          " From RvLocations l Where l.Code = p.LOCATION)"
                                          " Or Not Exists (Select 1 From RvAcCharts a"
                                          " Where a.ACCOUNTNO = p.NLACC)")
                               .arg(parties))
                        .isEmpty());
    }
    EXPECT_EQ(
        values("Select Count(*) From RvClients Where CUSTNO Not Like 'CASH%'"), QStringList {"1"});
    EXPECT_EQ(values("Select Count(*) From RvEmployees"), QStringList {"1"});
    // Every product in a group and in a sub-group of the accounting export.
    EXPECT_EQ(values("Select GLCAT From RvSubGroups Where CODE = '0000'"), QStringList {"4000"});
    EXPECT_TRUE(values("Select PROD_CODE From RvStocks s Where Not Exists (Select 1 From"
                       " RvGroups g Where g.CODE = s.GROUPA) Or Not Exists (Select 1 From"
                       " RvSubGroups b Where b.CODE = s.GROUPB)")
                    .isEmpty());
    EXPECT_EQ(values("Select Count(*) From RvStocks"), QStringList {"20"});
}

// The demo program run in a folder; gives what it printed.
QByteArray runDemo(const QString &folder)
{
    QProcess demo; // reaches this process's test server through the environment
    demo.setWorkingDirectory(folder);
    demo.start(QStringLiteral(VENDRA_DEMO_PROGRAM), {});
    EXPECT_TRUE(demo.waitForFinished(120000));
    EXPECT_EQ(demo.exitCode(), 0) << demo.readAllStandardError().toStdString();
    return demo.readAllStandardOutput();
}

// Run again in another folder once the data has its company, the demo changes nothing and makes
// that folder no station: no station file, and on a database server no station tables.
TEST(VendraDemoAgainTest, AnotherFolderIsMadeNoStation)
{
    const QByteArray was = qgetenv("VENDRA_TEST_DB");
    for (const bool server : {false, true}) {
        SCOPED_TRACE(server ? "server" : "files");
        if (server && !test::serverMissing().isEmpty())
            continue;
        qputenv("VENDRA_TEST_DB", server ? "postgres" : "");
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        const QString dataDir = tmp.path() + "/data", station = tmp.path() + "/station",
                      other = tmp.path() + "/other";
        QDir().mkpath(station);
        QDir().mkpath(other);
        test::writeClientConfig(tmp.path(), dataDir);
        EXPECT_TRUE(runDemo(station).startsWith("Demo data made."));
        EXPECT_TRUE(QFileInfo::exists(station + "/station.db") != server);
        EXPECT_TRUE(runDemo(other).startsWith("The data directory already has a company"));
        EXPECT_TRUE(QDir(other).entryList(QDir::Files).isEmpty());
        if (server) {
            EXPECT_EQ(test::serverStations(dataDir), 1);
        }
    }
    if (was.isEmpty())
        qunsetenv("VENDRA_TEST_DB");
    else
        qputenv("VENDRA_TEST_DB", was);
}

} // namespace
