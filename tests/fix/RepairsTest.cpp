/*
 * Checks the three repair commands of the reindex window by calling their click handlers directly:
 * BitBtn6 appends Lost rows that RvBatch lacks, BitBtn5 marks as sold the RvBatch units inside
 * each LItems serial range, and SpeedButton2 writes stock adjustment lines to Rvitems, numbered
 * from the RvNextAdj and RvLineno counters. The fixture's helpers seed RvBatch, Lost and LItems,
 * and batch() and counter() read the results back. A snapshot() taken before a refused or failing
 * run must equal the one taken after it, which shows that nothing was written.
 */
#include "FixFixture.h"

#include "fix/EdUtilities.h"
#include "fix/Repairs.h"

#include "platform/db/Field.h"

#include <QPushButton>

namespace {

class RepairsTest : public test::FixFixture
{
protected:
    // The repair tables are made after the base fixture's own setup, and RvBatch is then emptied
    // so every test starts with no units.
    void SetUp() override
    {
        FixFixture::SetUp();
        createRepairTables();
        empty({"RvBatch"});
    }

    void addBatch(const QString &product, double serial, const QString &status = "I")
    {
        addRow("RvBatch",
            {{"Transtype", "GRN"}, {"Serialno", serial}, {"WHOUSE", "0000"}, {"Status", status},
                {"Prod_Code", product}, {"Date_Purchased", QDate(2026, 1, 5)}});
    }
    // Lost lives in its own file, Lost.db, which the missing-table test deletes.
    void addLost(const QString &product, double serial)
    {
        addRow("Lost",
            {{"Transtype", "GRN"}, {"Serialno", serial}, {"Whouse", "0000"}, {"Status", "I"},
                {"Prod_code", product}, {"Supplier", "SUP01"},
                {"Date_Purchased", QDate(2026, 2, 1)}},
            "Lost.db");
    }
    // Serial numbers are strings so rows such as "0009", "1x" or "1.5" are stored as typed.
    void addLine(const QString &product, const QString &from, const QString &to,
        const QString &whouse = "0000")
    {
        addRow("LItems",
            {{"Prod_Code", product}, {"Whouse", whouse}, {"Serialno", from}, {"ToSerialno", to},
                {"Inv_Date", QDate(2026, 3, 1)}});
    }
    // RvBatch as "product/serial/status/date sold", in key order.
    QStringList batch()
    {
        // Each call opens its own connection, so it reads what the commands left in the data
        // directory.
        auto c = connect(dataDir);
        db::Table t(c.get(), "RvBatch");
        t.setIndexName("PRIMARY");
        t.open();
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << QStringLiteral("%1/%2/%3/%4")
                       .arg(t.fieldByName(u"Prod_Code")->asString(),
                           t.fieldByName(u"Serialno")->asString(),
                           t.fieldByName(u"Status")->asString(),
                           t.fieldByName(u"Date_Sold")->asString());
        return out;
    }
    // Reads the field of the row the table is on right after open, without seeking.
    qint64 counter(const QString &table, const QString &field)
    {
        auto c = connect(dataDir);
        db::Table t(c.get(), table);
        t.open();
        return t.fieldByName(field)->asInteger();
    }
};

// Serial 100 of product 1001 is already present and keeps its S, yet serial 100 of product 1002 is
// still appended, so a unit is matched on product and serial together.
TEST_F(RepairsTest, LostAppendsOnlyTheMissingSerialNumbersAndLeavesExistingOnes)
{
    addBatch("1001", 100, "S");
    addLost("1001", 100);
    addLost("1001", 101);
    addLost("1002", 100);
    fix::TfmReindex w;
    ASSERT_TRUE(w.BitBtn6->isEnabled());
    w.BitBtn6Click();
    EXPECT_EQ(dialogs->messages(), QStringList {"Items Appended Successfully"});
    EXPECT_EQ(batch(), (QStringList {"1001/100/S/", "1001/101/I/", "1002/100/I/"}));

    dialogs->clear();
    w.BitBtn6Click();
    EXPECT_TRUE(dialogs->lastMessage().startsWith("No Items Appended"))
        << dialogs->lastMessage().toStdString();
    EXPECT_EQ(batch().size(), 3);
}

TEST_F(RepairsTest, RecoverMarksTheUnitsOfEachLinesRangeSoldComparedAsNumbers)
{
    for (double serial : {8, 9, 10, 11, 12})
        addBatch("1001", serial);
    addBatch("1002", 10);
    // The range "0009" to "00011" reads as 9 to 11, so units 9, 10 and 11 of product 1001 become S
    // and take the line's Inv_Date as Date_Sold, while 8, 12 and product 1002's unit 10 stay I.
    addLine("1001", "0009", "00011");
    addLine("1001", "500", "600"); // matches nothing
    fix::TfmReindex w;
    ASSERT_TRUE(w.BitBtn5->isEnabled());
    w.BitBtn5Click();
    EXPECT_EQ(dialogs->messages(), QStringList {"Recover Procedure Completed !!!!"});
    EXPECT_EQ(batch(),
        (QStringList {"1001/8/I/", "1001/9/S/01/03/2026", "1001/10/S/01/03/2026",
            "1001/11/S/01/03/2026", "1001/12/I/", "1002/10/I/"}));
}

TEST_F(RepairsTest, ResyncWritesOneAdjustmentLinePerRunOfAProductNumberedFromTheCounters)
{
    // Two 1001 lines and then one 1002 line make two runs, one per product: 1001 with quantity 2
    // and 1002 with quantity 1. If NewKey holds 40, they are numbered 40 and 41, and the counter
    // ends at 42.
    addLine("1001", "0", "0");
    addLine("1001", "0", "0");
    addLine("1002", "0", "0");
    // The counters are read before the command: the first adjustment is expected to use these
    // values, so each counter holds the next number to hand out.
    const qint64 adj = counter("RvNextAdj", "NewKey");
    const qint64 line = counter("RvLineno", "NewAdj");
    fix::TfmReindex w;
    EXPECT_TRUE(w.SpeedButton2->isHidden());
    w.SpeedButton2Click();
    EXPECT_EQ(dialogs->messages(), QStringList {"Resync Procedure Completed !!!!"});

    auto c = connect(dataDir);
    db::Table items(c.get(), "Rvitems");
    items.setFilter(db::Filter::eq("TRANSTYPE", "ADJ"));
    items.setFiltered(true);
    items.open();
    QStringList lines;
    for (items.first(); !items.eof(); items.next())
        lines << QStringLiteral("%1|%2|%3|%4|%5|%6")
                     .arg(items.fieldByName(u"INV_NO")->asString(),
                         items.fieldByName(u"LINENO")->asString(),
                         items.fieldByName(u"PROD_CODE")->asString(),
                         items.fieldByName(u"QUANTITY")->asString(),
                         items.fieldByName(u"CUSTNO")->asString(),
                         items.fieldByName(u"COMMENTS")->asString());
    // The adjustment number appears twice, as INV_NO and at the end of COMMENTS.
    const auto expected = [&](qint64 n, qint64 l, const char *product, int qty) {
        return QStringLiteral("%1|%2|%3|%4|CASH01|Stock Adjustment ADJ. No.%1")
            .arg(n)
            .arg(l)
            .arg(product)
            .arg(qty);
    };
    EXPECT_EQ(lines,
        (QStringList {expected(adj, line, "1001", 2), expected(adj + 1, line + 1, "1002", 1)}));
    EXPECT_EQ(counter("RvNextAdj", "NewKey"), adj + 2);
    EXPECT_EQ(counter("RvLineno", "NewAdj"), line + 2);

    dialogs->clear();
    // With LItems empty, nothing is written but completion is still reported.
    empty({"LItems"});
    w.SpeedButton2Click(); // nothing to write, and it says it is done
    EXPECT_EQ(dialogs->messages(), QStringList {"Resync Procedure Completed !!!!"});
}

// Each bad row of LItems stops Recover and Resync before anything is written.
TEST_F(RepairsTest, ABadLItemsRowIsRefusedBeforeAnythingIsWritten)
{
    struct Case
    {
        const char *product, *whouse, *from, *to, *says;
    };
    // The bad rows are a range longer than 100000 units, an end below its start, serials that are
    // not whole numbers, an unknown product, and a warehouse that does not hold the product.
    const Case cases[] = {
        {"1001", "0000", "1", "1000000000", "longer than 100000"},
        {"1001", "0000", "20", "10", "ends before it starts"},
        {"1001", "0000", "1x", "10", "not of whole numbers"},
        {"1001", "0000", "1.5", "10", "not of whole numbers"},
        {"NOSUCH", "0000", "1", "2", "product [NOSUCH] is not in warehouse [0000]"},
        {"1001", "0009", "1", "2", "is not in warehouse [0009]"},
    };
    addBatch("1001", 1);
    fix::TfmReindex w;
    for (const Case &c : cases) {
        empty({"LItems"});
        // Because row 1 is valid, the unchanged snapshot shows that all rows are checked before
        // any is written.
        addLine("1001", "1", "1"); // a sound row before the bad one
        addLine(c.product, c.from, c.to, c.whouse);
        const auto before = snapshot();
        for (auto command :
            {&fix::TfmReindex::BitBtn5Click, &fix::TfmReindex::SpeedButton2Click}) {
            dialogs->clear();
            (w.*command)();
            EXPECT_TRUE(dialogs->lastMessage().contains(c.says))
                << dialogs->lastMessage().toStdString();
            EXPECT_TRUE(dialogs->lastMessage().contains("Row 2 of LItems is refused"));
            EXPECT_EQ(snapshot(), before) << c.says;
        }
    }
}

// Row 1 alone could be appended, but row 2's unknown product stops the whole run.
TEST_F(RepairsTest, ALostRowWithoutItsProductIsRefused)
{
    addLost("1001", 5);
    addLost("NOSUCH", 6);
    const auto before = snapshot();
    fix::TfmReindex w;
    w.BitBtn6Click();
    EXPECT_TRUE(dialogs->lastMessage().contains("Row 2 of Lost is refused"));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(RepairsTest, AFailureMidwayLeavesTheTablesAsTheyWere)
{
    addLost("1001", 101);
    addLost("1001", 102);
    // The trigger aborts the insert of serial 102 after 101 has gone in, and the equal snapshot
    // shows that 101 was undone as well.
    exec("CREATE TRIGGER fail_second BEFORE INSERT ON RvBatch WHEN NEW.Serialno = 102 "
         "BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
    addLine("1001", "0", "0");
    addLine("1002", "0", "0");
    // Resync likewise fails on the 1002 adjustment after writing the 1001 one.
    exec("CREATE TRIGGER fail_items BEFORE INSERT ON Rvitems WHEN NEW.PROD_CODE = '1002' "
         "BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
    const auto before = snapshot();
    fix::TfmReindex w;
    // The abort's text is expected as the last dialog message.
    ui::handled([&] { w.BitBtn6Click(); });
    EXPECT_TRUE(dialogs->lastMessage().contains("injected failure"));
    EXPECT_EQ(snapshot(), before);
    ui::handled([&] { w.SpeedButton2Click(); });
    EXPECT_TRUE(dialogs->lastMessage().contains("injected failure"));
    EXPECT_EQ(snapshot(), before); // counters included
}

TEST_F(RepairsTest, AMissingRepairTableIsNamed)
{
    QFile::remove(dataDir + "/Lost.db");
    fix::TfmReindex w;
    ui::handled([&] { w.BitBtn6Click(); });
    EXPECT_TRUE(dialogs->lastMessage().contains("Lost")) << dialogs->lastMessage().toStdString();
}

} // namespace
