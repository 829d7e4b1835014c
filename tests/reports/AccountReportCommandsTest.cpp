#include "reports/AccountReportCommands.h"

#include "SalesFixture.h"

#include "platform/db/Error.h"
#include "pos/PrintDlg.h"
#include "reports/EdReports.h"
#include "reports/RptAbcAnal.h"
#include "reports/RptCustomers.h"
#include "reports/RptInvAudit.h"
#include "reports/RptOverdue.h"
#include "reports/RptOverlimit.h"
#include "support/GlobalWindows.h"
#include "support/StationRow.h"

#include <QRegularExpression>

#include <stdexcept>

namespace {

// The fixture's sales (shift 7, till 02) dated a month ago, and around them:
//   INV 104  line 25  shift 7  till 01       INV 105  line 26  shift 8  till 02
//   RCT R1   line 27  till 02 a month ago    RCT R2   line 28  till 02 400 days ago
//   RCT R3   line 29  till 01 a month ago
// Purchases from S001 (supplier row) and S009 (none), a month ago unless said:
//   GRN G1  line 31  shift 8  till 02  P1 x10 @80 and P2 x5 @20
//   GRN G2  line 32  shift 7  till 02  P1 x1 @80      GRN G3  line 33  shift 7, 400 days ago
//   GRN G4  line 34  shift 8  till 01  P2 x2 @20      PMT M1  line 35  S009
//   GRN G5  line 36  shift 8  till 02, voided
class AccountReportCommandsTest : public test::SalesFixture
{
protected:
    void SetUp() override
    {
        SalesFixture::SetUp();
        fmPrintDlg = new TfmPrintDlg;
        fmRepForm = new TfmRepForm;
        fmInvAudit = new TfmInvAudit;
        fmCustomersRpt = new TfmCustomersRpt;
        fmOverdueRpt = new TfmOverdueRpt;
        fmOverLimitRpt = new TfmOverLimitRpt;
        fmAbcAnal = new TfmAbcAnal;
        test::setShift(*dmRivex, 8);
        gUserLevel = 5;
        gDetailedReport = false;
        savedPrint = PrintReport;
        PrintReport = [this](report::Report &r) { printed.push_back(&r); };

        sale("INV", "104", 25, "0001", "C001", {{"P1", 1, 116, 16, 80}});
        sale("INV", "105", 26, "0001", "C001", {{"P2", 1, 150, 0, 100}});
        sale("RCT", "R1", 27, "0001", "C001", {});
        sale("RCT", "R2", 28, "0001", "C001", {});
        sale("RCT", "R3", 29, "0001", "C001", {});
        insert("RvSuppliers", {{"CUSTNO", "S001"}, {"CUSTNAME", "Supplies Ltd"}});
        purchase("GRN", "G1", 31, 8, "02", {{"P1", 10, 80}, {"P2", 5, 20}});
        purchase("GRN", "G2", 32, 7, "02", {{"P1", 1, 80}});
        purchase("GRN", "G3", 33, 7, "02", {{"P1", 1, 80}}, 400);
        purchase("GRN", "G4", 34, 8, "01", {{"P2", 2, 20}});
        purchase("PMT", "M1", 35, 8, "02", {}, 30, "S009");
        purchase("GRN", "G5", 36, 8, "02", {{"P1", 3, 80}}, 30, "S001", true);
        exec("UPDATE RvSales SET TRANSDATE = '%1'", 30);
        exec("UPDATE RvSales SET TRANSDATE = '%1' WHERE TRANSNO = 'R2'", 400);
        exec("UPDATE RvSales SET Tillno = '01' WHERE TRANSNO IN ('104', 'R3')");
        exec("UPDATE RvSales SET SHIFTNO = 8 WHERE TRANSNO = '105'");
    }
    void TearDown() override
    {
        PrintReport = savedPrint;
        test::dropGlobals(fmInvAudit, fmCustomersRpt, fmOverdueRpt, fmOverLimitRpt, fmAbcAnal,
            fmRepForm, fmPrintDlg);
        gUserLevel = 0;
        SalesFixture::TearDown();
    }

