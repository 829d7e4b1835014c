#include "reports/EdReports.h"

#include "AccountsFixture.h"
#include "support/ExportCaptions.h"
#include "support/SheetReaders.h"
#include "support/WidgetDriving.h"

#include "platform/db/Passwords.h"
#include "platform/report/Preview.h"
#include "pos/EdPassWord.h"
#include "reports/RptAbcAnal.h"
#include "reports/RptAcChart.h"
#include "reports/RptAgeing.h"
#include "reports/RptAnalysis.h"
#include "reports/RptBanks.h"
#include "reports/RptBudgets.h"
#include "reports/RptCStockTake.h"
#include "reports/RptCharts.h"
#include "reports/RptCustomers.h"
#include "reports/RptInvAudit.h"
#include "reports/RptJournal.h"
#include "reports/RptLedger.h"
#include "reports/RptList.h"
#include "reports/RptProLoss.h"
#include "reports/RptProducts.h"
#include "reports/RptSalesAnal2.h"
#include "reports/RptStatement.h"
#include "reports/RptStkLabels.h"
#include "reports/RptStockHist.h"
#include "reports/RptStockStatus.h"
#include "reports/RptStockTake.h"
#include "reports/RptStockVar.h"
#include "reports/RptTransJournal.h"
#include "reports/RptTransactions.h"
#include "reports/RptTrialB.h"
#include "support/GlobalWindows.h"
#include "support/StationRow.h"
#include "support/TestDatabase.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>

#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace {

// The launcher over the accounts fixture (period March 2023) with every report window it
// configures, and beside the debtors: till sales with their lines, a cash-book payment of
// bank 001, a supplier, a bank, a transfer, account ranges, a budget and a ledger line in
// dollars.
class EdReportsTest : public test::AccountsFixture
{
protected:
    void SetUp() override
    {
        AccountsFixture::SetUp();
        test::setTill(*dmRivex, "02");
        fmInvAudit = new TfmInvAudit;
        fmTransJournalRpt = new TfmTransJournalRpt;
        fmTransactions = new TfmTransactions;
        fmCustomersRpt = new TfmCustomersRpt;
        fmBanks = new TfmBanks;
        fmCharts = new TfmCharts;
        fmAcCharts = new TfmAcCharts;
        fmListRpt = new TfmListRpt;
        fmAgeing = new TfmAgeing;
        fmStatement = new TfmStatement;
        fmLedger = new TfmLedger;
        fmAbcAnal = new TfmAbcAnal;
        fmTrialBalance = new TfmTrialBalance;
        fmAnalysis = new TfmAnalysis;
        fmJournal = new TfmJournal;
        fmProLoss = new TfmProLoss;
        fmBudgets = new TfmBudgets;
        fmSalesAnal2 = new TfmSalesAnal2;
        fmPassword = new TfmPassword;
        fmProducts = new TfmProducts;
        fmStockStatus = new TfmStockStatus;
        fmStockHist = new TfmStockHist;
        fmStockSheets = new TfmStockSheets;
        fmStockVar = new TfmStockVar;
        fmStkLabels = new TfmStkLabels;
        fmCStockTake = new TfmCStockTake;

        execute("Update RvSales Set VSP = 'A', TILLNO = '02', PAYTYPE = 5");
        sale("CSL", "5001", 3, "0001");
        sale("CSL", "5002", 1, "0002");
        insert("RvCashBook",
            {{"TRANSTYPE", "PMT"}, {"TRANSNO", "P1"}, {"TRANSDATE", QDate(2023, 3, 10)},
                {"CUSTNAME", "Landlord"}, {"BANK", "001"}, {"TRANSNET", 75.0},
                {"TCURRENCY", "LOC"}});
        creditor();
        execute("Update RvPurchases Set VSP = 'A'");
        insert("RvBanks", {{"CODE", "001"}, {"BANK", "Coast Bank"}, {"TOWN", "Mombasa"}});
        insert("RvLocal",
            {{"TRANSTYPE", "TRN"}, {"TRANSNO", "PRODUCT LISTING"}, {"LINENO", 901},
                {"TRANSDATE", QDate(2023, 3, 4)}});
        insert("RvItems",
            {{"TRANSTYPE", "TRN"}, {"INV_NO", "PRODUCT LISTING"}, {"LINENO", 901},
                {"PROD_CODE", "P1"}, {"QUANTITY", 2.0}, {"WHOUSE", "0001"}});
        insert("RvCategories", {{"Code", "01"}, {"Description", "Income"}});
        insert("RvCategories", {{"Code", "05"}, {"Description", "Assets"}});
        range("01", "4000", "4999");
        range("05", "1000", "2999");
        insert("RvBudgets", {{"DEPARTMENT", "D1"}, {"ACCOUNTNO", "5000"}, {"BUDGET_1", 10.0}});
        // P1 in warehouse 0001: 2 on hand, counted 5 on card 1 (a variance of 3).
        insert("RvStocks",
            {{"PROD_CODE", "P1"}, {"WHOUSE", "0001"}, {"PROD_NAME", "Maize Flour"}, {"UNIT", "EA"},
                {"ON_HAND", 2.0}, {"AVG_COST", 5.0}, {"PRODUCT", false}});
        insert("RvStockTake",
            {{"CARD", "1"}, {"WHOUSE", "0001"}, {"PROD_CODE", "P1"}, {"QUANTITY", 5.0}});

        delete fmRepForm;
        fmRepForm = new TfmRepForm;
        f = fmRepForm;
        f->TillReports = true;
        f->AuditType = "TRN";
        f->PrintReport = [this](report::Report &r) { printed.push_back(&r); };
        f->txtFromDate->setText("01/03/2023");
        f->txttoDate->setText("31/03/2023");
    }
    void TearDown() override
    {
        test::dropGlobals(fmInvAudit, fmTransJournalRpt, fmTransactions, fmCustomersRpt, fmBanks,
            fmCharts, fmAcCharts, fmListRpt, fmAgeing, fmStatement, fmLedger, fmAbcAnal,
            fmTrialBalance, fmAnalysis, fmJournal, fmProLoss, fmBudgets, fmSalesAnal2, fmPassword);
        test::dropGlobals(fmProducts, fmStockStatus, fmStockHist, fmStockSheets, fmStockVar,
            fmStkLabels, fmCStockTake);
        gCashSalePayType = 0;
        gStockTakeUpdate = false;
        AccountsFixture::TearDown();
    }

