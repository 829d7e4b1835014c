/*
 * Tests the manual fuel sale window, which stores a fuel sale as a pay-out against the cashier's
 * shift row and previews its voucher report. The shift row leaves 150 - 20 - 10 - 20 = 100.00 in
 * cash available. The entered amount is checked against that figure both while typing and again
 * when Accept is pressed. An accepted sale adds to Payout1, stores an RvPayout row and opens the
 * voucher's preview as a modal window, which is answered ahead of Accept.
 */
#include "till/EdFuelSale.h"

#include "CashFixture.h"

#include "data/Routines.h"
#include "platform/ui/Application.h"
#include "pos/KeypadTestSupport.h"
#include "support/PdfText.h"
#include "till/CashMovements.h"
#include "till/RptPayout.h"

#include "platform/report/Layout.h"
#include "support/GlobalWindows.h"
#include "support/StationRow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The fuel sale window over the cashier MARY's shift row of till 02, with 100.00 available in
// cash, its voucher report, and a company row with its address block.
class FuelSaleTest : public test::CashFixture
{
protected:
    void SetUp() override
    {
        CashFixture::SetUp();
        // The company row is edited in place, so the voucher's address block reads these values.
        db::Table &company = dmRivex->taSystemId;
        company.first();
        company.edit();
        for (const auto &[field, value] : {std::pair {u"COMPANY", "Test Stores"},
                 {u"ADDRESS1", "P.O. Box 100"}, {u"ADDRESS2", "Nairobi"},
                 {u"TELEPHONE", "020 555 100"}, {u"PINNO", "P051234567X"}, {u"VATNO", "0123456V"}})
            company.fieldByName(field)->setValue(QString::fromLatin1(value));
        company.post();
        insertRow("Rvusers", {{"USER", "MARY"}, {"NAME", "Mary Wanjiru"}});
        shiftRow(7, "MARY", "02",
            {{"Cash1", 150.0}, {"Void1", 20.0}, {"Payout1", 10.0}, {"Amount1", 20.0}});
        // DRAWTYPE "1" is set, yet the storing test expects no drawer output and no raw voucher
        // file.
        setStation({{"DRAWTYPE", "1"}});
        fmPayoutRpt = new TfmPayoutRpt;
        fmEdFuelSale = new TfmEdFuelSale;
        w = fmEdFuelSale;
    }
    void TearDown() override
    {
        test::dropGlobals(fmEdFuelSale, fmPayoutRpt);
        CashFixture::TearDown();
    }

    // Shows the window as a caller would; gPayIn holds what another window left.
    void open(bool leftPayIn = false)
    {
        if (w->isVisible())
            w->hide();
        // gPayIn is set before showing, so the window starts with a pay-in flag left over from
        // another window.
        gPayIn = leftPayIn;
        test::showWithFocus(*w, nullptr);
    }
    void enter(const QString &description, const QString &document, const QString &amount)
    {
        w->txtBatch->setFocus();
        test::typeText(w->txtBatch, description);
        w->txtRegno->setFocus();
        test::typeText(w->txtRegno, document);
        w->txtAmount->setFocus();
        test::typeText(w->txtAmount, amount);
    }
    double mary(const char *field) const { return shiftValue(7, "MARY", "02", field); }

    TfmEdFuelSale *w = nullptr;
};

TEST_F(FuelSaleTest, AcceptNeedsTheDocumentNumberElseItStoresNothing)
{
    EXPECT_EQ(w->windowTitle(), "Manual Fuel Sales Entry");
    open();
    EXPECT_FALSE(w->bbOk->isEnabled());
    // With the document number left empty, Accept is still enabled, but pressing it returns
    // mrCancel and stores nothing.
    enter("Diesel 20 L", "", "50");
    ASSERT_TRUE(w->bbOk->isEnabled());
    w->bbOk->click();
    EXPECT_EQ(w->result(), ui::mrCancel);
    EXPECT_EQ(rowCount("RvPayout"), 0);
    EXPECT_DOUBLE_EQ(mary("Payout1"), 10.0);
}

TEST_F(FuelSaleTest, AnAmountAboveTheAvailableCashIsRefusedLikeAPayout)
{
    // A pay-in flag left by the pay-out window does not lift the limit.
    open(true);
    w->txtAmount->setFocus();
    dialogs->answerModal(ui::mrOk);
    // 100.01 is above the 100.00 available, so the alert is raised and Accept stays disabled, even
    // with gPayIn set.
    test::typeText(w->txtAmount, "100.01");
    EXPECT_EQ(fmpnDropCash->Label1->text(), NoCashMessage);
    EXPECT_FALSE(w->bbOk->isEnabled());

    // The cash went while the amount stood typed: the store refuses it.
    open(true);
    enter("Diesel", "F1", "100");
    ASSERT_TRUE(w->bbOk->isEnabled());
    // An unrelated pay-out row numbered 9 on shift 0 is stored first, so a count of 1 afterwards
    // shows that the refused sale added no row.
    insertRow("RvPayout", {{"Payoutno", 9}, {"Shiftno", 0}, {"Amount", 1.0}});
    dmRivex->taShifts.refresh();
    ASSERT_TRUE(dmRivex->taShifts.locate("Shiftno;Cashier;Till", {7, "MARY", "02"}));
    dmRivex->taShifts.edit();
    // Payout1 rising from 10 to 11 leaves only 99 available, so the 100 already typed is refused
    // when Accept is pressed and the window stays open.
    dmRivex->taShifts.fieldByName(u"Payout1")->setValue(11.0);
    dmRivex->taShifts.post();
    dialogs->answerModal(ui::mrOk);
    w->bbOk->click();
    EXPECT_EQ(fmpnDropCash->Label1->text(), NoCashMessage);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(rowCount("RvPayout"), 1);
    EXPECT_DOUBLE_EQ(mary("Payout1"), 11.0);
}

