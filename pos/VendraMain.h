#pragma once

// The till's main window: what the cashier sees and presses, from the first key of a sale to
// its tender, and the frame around the back office. Postings, printing, the shift close and the
// back-office menus live in their own units; this one wires keys and buttons to them and shows
// what they return.

#include "data/PostingRun.h"
#include "platform/devices/SingleInstance.h"

#include <QMainWindow>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QWidget;
struct SaleTender;
namespace pos {
class QuickGroups;
}
namespace ui {
class DbGrid;
}

// The window's own variables: the quick-group codes on its four buttons, the stock filter of
// the station's warehouse and the banner's direction.
extern QString gQuickGroup1, gQuickGroup2, gQuickGroup3, gQuickGroup4;
extern QString gWarehouseFilter;
extern bool gBannerMovingRight;

// Filters the stock table on the station's warehouse (the head office "Z" sees every one): at
// each activation on the till, and as soon as the station setup is saved.
void FilterStockOnStation();

// The main window: the till panel (POS page) and the frame of the back office (Back Office page,
// made by BackOfficePage; the Shift command is TillShiftClose). Each time it is activated on the
// till it reloads the station's settings from the stored rows, makes sure this till's row and
// the current shift row exist, filters the stock on the station's warehouse and shows what the
// user's category and rights allow. The sale being rung up is its own value (the sale's
// document and its entry); every posting is handed that value, never the window's fields.
class TVendraMain : public QMainWindow
{
public:
    TVendraMain();
    ~TVendraMain() override;

    // The single-instance guard and its handler for a refused copy.
    devices::SingleInstance onceonly;
    void OnceonlyForceClose();
    bool refused() const { return m_refused; }

    // Banner.
    QFrame *Panel29;
    QLabel *Panel19;
    QFrame *Panel25;
    QLabel *txtOffice;
    QLabel *txtShiftno;
    QTabWidget *MPages;
    QWidget *PosPage;
    QWidget *MSystem;

    // The till page.
    QLineEdit *txtItem;
    ui::DbGrid *dbItems;
    QMenu *popdisc;
    QAction *Discount1;
    QAction *Price1;
    QPushButton *sbDelete1, *sbDeleteAll, *sbContinue;
    QFrame *Panel2;
    QLabel *txtLast, *txtSubTotal, *txtVat, *txtDiscount, *txtTotal, *txtItems;
    QLabel *Label2;
    QLabel *TotalValue;
    QPushButton *bb1, *bb2, *bb3, *bb4, *bbPrior, *bbNext;
    QPushButton *bbCash, *bbCheque, *bbCard, *bbDebtor, *bbVoucher, *bbOther;
    QFrame *popDebtors;
    QLineEdit *dbDNote, *dbCustomer, *txtLpo;
    QStackedWidget *tillKeys; // the quick groups and tenders, or the cashier panel in front
    QFrame *pnCashier; // the cashier panel, up until its Cancel
    QPushButton *bbPayout, *bbSignout, *bbReprint, *bbCancel, *bbDrops, *bbShift, *bbVoid,
        *bbDrawer;
    QPushButton *bbCashier;

    // The back-office page; its menus are attached by the back office at start-up. The
    // activation shows the selector and the special menu by the user's level and category.
    QFrame *pnSelector;
    QFrame *pnSpecial;
    QMenu *popSpecial; // right click on "Global Setup" and "Upgrade Files": "Void Receipt"
    QAction *VoidReceipt1;

    QFrame *ClearPanel; // holds Clear All, Continue and Clear Item; shown on a double-click

    QTimer Timer1;

    void FormCreate();
    void FormActivate();
    void ApplyMenuRights(); // through the back office, which owns the buttons
    void StartNewSale();
    // The sale being rung up, as its tender will post it (less its type and title).
    const PostingDocument &Sale() const { return m_sale; }
    void ClearSaleTotals();
    void Timer1Timer();
    bool MPagesChanging(); // false keeps the current page
    void MPagesChange();
    void Panel2Click();

