/*
 * Tests the customer/supplier account editor, one window class serving both tables: suppliers()
 * sets it up as the creditors launcher does, retargeting captions and the data source. The fixture
 * stores two accounts of each kind, one of them with a sales or purchase document; user levels
 * gate browsing, adding, the discount code and Ctrl+D deletion, which also refuses accounts with
 * documents. Other tests cover F2 search by code, the required code and name on Save, upper-casing
 * of typed codes, keyboard order, and adding a debtor from the back-office page.
 */
#include "backoffice/EdCustomer.h"

#include "BackOfficeFixture.h"
#include "platform/db/Table.h"
#include "platform/ui/DbEdit.h"
#include "support/WidgetDriving.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

using test::stored;

// Shown for both refused cases alike: too low a level, or an account with documents.
const char *const RightsMessage
    = "You do not have enough rights to Delete !!! or \rCannot delete an Item with active "
      "transactions !!";

class EdCustomerTest : public test::PosFixture
{
protected:
    void SetUp() override
    {
        // C002 and S002 each get one document below; C001 and S001 have none, so only they can be
        // deleted.
        PosFixture::SetUp();
        set(dmRivex->taClients, {{"CUSTNO", "C001"}, {"CUSTNAME", "Idle Customer"}});
        set(dmRivex->taClients, {{"CUSTNO", "C002"}, {"CUSTNAME", "Busy Customer"}});
        set(dmRivex->taSuppliers, {{"CUSTNO", "S001"}, {"CUSTNAME", "Idle Supplier"}});
        set(dmRivex->taSuppliers, {{"CUSTNO", "S002"}, {"CUSTNAME", "Busy Supplier"}});
        insert("RvSales",
            {{"TRANSTYPE", "INV"}, {"TRANSNO", "1"}, {"LINENO", 1}, {"CUSTNO", "C002"},
                {"TRANSNET", 10.0}});
        insert("RvPurchases",
            {{"TRANSTYPE", "GRN"}, {"TRANSNO", "1"}, {"LINENO", 1}, {"CUSTNO", "S002"},
                {"TRANSNET", 10.0}});
        // Level 8 is the lowest that can add and delete; TearDown puts the level back to 5.
        gUserLevel = 8;
        w = std::make_unique<TfmEdCustomer>();
    }
    void TearDown() override
    {
        w.reset();
        gUserLevel = 5;
        PosFixture::TearDown();
    }
    void suppliers()
    {
        // Mirrors what the creditors launcher sets; the table source decides which table
        // activeSet() and F2 use.
        w->setCaption(QStringLiteral("Add/Edit a Creditor"));
        w->setNameLabel(QStringLiteral("Supplier's Name"));
        w->setCodeLabel(QStringLiteral("Supplier Code"));
        w->setDetailsCaption(QStringLiteral("Supplier Details"));
        w->setTableSource(&dmRivex->dsSuppliers);
    }
    // Ctrl+D typed in the code field of the row standing on `code`.
    void ctrlD(db::Table &t, const QString &code)
    {
        // The table is moved first because Ctrl+D acts on the current row.
        ASSERT_TRUE(t.locate("CUSTNO", {code}));
        // Character 4 is the text a Ctrl+D key press carries, as a real keyboard would send it.
        QKeyEvent e(QEvent::KeyPress, Qt::Key_D, Qt::ControlModifier, QString(QChar(4)));
        QApplication::sendEvent(w->dbCustno, &e);
    }
    static int rowsOf(const QString &table)
    {
        // A fresh table on the database counts stored rows, not the window's dataset, so an
        // unsaved insert does not count.
        db::Table t(&dmRivex->dbRivex, table);
        t.open();
        return t.recordCount();
    }
    void addWithTheMouseAndKeys(const QString &table, const QString &message);
    std::unique_ptr<TfmEdCustomer> w;
};

