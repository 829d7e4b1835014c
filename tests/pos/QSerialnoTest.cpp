/*
 * Drives the serial number query window fmQSerialno. A number typed into txtSerialno and searched
 * with sbSearch fills four fields with the unit's warehouse, status, product and supplier from the
 * batch table. SetUp makes 0001 the station's warehouse, adds warehouse 0002, three phones and
 * four units, and shows the window. The tests check each unit's fields, the not-found message, the
 * shared stock table's filter and place, the digits-only field, and reopening.
 */
#include "pos/QSerialno.h"
#include "KeypadTestSupport.h"
#include "PosFixture.h"
#include "support/GlobalWindows.h"
#include "support/StationRow.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

class QSerialnoTest : public test::PosFixture
{
protected:
    void SetUp() override
    {
        PosFixture::SetUp();
        test::setWarehouse(*dmRivex, "0001");
        set(dmRivex->taWhouse, {{"CODE", "0002"}, {"DESCRIPTION", "Main Warehouse"}});
        set(dmRivex->taStocks,
            {{"PROD_CODE", "PH1"}, {"PROD_NAME", "PHONE ONE"}, {"WHOUSE", "0001"}});
        set(dmRivex->taStocks,
            {{"PROD_CODE", "PH2"}, {"PROD_NAME", "PHONE TWO"}, {"WHOUSE", "0002"}});
        set(dmRivex->taStocks,
            {{"PROD_CODE", "PH3"}, {"PROD_NAME", "PHONE THREE"}, {"WHOUSE", "0001"}});
        // The cases show status S as Sold and A as Available.
        addUnit("PH1", 100, "0001", "S");
        addUnit("PH2", 200, "0002", "A");
        addUnit("GONE", 300, "0009", "A"); // neither product nor warehouse exists
        // addUnit passes the serial as a double, and 123456789012345 is below 2^53, so it survives
        // the conversion exactly.
        addUnit("PH3", 123456789012345, "0001", "A");
        fmQSerialno = new TfmQSerialno;
        fmQSerialno->show();
    }
    void TearDown() override
    {
        test::dropGlobal(fmQSerialno);
        PosFixture::TearDown();
    }

    static void addUnit(const QString &prod, qint64 serial, const char *whouse, const char *status)
    {
        set(dmRivex->taBatch,
            {{"Prod_Code", prod}, {"Serialno", double(serial)}, {"WHOUSE", whouse},
                {"Status", status}});
    }
    static QStringList results()
    {
        return {fmQSerialno->txtWhouse->text(), fmQSerialno->txtStatus->text(),
            fmQSerialno->txtItem->text(), fmQSerialno->txtSupplier->text()};
    }
};

TEST_F(QSerialnoTest, ShowsTheUnitsWarehouseStatusAndProduct)
{
    struct Case
    {
        const char *typed;
        QStringList shown; // warehouse, status, product, supplier
    };
    // 00200 finds unit 200, so leading zeros do not matter. Unit 300 has no product or warehouse
    // row, but it still shows its status while the other fields stay empty.
    const Case cases[] = {
        {"100", {"Branch Store", "Sold", "PHONE ONE", ""}},
        {"200", {"Main Warehouse", "Available", "PHONE TWO", ""}},
        {"00200", {"Main Warehouse", "Available", "PHONE TWO", ""}},
        {"300", {"", "Available", "", ""}},
        {"123456789012345", {"Branch Store", "Available", "PHONE THREE", ""}},
    };
    EXPECT_EQ(fmQSerialno->windowTitle(), "Query Serial Numbers");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        fmQSerialno->txtSerialno->setText(c.typed);
        fmQSerialno->sbSearch->click();
        EXPECT_EQ(results(), c.shown);
        // The lookup query is closed again after every search.
        EXPECT_FALSE(fmQSerialno->Query1.active());
    }
    EXPECT_TRUE(dialogs->messages().isEmpty());
}

TEST_F(QSerialnoTest, ANumberNotHeldIsReportedAndClearsTheResults)
{
    fmQSerialno->txtSerialno->setText("100");
    fmQSerialno->sbSearchClick();
    ASSERT_EQ(results()[1], "Sold");
    fmQSerialno->txtSerialno->setText("123");
    fmQSerialno->sbSearchClick();
    EXPECT_EQ(dialogs->messages(), QStringList({"Serial Number [123] Not Found !!!"}));
    // A miss also clears the fields left by the earlier hit on 100.
    EXPECT_EQ(results(), QStringList({"", "", "", ""}));
}

TEST_F(QSerialnoTest, TheSharedStockTableKeepsItsFilterAndPlace)
{
    db::Table &stocks = dmRivex->taStocks;
    stocks.setFilter(db::Filter::eq("WHOUSE", "0001"));
    stocks.setFiltered(true);
    stocks.last();
    const QString standingOn = stocks.fieldByName(u"PROD_CODE")->asString();
    fmQSerialno->txtSerialno->setText("200"); // a product of another warehouse
    fmQSerialno->sbSearchClick();
    EXPECT_EQ(fmQSerialno->txtItem->text(), "PHONE TWO");
    EXPECT_TRUE(stocks.filtered());
    // PH1 and PH3 are the two 0001 products, so the filter still holds after finding a 0002
    // product.
    EXPECT_EQ(stocks.recordCount(), 2);
    EXPECT_EQ(stocks.fieldByName(u"PROD_CODE")->asString(), standingOn);
}

TEST_F(QSerialnoTest, TheFieldTakesDigitsAndEnterSearches)
{
    test::typeKey(fmQSerialno->txtSerialno, Qt::Key_Return, "\r"); // empty: nothing happens
    EXPECT_TRUE(dialogs->messages().isEmpty());
    test::typeText(fmQSerialno->txtSerialno, "2'%x0_0");
    // Only digits are taken, so quote, %, x and _ drop out and 200 is left.
    EXPECT_EQ(fmQSerialno->txtSerialno->text(), "200");
    test::typeKey(fmQSerialno->txtSerialno, Qt::Key_Return, "\r");
    EXPECT_EQ(fmQSerialno->txtStatus->text(), "Available");
}

TEST_F(QSerialnoTest, OpeningEmptiesTheFieldsAndFocusesTheNumber)
{
    fmQSerialno->txtSerialno->setText("100");
    fmQSerialno->sbSearchClick();
    fmQSerialno->bbClose->click();
    EXPECT_EQ(fmQSerialno->result(), ui::mrCancel);
    fmQSerialno->show();
    EXPECT_EQ(fmQSerialno->txtSerialno->text(), "");
    EXPECT_EQ(results(), QStringList({"", "", "", ""}));
    // Reopening after Close empties the number and all four results, and puts focus on the number
    // field.
    EXPECT_EQ(fmQSerialno->focusWidget(), fmQSerialno->txtSerialno);
}

} // namespace