TEST_F(FuelSaleTest, StoresAPayoutAndPreviewsItsVoucherWithoutPrintingOrTheDrawer)
{
    open(true);
    enter("Diesel 20 L", "F204", "99.5");
    ASSERT_TRUE(w->bbOk->isEnabled());
    dialogs->answerModal(ui::mrOk); // the voucher's preview
    w->bbOk->click();

    EXPECT_EQ(w->result(), ui::mrOk);
    EXPECT_EQ(dialogs->shown().back().kind, ui::ScriptedDialogs::Kind::Modal);
    EXPECT_EQ(dialogs->shown().back().text, "report::PreviewWindow");
    EXPECT_EQ(w->txtRegno->text(), "");
    // 10 + 99.5 = 109.5 in Payout1, while Cash1 is unchanged; the sale takes number 1 in the empty
    // pay-out table.
    EXPECT_DOUBLE_EQ(mary("Payout1"), 109.5);
    EXPECT_DOUBLE_EQ(mary("Cash1"), 150.0);
    ASSERT_TRUE(dmRivex->taPayout.locate("Payoutno", {1}));
    const db::Table &p = dmRivex->taPayout;
    EXPECT_EQ(p.fieldByName(u"Document")->asString(), "F204");
    EXPECT_EQ(p.fieldByName(u"Description")->asString(), "Diesel 20 L");
    EXPECT_DOUBLE_EQ(p.fieldByName(u"Amount")->asFloat(), 99.5);
    EXPECT_EQ(p.fieldByName(u"Shiftno")->asInteger(), 7);
    EXPECT_EQ(p.fieldByName(u"Cashier")->asString(), "MARY");
    EXPECT_EQ(p.fieldByName(u"Tillno")->asString(), "02");
    EXPECT_FALSE(p.fieldByName(u"Transtype")->isNull());
    // Transtype is stored as false rather than null, even though gPayIn was left true.
    EXPECT_FALSE(p.fieldByName(u"Transtype")->asBoolean());
    EXPECT_EQ(fmPayoutRpt->Query1.fieldByName(u"Payoutno")->asInteger(), 1);
    // No raw voucher, no drawer.
    EXPECT_EQ(workFile("PayIn_Out1.txt"), "<none>");
    EXPECT_EQ(fileBytes(portFile("COM1")), "<none>");
}

TEST_F(FuelSaleTest, TheVoucherPrintsTwoCopiesOfThePayoutItStored)
{
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    open(true);
    enter("Diesel 20 L", "F204", "99.5");
    dialogs->answerModal(ui::mrOk);
    w->bbOk->click();
    ASSERT_TRUE(dmRivex->taPayout.locate("Payoutno", {1}));
    const db::Table &p = dmRivex->taPayout;
    QStringList lines = test::pdfLines(fmPayoutRpt->Copies, tmp.path() + "/voucher.pdf");
    for (QString &line : lines) {
        // The date and time differ on each run, so they are replaced with placeholders before
        // comparing with the golden text.
        line.replace(ui::Application::dateToStr(p.fieldByName(u"Date")->asDate()), "<date>");
        line.replace(p.fieldByName(u"Time")->asTime().toString("HH:mm:ss"), "<time>");
        // How pdftotext spaces the letter-spaced title depends on the font: read it unspaced.
        if (QString(line).remove(' ').endsWith("RECEIPT***"))
            line.remove(' ');
    }
    test::expectGoldenLines(lines, "reports", "fuel-voucher.txt");
    // Both copies of the voucher carry the title and the amount in words, so each appears twice.
    EXPECT_EQ(lines.count("***PAYOUTRECEIPT***"), 2);
    // The title itself, as laid out.
    auto pages = fmPayoutRpt->Report.layout();
    pages->finish();
    QString title;
    for (const report::Row &row : pages->page(0).rows)
        for (const report::Cell &c : row.cells)
            if (c.name == "lblTitle")
                title = c.text;
    EXPECT_EQ(title, "* * * P A Y O U T  R E C E I P T * * *");
    EXPECT_EQ(lines.count("(" + AmountInWords("Shillings", "Cents", 99.5) + ")"), 2);
}

TEST_F(FuelSaleTest, TheVoucherPrintsWithoutTheCashiersUserRow)
{
    test::setCashier(*dmRivex, "ANNE");
    // This cashier has a shift row but no Rvusers row.
    shiftRow(7, "ANNE", "02", {{"Cash1", 500.0}});
    open();
    enter("Petrol", "F9", "40");
    dialogs->answerModal(ui::mrOk);
    w->bbOk->click();
    // The voucher query still returns the pay-out, with an empty name.
    ASSERT_EQ(fmPayoutRpt->Query1.recordCount(), 1);
    EXPECT_EQ(fmPayoutRpt->Query1.fieldByName(u"NAME")->asString(), "");
    EXPECT_DOUBLE_EQ(fmPayoutRpt->Query1.fieldByName(u"Amount")->asFloat(), 40.0);
}

} // namespace
