#include "DataModuleFixture.h"
#include "support/EnteredDocument.h"
#include "support/LedgerAccountsRow.h"

#include "data/Codes.h"
#include "platform/db/Error.h"
#include "support/StationRow.h"

#include <utility>

namespace {

struct PurLine
{
    QString code = "P1";
    double quantity = 10;
    double price = 116; // including VAT
    double vat = 16;
    double serialFrom = 0; // 0: no range
    double serialTo = 0;
    QString warehouse = "0001";
};

// VAT code "A" at 16 %; in warehouse "0001" product P1 (5 on hand, last and current cost 90,
// average 88, stock value 450, selling price 174 with VAT, so 150 without) and the serialised
// SER; serial numbers 5 to 7 of SER captured, and unit 6 of another product in the register.
// The purchase header has no events of its own here: the test's stand-in books the lines when
// a header is first posted, as the header's posting does.
class PurchaseLinesTest : public test::DataModuleFixture
{
protected:
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        test::enterModule("IN");
        add(dm->taVatRates, {{"Code", "A"}, {"Rate", 16.0}});
        add(dm->taStocks,
            {{"WHOUSE", "0001"}, {"PROD_CODE", "P1"}, {"ON_HAND", 5.0}, {"LAST_COST", 90.0},
                {"CURR_COST", 90.0}, {"AVG_COST", 88.0}, {"TOTAL_COST", 450.0},
                {"UNIT_PRICEINCL", 174.0}, {"UNIT_PRICE", 150.0}, {"VAT_CODE", "A"}});
        add(dm->taStocks,
            {{"WHOUSE", "0001"}, {"PROD_CODE", "SER"}, {"ON_HAND", 0.0}, {"Serialised", true}});
        for (int n = 5; n <= 7; ++n)
            add(dm->taSerialno, {{"Serialno", n}, {"Prod_Code", "SER"}, {"WHOUSE", "0001"}});
        add(dm->taSerialno, {{"Serialno", 6}, {"Prod_Code", "OTHER"}, {"WHOUSE", "0001"}});
        add(dm->taBatch,
            {{"Serialno", 6}, {"Prod_Code", "OTHER"}, {"WHOUSE", "0001"}, {"Status", "S"}});
        dm->taPurchases.beforePost
            = [this](db::DataSet &h) { firstPosting = h.state() == db::DataSetState::Insert; };
        dm->taPurchases.afterPost = [this](db::DataSet &h) {
            if (std::exchange(firstPosting, false))
                dm->BookPurchaseLines(h);
        };
    }

    void startDocument(const QString &type, const QString &currency = "LOC", double rate = 1)
    {
        test::enterType(type);
        test::enterTitle(type == "GRN" ? "Goods Received" : "Purchase Return");
        ++documents;
        dm->taPurchases.append();
        dm->taPurchases.fieldByName(u"TRANSTYPE")->setValue(type);
        dm->taPurchases.fieldByName(u"LINENO")->setValue(500 + documents);
        dm->taPurchases.fieldByName(u"TRANSNO")->setValue(QString("SUP-%1").arg(documents));
        dm->taPurchases.fieldByName(u"TRANSDATE")->setValue(QDate(2026, 12, 1));
        dm->taPurchases.fieldByName(u"CUSTNO")->setValue("S1");
        dm->taPurchases.fieldByName(u"TCURRENCY")->setValue(currency);
        dm->taPurchases.fieldByName(u"TCURR_RATE")->setValue(rate);
    }
    void addLine(const PurLine &l)
    {
        db::Table &t = dm->taPurItems;
        t.append();
        t.fieldByName(u"WHOUSE")->setValue(l.warehouse);
        t.fieldByName(u"PROD_CODE")->setValue(l.code);
        t.fieldByName(u"QUANTITY")->setValue(l.quantity);
        t.fieldByName(u"UNIT_PRICE")->setValue(l.price);
        t.fieldByName(u"VAT")->setValue(l.vat);
        if (l.serialFrom != 0) {
            t.fieldByName(u"SERIALNO")->setValue(l.serialFrom);
            t.fieldByName(u"TOSERIALNO")->setValue(l.serialTo);
        }
        t.post();
    }
    void save() { dm->PostDocument(dm->taPurchases, dm->Posting()); }
    void post(const QString &type, const std::vector<PurLine> &lines)
    {
        startDocument(type);
        for (const PurLine &l : lines)
            addLine(l);
        save();
    }

