#include "DataModuleFixture.h"
#include "support/EnteredDocument.h"

#include "platform/db/Error.h"

namespace {

struct OrderLine
{
    QString code;
    double quantity = 1;
    double price = 0; // including VAT
    double vat = 0;
    double frSerial = 0;
    double toSerial = 0;
};

// Customer C1 with 30 credit days and C2 with 5; products P1 and P2 in warehouse "0001".
class LocalPostingTest : public test::DataModuleFixture
{
protected:
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        test::enterModule("IN");
        add(dm->taClients, {{"CUSTNO", "C1"}, {"CUSTNAME", "Alpha"}, {"CREDITDAYS", 30}});
        add(dm->taClients, {{"CUSTNO", "C2"}, {"CUSTNAME", "Beta"}, {"CREDITDAYS", 5}});
    }
    void TearDown() override
    {
        gDeliverTo.clear();
        gDeliverCity.clear();
        gDeliverLpoNo.clear();
        DataModuleFixture::TearDown();
    }

    static QString title(const QString &type)
    {
        return type == "SOP" ? "Sales Order"
            : type == "POP"  ? "Purchase Order"
            : type == "DNO"  ? "Delivery Note"
                             : "Stock Transfer";
    }
    void start(
        const QString &type, const QString &customer = "C1", const QDate &date = QDate(2026, 3, 1))
    {
        test::enterType(type);
        test::enterTitle(title(type));
        dm->taLocal.append();
        dm->taLocal.fieldByName(u"CUSTNO")->setValue(customer);
        dm->taLocal.fieldByName(u"TRANSDATE")->setValue(date);
    }
    void addLine(const OrderLine &l)
    {
        db::Table &t = dm->taOrders;
        t.append();
        t.fieldByName(u"WHOUSE")->setValue("0001");
        t.fieldByName(u"PROD_CODE")->setValue(l.code);
        t.fieldByName(u"QUANTITY")->setValue(l.quantity);
        t.fieldByName(u"UNIT_PRICE")->setValue(l.price);
        t.fieldByName(u"VAT")->setValue(l.vat);
        t.fieldByName(u"FRSERIALNO")->setValue(l.frSerial);
        t.fieldByName(u"TOSERIALNO")->setValue(l.toSerial);
        t.post();
    }
    QString post(
        const QString &type, const std::vector<OrderLine> &lines, const QString &customer = "C1")
    {
        start(type, customer);
        for (const OrderLine &l : lines)
            addLine(l);
        dm->PostDocument(dm->taLocal, dm->Posting());
        return header(u"TRANSNO");
    }
    QString header(const char16_t *field) { return dm->taLocal.fieldByName(field)->asString(); }
    QDate due() { return dm->taLocal.fieldByName(u"DUEDATE")->asDate(); }
    void addUnits(const QString &code, int from, int to)
    {
        for (int n = from; n <= to; ++n)
            add(dm->taBatch,
                {{"PROD_CODE", code}, {"SERIALNO", double(n)}, {"TRANSTYPE", "TRN"},
                    {"STATUS", "S"}});
    }
};

// A purchase order is due 14 days after its date whatever its customer's credit days; every
// other type is due after its own customer's credit days.
TEST_F(LocalPostingTest, TheDueDateFollowsTheType)
{
    // The customer row that happens to be current is not the document's.
    ASSERT_TRUE(dm->taClients.locate("CUSTNO", {"C2"}));
    post("POP", {{"P1"}});
    EXPECT_EQ(due(), QDate(2026, 3, 15));
    post("SOP", {{"P1"}});
    EXPECT_EQ(due(), QDate(2026, 3, 31));
    post("DNO", {{"P1"}}, "C2");
    EXPECT_EQ(due(), QDate(2026, 3, 6));
}

