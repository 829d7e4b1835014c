/*
 * Runs the bulk allocation dialog: two multi-select lists filled from Query1 and Query2 for the
 * customer current in ActiveSource, running totals of the marked rows, and a save that marks them
 * all paid. Typing a customer number and leaving the field, or scrolling the customer table,
 * reopens both queries with that number as :mcustno and refills the lists. A list's total is
 * recomputed only when that list loses focus, so Save checks the balance as it stood when a list
 * was last left. Target lets a launcher set the caption, the customer source and the queries
 * without using the widgets.
 */
#include "backoffice/EdBulkAllocate.h"

#include "backoffice/AccountFields.h"
#include "backoffice/DialogTarget.h"
#include "data/Codes.h"
#include "data/Data.h"
#include "data/PostingHelpers.h"
#include "data/VarGlobal.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbNavigator.h"
#include "platform/ui/TabOrder.h"

#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TfmEdBulkAllocate *fmEdBulkAllocate = nullptr;

namespace {

// Where a list row's document is kept: by its internal line number and type, which tell it
// apart from another document of the same number (the till's and the office's series).
enum Data { Type = Qt::UserRole, Number, Amount, LineNo };

QTableWidget *list(QWidget *parent, const QStringList &titles)
{
    // Four read-only columns; rows are picked whole, several at once, and each click toggles one
    // row.
    auto *t = new QTableWidget(0, 4, parent);
    t->setHorizontalHeaderLabels(titles);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::MultiSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setTabKeyNavigation(false); // a list to choose from: Tab goes on to the next control
    t->verticalHeader()->hide();
    return t;
}

void fill(QTableWidget &t, db::Query &q)
{
    // The old marks and rows go first, so a closed query leaves the list empty.
    t.clearSelection();
    t.setRowCount(0);
    if (!q.active())
        return;
    // Each query row becomes one list row, and its first cell also keeps the values the totals and
    // the save need.
    for (q.first(); !q.eof(); q.next()) {
        const int row = t.rowCount();
        t.insertRow(row);
        const double amount = q.fieldByName(u"TransNet")->asFloat();
        const QString cells[] = {q.fieldByName(u"Transtype")->asString(),
            q.fieldByName(u"TransNo")->asString(),
            ui::Application::dateToStr(q.fieldByName(u"Transdate")->asDate()), AmountText(amount)};
        for (int c = 0; c < 4; ++c)
            t.setItem(row, c, new QTableWidgetItem(cells[c]));
        QTableWidgetItem *first = t.item(row, 0);
        first->setData(Type, cells[0]);
        first->setData(Number, cells[1]);
        // The amount is kept as a number next to its formatted text, so totals are summed without
        // parsing.
        first->setData(Amount, amount);
        first->setData(LineNo, q.fieldByName(u"LineNo")->value());
    }
}

// The marked rows' documents.
QList<QTableWidgetItem *> marked(const QTableWidget &t)
{
    QList<QTableWidgetItem *> rows;
    // One item per selected row, always from the first column, the one that carries the data.
    for (const QModelIndex &i : t.selectionModel()->selectedRows())
        rows << t.item(i.row(), 0);
    return rows;
}

} // namespace

// The launcher's target: the caption, the customer table and the two lists' queries.
class TfmEdBulkAllocate::Target : public DialogTarget<BulkAllocationTarget>
{
public:
    explicit Target(TfmEdBulkAllocate &w)
        : DialogTarget(w)
        , w(w)
    { }
    void setCaption(const QString &text) override { w.setWindowTitle(text); }
    void setActiveSource(db::DataSource *s) override
    {
        // A null source detaches the customer table.
        w.ActiveSource.setDataSet(s ? s->dataSet() : nullptr);
    }
    db::Query &credits() override { return w.Query1; }
    db::Query &debits() override { return w.Query2; }

private:
    TfmEdBulkAllocate &w;
};

LaunchTarget &TfmEdBulkAllocate::target()
{
    return *m_target;
}

