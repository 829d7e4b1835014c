/*
 * Builds the accounting reports dialog and drives it. The constructor lays out five tabs of radio
 * groups, the report source and type choices, the date, currency, customer and rate fields and
 * three popup menus, and routes every signal through ui::handled to the Click handlers. A click in
 * a tab's group goes through runClick, which matches the selected design text against that tab's
 * Item table and calls the matching configure member, which sets up a report window and makes its
 * report current. Preview and Print first call readyToRun, which writes the dialog's choices to
 * the global switches, re-runs the tab's pick unless rerun says not to, and checks that a current
 * report is available. showEvent saves the global switches and done restores them, so the values
 * the report windows read are the dialog's only while it is shown.
 */
#include "reports/EdReports.h"

#include "data/Data.h"
#include "data/Routines.h"
#include "data/VarGlobal.h"
#include "platform/db/Error.h"
#include "platform/report/Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbFormat.h"
#include "platform/ui/UpperCaseValidator.h"
#include "pos/BrDateForm.h"
#include "pos/PasswordGate.h"
#include "reports/EdReportsAnalysis.h"
#include "reports/EdReportsAudit.h"
#include "reports/EdReportsFinancial.h"
#include "reports/EdReportsLists.h"
#include "reports/EdReportsManagement.h"
#include "reports/EdReportsPick.h"
#include "reports/RptInvAudit.h"
#include "reports/RptStockVar.h"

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
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

TfmRepForm *fmRepForm = nullptr;

using namespace repform;

