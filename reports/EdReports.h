#pragma once

// The accounting reports dialog and the launcher's current report: the one slot through which
// the launcher, the main window's report commands and the product window run their reports. A
// caller configures a report window, hands its report to SetReport and then prints or previews
// CurrentReport.
//
// In the dialog the user picks one report in one of five tabs; every pick rewrites the query
// text and parameters of one report window, opens its query and makes its report current;
// Preview and Print re-run the pick (with a few exceptions) and run the current report.
//
// Invariants: every value typed into the dialog reaches a query as a bound parameter; a pick
// converts every date and rate it needs before it closes or rewrites any query, so a pick that
// fails on a bad input leaves the last good pick intact; items without a report window are
// disabled and configure nothing.

#include "platform/ui/RadioGroup.h"

#include <QDialog>

#include <functional>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;

namespace report {
class Report;
}

class TfmRepForm : public QDialog
{
    Q_OBJECT

public:
    explicit TfmRepForm(QWidget *parent = nullptr);
    ~TfmRepForm() override;

    // Makes the report the current report; what it had to say of its emptiness goes with the
    // report it was said of.
    void SetReport(report::Report &report)
    {
        m_current = &report;
        m_emptyReason.clear();
    }
    // The current report; null until a report was set.
    report::Report *CurrentReport() const { return m_current; }

    // The reports are the till's: the debtors audit by till and pay type, the audit trail by
    // sales person and the analysis by shift. A "Daily Sales" pick clears it for the rest of
    // the showing; closing sets it again.
    bool TillReports = true;
    // The stock documents' type the audit trail lists ("GRA", "ISS", "TRN").
    QString AuditType;

    using RadioGroup = ui::RadioGroup;

    QLabel *lblHeading;
    QTabWidget *PageControl1;
    QWidget *tbAudit, *tbList, *tbAnalysis, *tbFinancial, *tbManagement;
    RadioGroup AuditItems, tbLists, tbAnalyse, Financial, Management;
    RadioGroup ReportSource; // "Debtors", "Creditors", "Cashbook", ...
    RadioGroup RepType; // "Summary", "Detailed"
    QLineEdit *txtFromDate, *txttoDate, *txtCurrency, *txtCustomer, *txtrate;
    QLabel *Label6;
    QCheckBox *cbJournal;
    QPushButton *bbPreview, *bbPrint, *bbClose;
    QMenu *CashSalemenu, *TransMenu, *popAgeing;
    // The popup menu attached to each of the first three groups, or null.
    QMenu *AuditItemsPopup = nullptr, *tbListsPopup = nullptr, *tbAnalysePopup = nullptr;

    // How Print prints the current report (tests replace it).
    std::function<void(report::Report &)> PrintReport;

    void FormActivate();
    bool FormCloseQuery();
    void PageControl1Change();
    void AuditItemsClick();
    void tbListsClick();
    void tbAnalyseClick();
    void FinancialClick();
    void ManagementClick();
    void CashSaleMenuClick(int payType); // "0 - All" ... "5 - Credit Sales"
    void TransMenuClick(int item); // 2 goods received, 3 issues, 4 transfers
    void popAgeingClick(bool bySalesman);
    void RepTypeClick();
    void txtFromDateDblClick();
    void txttoDateDblClick();
    void txttoDateKeyDown(int key);
    void bbPreviewClick();
    void bbPrintClick();
    void bbCloseClick();

    // The stock update question of the stock variance pick: gStockTakeUpdate is set only when
    // the user answers Yes and gives the company password (the accepted entry is logged).
    static void AskStockUpdate();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    enum Tab { Audit, Lists, Analysis, FinancialTab, ManagementTab };
    struct Pick; // what a pick reads from the dialog, converted
    using Configure = void (TfmRepForm::*)();
    // A pick of a tab: the item's design text and what configures it. Items without a row
    // have no report window and stay disabled.
    struct Item
    {
        const char *text;
        Configure configure;
    };

    void FormCreate();
    void runTab(int tab);
    void runClick(
        const RadioGroup &group, const QStringList &design, const std::vector<Item> &items);
    bool rerun(bool print) const;
    // Re-runs the pick as Preview or Print does; false, with the message, when the current
    // report is busy or missing.
    bool readyToRun(bool print);
    Pick pick(bool dates, bool rate = false) const;
    // The design text of the selected item (item texts change with the popup menus).
    static QString selected(const RadioGroup &group, const QStringList &design);
    static void enableItems(
        RadioGroup &group, const QStringList &design, const std::vector<Item> &items);

    // Audit Trails.
    void auditDocuments();
    void auditTransactions();
    // Lists.
    void listCustomers();
    void listSuppliers();
    void listBanks();
    void listCharts();
    void listAccounts();
    void listWarehouses();
    template<auto *Window> void reopenList();
    template<auto *Window> void reopenStockTakeList();
    void listStockHistory();
    void listStockVariances();
    // Analysis.
    void ageing();
    void statement();
    void ledger();
    void dailySales();
    void abcAnalysis();
    void salesAnalysis(bool daily);
    // Financial.
    void trialBalance();
    void accountAnalysis();
    void journal();
    void profitLoss();
    void balanceSheet();
    void budget();
    void statementOfAccounts(int mode);
    // Management.
    void costByInvoice();
    void costByGroup();
    void costAnalysis(const Pick &p);

    static const std::vector<Item> &auditItems();
    static const std::vector<Item> &listItems();
    static const std::vector<Item> &analysisItems();
    static const std::vector<Item> &financialItems();
    static const std::vector<Item> &managementItems();

    bool debtors() const;
    // The switches the report windows read while they print (detail, ageing by salesman, cash
    // sales' pay type) set from what this dialog shows, right before its report runs; what
    // they were before it was shown is theirs again when it closes.
    void applyChoices() const;
    struct Switches
    {
        bool detailed;
        int ageBySalesman;
        int cashSalePayType;
    };
    std::optional<Switches> m_before;
    bool m_ageBySalesman = false; // the ageing popup's choice
    int m_cashSalePayType = 0; // the cash sale popup's choice, 0 all
    // Told before the current report is previewed or printed: why it has nothing to show.
    void tellWhyEmpty() const;
    report::Report *m_current = nullptr;
    QString m_emptyReason;
};

extern TfmRepForm *fmRepForm;

// The accounting menu's "Reports": shows the launcher modally.
void sbA11Click();