TfmEdBulkAllocate::TfmEdBulkAllocate(QWidget *parent)
    : QDialog(parent)
    , Query1(&dmRivex->dbRivex)
    , Query2(&dmRivex->dbRivex)
    , m_target(std::make_unique<Target>(*this))
{
    setObjectName(QStringLiteral("fmEdBulkAllocate"));
    setWindowTitle(QStringLiteral("Bulk Receipt Allocation Module"));
    Query1.name = QStringLiteral("Query1");
    Query2.name = QStringLiteral("Query2");
    auto *layout = new QVBoxLayout(this);
    auto *customer = new QHBoxLayout;
    txtCustNo = new QLineEdit(this);
    txtCustNo->setMaxLength(6);
    DBEdit2 = new ui::DbEdit(this);
    DBEdit2->setDataSource(&ActiveSource);
    DBEdit2->setDataField(QStringLiteral("CUSTNAME"));
    DBEdit2->setReadOnly(true);
    nbNavigate = new ui::DbNavigator(this);
    nbNavigate->setDataSource(&ActiveSource);
    nbNavigate->setVisibleButtons({ui::DbNavigator::First, ui::DbNavigator::Prior,
        ui::DbNavigator::Next, ui::DbNavigator::Last});
    customer->addWidget(new QLabel(QStringLiteral("Customer"), this));
    customer->addWidget(txtCustNo);
    customer->addWidget(DBEdit2, 1);
    customer->addWidget(nbNavigate);
    layout->addLayout(customer);

    auto *lists = new QHBoxLayout;
    dbRct = list(this,
        {QStringLiteral("Transaction"), QStringLiteral("Number"), QStringLiteral("Date"),
            QStringLiteral("Amount")});
    dbInv = list(this,
        {QStringLiteral("Type"), QStringLiteral("Number"), QStringLiteral("Date"),
            QStringLiteral("Amount")});
    lists->addWidget(dbRct);
    lists->addWidget(dbInv);
    layout->addLayout(lists, 1);
    // Leaving either list recomputes its total through eventFilter.
    for (QTableWidget *t : {dbRct, dbInv})
        t->installEventFilter(this);

    auto *totals = new QFormLayout;
    txtRct = AccountField(this);
    txtAlloc = AccountField(this);
    txtBal = AccountField(this);
    totals->addRow(QStringLiteral("Receipt Total"), txtRct);
    totals->addRow(QStringLiteral("Allocation"), txtAlloc);
    totals->addRow(QStringLiteral("Balance"), txtBal);
    layout->addLayout(totals);
    // The totals show zero until rows are marked.
    showTotals();

    auto *buttons = new QHBoxLayout;
    bbSave = ui::button(this, "bbSave", QStringLiteral("&Save"));
    bbClose = ui::button(this, "bbClose", QStringLiteral("C&lose"));
    buttons->addStretch(1);
    for (QPushButton *b : {bbSave, bbClose})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    ui::onClick(bbSave, [this] { bbSaveClick(); });
    connect(bbClose, &QPushButton::clicked, this, &TfmEdBulkAllocate::reject);
    connect(txtCustNo, &QLineEdit::editingFinished, this,
        [this] { ui::handled([this] { txtCustNoExit(); }); });
    // Stepping through customers with the navigator reruns both lists for each one.
    m_listener = ActiveSource.addListener([this](db::DataSource::Event e, db::Field *) {
        if (e == db::DataSource::Event::Scrolled)
            ui::handled([this] { DBEdit1Change(); });
    });
    ui::orderTabsByLayout(*this);
}

TfmEdBulkAllocate::~TfmEdBulkAllocate()
{
    ActiveSource.removeListener(m_listener);
}

void TfmEdBulkAllocate::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui::handled([this] { FormActivate(); });
}

bool TfmEdBulkAllocate::eventFilter(QObject *watched, QEvent *event)
{
    // Only a focus loss counts, and the event still goes on to the base filter. Any watched object
    // other than dbRct is taken as dbInv, which holds because only the two lists are filtered.
    if (event->type() == QEvent::FocusOut)
        ui::handled([&] { watched == dbRct ? dbRctExit() : dbInvExit(); });
    return QDialog::eventFilter(watched, event);
}

void TfmEdBulkAllocate::FormActivate()
{
    const db::DataSet *customers = ActiveSource.dataSet();
    // The number field takes the current customer; the lists are filled from the queries as they
    // stand, not reopened.
    if (customers && customers->active() && customers->hasRecord())
        txtCustNo->setText(customers->fieldByName(u"CUSTNO")->asString());
    fillLists();
}

void TfmEdBulkAllocate::fillLists()
{
    fill(*dbRct, Query1);
    fill(*dbInv, Query2);
}

