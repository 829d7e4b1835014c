// The technical menu's maintenance commands: re-index, price re-calculation, serial dump.
#include "BackOfficeFixture.h"

#include "backoffice/Maintenance.h"
#include "data/Schema.h"
#include "platform/db/DbFixture.h"
#include "platform/db/Error.h"

#include <QCoreApplication>
#include <QFrame>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QTextStream>

namespace {

using MaintenanceTest = test::BackOfficeFixture;

// A table another program holds is named and skipped; every other one is re-indexed and the
// closing message names what was skipped. The data module is open again afterwards.
TEST_F(MaintenanceTest, ReindexSkipsAndNamesATableAnotherProgramHolds)
{
    QProcess worker;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VENDRA_WORKER_HOME", tmp.path() + "/worker");
    env.insert("VENDRA_WORKER_DATA", dataDir);
    worker.setProcessEnvironment(env);
    worker.start(QCoreApplication::applicationFilePath(),
        {"--gtest_filter=ReindexWorker.DISABLED_HoldStocks", "--gtest_also_run_disabled_tests"});
    QByteArray out;
    while (!out.contains("holding") && worker.waitForReadyRead(120000))
        out += worker.readAllStandardOutput();
    ASSERT_TRUE(out.contains("holding")) << out.constData();

    const size_t before = dialogs->shown().size();
    page->sbtm1Click();
    worker.closeWriteChannel(); // lets the worker go
    EXPECT_TRUE(worker.waitForFinished(120000));

    QStringList messages = messagesSince(before);
    ASSERT_EQ(messages.size(), 2) << messages.join(" | ").toStdString();
    EXPECT_EQ(messages[0], "File RvStocks could not be opened Exclusively");
    EXPECT_TRUE(messages[1].contains("RvStocks"));
    EXPECT_FALSE(messages[1].contains("Successfully"));
    const int tables = int(data::sharedTables().size() + data::stationTables().size());
    EXPECT_EQ(page->FileList->count(), tables);
    EXPECT_EQ(page->ProgressBar1->value(), tables - 1);
    EXPECT_TRUE(page->pnReindex->isHidden());
    EXPECT_TRUE(dmRivex->taStocks.active());
    EXPECT_TRUE(dmQuery->taTemp.active());
    // With nobody holding a table, every one is re-indexed.
    page->sbtm1Click();
    EXPECT_EQ(dialogs->lastMessage(), "Reindex completed Successfully !!!!.");
}

TEST(ReindexWorker, DISABLED_HoldStocks)
{
    const QString home = qEnvironmentVariable("VENDRA_WORKER_HOME");
    ASSERT_FALSE(home.isEmpty());
    QDir().mkpath(home);
    test::writeClientConfig(home, qEnvironmentVariable("VENDRA_WORKER_DATA"));
    db::Connection c;
    c.setAliasName("Rivex");
    db::Table stocks(&c, "RvStocks");
    stocks.open();
    QTextStream(stdout) << "holding" << Qt::endl;
    QTextStream in(stdin);
    while (!in.atEnd())
        in.readLine();
}

// The VAT-inclusive price from the price without VAT and the VAT code's rate, in one
// transaction, for the station's warehouse only.
TEST_F(MaintenanceTest, PriceReCalcFollowsTheRateAndTheRounding)
{
    set(dmRivex->taVatRates, {{"Code", "B"}, {"Rate", 0.0}});
    struct Case
    {
        const char *code, *whouse, *vat;
        double price, incl;
        double rounded, unrounded; // expected prices after the run
    };
    const Case cases[] = {
        {"P1", "0001", "A", 10.00, 1, 11.60, 11.60}, {"P2", "0001", "A", 10.02, 1, 11.60, 11.6232},
        {"P3", "0001", "B", 10.02, 1, 10.00, 10.02},
        {"P4", "0001", "Z", 10.00, 7, 7, 7}, // no rate for Z: left as it is
        {"P5", "0001", "A", 0.00, 7, 7, 7}, // price 0: left as it is
        {"P6", "0002", "A", 10.00, 7, 7, 7}, // another warehouse
    };
    const auto price = [](const Case &c, const double *incl) {
        db::Table t(&dmRivex->dbRivex, "RvStocks");
        t.open();
        if (!t.locate("PROD_CODE;WHOUSE", {c.code, c.whouse})) {
            t.append();
            t.fieldByName(u"PROD_CODE")->setValue(QString(c.code));
            t.fieldByName(u"WHOUSE")->setValue(QString(c.whouse));
            t.fieldByName(u"VAT_CODE")->setValue(QString(c.vat));
            t.fieldByName(u"UNIT_PRICE")->setValue(c.price);
        } else if (incl) {
            t.edit();
        }
        if (incl) {
            t.fieldByName(u"UNIT_PRICEINCL")->setValue(*incl);
            t.post();
        }
        return t.fieldByName(u"UNIT_PRICEINCL")->asFloat();
    };
    for (const bool rounding : {true, false}) {
        SCOPED_TRACE(rounding ? "rounding" : "no rounding");
        for (const Case &c : cases)
            price(c, &c.incl);
        gWarehouse = "0001";
        gRoundToFiveCents = rounding;
        PriceReCalc();
        for (const Case &c : cases)
            EXPECT_NEAR(price(c, nullptr), rounding ? c.rounded : c.unrounded, 1e-9) << c.code;
        EXPECT_EQ(dialogs->lastMessage(),
            "Update Completed !!!\rThese products have a VAT code without a rate and were NOT "
            "updated :\rP4");
    }
}

// The dump asks first, naming what goes; it deletes only lines without a document number.
TEST_F(MaintenanceTest, DumpAsksAndDeletesOnlyUnsavedLines)
{
    const auto lines = [](const char *table) {
        db::Table t(&dmRivex->dbRivex, table);
        t.open();
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.fieldByName(u"PROD_CODE")->asString().trimmed();
        return out;
    };
    const auto seed = [] {
        for (const char *table : {"RvItems", "RvOrders"}) {
            db::Table t(&dmRivex->dbRivex, table);
            t.open();
            int line = 0;
            for (const auto &[code, number] :
                {std::pair {"SAVED", "INV001"}, {"LOOSE", ""}, {"BLANK", "   "}}) {
                t.append();
                t.fieldByName(u"LINENO")->setValue(++line);
                t.fieldByName(u"PROD_CODE")->setValue(QString(code));
                t.fieldByName(u"INV_NO")->setValue(QString(number));
                t.post();
            }
        }
        set(dmRivex->taSerialno, {{"Prod_Code", "PHONE"}, {"Serialno", 1001}});
    };
    seed();
    dialogs->answerNo();
    DumpSerialNumbers();
    EXPECT_TRUE(dialogs->shown().back().text.contains("RvSerialno"));
    EXPECT_TRUE(dialogs->shown().back().text.contains("without a document number"));
    EXPECT_EQ(lines("RvItems").size(), 3);
    EXPECT_EQ(dmRivex->taSerialno.recordCount(), 1);

    const size_t before = dialogs->shown().size();
    dialogs->answerYes();
    DumpSerialNumbers();
    EXPECT_EQ(lines("RvItems"), QStringList {"SAVED"});
    EXPECT_EQ(lines("RvOrders"), QStringList {"SAVED"});
    EXPECT_TRUE(dmRivex->taSerialno.active());
    EXPECT_FALSE(dmRivex->taSerialno.exclusive());
    EXPECT_EQ(dmRivex->taSerialno.recordCount(), 0);
    EXPECT_EQ(messagesSince(before), (QStringList {"Dump Recovered !!!", "Finished !!!"}));

    // Another program using the serial numbers: the error, nothing deleted, no success.
    seed();
    db::Table holder(&dmRivex->dbRivex, "RvSerialno");
    holder.open();
    const size_t again = dialogs->shown().size();
    dialogs->answerYes();
    EXPECT_THROW(DumpSerialNumbers(), db::Error);
    EXPECT_EQ(lines("RvItems"), (QStringList {"SAVED", "SAVED", "LOOSE", "BLANK"}));
    EXPECT_TRUE(messagesSince(again).isEmpty());
    EXPECT_TRUE(dmRivex->taSerialno.active());
}

} // namespace