// Level 7 browses with the details shown but cannot add or change; level 8 can, and sees the
// discount code; below 7 the details show only while editing.
TEST_F(EdCustomerTest, LevelGates)
{
    // Level set, then whether Panel2 and Add are enabled, the discount code shows, and the details
    // are enabled.
    struct Case
    {
        int level;
        bool panel, add, discount, details;
    };
    for (const Case &c : {Case {6, false, false, false, false},
             Case {7, false, false, false, true}, Case {8, true, true, true, true}}) {
        SCOPED_TRACE(c.level);
        gUserLevel = c.level;
        w->FormActivate();
        EXPECT_EQ(w->Panel2->isEnabled(), c.panel);
        EXPECT_EQ(w->bbAdd->isEnabled(), c.add);
        EXPECT_EQ(!w->dbDiscCode->isHidden(), c.discount);
        EXPECT_EQ(!w->lblDiscount->isHidden(), c.discount);
        // isEnabledTo ignores Panel2's own state, so at level 7 the details count as enabled
        // although Panel2 is not.
        EXPECT_EQ(w->CusData->isEnabledTo(w->Panel2), c.details);
        EXPECT_EQ(w->dbCustno->isEnabledTo(w.get()), c.details);
    }
    // While a row is edited the details are enabled whatever the level.
    gUserLevel = 6;
    // Editing at level 6, where the details were disabled, must enable them.
    dmRivex->taClients.edit();
    EXPECT_TRUE(w->CusData->isEnabledTo(w->Panel2));
    dmRivex->taClients.cancel();
    // The other-details and properties tabs are hidden in this state.
    EXPECT_FALSE(w->PageControl1->isTabVisible(w->PageControl1->indexOf(w->OtherDetails)));
    EXPECT_FALSE(w->PageControl1->isTabVisible(w->PageControl1->indexOf(w->Properties)));
}

TEST_F(EdCustomerTest, CtrlDDeletesOnlyAnAccountWithoutDocumentsForLevelEight)
{
    dialogs->answerYes().answerYes();
    ctrlD(dmRivex->taClients, "C001");
    // An invalid stored value means the row is gone.
    EXPECT_FALSE(stored("RvClients", "CUSTNO", "C001", "CUSTNO").isValid());
    // Its documents keep their customer.
    ctrlD(dmRivex->taClients, "C002");
    EXPECT_TRUE(stored("RvClients", "CUSTNO", "C002", "CUSTNO").isValid());
    EXPECT_EQ(dialogs->lastMessage(), RightsMessage);

    suppliers();
    ctrlD(dmRivex->taSuppliers, "S002");
    EXPECT_TRUE(stored("RvSuppliers", "CUSTNO", "S002", "CUSTNO").isValid());
    EXPECT_EQ(dialogs->lastMessage(), RightsMessage);
    ctrlD(dmRivex->taSuppliers, "S001");
    EXPECT_FALSE(stored("RvSuppliers", "CUSTNO", "S001", "CUSTNO").isValid());
    // Only the two refusals add messages; the two deletions that went ahead add none.
    EXPECT_EQ(dialogs->messages().size(), 2);
}

// Level 7 is refused with the same message as an account with documents, and nothing is deleted.
TEST_F(EdCustomerTest, CtrlDBelowLevelEightIsRefused)
{
    gUserLevel = 7;
    ctrlD(dmRivex->taClients, "C001");
    EXPECT_TRUE(stored("RvClients", "CUSTNO", "C001", "CUSTNO").isValid());
    EXPECT_EQ(dialogs->lastMessage(), RightsMessage);
}

TEST_F(EdCustomerTest, F2FindsByCodeInTheTableShown)
{
    // C002 is found, C999 is not, and an empty answer gives the general not-found message instead
    // of the customer one.
    dialogs->answerText("C002").answerText("C999").answerText("");
    w->FindRecord();
    EXPECT_EQ(dmRivex->taClients.fieldByName(u"CUSTNO")->asString(), "C002");
    w->FindRecord();
    w->FindRecord();
    EXPECT_EQ(dialogs->messages(),
        QStringList({"Customer not Found !!!", "Customer/Supplier not Found !!!"}));
    EXPECT_EQ(dialogs->shown().at(0).caption, "Search for a Customer/Supplier by Code");
    EXPECT_EQ(dialogs->shown().at(0).text, "Enter Customer/Supplier Code : ");

    suppliers();
    // In the supplier table a customer code is not found, and the supplier message is shown.
    dialogs->answerText("S002").answerText("C002");
    w->FindRecord();
    EXPECT_EQ(dmRivex->taSuppliers.fieldByName(u"CUSTNO")->asString(), "S002");
    w->FindRecord();
    EXPECT_EQ(dialogs->lastMessage(), "Supplier not Found !!!");
}