    static void execute(const QString &sql)
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql(sql);
        q.execSql();
    }
    // A till sale of one line in a warehouse, dated 3 March 2023.
    static void sale(const char *type, const char *number, int payType, const char *warehouse)
    {
        static int lineNo = 500;
        ++lineNo;
        insert("RvSales",
            {{"TRANSTYPE", type}, {"TRANSNO", number}, {"LINENO", lineNo},
                {"TRANSDATE", QDate(2023, 3, 3)}, {"CUSTNO", "C001"}, {"TRANSNET", 116.0},
                {"TRNSAMOUNT", 100.0}, {"TCURRENCY", "LOC"}, {"VSP", "A"}, {"TILLNO", "02"},
                {"PAYTYPE", payType}, {"VOID", false}, {"DEPARTMENT", "D1"}});
        insert("RvItems",
            {{"TRANSTYPE", type}, {"INV_NO", number}, {"LINENO", lineNo},
                {"INV_DATE", QDate(2023, 3, 3)}, {"PROD_CODE", "P1"}, {"QUANTITY", 1.0},
                {"UNIT_PRICE", 116.0}, {"VAT", 16.0}, {"COST_PRICE", 60.0}, {"WHOUSE", warehouse},
                {"VSP", "A"}});
    }
    static void range(const char *category, const char *low, const char *high)
    {
        insert("RvCatAccounts",
            {{"CatCode", category}, {"Code", "01"}, {"Description", "Range"}, {"Low", low},
                {"High", high}});
    }

    // Selects an item of a tab's group by its text and runs the tab's click.
    void pickItem(int tab, const QString &item)
    {
        f->PageControl1->setCurrentIndex(tab);
        TfmRepForm::RadioGroup *groups[]
            = {&f->AuditItems, &f->tbLists, &f->tbAnalyse, &f->Financial, &f->Management};
        TfmRepForm::RadioGroup &g = *groups[tab];
        int index = -1;
        for (int i = 0; i < g.count(); ++i)
            if (g.item(i) == item)
                index = i;
        ASSERT_GE(index, 0) << item.toStdString();
        g.setItemIndex(index);
        void (TfmRepForm::*clicks[])() = {&TfmRepForm::AuditItemsClick, &TfmRepForm::tbListsClick,
            &TfmRepForm::tbAnalyseClick, &TfmRepForm::FinancialClick,
            &TfmRepForm::ManagementClick};
        (f->*clicks[tab])();
    }
    // Clicks a group's item on its radio mark, as the mouse does (a stretched button takes
    // clicks only on its mark and text).
    static void clickItem(const TfmRepForm::RadioGroup &g, const QString &item)
    {
        for (int i = 0; i < g.count(); ++i)
            if (g.item(i) == item) {
                QAbstractButton *b = g.group->button(i);
                QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
                return;
            }
        ADD_FAILURE() << "no item " << item.toStdString();
    }
    static QStringList lines(const db::Query &q) { return q.sql().split('\n'); }
    static void companyPassword(const QString &password)
    {
        dmRivex->taSystemId.edit();
        dmRivex->taSystemId.fieldByName(u"PASSWORD")->setValue(db::hashPassword(password));
        dmRivex->taSystemId.post();
    }
    // Scripts the password dialog's answer.
    void typed(const QString &password)
    {
        dialogs->answerModal(
            ui::mrOk, [password](QDialog &) { fmPassword->Password->setText(password); });
    }
    // How often the stock update question was asked.
    int stockQuestions() const
    {
        int n = 0;
        for (const auto &s : dialogs->shown())
            n += s.text == "Do you wish to update Stock with Physical Value ?";
        return n;
    }
    // Every row a report lays out but the page bands.
    static int bodyRows(report::Report &r) { return int(rows(r).size()); }

    TfmRepForm *f = nullptr;
    std::vector<report::Report *> printed;
};

enum Tab { Audit, Lists, Analysis, Financial, Management };

// The launcher as a user drives it: opened as the Back Office page's button opens it, the
// Analysis tab and its "Ledger" chosen with the mouse, the customer and the last date typed,
// Preview clicked. The preview shows that customer's lines in local currency up to that date.
TEST_F(EdReportsTest, ALedgerChosenTypedAndPreviewedThroughTheWidgets)
{
    QStringList previewed;
    dialogs->answerModal(ui::mrCancel, [](QDialog &d) {
        auto &form = dynamic_cast<TfmRepForm &>(d);
        test::showActive(form);
        QTabBar *tabs = form.PageControl1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(Analysis).center());
        ASSERT_EQ(form.PageControl1->currentWidget(), form.tbAnalysis);
        clickItem(form.tbAnalyse, "Ledger");
        ASSERT_TRUE(form.txtCustomer->isVisible());
        test::click(form.txtCustomer);
        test::typeInto(form.txtCustomer, "c001");
        test::click(form.txttoDate);
        QTest::keyClick(form.txttoDate, Qt::Key_A, Qt::ControlModifier);
        test::typeInto(form.txttoDate, "02/03/2023");
        test::click(form.bbPreview);
        test::click(form.bbClose);
    });
    dialogs->answerModal(ui::mrCancel, [&previewed](QDialog &d) {
        auto &preview = dynamic_cast<report::PreviewWindow &>(d);
        preview.lastPage();
        const report::PageSource &pages = preview.pages();
        for (int p = 0; p < pages.pagesReady(); ++p)
            for (const report::Row &row : pages.page(p).rows)
                if (row.band == report::BandType::Detail) {
                    QStringList texts;
                    for (const report::Cell &c : row.cells)
                        texts << c.text;
                    previewed << texts.join('|');
                }
    });
    sbA11Click();

    EXPECT_TRUE(dialogs->faults().isEmpty()) << dialogs->faults().join('\n').toStdString();
    EXPECT_EQ(f->CurrentReport(), &fmLedger->Report);
    EXPECT_EQ(fmLedger->Query1.param("mCustNo"), "C001");
    // Not the cash sales of 3 March, the dollar invoice nor April's.
    EXPECT_EQ(previewed,
        QStringList(
            {"30/01/2023|INV|1002|200.00|0.00|INV 1002", "01/03/2023|RCT|R001|0.00|40.00|RCT R001",
                "02/03/2023|INV|1001|100.00|0.00|INV 1001"}))
        << previewed.join('\n').toStdString();
}

// A report of the launcher exported as the user chose it: its tab, item, source and detail.
struct ExportCase
{
    Tab tab;
    const char *item;
    const char *source; // the "Select Report Source" item, or none
    bool detailed;
    QStringList captions; // each a whole cell of the captions row
    const char *under; // a caption whose column holds values of this form below it
    const char *values;
    const char *title; // as the page prints it above the captions
};

