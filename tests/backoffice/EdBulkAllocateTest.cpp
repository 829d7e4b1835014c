/*
 * Tests the bulk allocation window, which lists one customer's unpaid credits in dbRct and unpaid
 * debits in dbInv, and settles the marked rows together when they balance. Each test stores
 * RvSales documents with document(), then opens the window for customer C001 through the sbDR9
 * launcher. Rows are marked by selection, and the list's exit handler is called afterwards; only
 * then do txtRct and txtBal show the marked totals. Save sets a balanced set of documents to PD
 * and drops them from both lists. An unbalanced set shows a message and changes nothing.
 */
#include "AccountWindowFixture.h"
#include "support/WidgetDriving.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace test {
namespace {

class EdBulkAllocateTest : public AccountWindowFixture
{
protected:
    // Refers to fmEdBulkAllocate, so it is usable only after open() has launched the window.
    TfmEdBulkAllocate &w() { return *fmEdBulkAllocate; }

    void open()
    {
        // The window lists the documents of the client the table is positioned on, so C001 is
        // located before launching.
        ASSERT_TRUE(dmRivex->taClients.locate("CUSTNO", {"C001"}));
        launch("sbDR9");
    }
    // Each row is returned as its type and number, for example "RCT R1", read from columns 0 and
    // 1.
    static QStringList numbers(const QTableWidget &t)
    {
        QStringList out;
        for (int r = 0; r < t.rowCount(); ++r)
            out << t.item(r, 0)->text() + " " + t.item(r, 1)->text();
        return out;
    }
    static void mark(QTableWidget &t, const QString &number)
    {
        // Adds to the selection instead of replacing it, so several calls mark several rows. Every
        // row showing the number is marked, including duplicates.
        for (int r = 0; r < t.rowCount(); ++r)
            if (t.item(r, 1)->text() == number)
                t.selectionModel()->select(t.model()->index(r, 0),
                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Each list is left only after all its marks are made, so its exit handler counts every mark.
    void markAndLeave(const QStringList &credits, const QStringList &debits)
    {
        for (const QString &n : credits)
            mark(*w().dbRct, n);
        w().dbRctExit();
        for (const QString &n : debits)
            mark(*w().dbInv, n);
        w().dbInvExit();
    }
};

TEST_F(EdBulkAllocateTest, OnlyUnpaidRowsOfTheCustomerAreListed)
{
    // Only C001's NP documents may appear. R2, C2, I2, S1 and J2 are PD, and X1 belongs to C002.
    // That leaves receipts and credit notes (R1, C1) as credits, and invoices and journals (I1,
    // J1) as debits.
    document("RvSales", "RCT", "R1", 500);
    document("RvSales", "RCT", "R2", 80, "C001", 80, 2, "PD");
    document("RvSales", "CRN", "C1", -150);
    document("RvSales", "CRN", "C2", -70, "C001", 0, 2, "PD");
    document("RvSales", "INV", "I1", 200);
    document("RvSales", "INV", "I2", 90, "C001", 90, 2, "PD");
    document("RvSales", "CSL", "S1", 30, "C001", 0, 2, "PD");
    document("RvSales", "JRN", "J1", 40);
    document("RvSales", "JRN", "J2", 45, "C001", 0, 2, "PD");
    document("RvSales", "INV", "X1", 300, "C002");
    open();
    EXPECT_EQ(numbers(*w().dbRct), QStringList({"RCT R1", "CRN C1"}));
    EXPECT_EQ(numbers(*w().dbInv), QStringList({"INV I1", "JRN J1"}));
}

TEST_F(EdBulkAllocateTest, BalancedMarksAreSettledTogether)
{
    document("RvSales", "RCT", "R1", 500);
    document("RvSales", "INV", "I1", 200);
    document("RvSales", "INV", "I2", 300);
    open();
    // A receipt of 500 against invoices of 200 and 300 leaves a balance of 0.00.
    markAndLeave({"R1"}, {"I1", "I2"});
    EXPECT_EQ(w().txtBal->text(), "0.00");
    w().bbSaveClick();
    EXPECT_TRUE(dialogs->messages().isEmpty());
    for (const auto &[type, number] : {std::pair {"RCT", "R1"}, {"INV", "I1"}, {"INV", "I2"}})
        EXPECT_EQ(field("RvSales", type, number, "TRANSST").toString(), "PD") << number;
    EXPECT_EQ(w().dbRct->rowCount(), 0);
    EXPECT_EQ(w().dbInv->rowCount(), 0);
}

// Two cash sales of one customer may share a number (the till's and the office's series): the
// one marked is settled, found by its own line number and type, and the other stays open.
TEST_F(EdBulkAllocateTest, TheMarkedDocumentIsSettledByItsOwnLine)
{
    // The two cash sales share the number S7, so mark() would select both. The row is picked
    // instead by its amount in column 3.
    document("RvSales", "RCT", "R1", 30);
    document("RvSales", "CSL", "S7", 30);
    document("RvSales", "CSL", "S7", 45);
    open();
    ASSERT_EQ(numbers(*w().dbInv), QStringList({"CSL S7", "CSL S7"}));
    mark(*w().dbRct, "R1");
    w().dbRctExit();
    QTableWidget &debits = *w().dbInv;
    for (int r = 0; r < debits.rowCount(); ++r)
        if (debits.item(r, 3)->text() == "30.00")
            debits.selectRow(r);
    w().dbInvExit();
    ASSERT_EQ(w().txtBal->text(), "0.00");
    w().bbSave->click();
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('|').toStdString();
    db::Query q(&dmRivex->dbRivex);
    // The rows are read back by LINENO to show that only the 30 line turned PD while the 45 line,
    // with the same number, stayed NP and listed.
    q.setSql("Select TRANSNET, TRANSST From RvSales Where TRANSTYPE = 'CSL' Order By LINENO");
    q.open();
    QStringList settled;
    for (q.first(); !q.eof(); q.next())
        settled << QString::number(q.fieldByName(u"TRANSNET")->asFloat()) + " "
                + q.fieldByName(u"TRANSST")->asString();
    EXPECT_EQ(settled, QStringList({"30 PD", "45 NP"}));
    EXPECT_EQ(numbers(*w().dbInv), QStringList({"CSL S7"}));
}

TEST_F(EdBulkAllocateTest, ACreditStoredNegativeCountsPositive)
{
    // The credit note is stored as -150 but counts as 150 in the receipt total, which balances the
    // 150 invoice.
    document("RvSales", "CRN", "C1", -150);
    document("RvSales", "INV", "I1", 150);
    open();
    markAndLeave({"C1"}, {"I1"});
    EXPECT_DOUBLE_EQ(w().receiptTotal(), 150);
    EXPECT_EQ(w().txtRct->text(), "150.00");
    w().bbSaveClick();
    EXPECT_EQ(field("RvSales", "CRN", "C1", "TRANSST").toString(), "PD");
}

TEST_F(EdBulkAllocateTest, AnUnbalancedAllocationChangesNothing)
{
    // 500 against 450 leaves 50.00. Save shows the message, both documents stay NP, and the
    // receipt stays listed.
    document("RvSales", "RCT", "R1", 500);
    document("RvSales", "INV", "I1", 450);
    open();
    markAndLeave({"R1"}, {"I1"});
    EXPECT_EQ(w().txtBal->text(), "50.00");
    w().bbSaveClick();
    EXPECT_EQ(dialogs->messages(), QStringList({"The Allocation does not Balance !!!"}));
    EXPECT_EQ(field("RvSales", "RCT", "R1", "TRANSST").toString(), "NP");
    EXPECT_EQ(field("RvSales", "INV", "I1", "TRANSST").toString(), "NP");
    EXPECT_EQ(w().dbRct->rowCount(), 1);
}

TEST_F(EdBulkAllocateTest, AnotherCustomerIsListedWhenItsCodeIsTyped)
{
    set(dmRivex->taClients, {{"CUSTNO", "C002"}, {"CUSTNAME", "Beta Stores"}});
    document("RvSales", "INV", "X1", 300, "C002");
    open();
    // The window opened for C001 lists none of C002's invoices until C002 is typed and the field
    // is left.
    EXPECT_EQ(w().dbInv->rowCount(), 0);
    w().txtCustNo->setText("C002");
    w().txtCustNoExit();
    EXPECT_EQ(numbers(*w().dbInv), QStringList({"INV X1"}));
    // Closing detaches the window's ActiveSource from its dataset.
    w().FormCloseQuery();
    EXPECT_EQ(w().ActiveSource.dataSet(), nullptr);
}

// Clicks the row of a list that shows the number, as a user marks it.
void clickRow(QTableWidget &t, const QString &number)
{
    // Clicks the centre of the number cell through the viewport. The test fails if no row shows
    // the number.
    for (int r = 0; r < t.rowCount(); ++r)
        if (t.item(r, 1)->text() == number) {
            const QRect cell = t.visualItemRect(t.item(r, 1));
            QTest::mouseClick(t.viewport(), Qt::LeftButton, {}, cell.center());
            return;
        }
    ADD_FAILURE() << number.toStdString();
}

// An allocation made as a user does: Debtors, Reports, "Bulk Allocation" clicked, the customer's
// code typed, a receipt and the two invoices it pays marked by clicks, Save clicked.
TEST_F(EdBulkAllocateTest, MarksClickedAreSettledBySave)
{
    set(dmRivex->taClients, {{"CUSTNO", "C002"}, {"CUSTNAME", "Beta Stores"}});
    document("RvSales", "RCT", "R1", 500, "C002");
    document("RvSales", "INV", "I1", 200, "C002");
    document("RvSales", "INV", "I2", 300, "C002");
    document("RvSales", "INV", "I3", 70, "C002");
    test::showActive(*main);
    test::click(page->sbDebtors);
    test::click(page->button("sbD10")); // "Reports"
    // The handler runs once the window opens modally and is answered with mrOk. Ctrl+A selects the
    // field's old text so that the typing replaces it, and Tab leaves the field as txtCustNoExit
    // would.
    dialogs->answerModal(ui::mrOk, [&](QDialog &window) {
        test::showActive(window);
        test::click(w().txtCustNo);
        QTest::keyClick(w().txtCustNo, Qt::Key_A, Qt::ControlModifier);
        test::typeInto(w().txtCustNo, "C002", Qt::Key_Tab);
        ASSERT_EQ(numbers(*w().dbInv), QStringList({"INV I1", "INV I2", "INV I3"}));
        clickRow(*w().dbRct, "R1");
        clickRow(*w().dbInv, "I1");
        clickRow(*w().dbInv, "I2");
        test::click(w().bbSave);
    });
    // This click opens the modal window, which runs the handler registered above.
    test::click(page->button("sbDR9"));
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('|').toStdString();
    // I3 was never marked, so it stays NP and remains the only debit listed.
    for (const auto &[number, status] :
        {std::pair {"R1", "PD"}, {"I1", "PD"}, {"I2", "PD"}, {"I3", "NP"}})
        EXPECT_EQ(field("RvSales", number[0] == 'R' ? "RCT" : "INV", number, "TRANSST").toString(),
            status)
            << number;
    EXPECT_EQ(numbers(*w().dbInv), QStringList({"INV I3"}));
}

} // namespace
} // namespace test