TEST_F(EdCustomerTest, TheLauncherSetsCaptionsAndTheTable)
{
    suppliers();
    EXPECT_EQ(w->windowTitle(), "Add/Edit a Creditor");
    EXPECT_EQ(w->Label1->text(), "Supplier Code");
    EXPECT_EQ(w->Label2->text(), "Supplier's Name");
    EXPECT_EQ(w->PageControl1->tabText(w->PageControl1->indexOf(w->CusData)), "Supplier Details");
    EXPECT_EQ(w->activeSet(), &dmRivex->taSuppliers);
    // Moving the supplier table moves the edits bound to it.
    ASSERT_TRUE(dmRivex->taSuppliers.locate("CUSTNO", {"S002"}));
    EXPECT_EQ(w->dbCustno->text(), "S002");
    // The name edit is looked up by its object name.
    auto *name = w->findChild<ui::DbEdit *>("dbCUSTNAME");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), "Busy Supplier");
    // Adding puts a new supplier in with the code editable.
    w->bbAddClick();
    EXPECT_EQ(dmRivex->taSuppliers.state(), db::DataSetState::Insert);
    EXPECT_FALSE(w->dbCustno->isReadOnly());
    // Close gives up the insert, leaving the table browsing.
    w->bbCloseClick();
    EXPECT_EQ(dmRivex->taSuppliers.state(), db::DataSetState::Browse);
}

} // namespace

// Added with the mouse and keys: a code typed in lower case is stored upper-cased, as Receipt
// Entry and the searches find it; Save with no code is refused with a message, stores nothing
// and leaves the code's edit to be typed in.
void EdCustomerTest::addWithTheMouseAndKeys(const QString &table, const QString &message)
{
    // FormActivate applies the level gates before the window shows.
    w->FormActivate();
    test::showActive(*w);
    ui::DbEdit *name = nullptr;
    // The name edit is found by its bound field; the last match wins.
    for (ui::DbEdit *e : w->findChildren<ui::DbEdit *>())
        if (e->dataField() == "CUSTNAME")
            name = e;
    ASSERT_TRUE(name);
    // Rows are counted before Add so the refused Save can be shown to store nothing.
    const int rows = rowsOf(table);

    test::click(w->bbAdd);
    test::click(name);
    test::typeInto(name, "Nameless");
    test::click(w->bbSave);
    EXPECT_EQ(dialogs->messages(), QStringList({message}));
    EXPECT_EQ(rowsOf(table), rows);
    // The refused Save puts the keyboard back in the code edit.
    EXPECT_EQ(w->focusWidget(), w->dbCustno);

    // Typed in lower case; the stored code C009 shows it was upper-cased.
    test::typeInto(w->dbCustno, "c009");
    test::click(w->bbSave);
    EXPECT_EQ(stored(table, "CUSTNO", "C009", "CUSTNAME").toString(), "Nameless");
    w->hide();
}

TEST_F(EdCustomerTest, ANewCustomerNeedsACodeAndStoresItUpperCased)
{
    addWithTheMouseAndKeys("RvClients", "You must enter a Customer Code !!!");
}

TEST_F(EdCustomerTest, ANewSupplierNeedsACodeAndStoresItUpperCased)
{
    suppliers();
    addWithTheMouseAndKeys("RvSuppliers", "You must enter a Supplier Code !!!");
}

