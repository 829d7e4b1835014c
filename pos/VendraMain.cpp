#include "pos/VendraMain.h"
#include "pos/BackOfficePage.h"

#include "data/LineValues.h"
#include "pos/BrDateForm.h"
#include "pos/EdCalc.h"
#include "pos/EdPassWord.h"
#include "pos/EdSerialno.h"
#include "pos/FiscalReceipt.h"
#include "pos/ItemEntry.h"
#include "pos/PasswordGate.h"
#include "pos/PostSale.h"
#include "pos/QItems.h"
#include "pos/QOrders.h"
#include "pos/QSerialno.h"
#include "pos/Qproducts.h"
#include "pos/ReceiptPrinting.h"
#include "pos/TillShiftClose.h"
#include "pos/pnCashDrop.h"
#include "pos/pnChange.h"
#include "pos/pnDebtors.h"
#include "pos/pnKeyPad.h"

#include "data/Data.h"
#include "data/PosDevices.h"
#include "data/Querys.h"
#include "data/ShiftClose.h"
#include "data/VarGlobal.h"
#include "platform/db/Error.h"
#include "platform/db/NoReconnect.h"
#include "platform/devices/Calculator.h"
#include "platform/devices/Display.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbFormat.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/UpperCaseValidator.h"
#include "pos/BackOfficeServices.h"
#include "pos/TillServices.h"

#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

TVendraMain *VendraMain = nullptr;
QString gQuickGroup1, gQuickGroup2, gQuickGroup3, gQuickGroup4;
QString gWarehouseFilter;
bool gBannerMovingRight = true;

namespace {

const QString kMoney = QStringLiteral("###,###,##0.00");
const QString kTotalStyle = QStringLiteral("background: black; color: lime; padding: 6px;");
const QString kChangeStyle = QStringLiteral("background: yellow; color: black; padding: 6px;");
const int kLogoWidth = 161;
const int kKeyHeight = 48; // the till's keys: big enough for a finger, small enough to fit 768
const QString CashSaleTitle = QStringLiteral("Cash Sale (POS)");

// A sale just begun: a cash sale of the till, nothing asked for it yet.
PostingDocument newSale()
{
    return TillDocument(QString(TransType::CashSale), CashSaleTitle);
}

QLabel *valueLabel(QWidget *parent, const QString &name, int points)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = l->font();
    f.setPointSize(points);
    f.setBold(true);
    l->setFont(f);
    return l;
}

// Big, touch-friendly buttons for the till.
QPushButton *tillButton(
    QWidget *parent, const QString &name, const QString &caption, int height = kKeyHeight)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setMinimumHeight(height);
    b->setFocusPolicy(Qt::NoFocus); // the item field keeps the focus
    QFont f = b->font();
    f.setPointSize(13);
    f.setBold(true);
    b->setFont(f);
    return b;
}

db::Field *field(db::Table &t, const char *name)
{
    return t.fieldByName(QString::fromLatin1(name));
}

QString money(double value)
{
    return ui::formatFloat(value, kMoney);
}

} // namespace

TVendraMain::TVendraMain()
{
    setObjectName(QStringLiteral("VendraMain"));
    setWindowTitle(ui::Application::title());
    resize(1024, 700);
    // One copy per station, whoever starts it: tills in other working directories run beside
    // it.
    if (!onceonly.tryAcquireIn(QDir::currentPath(), QStringLiteral("vendra"))) {
        OnceonlyForceClose();
        return;
    }
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildBanner(central);
    layout->addWidget(Panel29);
    MPages = new QTabWidget(central);
    MPages->setObjectName(QStringLiteral("MPages"));
    layout->addWidget(MPages, 1);
    setCentralWidget(central);
    buildPosPage();
    buildBackOffice();
    wireHandlers();
    connect(MPages, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == m_currentPage)
            return;
        bool allowed = true;
        ui::Application::instance()->run([&] { allowed = MPagesChanging(); });
        if (!allowed) {
            const QSignalBlocker block(MPages);
            MPages->setCurrentIndex(m_currentPage);
            return;
        }
        m_currentPage = index;
        ui::Application::instance()->run([this] { MPagesChange(); });
    });
    Timer1.setInterval(10);
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    FormCreate();
}

// The till's window goes with the program: what it held in memory alone goes with it (an
// unsettled sale stays in its file for the next start).
TVendraMain::~TVendraMain()
{
    ForgetHeldSales();
    DropPendingReceipt();
}

void TVendraMain::OnceonlyForceClose()
{
    ui::dialogs().showMessage(
        QStringLiteral("Another session of Vendra is already running!!!!\r"
                       "You can ONLY have one session open at any time!!!!"));
    m_refused = true;
}

// ---- building ----------------------------------------------------------------------------