// Reports chosen and printed through the launcher's widgets, each into a comma-separated file,
// a spreadsheet and a text file, read back as a spreadsheet reads them, by readers that are not
// the program's: above the captions each says what it holds (the title, the company and the
// date or period); each printed column is a column of its own under its caption, whatever
// heading spans it; every record is as wide as the captions; numbers are plain in the
// comma-separated file and numbers in the spreadsheet, rounded as printed; the text file has
// the same heading, then the captions.
TEST_F(EdReportsTest, ReportsExportAsTablesASpreadsheetCanUse)
{
    if (!test::runTool("python3", {"-c", "pass"}) || !test::runTool("unzip", {"-v"}))
        GTEST_SKIP() << "python3 or unzip is not installed";
    const ExportCase cases[] = {
        {Lists, "Product", nullptr, false, {"Code", "Retail Incl"}, "Code", "^P2$",
            "PRODUCT LISTING"},
        {Lists, "Stock History", nullptr, true, {"Code", "Comments"}, "Code", "^P1$",
            "STOCK MOVEMENT REPORT"},
        {Lists, "Stock Status", nullptr, false, {"Code", "On Hand", "Total Value"}, "Code", "^P2$",
            "STOCK STATUS REPORT"},
        {Lists, "Customer", nullptr, false, {"Code", "Name", "Telephone"}, "Name",
            "^Acme Hardware$", "CUSTOMER LISTING"},
        {Analysis, "Statement", "Debtors", true, {"DATE", "TYPE", "NUMBER", "DEBIT", "CREDIT"},
            "NUMBER", "^1001$", "STATEMENT OF ACCOUNT"},
        {Analysis, "Ageing", "Debtors", false, {"Balance", "Current"}, nullptr, nullptr,
            "DEBTORS AGEING ANALYSIS"},
        {Analysis, "Daily Sales", "Debtors", false, {"Product", "Quantity", "Nett"}, "Product",
            "^Maize Flour$", "SALES ANALYSIS REPORT"},
        {Analysis, "A-B-C Analysis", "Debtors", false, {"Product", "Quantity", "Nett"}, "Product",
            "^Maize Flour$", "SALES ANALYSIS REPORT"},
        {Financial, "Trial Balance", nullptr, false, {"Debit", "Credit"}, nullptr, nullptr,
            "SUMMARY TRIAL BALANCE"},
        {Financial, "Journal Audit Trail", nullptr, false, {"Date", "Comments", "Debit", "Credit"},
            nullptr, nullptr, "GENERAL LEDGER JOURNAL AUDIT TRAIL"},
    };
    // The product list covers warehouse "0000" until a command sets another.
    insert("RvWarehouse", {{"CODE", "0000"}, {"DESCRIPTION", "Main Store"}});
    insert("RvStocks",
        {{"PROD_CODE", "P2"}, {"WHOUSE", "0000"}, {"PROD_NAME", "Sugar"}, {"UNIT", "EA"},
            {"ON_HAND", 3.0}, {"UNIT_PRICEINCL", 58.0}, {"UNIT_PRICE", 50.0},
            {"AVG_COST", 41.37931034482759}});
    const QString dir = tmp.path();
    db::Query system(&dmRivex->dbRivex);
    system.setSql("Select COMPANY From RvSystemid");
    system.open();
    const QString company = system.fieldByName(u"COMPANY")->asString().trimmed();
    ASSERT_FALSE(company.isEmpty());
    f->PrintReport = [&](report::Report &r) {
        for (const char *suffix : {".csv", ".xlsx", ".txt"})
            r.exportTo(dir + "/report" + suffix);
    };
    dialogs->answerModal(ui::mrCancel, [&](QDialog &d) {
        test::showActive(d);
        for (const ExportCase &c : cases) {
            SCOPED_TRACE(c.item);
            for (const char *suffix : {".csv", ".xlsx", ".txt"})
                QFile::remove(dir + "/report" + suffix);
            QTabBar *tabs = f->PageControl1->tabBar();
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(c.tab).center());
            TfmRepForm::RadioGroup *groups[]
                = {&f->AuditItems, &f->tbLists, &f->tbAnalyse, &f->Financial, &f->Management};
            if (c.source)
                clickItem(f->ReportSource, c.source);
            clickItem(f->RepType, c.detailed ? "Detailed" : "Summary");
            clickItem(*groups[c.tab], c.item);
            test::click(f->bbPrint);
            const auto records = test::readCsvStrictly(dir + "/report.csv");
            const auto sheet = test::readSheet(dir + "/report.xlsx");
            ASSERT_TRUE(records && sheet);
            ASSERT_GT(records->size(), 1) << "the strict reader refused the file: "
                                          << dialogs->messages().join('|').toStdString();
            const QStringList &head = records->front();
            QStringList dump;
            for (const QStringList &r : *records)
                dump << r.join('|');
            SCOPED_TRACE(dump.join('\n').toStdString());
            for (const QStringList &r : *records)
                ASSERT_EQ(r.size(), head.size()) << r.join('|').toStdString();
            // The captions row: the first (a statement repeats it for each account).
            int at = 0;
            const auto hasAll = [&c](const QStringList &r) {
                return std::all_of(c.captions.begin(), c.captions.end(),
                    [&r](const QString &caption) { return r.contains(caption); });
            };
            while (at < records->size() && !hasAll((*records)[at]))
                ++at;
            ASSERT_LT(at, records->size()) << c.captions.front().toStdString();
            const QStringList &captions = (*records)[at];
            test::expectHeading(*records, at, c.title, company);
            for (const QString &caption : c.captions)
                EXPECT_TRUE(captions.contains(caption)) << caption.toStdString();
            if (c.under) {
                const int col = int(captions.indexOf(c.under));
                ASSERT_GE(col, 0);
                const QRegularExpression form(c.values);
                bool found = false;
                for (int r = at + 1; r < records->size(); ++r)
                    found = found || form.match((*records)[r][col]).hasMatch();
                EXPECT_TRUE(found) << "no " << c.values << " under " << c.under;
            }
            // The sheet holds what the file holds: texts as texts, numbers as numbers, which
            // the file writes plainly, as a spreadsheet in any language reads them.
            static const QRegularExpression separated(R"(^\(?-?\d{1,3}(,\d{3})+(\.\d+)?\)?$)");
            int dates = 0;
            for (int r = 0; r < records->size(); ++r)
                for (int col = 0; col < head.size(); ++col) {
                    const QString field = (*records)[r][col];
                    const test::SheetCell cell
                        = sheet->value(test::columnName(col) + QString::number(r + 1));
                    EXPECT_FALSE(separated.match(field).hasMatch()) << field.toStdString();
                    if (field.isEmpty()) {
                        EXPECT_TRUE(cell.value.isEmpty()) << r << ',' << col;
                        continue;
                    }
                    // A date is a date cell: the day's serial number, shown as the page shows
                    // it.
                    if (const QDate day = QDate::fromString(field, "dd/MM/yyyy"); day.isValid()) {
                        ++dates;
                        EXPECT_EQ(cell.type, "n") << field.toStdString();
                        EXPECT_EQ(cell.format, "dd/mm/yyyy") << field.toStdString();
                        EXPECT_EQ(cell.value.toLongLong(), QDate(1899, 12, 30).daysTo(day))
                            << field.toStdString();
                        continue;
                    }
                    if (cell.type == "n") {
                        const auto value = test::plainNumber(field);
                        ASSERT_TRUE(value) << field.toStdString();
                        EXPECT_DOUBLE_EQ(cell.value.toDouble(), *value) << field.toStdString();
                    } else {
                        EXPECT_EQ(cell.value, field);
                    }
                }
            if (c.captions.contains("DATE"))
                EXPECT_GT(dates, 0) << "a statement's dates";
            // The text file: the title, the company and the date or period, then the captions
            // in their order.
            QFile text(dir + "/report.txt");
            ASSERT_TRUE(text.open(QIODevice::ReadOnly));
            const QStringList lines = QString::fromUtf8(text.readAll()).split('\n');
            QString pattern;
            for (const QString &caption : captions)
                if (!caption.isEmpty())
                    pattern += (pattern.isEmpty() ? "^\\s*" : "\\s+")
                        + QRegularExpression::escape(caption);
            const qsizetype captionLine = lines.indexOf(QRegularExpression(pattern));
            ASSERT_GE(captionLine, 0) << pattern.toStdString();
            QList<QStringList> heading;
            for (const QString &line : lines.mid(0, captionLine))
                heading << QStringList {line.trimmed()};
            test::expectHeading(heading, int(heading.size()), c.title, company);
        }
        test::click(f->bbClose);
    });
    sbA11Click();
    EXPECT_TRUE(dialogs->faults().isEmpty()) << dialogs->faults().join('\n').toStdString();
}

// A report of the launcher exported from its preview, and what its table must hold: captions in
// their order among the captions row, and the form of every value under some of them.
struct CaptionCase
{
    Tab tab;
    const char *item;
    const char *source;
    bool detailed;
    QStringList captions; // in this order, others between them
    std::vector<std::pair<const char *, const char *>> under; // caption, form of its values
};

// Stock History, Daily Sales and the A-B-C analysis previewed from the launcher and exported
// through the preview's Export button as a user does: every value of the table stands under a
// caption of its own, and each caption's values have its form (a date under "Date", a balance
// under "Balance", a line's type under "Type").
TEST_F(EdReportsTest, ExportedTablesPutEveryValueUnderItsOwnCaption)
{
    if (!test::runTool("python3", {"-c", "pass"}))
        GTEST_SKIP() << "python3 is not installed";
    const char *date = R"(^\d\d/\d\d/\d{4}$)", *number = R"(^-?\d+\.\d\d$)",
               *type = "^(CSL|INV|TRN)$";
    const CaptionCase cases[] = {
        {Lists, "Stock History", nullptr, true,
            {"Code", "Product", "Type", "Number", "Date", "Qty In", "Qty Out", "Comments",
                "Balance"},
            {{"Type", type}, {"Number", "^(5001|5002|PRODUCT LISTING)$"}, {"Date", date},
                {"Qty In", number}, {"Qty Out", number}, {"Balance", number}}},
        {Lists, "Stock History", nullptr, false,
            {"Code", "Product", "Qty In", "Qty Out", "Comments", "Balance"},
            {{"Product", "^Maize Flour$"}, {"Qty In", number}, {"Balance", number}}},
        {Analysis, "A-B-C Analysis", "Debtors", true,
            {"Type", "Number", "Product", "Quantity", "Gross", "V.A.T", "Nett"},
            {{"Type", type}, {"Number", "^500[12]$"}, {"Quantity", number}, {"Nett", number}}},
        {Analysis, "Daily Sales", "Debtors", false,
            {"Product", "Quantity", "Gross", "V.A.T", "Nett"},
            {{"Quantity", number}, {"Nett", number}}},
    };
    const QString csv = tmp.path() + "/table.csv";
    dialogs->answerModal(ui::mrCancel, [&](QDialog &d) {
        test::showActive(d);
        for (const CaptionCase &c : cases) {
            SCOPED_TRACE(std::string(c.item) + (c.detailed ? " detailed" : " summary"));
            QFile::remove(csv);
            QTabBar *tabs = f->PageControl1->tabBar();
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(c.tab).center());
            TfmRepForm::RadioGroup *groups[]
                = {&f->AuditItems, &f->tbLists, &f->tbAnalyse, &f->Financial, &f->Management};
            if (c.source)
                clickItem(f->ReportSource, c.source);
            clickItem(f->RepType, c.detailed ? "Detailed" : "Summary");
            clickItem(*groups[c.tab], c.item);
            // The preview: its Export button, then the file chosen in the save dialog.
            dialogs->answerModal(ui::mrCancel, [](QDialog &preview) {
                auto *exportButton = preview.findChild<QPushButton *>("btnExport");
                ASSERT_NE(exportButton, nullptr);
                test::click(exportButton);
            });
            dialogs->answerModal(ui::mrOk,
                [&csv](QDialog &files) { dynamic_cast<QFileDialog &>(files).selectFile(csv); });
            test::click(f->bbPreview);
            const auto records = test::readCsvStrictly(csv);
            ASSERT_TRUE(records) << dialogs->messages().join('|').toStdString();
            test::expectValuesUnderTheirCaptions(*records, c.captions, c.under);
        }
        test::click(f->bbClose);
    });
    sbA11Click();
    EXPECT_TRUE(dialogs->faults().isEmpty()) << dialogs->faults().join('\n').toStdString();
}