    struct Bought
    {
        const char *code;
        double quantity, cost;
    };
    static void purchase(const char *type, const char *number, int lineNo, int shift,
        const char *till, const std::vector<Bought> &lines, int daysAgo = 30,
        const char *supplier = "S001", bool isVoid = false)
    {
        const QDate date = QDate::currentDate().addDays(-daysAgo);
        double net = 0;
        for (const Bought &l : lines)
            net += l.quantity * l.cost;
        insert("RvPurchases",
            {{"TRANSTYPE", type}, {"TRANSNO", number}, {"LINENO", lineNo}, {"TRANSDATE", date},
                {"CUSTNO", supplier}, {"SHIFTNO", shift}, {"VOID", isVoid}, {"Tillno", till},
                {"VSP", "A"}, {"DEPARTMENT", "0001"}, {"TRNSAMOUNT", net}, {"TRANSNET", net},
                {"TCURRENCY", "LOC"}});
        for (const Bought &l : lines)
            insert("Rvitems",
                {{"TRANSTYPE", type}, {"INV_NO", number}, {"LINENO", lineNo}, {"VSP", "A"},
                    {"INV_DATE", date}, {"WHOUSE", "0001"}, {"PROD_CODE", l.code},
                    {"CUSTNO", supplier}, {"QUANTITY", l.quantity}, {"UNIT_PRICE", l.cost},
                    {"DISC", 0.0}, {"VAT", 0.0}, {"LEVY", 0.0}, {"COST_PRICE", l.cost}});
    }
    // A statement of the fixture with the date so many days ago.
    static void exec(const char *sql, int daysAgo)
    {
        dmRivex->dbRivex.database().exec(QString::fromLatin1(sql).arg(
            QDate::currentDate().addDays(-daysAgo).toString(Qt::ISODate)));
    }
    static void exec(const char *sql) { dmRivex->dbRivex.database().exec(sql); }
    // A field of every row of the window's query.
    static QStringList column(ReportWindow &w, const char16_t *field)
    {
        QStringList out;
        for (w.Query1.first(); !w.Query1.eof(); w.Query1.next())
            out << w.Query1.fieldByName(field)->asString().trimmed();
        return out;
    }

