#include "reports/EdReports.h"

#include "data/Routines.h"
#include "data/VarGlobal.h"
#include "platform/db/Error.h"
#include "platform/report/Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbFormat.h"
#include "platform/ui/UpperCaseValidator.h"
#include "pos/BrDateForm.h"
#include "pos/PasswordGate.h"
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

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

TfmRepForm *fmRepForm = nullptr;

namespace {

const QStringList AuditDesign = {QStringLiteral("Invoice"), QStringLiteral("Credit Note"),
    QStringLiteral("Journal"), QStringLiteral("Receipt"), QStringLiteral("Payment"),
    QStringLiteral("Cash Sale"), QStringLiteral("Transaction"), QStringLiteral("Orders")};
const QStringList ListsDesign = {QStringLiteral("Customer"), QStringLiteral("Supplier"),
    QStringLiteral("Bank"), QStringLiteral("Product"), QStringLiteral("Chart of Accounts"),
    QStringLiteral("G/L Account List"), QStringLiteral("Stock Status"),
    QStringLiteral("Stock File"), QStringLiteral("Stock History"),
    QStringLiteral("Stock Take Sheets"), QStringLiteral("Stock Variances"),
    QStringLiteral("Product Labels"), QStringLiteral("Stock Take Listing"),
    QStringLiteral("Warehouse")};
const QStringList AnalysisDesign
    = {QStringLiteral("Ageing"), QStringLiteral("Statement"), QStringLiteral("Ledger"),
        QStringLiteral("Invoice"), QStringLiteral("Credit Note"), QStringLiteral("Daily Sales"),
        QStringLiteral("Control Accounts"), QStringLiteral("A-B-C Analysis")};
const QStringList FinancialDesign
    = {QStringLiteral("Trial Balance"), QStringLiteral("Account Analysis"),
        QStringLiteral("Journal Audit Trail"), QStringLiteral("Profit / Loss Account"),
        QStringLiteral("Balance Sheet"), QStringLiteral("Budget")};
const QStringList ManagementDesign
    = {QStringLiteral("Cost Analysis by Inv/Csl"), QStringLiteral("Cost Analysis by Group"),
        QStringLiteral("Fixed Assets Schedule"), QStringLiteral("Fixed Assets Register")};

enum Source { Debtors, Creditors, Cashbook };

// A date typed into the dialog; anything else is the conversion error.
QDate strToDate(const QString &text)
{
    const QDate d = QDate::fromString(text.trimmed(), ui::Application::shortDateFormat());
    if (!d.isValid())
        throw db::Error(QStringLiteral("'%1' is not a valid date").arg(text));
    return d;
}

template<typename T> T &created(T *window)
{
    if (!window)
        throw db::Error(QStringLiteral("The report windows are not created"));
    return *window;
}

void setLines(db::Query &query, const QStringList &lines)
{
    query.close();
    query.setSql(lines.join(u'\n'));
}

void reopen(db::Query &query)
{
    query.close();
    query.open();
}

// A stock-take list that covers one warehouse covers the station's, as the main window's stock
// commands set it; one they left without the condition (till "Z") covers every warehouse.
void stationWarehouse(db::Query &query)
{
    if (query.paramNames().contains(QStringLiteral("mwhouse"), Qt::CaseInsensitive))
        query.setParam(QStringLiteral("mwhouse"), gWarehouse);
}

} // namespace

// ---- the items and what configures them -------------------------------------------------------

const std::vector<TfmRepForm::Item> &TfmRepForm::auditItems()
{
    static const std::vector<Item> items
        = {{"Invoice", &TfmRepForm::auditDocuments}, {"Credit Note", &TfmRepForm::auditDocuments},
            {"Journal", &TfmRepForm::auditDocuments}, {"Receipt", &TfmRepForm::auditDocuments},
            {"Payment", &TfmRepForm::auditDocuments}, {"Cash Sale", &TfmRepForm::auditDocuments},
            {"Transaction", &TfmRepForm::auditTransactions}};
    return items;
}

const std::vector<TfmRepForm::Item> &TfmRepForm::listItems()
{
    static const std::vector<Item> items
        = {{"Customer", &TfmRepForm::listCustomers}, {"Supplier", &TfmRepForm::listSuppliers},
            {"Bank", &TfmRepForm::listBanks}, {"Chart of Accounts", &TfmRepForm::listCharts},
            {"G/L Account List", &TfmRepForm::listAccounts},
            {"Warehouse", &TfmRepForm::listWarehouses},
            {"Product", &TfmRepForm::reopenList<&fmProducts>},
            {"Stock Status", &TfmRepForm::reopenList<&fmStockStatus>},
            {"Stock History", &TfmRepForm::listStockHistory},
            {"Stock Take Sheets", &TfmRepForm::reopenStockTakeList<&fmStockSheets>},
            {"Stock Variances", &TfmRepForm::listStockVariances},
            {"Product Labels", &TfmRepForm::reopenList<&fmStkLabels>},
            {"Stock Take Listing", &TfmRepForm::reopenStockTakeList<&fmCStockTake>}};
    return items;
}

const std::vector<TfmRepForm::Item> &TfmRepForm::analysisItems()
{
    static const std::vector<Item> items = {{"Ageing", &TfmRepForm::ageing},
        {"Statement", &TfmRepForm::statement}, {"Ledger", &TfmRepForm::ledger},
        {"Daily Sales", &TfmRepForm::dailySales}, {"A-B-C Analysis", &TfmRepForm::abcAnalysis}};
    return items;
}

const std::vector<TfmRepForm::Item> &TfmRepForm::financialItems()
{
    static const std::vector<Item> items = {{"Trial Balance", &TfmRepForm::trialBalance},
        {"Account Analysis", &TfmRepForm::accountAnalysis},
        {"Journal Audit Trail", &TfmRepForm::journal},
        {"Profit / Loss Account", &TfmRepForm::profitLoss},
        {"Balance Sheet", &TfmRepForm::balanceSheet}, {"Budget", &TfmRepForm::budget}};
    return items;
}

const std::vector<TfmRepForm::Item> &TfmRepForm::managementItems()
{
    static const std::vector<Item> items
        = {{"Cost Analysis by Inv/Csl", &TfmRepForm::costByInvoice},
            {"Cost Analysis by Group", &TfmRepForm::costByGroup}};
    return items;
}

// ---- the dialog -----------------------------------------------------------------------------

struct TfmRepForm::Pick
{
    QDate from, to;
    double rate = 0;
    QString currency; // as typed
    QString code; // customer, bank, warehouse, account or department code; empty: none
};