namespace {

using CustomerPageTest = test::BackOfficeFixture;

// From "Add/Edit Debtors" on the Back Office page, a debtor is added with the mouse and keys:
// Save without a code is refused and stores nothing; the code typed in lower case is stored
// upper-cased with the name, the credit days chosen from their list and the credit limit.
TEST_F(CustomerPageTest, ADebtorIsAddedFromTheBackOfficePage)
{
    TfmEdCustomer w;
    RegisterBackOfficeWindow("TfmEdCustomer", &w);
    rights({3, 22});
    gUserLevel = 8;
    // Controls follow the naming db plus field name, e.g. CUSTNAME gives dbCUSTNAME.
    const auto control
        = [&w](const char *field) { return w.findChild<QWidget *>("db" + QString(field)); };
    // before starts at -1 and savedWithoutCode at true so the checks fail if the hook never ran.
    int before = -1;
    bool savedWithoutCode = true;
    // The hook runs while the window is modal, after the page buttons below open it.
    dialogs->answerModal(ui::mrOk, [&](QDialog &) {
        test::showActive(w);
        before = dmRivex->taClients.recordCount();
        QTest::mouseClick(w.bbAdd, Qt::LeftButton);
        QTest::mouseClick(control("CUSTNAME"), Qt::LeftButton);
        QTest::keyClicks(control("CUSTNAME"), "Lower Case Traders");
        QTest::mouseClick(w.bbSave, Qt::LeftButton);
        // Looked up by name, since no code was stored; a valid value would mean the code-less Save
        // went through.
        savedWithoutCode
            = test::stored("RvClients", "CUSTNAME", "Lower Case Traders", "CUSTNO").isValid();
        EXPECT_EQ(QApplication::focusWidget(), w.dbCustno);
        QTest::keyClicks(w.dbCustno, "c010");
        test::chooseByClick(qobject_cast<QComboBox *>(control("CREDITDAYS")), "60");
        QTest::mouseClick(control("CREDIT_LMT"), Qt::LeftButton);
        QTest::keyClicks(control("CREDIT_LMT"), "2500");
        QTest::mouseClick(w.bbSave, Qt::LeftButton);
        QTest::mouseClick(w.bbClose, Qt::LeftButton);
    });
    QTest::mouseClick(page->sbDebtors, Qt::LeftButton);
    // sbDebtors shows the debtors buttons, and sbD1 is the one that opens the editor.
    QTest::mouseClick(page->button("sbD1"), Qt::LeftButton);
    EXPECT_FALSE(savedWithoutCode);
    EXPECT_EQ(dialogs->messages(), QStringList {"You must enter a Customer Code !!!"});
    EXPECT_EQ(dmRivex->taClients.recordCount(), before + 1);
    EXPECT_EQ(
        test::stored("RvClients", "CUSTNO", "C010", "CUSTNAME").toString(), "Lower Case Traders");
    EXPECT_EQ(test::stored("RvClients", "CUSTNO", "C010", "CREDITDAYS").toString(), "60");
    EXPECT_DOUBLE_EQ(test::stored("RvClients", "CUSTNO", "C010", "CREDIT_LMT").toDouble(), 2500);
    // The lower-case code itself must not be stored.
    EXPECT_FALSE(test::stored("RvClients", "CUSTNO", "c010", "CUSTNO").isValid());
    // Unregistered before the local window is destroyed at the end of the test.
    RegisterBackOfficeWindow("TfmEdCustomer", static_cast<LaunchTarget *>(nullptr));
    gUserLevel = 5;
}

// Add, the code typed, Tab to the name (not to the page's tab); a customer or
// supplier without a name is refused at Save with the name's label, and nothing is stored.
TEST_F(EdCustomerTest, TabFromTheCodeGoesToTheNameAndANamelessAccountIsRefused)
{
    struct Case
    {
        bool supplier;
        const char *table, *message;
    };
    for (const Case &c : {Case {false, "RvClients", "You must enter a Customer's Name !!!"},
             Case {true, "RvSuppliers", "You must enter a Supplier's Name !!!"}}) {
        SCOPED_TRACE(c.table);
        // A fresh window per case, so each case starts from its own captions and table.
        w = std::make_unique<TfmEdCustomer>();
        if (c.supplier)
            suppliers();
        w->FormActivate();
        test::showActive(*w);
        const int rows = rowsOf(c.table);
        test::click(w->bbAdd);
        // Add puts the keyboard in the code edit.
        ASSERT_EQ(QApplication::focusWidget(), w->dbCustno);
        QTest::keyClicks(w->dbCustno, "n01");
        // Tab must reach the name edit, not the page control's tab bar.
        QTest::keyClick(w->dbCustno, Qt::Key_Tab);
        auto *name = qobject_cast<ui::DbEdit *>(QApplication::focusWidget());
        ASSERT_TRUE(name);
        EXPECT_EQ(name->dataField(), "CUSTNAME");
        dialogs->clear();
        test::click(w->bbSave);
        EXPECT_EQ(dialogs->messages(), QStringList {c.message});
        EXPECT_EQ(rowsOf(c.table), rows);
        // The refusal leaves the keyboard in the name edit.
        EXPECT_EQ(QApplication::focusWidget(), name);
        QTest::keyClicks(name, "Named");
        test::click(w->bbSave);
        // n01 was typed, and N01 is stored.
        EXPECT_EQ(stored(c.table, "CUSTNO", "N01", "CUSTNAME").toString(), "Named");
        w->hide();
    }
}

// Saved or given up, an account leaves the keyboard at Add, the window's
// start, not in the field last typed.
TEST_F(EdCustomerTest, SaveAndCancelLeaveTheKeyboardAtAdd)
{
    w->FormActivate();
    test::showActive(*w);
    // Save first, then Cancel, each after a fresh Add with a code and name typed.
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save ? "Save" : "Cancel");
        test::click(w->bbAdd);
        ASSERT_EQ(QApplication::focusWidget(), w->dbCustno);
        QTest::keyClicks(w->dbCustno, save ? "n02" : "n03");
        QTest::keyClick(w->dbCustno, Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), "Keyed");
        test::click(save ? w->bbSave : w->bbCancel);
        // Either way the keyboard returns to Add.
        EXPECT_EQ(QApplication::focusWidget(), w->bbAdd);
    }
    EXPECT_EQ(stored("RvClients", "CUSTNO", "N02", "CUSTNAME").toString(), "Keyed");
    // The cancelled account was never stored.
    EXPECT_FALSE(stored("RvClients", "CUSTNO", "N03", "CUSTNAME").isValid());
    w->hide();
}

} // namespace