    int units(const QString &product, const QString &where = "1 = 1")
    {
        return count("RvBatch", "Prod_Code = :p And " + where, {product});
    }

    bool firstPosting = false;
    int documents = 0;
};

// The booking of goods received into the product row: average, last and current cost, stock,
// stock value and cost to date, each case on P1 as the fixture holds it unless it says
// otherwise.
TEST_F(PurchaseLinesTest, GoodsReceivedBookStockAndCost)
{
    struct Case
    {
        const char *label;
        PurLine line;
        double onHand = 5; // before
        QString currency = "LOC";
        double rate = 1;
        double markup = 0;
        bool round = false;
        double wantOnHand, wantAvg, wantLast, wantValueAdded, wantMtdAdded, wantOldCost;
    };
    const Case cases[] = {
        {"10 at 116 into 5 on hand", {}, 5, "LOC", 1, 0, false, 15, 97, 100, 1000, 1000, 90},
        {"nothing on hand: the net cost, halves to even", {"P1", 10, 100.5, 0}, -2, "LOC", 1, 0,
            false, 8, 100, 100.5, 1005, 1005, 90},
        {"cost 0 keeps the costs", {"P1", 10, 0, 16}, 5, "LOC", 1, 0, false, 15, 30, 90, 0, 900,
            -1},
        {"a foreign document at its rate, with the mark-up", {"P1", 10, 1.45, 16}, 5, "USD", 80,
            0.25, false, 15, 113, 125, 1250, 1250, 90},
        {"rounded to 0.05", {"P1", 10, 116.03, 16}, 5, "LOC", 1, 0, true, 15, 97, 100.05, 1000.5,
            1000.5, 90},
        {"nothing left to divide by", {"P1", -5, 116, 16}, 5, "LOC", 1, 0, false, 0, 88, 100, -500,
            -500, 90},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        execute("Update RvStocks Set ON_HAND = :h, AVG_COST = 88, LAST_COST = 90, CURR_COST = 90, "
                "TOTAL_COST = 450, MTD_COST = 0, YTD_COST = 0, MARKUP = 0, MARGIN = 0 "
                "Where PROD_CODE = 'P1'",
            {c.onHand});
        dm->taStocks.refresh();
        test::setCompanyValues(*dm, {{"MARKUP", c.markup}});
        test::setRounding(*dmRivex, c.round);
        gOldCostPrice = -1;
        startDocument("GRN", c.currency, c.rate);
        addLine(c.line);
        save();
        EXPECT_NEAR(stock("P1"), c.wantOnHand, 1e-9);
        EXPECT_NEAR(stock("P1", "AVG_COST"), c.wantAvg, 1e-9);
        EXPECT_NEAR(stock("P1", "LAST_COST"), c.wantLast, 1e-6);
        EXPECT_NEAR(stock("P1", "CURR_COST"), c.wantLast, 1e-6);
        EXPECT_NEAR(stock("P1", "TOTAL_COST"), 450 + c.wantValueAdded, 1e-6);
        EXPECT_NEAR(stock("P1", "MTD_COST"), c.wantMtdAdded, 1e-6);
        EXPECT_NEAR(stock("P1", "YTD_COST"), c.wantMtdAdded, 1e-6);
        EXPECT_NEAR(gOldCostPrice, c.wantOldCost, 1e-9);
        // Mark-up and margin follow the selling price without VAT (150) and the current cost.
        const double cost = stock("P1", "CURR_COST");
        EXPECT_NEAR(stock("P1", "MARGIN"), 150 - cost, 1e-6);
        EXPECT_NEAR(stock("P1", "MARKUP"), std::round((150 / cost - 1) * 100 / 0.05) * 0.05, 1e-6);
        EXPECT_NEAR(stock("P1", "UNIT_PRICE"), 150, 1e-9);
    }
    EXPECT_TRUE(dialogs->messages().isEmpty());
}