    std::function<void(report::Report &)> savedPrint;
    std::vector<report::Report *> printed;
};

// Every debtor and creditor command: its window, heading, the rows it selects at till 02 and at
// the all-tills station, and the protocol around it (preview after No, the launcher's current
// report, dmRivex->Station.shiftNo as it was).
struct Command
{
    const char *name;
    void (*command)();
    ReportWindow *(*window)();
    report::Label *(*heading)(); // null: the window's own
    const char *caption;
    const char16_t *key; // null: the rows are the window's own test's
    QStringList atTill, atHeadOffice;
    bool byTill = false;
    bool setsReport = true;
};
ReportWindow *audit()
{
    return fmInvAudit;
}
report::Label *auditHeading()
{
    return fmInvAudit->QRLabel2;
}
ReportWindow *listing()
{
    return fmCustomersRpt;
}
report::Label *listingHeading()
{
    return fmCustomersRpt->QRLabel2;
}
const Command commands[] = {
    {"debtors transactions", sbDR1Click, audit, auditHeading, "DEBTORS SALES AUDIT TRAIL",
        u"TransNo", {"101", "102", "101", "103"}, {"101", "102", "104", "101", "103"}, true},
    {"debtors listing", sbDR2Click, listing, listingHeading, "DEBTORS LISTING", u"CustNo",
        {"C001"}, {"C001"}},
    {"overdue", sbDR3Click, []() -> ReportWindow * { return fmOverdueRpt; }, nullptr, nullptr,
        nullptr},
    {"overlimit", sbDR4Click, []() -> ReportWindow * { return fmOverLimitRpt; }, nullptr, nullptr,
        nullptr},
    {"receipts", sbDR8Click, audit, auditHeading, "RECEIPTS AUDIT TRAIL", u"TransNo", {"R1"},
        {"R1", "R3"}, true},
    {"creditors transactions", sbCR1Click, audit, auditHeading, "CREDITORS PURCHASES AUDIT TRAIL",
        u"TransNo", {"G1", "G2", "G4", "G5"}, {"G1", "G2", "G4", "G5"}},
    {"creditors listing", sbCR2Click, listing, listingHeading, "CREDITORS LISTING", u"CustNo",
        {"S001"}, {"S001"}},
    {"payments", sbCR8Click, audit, auditHeading, "PAYMENT AUDIT TRAIL", u"TransNo", {"M1"},
        {"M1"}},
    // The heading is the sales analysis' again once the command ends.
    {"purchases", sbCR9Click, []() -> ReportWindow * { return fmAbcAnal; },
        []() { return fmAbcAnal->QRLabelHeading; }, "SALES ANALYSIS REPORT", u"Inv_No",
        {"G1", "G1"}, {"G1", "G1", "G4"}, true, false},
};

TEST_F(AccountReportCommandsTest, EveryCommandSelectsItsRowsByTheProtocol)
{
    for (const Command &c : commands)
        for (const char *till : {"02", "Z"}) {
            SCOPED_TRACE(std::string(c.name) + " till " + till);
            test::setTill(*dmRivex, till);
            const bool headOffice = QString(till) == "Z";
            report::Report *before = fmRepForm->CurrentReport();
            EXPECT_EQ(
                runPreviewing(c.command), QStringList({"TfmPrintDlg", "report::PreviewWindow"}));
            EXPECT_EQ(dmRivex->Station.shiftNo, 8);
            ReportWindow &w = *c.window();
            EXPECT_TRUE(w.Query1.active());
            EXPECT_EQ(fmRepForm->CurrentReport(), c.setsReport ? &w.Report : before);
            if (c.heading) {
                EXPECT_EQ(c.heading()->caption, c.caption);
            }
            if (c.key) {
                EXPECT_EQ(column(w, c.key), headOffice ? c.atHeadOffice : c.atTill);
            }
            // Every value is bound, and the till's only away from the all-tills station.
            EXPECT_FALSE(w.Query1.sql().contains("'02'"));
            EXPECT_EQ(w.Query1.sql().contains("Tillno = :mtillno"), c.byTill && !headOffice);
            EXPECT_TRUE(printed.empty());
        }
}

// The debtors' transaction listing reports the shift before the current one below level 9 and
// the current one at level 9, each document with its own lines; dmRivex->Station.shiftNo comes
// back also when the command fails, and the line query keeps the form the launcher's audit trails
// read.
TEST_F(AccountReportCommandsTest, DebtorsTransactionsLowerTheShiftBelowLevelNine)
{
    const QString linesSql = fmInvAudit->Query2.sql();
    test::setTill(*dmRivex, "02");
    gDetailedReport = true;
    runPreviewing(sbDR1Click);
    EXPECT_EQ(fmInvAudit->Query1.param("mshiftno").toInt(), 7);
    // The item lines (a memo prints under its line).
    const QStringList lines = bandRows(fmInvAudit->Report, "subDetail").filter("|1.00|")
        + bandRows(fmInvAudit->Report, "subDetail").filter("|2.00|");
    EXPECT_EQ(lines.size(), 5) << lines.join('\n').toStdString();
    // INV 102 and CSL 101 share no line although they share the product.
    EXPECT_EQ(lines.count("P2|Bread Loaf|1.00|150.00|0|0"), 1) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.count("P2|Bread Loaf|1.00|10.00|0|0"), 1);

    gUserLevel = 9;
    runPreviewing(sbDR1Click);
    EXPECT_EQ(column(*fmInvAudit, u"TransNo"), QStringList({"105"}));
    EXPECT_EQ(dmRivex->Station.shiftNo, 8);
    EXPECT_EQ(fmInvAudit->Query2.sql(), linesSql);

    gUserLevel = 5;
    dialogs->answerModal(ui::mrNo, [](QDialog &) { throw std::runtime_error("no printer"); });
    EXPECT_THROW(sbDR1Click(), std::runtime_error);
    EXPECT_EQ(dmRivex->Station.shiftNo, 8);
    dmRivex->dbRivex.database().exec("DROP TABLE RvClients");
    EXPECT_THROW(sbDR1Click(), db::Error);
    EXPECT_EQ(dmRivex->Station.shiftNo, 8);
}