TfmRepForm::TfmRepForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmRepForm"));
    const QString caption = QStringLiteral("Rivex 6.02 - Accounting Reports");
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    PrintReport = [](report::Report &r) { r.print(); };

    auto *layout = new QVBoxLayout(this);
    lblHeading = new QLabel(caption, this);
    QFont bold = lblHeading->font();
    bold.setBold(true);
    bold.setPointSize(14);
    lblHeading->setFont(bold);
    lblHeading->setAlignment(Qt::AlignCenter);
    layout->addWidget(lblHeading);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    const auto tab = [this](const char *name, const QString &title, RadioGroup &group,
                         const char *groupName, const QStringList &items, int columns) {
        auto *page = new QWidget(PageControl1);
        page->setObjectName(QLatin1String(name));
        group = ui::makeRadioGroup(page, groupName, {}, items, columns);
        (new QVBoxLayout(page))->addWidget(group.box);
        PageControl1->addTab(page, title);
        return page;
    };
    tbAudit
        = tab("tbAudit", QStringLiteral("Audit Trails"), AuditItems, "AuditItems", AuditDesign, 2);
    tbList = tab("tbList", QStringLiteral("Lists"), tbLists, "tbLists", ListsDesign, 2);
    tbAnalysis
        = tab("tbAnalysis", QStringLiteral("Analysis"), tbAnalyse, "tbAnalyse", AnalysisDesign, 2);
    tbFinancial = tab(
        "tbFinancial", QStringLiteral("Financial"), Financial, "Financial", FinancialDesign, 1);
    tbManagement = tab("tbManagement", QStringLiteral("Management"), Management, "Management",
        ManagementDesign, 1);
    layout->addWidget(PageControl1);
    enableItems(AuditItems, AuditDesign, auditItems());
    enableItems(tbLists, ListsDesign, listItems());
    enableItems(tbAnalyse, AnalysisDesign, analysisItems());
    enableItems(Financial, FinancialDesign, financialItems());
    enableItems(Management, ManagementDesign, managementItems());

    ReportSource = ui::makeRadioGroup(this, "ReportSource", QStringLiteral("Select Report Source"),
        {QStringLiteral("Debtors"), QStringLiteral("Creditors"), QStringLiteral("Cashbook"),
            QStringLiteral("Inventory"), QStringLiteral("General Ledger"),
            QStringLiteral("Custom")},
        2);
    RepType = ui::makeRadioGroup(this, "RepType", QStringLiteral("Report Type"),
        {QStringLiteral("Summary"), QStringLiteral("Detailed")});
    RepType.setItemIndex(0);
    auto *choices = new QHBoxLayout;
    choices->addWidget(ReportSource.box);
    choices->addWidget(RepType.box);
    layout->addLayout(choices);

    auto *fields = new QGridLayout;
    const auto edit = [this, fields](const char *name, const QString &label, int row, int col) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        auto *l = new QLabel(label, this);
        fields->addWidget(l, row, col * 2);
        fields->addWidget(e, row, col * 2 + 1);
        return std::pair {e, l};
    };
    txtFromDate = edit("txtFromDate", QStringLiteral("From"), 0, 0).first;
    txttoDate = edit("txttoDate", QStringLiteral("To"), 0, 1).first;
    txtCurrency = edit("txtCurrency", QStringLiteral("Currency"), 1, 0).first;
    txtCurrency->setValidator(new UpperCaseValidator(txtCurrency));
    std::tie(txtCustomer, Label6) = edit("txtCustomer", QStringLiteral("Customer Code"), 1, 1);
    Label6->setObjectName(QStringLiteral("Label6"));
    txtCustomer->setValidator(new UpperCaseValidator(txtCustomer));
    txtrate = edit("txtrate", QStringLiteral("Rate"), 2, 0).first;
    txtrate->setText(QStringLiteral("76.00"));
    cbJournal = new QCheckBox(QStringLiteral("Journal Report"), this);
    cbJournal->setObjectName(QStringLiteral("cbJournal"));
    fields->addWidget(cbJournal, 2, 3);
    layout->addLayout(fields);

    auto *buttons = new QHBoxLayout;
    bbPreview = new QPushButton(QStringLiteral("Pre&view"), this);
    bbPrint = new QPushButton(QStringLiteral("&Print"), this);
    bbClose = new QPushButton(QStringLiteral("Close"), this);
    buttons->addStretch();
    for (QPushButton *b : {bbPreview, bbPrint, bbClose})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    CashSalemenu = new QMenu(this);
    const char *payTypes[]
        = {"0 - All", "1 - Cash", "2 - Cheque", "3 - C/Card", "4 - Voucher", "5 - Credit Sales"};
    for (int i = 0; i < 6; ++i)
        connect(CashSalemenu->addAction(QLatin1String(payTypes[i])), &QAction::triggered, this,
            [this, i] { ui::handled([&] { CashSaleMenuClick(i); }); });
    TransMenu = new QMenu(this);
    const char *transactions[] = {"&Production", "&Adjustments", "&Goods Received", "&Issues",
        "&Transferes", "&Returns Inward", "Returns &Outward"};
    for (int i = 0; i < 7; ++i) {
        QAction *a = TransMenu->addAction(QLatin1String(transactions[i]));
        a->setEnabled(i >= 2 && i <= 4);
        connect(
            a, &QAction::triggered, this, [this, i] { ui::handled([&] { TransMenuClick(i); }); });
    }
    popAgeing = new QMenu(this);
    connect(popAgeing->addAction(QStringLiteral("By Category")), &QAction::triggered, this,
        [this] { ui::handled([&] { popAgeingClick(false); }); });
    connect(popAgeing->addAction(QStringLiteral("By Salesman")), &QAction::triggered, this,
        [this] { ui::handled([&] { popAgeingClick(true); }); });

    // Each group's popup menu, when one is attached, opens on a right click.
    const auto popupOn = [this](RadioGroup &group, QMenu *TfmRepForm::*popup) {
        group.box->setContextMenuPolicy(Qt::CustomContextMenu);
        for (QAbstractButton *b : group.group->buttons())
            b->setContextMenuPolicy(Qt::NoContextMenu);
        connect(group.box, &QWidget::customContextMenuRequested, this,
            [this, box = group.box, popup](const QPoint &at) {
                if (QMenu *menu = this->*popup)
                    menu->popup(box->mapToGlobal(at));
            });
    };
    popupOn(AuditItems, &TfmRepForm::AuditItemsPopup);
    popupOn(tbLists, &TfmRepForm::tbListsPopup);
    popupOn(tbAnalyse, &TfmRepForm::tbAnalysePopup);

    const auto clicked = [this](RadioGroup &group, void (TfmRepForm::*handler)()) {
        connect(group.group, &QButtonGroup::idClicked, this,
            [this, handler](int) { ui::handled([&] { (this->*handler)(); }); });
    };
    clicked(AuditItems, &TfmRepForm::AuditItemsClick);
    clicked(tbLists, &TfmRepForm::tbListsClick);
    clicked(tbAnalyse, &TfmRepForm::tbAnalyseClick);
    clicked(Financial, &TfmRepForm::FinancialClick);
    clicked(Management, &TfmRepForm::ManagementClick);
    clicked(RepType, &TfmRepForm::RepTypeClick);
    connect(PageControl1, &QTabWidget::currentChanged, this,
        [this](int) { ui::handled([&] { PageControl1Change(); }); });
    const auto onClick = [this](QPushButton *b, void (TfmRepForm::*handler)()) {
        connect(b, &QPushButton::clicked, this,
            [this, handler] { ui::handled([&] { (this->*handler)(); }); });
    };
    onClick(bbPreview, &TfmRepForm::bbPreviewClick);
    onClick(bbPrint, &TfmRepForm::bbPrintClick);
    onClick(bbClose, &TfmRepForm::bbCloseClick);
    for (QLineEdit *e : {txtFromDate, txttoDate})
        e->installEventFilter(this);

    FormCreate();
}

