#include "reports/DailyReportCommands.h"

#include "DailyFixture.h"
#include "ReportCommandFixture.h"
#include "support/ExportCaptions.h"
#include "support/SheetReaders.h"

#include "platform/db/Error.h"
#include "pos/PrintDlg.h"
#include "pos/ReportSelector.h"
#include "reports/EdReports.h"
#include "reports/RptAbcAnal.h"
#include "reports/RptDDrops.h"
#include "reports/RptDPayout.h"
#include "reports/RptDShiftRec.h"
#include "reports/RptDVoid.h"
#include "reports/RptDsalesG.h"
#include "reports/RptSalesAnal.h"
#include "reports/RptShift.h"
#include "reports/RptTrendAnl.h"
#include "support/GlobalWindows.h"
#include "support/StationRow.h"

#include <QFile>

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <optional>

#include <stdexcept>

namespace {

class DailyReportCommandsTest : public test::ReportCommandFixture<test::DailyFixture>
{
protected:
    void SetUp() override
    {
        ReportCommandFixture::SetUp();
        fmDPayoutRpt = new TfmDPayoutRpt;
        fmDDropsRpt = new TfmDDropsRpt;
        fmDVoidRpt = new TfmDVoidRpt;
        fmDsalesGRpt = new TfmDsalesGRpt;
        fmTrendAnl = new TfmTrendAnl;
        fmDShiftRecRpt = new TfmDShiftRecRpt;
        fmSalesAnal = new TfmSalesAnal;
        fmAbcAnal = new TfmAbcAnal;
        fmShiftRpt = new TfmShiftRpt;
        page = std::make_unique<QWidget>();
        new TReportSelector(new QFrame(page.get()));
        test::setShift(*dmRivex, 8);
        test::setTill(*dmRivex, "01");
    }
    void TearDown() override
    {
        page.reset();
        test::dropGlobals(fmShiftRpt, fmAbcAnal, fmSalesAnal, fmDShiftRecRpt, fmTrendAnl,
            fmDsalesGRpt, fmDVoidRpt, fmDDropsRpt, fmDPayoutRpt);
        ReportCommandFixture::TearDown();
    }
    // The user logs in at a level; the main window's activation shows the selector above 7.
    static void logIn(int level)
    {
        gUserLevel = level;
        ReportSelector->pnSelector->setVisible(level > 7);
    }