// Every report of the launcher printed to a comma-separated file and read back: each value of
// the first page that the file holds once stands under the caption the page prints above it,
// and under no caption made of an item's name.
TEST_F(EdReportsTest, EveryExportPutsEachValueUnderTheCaptionPrintedAboveIt)
{
    if (!test::runTool("python3", {"-c", "pass"}))
        GTEST_SKIP() << "python3 is not installed";
    const struct Case
    {
        Tab tab;
        const char *item;
        const char *source;
        bool detailed;
        const char *customer;
    } cases[] = {
        {Audit, "Invoice", nullptr, true, nullptr},
        {Audit, "Invoice", "Creditors", true, nullptr},
        {Audit, "Receipt", nullptr, true, "001"},
        {Audit, "Payment", nullptr, true, "001"},
        {Audit, "Cash Sale", nullptr, true, nullptr},
        {Audit, "Transaction", nullptr, true, "0001"},
        {Lists, "Customer", nullptr, false, nullptr},
        {Lists, "Supplier", nullptr, false, nullptr},
        {Lists, "Bank", nullptr, false, nullptr},
        {Lists, "Chart of Accounts", nullptr, false, nullptr},
        {Lists, "G/L Account List", nullptr, false, nullptr},
        {Lists, "Warehouse", nullptr, false, nullptr},
        {Lists, "Stock History", nullptr, true, nullptr},
        {Lists, "Stock History", nullptr, false, nullptr},
        {Analysis, "Ageing", "Debtors", false, nullptr},
        {Analysis, "Statement", "Debtors", true, nullptr},
        {Analysis, "Ledger", "Debtors", true, nullptr},
        {Analysis, "Ledger", "Creditors", true, nullptr},
        {Analysis, "Daily Sales", "Debtors", true, nullptr},
        {Analysis, "A-B-C Analysis", "Debtors", true, nullptr},
        {Financial, "Trial Balance", nullptr, false, nullptr},
        {Financial, "Account Analysis", nullptr, true, "1000"},
        {Financial, "Journal Audit Trail", nullptr, false, nullptr},
        {Financial, "Profit / Loss Account", nullptr, false, nullptr},
        {Financial, "Balance Sheet", nullptr, false, nullptr},
        {Financial, "Budget", nullptr, false, nullptr},
        {Management, "Cost Analysis by Inv/Csl", nullptr, true, nullptr},
        {Management, "Cost Analysis by Group", nullptr, true, "D1"},
    };
    const QString csv = tmp.path() + "/every.csv";
    std::optional<report::Page> first;
    f->PrintReport = [&](report::Report &r) {
        auto pages = r.layout();
        pages->finish();
        if (pages->pagesReady() > 0)
            first = pages->page(0);
        r.exportTo(csv);
    };
    dialogs->answerModal(ui::mrCancel, [&](QDialog &d) {
        test::showActive(d);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.item) + (c.source ? std::string(" ") + c.source : ""));
            QFile::remove(csv);
            first.reset();
            QTabBar *tabs = f->PageControl1->tabBar();
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(c.tab).center());
            TfmRepForm::RadioGroup *groups[]
                = {&f->AuditItems, &f->tbLists, &f->tbAnalyse, &f->Financial, &f->Management};
            if (f->ReportSource.group->button(0)->isEnabled())
                clickItem(f->ReportSource, c.source ? c.source : "Debtors");
            clickItem(f->RepType, c.detailed ? "Detailed" : "Summary");
            f->txtCustomer->clear();
            if (c.customer)
                QTest::keyClicks(f->txtCustomer, c.customer);
            clickItem(*groups[c.tab], c.item);
            test::click(f->bbPrint);
            ASSERT_TRUE(first) << "nothing printed";
            const auto records = test::readCsvStrictly(csv);
            ASSERT_TRUE(records) << dialogs->messages().join('|').toStdString();
            test::expectValuesUnderTheCaptionsPrintedAboveThem(*first, *records);
        }
        test::click(f->bbClose);
    });
    sbA11Click();
}

// A report without rows (the creditors' ageing when there are no purchases) is neither exported
// nor printed: previewed, it shows no pages, and its Export and Print buttons say there is
// nothing to export or print and ask for no file or printer; printed from the launcher, it
// says so too and makes no job.
TEST_F(EdReportsTest, AnEmptyReportSaysThereIsNothingToExportOrPrint)
{
    execute("Delete From RvPurchases");
    const QString dir = tmp.path();
    int pages = -1;
    f->PrintReport = [&](report::Report &r) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir + "/printed.pdf");
        pages = r.print(printer);
    };
    QStringList said;
    QString status;
    dialogs->answerModal(ui::mrCancel, [&](QDialog &d) {
        test::showActive(d);
        QTabBar *tabs = f->PageControl1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(Analysis).center());
        clickItem(f->ReportSource, "Creditors");
        clickItem(f->tbAnalyse, "Ageing");
        dialogs->answerModal(ui::mrCancel, [&](QDialog &preview) {
            auto &window = dynamic_cast<report::PreviewWindow &>(preview);
            window.lastPage();
            status = window.statusText();
            for (const char *name : {"btnExport", "btnPrint"}) {
                test::click(preview.findChild<QPushButton *>(name));
                said << dialogs->lastMessage();
            }
        });
        test::click(f->bbPreview);
        test::click(f->bbPrint);
        said << dialogs->lastMessage();
        test::click(f->bbClose);
    });
    sbA11Click();
    EXPECT_EQ(f->CurrentReport(), &fmAgeing->Report);
    EXPECT_EQ(status, "No pages");
    EXPECT_EQ(said,
        QStringList({"There is nothing to export.", "There is nothing to print.",
            "There is nothing to print."}));
    EXPECT_EQ(pages, 0);
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files).isEmpty());
}

TEST_F(EdReportsTest, CreationConfiguresTheInvoiceAuditTrail)
{
    EXPECT_EQ(f->windowTitle(), "Rivex 6.02 - Accounting Reports");
    EXPECT_EQ(f->CurrentReport(), &fmInvAudit->Report);
    EXPECT_EQ(fmInvAudit->QRLabel2->caption, "INVOICE AUDIT TRAIL");
    EXPECT_EQ(f->txtCurrency->text(), "LOC");
    EXPECT_EQ(f->txtrate->text(), "76.00");
    EXPECT_FALSE(f->txtCustomer->isVisibleTo(f));
    EXPECT_EQ(gLedgerKind, "DR");
}

