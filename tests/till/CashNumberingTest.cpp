#include "till/CashMovements.h"

#include "CashFixture.h"
#include "data/Schema.h"
#include "support/GlobalWindows.h"
#include "support/StationRow.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>

namespace {

// Each worker tries this many pay-outs and as many drops of 1.00 against the same shift row.
constexpr int kAttempts = 100;
// The cash the shift row holds: less than the two workers try to take.
constexpr double kCash = 300;

class PayoutDropNumberingTest : public test::CashFixture
{
protected:
    // The numbers a table holds, in order.
    static QList<qint64> numbers(const QString &table, const QString &field)
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql(QStringLiteral("Select %1 As N From %2 Order By %1").arg(field, table));
        q.open();
        QList<qint64> out;
        for (q.first(); !q.eof(); q.next())
            out << q.fieldByName(u"N")->asInteger();
        return out;
    }
};

// Two workstations post pay-outs and drops on the same shift row at once: every accepted movement
// has its own number (1, 2, ... in each table), the row never gives more cash than it holds, and
// no update of the row is lost.
TEST_F(PayoutDropNumberingTest, TwoProcessesNeverShareANumberNorOverdrawTheShift)
{
    shiftRow(7, "MARY", "02", {{"Cash1", kCash}});
    // The workers have the data directory to themselves while they run.
    test::dropGlobals(dmQuery, dmRivex);

    QList<QProcess *> workers;
    for (int w = 0; w < 2; ++w) {
        auto *p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VENDRA_WORKER_HOME", tmp.path());
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(QCoreApplication::applicationFilePath(),
            {"--gtest_filter=CashNumberingWorker.DISABLED_Post",
                "--gtest_also_run_disabled_tests"});
        workers << p;
    }
    for (QProcess *p : workers) {
        ASSERT_TRUE(p->waitForFinished(300000));
        EXPECT_EQ(p->exitCode(), 0);
        delete p;
    }

    dmRivex = new TdmRivex;
    dmRivex->DataModuleCreate();
    dmQuery = new TdmQuery(*dmRivex);
    const QList<qint64> payouts = numbers("RvPayout", "Payoutno");
    const QList<qint64> drops = numbers("RvDrops", "Dropno");
    EXPECT_EQ(payouts.size() + drops.size(), int(kCash));
    for (const QList<qint64> &list : {payouts, drops})
        for (int i = 0; i < list.size(); ++i)
            ASSERT_EQ(list[i], i + 1);
    EXPECT_DOUBLE_EQ(shiftValue(7, "MARY", "02", "Payout1"), double(payouts.size()));
    EXPECT_DOUBLE_EQ(shiftValue(7, "MARY", "02", "Amount1"), double(drops.size()));
    EXPECT_DOUBLE_EQ(shiftValue(7, "MARY", "02", "Drop1"), double(drops.size()));
    EXPECT_GT(payouts.size(), 0);
    EXPECT_GT(drops.size(), 0);
}

TEST(CashNumberingWorker, DISABLED_Post)
{
    const QString home = qEnvironmentVariable("VENDRA_WORKER_HOME");
    ASSERT_FALSE(home.isEmpty());
    qputenv("XDG_CONFIG_HOME", (home + "/config").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (home + "/run").toUtf8());
    // A workstation of its own: one station runs in one program at a time.
    const QString folder
        = home + "/station-" + QString::number(QCoreApplication::applicationPid());
    ASSERT_TRUE(QDir().mkpath(folder));
    QDir::setCurrent(folder);
    TdmRivex module;
    dmRivex = &module;
    module.AdsCon.createMissingTables(data::stationTables());
    module.Openfiles();
    test::setShift(*dmRivex, 7);
    test::setCashier(*dmRivex, "MARY");
    test::setTill(*dmRivex, "02");
    int accepted = 0, refused = 0;
    for (int i = 0; i < kAttempts; ++i) {
        for (bool drop : {false, true}) {
            try {
                if (drop)
                    PostDrop(1, 1.0);
                else
                    PostPayout(false, 1.0, "D", "Worker");
                ++accepted;
            } catch (const CashRefused &r) {
                ASSERT_EQ(r.reason(), CashRefused::Reason::AboveAvailable) << r.what();
                ++refused;
            }
        }
    }
    dmRivex = nullptr;
    EXPECT_EQ(accepted + refused, 2 * kAttempts);
}

} // namespace