void TVendraMain::buildBanner(QWidget *parent)
{
    Panel29 = new QFrame(parent);
    Panel29->setObjectName(QStringLiteral("Panel29"));
    Panel29->setFixedHeight(41);
    Panel29->setStyleSheet(QStringLiteral("#Panel29 { background: #1f3a5f; }"));
    Panel19 = new QLabel(QStringLiteral("Vendra"), Panel29);
    Panel19->setObjectName(QStringLiteral("Panel19"));
    Panel19->setGeometry(0, 0, kLogoWidth, 41);
    Panel19->setAlignment(Qt::AlignCenter);
    Panel19->setStyleSheet(
        QStringLiteral("background: lime; font-weight: bold; font-size: 16pt;"));
    Panel25 = new QFrame(Panel29);
    Panel25->setObjectName(QStringLiteral("Panel25"));
    Panel25->setStyleSheet(QStringLiteral("background: yellow;"));
    auto *grid = new QGridLayout(Panel25);
    grid->setContentsMargins(4, 0, 4, 0);
    grid->setVerticalSpacing(0);
    grid->addWidget(new QLabel(QStringLiteral("Point : "), Panel25), 0, 0);
    txtOffice = new QLabel(Panel25);
    txtOffice->setObjectName(QStringLiteral("txtOffice"));
    grid->addWidget(txtOffice, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Shift No. : "), Panel25), 1, 0);
    txtShiftno = new QLabel(Panel25);
    txtShiftno->setObjectName(QStringLiteral("txtShiftno"));
    grid->addWidget(txtShiftno, 1, 1);
    Panel29->installEventFilter(this); // keeps the yellow panel on the right edge
}

void TVendraMain::buildPosPage()
{
    PosPage = new QWidget;
    PosPage->setObjectName(QStringLiteral("PosPage"));
    MPages->addTab(PosPage, QStringLiteral("POS"));
    auto *page = new QHBoxLayout(PosPage);

    // Left: the item field, the open sale and its buttons.
    auto *left = new QVBoxLayout;
    auto *itemLabel = new QLabel(QStringLiteral("Stock Code/Bar Code"), PosPage);
    itemLabel->setObjectName(QStringLiteral("Panel4"));
    itemLabel->installEventFilter(this);
    txtItem = new QLineEdit(PosPage);
    txtItem->setObjectName(QStringLiteral("txtItem"));
    txtItem->setValidator(new UpperCaseValidator(txtItem)); // codes are kept in upper case
    txtItem->setToolTip(QStringLiteral("Enter Stock Code/BarCode or Press :- F3 to Search or F9 "
                                       "to Pick from Orders"));
    QFont big = txtItem->font();
    big.setPointSize(18);
    txtItem->setFont(big);
    itemLabel->setFont(big);
    left->addWidget(itemLabel);
    left->addWidget(txtItem);
    dbItems = new ui::DbGrid(PosPage);
    dbItems->setObjectName(QStringLiteral("dbItems"));
    QFont gridFont = dbItems->font();
    gridFont.setPointSize(14);
    dbItems->setFont(gridFont);
    dbItems->verticalHeader()->setDefaultSectionSize(32);
    dbItems->setFocusPolicy(Qt::NoFocus);
    popdisc = new QMenu(dbItems);
    Discount1 = popdisc->addAction(QStringLiteral("Discount"));
    Discount1->setObjectName(QStringLiteral("Discount1"));
    Price1 = popdisc->addAction(QStringLiteral("Price"));
    Price1->setObjectName(QStringLiteral("Price1"));
    Price1->setVisible(false);
    dbItems->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dbItems, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &p) { popdisc->popup(dbItems->viewport()->mapToGlobal(p)); });
    left->addWidget(dbItems, 1);
    ClearPanel = new QFrame(PosPage);
    ClearPanel->setObjectName(QStringLiteral("ClearPanel"));
    auto *editRow = new QHBoxLayout(ClearPanel);
    editRow->setContentsMargins(0, 0, 0, 0);
    sbDelete1 = tillButton(ClearPanel, QStringLiteral("sbDelete1"), QStringLiteral("Clear Item"));
    sbDeleteAll
        = tillButton(ClearPanel, QStringLiteral("sbDeleteAll"), QStringLiteral("Clear All"));
    sbContinue = tillButton(ClearPanel, QStringLiteral("sbContinue"), QStringLiteral("Continue"));
    for (QPushButton *b : {sbDelete1, sbDeleteAll, sbContinue})
        editRow->addWidget(b);
    ClearPanel->hide(); // behind the item entry until the sale's grid is double-clicked
    left->addWidget(ClearPanel);
    page->addLayout(left, 3);

    // Right: the totals, large enough to read at arm's length, and the buttons.
    auto *right = new QVBoxLayout;
    Panel2 = new QFrame(PosPage);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::StyledPanel);
    Panel2->installEventFilter(this);
    auto *totals = new QGridLayout(Panel2);
    totals->setVerticalSpacing(2);
    const std::pair<QLabel **, const char *> rows[] = {{&txtLast, "Last Item  :"},
        {&txtSubTotal, "Sub Total :"}, {&txtVat, "Vat          :"}, {&txtDiscount, "Discount  :"},
        {&txtTotal, "Total       :"}, {&txtItems, "Items      :"}};
    const char *names[]
        = {"txtLast", "txtSubTotal", "txtVat", "txtDiscount", "txtTotal", "txtItems"};
    int r = 0;
    for (const auto &[label, caption] : rows) {
        auto *c = new QLabel(QLatin1String(caption), Panel2);
        QFont f = c->font();
        f.setPointSize(12);
        c->setFont(f);
        totals->addWidget(c, r, 0);
        *label = valueLabel(Panel2, QLatin1String(names[r]), 13);
        totals->addWidget(*label, r, 1);
        c->installEventFilter(this);
        (*label)->installEventFilter(this);
        ++r;
    }
    right->addWidget(Panel2);
    Label2 = new QLabel(QStringLiteral("Walk-In-Client"), PosPage);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setStyleSheet(QStringLiteral("font-size: 13pt; text-decoration: underline;"));
    Label2->installEventFilter(this);
    right->addWidget(Label2);
    TotalValue = valueLabel(PosPage, QStringLiteral("TotalValue"), 26);
    TotalValue->setStyleSheet(kTotalStyle);
    right->addWidget(TotalValue);

    // The quick groups and the tenders; the cashier panel comes up in their place.
    tillKeys = new QStackedWidget(PosPage);
    tillKeys->setObjectName(QStringLiteral("tillKeys"));
    auto *keys = new QWidget(tillKeys);
    auto *keysLayout = new QVBoxLayout(keys);
    keysLayout->setContentsMargins(0, 0, 0, 0);
    bb1 = tillButton(keys, QStringLiteral("bb1"), {}, kKeyHeight);
    bb2 = tillButton(keys, QStringLiteral("bb2"), {}, kKeyHeight);
    bb3 = tillButton(keys, QStringLiteral("bb3"), {}, kKeyHeight);
    bb4 = tillButton(keys, QStringLiteral("bb4"), {}, kKeyHeight);
    bbPrior = tillButton(keys, QStringLiteral("bbPrior"), QStringLiteral("<<"), kKeyHeight);
    bbNext = tillButton(keys, QStringLiteral("bbNext"), QStringLiteral(">>"), kKeyHeight);
    m_groups = std::make_unique<pos::QuickGroups>(
        std::array<QString *, 4> {&gQuickGroup1, &gQuickGroup2, &gQuickGroup3, &gQuickGroup4},
        std::array<QPushButton *, 4> {bb1, bb2, bb3, bb4}, bbPrior, bbNext);
    keysLayout->addLayout(m_groups->layOut());

    auto *tenders = new QGridLayout;
    bbCash = tillButton(keys, QStringLiteral("bbCash"), QStringLiteral("Cash"));
    bbCheque = tillButton(keys, QStringLiteral("bbCheque"), QStringLiteral("Cheq."));
    bbCard = tillButton(keys, QStringLiteral("bbCard"), QStringLiteral("Card"));
    bbDebtor = tillButton(keys, QStringLiteral("bbDebtor"), QStringLiteral("Invoice"));
    bbVoucher = tillButton(keys, QStringLiteral("bbVoucher"), QStringLiteral("Voucher"));
    bbOther = tillButton(keys, QStringLiteral("bbOther"), QStringLiteral("Lookup"));
    bbOther->setEnabled(false);
    bbCash->setStyleSheet(QStringLiteral("background: #2e7d32; color: white;"));
    const QPushButton *order[] = {bbCash, bbCheque, bbCard, bbDebtor, bbVoucher, bbOther};
    for (int i = 0; i < 6; ++i)
        tenders->addWidget(const_cast<QPushButton *>(order[i]), i / 3, i % 3);
    keysLayout->addLayout(tenders);
    tillKeys->addWidget(keys);

    popDebtors = new QFrame(PosPage);
    popDebtors->setObjectName(QStringLiteral("popDebtors"));
    popDebtors->setFrameShape(QFrame::StyledPanel);
    auto *pop = new QGridLayout(popDebtors);
    dbDNote = new QLineEdit(popDebtors);
    dbDNote->setObjectName(QStringLiteral("dbDNote"));
    dbCustomer = new QLineEdit(popDebtors);
    dbCustomer->setObjectName(QStringLiteral("dbCustomer"));
    txtLpo = new QLineEdit(popDebtors);
    txtLpo->setObjectName(QStringLiteral("txtLpo"));
    pop->addWidget(new QLabel(QStringLiteral("D/Note No."), popDebtors), 0, 0);
    pop->addWidget(dbDNote, 0, 1);
    pop->addWidget(new QLabel(QStringLiteral("Customer"), popDebtors), 1, 0);
    pop->addWidget(dbCustomer, 1, 1);
    pop->addWidget(new QLabel(QStringLiteral("L.P.O. No."), popDebtors), 2, 0);
    pop->addWidget(txtLpo, 2, 1);
    popDebtors->hide();
    right->addWidget(popDebtors);

    pnCashier = new QFrame(tillKeys);
    pnCashier->setObjectName(QStringLiteral("pnCashier"));
    pnCashier->setFrameShape(QFrame::StyledPanel);
    auto *cashier = new QGridLayout(pnCashier);
    const std::pair<QPushButton **, std::pair<const char *, const char *>> panel[]
        = {{&bbPayout, {"bbPayout", "Pay Out/In"}}, {&bbSignout, {"bbSignout", "Sign On/Off"}},
            {&bbReprint, {"bbReprint", "Reprint"}}, {&bbCancel, {"bbCancel", "Cancel"}},
            {&bbDrops, {"bbDrops", "Drops"}}, {&bbShift, {"bbShift", "Shift"}},
            {&bbVoid, {"bbVoid", "Void"}}, {&bbDrawer, {"bbDrawer", "Drawer"}}};
    int n = 0;
    for (const auto &[button, names] : panel) {
        *button = tillButton(pnCashier, QLatin1String(names.first), QLatin1String(names.second));
        cashier->addWidget(*button, n / 4, n % 4);
        ++n;
    }
    tillKeys->addWidget(pnCashier); // behind the keys until "Cashier Panel" calls it
    tillKeys->setCurrentIndex(0);
    right->addWidget(tillKeys);
    auto *panel7 = new QFrame(PosPage);
    panel7->setObjectName(QStringLiteral("Panel7"));
    auto *panel7Layout = new QHBoxLayout(panel7);
    panel7Layout->setContentsMargins(6, 6, 6, 6);
    bbCashier = tillButton(panel7, QStringLiteral("bbCashier"), QStringLiteral("Cashier Panel"));
    panel7Layout->addWidget(bbCashier);
    panel7->installEventFilter(this);
    right->addWidget(panel7);
    right->addStretch(1);
    page->addLayout(right, 2);
}