// Stock booked by another workstation after this one read the product row is kept: the
// received and the returned quantities move the row as it stands in the file.
TEST_F(PurchaseLinesTest, StockBookedMeanwhileByAnotherWorkstationIsKept)
{
    dm->taStocks.refresh();
    ASSERT_TRUE(dm->taStocks.locate("WHOUSE;PROD_CODE", {"0001", "P1"}));
    db::Table other(&dm->dbRivex, "RvStocks");
    other.open();
    ASSERT_TRUE(other.locate("WHOUSE;PROD_CODE", {"0001", "P1"}));
    other.edit();
    other.fieldByName(u"ON_HAND")->setValue(8.0);
    other.fieldByName(u"TOTAL_COST")->setValue(720.0);
    other.post();
    post("GRN", {{"P1", 10, 116, 16}});
    EXPECT_NEAR(stock("P1"), 18, 1e-9);
    EXPECT_NEAR(stock("P1", "TOTAL_COST"), 720 + 1000, 1e-6);
    other.refresh();
    ASSERT_TRUE(other.locate("WHOUSE;PROD_CODE", {"0001", "P1"}));
    other.edit();
    other.fieldByName(u"ON_HAND")->setValue(20.0);
    other.post();
    post("SRN", {{"P1", 3, 116, 16}});
    EXPECT_NEAR(stock("P1"), 17, 1e-9);
    EXPECT_TRUE(dialogs->messages().isEmpty());
}

TEST_F(PurchaseLinesTest, AReturnLowersStockAndCostTotalsButNotTheCosts)
{
    post("SRN", {{"P1", 3, 116, 16}});
    EXPECT_EQ(stock("P1"), 2);
    execute("Update RvStocks Set ON_HAND = 0 Where PROD_CODE = 'P1'");
    post("SRN", {{"P1", 3, 116, 16}});
    EXPECT_EQ(stock("P1"), 0);
    EXPECT_NEAR(stock("P1", "TOTAL_COST"), 450 - 600, 1e-9);
    EXPECT_NEAR(stock("P1", "MTD_COST"), -540, 1e-9);
    EXPECT_NEAR(stock("P1", "YTD_COST"), -540, 1e-9);
    EXPECT_EQ(stock("P1", "AVG_COST"), 88);
    EXPECT_EQ(stock("P1", "LAST_COST"), 90);
    EXPECT_EQ(stock("P1", "CURR_COST"), 90);
}

TEST_F(PurchaseLinesTest, ReceivedSerialUnitsAreRegisteredAndReturnedOnesLeave)
{
    post("GRN", {{"SER", 3, 116, 16, 5, 7}});
    EXPECT_EQ(units("SER",
                  "Status = 'A' And Transtype = 'GRN' And WHOUSE = '0001' And "
                  "Date_Purchased = '2026-12-01'"),
        3);
    EXPECT_EQ(count("RvSerialno", "Prod_Code = 'SER'"), 0);
    EXPECT_EQ(count("RvSerialno", "Prod_Code = 'OTHER'"), 1);
    EXPECT_EQ(stock("SER"), 3);
    post("SRN", {{"SER", 3, 116, 16, 5, 7}});
    EXPECT_EQ(units("SER"), 0);
    EXPECT_EQ(units("OTHER", "Serialno = 6 And Status = 'S'"), 1);
}

TEST_F(PurchaseLinesTest, ASerialisedLineWithoutItsRangeIsRefusedBeforeAnythingIsWritten)
{
    startDocument("GRN");
    addLine({});
    addLine({"SER", 3, 116, 16});
    try {
        save();
        FAIL() << "the document was posted";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.message(), "'' is not a valid integer value");
    }
    EXPECT_EQ(stock("P1"), 5);
    EXPECT_EQ(stock("SER"), 0);
    EXPECT_EQ(count("RvPurchases"), 0);
    EXPECT_EQ(count("Rvitems", "TRANSTYPE = 'GRN' And INV_NO = 'SUP-1'"), 0);
    EXPECT_EQ(dm->taPurchases.state(), db::DataSetState::Insert);
    EXPECT_EQ(dialogs->messages(), QStringList {});
    dialogs->answerYes(); // the new document's lines go with it
    dm->taPurchases.cancel();
}

