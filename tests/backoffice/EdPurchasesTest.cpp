// Stock purchases: goods received entered product by product with their VAT split, posted under
// the typed GRN number and printed as the purchase advice; driven through the window's handlers.
#include "BackOfficeFixture.h"

#include "backoffice/EdPurchases.h"
#include "data/Querys.h"
#include "platform/db/Error.h"
#include "platform/db/Filter.h"
#include "platform/ui/DbLookupComboBox.h"
#include "platform/ui/DbNavigator.h"
#include "reports/RptPurchases.h"
#include "support/GlobalWindows.h"
#include "support/StationRow.h"
#include "support/WidgetDriving.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

class EdPurchasesTest : public test::BackOfficeFixture
{
protected:
    void SetUp() override
    {
        BackOfficeFixture::SetUp();
        everyRight();
        fmRptPurchases = new TfmRptPurchases;
        fmEdPurchases = new TfmEdPurchases;
        w = fmEdPurchases;
        RegisterBackOfficeWindow(
            "TfmEdPurchases", [] { ui::dialogs().showModal(*fmEdPurchases); });
        set(dmRivex->taGroups, {{"CODE", "G1"}, {"DESCRIPTION", "Dry Goods"}});
        product("SOAP", "88001", "Bath Soap", 20, 4,
            {{"CURR_COST", 10.03}, {"ASKQUANTITY", true}, {"GROUPA", "G1"}, {"UNIT", "BAR"},
                {"WEIGHT", "G"}});
        product("SALT", "88002", "Salt", 10, 0, {{"VAT_CODE", ""}, {"ASKQUANTITY", true}});
        set(dmRivex->taSuppliers, {{"CUSTNO", "S001"}, {"CUSTNAME", "First Supplier"}});
        test::setRounding(*dmRivex, false);
    }
    void TearDown() override
    {
        if (w->bbSave->isEnabled()) {
            dialogs->answerYes();
            ui::handled([this] { w->bbCancelClick(); });
        }
        dialogs->clear();
        RegisterBackOfficeWindow("TfmEdPurchases", static_cast<LaunchTarget *>(nullptr));
        test::dropGlobals(fmEdPurchases, fmRptPurchases);
        test::setRounding(*dmRivex, false);
        BackOfficeFixture::TearDown();
    }

    // Opens the window from the Stock menu's button and starts the GRN number given.
    void open(const QString &grn)
    {
        dialogs->answerModal(ui::mrOk, [](QDialog &window) { test::showAfresh(window); });
        ASSERT_TRUE(page->RunCommand("sbP4"));
        w->txtInvno->setText(grn);
        w->txtInvnoExit();
    }
    // Looks the code up, types the quantity and the value including VAT.
    void type(const QString &code, const QString &quantity, const QString &value)
    {
        w->txtCode->setText(code);
        w->txtCodeExit();
        if (!quantity.isEmpty())
            w->txtQuantity->setText(quantity);
        w->txtValueInc->setText(value);
        w->txtValueIncExit();
    }
    void addLine(const QString &code, const QString &quantity, const QString &value)
    {
        type(code, quantity, value);
        w->bbInsertClick();
    }
    int lineCount() { return rows(dmRivex->taPurItems); }
    QVariant value(const QString &sql)
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql(sql);
        q.open();
        return q.fields().front()->value();
    }
    QStringList snapshot()
    {
        QStringList out;
        for (const char *sql : {"Select Count(*) From RvPurchases", "Select Count(*) From Rvitems",
                 "Select Count(*) From RvGeneral", "Select Count(*) From RvBatch",
                 "Select Sum(ON_HAND) From RvStocks"})
            out << value(sql).toString();
        return out;
    }

    TfmEdPurchases *w = nullptr;
};

// The launcher opens the window for goods received; a product's details and its proposed value
// (cost with VAT on the 0.05 grid) fill the boxes.
TEST_F(EdPurchasesTest, OpensFromTheStockMenuAndShowsTheProduct)
{
    open("G-1");
    EXPECT_EQ(dmRivex->Posting().transType, "GRN");
    EXPECT_EQ(dmRivex->Posting().title, "Stock Purchases GRN");
    EXPECT_EQ(dmRivex->Posting().module, "IN");
    EXPECT_TRUE(w->bbSave->isEnabled());
    EXPECT_FALSE(w->bbClose->isEnabled());
    EXPECT_EQ(w->dbWhouse->currentText(), "Branch Store");
    w->txtCode->setText("88001"); // by barcode
    w->txtCodeExit();
    EXPECT_EQ(w->txtDescription->text(), "Bath Soap");
    EXPECT_EQ(w->txtValueInc->text(), "11.65");
    EXPECT_EQ(w->txtCategory->text(), "Dry Goods");
    EXPECT_EQ(w->txtSize->text(), "BAR");
    EXPECT_EQ(w->txtMeasure->text(), "G");
    EXPECT_EQ(w->txtOnHand->text(), "4.00");
    EXPECT_TRUE(w->txtQuantity->isEnabled());
    // The search lists the chosen warehouse's products, whatever search narrowed it before.
    dmQuery->QProducts.setFilter(db::Filter::eq("PROD_CODE", "NONE"));
    dmQuery->QProducts.setFiltered(true);
    w->txtCode->clear();
    dialogs->answerModal(ui::mrOk);
    w->SpeedButton2Click();
    EXPECT_FALSE(w->txtCode->text().isEmpty());
}