void TVendraMain::buildBackOffice()
{
    const BackOfficePage office = AddBackOfficePage(*MPages);
    MSystem = office.page;
    pnSelector = office.selector;
    pnSpecial = office.special;
    popSpecial = office.specialMenu;
    VoidReceipt1 = office.voidReceipt;
}

// ---- set-up -------------------------------------------------------------------------------

void TVendraMain::FormCreate()
{
    MPages->setCurrentIndex(0);
    gBackOfficeActive = false;
    gBannerMovingRight = true;
    gPayIn = false;
    if (ui::dialogs().confirm(QStringLiteral("Maximise Screen ?"))) {
        // The screen less its panels; the window manager fits its frame inside that, and
        // without one the window simply covers it.
        if (QScreen *s = screen()) {
            setGeometry(s->availableGeometry());
            setWindowState(Qt::WindowMaximized);
        }
    } else {
        setWindowState(Qt::WindowNoState);
    }
    gLogoFile = QStringLiteral("Logo.jpg");
    gDetailedReport = true;
    Timer1.start();
}

bool TVendraMain::event(QEvent *e)
{
    // Once the exit is accepted the window given back by its last question reads nothing: the
    // program is ending, and a server gone would only be said again.
    if (e->type() == QEvent::WindowActivate && !m_refused && !m_exiting && dmRivex && dmQuery) {
        // The message of a failed re-read gives the window back when it closes: that return
        // reads nothing, so a lost server says so once instead of after every OK.
        // So does any storage failure just told: the action that met it has said it once.
        const bool rereadFailed = std::exchange(m_rereadFailed, false);
        const bool failureTold = ui::Application::instance()->storageFailureTold();
        if (rereadFailed || failureTold)
            return QMainWindow::event(e);
        ui::Application::instance()->run([this] {
            try {
                FormActivate();
            } catch (const db::StorageError &) {
                m_rereadFailed = true;
                throw;
            }
        });
    }
    return QMainWindow::event(e);
}

bool TVendraMain::eventFilter(QObject *watched, QEvent *e)
{
    // While the change is on show, a message box stands over the sale's lines, not over it.
    if (m_showingChange && e->type() == QEvent::Show && qobject_cast<QMessageBox *>(watched)) {
        auto *box = static_cast<QWidget *>(watched);
        const QPoint centre = dbItems->mapToGlobal(dbItems->rect().center());
        QPoint at = centre - QPoint(box->width() / 2, box->height() / 2);
        // A box wider than the lines still stands whole on the screen.
        if (const QScreen *s = screen()) {
            const QRect room = s->availableGeometry();
            at.setX(qBound(room.left(), at.x(), qMax(room.left(), room.right() - box->width())));
            at.setY(qBound(room.top(), at.y(), qMax(room.top(), room.bottom() - box->height())));
        }
        box->move(at);
    }
    if (e->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this) {
        const auto *press = static_cast<QKeyEvent *>(e);
        const int key = press->key();
        // Alt+F4 asks to close the window, as a window manager's close does: without one (a
        // till whose cashier has no Back Office page) it is the way out, through the same
        // question and password.
        if (key == Qt::Key_F4 && press->modifiers() == Qt::AltModifier) {
            close();
            return true;
        }
        if (key >= Qt::Key_F2 && key <= Qt::Key_F12) {
            ui::Application::instance()->run([&] { FormKeyDown(key); });
            return true;
        }
    }
    if (watched == Panel29 && e->type() == QEvent::Resize) {
        Panel25->setGeometry(Panel29->width() - kLogoWidth, 0, kLogoWidth, Panel29->height());
    } else if (watched == Panel25 && e->type() == QEvent::MouseButtonDblClick) {
        ui::Application::instance()->run([this] { Panel25DblClick(); });
        return true;
    } else if (watched == TotalValue && e->type() == QEvent::MouseButtonDblClick) {
        ui::Application::instance()->run([this] { Panel8DblClick(); });
        return true;
    } else if (watched->objectName() == QLatin1String("Panel7")
        && e->type() == QEvent::MouseButtonDblClick) {
        ui::Application::instance()->run([this] { Panel7DblClick(); });
        return true;
    } else if (watched->objectName() == QLatin1String("Panel4")
        && e->type() == QEvent::MouseButtonRelease) {
        ui::Application::instance()->run([this] { Panel4Click(); });
        return true;
    } else if (watched == popDebtors && e->type() == QEvent::MouseButtonDblClick) {
        ui::Application::instance()->run([this] { popDebtorsDblClick(); });
        return true;
    } else if (watched == txtDiscount && e->type() == QEvent::MouseButtonDblClick) {
        ui::Application::instance()->run([this] { txtDiscountDblClick(); });
        return true;
    } else if (watched == Label2 && e->type() == QEvent::MouseButtonRelease) {
        ui::Application::instance()->run([this] { Label2Click(); });
        return true;
    } else if (e->type() == QEvent::MouseButtonRelease && watched->isWidgetType()
        && (watched == Panel2 || static_cast<QWidget *>(watched)->parent() == Panel2)) {
        ui::Application::instance()->run([this] { Panel2Click(); });
        return true;
    }
    return QMainWindow::eventFilter(watched, e);
}

void TVendraMain::FormActivate()
{
    // A tender's own dialogs (keypad, receipt question, change) come back to a till that the
    // tender finishes itself: the sale it posts, the change on show, the next sale it starts.
    if (gBackOfficeActive || m_tendering)
        return;
    settleUnknownSale();
    TdmRivex &dm = *dmRivex;
    db::Table &temp = dmQuery->taTemp;
    if (temp.active())
        temp.refresh();
    else
        temp.open();
    if (!dbItems->dataSource()) {
        dbItems->setDataSource(&dmQuery->dsTemp);
        // The columns are wider than the old screen's, for the till's larger type.
        dbItems->setColumns(
            {{QStringLiteral("Description"), {}, 330}, {QStringLiteral("Quantity"), {}, 90},
                {QStringLiteral("AmountIncl"), QStringLiteral("Price"), 130}});
    }
    db::Table &company = dm.taSystemId;
    db::Table &station = dm.taLastno;
    company.refresh();
    station.refresh();
    // A new station has no display type yet: that means no display, not a conversion error.
    const QString poleType = field(station, "POLETYPE")->asString().left(1);
    bool digit = false;
    poleType.toInt(&digit);
    if (!poleType.isEmpty() && !digit)
        throw db::Error(QStringLiteral("'%1' is not a valid integer value").arg(poleType));
    // Another station may have saved the company row since, and whether a display is fitted is
    // known before a new sale opens it (on a desktop that activates the window only once, the
    // first sale must find its display open): the settings are read again here.
    dm.LoadStationSettings();
    // A new sale clears the customer and L.P.O.; a sale in progress keeps what was typed.
    if (temp.isEmpty()) {
        ClearSaleTotals();
        StartNewSale();
    }
    gReportFromDate = QDate::currentDate().addDays(-730);
    gReportToDate = QDate::currentDate();
    pnSelector->setVisible(gUserLevel > 7);
    ensureTillRow();
    MPages->setTabVisible(0, dm.Station.posPage);
    MPages->setTabVisible(1, dm.Station.officePage);
    Price1->setVisible(dm.Station.priceOverride);
    gCurrencyCode = QStringLiteral("LOC");
    // The user signed on is the station's cashier; the rows just refreshed (another station may
    // have closed the company's shift) are what the postings read from here on.
    if (field(station, "CASHIER")->asString() != gUserCode) {
        station.edit();
        field(station, "CASHIER")->setValue(gUserCode);
        station.post();
    }
    dm.LoadStationSettings();
    const StationSettings &settings = dm.Station;
    gWarehouseFilter = QStringLiteral("Whouse = '%1'").arg(settings.warehouse);
    // A warehouse without its row shows no name, never the name of another row.
    txtOffice->setText(dm.taWhouse.locate(QStringLiteral("CODE"), {settings.warehouse})
            ? field(dm.taWhouse, "DESCRIPTION")->asString()
            : QString());
    ensureShiftRow();
    FilterStockOnStation();
    fillQuickGroups();
    txtShiftno->setText(
        settings.tillNo + QStringLiteral(" - ") + QString::number(settings.shiftNo));
    applyCategory();
    setWindowTitle(QStringLiteral("Vendra 1.01 for Windows - Retail / Wholesale Point of Sale : "
                                  "Warehouse : [%1] Till : [%2] Cashier : %3")
                       .arg(txtOffice->text().trimmed(), txtShiftno->text().trimmed(), gUserName));
    // A sale in progress keeps its totals on screen through every dialog of the till.
    if (temp.isEmpty()) {
        for (QLabel *l : {txtLast, txtSubTotal, txtVat, txtDiscount, txtTotal})
            l->setText(money(0));
        txtItems->setText(QStringLiteral("0"));
        TotalValue->setText(QStringLiteral("Total : ") + money(0));
    } else {
        dmQuery->UpdateTempTotals();
        ShowSaleTotals(gLastItemPrice);
    }
    ApplyMenuRights();
    if (gUserCategory == QLatin1String("S"))
        pnSpecial->raise();
    if (MPages->isTabVisible(0))
        txtItem->setFocus();
    dmQuery->QProducts.close();
    dmQuery->QProducts.setParam(QStringLiteral("mwhouse"), settings.warehouse);
    dmQuery->QProducts.open();
    // A sale an earlier run could not tell posted or not is found out once the station's
    // settings are read (its receipt prints in their layout).
    RecallUnknownSale();
    settleUnknownSale();
}

