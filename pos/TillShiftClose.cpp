// The cashier panel's shift close: the gate, the report, the mail, then the close.
#include "pos/TillShiftClose.h"

#include "data/DailySales.h"
#include "data/Data.h"
#include "data/ShiftClose.h"
#include "data/VarGlobal.h"
#include "platform/db/Error.h"
#include "platform/ui/Application.h"
#include "pos/PasswordGate.h"
#include "pos/TillServices.h"

#include <QDate>

void CloseTillShift()
{
    const qint32 current = dmRivex->Station.shiftNo;
    // The prompt keeps whatever caption it last had.
    if (!PasswordGate(QString(), {CompanyPassword("MPASSWORD")}, false))
        return;
    // The report may be of another shift; the till goes on in its own.
    qint32 chosen = current;
    if (!tillServices().chooseShift || !tillServices().chooseShift(chosen))
        chosen = current;
    if (tillServices().printShiftReport)
        tillServices().printShiftReport(dmRivex->Station.printing.wide() ? 40 : 32, chosen);
    dmRivex->taUsers.locate(QStringLiteral("USER"), {gUserCode});
    // The mail is the branch's report, not part of the close: one that fails (no mail set up)
    // is told and the shift is closed all the same.
    ui::Application::instance()->run([] { SendDailySalesReport(); });
    if (!ui::dialogs().confirm(QStringLiteral("Do you wish to close the current SHIFT ???\r"
                                              "Please Note that this procedure is not "
                                              "reversable !!!")))
        return;
    data::CloseShift(*dmRivex);
    ui::dialogs().showMessage(QStringLiteral("Shift Change Successfully completed !!!"));
}

void SendDailySalesReport()
{
    if (!ui::dialogs().confirm(QStringLiteral("Send Daily Sales Report ?")))
        return;
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    const QString typed = ui::dialogs()
                              .inputBox(QStringLiteral("Export Sales For"),
                                  QStringLiteral("Date of Transaction"), today)
                              .value_or(today);
    const QDate day = QDate::fromString(typed.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!day.isValid())
        throw db::Error(QStringLiteral("'%1' is not a valid date").arg(typed));
    ExportDailySales(day);
    ui::dialogs().showMessage(QStringLiteral("Completed !!"));
}