TfmRepForm::~TfmRepForm() = default;

bool TfmRepForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick && watched == txtFromDate) {
        ui::handled([this] { txtFromDateDblClick(); });
        return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick && watched == txttoDate) {
        ui::handled([this] { txttoDateDblClick(); });
        return true;
    }
    if (event->type() == QEvent::KeyPress && watched == txttoDate
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F2) {
        ui::handled([this] { txttoDateKeyDown(113); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfmRepForm::FormCreate()
{
    PageControl1->blockSignals(true);
    PageControl1->setCurrentIndex(Audit);
    PageControl1->blockSignals(false);
    ReportSource.setItemIndex(0);
    AuditItems.setItemIndex(0);
    const QDate today = QDate::currentDate();
    txtFromDate->setText(ui::Application::dateToStr(today.addDays(-30)));
    txttoDate->setText(ui::Application::dateToStr(today));
    txtCurrency->setText(QStringLiteral("LOC"));
    txtCustomer->setVisible(false);
    Label6->setVisible(false);
    gAgeBySalesman = false;
    gCashSalePayType = 0;
    // gDetailedReport stays as the main window's popup or the report type last set it.
    // The report windows are created after the launcher when the program starts; the first
    // showing configures the invoice audit trail then.
    if (fmInvAudit)
        AuditItemsClick();
}

void TfmRepForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui::handled([this] {
        if (!m_current && fmInvAudit)
            AuditItemsClick();
        FormActivate();
    });
}

void TfmRepForm::done(int result)
{
    FormCloseQuery();
    QDialog::done(result);
}

void TfmRepForm::FormActivate()
{
    gCostByInvoice = true;
}

bool TfmRepForm::FormCloseQuery()
{
    gPosDocument = true;
    return true;
}

void TfmRepForm::PageControl1Change()
{
    const int tab = PageControl1->currentIndex();
    RadioGroup *groups[] = {&AuditItems, &tbLists, &tbAnalyse, &Financial};
    if (tab >= Audit && tab <= FinancialTab) {
        groups[tab]->setItemIndex(0);
        runTab(tab);
    }
    ReportSource.box->setEnabled(tab != Lists && tab != FinancialTab);
}

void TfmRepForm::runTab(int tab)
{
    switch (tab) {
    case Audit:
        AuditItemsClick();
        break;
    case Lists:
        tbListsClick();
        break;
    case Analysis:
        tbAnalyseClick();
        break;
    case FinancialTab:
        FinancialClick();
        break;
    case ManagementTab:
        ManagementClick();
        break;
    }
}

QString TfmRepForm::selected(const RadioGroup &group, const QStringList &design)
{
    const int i = group.itemIndex();
    return i >= 0 && i < design.size() ? design[i] : QString();
}

void TfmRepForm::enableItems(
    RadioGroup &group, const QStringList &design, const std::vector<Item> &items)
{
    for (int i = 0; i < design.size(); ++i) {
        bool configured = false;
        for (const Item &item : items)
            configured = configured || design[i] == QLatin1String(item.text);
        if (QAbstractButton *b = group.group->button(i))
            b->setEnabled(configured);
    }
}

void TfmRepForm::runClick(
    const RadioGroup &group, const QStringList &design, const std::vector<Item> &items)
{
    const QString item = selected(group, design);
    for (const Item &i : items)
        if (item == QLatin1String(i.text)) {
            (this->*i.configure)();
            return;
        }
}

TfmRepForm::Pick TfmRepForm::pick(bool dates, bool rate) const
{
    Pick p;
    if (dates) {
        p.from = strToDate(txtFromDate->text());
        p.to = strToDate(txttoDate->text());
    }
    if (rate)
        p.rate = ui::strToFloat(txtrate->text());
    p.currency = txtCurrency->text();
    p.code = txtCustomer->text().trimmed();
    return p;
}

bool TfmRepForm::debtors() const
{
    return ReportSource.itemIndex() == Debtors;
}

void TfmRepForm::RepTypeClick()
{
    gDetailedReport = RepType.itemIndex() == 1;
}

void TfmRepForm::popAgeingClick(bool bySalesman)
{
    gAgeBySalesman = bySalesman;
}

void TfmRepForm::txtFromDateDblClick()
{
    strToDate(txtFromDate->text());
    created(BrDateForm).PickInto(txtFromDate);
}

void TfmRepForm::txttoDateDblClick()
{
    strToDate(txttoDate->text());
    created(BrDateForm).PickInto(txttoDate);
}

void TfmRepForm::txttoDateKeyDown(int key)
{
    if (key != 113)
        return;
    gAsAtDateText = ui::dialogs()
                        .inputBox(QStringLiteral("Enter Report Date"),
                            QStringLiteral("Enter Report Date : "))
                        .value_or(QString());
}

bool TfmRepForm::rerun(bool print) const
{
    switch (PageControl1->currentIndex()) {
    case Lists: {
        const QString item = selected(tbLists, ListsDesign);
        return item
            != (print ? QStringLiteral("Stock Take Sheets") : QStringLiteral("Stock Variances"));
    }
    case FinancialTab:
        return !print
            || selected(Financial, FinancialDesign) != QStringLiteral("Account Analysis");
    case ManagementTab:
        return !print;
    default:
        return true;
    }
}

bool TfmRepForm::readyToRun(bool print)
{
    const auto busy = [this] {
        if (m_current && m_current->available())
            return false;
        ui::dialogs().showMessage(QStringLiteral("Report not available ..... Try againd later"));
        return true;
    };
    // A busy report is left alone: running its pick again would close the query it reads.
    if (m_current && busy())
        return false;
    if (rerun(print))
        runTab(PageControl1->currentIndex());
    return !busy();
}

void TfmRepForm::bbPreviewClick()
{
    if (readyToRun(false))
        m_current->preview();
}

void TfmRepForm::bbPrintClick()
{
    if (readyToRun(true))
        PrintReport(*m_current);
}

void TfmRepForm::bbCloseClick()
{
    done(ui::mrCancel);
}

void sbA11Click()
{
    ui::dialogs().showModal(created(fmRepForm));
}

void TfmRepForm::AskStockUpdate()
{
    AskStockTakeUpdate("PASSWORD");
}

// ---- Audit Trails ----------------------------------------------------------------------------

void TfmRepForm::AuditItemsClick()
{
    AuditItemsPopup = nullptr;
    const QString item = selected(AuditItems, AuditDesign);
    Label6->setText(QStringLiteral("Bank Code"));
    const bool code = item == QLatin1String("Receipt") || item == QLatin1String("Payment")
        || item == QLatin1String("Transaction")
        || (item == QLatin1String("Journal") && ReportSource.itemIndex() == Cashbook);
    Label6->setVisible(code);
    txtCustomer->setVisible(code);
    runClick(AuditItems, AuditDesign, auditItems());
}

void TfmRepForm::auditDocuments()
{
    const Pick p = pick(true);
    const QString item = selected(AuditItems, AuditDesign);
    const int source = ReportSource.itemIndex();
    const bool journal = cbJournal->isChecked();

    // The document type and ledger by item and report source.
    struct Kind
    {
        const char *item, *title;
        const char *type[4]; // Debtors, Creditors, Cashbook, the rest
        const char *ledger[4]; // null: unchanged
    };
    static const Kind kinds[] = {
        {"Invoice", "INVOICE AUDIT TRAIL", {"INV", "GRN", "GRN", "GRN"}, {"DR", "CR", "CR", "CR"}},
        {"Credit Note", "CREDIT NOTE AUDIT TRAIL", {"CRN", "SRN", "SRN", "SRN"},
            {"DR", "CR", "CR", "CR"}},
        {"Journal", "JOURNAL AUDIT TRAIL", {"JRN", "JRV", "JRN", ""}, {"DR", "CR", "CB", nullptr}},
        {"Receipt", "RECEIPT AUDIT TRAIL", {"RCT", "RCT", "RCT", "RCT"}, {"DR", "CB", "CB", "CB"}},
        {"Payment", "PAYMENT AUDIT TRAIL", {"PMT", "PMT", "PMT", "PMT"}, {"CB", "CR", "CB", "CB"}},
        {"Cash Sale", "CASH SALE AUDIT TRAIL", {"CSL", "CSL", "CSL", "CSL"},
            {"DR", "DR", "DR", "DR"}},
    };
    const Kind *kind = nullptr;
    for (const Kind &k : kinds)
        if (item == QLatin1String(k.item))
            kind = &k;
    if (!kind)
        return;
    const int column = std::min(std::max(source, 0), 3);
    const QString type = QLatin1String(kind->type[column]);
    if (kind->ledger[column])
        gLedgerKind = QLatin1String(kind->ledger[column]);
    QString title = QLatin1String(kind->title);
    if (item == QLatin1String("Cash Sale") && !journal) {
        AuditItemsPopup = CashSalemenu;
        if (gCashSalePayType != 0)
            title += QStringLiteral(" - ") + ProperCase(AuditItems.item(5));
    }

    ReportWindow *window;
    report::Label *titleLabel, *ledgerLabel;
    if (journal) {
        TfmTransJournalRpt &w = created(fmTransJournalRpt);
        window = &w;
        titleLabel = w.QRLabel2;
        ledgerLabel = w.QRLabel11;
    } else {
        TfmInvAudit &w = created(fmInvAudit);
        window = &w;
        titleLabel = w.QRLabel2;
        ledgerLabel = w.QRLabel11;
    }
    titleLabel->caption = title;
    gReportCurrency = p.currency;

    const bool cashbook = gLedgerKind == QLatin1String("CB");
    const bool creditors = gLedgerKind == QLatin1String("CR");
    // The audit trail reads a document's lines by its internal line number.
    const QString last = journal ? QStringLiteral("a.Ref_no") : QStringLiteral("a.Lineno");
    QStringList lines;
    if (cashbook) {
        ledgerLabel->caption = QStringLiteral("* CASHBOOK LEDGER *");
        lines << (type == QLatin1String("RCT")
                ? QStringLiteral("Select TransNo,TransDate,a.CustNo,CustName, TrnsAmount,"
                                 "TransDisc,TransVat, TransLevy, TransNet,TransType, a.TCurrency,"
                                 " a.Department, %1 From RvCashBook a")
                : QStringLiteral("Select TransNo,TransDate,a.CustNo,CustName, TrnsAmount,"
                                 "TransDisc,TransVat,TransNet, TransLevy,TransType, a.TCurrency,"
                                 " a.Department, %1 From RvCashBook a"))
                     .arg(last);
        lines << QStringLiteral("Where TransType = :mType And TransDate >= :mfromDate And "
                                "TransDate <= :mtoDate And a.TCurrency =:mcurrency And Bank = "
                                ":mbank");
    } else {
        ledgerLabel->caption = creditors ? QStringLiteral("* CREDITORS LEDGER *")
                                         : QStringLiteral("* DEBTORS LEDGER *");
        const QString columns = journal
            ? QStringLiteral("a.Ref_no")
            : (creditors ? QStringLiteral("a.Department, a.Lineno")
                         : QStringLiteral("a.Department,a.Tillno, a.Lineno"));
        lines << QStringLiteral("Select TransNo,TransDate,a.CustNo,CustName,TrnsAmount,TransDisc,"
                                "TransVat, TransLevy, TransNet,TransType, a.Vsp,a.TCurrency, %1"
                                " From %2 a")
                     .arg(columns,
                         creditors ? QStringLiteral("RvPurchases") : QStringLiteral("RvSales"));
        // Every document prints, whether or not its account has a row.
        lines << (creditors ? QStringLiteral("Left Join RvSuppliers b On a.CustNo = b.CustNo")
                            : QStringLiteral("Left Join RvClients b On a.CustNo = b.CustNo"));
        lines << QStringLiteral("Where TransType = :mType And TransDate >= :mfromDate And "
                                "TransDate <= :mtoDate And a.TCurrency=:mcurrency And "
                                "a.vsp=:mtvsp");
    }
    const bool till = !journal && gPosDocument && gLedgerKind == QLatin1String("DR");
    const bool byTill = till && gTillNo != QLatin1String("Z");
    const bool byPayType = till && gCashSalePayType != 0;
    if (byTill)
        lines << QStringLiteral("And Tillno = :mtillno");
    if (byPayType)
        lines << QStringLiteral("And Paytype = :mpaytype");
    lines << (journal ? QStringLiteral("Order By TransType, TransNo")
                      : QStringLiteral("Order By a.Department, TransType, TransNo, Transdate"));
    window->Report.title = title.toLower();
    setLines(window->Query1, lines);

    db::Query &q = window->Query1;
    q.setParam(QStringLiteral("mType"), type);
    q.setParam(QStringLiteral("mcurrency"), gReportCurrency);
    q.setParam(QStringLiteral("mfromDate"), p.from);
    q.setParam(QStringLiteral("mtoDate"), p.to);
    if (cashbook)
        q.setParam(QStringLiteral("mbank"), txtCustomer->text());
    else
        q.setParam(QStringLiteral("mtvsp"), gVsp);
    if (byTill)
        q.setParam(QStringLiteral("mtillno"), gTillNo);
    if (byPayType)
        q.setParam(QStringLiteral("mpaytype"), gCashSalePayType);
    window->Query2.close();
    if (!journal)
        window->Query2.setParam(QStringLiteral("mType"), type);
    q.open();
    SetReport(window->Report);
}

void TfmRepForm::auditTransactions()
{
    const Pick p = pick(true);
    Label6->setText(QStringLiteral("Whouse Code"));
    AuditItemsPopup = TransMenu;
    TfmTransactions &w = created(fmTransactions);
    // A document is listed once when any of its lines is in the warehouse.
    QStringList lines = {QStringLiteral("Select * From RvLocal a"),
        QStringLiteral("Where a.TransType = :mType And TransDate >= :mfromDate And TransDate <= "
                       ":mtoDate")};
    w.QRLabel6->enabled = !p.code.isEmpty();
    if (!p.code.isEmpty()) {
        w.QRLabel6->caption = QStringLiteral("Whouse : ") + p.code;
        lines << QStringLiteral("And Exists (Select 1 From RvItems b Where b.Lineno = a.Lineno"
                                " And b.Transtype = a.Transtype And b.Whouse = :mwhouse)")
              << QStringLiteral("Order By a.TransDate, a.TransType, a.TransNo");
    } else {
        lines << QStringLiteral("Order By TransDate, TransType, TransNo");
    }
    setLines(w.Query1, lines);
    w.Query1.setParam(QStringLiteral("mType"), gTransType);
    w.Query1.setParam(QStringLiteral("mfromDate"), p.from);
    w.Query1.setParam(QStringLiteral("mtoDate"), p.to);
    if (!p.code.isEmpty())
        w.Query1.setParam(QStringLiteral("mwhouse"), p.code);
    w.Query1.open();
    w.Query2.close();
    w.Query2.setParam(QStringLiteral("mType"), gTransType);
    w.Report.title = w.QRLabel2->caption.toLower();
    SetReport(w.Report);
}

void TfmRepForm::CashSaleMenuClick(int payType)
{
    const char *texts[] = {"All Cash Sales", "Cash Sales", "Cheque Sales", "C/Card Sales",
        "Voucher Sales", "Credit Sales"};
    if (payType < 0 || payType > 5)
        return;
    gCashSalePayType = payType;
    AuditItems.setItem(5, QLatin1String(texts[payType]));
    AuditItemsClick();
}

void TfmRepForm::TransMenuClick(int item)
{
    struct Kind
    {
        int item;
        const char *type, *text;
    };
    static const Kind kinds[] = {
        {2, "GRA", "Goods Received"}, {3, "ISS", "Goods Issued"}, {4, "TRN", "Goods Transfered"}};
    for (const Kind &k : kinds)
        if (k.item == item) {
            gTransType = QLatin1String(k.type);
            AuditItems.setItem(6, QLatin1String(k.text));
            AuditItemsClick();
        }
}

// ---- Lists -----------------------------------------------------------------------------------

void TfmRepForm::tbListsClick()
{
    tbListsPopup = nullptr;
    runClick(tbLists, ListsDesign, listItems());
}

void TfmRepForm::listCustomers()
{
    TfmCustomersRpt &w = created(fmCustomersRpt);
    setLines(w.Query1, {QStringLiteral("Select * from RvClients Order by CustNo")});
    w.QRLabel2->caption = QStringLiteral("CUSTOMER LISTING");
    w.Report.title = QStringLiteral("Customer Listing");
    w.Query1.open();
    SetReport(w.Report);
}

void TfmRepForm::listSuppliers()
{
    TfmCustomersRpt &w = created(fmCustomersRpt);
    setLines(w.Query1, {QStringLiteral("Select * from RvSuppliers Order by CustNo")});
    w.QRLabel2->caption = QStringLiteral("SUPPLIER LISTING");
    w.Report.title = QStringLiteral("Supplier Listing");
    w.Query1.open();
    SetReport(w.Report);
}

void TfmRepForm::listBanks()
{
    TfmBanks &w = created(fmBanks);
    reopen(w.Query1);
    SetReport(w.Report);
}

void TfmRepForm::listCharts()
{
    TfmCharts &w = created(fmCharts);
    reopen(w.Query1);
    SetReport(w.Report);
}

void TfmRepForm::listAccounts()
{
    TfmAcCharts &w = created(fmAcCharts);
    reopen(w.Query1);
    SetReport(w.Report);
}

void TfmRepForm::listWarehouses()
{
    TfmListRpt &w = created(fmListRpt);
    setLines(w.Query1, TfmListRpt::DesignSql());
    w.Query1.open();
    SetReport(w.Report);
}

// The stock listings run with the text and parameters the main window's stock commands last
// gave them (the design's warehouse "0000" before any of them ran); the stock-take lists take
// the station's warehouse from the start.
template<auto *Window> void TfmRepForm::reopenList()
{
    auto &w = created(*Window);
    reopen(w.Query1);
    SetReport(w.Report);
}

template<auto *Window> void TfmRepForm::reopenStockTakeList()
{
    auto &w = created(*Window);
    stationWarehouse(w.Query1);
    reopen(w.Query1);
    SetReport(w.Report);
}

void TfmRepForm::listStockHistory()
{
    const Pick p = pick(true);
    TfmStockHist &w = created(fmStockHist);
    // Every warehouse: the command's text without its warehouse condition.
    std::vector<ReportWindow::Line> lines;
    for (const ReportWindow::Line &l : TfmStockHist::QueryLines())
        if (l.kind != ReportWindow::Line::Warehouse)
            lines.push_back(l);
    ReportWindow::SetQueryLines(w.Query1, lines);
    w.Query1.setParam(QStringLiteral("mfromDate"), p.from);
    w.Query1.setParam(QStringLiteral("mtoDate"), p.to);
    w.Query1.open();
    SetReport(w.Report);
}

// The update itself, and that it posts once, is the variance report's own: it posts when a
// run lays the report out with gStockTakeUpdate set.
void TfmRepForm::listStockVariances()
{
    TfmStockVar &w = created(fmStockVar);
    AskStockUpdate();
    stationWarehouse(w.Query1);
    reopen(w.Query1);
    reopen(w.Query2);
    SetReport(w.Report);
}

// ---- Analysis --------------------------------------------------------------------------------

void TfmRepForm::tbAnalyseClick()
{
    tbAnalysePopup = nullptr;
    const QString item = selected(tbAnalyse, AnalysisDesign);
    Label6->setText(QStringLiteral("Customer Code"));
    const bool code = item == QLatin1String("Statement") || item == QLatin1String("Ledger")
        || item == QLatin1String("Daily Sales") || item == QLatin1String("A-B-C Analysis");
    Label6->setVisible(code);
    txtCustomer->setVisible(code);
    runClick(tbAnalyse, AnalysisDesign, analysisItems());
}

void TfmRepForm::ageing()
{
    const Pick p = pick(true);
    TfmAgeing &w = created(fmAgeing);
    if (debtors())
        tbAnalysePopup = popAgeing;
    gReportCurrency = p.currency;
    QStringList lines = {QStringLiteral("Select a.CustNo,CustName, a.TCurrency, TransNo,"
                                        "TransType,TransNet,TransDate,Transst, Add1,Add2,Town,"
                                        " Comments,Location, c.Description, Salesman,"
                                        " AmountPaid")};
    // Every document counts, whether or not its account or category has a row.
    if (debtors()) {
        lines << QStringLiteral("From RvSales a")
              << QStringLiteral("Left Join RvClients b On a.CustNo = b.CustNo");
        w.QRLabel2->caption = QStringLiteral("DEBTORS AGEING ANALYSIS");
    } else {
        lines << QStringLiteral("From RvPurchases a")
              << QStringLiteral("Left Join RvSuppliers b On a.CustNo = b.CustNo");
        w.QRLabel2->caption = QStringLiteral("CREDITORS AGEING ANALYSIS");
    }
    lines << QStringLiteral("Left Join RvLocations c On b.Location = c.Code")
          << QStringLiteral("Where a.TCurrency = :mcurrency")
          << QStringLiteral("And Transdate >= :mfromdate")
          << QStringLiteral("And Transdate <= :mtodate");
    if (gAgeBySalesman) {
        w.GroupField = QStringLiteral("SalesMan");
        lines << QStringLiteral("Order By Salesman, a.CustNo,TransDate");
    } else {
        w.GroupField = QStringLiteral("Location");
        lines << QStringLiteral("Order By Location,a.CustNo,TransDate,Transtime,Transtype");
    }
    setLines(w.Query1, lines);
    w.Query1.setParam(QStringLiteral("mcurrency"), gReportCurrency);
    w.Query1.setParam(QStringLiteral("mfromdate"), p.from);
    w.Query1.setParam(QStringLiteral("mtodate"), p.to);
    w.Query1.open();
    SetReport(w.Report);
}

void TfmRepForm::statement()
{
    const Pick p = pick(true);
    TfmStatement &w = created(fmStatement);
    gReportCurrency = p.currency;
    QStringList lines = {QStringLiteral("Select a.CustNo,CustName,TransNo,TransType,a.TCurrency,"
                                        " TransNet,TransDate,Transst, Add1,Add2,Town, Comments,"
                                        " AmountPaid")};
    if (debtors())
        lines << QStringLiteral("From RvSales a")
              << QStringLiteral("Left Join RvClients b On a.CustNo = b.CustNo");
    else
        lines << QStringLiteral("From RvPurchases a")
              << QStringLiteral("Left Join RvSuppliers b On a.CustNo = b.CustNo");
    lines << QStringLiteral("Where Transdate <= :mtoDate");
    if (!p.code.isEmpty())
        lines << QStringLiteral("And a.CustNo = :mCustNo");
    lines << QStringLiteral("And a.TCurrency = :mcurr");
    if (RepType.itemIndex() == 0)
        lines << QStringLiteral("And Transst <> 'PD'");
    lines << QStringLiteral("Order By a.CustNo,TransDate, a.Lineno, TransNo");
    setLines(w.Query1, lines);
    w.Query1.setParam(QStringLiteral("mtoDate"), p.to);
    if (!p.code.isEmpty())
        w.Query1.setParam(QStringLiteral("mCustNo"), p.code);
    // An empty currency keeps the value the statement had.
    if (!p.currency.isEmpty())
        w.Query1.setParam(QStringLiteral("mcurr"), p.currency);
    w.Query1.open();
    SetReport(w.Report);
}

void TfmRepForm::ledger()
{
    const Pick p = pick(true);
    TfmLedger &w = created(fmLedger);
    QStringList lines = {QStringLiteral("Select a.CustNo,CustName,TransNo,TransType,TransNet,"
                                        "a.Tcurrency, TransDate,Add1,Add2,Town, Comments,"
                                        " AmountPaid")};
    if (debtors()) {
        lines << QStringLiteral("From RvSales a")
              << QStringLiteral("Left Join RvClients b On a.CustNo = b.CustNo");
        w.QRLabel2->caption = QStringLiteral("DEBTORS LEDGER LISTING");
    } else {
        lines << QStringLiteral("From RvPurchases a")
              << QStringLiteral("Left Join RvSuppliers b On a.CustNo = b.CustNo");
        w.QRLabel2->caption = QStringLiteral("CREDITORS LEDGER LISTING");
    }
    lines << QStringLiteral("Where a.TCurrency = :mcurrency");
    if (!p.code.isEmpty())
        lines << QStringLiteral("And a.CustNo = :mCustNo");
    lines << QStringLiteral("And Transdate <= :mtodate")
          << QStringLiteral("Order By a.CustNo,TransDate");
    setLines(w.Query1, lines);
    w.Query1.setParam(QStringLiteral("mcurrency"), p.currency);
    w.Query1.setParam(QStringLiteral("mtodate"), p.to);
    if (!p.code.isEmpty())
        w.Query1.setParam(QStringLiteral("mCustNo"), p.code);
    w.Query1.open();
    SetReport(w.Report);
}

void TfmRepForm::dailySales()
{
    salesAnalysis(true);
}

void TfmRepForm::abcAnalysis()
{
    salesAnalysis(false);
}

void TfmRepForm::salesAnalysis(bool daily)
{
    const Pick p = pick(true);
    TfmAbcAnal &w = created(fmAbcAnal);
    gReportCurrency = p.currency;
    if (daily)
        gPosDocument = true;
    // A line belongs to its document by line number and type; products, groups and
    // warehouses are joined outer, so every line counts.
    setLines(w.Query1,
        {QStringLiteral("Select a.Shiftno, a.TransNo, a.Transtype, c.Inv_No, c.Whouse,"
                        " c.Prod_Code, c.Quantity, c.Unit_Price, c.Disc, c.Vat, c.Levy,"
                        " d.Prod_Name, d.GroupA, e.Description, g.Description"),
            QStringLiteral("From RvSales a"),
            QStringLiteral("Join RvItems c On a.Lineno = c.Lineno And a.Transtype = c.Transtype"),
            QStringLiteral("Left Join RvStocks d On c.Prod_code = d.Prod_code And c.Whouse = "
                           "d.Whouse"),
            QStringLiteral("Left Join RvGroups e On d.GroupA = e.Code"),
            QStringLiteral("Left Join RvWarehouse g On c.Whouse = g.Code"),
            QStringLiteral("Where TransDate >= :mfromDate"),
            QStringLiteral("And TransDate <= :mtoDate"),
            QStringLiteral("And (a.TransType = 'INV' or a.TransType = 'CSL')"),
            QStringLiteral("And a.Void = 0"), QStringLiteral("And a.Tcurrency = :mcurrency"),
            QStringLiteral("And a.Vsp = c.Vsp"), QStringLiteral("And c.vsp = :mtvsp"),
            QStringLiteral("Order by c.Whouse, d.GroupA, c.Prod_Code, a.Transdate")});
    w.SetGroupExpression(*w.QRGroupShift, false);
    w.Query1.setParam(QStringLiteral("mfromDate"), p.from);
    w.Query1.setParam(QStringLiteral("mtoDate"), p.to);
    w.Query1.setParam(QStringLiteral("mcurrency"), p.currency.trimmed());
    w.Query1.setParam(QStringLiteral("mtvsp"), gVsp);
    w.Query1.open();
    gDetailedReport = !daily;
    if (daily)
        gPosDocument = false;
    SetReport(w.Report);
}

// ---- Financial -------------------------------------------------------------------------------

void TfmRepForm::FinancialClick()
{
    const QString item = selected(Financial, FinancialDesign);
    Label6->setText(QStringLiteral("Account Code"));
    const bool code = item == QLatin1String("Account Analysis");
    Label6->setVisible(code);
    txtCustomer->setVisible(code);
    runClick(Financial, FinancialDesign, financialItems());
}

void TfmRepForm::trialBalance()
{
    const Pick p = pick(true, true);
    TfmTrialBalance &w = created(fmTrialBalance);
    QStringList lines
        = {QStringLiteral("Select TransNo, TransDate,a.AccountNo, Account,TrnsAmount, Transtype,"
                          " TCurrency"),
            QStringLiteral("from RvGeneral a"),
            QStringLiteral("Left Join RvAcCharts b On a.AccountNo = b.AccountNo"),
            QStringLiteral("Where a.TransNo <> ''"), QStringLiteral("And Transdate >= :mfromDate"),
            QStringLiteral("And Transdate <= :mtoDate")};
    if (!p.currency.isEmpty())
        lines << QStringLiteral("And Tcurrency = :mtype");
    lines << QStringLiteral("Order By a.AccountNo,Transdate");
    setLines(w.Query1, lines);
    w.Query1.setParam(QStringLiteral("mfromDate"), p.from);
    w.Query1.setParam(QStringLiteral("mtoDate"), p.to);
    if (!p.currency.isEmpty())
        w.Query1.setParam(QStringLiteral("mtype"), p.currency);
    gExchangeRate = p.rate;
    w.Query1.open();
    SetReport(w.Report);
}

void TfmRepForm::accountAnalysis()
{
    const Pick p = pick(true);
    TfmAnalysis &w = created(fmAnalysis);
    QStringList lines = {QStringLiteral("Select TransNo, Transdate, a.AccountNo, TrnsAmount,"
                                        " Comments,Account,Ref_1,Tcurrency"),
        QStringLiteral("from RvGeneral a"),
        QStringLiteral("Left Join RvAcCharts b On a.AccountNo=b.AccountNo"),
        QStringLiteral("where a.TransNo <> ''"), QStringLiteral("And Transdate >= :mfromdate")};
    if (!p.code.isEmpty())
        lines << QStringLiteral("And a.AccountNo=:maccount");
    lines << QStringLiteral("And Transdate <=:mtodate") << QStringLiteral("And TCurrency = :mtype")
          << QStringLiteral("order by a.AccountNo,Transdate");
    setLines(w.Query1, lines);
    w.Query1.setParam(QStringLiteral("mfromdate"), p.from);
    w.Query1.setParam(QStringLiteral("mtodate"), p.to);
    if (!p.code.isEmpty())
        w.Query1.setParam(QStringLiteral("maccount"), p.code);
    w.Query1.setParam(QStringLiteral("mtype"), QStringLiteral("LOC"));
    w.Query1.open();
    SetReport(w.Report);
}

void TfmRepForm::journal()
{
    const Pick p = pick(true);
    TfmJournal &w = created(fmJournal);
    w.Query1.close();
    w.Query1.setParam(QStringLiteral("mfromDate"), p.from);
    w.Query1.setParam(QStringLiteral("mtoDate"), p.to);
    w.Query1.setParam(QStringLiteral("mtype"), p.currency);
    w.Query1.open();
    SetReport(w.Report);
}

namespace {

// The statement lines of the profit and loss account (mode 1) or the balance sheet (2): every
// ledger line in every category range it falls in, the chart and the category joined outer.
QStringList statementLines(int mode, bool currency)
{
    QStringList lines = {
        QStringLiteral("Select TransNo, TransDate,a.AccountNo, Account,Bsccode,TrnsAmount,"
                       " Transtype, %1, CatCode,c.Code,c.Description,d.Description,Low,High")
            .arg(mode == 2 ? QStringLiteral("TCurrency") : QStringLiteral("Tcurrency")),
        QStringLiteral("from RvGeneral a"),
        QStringLiteral("Join RvCatAccounts c On a.AccountNo >= c.Low And a.AccountNo <= c.High"),
        QStringLiteral("Left Join RvCategories d On c.Catcode = d.Code"),
        QStringLiteral("Left Join RvAcCharts b On a.AccountNo = b.AccountNo"),
        QStringLiteral("Where a.TransNo <> ''"), QStringLiteral("And Transdate >= :mfromDate"),
        QStringLiteral("And Transdate <= :mtoDate")};
    if (currency)
        lines << QStringLiteral("And TCurrency = :mtype");
    lines << (mode == 2 ? QStringLiteral("And c.CatCode > '04'")
                        : QStringLiteral("And c.CatCode < '05'"))
          << QStringLiteral("Order By c.CatCode, c.Code, a.AccountNo,Transdate");
    return lines;
}

void setStatementParams(db::Query &q, const QDate &from, const QDate &to, const QString &currency)
{
    q.setParam(QStringLiteral("mfromDate"), from);
    q.setParam(QStringLiteral("mtoDate"), to);
    if (!currency.isEmpty())
        q.setParam(QStringLiteral("mtype"), currency);
}

} // namespace

void TfmRepForm::profitLoss()
{
    statementOfAccounts(1);
}

void TfmRepForm::balanceSheet()
{
    statementOfAccounts(2);
}

void TfmRepForm::statementOfAccounts(int mode)
{
    const Pick p = pick(true, true);
    TfmProLoss &w = created(fmProLoss);
    gFinReportMode = mode;
    gExchangeRate = p.rate;
    const bool currency = !p.currency.isEmpty();
    if (mode == 2) {
        // The period's result, from the profit and loss lines; without a currency, amounts in
        // another currency count at the rate typed.
        setLines(w.Query2, statementLines(1, currency));
        setStatementParams(w.Query2, p.from, p.to, p.currency);
        w.Query2.open();
        double debits = 0, credits = 0;
        for (w.Query2.first(); !w.Query2.eof(); w.Query2.next()) {
            double amount = w.Query2.fieldByName(u"TrnsAmount")->asFloat();
            if (!currency
                && w.Query2.fieldByName(u"TCurrency")->asString().trimmed()
                    != QLatin1String("LOC"))
                amount *= gExchangeRate;
            if (amount > 0)
                debits += amount;
            else
                credits -= amount;
        }
        gPeriodResult = debits - credits;
    }
    setLines(w.Query1, statementLines(mode, currency));
    setStatementParams(w.Query1, p.from, p.to, p.currency);
    if (mode == 2) {
        w.QRLabelHeading->caption = QStringLiteral("BALANCE SHEET");
        w.Report.title = QStringLiteral("Balance Sheet");
        w.QRLabelResult->caption = QStringLiteral("Balance Carried Forward ");
    } else {
        w.QRLabelHeading->caption = QStringLiteral("PROFIT & LOSS STATEMENT");
        w.Report.title = QStringLiteral("Profit & Loss Statement");
        w.QRLabelResult->caption = QStringLiteral("Net Profit / (Loss) ");
    }
    w.Query1.open();
    SetReport(w.Report);
}

void TfmRepForm::budget()
{
    TfmBudgets &w = created(fmBudgets);
    reopen(w.Query1);
    SetReport(w.Report);
}

// ---- Management ------------------------------------------------------------------------------

void TfmRepForm::ManagementClick()
{
    const QString item = selected(Management, ManagementDesign);
    Label6->setText(QStringLiteral("Customer Code"));
    const bool code = item == QLatin1String("Cost Analysis by Inv/Csl")
        || item == QLatin1String("Cost Analysis by Group");
    Label6->setVisible(code);
    txtCustomer->setVisible(code);
    runClick(Management, ManagementDesign, managementItems());
}

void TfmRepForm::costByInvoice()
{
    const Pick p = pick(true); // converted before the flag changes
    gCostByInvoice = true;
    costAnalysis(p);
}

void TfmRepForm::costByGroup()
{
    const Pick p = pick(true);
    gCostByInvoice = false;
    costAnalysis(p);
}

void TfmRepForm::costAnalysis(const Pick &p)
{
    TfmSalesAnal2 &w = created(fmSalesAnal2);
    gReportCurrency = p.currency;
    // A line belongs to its document by line number and type; the department is joined outer
    // whether or not one is asked for, so each line counts once.
    QStringList lines = {
        QStringLiteral("Select Inv_No, b.Transtype, Inv_Date, b.Prod_code, Quantity,"
                       " b.Unit_price, Cost_Price, b.Vat, b.Disc, b.Levy, Prod_name,GroupA,"
                       "Transno,a.TCurrency,a.VSP,a.Department,a.Custno, e.Description,"
                       "b.lineno, g.Description"),
        QStringLiteral("From RvSales a"),
        QStringLiteral("Join RvItems b On b.Lineno = a.Lineno And b.Transtype = a.Transtype"),
        QStringLiteral("Left Join RvStocks c On b.Prod_Code = c.Prod_Code And b.Whouse = "
                       "c.Whouse"),
        QStringLiteral("Left Join RvDepartments e On a.Department = e.Code"),
        QStringLiteral("Left Join RvGroups g On c.GroupA = g.Code"),
        QStringLiteral("Where Inv_Date >= :mfromDate"), QStringLiteral("And Inv_Date <= :mtoDate"),
        QStringLiteral("And ((a.TransType = 'INV') or (a.TransType = 'CSL'))"),
        QStringLiteral("And a.vsp=:mtvsp"), QStringLiteral("And b.Vsp = a.Vsp"),
        QStringLiteral("And a.Tcurrency = :mcurrency")};
    if (!p.code.isEmpty())
        lines << QStringLiteral("And a.Department = :MsalesEmp");
    lines << (gCostByInvoice ? QStringLiteral("Order by a.Department,a.Transtype,Transno")
                             : QStringLiteral("Order by a.Department,GroupA"));
    setLines(w.Query1, lines);
    w.Query1.setParam(QStringLiteral("mfromDate"), p.from);
    w.Query1.setParam(QStringLiteral("mtoDate"), p.to);
    w.Query1.setParam(QStringLiteral("mcurrency"), p.currency.trimmed());
    w.Query1.setParam(QStringLiteral("mtvsp"), gVsp);
    if (!p.code.isEmpty())
        w.Query1.setParam(QStringLiteral("msalesEmp"), p.code);
    w.Query1.open();
    SetReport(w.Report);
}