// Every item of the launcher: the report it leaves current, lines its statement holds and
// lacks, its parameters, and the rows the fixture's data give it.
TEST_F(EdReportsTest, EveryItemConfiguresItsReportWindow)
{
    const struct Case
    {
        int tab;
        const char *item;
        std::function<void()> before;
        std::function<ReportWindow *()> window;
        QStringList has, lacks;
        QVariantMap params;
        int rows; // body rows laid out
    } cases[] = {
        {Audit, "Invoice", {}, [] { return fmInvAudit; },
            {"Where TransType = :mType And TransDate >= :mfromDate And TransDate <= :mtoDate "
             "And a.TCurrency=:mcurrency And a.vsp=:mtvsp",
                "Left Join RvClients b On a.CustNo = b.CustNo", "And Tillno = :mtillno",
                "Order By a.Department, TransType, TransNo, Transdate"},
            {"And Paytype = :mpaytype"},
            {{"mType", "INV"}, {"mcurrency", "LOC"}, {"mtvsp", "A"}, {"mtillno", "02"},
                {"mfromDate", QDate(2023, 3, 1)}, {"mtoDate", QDate(2023, 3, 31)}},
            2},
        {Audit, "Invoice", [this] { f->ReportSource.setItemIndex(1); }, [] { return fmInvAudit; },
            {"Left Join RvSuppliers b On a.CustNo = b.CustNo"}, {"And Tillno = :mtillno"},
            {{"mType", "GRN"}}, 3},
        {Audit, "Receipt", [this] { f->txtCustomer->setText("001"); }, [] { return fmInvAudit; },
            {}, {}, {{"mType", "RCT"}}, 5},
        {Audit, "Payment", [this] { f->txtCustomer->setText("001"); }, [] { return fmInvAudit; },
            {"Where TransType = :mType And TransDate >= :mfromDate And TransDate <= :mtoDate "
             "And a.TCurrency =:mcurrency And Bank = :mbank"},
            {"And Tillno = :mtillno"}, {{"mType", "PMT"}, {"mbank", "001"}}, 2},
        {Audit, "Cash Sale", {}, [] { return fmInvAudit; }, {}, {}, {{"mType", "CSL"}}, 3},
        {Audit, "Journal", [this] { f->ReportSource.setItemIndex(3); }, [] { return fmInvAudit; },
            {}, {}, {{"mType", ""}}, 0},
        {Audit, "Invoice", [this] { f->cbJournal->setChecked(true); },
            [] { return fmTransJournalRpt; }, {"Order By TransType, TransNo"},
            {"And Tillno = :mtillno"}, {{"mType", "INV"}}, 2},
        {Audit, "Transaction", [this] { f->txtCustomer->setText("0001"); },
            [] { return fmTransactions; },
            {"Select * From RvLocal a", "Order By a.TransDate, a.TransType, a.TransNo"}, {},
            {{"mType", "TRN"}, {"mwhouse", "0001"}}, 1},
        {Lists, "Customer", {}, [] { return fmCustomersRpt; },
            {"Select * from RvClients Order by CustNo"}, {}, {}, 3},
        {Lists, "Supplier", {}, [] { return fmCustomersRpt; },
            {"Select * from RvSuppliers Order by CustNo"}, {}, {}, 1},
        {Lists, "Bank", {}, [] { return fmBanks; }, {}, {}, {}, 1},
        {Lists, "Chart of Accounts", {}, [] { return fmCharts; }, {}, {}, {}, 7},
        {Lists, "G/L Account List", {}, [] { return fmAcCharts; }, {}, {}, {}, 5},
        {Lists, "Warehouse", {}, [] { return fmListRpt; },
            {"Select * from RvWarehouse", "Order by Code"}, {}, {}, 1},
        // The stock listings reopen what the main window's commands left: the design's
        // warehouse "0000" at first, then the station's.
        {Lists, "Product", {}, [] { return fmProducts; }, {"Where a.Whouse = :mwhouse"}, {},
            {{"mwhouse", "0000"}}, 0},
        {Lists, "Product", [] { fmProducts->Query1.setParam("mwhouse", "0001"); },
            [] { return fmProducts; }, {}, {}, {{"mwhouse", "0001"}}, 1},
        {Lists, "Stock Status", [] { fmStockStatus->Query1.setParam("mwhouse", "0001"); },
            [] { return fmStockStatus; }, {"Where on_hand<>0"}, {}, {{"mwhouse", "0001"}}, 1},
        {Lists, "Stock History", {}, [] { return fmStockHist; },
            {"Where Inv_Date >= :mfromDate", "And Inv_Date <= :mtoDate",
                "Order By a.Whouse, a.Prod_code,Inv_Date, a.Recno, Inv_No"},
            {"And a.Whouse = :mwhouse"},
            {{"mfromDate", QDate(2023, 3, 1)}, {"mtoDate", QDate(2023, 3, 31)}}, 1},
        // The stock-take lists take the station's warehouse.
        {Lists, "Stock Take Sheets", [] { test::setWarehouse(*dmRivex, "0001"); },
            [] { return fmStockSheets; }, {}, {}, {{"mwhouse", "0001"}}, 1},
        {Lists, "Stock Variances",
            [this] {
                test::setWarehouse(*dmRivex, "0001");
                dialogs->answerNo();
            },
            [] { return fmStockVar; }, {}, {}, {{"mwhouse", "0001"}}, 1},
        {Lists, "Product Labels", {}, [] { return fmStkLabels; }, {"from RvStocks"}, {}, {}, 1},
        {Lists, "Stock Take Listing", [] { test::setWarehouse(*dmRivex, "0001"); },
            [] { return fmCStockTake; }, {"Where a.Whouse = :mwhouse"}, {}, {{"mwhouse", "0001"}},
            1},
        {Analysis, "Ageing", {}, [] { return fmAgeing; },
            {"From RvSales a", "And Transdate >= :mfromdate",
                "Order By Location,a.CustNo,TransDate,Transtime,Transtype"},
            {}, {{"mcurrency", "LOC"}, {"mtodate", QDate(2023, 3, 31)}}, 3},
        {Analysis, "Statement", [this] { f->txtCustomer->setText("C002"); },
            [] { return fmStatement; }, {"And a.CustNo = :mCustNo", "And Transst <> 'PD'"}, {},
            {{"mCustNo", "C002"}, {"mcurr", "LOC"}}, 2},
        {Analysis, "Ledger", [this] { f->ReportSource.setItemIndex(1); }, [] { return fmLedger; },
            {"From RvPurchases a"}, {"And a.CustNo = :mCustNo"}, {{"mcurrency", "LOC"}}, 2},
        {Analysis, "Daily Sales", {}, [] { return fmAbcAnal; },
            {"Join RvItems c On a.Lineno = c.Lineno And a.Transtype = c.Transtype"}, {},
            {{"mtvsp", "A"}, {"mcurrency", "LOC"}}, 2},
        {Analysis, "A-B-C Analysis", {}, [] { return fmAbcAnal; }, {}, {}, {}, 3},
        {Financial, "Trial Balance", {}, [] { return fmTrialBalance; }, {"And Tcurrency = :mtype"},
            {}, {{"mtype", "LOC"}}, 4},
        {Financial, "Account Analysis", [this] { f->txtCustomer->setText("1000"); },
            [] { return fmAnalysis; }, {"And a.AccountNo=:maccount"}, {},
            {{"maccount", "1000"}, {"mtype", "LOC"}}, 5},
        {Financial, "Journal Audit Trail", {}, [] { return fmJournal; }, {}, {},
            {{"mtype", "LOC"}}, 1},
        {Financial, "Profit / Loss Account", {}, [] { return fmProLoss; },
            {"And c.CatCode < '05'"}, {}, {{"mtype", "LOC"}}, 2},
        {Financial, "Balance Sheet", {}, [] { return fmProLoss; }, {"And c.CatCode > '04'"}, {},
            {{"mtype", "LOC"}}, 2},
        {Financial, "Budget", {}, [] { return fmBudgets; }, {}, {}, {}, 2},
        {Management, "Cost Analysis by Inv/Csl", {}, [] { return fmSalesAnal2; },
            {"Order by a.Department,a.Transtype,Transno"}, {"And a.Department = :MsalesEmp"},
            {{"mcurrency", "LOC"}}, 3},
        {Management, "Cost Analysis by Group", [this] { f->txtCustomer->setText("D1"); },
            [] { return fmSalesAnal2; },
            {"And a.Department = :MsalesEmp", "Order by a.Department,GroupA"}, {},
            {{"msalesEmp", "D1"}}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        f->ReportSource.setItemIndex(0);
        f->cbJournal->setChecked(false);
        f->txtCustomer->clear();
        f->TillReports = true;
        if (c.before)
            c.before();
        pickItem(c.tab, c.item);
        ReportWindow *w = c.window();
        ASSERT_EQ(f->CurrentReport(), &w->Report);
        ASSERT_TRUE(w->Query1.active());
        const QStringList sql = lines(w->Query1);
        for (const QString &line : c.has)
            EXPECT_TRUE(sql.contains(line)) << line.toStdString() << "\n"
                                            << w->Query1.sql().toStdString();
        for (const QString &line : c.lacks)
            EXPECT_FALSE(sql.contains(line)) << line.toStdString();
        for (auto it = c.params.cbegin(); it != c.params.cend(); ++it)
            EXPECT_EQ(w->Query1.param(it.key()), it.value()) << it.key().toStdString();
        EXPECT_GE(bodyRows(w->Report), c.rows) << rows(w->Report).join('\n').toStdString();
        // Preview runs the pick again and shows the report.
        dialogs->answerModal(ui::mrCancel);
        f->bbPreviewClick();
        EXPECT_EQ(f->CurrentReport(), &w->Report);
    }
}

TEST_F(EdReportsTest, ItemsWithoutAReportAreDisabled)
{
    const struct
    {
        TfmRepForm::RadioGroup *group;
        QStringList disabled;
    } cases[] = {
        {&f->AuditItems, {"Orders"}},
        {&f->tbLists, {"Stock File"}},
        {&f->tbAnalyse, {"Invoice", "Credit Note", "Control Accounts"}},
        {&f->Financial, {}},
        {&f->Management, {"Fixed Assets Schedule", "Fixed Assets Register"}},
    };
    for (const auto &c : cases)
        for (int i = 0; i < c.group->count(); ++i) {
            SCOPED_TRACE(c.group->item(i).toStdString());
            EXPECT_EQ(c.group->itemEnabled(i), !c.disabled.contains(c.group->item(i)));
        }
}

TEST_F(EdReportsTest, CashSaleTitleFollowsThePayType)
{
    pickItem(Audit, "Cash Sale");
    EXPECT_EQ(fmInvAudit->QRLabel2->caption, "CASH SALE AUDIT TRAIL");
    EXPECT_EQ(f->AuditItemsPopup, f->CashSalemenu);
    f->CashSaleMenuClick(3);
    EXPECT_EQ(f->AuditItems.item(5), "C/Card Sales");
    EXPECT_EQ(fmInvAudit->QRLabel2->caption, "CASH SALE AUDIT TRAIL - C/card Sales");
    EXPECT_EQ(fmInvAudit->Report.title, "cash sale audit trail - c/card sales");
    EXPECT_TRUE(lines(fmInvAudit->Query1).contains("And Paytype = :mpaytype"));
    EXPECT_EQ(fmInvAudit->Query1.param("mpaytype").toInt(), 3);
    // The card sale 5001 only.
    EXPECT_EQ(bandRows(fmInvAudit->Report, "detail").size(), 1);
    // The journal form has no pay-type title nor popup.
    f->cbJournal->setChecked(true);
    f->AuditItemsClick();
    EXPECT_EQ(fmTransJournalRpt->QRLabel2->caption, "CASH SALE AUDIT TRAIL");
    EXPECT_EQ(f->AuditItemsPopup, nullptr);
}

TEST_F(EdReportsTest, TillConditionOnlyAtATillWhilePosting)
{
    const struct
    {
        const char *till;
        bool posting;
        bool condition;
    } cases[] = {{"02", true, true}, {"Z", true, false}, {"02", false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.till);
        test::setTill(*dmRivex, c.till);
        f->TillReports = c.posting;
        pickItem(Audit, "Invoice");
        EXPECT_EQ(lines(fmInvAudit->Query1).contains("And Tillno = :mtillno"), c.condition);
    }
    // A daily sales pick leaves the posting flag clear, so the audit trail after it has none.
    test::setTill(*dmRivex, "02");
    f->TillReports = true;
    pickItem(Analysis, "Daily Sales");
    EXPECT_FALSE(gDetailedReport);
    EXPECT_FALSE(f->TillReports);
    pickItem(Audit, "Invoice");
    EXPECT_FALSE(lines(fmInvAudit->Query1).contains("And Tillno = :mtillno"));
}

TEST_F(EdReportsTest, EmptyCurrencyDropsTheConditionOnlyFromTheFinancialStatements)
{
    f->txtCurrency->clear();
    for (const char *item : {"Trial Balance", "Profit / Loss Account", "Balance Sheet"}) {
        SCOPED_TRACE(item);
        pickItem(Financial, item);
        ReportWindow *w = item == QLatin1String("Trial Balance")
            ? static_cast<ReportWindow *>(fmTrialBalance)
            : fmProLoss;
        EXPECT_TRUE(lines(w->Query1).filter("urrency = :mtype", Qt::CaseInsensitive).isEmpty())
            << w->Query1.sql().toStdString();
    }
    // The statement keeps its condition and the value its parameter had.
    pickItem(Analysis, "Statement");
    EXPECT_TRUE(lines(fmStatement->Query1).contains("And a.TCurrency = :mcurr"));
    EXPECT_EQ(fmStatement->Query1.param("mcurr").toString(), "LOC");
    // The rest compare with the empty code and find nothing.
    pickItem(Analysis, "Ledger");
    EXPECT_EQ(fmLedger->Query1.param("mcurrency").toString(), "");
    EXPECT_TRUE(bandRows(fmLedger->Report, "detail").isEmpty());
    pickItem(Audit, "Invoice");
    EXPECT_EQ(gReportCurrency, "");
    EXPECT_EQ(fmInvAudit->Query1.recordCount(), 0);
}

TEST_F(EdReportsTest, BalanceSheetComputesThePeriodResultFirst)
{
    // Sales 4000 credit 250 in March; a dollar sale of 2 at the rate typed.
    insert("RvGeneral",
        {{"TRANSNO", "9"}, {"TRANSDATE", QDate(2023, 3, 20)}, {"ACCOUNTNO", "4000"},
            {"TRNSAMOUNT", -2.0}, {"TCURRENCY", "USD"}});
    const struct
    {
        const char *currency;
        double result;
    } cases[] = {{"LOC", -250}, {"", -250 - 2 * 100.0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.currency);
        f->txtCurrency->setText(c.currency);
        f->txtrate->setText("100");
        gPeriodResult = 0;
        pickItem(Financial, "Balance Sheet");
        EXPECT_DOUBLE_EQ(gPeriodResult, c.result);
        EXPECT_EQ(gFinReportMode, 2);
        EXPECT_DOUBLE_EQ(gExchangeRate, 100);
        EXPECT_EQ(fmProLoss->QRLabelHeading->caption, "BALANCE SHEET");
        EXPECT_EQ(fmProLoss->QRLabelResult->caption, "Balance Carried Forward ");
    }
    pickItem(Financial, "Profit / Loss Account");
    EXPECT_EQ(gFinReportMode, 1);
    EXPECT_EQ(fmProLoss->Report.title, "Profit & Loss Statement");
}

// A statement without a line says why when it is previewed or printed, not when it is chosen;
// one with lines says nothing.
TEST_F(EdReportsTest, AStatementWithNothingToShowSaysWhy)
{
    f->txtCurrency->setText("LOC");
    f->txtrate->setText("1");
    struct Case
    {
        const char *item, *from, *to;
        bool noRanges, print;
        QString said;
    };
    const Case cases[] = {
        {"Profit / Loss Account", "01/03/2023", "31/03/2023", false, false, {}},
        {"Profit / Loss Account", "01/01/2001", "31/01/2001", false, false,
            "The profit and loss statement has nothing to show: no ledger line from 01/01/2001 "
            "to 31/01/2001 falls in the account ranges of its categories."},
        {"Balance Sheet", "01/03/2023", "31/03/2023", true, true,
            "The balance sheet has nothing to show: the Chart of Accounts has no account range "
            "in its categories (05 and above)."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + c.from);
        dialogs->clear();
        f->txtFromDate->setText(c.from);
        f->txttoDate->setText(c.to);
        if (c.noRanges)
            execute("Delete From RvCatAccounts");
        pickItem(Financial, c.item);
        EXPECT_TRUE(dialogs->messages().isEmpty()) << "nothing is said when it is chosen";
        if (!c.print)
            dialogs->answerModal(ui::mrOk); // the preview
        test::click(c.print ? f->bbPrint : f->bbPreview);
        EXPECT_EQ(dialogs->messages().value(0), c.said);
    }
}

// Lines of a journal not saved are no ledger: the period result leaves them out.
TEST_F(EdReportsTest, AJournalNotSavedIsNotInTheStatements)
{
    abandonedJournal();
    f->txtCurrency->setText("LOC");
    f->txtrate->setText("100");
    gPeriodResult = 0;
    pickItem(Financial, "Balance Sheet");
    EXPECT_DOUBLE_EQ(gPeriodResult, -250);
}

TEST_F(EdReportsTest, ABadDateOrRateStopsThePickAndKeepsTheLastGoodOne)
{
    pickItem(Analysis, "Statement");
    const QString sql = fmStatement->Query1.sql();
    const struct
    {
        const char *from, *rate;
        int tab;
        const char *item;
        const char *message;
    } cases[] = {
        {"31/02/2023", "76.00", Analysis, "Ledger", "'31/02/2023' is not a valid date"},
        {"01/03/2023", "7x", Financial, "Profit / Loss Account",
            "'7x' is not a valid floating point value"},
        {"soon", "76.00", Management, "Cost Analysis by Group", "'soon' is not a valid date"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        f->txtFromDate->setText(c.from);
        f->txtrate->setText(c.rate);
        const bool byInvoice = gCostByInvoice = true;
        ui::handled([&] { pickItem(c.tab, c.item); });
        EXPECT_EQ(dialogs->messages().last(), c.message);
        EXPECT_EQ(f->CurrentReport(), &fmStatement->Report);
        EXPECT_TRUE(fmStatement->Query1.active());
        EXPECT_EQ(fmStatement->Query1.sql(), sql);
        EXPECT_EQ(gCostByInvoice, byInvoice);
        // A tab change to the item's tab runs its first item, which fails the same way; the
        // statement is set current again for the next case.
        f->PageControl1->setCurrentIndex(Analysis);
        f->txtFromDate->setText("01/03/2023");
        f->txtrate->setText("76.00");
        pickItem(Analysis, "Statement");
    }
}

TEST_F(EdReportsTest, PreviewAndPrintRerunThePickWithTheirExceptions)
{
    // Management: Print runs what was picked; Preview picks the new dates up.
    pickItem(Management, "Cost Analysis by Inv/Csl");
    f->txtFromDate->setText("02/03/2023");
    f->bbPrintClick();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed.back(), &fmSalesAnal2->Report);
    EXPECT_EQ(fmSalesAnal2->Query1.param("mfromDate").toDate(), QDate(2023, 3, 1));
    dialogs->answerModal(ui::mrCancel);
    f->bbPreviewClick();
    EXPECT_EQ(fmSalesAnal2->Query1.param("mfromDate").toDate(), QDate(2023, 3, 2));

    // Financial: Print does not re-run the account analysis, but does the trial balance.
    pickItem(Financial, "Account Analysis");
    f->txtFromDate->setText("05/03/2023");
    f->bbPrintClick();
    EXPECT_EQ(fmAnalysis->Query1.param("mfromdate").toDate(), QDate(2023, 3, 2));
    pickItem(Financial, "Trial Balance");
    f->txtFromDate->setText("06/03/2023");
    f->bbPrintClick();
    EXPECT_EQ(fmTrialBalance->Query1.param("mfromDate").toDate(), QDate(2023, 3, 6));
    EXPECT_EQ(printed.size(), 3u);
}

TEST_F(EdReportsTest, ABusyReportGivesItsMessageAndRunsNothing)
{
    pickItem(Lists, "Customer");
    auto running = fmCustomersRpt->Report.layout();
    ASSERT_FALSE(fmCustomersRpt->Report.available());
    f->bbPreviewClick(); // no modal window scripted: none may open
    f->bbPrintClick();
    EXPECT_EQ(dialogs->messages(),
        QStringList(2, QStringLiteral("Report not available ..... Try againd later")));
    EXPECT_TRUE(printed.empty());
    EXPECT_TRUE(fmCustomersRpt->Query1.active());
}

TEST_F(EdReportsTest, StockUpdateAsksThenTheCompanyPassword)
{
    companyPassword("SECRET");
    const struct
    {
        bool yes;
        const char *password; // null: not asked
        bool update;
        QStringList messages;
    } cases[] = {
        {false, nullptr, false, {}},
        {true, "WRONG", false, {"You do not have Enough Access Rights for this Option !!"}},
        {true, "SECRET", true, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.yes);
        gStockTakeUpdate = !c.update;
        const int logRows = count("RvLogFile");
        const int shown = int(dialogs->messages().size());
        const int questions = stockQuestions();
        if (c.yes)
            dialogs->answerYes();
        else
            dialogs->answerNo();
        if (c.password)
            typed(c.password);
        TfmRepForm::AskStockUpdate();
        EXPECT_EQ(gStockTakeUpdate, c.update);
        EXPECT_EQ(count("RvLogFile"), logRows + (c.update ? 1 : 0));
        EXPECT_EQ(dialogs->messages().mid(shown), c.messages);
        EXPECT_EQ(dialogs->pendingAnswers(), 0);
        EXPECT_EQ(stockQuestions(), questions + 1);
    }
}

// The variance pick asks once and Preview runs what it configured; Print picks again and asks
// again. A refused password leaves the report configured and its runs post nothing; the
// confirmed update posts on the next run only.
TEST_F(EdReportsTest, StockVariancesAskAtThePickAndOnPrint)
{
    companyPassword("SECRET");
    test::setWarehouse(*dmRivex, "0001");

    dialogs->answerYes();
    typed("WRONG");
    pickItem(Lists, "Stock Variances");
    EXPECT_EQ(stockQuestions(), 1);
    EXPECT_EQ(dialogs->lastMessage(), "You do not have Enough Access Rights for this Option !!");
    EXPECT_FALSE(gStockTakeUpdate);
    ASSERT_EQ(f->CurrentReport(), &fmStockVar->Report);
    EXPECT_TRUE(fmStockVar->Query1.active());
    dialogs->answerModal(ui::mrCancel);
    f->bbPreviewClick();
    EXPECT_EQ(stockQuestions(), 1);
    EXPECT_EQ(bandRows(fmStockVar->Report, "summary"), QStringList {"Total Variance|15.00"});
    EXPECT_EQ(count("RvStockTake"), 1);
    EXPECT_EQ(count("RvTrans"), 0);

    dialogs->answerYes();
    typed("SECRET");
    f->bbPrintClick();
    EXPECT_EQ(stockQuestions(), 2);
    EXPECT_EQ(dialogs->pendingAnswers(), 0);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed.back(), &fmStockVar->Report);
    EXPECT_TRUE(gStockTakeUpdate);
    // The run posts the variance once and empties the counts; Preview afterwards asks nothing
    // and posts nothing more.
    rows(fmStockVar->Report);
    EXPECT_FALSE(gStockTakeUpdate);
    EXPECT_EQ(count("RvStockTake"), 0);
    const int posted = count("RvTrans");
    EXPECT_EQ(posted, 1);
    dialogs->answerModal(ui::mrCancel);
    f->bbPreviewClick();
    EXPECT_EQ(stockQuestions(), 2);
    EXPECT_EQ(count("RvTrans"), posted);
}