TfmRepForm::TfmRepForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmRepForm"));
    const QString caption = QStringLiteral("Rivex 6.02 - Accounting Reports");
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // bbPrintClick calls through PrintReport, so replacing it changes only how Print prints;
    // Preview always calls the report's own preview.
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
    // Each page holds one radio group filled from its design texts in the given number of columns.
    // The group is written into the member passed by reference, and the page is returned for the
    // matching tb* member. The group box gets an empty title.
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
    // Every tab's caption shows whole: the tab bar is as wide as its tabs, without arrows.
    PageControl1->setUsesScrollButtons(false);
    PageControl1->tabBar()->setElideMode(Qt::ElideNone);
    layout->addWidget(PageControl1);
    // Each button whose design text has no row in the tab's Item table is disabled here, once, and
    // stays disabled for the dialog's life.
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
    // Index 0 is Summary; RepTypeClick and applyChoices read index 1 as detailed.
    RepType.setItemIndex(0);
    auto *choices = new QHBoxLayout;
    choices->addWidget(ReportSource.box);
    choices->addWidget(RepType.box);
    layout->addLayout(choices);

    auto *fields = new QGridLayout;
    // Each label goes in grid column col*2 and its edit in col*2+1, so col 1 lands in columns 2
    // and 3. The pair lets a caller keep the label too, as for Label6, which FormCreate hides.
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
    // The action's position is the pay type passed to CashSaleMenuClick, so "3 - C/Card" passes 3.
    // The captions' leading digits agree with that index only because of their order in the array.
    for (int i = 0; i < 6; ++i)
        connect(CashSalemenu->addAction(QLatin1String(payTypes[i])), &QAction::triggered, this,
            [this, i] { ui::handled([&] { CashSaleMenuClick(i); }); });
    TransMenu = new QMenu(this);
    const char *transactions[] = {"&Production", "&Adjustments", "&Goods Received", "&Issues",
        "&Transferes", "&Returns Inward", "Returns &Outward"};
    for (int i = 0; i < 7; ++i) {
        QAction *a = TransMenu->addAction(QLatin1String(transactions[i]));
        // Only positions 2 to 4 (goods received, issues, transfers) are enabled; the rest are
        // shown but cannot be triggered.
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
        // The buttons give up their own context menu, which defers the request to their parent, so
        // a right click over a button reaches the box's handler as well.
        group.box->setContextMenuPolicy(Qt::CustomContextMenu);
        for (QAbstractButton *b : group.group->buttons())
            b->setContextMenuPolicy(Qt::NoContextMenu);
        connect(group.box, &QWidget::customContextMenuRequested, this,
            [this, box = group.box, popup](const QPoint &at) {
                // The menu is read through the member pointer when the click comes, not when it
                // was connected. A menu assigned to AuditItemsPopup later is therefore used, and a
                // null pointer shows nothing.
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
    // Only the two date edits are filtered, for the double click and, on the to-date, F2.
    for (QLineEdit *e : {txtFromDate, txttoDate})
        e->installEventFilter(this);

    // FormCreate runs last, once every widget and connection it touches exists.
    FormCreate();
}

TfmRepForm::~TfmRepForm() = default;

bool TfmRepForm::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true consumes the double click, so the edit itself never receives it.
    if (event->type() == QEvent::MouseButtonDblClick && watched == txtFromDate) {
        ui::handled([this] { txtFromDateDblClick(); });
        return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick && watched == txttoDate) {
        ui::handled([this] { txttoDateDblClick(); });
        return true;
    }
    // F2 on the to-date is passed on as 113, the only key txttoDateKeyDown acts on; every other
    // key reaches the edit.
    if (event->type() == QEvent::KeyPress && watched == txttoDate
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F2) {
        ui::handled([this] { txttoDateKeyDown(113); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfmRepForm::FormCreate()
{
    // Signals are blocked so that selecting the Audit tab does not run PageControl1Change, which
    // would reset the group and run a pick while the dialog is still being built.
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
    // The globals and the dialog's own copies both start cleared: ageing is by category and cash
    // sales cover all pay types.
    gAgeBySalesman = m_ageBySalesman = false;
    gCashSalePayType = m_cashSalePayType = 0;
    // gDetailedReport stays as the main window's popup set it: the report type is applied when
    // a report of this dialog runs.
    // The report windows are created after the launcher when the program starts; the first
    // showing configures the invoice audit trail then.
    if (fmInvAudit)
        AuditItemsClick();
}

void TfmRepForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // m_before is filled only when empty, and done empties it. A second show before done therefore
    // keeps the values saved first, not values the dialog has changed since.
    if (!m_before)
        m_before = Switches {gDetailedReport, gAgeBySalesman, gCashSalePayType};
    ui::handled([this] {
        // When no report has been made current yet, the audit trail item is configured on show,
        // provided its window exists.
        if (!m_current && fmInvAudit)
            AuditItemsClick();
        FormActivate();
    });
}

void TfmRepForm::done(int result)
{
    // TillReports is set again here, before the saved switches are restored.
    FormCloseQuery();
    // std::exchange empties m_before, so the switches are restored once per showing and the next
    // show saves them afresh.
    if (const std::optional<Switches> before = std::exchange(m_before, std::nullopt)) {
        gDetailedReport = before->detailed;
        gAgeBySalesman = before->ageBySalesman;
        gCashSalePayType = before->cashSalePayType;
    }
    QDialog::done(result);
}

void TfmRepForm::applyChoices() const
{
    // Writes the dialog's own copies of its choices to the globals, overriding whatever another
    // window set while the dialog stood open.
    gDetailedReport = RepType.itemIndex() == 1;
    gAgeBySalesman = m_ageBySalesman;
    gCashSalePayType = m_cashSalePayType;
}

void TfmRepForm::FormActivate()
{
    gCostByInvoice = true;
}

bool TfmRepForm::FormCloseQuery()
{
    TillReports = true;
    return true;
}

void TfmRepForm::PageControl1Change()
{
    const int tab = PageControl1->currentIndex();
    // Management is not in this array and lies outside the range check. Switching to it neither
    // resets its group nor runs its pick.
    RadioGroup *groups[] = {&AuditItems, &tbLists, &tbAnalyse, &Financial};
    if (tab >= Audit && tab <= FinancialTab) {
        groups[tab]->setItemIndex(0);
        runTab(tab);
    }
    // The report source is greyed out for Lists and Financial and enabled for every other tab.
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
    // With no selection (index -1) or an index past the design list the result is empty, which
    // matches no Item.
    return i >= 0 && i < design.size() ? design[i] : QString();
}

void TfmRepForm::enableItems(
    RadioGroup &group, const QStringList &design, const std::vector<Item> &items)
{
    for (int i = 0; i < design.size(); ++i) {
        bool configured = false;
        // The match is against the design text, not the button's caption, so a caption changed by
        // a popup menu does not disable the item.
        for (const Item &item : items)
            configured = configured || design[i] == QLatin1String(item.text);
        if (QAbstractButton *b = group.group->button(i))
            b->setEnabled(configured);
    }
}

void TfmRepForm::runClick(
    const RadioGroup &group, const QStringList &design, const std::vector<Item> &items)
{
    // The pick read its first rows; what waits for Preview keeps no statement open, so no other
    // workstation waits on this one's read.
    const auto letGo = qScopeGuard([] {
        // The guard runs however runClick leaves, whether by the early return after a match or by
        // an exception from configure. endPasses is called only while the database is connected.
        if (dmRivex && dmRivex->dbRivex.connected())
            dmRivex->dbRivex.database().endPasses();
    });
    // Only the first Item whose text matches runs. A selection with no match configures nothing
    // and leaves the current report as it was.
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
    // Dates and rate are converted only when the pick asks for them. Currency and code are always
    // taken, and the code is trimmed.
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
    gAgeBySalesman = m_ageBySalesman = bySalesman;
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
    // Every key other than 113 is ignored.
    if (key != 113)
        return;
    // Cancelling the input box sets gAsAtDateText to an empty string through value_or.
    gAsAtDateText = ui::dialogs()
                        .inputBox(QStringLiteral("Enter Report Date"),
                            QStringLiteral("Enter Report Date : "))
                        .value_or(QString());
}

bool TfmRepForm::rerun(bool print) const
{
    // Lists re-runs except Stock Take Sheets when printing and Stock Variances when previewing.
    // Financial skips only Account Analysis on Print. Management re-runs for Preview only, and
    // Audit and Analysis always re-run.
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
    // busy is true, after showing the message, when there is no current report or it is not
    // available.
    const auto busy = [this] {
        if (m_current && m_current->available())
            return false;
        ui::dialogs().showMessage(QStringLiteral("Report not available ..... Try againd later"));
        return true;
    };
    // A busy report is left alone: running its pick again would close the query it reads.
    if (m_current && busy())
        return false;
    // The choices are applied before the pick, so whatever configure and the report read are the
    // dialog's values.
    applyChoices();
    if (rerun(print))
        runTab(PageControl1->currentIndex());
    // The check is repeated because the pick may have made another report current or failed to set
    // one. Example: with no current report at the start, the first check is skipped, the pick
    // runs, and the message appears here only if still no report is current.
    return !busy();
}

void TfmRepForm::tellWhyEmpty() const
{
    if (!m_emptyReason.isEmpty())
        ui::dialogs().showMessage(m_emptyReason);
}

void TfmRepForm::bbPreviewClick()
{
    if (!readyToRun(false))
        return;
    // SetReport clears m_emptyReason, so the reason shown always belongs to the report about to
    // run.
    tellWhyEmpty();
    m_current->preview();
}

void TfmRepForm::bbPrintClick()
{
    if (!readyToRun(true))
        return;
    tellWhyEmpty();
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
    AskStockTakeUpdate("PASSWORD", created(fmStockVar));
}
