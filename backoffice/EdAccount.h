#pragma once

#include "backoffice/EntryForm.h"

class QTableWidget;

// "General Ledger Accounts": the ledger accounts (taAccCharts) with their opening balance and
// the twelve monthly budgets, which the budget grid shows and edits. Only the grid's "Budget"
// column holds values: "B/Forward" the opening balance, each month its budget and "Total" the
// sum of the twelve budgets, each with two decimals.
class TfmEdAccount : public TEntryForm
{
    Q_OBJECT

public:
    explicit TfmEdAccount(QWidget *parent = nullptr);
    ~TfmEdAccount() override;

    ui::DbEdit *dbAccountNo; // "Code"
    ui::DbEdit *dbAccount;
    ui::DbEdit *dbOpBal; // "Balance"
    ui::DbLookupComboBox *dbCategory; // SCODE1: the departments
    QTableWidget *dgGrid;

    // The grid's rows and columns.
    enum { MonthCol = 0, ActualCol, BudgetCol, PriorCol };
    enum { HeadingRow = 0, ForwardRow, JanuaryRow, FutureRow = 14, TotalRow = 15 };

    void FormActivate();
    void ActiveSourceStateChange() override;
    // The budgets typed into the grid are saved with the account, clicked or not.
    void bbSaveClick() override;
    // The budgets typed into the grid go into the account; the total follows.
    void dgGridClick(int row, int column);
    // Writes the budget column from the current account.
    void FillBudgets();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void writeTotal();
    void takeBudgets();
    int m_scrollListener = 0;
};

extern TfmEdAccount *fmEdAccount;