// Picked at a station whose warehouse holds a product without a count, the variances' update
// question says that the update would set it to 0.
TEST_F(EdReportsTest, TheStockUpdateQuestionSaysHowManyProductsHaveNoCount)
{
    test::setWarehouse(*dmRivex, "0001");
    insert("RvStocks",
        {{"PROD_CODE", "P2"}, {"WHOUSE", "0001"}, {"PROD_NAME", "Sugar"}, {"ON_HAND", 4.0},
            {"PRODUCT", false}});
    dialogs->answerNo();
    pickItem(Lists, "Stock Variances");
    EXPECT_EQ(dialogs->shown().back().text,
        "Do you wish to update Stock with Physical Value ?\r\r1 product(s) of the warehouse "
        "have no count and will be set to 0.");
    EXPECT_FALSE(gStockTakeUpdate);
    EXPECT_EQ(count("RvTrans"), 0);
}

TEST_F(EdReportsTest, TabsRunTheirFirstItemAndEnableTheSource)
{
    const struct
    {
        int tab;
        ReportWindow *(*window)();
        bool source;
    } cases[] = {
        {Lists, []() -> ReportWindow * { return fmCustomersRpt; }, false},
        {Analysis, []() -> ReportWindow * { return fmAgeing; }, true},
        {Financial, []() -> ReportWindow * { return fmTrialBalance; }, false},
        {Audit, []() -> ReportWindow * { return fmInvAudit; }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tab);
        f->PageControl1->setCurrentIndex(c.tab);
        EXPECT_EQ(f->CurrentReport(), &c.window()->Report);
        EXPECT_EQ(f->ReportSource.box->isEnabled(), c.source);
    }
    // The management tab changes nothing until an item is picked.
    f->PageControl1->setCurrentIndex(Management);
    EXPECT_EQ(f->CurrentReport(), &fmInvAudit->Report);
}

