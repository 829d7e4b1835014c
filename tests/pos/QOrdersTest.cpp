// The sales order pick: the order list, an order's items, and F9 copying an order into the sale.
#include "MainWindowFixture.h"

#include "platform/ui/DbGrid.h"

namespace {

// Sales order "5" of bread (2 at 116 less 10 %), milk and rice of quantity 0, with a purchase
// order of the same number; sales order "6" of bread and of a product the warehouse does not
// hold; sales order "7", sold already.
class QOrdersTest : public test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        order("SOP", "5", false);
        line("SOP", "5", "BREAD", 2, 116, 16, 10);
        line("SOP", "5", "MILK", 1, 50, 0, 0);
        line("SOP", "5", "RICE", 0, 100, 16, 0);
        order("POP", "5", false);
        line("POP", "5", "BREAD", 1, 58, 16, 0);
        order("SOP", "6", false);
        line("SOP", "6", "BREAD", 1, 116, 16, 0);
        line("SOP", "6", "GHOST", 1, 10, 0, 0);
        order("SOP", "7", true);
        line("SOP", "7", "MILK", 1, 50, 0, 0);
    }
    static void execute(const QString &sql, const QVariantList &values)
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql(sql);
        const QStringList names = q.paramNames();
        for (int i = 0; i < names.size(); ++i)
            q.setParam(names[i], values[i]);
        q.execSql();
    }
    // Rows as the back office leaves a posted order: the lines carry its number.
    static void order(const QString &type, const QString &number, bool sold)
    {
        execute("Insert Into RvLocal (TRANSTYPE, TRANSNO, LINENO, TRANSDATE, TRANSNET, "
                "PRINT_FLAG) Values (:t, :n, :l, :d, :net, :f)",
            {type, number, number.toInt(), QDate(2026, 3, 1), 1.0, sold});
    }
    static void line(const QString &type, const QString &number, const QString &code,
        double quantity, double price, double vat, double disc)
    {
        execute("Insert Into RvOrders (TRANSTYPE, INV_NO, LINENO, WHOUSE, PROD_CODE, QUANTITY, "
                "UNIT_PRICE, VAT, DISC, LEVY) Values (:t, :n, :l, '0001', :p, :q, :u, :v, :d, 0)",
            {type, number, number.toInt(), code, quantity, price, vat, disc});
    }

    // The orders the list shows, each as "number: items".
    QStringList listed()
    {
        fmQOrders->FormActivate();
        QStringList out;
        db::Query &q = fmQOrders->Query1;
        for (q.first(); !q.eof(); q.next())
            out << q.fieldByName(u"Transno")->asString() + ": "
                    + q.fieldByName(u"Items")->asString();
        return out;
    }
    // F9, accepting the order given (or whatever the list stands on when it is empty).
    void pick(const QString &number)
    {
        dialogs->answerModal(ui::mrOk, [number](QDialog &) {
            fmQOrders->FormActivate();
            if (!number.isEmpty())
                ASSERT_TRUE(fmQOrders->Query1.locate("Transno", {number}));
            fmQOrders->bbCashClick();
        });
        main->FormKeyDown(Qt::Key_F9);
    }
};

// Every line that carries the number counts, a purchase order's too and a line whose product
// is not held; a sold order is not listed.
TEST_F(QOrdersTest, TheListShowsTheOpenSalesOrdersWithTheirItemCounts)
{
    EXPECT_EQ(listed(), QStringList({"5: 4", "6: 2"}));
    EXPECT_EQ(fmQOrders->windowTitle(), "Order Query Screen");
    EXPECT_EQ(fmQOrders->bbCash->text(), "Accept");
    EXPECT_EQ(fmQOrders->bbCard->text(), "Close");
    fmQOrders->bbCardClick();
    EXPECT_FALSE(fmQOrders->Query1.active());
}