void TfmEdBulkAllocate::reRun()
{
    const db::DataSet *customers = ActiveSource.dataSet();
    // With no current customer the parameter is an empty string.
    const QString code = customers && customers->active() && customers->hasRecord()
        ? customers->fieldByName(u"CUSTNO")->asString()
        : QString();
    for (db::Query *q : {&Query1, &Query2}) {
        // A query with no statement is not reopened, and its list shows whatever it last held, or
        // nothing if it is closed.
        if (q->sql().isEmpty())
            continue;
        // It is closed first so that the new parameter takes effect on open.
        q->close();
        q->setParam(QStringLiteral("mcustno"), code);
        q->open();
    }
    fillLists();
}

void TfmEdBulkAllocate::txtCustNoExit()
{
    const QString code = txtCustNo->text().trimmed();
    db::DataSet *customers = ActiveSource.dataSet();
    if (code.isEmpty() || !customers)
        return;
    // A number that is not in the table leaves the customer and the lists as they were.
    if (customers->locate(QStringLiteral("CUSTNO"), {code}))
        reRun();
}

void TfmEdBulkAllocate::DBEdit1Change()
{
    const db::DataSet *customers = ActiveSource.dataSet();
    if (!customers || !customers->active() || !customers->hasRecord())
        return;
    txtCustNo->setText(customers->fieldByName(u"CUSTNO")->asString());
    reRun();
}

void TfmEdBulkAllocate::showTotals()
{
    // Balance is receipts less allocation: receipts of 150.00 against invoices of 100.00 and 50.00
    // give 0.00, which Save accepts.
    m_balance = m_receipts - m_allocation;
    txtRct->setText(AmountText(m_receipts));
    txtAlloc->setText(AmountText(m_allocation));
    txtBal->setText(AmountText(m_balance));
}

void TfmEdBulkAllocate::dbRctExit()
{
    m_receipts = 0;
    for (const QTableWidgetItem *row : marked(*dbRct)) {
        const double amount = row->data(Amount).toDouble();
        // Credits may be stored negative, so each is counted by its size: -80 and 20 give a
        // receipt total of 100.
        m_receipts += amount > 0 ? amount : -amount;
    }
    showTotals();
}

void TfmEdBulkAllocate::dbInvExit()
{
    m_allocation = 0;
    for (const QTableWidgetItem *row : marked(*dbInv))
        m_allocation += row->data(Amount).toDouble();
    showTotals();
}

void TfmEdBulkAllocate::bbSaveClick()
{
    // Any balance that posting::isZeroMoney rejects shows the message, and the rerun clears every
    // mark.
    if (!posting::isZeroMoney(m_balance)) {
        ui::dialogs().showMessage(QStringLiteral("The Allocation does not Balance !!!"));
        reRun();
        return;
    }
    // The marked rows of both lists, receipts first. With none marked nothing is written and the
    // lists are only refreshed.
    const QList<QTableWidgetItem *> rows = marked(*dbRct) + marked(*dbInv);
    if (!rows.isEmpty()) {
        // gAllocationLedger 0 picks the sales table; any other value picks purchases.
        const bool sales = gAllocationLedger == 0;
        const QString sql
            = QStringLiteral("Update %1 Set TRANSST = :mst\n"
                             "Where LINENO = :mline And TRANSTYPE = :mtype")
                  .arg(sales ? QStringLiteral("RvSales") : QStringLiteral("RvPurchases"));
        db::Connection &con = dmRivex->dbRivex;
        con.startTransaction();
        try {
            for (const QTableWidgetItem *row : rows)
                posting::run(
                    con, sql, {QString(PayStatus::Paid), row->data(LineNo), row->data(Type)});
            con.commit();
        } catch (...) {
            if (con.inTransaction())
                con.rollback();
            throw;
        }
        posting::refreshIfBrowsing(sales ? dmRivex->taSales : dmRivex->taPurchases);
    }
    // The rerun drops settled rows from the lists and clears the marks.
    reRun();
}

void TfmEdBulkAllocate::FormCloseQuery()
{
    // Detaches the customer table from ActiveSource once the dialog closes.
    ActiveSource.setDataSet(nullptr);
}

void TfmEdBulkAllocate::reject()
{
    // Closing with the button or with Escape goes through here.
    ui::handled([this] { FormCloseQuery(); });
    QDialog::reject();
}