// The value including VAT splits into VAT and the value without it.
TEST_F(EdPurchasesTest, SplitsTheValueIncludingVat)
{
    const struct
    {
        const char *code, *value;
        bool round;
        const char *tax, *excl;
    } cases[] = {
        {"SOAP", "116.00", false, "16.00", "100.00"},
        {"SOAP", "115.00", true, "15.85", "99.15"},
        {"SOAP", "115.00", false, "15.86", "99.14"},
        {"SALT", "50.00", true, "0.00", "50.00"},
    };
    open("G-1");
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.value);
        test::setRounding(*dmRivex, c.round);
        type(c.code, "1", c.value);
        EXPECT_EQ(w->txtTaxValue->text(), c.tax);
        EXPECT_EQ(w->txtValueExcl->text(), c.excl);
    }
}

// A used GRN number starts nothing; a save without lines posts nothing; a code found neither as
// code nor as barcode forgets the product before it, and a warehouse that does not exist takes
// no line.
TEST_F(EdPurchasesTest, RefusesWhatCannotBeEntered)
{
    insert("RvPurchases", {{"TRANSTYPE", "GRN"}, {"TRANSNO", "USED-1"}, {"LINENO", 99}});
    open("USED-1");
    EXPECT_EQ(dialogs->lastMessage(), "Invoice Already Posted !!! Please recheck.........");
    EXPECT_FALSE(w->bbSave->isEnabled());

    const QStringList before = snapshot();
    dialogs->clear();
    w->txtInvno->setText("G-2");
    w->txtInvnoExit();
    ASSERT_TRUE(w->bbSave->isEnabled());
    w->bbSaveClick();
    EXPECT_EQ(
        dialogs->messages(), QStringList({"Nothing to Post !!!\r\rPlease Check entries !!!"}));
    EXPECT_TRUE(w->bbSave->isEnabled());

    addLine("SOAP", "2", "116");
    ASSERT_EQ(lineCount(), 1);
    type("SOAP", "3", "116");
    w->txtCode->setText("NOSUCH");
    w->txtCodeExit();
    w->bbInsertClick();
    EXPECT_EQ(lineCount(), 1);
    addLine("SALT", "1", "50");
    w->dbWhouse->setEditable(true);
    w->dbWhouse->setCurrentText("Nowhere");
    w->bbInsertClick();
    EXPECT_EQ(lineCount(), 2);
    w->dbWhouse->setCurrentText("Branch Store");
    w->txtCode->setText("SALT");
    w->txtCodeExit();
    w->txtQuantity->setText("two");
    w->txtValueInc->setText("5");
    EXPECT_THROW(w->bbInsertClick(), db::Error);
    EXPECT_EQ(lineCount(), 2);
    EXPECT_EQ(snapshot()[0], before[0]);
}