void FilterStockOnStation()
{
    // The head-office station sees every warehouse; a till only its own.
    TdmRivex &dm = *dmRivex;
    if (dm.Station.tillNo != QLatin1String("Z")) {
        dm.taStocks.setFilter(db::Filter::eq(QStringLiteral("WHOUSE"), dm.Station.warehouse));
        dm.taStocks.setFiltered(true);
    } else {
        dm.taStocks.setFiltered(false);
    }
}

void TVendraMain::ensureTillRow()
{
    data::EnsureTillRow(*dmRivex);
}

void TVendraMain::ensureShiftRow()
{
    const StationSettings &s = dmRivex->Station;
    dmRivex->EnsureShiftRow(s.shiftNo, s.cashier, s.tillNo);
}

void TVendraMain::fillQuickGroups()
{
    if (m_groups)
        m_groups->fillFirst();
}

void TVendraMain::applyCategory()
{
    const bool pos = gUserCategory != QLatin1String("B") && gUserCategory != QLatin1String("S");
    const bool office = gUserCategory != QLatin1String("M");
    MPages->setTabVisible(0, pos);
    MPages->setTabVisible(1, office);
    pnSpecial->setVisible(gUserCategory == QLatin1String("S"));
    if (!pos && office)
        MPages->setCurrentIndex(1);
}

void TVendraMain::ApplyMenuRights()
{
    ApplyBackOfficeMenuRights();
}

void TVendraMain::StartNewSale()
{
    changeSale([](PostingDocument &sale) { sale = newSale(); });
    txtLpo->clear();
    m_lineDiscountPct = 0;
    ClearSaleTotals();
    OpenPoleDisplay();
    popDebtors->hide();
    dmQuery->taTemp.refresh();
}

void TVendraMain::changeSale(const std::function<void(PostingDocument &)> &change)
{
    change(m_sale);
}

std::optional<DocumentEntry> TVendraMain::enterSale() const
{
    if (!dmRivex)
        return std::nullopt;
    return std::optional<DocumentEntry>(std::in_place, *dmRivex, m_sale);
}

void TVendraMain::ClearSaleTotals()
{
    for (QLabel *l : {txtLast, txtSubTotal, txtVat, txtDiscount, txtTotal})
        l->setText(money(0));
    txtItems->setText(QStringLiteral("0"));
    TotalValue->setText(QStringLiteral("Total : ") + money(0));
    m_shownTotals = {};
    changeSale([](PostingDocument &sale) { sale.salesPerson = QStringLiteral("0000"); });
    Label2->setText(QStringLiteral("Walk-In-Client"));
}

void TVendraMain::Timer1Timer()
{
    const StationSettings &s = dmRivex->Station;
    const QString banner = s.tillNo + QStringLiteral(" - ") + QString::number(s.shiftNo);
    if (txtShiftno->text() != banner)
        txtShiftno->setText(banner);
    Panel19->move(Panel19->x() + (gBannerMovingRight ? 1 : -1), 0);
    if (Panel19->x() >= Panel29->width() - kLogoWidth)
        gBannerMovingRight = false;
    if (Panel19->x() <= 0)
        gBannerMovingRight = true;
}

bool TVendraMain::MPagesChanging()
{
    if (m_currentPage != 0 || dmRivex->taSales.state() != db::DataSetState::Insert
        || dmRivex->taItems.isEmpty())
        return true;
    if (ui::dialogs().confirmDestructive(
            QStringLiteral("You have not completed the current Transaction.\r\r"
                           "Do you wish to Abandon It?")))
        sbDeleteAllClick();
    return false;
}

void TVendraMain::MPagesChange()
{
    if (dmQuery->taTemp.active() && dmQuery->taTemp.isEmpty())
        ClearSaleTotals();
    if (MPages->currentWidget() == PosPage) {
        gBackOfficeActive = false;
        // A sale rung up before the back office's windows shows its own lines' totals again.
        if (dmQuery->taTemp.active() && !dmQuery->taTemp.isEmpty()) {
            dmQuery->UpdateTempTotals();
            ShowSaleTotals(gLastItemPrice);
        }
    } else {
        gBackOfficeActive = true;
    }
    BackOfficePageChanged(); // leaving the page leaves its menus
}

void TVendraMain::Panel2Click()
{
    TotalValue->setText(QStringLiteral("Total : ") + money(dmQuery->SaleTotals().net));
    gDisplayMode = 3;
    ShowPoleDisplayLine();
}

// ---- item entry ---------------------------------------------------------------------------

void TVendraMain::wireHandlers()
{
    // Every handler runs as an event handler: errors reach the default handler.
    auto on = [this](auto *sender, auto signal, void (TVendraMain::*handler)()) {
        connect(sender, signal, this,
            [this, handler] { ui::Application::instance()->run([&] { (this->*handler)(); }); });
    };
    on(txtItem, &QLineEdit::returnPressed, &TVendraMain::sbHidenClick);
    on(sbDelete1, &QPushButton::clicked, &TVendraMain::sbDelete1Click);
    on(sbDeleteAll, &QPushButton::clicked, &TVendraMain::sbDeleteAllClick);
    on(sbContinue, &QPushButton::clicked, &TVendraMain::sbContinueClick);
    on(Discount1, &QAction::triggered, &TVendraMain::Discount1Click);
    on(Price1, &QAction::triggered, &TVendraMain::Price1Click);
    on(bbNext, &QPushButton::clicked, &TVendraMain::bbNextClick);
    on(bbPrior, &QPushButton::clicked, &TVendraMain::bbPriorClick);
    on(txtLpo, &QLineEdit::editingFinished, &TVendraMain::txtLpoExit);
    on(dbItems, &QAbstractItemView::doubleClicked, &TVendraMain::dbItemsDblClick);
    on(bbCash, &QPushButton::clicked, &TVendraMain::bbCashClick);
    on(bbCheque, &QPushButton::clicked, &TVendraMain::bbChequeClick);
    on(bbCard, &QPushButton::clicked, &TVendraMain::bbCardClick);
    on(bbVoucher, &QPushButton::clicked, &TVendraMain::bbVoucherClick);
    on(bbDebtor, &QPushButton::clicked, &TVendraMain::bbDebtorClick);
    on(bbCashier, &QPushButton::clicked, &TVendraMain::bbCashierClick);
    on(bbCancel, &QPushButton::clicked, &TVendraMain::bbCancelClick);
    on(bbPayout, &QPushButton::clicked, &TVendraMain::bbPayoutClick);
    on(bbDrops, &QPushButton::clicked, &TVendraMain::bbDropsClick);
    on(bbSignout, &QPushButton::clicked, &TVendraMain::bbSignoutClick);
    on(bbReprint, &QPushButton::clicked, &TVendraMain::bbReprintClick);
    on(bbVoid, &QPushButton::clicked, &TVendraMain::bbVoidClick);
    on(VoidReceipt1, &QAction::triggered, &TVendraMain::VoidReceipt1Click);
    on(bbShift, &QPushButton::clicked, &TVendraMain::bbShiftClick);
    on(bbDrawer, &QPushButton::clicked, &TVendraMain::bbDrawerClick);
    QPushButton *groups[] = {bb1, bb2, bb3, bb4};
    for (int i = 0; i < 4; ++i)
        connect(groups[i], &QPushButton::clicked, this,
            [this, i] { ui::Application::instance()->run([&] { QuickGroupClick(i + 1); }); });
    // The window sees the function keys first, whichever of its controls has the focus.
    qApp->installEventFilter(this);
    txtItem->installEventFilter(this);
    for (QWidget *w : std::initializer_list<QWidget *> {Panel25, TotalValue, popDebtors})
        w->installEventFilter(this);
}