    std::unique_ptr<QWidget> page; // the selector's page, never shown
};

// Every manager report command: whether it lowers the shift and which shift it reports.
struct ManagerCommand
{
    const char *name;
    void (*command)();
    ReportWindow *(*window)();
    bool lowers;
    bool reportShift; // the report shift (else the current shift)
    const char *condition; // the till or warehouse line
};
const ManagerCommand managerCommands[] = {
    {"payouts", sbMR1Click, []() -> ReportWindow * { return fmDPayoutRpt; }, true, true,
        "Tillno = :mtillno"},
    {"drops", sbMR2Click, []() -> ReportWindow * { return fmDDropsRpt; }, true, true,
        "Tillno = :mtillno"},
    {"by group", sbMR3Click, []() -> ReportWindow * { return fmDsalesGRpt; }, true, true,
        "Tillno = :mtillno"},
    {"reconciliation", sbMR4Click, []() -> ReportWindow * { return fmDShiftRecRpt; }, false, true,
        "Tillno = :mtillno"},
    {"voids", sbMR5Click, []() -> ReportWindow * { return fmDVoidRpt; }, true, true,
        "Tillno = :mtillno"},
    {"sales/cost", sbMR6Click, []() -> ReportWindow * { return fmSalesAnal; }, false, false,
        "Tillno = :mtillno"},
    {"daily analysis", sbMR8Click, []() -> ReportWindow * { return fmAbcAnal; }, true, true,
        "Tillno = :mtillno"},
    {"summary shift", sbMR9Click, []() -> ReportWindow * { return fmShiftRpt; }, false, true,
        "Whouse = :mwhouse"},
};

// The protocol over every command, for a level-5 and a level-9 user at till "01" and "Z": the
// shift reported, the till or warehouse line and its parameter only away from "Z", the preview
// after No, and dmRivex->Station.shiftNo as it was.
TEST_F(DailyReportCommandsTest, EveryManagerCommandFollowsTheProtocol)
{
    for (const ManagerCommand &c : managerCommands)
        for (const int level : {5, 9})
            for (const char *till : {"01", "Z"}) {
                SCOPED_TRACE(
                    std::string(c.name) + " level " + std::to_string(level) + " till " + till);
                logIn(level);
                test::setTill(*dmRivex, till);
                EXPECT_EQ(runPreviewing(c.command),
                    QStringList({"TfmPrintDlg", "report::PreviewWindow"}));
                EXPECT_EQ(dmRivex->Station.shiftNo, 8);
                ReportWindow &w = *c.window();
                const int expected = c.lowers && level < 9 ? 7 : 8;
                EXPECT_EQ(w.Query1.param("mshiftno").toInt(), expected);
                if (c.reportShift) {
                    EXPECT_EQ(gReportShiftNo, expected);
                }
                const bool headOffice = QString(till) == "Z";
                EXPECT_EQ(w.Query1.sql().contains(c.condition), !headOffice);
                const QString param = QString(c.condition).section(':', 1);
                EXPECT_EQ(w.Query1.paramNames().contains(param), !headOffice);
                EXPECT_TRUE(w.Query1.active());
                EXPECT_TRUE(printed.empty());
            }
}

// A typed shift counts only while the selector is shown; "Sales/Cost Analysis" never takes it.
TEST_F(DailyReportCommandsTest, ATypedShiftCountsOnlyWhileTheSelectorIsShown)
{
    ReportSelector->txtFromDate->setText("6");
    for (const ManagerCommand &c : managerCommands)
        for (const int level : {5, 9}) {
            SCOPED_TRACE(std::string(c.name) + " level " + std::to_string(level));
            logIn(level);
            runPreviewing(c.command);
            const int expected = !c.reportShift ? 8 : level > 7 ? 6 : c.lowers ? 7 : 8;
            EXPECT_EQ(c.window()->Query1.param("mshiftno").toInt(), expected);
            EXPECT_EQ(dmRivex->Station.shiftNo, 8);
        }
}

// A shift that is not a whole number, or a query that fails, ends the command with its error;
// dmRivex->Station.shiftNo is given back either way.
TEST_F(DailyReportCommandsTest, TheShiftIsGivenBackOnAConversionOrQueryError)
{
    logIn(9);
    ReportSelector->txtFromDate->setText("7a");
    for (const ManagerCommand &c : managerCommands) {
        if (!c.reportShift)
            continue;
        SCOPED_TRACE(c.name);
        gUserLevel = 5; // lowered, then given back
        ReportSelector->pnSelector->setVisible(true);
        EXPECT_THROW(c.command(), db::Error);
        EXPECT_EQ(dmRivex->Station.shiftNo, 8);
    }
    ReportSelector->txtFromDate->clear();
    dmRivex->dbRivex.database().exec("DROP TABLE RvPayout");
    EXPECT_THROW(sbMR1Click(), db::Error);
    EXPECT_EQ(dmRivex->Station.shiftNo, 8);
}

// The daily sales analysis by shift takes the report shift's lines with its shift and warehouse
// groups; by date every shift of the period, the groups blanked and the period shown.
TEST_F(DailyReportCommandsTest, DailySalesAnalysisByShiftOrByDate)
{
    logIn(9);
    test::setShift(*dmRivex, 7);
    // The fixture's sales and lines of series "A".
    dmRivex->dbRivex.database().exec("UPDATE RvSales SET VSP = 'A'");
    dmRivex->dbRivex.database().exec("UPDATE Rvitems SET VSP = 'A'");
    const auto shifts = [] {
        QSet<int> seen;
        for (fmAbcAnal->Query1.first(); !fmAbcAnal->Query1.eof(); fmAbcAnal->Query1.next())
            seen.insert(fmAbcAnal->Query1.fieldByName(u"Shiftno")->asInteger());
        return seen;
    };
    runPreviewing(sbMR8Click);
    EXPECT_EQ(shifts(), QSet<int>({7}));
    EXPECT_TRUE(fmAbcAnal->QRGroupShift->expression != nullptr);
    EXPECT_FALSE(fmAbcAnal->QRLabelPeriod->enabled);
    EXPECT_EQ(gReportCurrency, "LOC");

    ReportSelector->SetItemIndex(1);
    gReportFromDate = QDate(2024, 3, 1);
    gReportToDate = QDate(2024, 3, 31);
    runPreviewing(sbMR8Click);
    EXPECT_EQ(shifts(), QSet<int>({7, 8})); // shift 6 sold at till 02 only
    EXPECT_FALSE(fmAbcAnal->Query1.paramNames().contains("mshiftno"));
    EXPECT_EQ(fmAbcAnal->Query1.param("mfromdate").toDate(), QDate(2024, 3, 1));
    EXPECT_EQ(fmAbcAnal->Query1.param("mtodate").toDate(), QDate(2024, 3, 31));
    EXPECT_FALSE(fmAbcAnal->QRGroupShift->expression);
    EXPECT_FALSE(fmAbcAnal->QRGroupWhouse->expression);
    EXPECT_TRUE(fmAbcAnal->QRLabelPeriod->enabled);
    EXPECT_EQ(dmRivex->Station.shiftNo, 7);

    // A period before the sales finds none.
    gReportToDate = QDate(2024, 2, 1);
    runPreviewing(sbMR8Click);
    EXPECT_TRUE(shifts().isEmpty());
}

// "Daily Sales Analysis" names the shift it reports by shift, and none by date.
TEST_F(DailyReportCommandsTest, DailySalesAnalysisNamesItsShiftOnlyByShift)
{
    logIn(9);
    test::setShift(*dmRivex, 7);
    dmRivex->dbRivex.database().exec("UPDATE RvSales SET VSP = 'A'");
    dmRivex->dbRivex.database().exec("UPDATE Rvitems SET VSP = 'A'");
    QStringList laidOut;
    PrintReport = [&](report::Report &r) { laidOut = rows(r); };
    const auto shiftLines = [&] { return laidOut.filter("Shift No. :"); };
    dialogs->answerModal(ui::mrYes);
    sbMR8Click();
    EXPECT_TRUE(shiftLines().contains("groupHeader:Shift No. : 7"))
        << laidOut.join('\n').toStdString();
    ReportSelector->SetItemIndex(1);
    gReportFromDate = QDate(2024, 3, 1);
    gReportToDate = QDate(2024, 3, 31);
    dialogs->answerModal(ui::mrYes);
    sbMR8Click();
    ASSERT_FALSE(laidOut.isEmpty());
    EXPECT_TRUE(shiftLines().isEmpty()) << shiftLines().join('\n').toStdString();
}

// The daily sales analysis by date, exported from its print: the comma-separated file has one
// row of captions and each total under the column it totals; the spreadsheet holds the amounts
// as numbers.
TEST_F(DailyReportCommandsTest, DailySalesAnalysisExportsAsATable)
{
    logIn(9);
    test::setShift(*dmRivex, 7);
    gDetailedReport = false;
    dmRivex->dbRivex.database().exec("UPDATE RvSales SET VSP = 'A'");
    dmRivex->dbRivex.database().exec("UPDATE Rvitems SET VSP = 'A'");
    ReportSelector->SetItemIndex(1);
    gReportFromDate = QDate(2024, 3, 1);
    gReportToDate = QDate(2024, 3, 31);
    const QString csv = tmp.path() + "/sales.csv", xlsx = tmp.path() + "/sales.xlsx";
    PrintReport = [&](report::Report &r) {
        r.exportTo(csv);
        r.exportTo(xlsx);
    };
    dialogs->answerModal(ui::mrYes);
    sbMR8Click();
    const auto records = test::readCsvStrictly(csv);
    const auto sheet = test::readSheet(xlsx);
    if (!records || !sheet)
        GTEST_SKIP() << "python3 or unzip is not installed";
    test::expectHeading(*records, test::captionsRow(*records, {"Quantity"}),
        "SALES ANALYSIS REPORT", "Test Stores");
    test::expectTotalsInTheirColumns(
        *records, *sheet, {"Quantity", "Gross", "V.A.T", "Nett"},
        [](const QStringList &) { return true; }, "Total Sales");
}

// The sales/cost analysis printed without detail, by shift and by date, at a till and at the
// head office: the same group and total lines as the detailed print of the same run, and no
// line of its own.
TEST_F(DailyReportCommandsTest, SalesCostAnalysisWithoutDetailPrintsTheTotalsOfEveryLine)
{
    logIn(9);
    test::setShift(*dmRivex, 7);
    dmRivex->dbRivex.database().exec("UPDATE RvSales SET VSP = 'A'");
    dmRivex->dbRivex.database().exec("UPDATE Rvitems SET INV_DATE = (Select TRANSDATE From RvSales"
                                     " b Where b.LINENO = Rvitems.LINENO)");
    QStringList laidOut;
    PrintReport = [&](report::Report &r) { laidOut = rows(r); };
    const auto run = [&](bool detailed) {
        gDetailedReport = detailed;
        dialogs->answerModal(ui::mrYes);
        sbMR6Click();
        return laidOut;
    };
    for (const int selector : {0, 1})
        for (const char *till : {"01", "Z"}) {
            SCOPED_TRACE(std::string(selector ? "by date" : "by shift") + " till " + till);
            ReportSelector->SetItemIndex(selector);
            gReportFromDate = QDate(2024, 3, 1);
            gReportToDate = QDate(2024, 3, 31);
            test::setTill(*dmRivex, till);
            const QStringList detailed = run(true);
            const QStringList summary = run(false);
            ASSERT_FALSE(detailed.filter("detail:").isEmpty())
                << detailed.join('\n').toStdString();
            EXPECT_EQ(summary.filter("detail:").size(), 0);
            const auto totals = [](const QStringList &all) {
                return all.filter(QRegularExpression("^(groupFooter|summary):"));
            };
            EXPECT_EQ(totals(summary), totals(detailed)) << summary.join('\n').toStdString();
            EXPECT_EQ(summary.filter("summary:").size(), 1);
        }
    gDetailedReport = false;
}

// Yes sends the report to the printer and shows no preview; No previews it.
TEST_F(DailyReportCommandsTest, ThePrintQuestionDecidesPrintOrPreview)
{
    for (void (*command)() : {sbMR1Click, sbMR8Click}) {
        printed.clear();
        dialogs->answerModal(ui::mrYes);
        const size_t before = dialogs->shown().size();
        command();
        ASSERT_EQ(dialogs->shown().size(), before + 1);
        EXPECT_EQ(printed.size(), 1u);
        EXPECT_EQ(runPreviewing(command), QStringList({"TfmPrintDlg", "report::PreviewWindow"}));
        EXPECT_EQ(printed.size(), 1u);
    }
    EXPECT_EQ(printed.front(), &fmAbcAnal->Report);
}

// The daily payout list of the fixture's shift as the command runs it, read back from its PDF.
TEST_F(DailyReportCommandsTest, TheCommandsReportReadsBackFromPdf)
{
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    logIn(5); // reports shift 7
    const QString path = pdfPath("payouts");
    PrintReport = [&path](report::Report &r) { r.exportTo(path); };
    dialogs->answerModal(ui::mrYes);
    sbMR1Click();
    const QStringList lines = test::pdfLines(path);
    for (const char *expected :
        {"Daily Cash Payout Page : 1", "Shift Total Paid *30.00", "Shift Total Paid *15.00"})
        EXPECT_TRUE(lines.contains(expected)) << expected << "\n"
                                              << lines.join('\n').toStdString();
    EXPECT_FALSE(lines.join('\n').contains("500.00")); // the pay-in
}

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
            EXPECT_EQ(dmRivex->Station.shiftNo, 8);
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
    EXPECT_EQ(dmRivex->Station.shiftNo, 8);
}