// Each type draws from its own counter; the number replaces the comment and the lines take the
// number, the customer and the comment; the totals are the document's own lines'.
TEST_F(LocalPostingTest, ASalesOrderIsNumberedTotalledAndStampsItsLines)
{
    gLedgerRefNo = 41;
    const qint64 next = value("Select NewKey From RvNextOrd").toLongLong();
    start("SOP");
    dm->taLocal.fieldByName(u"COMMENTS")->setValue("typed");
    addLine({"P1", 2, 116, 16});
    addLine({"P2", 1, 50, 0});
    dm->PostDocument(dm->taLocal, dm->Posting());
    const QString number = QString::number(next);
    EXPECT_EQ(header(u"TRANSNO"), number);
    EXPECT_EQ(header(u"COMMENTS"), "Sales Order No : " + number);
    EXPECT_EQ(header(u"REF_NO"), "41");
    EXPECT_EQ(header(u"TRANSST"), "NP");
    EXPECT_NEAR(dm->taLocal.fieldByName(u"TRANSNET")->asFloat(), 282, 1e-9);
    EXPECT_NEAR(dm->taLocal.fieldByName(u"TRANSVAT")->asFloat(), 32, 1e-9);
    EXPECT_NEAR(dm->taLocal.fieldByName(u"TRNSAMOUNT")->asFloat(), 250, 1e-9);
    EXPECT_EQ(
        count("RvOrders", "TRANSTYPE = 'SOP' And INV_NO = :n And CUSTNO = 'C1' And COMMENTS = :c",
            {number, "Sales Order No : " + number}),
        2);
    EXPECT_EQ(value("Select NewKey From RvNextOrd").toLongLong(), next + 1);
    EXPECT_FALSE(dm->BookingLines());
    EXPECT_EQ(value("Select NewKey1 From RvNextOrd").toLongLong(), 1);
    post("POP", {{"P1"}});
    EXPECT_EQ(header(u"TRANSNO"), "1");
}

TEST_F(LocalPostingTest, ADeliveryNoteTakesTheDeliveryDetails)
{
    gDeliverTo = "Depot";
    gDeliverCity = "Nairobi";
    gDeliverLpoNo = "LPO-7";
    post("DNO", {{"P1"}});
    EXPECT_EQ(header(u"DELIVERTO"), "Depot");
    EXPECT_EQ(header(u"DELIVERCITY"), "Nairobi");
    EXPECT_EQ(header(u"LPO_NO"), "LPO-7");
    post("SOP", {{"P1"}});
    EXPECT_EQ(header(u"DELIVERTO"), "");
}

// Posted again it keeps its number, comment and due date; its totals follow its lines.
TEST_F(LocalPostingTest, AnOrderPostedAgainKeepsItsNumber)
{
    const QString number = post("SOP", {{"P1", 1, 10}});
    dm->taLocal.edit();
    dm->taLocal.fieldByName(u"TRANSDATE")->setValue(QDate(2026, 4, 1));
    addLine({"P2", 1, 5});
    dm->PostDocument(dm->taLocal, dm->Posting());
    EXPECT_EQ(header(u"TRANSNO"), number);
    EXPECT_EQ(header(u"COMMENTS"), "Sales Order No : " + number);
    EXPECT_EQ(due(), QDate(2026, 3, 31));
    EXPECT_NEAR(dm->taLocal.fieldByName(u"TRANSNET")->asFloat(), 15, 1e-9);
    EXPECT_EQ(count("RvOrders", "INV_NO = :n", {number}), 2);
    EXPECT_EQ(count("RvLocal"), 1);
}

// A deleted line gives back the serial units of its own product and range: a goods received
// advice's are no longer registered, a transfer's are available again.
TEST_F(LocalPostingTest, ADeletedLineGivesBackItsSerialUnits)
{
    addUnits("P1", 100, 104);
    addUnits("P2", 100, 104);
    start("TRN");
    addLine({"P1", 2, 0, 0, 101, 102});
    dm->taOrders.remove();
    EXPECT_EQ(count("RvBatch", "STATUS = 'A' And TRANSTYPE = 'GRA'"), 2);
    EXPECT_EQ(count("RvBatch", "STATUS = 'A' And PROD_CODE = 'P1' And SERIALNO In (101, 102)"), 2);
    dm->taLocal.cancel();
    start("GRA");
    addLine({"P1", 2, 0, 0, 103, 104});
    dm->taOrders.remove();
    EXPECT_EQ(count("RvBatch", "PROD_CODE = 'P1'"), 3);
    EXPECT_EQ(count("RvBatch", "PROD_CODE = 'P2'"), 5);
    dm->taLocal.cancel();
}