// Save posts each document under its typed number, the second as the first: stock on hand rises,
// the serial numbers get their batch rows, the ledger balances; No to "Print Advice ?" prints
// nothing and Yes previews the advice of the saved note.
TEST_F(EdPurchasesTest, SavePostsUnderTheTypedNumber)
{
    for (const bool second : {false, true}) {
        SCOPED_TRACE(second);
        const QString grn = second ? "G-20" : "G-10";
        const double soap
            = value("Select ON_HAND From RvStocks Where PROD_CODE = 'SOAP'").toDouble();
        const int batches = value("Select Count(*) From RvBatch").toInt();
        open(grn);
        dmRivex->taPurchases.fieldByName(u"CUSTNO")->setValue("S001");
        addLine("SOAP", "2", "116");
        dialogs->answerModal(ui::mrOk, [](QDialog &) {
            gSerialFrom = 200;
            gSerialTo = 204;
        });
        addLine("PHONE", "5", "580"); // serialised
        db::Table &lines = dmRivex->taPurItems;
        EXPECT_EQ(lines.fieldByName(u"ITEM_MEMO")->asString(), "200 To : 204\r");
        EXPECT_EQ(w->txtTotal->text(), "3,132.00");
        dialogs->answerModal(ui::mrNo); // "Print Advice ?"
        w->bbSaveClick();
        EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->lastMessage().toStdString();
        ASSERT_FALSE(w->bbSave->isEnabled());
        EXPECT_EQ(dmRivex->taPurchases.fieldByName(u"TRANSNO")->asString(), grn);
        EXPECT_EQ(value("Select Count(*) From Rvitems Where INV_NO = '" + grn + "'").toInt(), 2);
        EXPECT_NEAR(value("Select ON_HAND From RvStocks Where PROD_CODE = 'SOAP'").toDouble(),
            soap + 2, 1e-9);
        EXPECT_EQ(value("Select Count(*) From RvBatch").toInt(), batches + 5);
        EXPECT_NEAR(value("Select Sum(TRNSAMOUNT) From RvGeneral").toDouble(), 0, 0.005);
        EXPECT_EQ(w->txtTotal->text(), "3,132.00");
        EXPECT_TRUE(w->txtInvno->text().isEmpty());

        dialogs->answerModal(ui::mrYes);
        dialogs->answerModal(ui::mrOk); // the preview
        w->sbPrintClick();
        ASSERT_TRUE(fmRptPurchases->Query1.active());
        EXPECT_EQ(fmRptPurchases->Query1.fieldByName(u"TRANSNO")->asString(), grn);
        EXPECT_EQ(fmRptPurchases->Query2.recordCount(), 2);
        EXPECT_EQ(fmRptPurchases->QRLabel8->caption, "GRN DATE : ");
        EXPECT_TRUE(fmRptPurchases->QRLabel9->enabled);
        EXPECT_FALSE(fmRptPurchases->QRLabel26->enabled);
        EXPECT_EQ(dialogs->pendingAnswers(), 0);
        dialogs->clear();
    }
}

// A failure while the document posts keeps nothing: no header, stamped line, stock move, batch or
// ledger row; the document stays open with its lines and saves afterwards.
TEST_F(EdPurchasesTest, FailedSaveKeepsNothing)
{
    open("G-5");
    addLine("SOAP", "2", "116");
    const QStringList before = snapshot();
    dmRivex->taGeneral.beforePost = [](db::DataSet &) { throw db::Error("injected failure"); };
    ui::handled([this] { w->bbSaveClick(); });
    dmRivex->taGeneral.beforePost = nullptr;
    EXPECT_TRUE(dialogs->lastMessage().contains("injected failure"));
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(w->bbSave->isEnabled());
    EXPECT_EQ(lineCount(), 1);
    dialogs->clear();
    dialogs->answerModal(ui::mrNo);
    w->bbSaveClick();
    EXPECT_FALSE(w->bbSave->isEnabled());
    EXPECT_EQ(value("Select TRANSNO From RvPurchases Where TRANSTYPE = 'GRN'").toString(), "G-5");
}

// Clear Item takes the line and its captured serial numbers; Cancel asks before it takes the
// lines entered, and No keeps them; Close leaves the window for a cash sale.
TEST_F(EdPurchasesTest, ClearCancelAndClose)
{
    dmRivex->taStocks.setFilter(db::Filter::eq("WHOUSE", "0002"));
    dmRivex->taStocks.setFiltered(true);
    open("G-3");
    EXPECT_FALSE(dmRivex->taStocks.filtered());
    addLine("SOAP", "1", "116");
    addLine("SALT", "2", "50");
    ASSERT_EQ(lineCount(), 2);
    w->sbDelete1Click();
    EXPECT_EQ(lineCount(), 1);
    EXPECT_EQ(w->txtTotal->text(), "116.00");
    dialogs->answerNo();
    ui::handled([this] { w->bbCancelClick(); });
    EXPECT_EQ(lineCount(), 1);
    EXPECT_TRUE(w->bbSave->isEnabled());
    dialogs->answerYes();
    w->bbCancelClick();
    EXPECT_FALSE(w->bbSave->isEnabled());
    EXPECT_EQ(value("Select Count(*) From Rvitems").toInt(), 0);
    EXPECT_TRUE(w->txtInvno->text().isEmpty());
    w->bbCloseClick();
    w->done(ui::mrCancel);
    // Closed, the window enters its goods received no more: another document, or none at all.
    try {
        EXPECT_NE(dmRivex->Posting().transType, "GRN");
    } catch (const db::Error &e) {
        EXPECT_EQ(e.message(), "No document is being entered");
    }
    EXPECT_TRUE(dmRivex->taStocks.filtered());
    dmRivex->taStocks.setFiltered(false);
}