void TVendraMain::ShowSaleTotals(double lastItemPrice)
{
    txtItems->setText(QString::number(dmQuery->taTemp.recordCount()));
    showTotals(lastItemPrice);
}

// The open sale's totals, the line count as it stands.
void TVendraMain::showTotals(double lastItemPrice)
{
    m_shownTotals = dmQuery->SaleTotals();
    displayTotals(lastItemPrice);
}

void TVendraMain::displayTotals(double lastItemPrice)
{
    const DocumentTotals &totals = m_shownTotals;
    txtLast->setText(money(lastItemPrice));
    txtSubTotal->setText(money(totals.gross));
    txtVat->setText(money(totals.vat));
    txtDiscount->setText(money(totals.discount));
    txtTotal->setText(money(totals.net));
    TotalValue->setText(QStringLiteral("Total : ") + money(totals.net));
    txtItem->setFocus();
}

// A tender that posted nothing leaves the sale as it was: its totals are shown again without
// reading it, as the failure (a server gone, say) has been told once already.
void TVendraMain::keepSaleTotals()
{
    displayTotals(gLastItemPrice);
}

// What a tender asks for: the open sale's totals as stored. When they cannot be read now (the
// server gone) the totals on show stand, and the posting that follows tells the failure once.
DocumentTotals TVendraMain::dueTotals()
{
    try {
        const db::NoReconnect quiet;
        m_shownTotals = dmQuery->SaleTotals();
    } catch (const db::Error &) { }
    return m_shownTotals;
}

void TVendraMain::sbHidenClick()
{
    // An entry that was not taken (refused, cancelled, failed) stays in the box selected, so
    // the next code typed replaces it rather than joining it.
    const auto selectLeftOver = qScopeGuard([this] {
        if (!txtItem->text().isEmpty())
            txtItem->selectAll();
    });
    if (!beginAction())
        return;
    runEntry(txtItem->text());
}

void TVendraMain::runEntry(const QString &code)
{
    const auto entering = enterSale();
    gTenderEntry = false;
    gPriceKind = 0;
    if (code.isEmpty())
        return;
    db::Table &stock = dmRivex->taStocks;
    if (!pos::locateProduct(code)) {
        // Not a code or a barcode: the product search, on names beginning with the text.
        if (const auto chosen = pos::searchProduct(code)) {
            txtItem->setText(*chosen);
            txtItem->selectAll();
            if (pos::locateProduct(*chosen))
                runEntry(*chosen);
        } else {
            txtItem->selectAll();
        }
        return;
    }
    gDisplayMode = 1;
    ShowPoleDisplayLine();
    gItemWeighted = stock.fieldByName(u"WEIGHTED")->asBoolean();
    gPriceEntry = false;
    const bool askQuantity = stock.fieldByName(u"ASKQUANTITY")->asBoolean();
    double quantity = 1;
    if (askQuantity) {
        gTenderEntry = false;
        const auto typed = pos::askQuantity(stock.fieldByName(u"PROD_NAME")->asString());
        if (!typed)
            return;
        quantity = *typed;
    }
    gSerialised = stock.fieldByName(u"Serialised")->asBoolean();
    const QString productCode = stock.fieldByName(u"PROD_CODE")->asString();
    const QString warehouse = stock.fieldByName(u"WHOUSE")->asString();
    const double vatRate = stock.fieldByName(u"VatRate")->asFloat();
    const bool round = data::roundsToCashStep(gCurrencyCode, dmRivex->Station.roundsCash);
    gLinePrice = pos::sellingPrice(stock, QDate::currentDate());
    const StationSettings &station = dmRivex->Station;
    const bool priceAsked = station.askPrice || stock.fieldByName(u"SERV")->asBoolean();
    if (priceAsked && (!askQuantity || !station.priceOverride)) {
        // A price that is asked proposes the selling price, not the offer.
        pos::askUnitPrice();
    }
    db::Table &temp = dmQuery->taTemp;
    temp.append();
    temp.fieldByName(u"Prod_code")->setValue(productCode);
    temp.fieldByName(u"Quantity")->setValue(quantity);
    temp.fieldByName(u"Disc")->setValue(m_lineDiscountPct);
    temp.fieldByName(u"Unit_price")->setValue(gLinePrice);
    temp.fieldByName(u"Cost_Price")->setValue(stock.fieldByName(u"CURR_COST")->asFloat());
    temp.fieldByName(u"Vat")->setValue(vatRate);
    temp.fieldByName(u"Whouse")->setValue(warehouse);
    pos::putAmounts(temp, round);
    temp.post();

    // The whole quantity of the product in the sale must be on hand, not just this line's; the
    // company's switch as it stands, one just saved in Company Setup counting at once.
    if (dmRivex->taSystemId.fieldByName(u"STOCKCHECK")->asBoolean()
        && pos::quantityInSale(temp, productCode, warehouse)
            > stock.fieldByName(u"ON_HAND")->asFloat() + 1e-9) {
        ui::dialogs().showMessage(QStringLiteral("No Stock Available to Sell !!!!"));
        temp.remove();
        dmQuery->UpdateTempTotals();
        txtItem->clear();
        ShowSaleTotals(gLastItemPrice);
        return;
    }

    if (askQuantity && station.priceOverride && priceAsked) {
        gPriceKind = 1;
        gPriceEntry = true;
        gMinPrice = quantity * temp.fieldByName(u"Cost_Price")->asFloat();
        gLinePrice = temp.fieldByName(u"Total")->asFloat();
        const auto typed
            = pos::askValue(QStringLiteral("Input Value"), QString::number(gLinePrice, 'g', 15));
        if (typed && quantity != 0) {
            gLinePrice = *typed;
            temp.edit();
            const double unit = gLinePrice / quantity;
            temp.fieldByName(u"Unit_price")->setValue(unit);
            pos::putAmounts(temp, round);
            temp.post();
        }
        gPriceEntry = false;
    }

    gSerialFrom = 0;
    gSerialTo = 0;
    if (gSerialised && !pos::captureSerials(dmQuery->dsTemp, askQuantity)) {
        sbDelete1Click();
        return;
    }
    gDisplayMode = 2;
    ShowPoleDisplayLine(temp);
    txtItem->clear();
    ShowSaleTotals(gLastItemPrice);
}

void TVendraMain::FormKeyDown(int key)
{
    const bool onPos = MPages->currentWidget() == PosPage;
    switch (key) {
    case Qt::Key_F2:
        if (onPos)
            bbCash->click();
        break;
    case Qt::Key_F3:
        if (onPos) {
            dmQuery->QProducts.close();
            dmQuery->QProducts.setParam(QStringLiteral("mwhouse"), dmRivex->Station.warehouse);
            dmQuery->QProducts.open();
            if (ui::dialogs().showModal(*fmQproducts) == ui::mrOk
                && !dmQuery->QProducts.isEmpty()) {
                txtItem->setText(dmQuery->QProducts.fieldByName(u"PROD_CODE")->asString());
                txtItem->selectAll();
                sbHidenClick();
            } else {
                txtItem->selectAll();
            }
        }
        break;
    case Qt::Key_F5:
        if (onPos)
            bbCheque->click();
        break;
    case Qt::Key_F6:
        ui::dialogs().showModal(*fmQSerialno);
        break;
    case Qt::Key_F7:
        ui::dialogs().showModal(*BrDateForm);
        break;
    case Qt::Key_F8:
        if (onPos)
            bbCard->click();
        break;
    case Qt::Key_F9:
        if (onPos)
            SalesOrderKey();
        break;
    case Qt::Key_F10:
        if (onPos)
            bbDebtor->click();
        break;
    case Qt::Key_F11:
        BranchUpdateKey();
        break;
    case Qt::Key_F12:
        ManagerMenuKey();
        break;
    default:
        break;
    }
}