// The units of a deleted line follow the line's own document, whatever document another window
// has since made current: an advice's units are no longer registered, a transfer's are available
// again.
TEST_F(LocalPostingTest, ADeletedLineGivesBackItsUnitsAsItsOwnDocumentSays)
{
    struct Case
    {
        const char *lineType, *current;
        int unitsLeft, available;
    };
    for (const Case &c : {Case {"GRA", "ISS", 3, 0}, Case {"TRN", "GRA", 5, 2}}) {
        SCOPED_TRACE(c.lineType);
        addUnits("P1", 100, 104);
        start(c.lineType);
        addLine({"P1", 2, 0, 0, 103, 104});
        test::enterType(c.current);
        dm->taOrders.remove();
        EXPECT_EQ(count("RvBatch", "PROD_CODE = 'P1'"), c.unitsLeft);
        EXPECT_EQ(count("RvBatch", "PROD_CODE = 'P1' And STATUS = 'A'"), c.available);
        test::enterType(c.lineType);
        dm->taLocal.cancel();
        dm->dbRivex.database().exec("Delete From RvBatch");
    }
}

TEST_F(LocalPostingTest, CancellingANewDocumentAsksOnlyWhenItHasLines)
{
    start("SOP");
    dm->taLocal.cancel();
    start("SOP");
    addLine({"P1"});
    addLine({"P2"});
    dialogs->answerNo();
    EXPECT_THROW(dm->taLocal.cancel(), SilentAbort);
    EXPECT_EQ(count("RvOrders"), 2);
    dialogs->answerYes();
    dm->taLocalAfterCancel(dm->taLocal);
    EXPECT_EQ(dm->taLocal.state(), db::DataSetState::Browse);
    EXPECT_EQ(count("RvOrders"), 0);
    EXPECT_EQ(dialogs->shown().front().text,
        "Cancel Transaction being inserted and delete all line items?");
}

TEST_F(LocalPostingTest, DeletingADocumentRemovesItsLines)
{
    post("SOP", {{"P1"}});
    post("POP", {{"P1"}, {"P2"}});
    dialogs->answerYes();
    dm->DeleteDocument(dm->taLocal, dm->Posting());
    EXPECT_EQ(count("RvLocal"), 1);
    EXPECT_EQ(count("RvOrders"), 1);
    EXPECT_EQ(count("RvOrders", "TRANSTYPE = 'SOP'"), 1);
}

// A posting that fails part way leaves nothing: no number, no stamped line.
TEST_F(LocalPostingTest, APostingThatFailsLeavesEveryTableUnchanged)
{
    start("SOP");
    addLine({"P1"});
    addLine({"P2"});
    const QStringList before = snapshot({"RvLineno"});
    int posts = 0;
    dm->taOrders.beforePost = [&posts](db::DataSet &) {
        if (++posts == 2)
            throw db::Error("RvOrders", "injected");
    };
    EXPECT_THROW(dm->PostDocument(dm->taLocal, dm->Posting()), db::Error);
    EXPECT_EQ(snapshot({"RvLineno"}), before);
    EXPECT_EQ(dm->taLocal.state(), db::DataSetState::Insert);
    dm->taOrders.beforePost = nullptr;
    dm->PostDocument(dm->taLocal, dm->Posting());
    EXPECT_EQ(count("RvOrders", "INV_NO = :n", {header(u"TRANSNO")}), 2);
}

} // namespace
