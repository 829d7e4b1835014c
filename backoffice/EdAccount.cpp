/*
 * Builds the ledger-account window: bound edits for the current account of dsAccCharts beside a
 * 16-by-4 grid whose Budget column mirrors OP_BAL and the twelve BUDGET_n fields. FillBudgets
 * writes that column from the record when the window is shown, when the account scrolls outside
 * editing, and on a state change to browse or insert. takeBudgets goes the other way: it reads the
 * twelve month cells, puts the account into edit and stores them. A grid click, a committed cell
 * edit and Save each call takeBudgets, and writeTotal sums whatever the month cells then hold.
 */
#include "backoffice/EdAccount.h"

#include "data/Data.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbFormat.h"
#include "platform/ui/DbLookupComboBox.h"
#include "platform/ui/GridWidth.h"

#include <QAbstractItemDelegate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableWidget>

// Starts null; nothing in this file assigns it.
TfmEdAccount *fmEdAccount = nullptr;

namespace {

QString budgetText(double value)
{
    // Fixed notation with two decimals, so 1234.5 shows as "1234.50" and 0 as "0.00".
    return QString::number(value, 'f', 2);
}

QString budgetField(int month)
{
    // The stored column of a month from 1 to 12: month 3 gives "BUDGET_3".
    return QStringLiteral("BUDGET_%1").arg(month);
}

} // namespace

TfmEdAccount::TfmEdAccount(QWidget *parent)
    : TEntryForm(parent)
{
    setObjectName(QStringLiteral("fmEdAccount"));
    setWindowTitle(QStringLiteral("General Ledger Accounts"));
    TdmRivex &dm = *dmRivex;
    db::DataSource *s = &dm.dsAccCharts;
    auto *form = new QFormLayout;
    dbAccountNo = entry::addEdit(form, QStringLiteral("Code"), s, QStringLiteral("ACCOUNTNO"));
    dbAccount = entry::addEdit(form, QStringLiteral("Account"), s, QStringLiteral("ACCOUNT"));
    dbOpBal = entry::addEdit(form, QStringLiteral("Balance"), s, QStringLiteral("OP_BAL"));
    dbCategory = entry::addLookup(form, QStringLiteral("Category"), s, QStringLiteral("SCODE1"),
        &dm.dsDepartments, QStringLiteral("CODE"), QStringLiteral("DESCRIPTION"));
    // Sixteen rows (heading, B/Forward, January to December on rows 2 to 13, Future, Total) by
    // four columns, of which only Budget is filled from the account.
    dgGrid = new QTableWidget(16, 4, Body);
    dgGrid->setObjectName(QStringLiteral("dgGrid"));
    dgGrid->horizontalHeader()->hide();
    dgGrid->verticalHeader()->hide();
    // The budgets are typed and moved through with the arrows; Tab goes on past the grid, not
    // round its sixty-four cells.
    dgGrid->setTabKeyNavigation(false);
    ui::showAllColumns(*dgGrid);
    // Every row shows whole, "Total" included, without scrolling.
    dgGrid->setMinimumHeight(dgGrid->verticalHeader()->length() + 2 * dgGrid->frameWidth());
    auto *layout = new QHBoxLayout(Body);
    layout->addLayout(form, 1);
    layout->addWidget(dgGrid, 1);
    connect(dgGrid, &QTableWidget::cellClicked, this,
        [this](int row, int column) { ui::handled([=, this] { dgGridClick(row, column); }); });
    // A budget typed and left by key counts as a click does: the account takes it.
    connect(dgGrid->itemDelegate(), &QAbstractItemDelegate::commitData, this,
        [this] { ui::handled([this] { takeBudgets(); }); });
    // Another account brings its own budgets.
    m_scrollListener = s->addListener([this](db::DataSource::Event e, db::Field *) {
        // A refill while the account is edited would overwrite the budgets being typed, so it
        // waits until editing ends.
        if (e == db::DataSource::Event::Scrolled && !Editing())
            FillBudgets();
    });
    setCodeControl(dbAccountNo);
    setActiveSource(s);
}

TfmEdAccount::~TfmEdAccount()
{
    // Unregisters only when a listener was added and the data module still exists.
    if (m_scrollListener && dmRivex)
        dmRivex->dsAccCharts.removeListener(m_scrollListener);
}

void TfmEdAccount::showEvent(QShowEvent *event)
{
    TEntryForm::showEvent(event);
    // Each show moves the table to its first account and rebuilds the headings, the month names
    // and the budgets.
    FormActivate();
}