// Each line of the accepted order joins the open sale with its stored amounts computed as for
// an entered item, at its own price, VAT and discount; a line of quantity 0 keeps its price and
// stores amounts of 0. The lines join in one transaction: all of them or, when one fails, none.
void TVendraMain::SalesOrderKey()
{
    const auto entering = enterSale();
    if (ui::dialogs().showModal(*fmQOrders) != ui::mrOk)
        return;
    if (!fmQOrders->AcceptedOrderNo.isEmpty()) {
        changeSale([](PostingDocument &sale) { sale.orderNo = fmQOrders->AcceptedOrderNo; });
        db::Query &lines = fmQOrders->Query3;
        fmQOrders->OpenOrderLines(fmQOrders->AcceptedOrderNo);
        const bool round = data::roundsToCashStep(gCurrencyCode, dmRivex->Station.roundsCash);
        db::Table &temp = dmQuery->taTemp;
        db::Connection &connection = dmRivex->dbRivex;
        connection.startTransaction();
        try {
            for (lines.first(); !lines.eof(); lines.next()) {
                const double quantity = lines.fieldByName(u"QUANTITY")->asFloat();
                const double price = lines.fieldByName(u"UNIT_PRICE")->asFloat();
                const double vat = lines.fieldByName(u"VAT")->asFloat();
                const double disc = lines.fieldByName(u"DISC")->asFloat();
                temp.append();
                temp.fieldByName(u"Prod_code")->setValue(lines.fieldByName(u"PROD_CODE")->value());
                temp.fieldByName(u"Quantity")->setValue(quantity);
                temp.fieldByName(u"Item_memo")->setValue(lines.fieldByName(u"ITEM_MEMO")->value());
                temp.fieldByName(u"Unit_price")->setValue(price);
                temp.fieldByName(u"Cost_Price")
                    ->setValue(lines.fieldByName(u"CURR_COST")->asFloat());
                temp.fieldByName(u"Vat")->setValue(vat);
                temp.fieldByName(u"Disc")->setValue(disc);
                temp.fieldByName(u"Whouse")->setValue(lines.fieldByName(u"WHOUSE")->value());
                pos::putAmounts(temp, round);
                temp.post();
            }
            connection.commit();
        } catch (...) {
            if (connection.inTransaction())
                connection.rollback(); // the open sale is back as it was
            dmQuery->UpdateTempTotals();
            throw;
        }
        dmQuery->UpdateTempTotals();
    }
    txtItem->clear();
    ShowSaleTotals(gLastItemPrice);
}

// The branch update window behind the manager password, then the clear panel goes.
void TVendraMain::BranchUpdateKey()
{
    if (OpenBranchUpdate())
        sbContinueClick();
}

// The manager's menu behind the manager password, then a clean till.
void TVendraMain::ManagerMenuKey()
{
    if (OpenManagerMenu())
        sbDeleteAllClick();
}

// ---- open-sale editing --------------------------------------------------------------------

void TVendraMain::dbItemsDblClick()
{
    if (!dmQuery->taTemp.isEmpty())
        ClearPanel->show();
    txtItem->setFocus();
}

void TVendraMain::sbContinueClick()
{
    ClearPanel->hide();
    dmQuery->taTemp.enableControls();
    txtItem->setFocus();
}

void TVendraMain::sbDelete1Click()
{
    const auto entering = enterSale();
    if (dmQuery->taTemp.isEmpty())
        return;
    pos::clearLine(dmQuery->taTemp);
    dmQuery->UpdateTempTotals();
    ClearPanel->hide();
    ShowSaleTotals(gLastItemPrice);
    changeSale([](PostingDocument &sale) { sale.orderNo.clear(); });
}

void TVendraMain::sbDeleteAllClick()
{
    const auto entering = enterSale();
    db::Table &temp = dmQuery->taTemp;
    temp.disableControls();
    temp.autoCalcFields = false;
    try {
        for (temp.first(); !temp.eof(); temp.first())
            pos::clearLine(dmQuery->taTemp);
    } catch (...) {
        temp.autoCalcFields = true;
        temp.enableControls();
        throw;
    }
    temp.autoCalcFields = true;
    temp.enableControls();
    ClosePoleDisplay();
    ClearPanel->hide();
    dmQuery->UpdateTempTotals();
    ShowSaleTotals(temp.isEmpty() ? 0 : temp.fieldByName(u"Unit_price")->asFloat());
    changeSale([](PostingDocument &sale) { sale.orderNo.clear(); });
    m_lineDiscountPct = 0;
}

void TVendraMain::discountLines(bool allLines)
{
    db::Table &temp = dmQuery->taTemp;
    if (temp.isEmpty()
        || !PasswordGate(
            QStringLiteral("Administrator Mode Entry"), {CompanyPassword("PASSWORD")}))
        return;
    if (!pos::askLineDiscount(m_lineDiscountPct))
        return;
    // A line discounted now is charged as one entered with the discount.
    const bool round = data::roundsToCashStep(gCurrencyCode, dmRivex->Station.roundsCash);
    auto apply = [&] {
        temp.edit();
        temp.fieldByName(u"Disc")->setValue(m_lineDiscountPct);
        pos::putAmounts(temp, round);
        temp.post();
    };
    temp.disableControls();
    const db::Bookmark here = temp.bookmark();
    if (allLines) {
        for (temp.first(); !temp.eof(); temp.next())
            apply();
        temp.gotoBookmark(here);
    } else {
        apply();
    }
    temp.enableControls();
    dmQuery->UpdateTempTotals();
    ShowSaleTotals(temp.fieldByName(u"Unit_price")->asFloat());
    if (!allLines)
        m_lineDiscountPct = 0;
}

void TVendraMain::txtDiscountDblClick()
{
    discountLines(true);
}

void TVendraMain::Discount1Click()
{
    discountLines(false);
    fmPassword->setWindowTitle(QStringLiteral("Administrator Mode Entry"));
}

void TVendraMain::Price1Click()
{
    db::Table &temp = dmQuery->taTemp;
    if (temp.isEmpty())
        return;
    const auto typed = pos::askLineTotal(temp.fieldByName(u"Total")->asFloat());
    const double quantity = temp.fieldByName(u"Quantity")->asFloat();
    if (!typed || quantity == 0) // a line of no quantity keeps its price
        return;
    const double total = *typed;
    const bool round = data::roundsToCashStep(gCurrencyCode, dmRivex->Station.roundsCash);
    temp.disableControls();
    temp.edit();
    temp.fieldByName(u"Unit_price")->setValue(total / quantity);
    pos::putAmounts(temp, round);
    temp.post();
    temp.enableControls();
    dmQuery->UpdateTempTotals();
    ShowSaleTotals(gLastItemPrice);
}

void TVendraMain::bbNextClick()
{
    m_groups->next();
    txtItem->setFocus();
}

void TVendraMain::bbPriorClick()
{
    m_groups->prior();
    txtItem->setFocus();
}

void TVendraMain::QuickGroupClick(int button)
{
    if (const auto chosen = m_groups->pick(button)) {
        txtItem->setText(*chosen);
        txtItem->setFocus();
        sbHidenClick();
        return;
    }
    txtItem->setFocus();
}

void TVendraMain::Label2Click()
{
    Label2->setText(QStringLiteral("Walk-In-Client"));
    const auto answer = ui::dialogs().inputBox(
        QStringLiteral("Sales Person Entry"), QStringLiteral("Enter Employee No "), QString());
    const QString code = answer.value_or(QString());
    changeSale([&code](PostingDocument &sale) { sale.salesPerson = code; });
    if (dmRivex->taEmployees.locate(QStringLiteral("Code"), {code})) {
        Label2->setText(dmRivex->taEmployees.fieldByName(u"EMPLOYEE")->asString().trimmed());
        return;
    }
    ui::dialogs().showMessage(QStringLiteral("Sales Person not on File !!!!\rReverting to "
                                             "Default \"Walk-In-Client\""));
}

void TVendraMain::txtLpoExit()
{
    changeSale([this](PostingDocument &sale) { sale.lpoNo = txtLpo->text(); });
}

// ---- tenders ------------------------------------------------------------------------------