// Shown on a 1024 by 768 screen, the launcher is wide enough for every tab caption: each tab
// lies whole within the tab bar, as wide as its caption, with no scroll arrows.
TEST_F(EdReportsTest, EveryTabCaptionIsReadable)
{
    bool shown = false;
    dialogs->answerModal(ui::mrCancel, [&](QDialog &d) {
        d.show();
        QCoreApplication::processEvents();
        shown = true;
        QTabBar *bar = f->PageControl1->tabBar();
        EXPECT_LE(d.frameGeometry().width(), 1024);
        EXPECT_LE(d.frameGeometry().height(), 768);
        for (int i = 0; i < bar->count(); ++i) {
            SCOPED_TRACE(bar->tabText(i).toStdString());
            const QRect tab = bar->tabRect(i);
            EXPECT_GE(tab.left(), 0);
            EXPECT_LE(tab.right(), bar->width() - 1);
            EXPECT_GE(tab.width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i)));
        }
        d.reject();
    });
    sbA11Click();
    EXPECT_TRUE(shown);
}

TEST_F(EdReportsTest, ShowingAndClosingSetTheirFlags)
{
    gCostByInvoice = false;
    f->TillReports = false;
    dialogs->answerModal(ui::mrCancel, [](QDialog &d) {
        d.show();
        EXPECT_TRUE(gCostByInvoice);
        d.reject();
    });
    sbA11Click();
    EXPECT_TRUE(f->TillReports);
    // F2 in the end date asks the "As At" text; cancelled, it is empty.
    dialogs->answerText("31 March 2023");
    f->txttoDateKeyDown(113);
    EXPECT_EQ(gAsAtDateText, "31 March 2023");
    dialogs->answerCancel();
    f->txttoDateKeyDown(113);
    EXPECT_EQ(gAsAtDateText, "");
    // A date edit that holds no date gives the conversion error and no picker.
    f->txtFromDate->setText("1/13/2023");
    ui::handled([this] { f->txtFromDateDblClick(); });
    EXPECT_EQ(dialogs->lastMessage(), "'1/13/2023' is not a valid date");
}

