#include "reports/DailyReportCommands.h"

#include "DailyFixture.h"

#include "pos/PrintDlg.h"
#include "reports/EdReports.h"
#include "reports/RptDDrops.h"
#include "reports/RptDPayout.h"
#include "reports/RptDVoid.h"
#include "reports/RptDsalesG.h"
#include "reports/RptTrendAnl.h"

#include <QLabel>

#include <stdexcept>

namespace {

class DailyReportCommandsTest : public test::DailyFixture
{
protected:
    void SetUp() override
    {
        DailyFixture::SetUp();
        fmPrintDlg = new TfmPrintDlg;
        fmRepForm = new TfmRepForm;
        fmDPayoutRpt = new TfmDPayoutRpt;
        fmDDropsRpt = new TfmDDropsRpt;
        fmDVoidRpt = new TfmDVoidRpt;
        fmDsalesGRpt = new TfmDsalesGRpt;
        fmTrendAnl = new TfmTrendAnl;
        gShiftNo = 8;
        gTillNo = "01";
    }
    void TearDown() override
    {
        delete fmTrendAnl;
        delete fmDsalesGRpt;
        delete fmDVoidRpt;
        delete fmDDropsRpt;
        delete fmDPayoutRpt;
        delete fmRepForm;
        delete fmPrintDlg;
        fmTrendAnl = nullptr;
        fmDsalesGRpt = nullptr;
        fmDVoidRpt = nullptr;
        fmDDropsRpt = nullptr;
        fmDPayoutRpt = nullptr;
        fmRepForm = nullptr;
        fmPrintDlg = nullptr;
        gShiftNo = 0;
        DailyFixture::TearDown();
    }
    // The print question answered No, then the preview closed.
    QStringList runPreviewing(void (*command)())
    {
        dialogs->answerModal(ui::mrNo).answerModal(ui::mrOk);
        const size_t before = dialogs->shown().size();
        command();
        QStringList windows;
        for (size_t i = before; i < dialogs->shown().size(); ++i)
            windows << dialogs->shown()[i].text;
        return windows;
    }
};

// Each daily command runs its report on the shift before the current one for a user below
// level 9, previews it after No, and gives the shift number back.
TEST_F(DailyReportCommandsTest, DailyCommandsRunThePreviousShiftBelowLevelNine)
{
    const struct
    {
        const char *name;
        void (*command)();
        ReportWindow *window;
    } cases[] = {{"payouts", sbMR1Click, fmDPayoutRpt}, {"drops", sbMR2Click, fmDDropsRpt},
        {"by group", sbMR3Click, fmDsalesGRpt}, {"voids", sbMR5Click, fmDVoidRpt}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const int level : {5, 9}) {
            gUserLevel = level;
            EXPECT_EQ(
                runPreviewing(c.command), QStringList({"TfmPrintDlg", "report::PreviewWindow"}));
            EXPECT_EQ(gShiftNo, 8);
            EXPECT_EQ(gReportShiftNo, level < 9 ? 7 : 8);
            EXPECT_EQ(c.window->Query1.param("mshiftno").toInt(), gReportShiftNo);
            EXPECT_EQ(c.window->Query1.param("mtillno").toString(), "01");
            EXPECT_TRUE(c.window->Query1.active());
            EXPECT_EQ(fmRepForm->CurrentReport(), &c.window->Report);
        }
    }
    EXPECT_EQ(fmDPayoutRpt->Query1.param("mtype"), QVariant(false));
}

// The print question keeps the caption its menu gave it.
TEST_F(DailyReportCommandsTest, ThePrintQuestionKeepsItsCaption)
{
    fmPrintDlg->Label1->setText("Print Report ?");
    runPreviewing(sbMR2Click);
    EXPECT_EQ(fmPrintDlg->Label1->text(), "Print Report ?");
}

TEST_F(DailyReportCommandsTest, TheShiftIsGivenBackWhenTheCommandFails)
{
    dialogs->answerModal(ui::mrNo, [](QDialog &) { throw std::runtime_error("no printer"); });
    EXPECT_THROW(sbMR1Click(), std::runtime_error);
    EXPECT_EQ(gShiftNo, 8);
}

TEST_F(DailyReportCommandsTest, AtTheHeadOfficeNoTillCondition)
{
    gTillNo = "Z";
    runPreviewing(sbMR5Click);
    EXPECT_EQ(fmDVoidRpt->Query1.paramNames(), QStringList({"mshiftno"}));
}

// "Trend Analysis" runs today's sales of the current shift, whatever the user's level.
TEST_F(DailyReportCommandsTest, TrendAnalysisTakesTodayAndTheCurrentShift)
{
    gUserLevel = 5;
    const QDate before = QDate::currentDate();
    runPreviewing(sbPR3Click);
    const QDate after = QDate::currentDate();
    EXPECT_EQ(fmTrendAnl->Query1.param("mshiftno").toInt(), 8);
    const QDate date = fmTrendAnl->Query1.param("mdate").toDate();
    EXPECT_TRUE(date == before || date == after) << date.toString().toStdString();
    EXPECT_EQ(fmRepForm->CurrentReport(), &fmTrendAnl->Report);
    EXPECT_EQ(gShiftNo, 8);
}

} // namespace