// The audit trails of the last year in the local currency: their document type bound on both
// queries, and the ledger they belong to under the heading.
TEST_F(AccountReportCommandsTest, AuditTrailsBindTheirTypeOverTheLastYear)
{
    const struct
    {
        void (*command)();
        const char *type; // null: invoices and cash sales
        const char *ledger;
    } cases[] = {{sbDR1Click, nullptr, "* DEBTORS LEDGER *"},
        {sbDR8Click, "RCT", "* DEBTORS LEDGER *"}, {sbCR1Click, "GRN", "* CREDITORS LEDGER *"},
        {sbCR8Click, "PMT", "* CREDITORS LEDGER *"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type ? c.type : "sales");
        const QDate before = QDate::currentDate();
        runPreviewing(c.command);
        const QDate after = QDate::currentDate();
        db::Query &q = fmInvAudit->Query1;
        const QDate to = q.param("mtoDate").toDate();
        EXPECT_TRUE(to == before || to == after);
        EXPECT_EQ(q.param("mfromDate").toDate(), to.addDays(-365));
        EXPECT_EQ(q.param("mcurrency").toString(), "LOC");
        if (c.type) {
            EXPECT_EQ(q.param("mType").toString(), c.type);
            EXPECT_EQ(fmInvAudit->Query2.param("mType").toString(), c.type);
        }
        EXPECT_EQ(fmInvAudit->QRLabel11->caption, c.ledger);
    }
}

// "Purchases" analyses the current shift's goods received (no lowering) in summary under its
// own heading, prints the window's own report on Yes, and gives the heading back on every way
// out; a run by date before it left its groups blank.
TEST_F(AccountReportCommandsTest, PurchasesAnalysisPrintsUnderItsOwnHeading)
{
    test::setTill(*dmRivex, "02");
    gDetailedReport = true;
    TfmAbcAnal &w = *fmAbcAnal;
    w.SetGroupExpression(*w.QRGroupShift, false);
    w.SetGroupExpression(*w.QRGroupWhouse, false);
    w.QRLabelPeriod->enabled = true;
    QString during;
    bool detailed = true;
    dialogs->answerModal(ui::mrYes, [&](QDialog &) {
        during = w.QRLabelHeading->caption;
        detailed = gDetailedReport;
    });
    sbCR9Click();
    EXPECT_EQ(during, "PURCHASES ANALYSIS REPORT");
    EXPECT_FALSE(detailed);
    EXPECT_EQ(printed, std::vector<report::Report *>({&w.Report}));
    EXPECT_EQ(w.QRLabelHeading->caption, "SALES ANALYSIS REPORT");
    EXPECT_EQ(w.Query1.param("mshiftno").toInt(), 8);
    EXPECT_EQ(gReportCurrency, "LOC");
    EXPECT_TRUE(w.QRGroupShift->expression != nullptr);
    EXPECT_TRUE(w.QRGroupWhouse->expression != nullptr);
    EXPECT_FALSE(w.QRLabelPeriod->enabled);

    dialogs->answerModal(ui::mrNo, [](QDialog &) { throw std::runtime_error("no printer"); });
    EXPECT_THROW(sbCR9Click(), std::runtime_error);
    EXPECT_EQ(w.QRLabelHeading->caption, "SALES ANALYSIS REPORT");
}

// The transaction listing and the purchases analysis as printed, read back from their PDF.
TEST_F(AccountReportCommandsTest, TheReportsReadBackFromPdf)
{
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    test::setTill(*dmRivex, "02");
    const struct
    {
        const char *name;
        void (*command)();
        QStringList expected;
    } cases[] = {
        {"transactions", sbDR1Click,
            {"DEBTORS SALES AUDIT TRAIL Page No. : 1", "* DEBTORS LEDGER *",
                "101 Acme Hardware 10.00 0.00 0.00 0.00 10.00 ", "103 60.00 0.00 9.60 0.00 69.60 ",
                "420.00 0.00 41.60 0.00 461.60"}},
        {"purchases", sbCR9Click,
            {"PURCHASES ANALYSIS REPORT Page No. : 1", "Soda 500ml 10.00 800.00 0.00 800.00",
                "Bread Loaf 5.00 100.00 0.00 100.00",
                "Warehouse : Branch Store 15.00 900.00 0.00 900.00"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = pdfPath(c.name);
        PrintReport = [&path](report::Report &r) { r.exportTo(path); };
        dialogs->answerModal(ui::mrYes);
        c.command();
        const QStringList lines = test::pdfLines(path);
        // A text ending in a blank is the start of a line that goes on with its date.
        for (const QString &e : c.expected)
            EXPECT_TRUE(e.endsWith(' ')
                    ? !lines.filter(QRegularExpression('^' + QRegularExpression::escape(e)))
                           .isEmpty()
                    : lines.contains(e))
                << e.toStdString() << "\n"
                << lines.join('\n').toStdString();
    }
}

} // namespace
