#pragma once

// What the account entry windows (receipts and payments, deposits and journals) share: the
// read-only fields that show a customer's or supplier's name, credit limit and balance, the
// cancel of a document being entered on an account, and the Enter key they swallow.

#include <QString>

class QEvent;
class QLineEdit;
class QWidget;
namespace db {
class Table;
} // namespace db

// A read-only information field.
QLineEdit *AccountField(QWidget *parent);

// The mask of amounts shown in the windows' information fields.
QString AmountText(double value);

// Locates the code in the customer or supplier table on CUSTNO; when found shows its CUSTNAME,
// and its CREDIT_LMT and CURR_BAL in the fields given. Not found (or empty): the name is empty
// and the amounts "0.00". True when found.
bool ShowAccount(db::Table &accounts, const QString &code, QLineEdit &name, QLineEdit *limit,
    QLineEdit *balance);
void ClearAccountFields(QLineEdit &name, QLineEdit *limit, QLineEdit *balance);

// Drops the document being entered in taSales or taPurchases through the data layer's cancel
// handlers, with the cash-book row a new receipt or payment started.
void CancelAccountEntry(db::Table &header);

// The message of a required field left blank, naming it.
QString FieldBlankMessage(const QString &field);

// Whether the event is a press of Return or Enter.
bool IsEnterPress(const QEvent *event);