// While a note is entered the navigator is off, so nothing moves off it to post it half-made;
// and the data layer posts no note without a line, whatever path asks it to.
TEST_F(EdPurchasesTest, AnEmptyNoteIsNeverPosted)
{
    open("G-8");
    ASSERT_TRUE(w->bbSave->isEnabled());
    EXPECT_FALSE(w->nbNavigate->isEnabled());
    const QStringList before = snapshot();
    w->nbNavigate->button(ui::DbNavigator::Last)->click();
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->lastMessage().toStdString();
    EXPECT_TRUE(w->bbSave->isEnabled());
    try {
        dmRivex->PostDocument(dmRivex->taPurchases, dmRivex->Posting());
        ADD_FAILURE() << "an empty note was posted";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.message(), "Nothing to Post !!!\r\rPlease Check entries !!!");
    }
    EXPECT_EQ(snapshot(), before);
    w->bbCancel->click();
    EXPECT_FALSE(w->bbSave->isEnabled());
    EXPECT_TRUE(w->nbNavigate->isEnabled());
    EXPECT_EQ(snapshot(), before);
}

// By mouse after the GRN number: the number typed, a click on the supplier's list, still shut,
// checks the number and starts the note as Tab does.
TEST_F(EdPurchasesTest, AClickAfterTheGrnNumberStartsTheNote)
{
    test::showActive(*main);
    test::click(page->sbStocks);
    bool started = false, supplierOpen = false;
    dialogs->answerModal(ui::mrOk, [&](QDialog &) {
        test::showActive(*w);
        test::click(w->txtInvno);
        test::typeInto(w->txtInvno, "G-31");
        ASSERT_FALSE(w->luSupplier->isEnabled());
        test::click(w->luSupplier);
        started = w->bbSave->isEnabled();
        supplierOpen = w->luSupplier->isEnabled();
        test::click(w->bbCancel);
        w->hide();
    });
    test::click(page->button("sbP4"));
    EXPECT_TRUE(started);
    EXPECT_TRUE(supplierOpen);
}

// A note entered as a user does: "Stock Purchases" clicked on the Stock menu, the GRN number
// typed, the supplier picked from its drop-down, a product asking its quantity added by Add and
// one that does not, found by its barcode, by Enter in its unit value; Save clicked and the
// advice declined.
TEST_F(EdPurchasesTest, ANoteIsTypedAndSavedThroughItsControls)
{
    const auto onHand = [this](const char *code) {
        return value(QString("Select ON_HAND From RvStocks Where PROD_CODE = '%1'").arg(code))
            .toDouble();
    };
    const double soap = onHand("SOAP"), bread = onHand("BREAD");
    const auto typeValue = [this](const QString &text) {
        QTest::keyClick(w->txtValueInc, Qt::Key_A, Qt::ControlModifier);
        test::typeInto(w->txtValueInc, text, Qt::Key_Return);
    };
    test::showActive(*main);
    test::click(page->sbStocks);
    dialogs->answerModal(ui::mrOk, [&](QDialog &) {
        test::showActive(*w);
        test::click(w->txtInvno);
        test::typeInto(w->txtInvno, "G-30", Qt::Key_Tab);
        ASSERT_TRUE(w->bbSave->isEnabled());
        test::chooseByClick(w->luSupplier, "First Supplier");
        test::click(w->txtCode);
        test::typeInto(w->txtCode, "soap", Qt::Key_Return);
        EXPECT_EQ(w->txtDescription->text(), "Bath Soap");
        test::typeInto(w->txtQuantity, "2", Qt::Key_Return);
        typeValue("116");
        test::click(w->bbInsert);
        test::click(w->txtCode);
        test::typeInto(w->txtCode, "6001", Qt::Key_Return);
        test::typeInto(w->txtQuantity, "1", Qt::Key_Return);
        typeValue("58");
        EXPECT_EQ(w->txtTotal->text(), "290.00");
        dialogs->answerModal(ui::mrNo); // "Print Advice ?"
        test::click(w->bbSave);
    });
    test::click(page->button("sbP4"));
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->lastMessage().toStdString();
    ASSERT_FALSE(w->bbSave->isEnabled());
    db::Table &h = dmRivex->taPurchases;
    EXPECT_EQ(h.fieldByName(u"TRANSNO")->asString(), "G-30");
    EXPECT_EQ(h.fieldByName(u"CUSTNO")->asString(), "S001");
    EXPECT_NEAR(h.fieldByName(u"TRANSNET")->asFloat(), 290, 0.005);
    EXPECT_EQ(value("Select Count(*) From Rvitems Where INV_NO = 'G-30'").toInt(), 2);
    EXPECT_NEAR(onHand("SOAP"), soap + 2, 1e-9);
    EXPECT_NEAR(onHand("BREAD"), bread + 1, 1e-9);
    EXPECT_GT(value("Select Count(*) From RvGeneral").toInt(), 0);
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

} // namespace
