#include "pos/ReportSelector.h"

#include "data/VarGlobal.h"
#include "platform/db/Error.h"
#include "pos/BrDateForm.h"
#include "support/DialogsFixture.h"
#include "support/GlobalWindows.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>

namespace {

class ReportSelectorTest : public test::DialogsFixture
{
protected:
    void SetUp() override
    {
        DialogsFixture::SetUp();
        page = std::make_unique<QWidget>();
        selector = new TReportSelector(new QFrame(page.get()));
        BrDateForm = new TBrDateForm;
        gShiftNo = 12;
        gReportFromDate = QDate(2020, 1, 1);
        gReportToDate = QDate(2020, 12, 31);
    }
    void TearDown() override
    {
        test::dropGlobal(BrDateForm);
        page.reset();
        gShiftNo = 0;
        DialogsFixture::TearDown();
    }
    std::unique_ptr<QWidget> page;
    TReportSelector *selector = nullptr;
};

// The two modes set their captions and texts; neither touches the report period.
TEST_F(ReportSelectorTest, ModesSetTheirTextsButNotThePeriod)
{
    selector->SetItemIndex(1);
    const QDate today = QDate::fromString(selector->txttoDate->text(), "dd/MM/yyyy");
    EXPECT_LE(std::abs(today.daysTo(QDate::currentDate())), 1);
    EXPECT_EQ(selector->Label21->text(), "From");
    EXPECT_EQ(selector->txtFromDate->text(), today.addDays(-730).toString("dd/MM/yyyy"));
    EXPECT_FALSE(selector->txttoDate->isHidden());
    selector->SetItemIndex(0);
    EXPECT_EQ(selector->Label21->text(), "Shift");
    EXPECT_EQ(selector->txtFromDate->text(), "12");
    EXPECT_TRUE(selector->txttoDate->isHidden());
    EXPECT_TRUE(selector->Label22->isHidden());
    EXPECT_EQ(gReportFromDate, QDate(2020, 1, 1));
    EXPECT_EQ(gReportToDate, QDate(2020, 12, 31));
}

// Leaving a date edit in date mode sets the period; in shift mode the shift edit sets nothing;
// a text that is no date is the conversion error.
TEST_F(ReportSelectorTest, LeavingADateEditSetsThePeriod)
{
    selector->ShowCurrentShift();
    selector->txtFromDate->setText("7");
    selector->txtFromDateExit();
    EXPECT_EQ(gReportFromDate, QDate(2020, 1, 1));
    selector->SetItemIndex(1);
    selector->txtFromDate->setText("01/02/2026");
    selector->txttoDate->setText("28/02/2026");
    selector->txtFromDateExit();
    selector->txttoDateExit();
    EXPECT_EQ(gReportFromDate, QDate(2026, 2, 1));
    EXPECT_EQ(gReportToDate, QDate(2026, 2, 28));
    selector->txttoDate->setText("31/02/2026");
    EXPECT_THROW(selector->txttoDateExit(), db::Error);
    EXPECT_EQ(gReportToDate, QDate(2026, 2, 28));
}

// The picker opens from a date edit in date mode only; OK writes its date into the edit.
TEST_F(ReportSelectorTest, ThePickerOpensInDateModeOnly)
{
    selector->ShowCurrentShift();
    selector->txtFromDateDblClick(); // nothing scripted: nothing may be shown
    EXPECT_EQ(selector->txtFromDate->text(), "12");
    selector->SetItemIndex(1);
    dialogs->answerModal(ui::mrOk);
    selector->txtFromDateDblClick();
    const QDate picked = QDate::fromString(selector->txtFromDate->text(), "dd/MM/yyyy");
    EXPECT_LE(std::abs(picked.daysTo(QDate::currentDate())), 1);
}

} // namespace
