/*
 * Helpers shared by the account entry windows: read-only information fields, the amount mask, the
 * lookup of an account into those fields, the cancel of an entry and the Enter-key test.
 */
#include "backoffice/AccountFields.h"

#include "data/Data.h"
#include "platform/db/Table.h"
#include "platform/ui/DbFormat.h"

#include <QKeyEvent>
#include <QLineEdit>

QLineEdit *AccountField(QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

QString AmountText(double value)
{
    // For example, 1234.5 gives "1,234.50" and 0 gives "0.00".
    return ui::formatFloat(value, QStringLiteral("###,###,##0.00"));
}

void ClearAccountFields(QLineEdit &name, QLineEdit *limit, QLineEdit *balance)
{
    name.clear();
    for (QLineEdit *e : {limit, balance})
        if (e)
            e->setText(AmountText(0));
}

bool ShowAccount(db::Table &accounts, const QString &code, QLineEdit &name, QLineEdit *limit,
    QLineEdit *balance)
{
    // An empty code is not looked up; it clears the fields as an unknown code does, and returns
    // false.
    if (code.isEmpty() || !accounts.locate(QStringLiteral("CUSTNO"), {code})) {
        ClearAccountFields(name, limit, balance);
        return false;
    }
    name.setText(accounts.fieldByName(u"CUSTNAME")->asString());
    if (limit)
        limit->setText(AmountText(accounts.fieldByName(u"CREDIT_LMT")->asFloat()));
    if (balance)
        balance->setText(AmountText(accounts.fieldByName(u"CURR_BAL")->asFloat()));
    return true;
}

void CancelAccountEntry(db::Table &header)
{
    // For the sales header both cancel handlers run, the sales one first; any other header gets
    // only the purchases handler.
    if (&header == &dmRivex->taSales)
        dmRivex->taSalesAfterCancel(header);
    dmRivex->taPurchasesAfterCancel(header);
}

QString FieldBlankMessage(const QString &field)
{
    return QStringLiteral("A required field has been left Blank !!!\r%1\rPlease Check and "
                          "rectify !")
        .arg(field);
}

bool IsEnterPress(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    // Key_Return is the main keyboard key and Key_Enter the keypad's; both count.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