TEST_F(DailyReportCommandsTest, AtTheHeadOfficeNoTillCondition)
{
    test::setTill(*dmRivex, "Z");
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
    EXPECT_EQ(dmRivex->Station.shiftNo, 8);
}

} // namespace

// The sales/cost and the daily sales analyses exported, detailed or not: every value of the
// table stands under a caption of its own, the captions in the order printed, and each
// caption's values have its form (a line's type under "Type", its number under "Number").
TEST_F(DailyReportCommandsTest, SalesAnalysesExportEveryValueUnderItsOwnCaption)
{
    logIn(9);
    test::setShift(*dmRivex, 7);
    dmRivex->dbRivex.database().exec("UPDATE RvSales SET VSP = 'A'");
    dmRivex->dbRivex.database().exec("UPDATE Rvitems SET VSP = 'A'");
    dmRivex->dbRivex.database().exec("UPDATE Rvitems SET INV_DATE = (Select TRANSDATE From RvSales"
                                     " b Where b.LINENO = Rvitems.LINENO)");
    ReportSelector->SetItemIndex(1);
    gReportFromDate = QDate(2024, 3, 1);
    gReportToDate = QDate(2024, 3, 31);
    const QString csv = tmp.path() + "/analysis.csv";
    PrintReport = [&](report::Report &r) { r.exportTo(csv); };
    const char *number = R"(^-?\d+\.\d\d$)", *type = "^(CSL|INV)$", *document = R"(^\d+$)",
               *name = R"(^[A-Za-z][A-Za-z0-9 ]*$)";
    const struct
    {
        const char *name;
        void (*command)();
        bool detailed;
        QStringList captions;
        std::vector<std::pair<const char *, const char *>> under;
    } cases[] = {
        {"sales/cost", sbMR6Click, true,
            {"Type", "Number", "Product", "Quantity", "Nett", "Profit / Loss"},
            {{"Type", type}, {"Number", document}, {"Product", name}, {"Quantity", number},
                {"Profit / Loss", number}}},
        {"sales/cost", sbMR6Click, false, {"Description", "Quantity", "Nett"},
            {{"Description", name}, {"Quantity", number}}},
        {"daily sales", sbMR8Click, true, {"Type", "Number", "Product", "Quantity", "Nett"},
            {{"Type", type}, {"Number", document}, {"Product", name}, {"Nett", number}}},
        {"daily sales", sbMR8Click, false, {"Product", "Quantity", "Nett"},
            {{"Product", name}, {"Quantity", number}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.detailed ? " detailed" : " summary"));
        QFile::remove(csv);
        gDetailedReport = c.detailed;
        dialogs->answerModal(ui::mrYes);
        c.command();
        const auto records = test::readCsvStrictly(csv);
        if (!records)
            GTEST_SKIP() << "python3 is not installed";
        test::expectValuesUnderTheirCaptions(*records, c.captions, c.under);
    }
    gDetailedReport = false;
}