void TfmEdAccount::FormActivate()
{
    db::Table &t = dmRivex->taAccCharts;
    // Only an open table is rewound; with a closed one FillBudgets shows 0.00 everywhere.
    if (t.active())
        t.first();
    const char *const headings[] = {"Month", "Actual", "Budget", "Prior Year"};
    for (int c = 0; c < 4; ++c)
        dgGrid->setItem(HeadingRow, c, new QTableWidgetItem(QLatin1String(headings[c])));
    // Fifteen names for rows 1 to 15, indexed from ForwardRow: row 2 gets "January", row 15
    // "Total".
    const QStringList names {"B/Forward", "January", "February", "March", "April", "May", "June",
        "July", "August", "September", "October", "November", "December", "Future", "Total"};
    for (int r = ForwardRow; r <= TotalRow; ++r)
        dgGrid->setItem(r, MonthCol, new QTableWidgetItem(names.at(r - ForwardRow)));
    FillBudgets();
}

void TfmEdAccount::ActiveSourceStateChange()
{
    TEntryForm::ActiveSourceStateChange();
    // While the account is edited the grid holds what is being typed; a new account starts
    // from its own empty budgets.
    if (dmRivex->taAccCharts.active() && (!Editing() || Inserting()))
        FillBudgets();
}

void TfmEdAccount::bbSaveClick()
{
    // The typed budgets go into the record before the base save posts it, but only while the
    // account is in edit.
    if (Editing())
        takeBudgets();
    TEntryForm::bbSaveClick();
}

void TfmEdAccount::FillBudgets()
{
    const db::Table &t = dmRivex->taAccCharts;
    // With no open table or no current account every cell shows 0.00 and no field is read.
    const bool row = t.active() && t.hasRecord();
    const auto value
        = [&](const QString &field) { return row ? t.fieldByName(field)->asFloat() : 0.0; };
    dgGrid->setItem(
        ForwardRow, BudgetCol, new QTableWidgetItem(budgetText(value(QStringLiteral("OP_BAL")))));
    for (int m = 1; m <= 12; ++m)
        dgGrid->setItem(JanuaryRow + m - 1, BudgetCol,
            new QTableWidgetItem(budgetText(value(budgetField(m)))));
    // The total comes from the cells just written, not from the fields.
    writeTotal();
}

void TfmEdAccount::writeTotal()
{
    double total = 0;
    for (int m = 1; m <= 12; ++m) {
        const QTableWidgetItem *cell = dgGrid->item(JanuaryRow + m - 1, BudgetCol);
        bool ok = false;
        // A missing cell or text that is not a number adds nothing: months "10", "x" and "5" give
        // a total of 15.00.
        const double v = cell ? cell->text().toDouble(&ok) : 0.0;
        if (ok)
            total += v;
    }
    dgGrid->setItem(TotalRow, BudgetCol, new QTableWidgetItem(budgetText(total)));
}

void TfmEdAccount::dgGridClick(int row, int column)
{
    // Whichever column was clicked, the cursor lands in Budget, the only column that holds values.
    if (column != BudgetCol)
        dgGrid->setCurrentCell(row, BudgetCol);
    takeBudgets();
}

void TfmEdAccount::takeBudgets()
{
    db::Table &t = dmRivex->taAccCharts;
    // Without an open table and a current account there is nowhere to store the budgets.
    if (!t.active() || !t.hasRecord())
        return;
    // The cells are read before the account goes into edit, which would show its stored
    // budgets again; a cell that is not a number stops here with the conversion error.
    double budgets[12];
    for (int m = 1; m <= 12; ++m) {
        const QTableWidgetItem *cell = dgGrid->item(JanuaryRow + m - 1, BudgetCol);
        budgets[m - 1] = ui::strToFloat(cell ? cell->text() : QString());
    }
    // Each value is stored, then written back in two-decimal form, so a typed "12.5" reads "12.50"
    // afterwards, and the total is redone after each month. The opening balance is not read from
    // the grid; it is edited in the Balance field.
    for (int m = 1; m <= 12; ++m) {
        t.edit();
        t.fieldByName(budgetField(m))->setValue(budgets[m - 1]);
        dgGrid->setItem(
            JanuaryRow + m - 1, BudgetCol, new QTableWidgetItem(budgetText(budgets[m - 1])));
        writeTotal();
    }
}