// A sale whose posting nobody could tell saved or not is found out before the till does
// anything else: posted, it is finished as its tender would have finished it (receipt, drawer,
// change, a new sale); not posted, its lines stay on the till for another tender. Until the data
// can be read the storage error ends the action, so the sale is never posted twice. True when
// there was none and the action goes on.
bool TVendraMain::settleUnknownSale()
{
    if (!SaleOutcomeUnknown())
        return true;
    const FoundSale found = FindUnknownSale();
    if (!found.posted || found.toldEarlier) {
        ShowSaleTotals(gLastItemPrice);
        // A file refused was told as it was set aside.
        if (found.toldEarlier)
            ui::dialogs().showMessage(
                QStringLiteral("The sale %1 was posted earlier; its receipt and change were "
                               "given then.")
                    .arg(found.transNo));
        else if (found.refused) {
        } else if (dmQuery->taTemp.isEmpty())
            ui::dialogs().showMessage(
                QStringLiteral("The sale left unsettled was not posted, and no lines of it are "
                               "on the till: check in the back office what became of it."));
        else
            ui::dialogs().showMessage(found.earlierRun
                    ? QStringLiteral("The sale left unsettled when the till was closed was not "
                                     "posted; its lines are still on the till: tender it again.")
                    : QStringLiteral("The sale was not posted; its lines are still on the till."));
        txtItem->setFocus();
        txtItem->selectAll(); // the entry that found it out was not taken
        return false;
    }
    ui::dialogs().showMessage(QStringLiteral("The sale %1 was posted.").arg(gLastTransNo));
    sbPrintClick();
    bbDrawerClick();
    if (std::abs(found.change) >= 0.005) {
        TotalValue->setText(QStringLiteral("Change : ") + money(found.change));
        TotalValue->setStyleSheet(kChangeStyle);
        m_showingChange = true;
        ui::dialogs().showMessage(QStringLiteral("Please Give the Change "));
        m_showingChange = false;
        TotalValue->setStyleSheet(kTotalStyle);
    }
    ClosePoleDisplay();
    ClearSaleTotals();
    ReadAfterPostedSale([this] { StartNewSale(); });
    txtItem->setFocus();
    txtItem->selectAll();
    return false;
}

// Posts the sale and, only when it was posted, prints it and opens the drawer. A failed
// posting has already told the cashier why; the open sale stays for another try.
bool TVendraMain::postAndFinish(
    const SaleTender &tender, const QString &type, const QString &title)
{
    PostingDocument sale = m_sale;
    sale.transType = type;
    sale.title = title;
    sale.tenderEntry = true;
    if (!PostPosSale(tender, sale))
        return false;
    sbPrintClick();
    bbDrawerClick();
    return true;
}

void TVendraMain::bbCashClick()
{
    if (!beginAction())
        return;
    gReceiptMode = 0;
    const QScopedValueRollback<bool> tendering(m_tendering, true);
    gTenderEntry = true;
    struct EndTender
    {
        ~EndTender() { gTenderEntry = false; }
    } end;
    const double due = dueTotals().net;
    fmEdCalc->setAmountDue(due);
    if (due <= 0 || ui::dialogs().showModal(*fmEdCalc) != ui::mrOk) {
        txtItem->setFocus();
        return;
    }
    const double tendered = fmEdCalc->value();
    // The panel stays yellow with the change on it until the change has been given.
    struct ChangeShown
    {
        TVendraMain &w;
        ChangeShown(TVendraMain &main)
            : w(main)
        {
            w.TotalValue->setStyleSheet(kChangeStyle);
            w.m_showingChange = true;
        }
        ~ChangeShown()
        {
            w.m_showingChange = false;
            w.TotalValue->setStyleSheet(kTotalStyle);
        }
    };
    std::optional<ChangeShown> shown(std::in_place, *this);
    const double change = tendered - due;
    TotalValue->setText(QStringLiteral("Change : ") + money(change));
    SaleTender cash;
    cash.payType = PayType::Cash;
    cash.account = QStringLiteral("CASH01");
    cash.amount = tendered;
    cash.status = QStringLiteral("PD");
    if (!postAndFinish(cash, TransType::CashSale, CashSaleTitle)) {
        shown.reset();
        keepSaleTotals();
        return;
    }
    const bool hasChange = std::abs(change) >= 0.005;
    if (hasChange && dmRivex->Station.showChange)
        ui::dialogs().showModal(*fmpnChange);
    gDisplayMode = 4;
    ShowPoleDisplayLine();
    if (hasChange)
        ui::dialogs().showMessage(QStringLiteral("Please Give the Change "));
    ClosePoleDisplay();
    txtItem->setFocus();
    shown.reset();
    ClearSaleTotals();
    ReadAfterPostedSale([this] { cashDropCheck(); });
    ReadAfterPostedSale([this] { StartNewSale(); });
}

// The drawer holds more than the station allows: time for a cash drop.
void TVendraMain::cashDropCheck()
{
    db::Table &shift = dmRivex->taShifts;
    if (!shift.locate(QStringLiteral("Shiftno;Cashier;Till"),
            {dmRivex->Station.shiftNo, dmRivex->Station.cashier, dmRivex->Station.tillNo}))
        return;
    const double available = shift.fieldByName(u"Cash1")->asFloat()
        - shift.fieldByName(u"Void1")->asFloat() - shift.fieldByName(u"Payout1")->asFloat()
        - shift.fieldByName(u"Amount1")->asFloat();
    fmpnDropCash->Label1->setText(QStringLiteral("TIME FOR A CASH DROP"));
    const double limit = dmRivex->taLastno.fieldByName(u"DRAWLIMIT")->asFloat();
    if (limit < available - 0.005)
        ui::dialogs().showModal(*fmpnDropCash);
}

void TVendraMain::keypadTender(int payType)
{
    if (!beginAction())
        return;
    using Face = TfmpnKeyPad::Face;
    gReceiptMode = 0;
    fmpnKeyPad->SetFace(payType == 2 ? Face::Cheque : payType == 3 ? Face::Card : Face::Voucher);
    const QScopedValueRollback<bool> tendering(m_tendering, true);
    gTenderEntry = true;
    struct EndTender
    {
        ~EndTender()
        {
            fmpnKeyPad->EndTender();
            gTenderEntry = false;
        }
    } end;
    const double due = dueTotals().net;
    if (due <= 0 || ui::dialogs().showModal(*fmpnKeyPad) != ui::mrOk) {
        txtItem->setFocus();
        return;
    }
    static const char *accounts[] = {"", "", "CASH02", "CASH03", "CASH04"};
    SaleTender paid;
    paid.payType = qint16(payType);
    paid.account = QLatin1String(accounts[payType]);
    if (payType == 3 && !fmpnKeyPad->cardCustNo().isEmpty())
        paid.account = fmpnKeyPad->cardCustNo();
    paid.amount = due;
    paid.status = QStringLiteral("PD");
    paid.keypad = fmpnKeyPad->Details();
    paid.ref = paid.keypad.number;
    if (!postAndFinish(paid, TransType::CashSale, CashSaleTitle)) {
        keepSaleTotals();
        return;
    }
    gDisplayMode = 4;
    ShowPoleDisplayLine();
    ClosePoleDisplay();
    ReadAfterPostedSale([this] { StartNewSale(); });
    txtItem->setFocus();
    ClearSaleTotals();
}

void TVendraMain::bbChequeClick()
{
    keypadTender(2);
}

void TVendraMain::bbCardClick()
{
    keypadTender(3);
}

void TVendraMain::bbVoucherClick()
{
    keypadTender(4);
}

void TVendraMain::bbDebtorClick()
{
    if (!beginAction())
        return;
    gReceiptMode = 0;
    fmpnDebtors->setWindowTitle(QStringLiteral("Invoice on Account"));
    const QScopedValueRollback<bool> tendering(m_tendering, true);
    gTenderEntry = true;
    struct EndTender
    {
        ~EndTender()
        {
            fmpnDebtors->EndTender();
            gTenderEntry = false;
        }
    } end;
    if (dueTotals().net < 0 || dmQuery->taTemp.isEmpty()
        || ui::dialogs().showModal(*fmpnDebtors) != ui::mrOk) {
        txtItem->setFocus();
        return;
    }
    SaleTender onAccount;
    onAccount.payType = PayType::OnAccount;
    onAccount.account = fmpnDebtors->txtQuantity->text();
    onAccount.status = QStringLiteral("NP");
    onAccount.ref = fmpnDebtors->txtBatch->text();
    const bool posted
        = postAndFinish(onAccount, TransType::Invoice, QStringLiteral("Invoice (POS)"));
    if (!posted) {
        keepSaleTotals();
        return;
    }
    gDisplayMode = 4;
    ShowPoleDisplayLine();
    ClosePoleDisplay();
    ReadAfterPostedSale([this] { StartNewSale(); });
    txtItem->setFocus();
    ClearSaleTotals();
}