// Every report of the Manager's Menu printed to a comma-separated file and read back, detailed
// and not: each value of the first page that the file holds once stands under the caption the
// page prints above it, none under an item's or a field's name.
TEST_F(DailyReportCommandsTest, EveryExportPutsEachValueUnderTheCaptionPrintedAboveIt)
{
    if (!test::runTool("python3", {"-c", "pass"}))
        GTEST_SKIP() << "python3 is not installed";
    logIn(9);
    test::setShift(*dmRivex, 7);
    dmRivex->dbRivex.database().exec("UPDATE RvSales SET VSP = 'A'");
    dmRivex->dbRivex.database().exec("UPDATE Rvitems SET VSP = 'A'");
    ReportSelector->SetItemIndex(1);
    gReportFromDate = QDate(2024, 3, 1);
    gReportToDate = QDate(2024, 3, 31);
    const QString csv = tmp.path() + "/every.csv";
    std::optional<report::Page> first;
    PrintReport = [&](report::Report &r) {
        auto pages = r.layout();
        pages->finish();
        if (pages->pagesReady() > 0)
            first = pages->page(0);
        r.exportTo(csv);
    };
    const struct
    {
        const char *name;
        void (*command)();
    } commands[] = {{"payouts", sbMR1Click}, {"drops", sbMR2Click},
        {"daily sales by group", sbMR3Click}, {"shift reconciliation", sbMR4Click},
        {"voids", sbMR5Click}, {"sales/cost", sbMR6Click}, {"daily sales", sbMR8Click},
        {"summary shift", sbMR9Click}};
    for (const auto &c : commands)
        for (const bool detailed : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (detailed ? " detailed" : " summary"));
            QFile::remove(csv);
            first.reset();
            gDetailedReport = detailed;
            dialogs->answerModal(ui::mrYes);
            c.command();
            if (!first)
                continue; // nothing to print in that shift
            const auto records = test::readCsvStrictly(csv);
            ASSERT_TRUE(records);
            test::expectValuesUnderTheCaptionsPrintedAboveThem(*first, *records);
        }
    gDetailedReport = false;
}