    // Item entry and the function keys.
    void sbHidenClick();
    void FormKeyDown(int key);
    void ManagerMenuKey(); // F12
    void BranchUpdateKey(); // F11
    // F9: the lines of the sales order the cashier accepts join the open sale.
    void SalesOrderKey();
    // Open-sale editing.
    void dbItemsDblClick();
    void sbDelete1Click();
    void sbDeleteAllClick();
    void sbContinueClick();
    void txtDiscountDblClick();
    void Discount1Click();
    void Price1Click();
    void bbNextClick();
    void bbPriorClick();
    void QuickGroupClick(int button); // bb1Click .. bb4Click, 1 to 4
    void Label2Click();
    void txtLpoExit();
    // Tenders: each takes the payment, posts the sale, prints, opens the drawer, starts anew.
    void bbCashClick();
    void bbChequeClick();
    void bbCardClick();
    void bbVoucherClick();
    void bbDebtorClick();
    void bbDrawerClick();
    // The exit sequence: true when the program is to end (the close itself is never taken).
    bool FormCloseQuery();
    // The cashier panel and the till's other commands.
    void bbCashierClick();
    void bbCancelClick();
    void bbPayoutClick();
    void bbDropsClick();
    void bbSignoutClick();
    void bbReprintClick();
    void bbVoidClick();
    void VoidReceipt1Click(); // the back office's "Void Receipt"
    void bbShiftClick();
    void sbSendsalesClick();
    void Panel25DblClick(); // suspend mode
    void Panel8DblClick(); // the calculator
    void Panel4Click(); // the customer's name
    void Panel7DblClick(); // the delivery pop-up
    void popDebtorsDblClick();
    void sbPrintClick();
    // The totals of the open sale on screen, with the given price as the last item's.
    void ShowSaleTotals(double lastItemPrice);
    // The open sale's discount percent for the lines entered next.
    double lineDiscountPct() const { return m_lineDiscountPct; }

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildBanner(QWidget *parent);
    void buildPosPage();
    void buildBackOffice();
    void wireHandlers();
    void ensureTillRow();
    void ensureShiftRow();
    // The void command's gate (logged), then the receipt query on this shift's or every cash sale.
    void VoidReceipts(bool allTills);
    void fillQuickGroups();
    void applyCategory();
    void runEntry(const QString &code);
    void discountLines(bool allLines);
    void keypadTender(int payType);
    bool postAndFinish(const SaleTender &tender, const QString &type, const QString &title);
    bool settleUnknownSale();
    bool beginAction();
    void showTotals(double lastItemPrice);
    void displayTotals(double lastItemPrice);
    void keepSaleTotals();
    DocumentTotals dueTotals();
    void cashDropCheck();

    // The sale being rung up changes by what the cashier asks and picks for it.
    void changeSale(const std::function<void(PostingDocument &)> &change);
    // The sale entered while the till types or clears its lines: the rows are the sale's. It is
    // held only that long, so the back office's windows between keys enter their own documents.
    std::optional<DocumentEntry> enterSale() const;

    std::unique_ptr<pos::QuickGroups> m_groups;
    // The sale being rung up: a cash sale of the till, with the delivery name, L.P.O. and order
    // asked and picked for it; a tender posts it as its own type and title.
    PostingDocument m_sale;
    bool m_refused = false;
    bool m_rereadFailed = false; // the last activation's re-read failed on the storage
    bool m_exiting = false; // the exit was accepted: the program is ending
    bool m_showingChange = false; // the cash tender's change is on the total panel
    bool m_tendering = false; // a tender command is running: it finishes the till itself
    DocumentTotals m_shownTotals; // the open sale's totals as last read and shown
    double m_lineDiscountPct = 0; // the open sale's own, given by the till's discount keys
    int m_currentPage = 0;
};

extern TVendraMain *VendraMain;