// What decides the booking is the header's first posting: not the last line edited in another
// table, and not a later post of the line.
TEST_F(PurchaseLinesTest, ALineIsBookedOnceWhenItsHeaderIsFirstPosted)
{
    startDocument("GRN");
    addLine({});
    EXPECT_EQ(dm->taPurItems.fieldByName(u"COMMENTS")->asString(), "Goods Received No : SUP-1");
    EXPECT_EQ(dm->taPurItems.fieldByName(u"CUSTNO")->asString(), "S1");
    EXPECT_EQ(dm->taPurItems.fieldByName(u"LINENO")->asInteger(), 501);
    EXPECT_EQ(dm->taPurItems.fieldByName(u"INV_DATE")->asDate(), QDate(2026, 12, 1));
    EXPECT_EQ(dm->taPurItems.fieldByName(u"VSP")->asString(), "A");
    // A sales line with the same warehouse, product, quantity and price is edited meanwhile.
    execute("Insert Into RvSales (TRANSTYPE, TRANSNO, LINENO) Values ('INV', '9', 900)");
    execute("Insert Into Rvitems (TRANSTYPE, INV_NO, LINENO, WHOUSE, PROD_CODE, QUANTITY, "
            "UNIT_PRICE) Values ('INV', '9', 900, '0001', 'P1', 10, 116)");
    dm->taSales.refresh();
    dm->taSales.first();
    ASSERT_EQ(dm->taItems.recordCount(), 1);
    dm->taItems.edit();
    dm->taItems.post();
    EXPECT_EQ(dm->LineSnapshot.prodCode, "P1");
    EXPECT_EQ(dm->LineSnapshot.unitPrice, 116);
    save();
    EXPECT_EQ(stock("P1"), 15);
    EXPECT_EQ(count("Rvitems", "TRANSTYPE = 'GRN' And INV_NO = 'SUP-1'"), 1);
    // Posted again inside a posting run, outside its header's first posting: nothing more.
    {
        const PostingRun run(*dm, dm->Posting());
        dm->taPurItems.edit();
        dm->taPurItems.fieldByName(u"QUANTITY")->setValue(12);
        dm->taPurItems.post();
    }
    EXPECT_EQ(stock("P1"), 15);
}

// A line added under a posted document would be stored but never booked: it is refused, the
// header left as it was, as the sales side refuses it.
TEST_F(PurchaseLinesTest, ALineUnderAPostedHeaderIsRefused)
{
    post("GRN", {{}});
    const QStringList booked = snapshot();
    for (const bool editing : {false, true}) {
        SCOPED_TRACE(editing ? "header in edit" : "header browsed");
        if (editing)
            dm->taPurchases.edit();
        try {
            dm->taPurItems.append();
            ADD_FAILURE() << "a line was added";
        } catch (const db::Error &e) {
            EXPECT_EQ(e.message(),
                "Transaction SUP-1 has already been posted. No item can be added to it.");
        }
        EXPECT_EQ(dm->taPurItems.state(), db::DataSetState::Browse);
        EXPECT_EQ(
            dm->taPurchases.state(), editing ? db::DataSetState::Edit : db::DataSetState::Browse);
    }
    dm->taPurchases.cancel();
    EXPECT_EQ(snapshot(), booked);
    EXPECT_EQ(stock("P1"), 15);
}

TEST_F(PurchaseLinesTest, AMissingStockRowIsReportedAndTheLinesUnitsAreStillBooked)
{
    post("GRN", {{"SER", 2, 116, 16, 5, 6, "0002"}, {}});
    EXPECT_EQ(dialogs->messages(), QStringList {"Error updating Product Code: SER"});
    EXPECT_EQ(dialogs->shownInTransaction, std::vector<bool> {false});
    EXPECT_EQ(units("SER", "WHOUSE = '0002'"), 2);
    EXPECT_EQ(stock("P1"), 15);
}

// A line taken out of the document: received units leave the register, returned units are
// available again; the stock row is not touched and other products' units stay.
TEST_F(PurchaseLinesTest, DeletingALineReleasesItsUnits)
{
    post("GRN", {{"SER", 3, 116, 16, 5, 7}});
    execute("Update RvBatch Set Status = 'S' Where Prod_Code = 'SER'");
    startDocument("SRN");
    addLine({"SER", 3, 116, 16, 5, 7});
    dm->taPurItems.remove();
    EXPECT_EQ(units("SER", "Status = 'A' And Transtype = 'GRA'"), 3);
    dm->taPurchases.cancel();

    // The posted goods received: deleting its line puts it into edit and unregisters the units.
    dm->taPurchases.first();
    test::enterType("GRN");
    ASSERT_EQ(dm->taPurchases.fieldByName(u"TRANSTYPE")->asString(), "GRN");
    dm->taPurItems.first();
    dm->taPurItems.remove();
    EXPECT_EQ(dm->taPurchases.state(), db::DataSetState::Edit);
    EXPECT_EQ(units("SER"), 0);
    EXPECT_EQ(units("OTHER"), 1);
    EXPECT_EQ(stock("SER"), 3);
    dm->taPurchases.cancel();
}

} // namespace