// The launcher, created after the main window, leaves the detail switch as the main window's
// popup set it.
TEST_F(EdReportsTest, TheLauncherLeavesTheDetailSwitchAsItWasSet)
{
    for (const bool detailed : {true, false}) {
        gDetailedReport = detailed;
        TfmRepForm launcher;
        EXPECT_EQ(gDetailedReport, detailed);
    }
}

// The report type the launcher shows is the one its reports print, whatever another window
// left in the detail switch (the main window sets it at the login): a statement shown as
// "Summary" prints what is open, and the journal audit trail's summary only the references
// that do not balance. Once the launcher closes, the switch is the other window's again.
TEST_F(EdReportsTest, TheReportTypeShownIsTheOnePrinted)
{
    struct Case
    {
        int tab;
        const char *item, *customer, *to;
        report::Report *report;
        const char *band;
        QStringList expected;
    };
    const Case cases[] = {
        // C002: invoice 452.40, paid 300.00 by a receipt allocated in full; credit note 116.00.
        {Analysis, "Statement", "c002", "31/03/2023", &fmStatement->Report, "groupFooter",
            {"Over 90 Days|152.40|60 Days|0.00|30 Days|-116.00|Current|0.00|Balance|36.40"}},
        // Reference 2 of April does not balance; the four of March do.
        {Financial, "Journal Audit Trail", "", "30/04/2023", &fmJournal->Report, "groupFooter",
            {"2|100.00|90.00"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        gDetailedReport = true;
        QStringList printed;
        dialogs->answerModal(ui::mrCancel, [&](QDialog &d) {
            auto &form = dynamic_cast<TfmRepForm &>(d);
            test::showActive(form);
            QTabBar *tabs = form.PageControl1->tabBar();
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(c.tab).center());
            clickItem(*(c.tab == Analysis ? &form.tbAnalyse : &form.Financial), c.item);
            ASSERT_EQ(form.RepType.itemIndex(), 0); // "Summary"
            if (*c.customer) {
                test::click(form.txtCustomer);
                test::typeInto(form.txtCustomer, c.customer);
            }
            test::click(form.txttoDate);
            QTest::keyClick(form.txttoDate, Qt::Key_A, Qt::ControlModifier);
            test::typeInto(form.txttoDate, c.to);
            dialogs->answerModal(ui::mrCancel); // the preview, closed
            test::click(form.bbPreview);
            printed = bandRows(*c.report, c.band);
            test::click(form.bbClose);
        });
        sbA11Click();
        EXPECT_EQ(printed, c.expected);
        EXPECT_TRUE(gDetailedReport);
    }
    EXPECT_TRUE(dialogs->faults().isEmpty()) << dialogs->faults().join('\n').toStdString();
}

// Another till sells while the launcher stands open on any report it was set to: a pick reads
// its rows and keeps no read of the data directory open while it waits for Preview.
TEST_F(EdReportsTest, AnotherTillSellsWhileAnyReportStandsPicked)
{
    QStringList picked;
    dialogs->answerModal(ui::mrCancel, [&](QDialog &d) {
        auto &form = dynamic_cast<TfmRepForm &>(d);
        test::showActive(form);
        TfmRepForm::RadioGroup *groups[] = {
            &form.AuditItems, &form.tbLists, &form.tbAnalyse, &form.Financial, &form.Management};
        QTabBar *tabs = form.PageControl1->tabBar();
        for (int tab = Audit; tab <= Management && !HasFailure(); ++tab) {
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
            const TfmRepForm::RadioGroup &g = *groups[tab];
            for (int i = 0; i < g.count() && !HasFailure(); ++i) {
                if (!g.group->button(i)->isEnabled())
                    continue;
                const QString item = g.item(i);
                SCOPED_TRACE(item.toStdString());
                if (item == "Stock Variances")
                    dialogs->answerNo(); // no stock update
                clickItem(g, item);
                picked << item;
                // Till 02's sale: a write of its own, on its own connection.
                test::execElsewhere(dataDir,
                    "Begin Immediate; Insert Into RvSales (TRANSTYPE, TRANSNO) Values ('CSL', "
                    "'T02'); Delete From RvSales Where TRANSNO = 'T02'; Commit");
            }
        }
        test::click(form.bbClose);
    });
    sbA11Click();
    EXPECT_TRUE(dialogs->faults().isEmpty()) << dialogs->faults().join('\n').toStdString();
    EXPECT_GE(picked.size(), 25) << picked.join('|').toStdString();
}

// Before any stock command of the main window ran, the stock-take lists cover the station's
// warehouse, not the design's "0000".
TEST_F(EdReportsTest, StockTakeListsCoverTheStationsWarehouseFromTheStart)
{
    test::setWarehouse(*dmRivex, "0001");
    const std::pair<const char *, ReportWindow *> lists[] = {{"Stock Take Sheets", fmStockSheets},
        {"Stock Take Listing", fmCStockTake}, {"Stock Variances", fmStockVar}};
    for (const auto &[item, window] : lists) {
        SCOPED_TRACE(item);
        if (window == fmStockVar)
            dialogs->answerNo(); // no stock update
        pickItem(Lists, item);
        ASSERT_EQ(f->CurrentReport(), &window->Report);
        EXPECT_EQ(window->Query1.param("mwhouse").toString(), "0001");
        EXPECT_EQ(window->Query1.recordCount(), 1); // P1's count in 0001
    }
}

} // namespace