// The item window lists the order's sales-order lines whose product the line's warehouse holds,
// with their totals; closing it returns to the same order.
TEST_F(QOrdersTest, ADoubleClickShowsTheItemsOfTheOrder)
{
    listed();
    ASSERT_TRUE(fmQOrders->Query1.locate("Transno", {"5"}));
    QStringList items;
    dialogs->answerModal(ui::mrCancel, [&items](QDialog &) {
        db::Query &q = fmQOrderItems->Query1;
        for (q.first(); !q.eof(); q.next())
            items << q.fieldByName(u"Prod_name")->asString() + " "
                    + q.fieldByName(u"Total")->asString();
    });
    fmQOrders->DBGrid1DblClick();
    EXPECT_EQ(items, QStringList({"White Bread 208.8", "Milk 50", "Rice 0"}));
    EXPECT_EQ(dialogs->shown().back().caption, "Items for Order No. : 5");
    EXPECT_EQ(fmQOrders->Query1.fieldByName(u"Transno")->asString(), "5");

    ASSERT_TRUE(fmQOrders->Query1.locate("Transno", {"6"}));
    dialogs->answerModal(
        ui::mrCancel, [](QDialog &) { EXPECT_EQ(fmQOrderItems->Query1.recordCount(), 1); });
    fmQOrders->DBGrid1DblClick();
    fmQOrderItems->done(ui::mrCancel);
    EXPECT_FALSE(fmQOrderItems->Query1.active());
}

// F9 copies the order's lines with their stored amounts as an entered item's; a line of
// quantity 0 keeps its price and is worth 0.
TEST_F(QOrdersTest, F9FillsTheOpenSaleWithTheOrdersLines)
{
    enter("MILK");
    main->txtItem->setText("typed");
    pick("5");
    EXPECT_EQ(
        lines(), QStringList({"MILK x1 = 50", "BREAD x2 = 208.8", "MILK x1 = 50", "RICE x0 = 0"}));
    db::Table &temp = dmQuery->taTemp;
    ASSERT_TRUE(temp.locate("Prod_code", {"BREAD"}));
    EXPECT_NEAR(temp.fieldByName(u"AmountExcl")->asFloat(), 200, 1e-9);
    EXPECT_NEAR(temp.fieldByName(u"AmountDisc")->asFloat(), 20, 1e-9);
    EXPECT_NEAR(temp.fieldByName(u"AmountVAT")->asFloat(), 28.8, 1e-9);
    EXPECT_NEAR(temp.fieldByName(u"Cost_Price")->asFloat(), 58, 1e-9);
    EXPECT_EQ(temp.fieldByName(u"Disc")->asFloat(), 10);
    ASSERT_TRUE(temp.locate("Prod_code", {"RICE"}));
    EXPECT_EQ(temp.fieldByName(u"Unit_price")->asFloat(), 100);
    EXPECT_EQ(temp.fieldByName(u"AmountIncl")->asFloat(), 0);
    EXPECT_EQ(main->Sale().orderNo, "5");
    EXPECT_EQ(main->txtItem->text(), "");
    EXPECT_EQ(main->txtItems->text(), "4");
    EXPECT_EQ(main->TotalValue->text(), "Total : 308.80");
}

TEST_F(QOrdersTest, ALineWhoseProductIsNotHeldIsLeftOut)
{
    pick("6");
    EXPECT_EQ(lines(), QStringList({"BREAD x1 = 116"}));
}

// Accept on an empty list adds nothing, not even the order an earlier pick named.
TEST_F(QOrdersTest, AcceptOnAnEmptyListAddsNothing)
{
    pick("5");
    const QStringList picked = lines();
    const QString items = main->txtItems->text();
    execute("Update RvLocal Set PRINT_FLAG = :f", {true});
    pick({});
    EXPECT_EQ(lines(), picked);
    EXPECT_EQ(main->txtItems->text(), items);
    EXPECT_EQ(main->Sale().orderNo, "5");
    // Cancel adds nothing either.
    execute("Update RvLocal Set PRINT_FLAG = :f", {false});
    dialogs->answerModal(ui::mrCancel);
    main->FormKeyDown(Qt::Key_F9);
    EXPECT_EQ(lines(), picked);
    EXPECT_EQ(main->Sale().orderNo, "5");
}

// Selling the picked order marks it sold: it leaves the list and cannot be picked again.
TEST_F(QOrdersTest, ASoldOrderLeavesTheList)
{
    pick("6");
    typeValue("200");
    main->bbCashClick();
    EXPECT_TRUE(dmQuery->taTemp.isEmpty());
    EXPECT_EQ(listed(), QStringList({"5: 4"}));
    EXPECT_TRUE(main->Sale().orderNo.isEmpty()); // the next sale picked none
}

} // namespace
