/*
 * A modal picker for either the chart of accounts or the customer or supplier list, whose result
 * is the modal code; the pick is left as the current row of the shown grid's table. selectList
 * shows one grid and hides the other, fills the field combo and runs the dialog. Every search,
 * scroll and forwarded key goes to the grid that is visible. The search locates the first row
 * whose chosen field begins with the typed text, ignoring case, then hands focus to the grid, so a
 * second Enter takes OK.
 */
#include "backoffice/SrchDlg.h"

#include "backoffice/EntryWindow.h"
#include "data/Data.h"
#include "data/VarGlobal.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TxSearchDlg *xSearchDlg = nullptr;

TxSearchDlg::TxSearchDlg(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("xSearchDlg"));
    resize(460, 420);

    DBGrid2 = new ui::DbGrid(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setColumns({entry::column(QStringLiteral("ACCOUNTNO"), QStringLiteral("Code")),
        entry::column(QStringLiteral("ACCOUNT"), QStringLiteral("Description"))});
    DBGrid4 = new ui::DbGrid(this);
    DBGrid4->setObjectName(QStringLiteral("DBGrid4"));
    DBGrid4->setColumns({entry::column(QStringLiteral("CUSTNO"), QStringLiteral("Code")),
        entry::column(QStringLiteral("CUSTNAME"), QStringLiteral("Names"))});
    // DBGrid4 is bound to DataSource1 once; SelectCustomer swaps the dataset under that source,
    // while DBGrid2 is bound on each SelectAccount.
    DBGrid4->setDataSource(&DataSource1);

    OrderCombo = new QComboBox(this);
    OrderCombo->setObjectName(QStringLiteral("OrderCombo"));
    SearchEd = new QLineEdit(this);
    SearchEd->setObjectName(QStringLiteral("SearchEd"));
    SearchButton = new QPushButton(QStringLiteral("Search"), this);
    SearchButton->setObjectName(QStringLiteral("SearchButton"));
    SearchButton->setToolTip(QStringLiteral("Search"));
    // SearchEdChange enables it once the box holds text.
    SearchButton->setEnabled(false);
    SearchButton->setAutoDefault(false);
    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    // OK is the default button, so Enter pressed while the grid has focus closes with mrOk.
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto *search = new QHBoxLayout;
    search->addWidget(OrderCombo);
    search->addWidget(SearchEd, 1);
    search->addWidget(SearchButton);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid2, 1);
    layout->addWidget(DBGrid4, 1);
    layout->addLayout(search);
    layout->addLayout(buttons);

    // The filter sees keys typed in the box first, so Enter and the navigation keys never reach
    // the line edit or the default button.
    SearchEd->installEventFilter(this);
    connect(SearchEd, &QLineEdit::textChanged, this, [this] { SearchEdChange(); });
    connect(SearchButton, &QPushButton::clicked, this,
        [this] { ui::handled([this] { SearchButtonClick(); }); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(ui::mrOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(ui::mrCancel); });
    for (ui::DbGrid *g : {DBGrid2, DBGrid4})
        connect(g, &QAbstractItemView::doubleClicked, this, [this] { done(ui::mrOk); });
}

TxSearchDlg::~TxSearchDlg() = default;

int TxSearchDlg::selectList(ui::DbGrid *shown, const QStringList &fields, const QString &caption)
{
    // Exactly one grid is visible afterwards; the other methods read DBGrid4's visibility to find
    // their target.
    DBGrid2->setVisible(shown == DBGrid2);
    DBGrid4->setVisible(shown == DBGrid4);
    OrderCombo->clear();
    OrderCombo->addItems(fields);
    // The first field given becomes the search column, e.g. "Account" for the chart and "CustName"
    // for customers.
    OrderCombo->setCurrentIndex(0);
    SearchEd->clear();
    setWindowTitle(caption);
    return ui::dialogs().showModal(*this);
}

int TxSearchDlg::SelectAccount()
{
    DBGrid2->setDataSource(&dmRivex->dsAccCharts);
    return selectList(DBGrid2, {QStringLiteral("Account"), QStringLiteral("AccountNo")},
        QStringLiteral("Select an Account"));
}

int TxSearchDlg::SelectCustomer(bool suppliers)
{
    // The suppliers table when asked for, otherwise the clients; DBGrid4 follows through
    // DataSource1.
    DataSource1.setDataSet(suppliers ? &dmRivex->taSuppliers : &dmRivex->taClients);
    return selectList(DBGrid4, {QStringLiteral("CustName"), QStringLiteral("CustNo")},
        QStringLiteral("Select a Customer"));
}

QString TxSearchDlg::CurrentAccountNo() const
{
    const db::Table &t = dmRivex->taAccCharts;
    // An empty string when the chart is closed or has no record.
    return t.active() && t.hasRecord() ? t.fieldByName(u"ACCOUNTNO")->asString() : QString();
}

void TxSearchDlg::LocateAccount(const QString &accountNo)
{
    db::Table &chart = dmRivex->taAccCharts;
    // Blank or whitespace-only input such as "  " moves the chart to its first row, if open,
    // instead of locating.
    if (accountNo.trimmed().isEmpty()) {
        if (chart.active())
            chart.first();
        return;
    }
    // An exact match with default locate options, unlike the partial, case-insensitive search.
    chart.locate(QStringLiteral("AccountNo"), {accountNo});
}

void TxSearchDlg::SearchEdChange()
{
    SearchButton->setEnabled(!SearchEd->text().isEmpty());
}

void TxSearchDlg::SearchButtonClick()
{
    // isVisibleTo(this) asks about visibility within the dialog, so the choice holds whether or
    // not the dialog is on screen yet.
    db::DataSource *source = DBGrid4->isVisibleTo(this) ? &DataSource1 : &dmRivex->dsAccCharts;
    db::DataSet *ds = source->dataSet();
    db::LocateOptions options;
    options.partialKey = true;
    options.caseInsensitive = true;
    // A customer source with no dataset yet is reported as no match, like a failed locate.
    if (!ds || !ds->locate(OrderCombo->currentText(), {SearchEd->text()}, options)) {
        ui::dialogs().showMessage(QStringLiteral("No matching record found."));
        return;
    }
    // The row found is the one Enter now picks, from the list.
    (DBGrid4->isVisibleTo(this) ? DBGrid4 : DBGrid2)->setFocus();
}

void TxSearchDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The list opens with its current row in sight, the keyboard in the search box.
    ui::DbGrid *shown = DBGrid4->isVisibleTo(this) ? DBGrid4 : DBGrid2;
    // Scrolls the current row into view before the search box takes the keyboard.
    shown->scrollTo(shown->currentIndex());
    SearchEd->setFocus();
}

bool TxSearchDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == SearchEd && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp
            || key == Qt::Key_PageDown) {
            // The key event goes to the visible grid and is consumed, so the box's own cursor does
            // not move.
            QApplication::sendEvent(DBGrid4->isVisibleTo(this) ? DBGrid4 : DBGrid2, event);
            return true;
        }
        // Enter searches; only Enter in the list picks, so the row current before the search
        // is never taken by a typist who meant the text.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (!SearchEd->text().isEmpty())
                ui::handled([this] { SearchButtonClick(); });
            // Consumed even when the box is empty, so Enter typed there never reaches OK.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