void TVendraMain::bbDrawerClick()
{
    OpenCashDrawer();
}

// The receipt of the sale just posted, in the station's layout: from the sale the posting held,
// or read from the data for one found posted at a later start.
void TVendraMain::sbPrintClick()
{
    const ReceiptSale *held = LastSaleReceipt();
    if (held && held->number == gLastTransNo && held->type == gLastTransType) {
        PrintPostedReceipt(
            *held, [](const ReceiptSale &sale) { return PrintFiscalReceipt(sale); });
        return;
    }
    PrintPosReceipt(gLastTransType, gLastTransNo, gLastLineNo, [] { PrintFiscalReceipt(); });
}

// What every cashier's action does first: a receipt that did not print is tried again, and a
// sale whose outcome is not known is found out. True when the action goes on.
bool TVendraMain::beginAction()
{
    RetryPendingReceipt();
    return settleUnknownSale();
}

// ---- exit ---------------------------------------------------------------------------------

void TVendraMain::closeEvent(QCloseEvent *event)
{
    event->ignore(); // the exit sequence decides, and ends the program itself
    if (m_refused)
        return;
    bool quit = false;
    ui::Application::instance()->run([&] { quit = FormCloseQuery(); });
    if (quit) {
        m_exiting = true;
        QCoreApplication::quit();
    }
}

// The open sale holds lines the cashier has still to save or clear. One that cannot be read
// (the server gone) is stored already and comes back at the next start: it keeps no one from
// closing the program.
static bool openSaleToSettle(db::Table &temp)
{
    if (!temp.active())
        return false;
    try {
        temp.refresh();
    } catch (const db::StorageError &) {
        return false;
    }
    return !temp.isEmpty() && !temp.fieldByName(u"Prod_code")->asString().isEmpty();
}

bool TVendraMain::FormCloseQuery()
{
    gDisplayMode = 5;
    ClosePoleDisplay();
    db::Table &temp = dmQuery->taTemp;
    // A sale not yet found out is kept in the station's folder and settled at the next start;
    // the cashier is told so and answers first.
    if (SaleOutcomeUnknown()) {
        if (!ui::dialogs().confirmDestructive(
                QStringLiteral("It is not known yet whether the last sale was posted. Quit "
                               "anyway? The till finds it out at its next start.")))
            return false;
    } else if (openSaleToSettle(temp) && MPages->currentWidget() == PosPage) {
        ui::dialogs().showMessage(QStringLiteral("There are some Items not SAVED on this Screen "
                                                 "!!!\rFirst SAVE/CLEAR Items then Exit !!!!"));
        return false;
    } else if (!ui::dialogs().confirm(QStringLiteral("Do you realy want to Quit ?"))) {
        return false;
    }
    // The manager's password is read from the data; out of reach (a sale left unsettled with
    // the server gone), the cashier's own still ends the program.
    QStringList exitPasswords {gUserPassword};
    try {
        exitPasswords << CompanyPassword("MPASSWORD");
    } catch (const db::StorageError &) { }
    switch (fmPassword->AskPassword(QStringLiteral("Enter Exit Level Password"), exitPasswords)) {
    case TfmPassword::Check::Cancelled:
        return false;
    case TfmPassword::Check::Refused:
        ui::dialogs().showMessage(
            QStringLiteral("Cannot Exit System !\rWrong password Entered !!!!"));
        return false;
    case TfmPassword::Check::Accepted:
        break;
    }
    // A journal being typed is not ledger yet: it goes with the program, or the program stays.
    if (backOfficeServices().cancelEntries && !backOfficeServices().cancelEntries())
        return false;
    temp.close();
    fmPassword->setWindowTitle(QStringLiteral("Administrator Mode Entry"));
    if (backOfficeServices().exitBackup
        && ui::dialogs().confirm(QStringLiteral("Do you wish to create a Backup ? !!")))
        backOfficeServices().exitBackup();
    devices::setDisplayResolution(gScreenWidth, gScreenHeight);
    return true;
}

// ---- the cashier panel and the till's other commands --------------------------------------

TillServices &tillServices()
{
    static TillServices services;
    return services;
}

void TVendraMain::bbCashierClick()
{
    tillKeys->setCurrentWidget(pnCashier);
    bbCashier->setEnabled(false);
    bbCancel->setFocus();
}

void TVendraMain::bbCancelClick()
{
    tillKeys->setCurrentIndex(0);
    bbCashier->setEnabled(true);
    txtItem->setFocus();
}

void TVendraMain::bbPayoutClick()
{
    gPayIn = ui::dialogs().confirm(QStringLiteral("Make a Pay-In (Receive Cash) ?"));
    if (tillServices().payout)
        tillServices().payout();
}

void TVendraMain::bbDropsClick()
{
    if (tillServices().drops)
        tillServices().drops(dmRivex->Station.tillNo == QLatin1String("Z"));
}

void TVendraMain::bbSignoutClick()
{
    if (tillServices().signOnOff)
        tillServices().signOnOff();
}

void TVendraMain::bbReprintClick()
{
    if (!PasswordGate(QStringLiteral("Manager Mode Entry"), {CompanyPassword("MPASSWORD")}, false))
        return;
    gReceiptMode = 1;
    {
        const db::ControlsOff salesQuiet(dmRivex->taSales);
        if (tillServices().reprint)
            tillServices().reprint();
    }
    StartNewSale();
}

void TVendraMain::bbVoidClick()
{
    VoidReceipts(dmRivex->Station.tillNo == QLatin1String("Z") && gUserLevel >= 8);
}

// The back office voids any till's cash sale, behind the same gate as the till's void.
void TVendraMain::VoidReceipt1Click()
{
    VoidReceipts(true);
}

void TVendraMain::VoidReceipts(bool allTills)
{
    const bool accepted = PasswordGate(QStringLiteral("Manager Mode Entry"),
        {CompanyPassword("MPASSWORD"), CompanyPassword("SPASSWORD")});
    fmPassword->setWindowTitle(QStringLiteral("Administrator Mode Entry"));
    if (!accepted)
        return;
    gReceiptMode = 2;
    if (tillServices().voidReceipt)
        tillServices().voidReceipt(allTills);
    if (dmRivex->taSales.state() == db::DataSetState::Browse)
        StartNewSale();
}

void TVendraMain::bbShiftClick()
{
    CloseTillShift();
}

void TVendraMain::sbSendsalesClick()
{
    SendDailySalesReport();
}

// The till stays locked until the logged-in user's password is typed.
void TVendraMain::Panel25DblClick()
{
    fmPassword->CancelBtn->setEnabled(false);
    while (fmPassword->AskPassword(QStringLiteral("Vendra in Suspended Mode"), {gUserPassword})
        != TfmPassword::Check::Accepted) { }
    fmPassword->CancelBtn->setEnabled(true);
    fmPassword->setWindowTitle(QStringLiteral("Administrator Mode Entry"));
    ui::dialogs().showMessage(QStringLiteral("Welcome Back to Vendra 1.01 for Windows !\r"
                                             "Suspend Mode Disabled !!!"));
}

void TVendraMain::Panel8DblClick()
{
    devices::startCalculator();
}

void TVendraMain::Panel4Click()
{
    const QString name = ui::dialogs()
                             .inputBox(QStringLiteral("POS Customer Name Entry"),
                                 QStringLiteral("Enter Customer Name "), QString())
                             .value_or(QString());
    changeSale([&name](PostingDocument &sale) { sale.customerName = name; });
}

void TVendraMain::Panel7DblClick()
{
    popDebtors->show();
    popDebtors->raise();
}

void TVendraMain::popDebtorsDblClick()
{
    popDebtors->hide();
}
