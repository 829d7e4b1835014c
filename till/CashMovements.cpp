/*
 * Validates and stores till cash movements against the station's shift row. PostPayout and
 * PostDrop first reject amounts that are not positive, then work inside one transaction of the
 * main connection: they locate the shift row of the station's shift, cashier and till and compute
 * the slot's available cash. A pay-out or drop above that cash is refused; otherwise the amount is
 * added to the row's columns and a voucher row is appended, numbered as the table's highest number
 * plus one. Any throw inside the transaction rolls everything back and reaches the caller as
 * CashRefused or db::Error. CashierShiftSlot reads the same figures without writing, but it still
 * moves the shift table's cursor.
 */
#include "till/CashMovements.h"

#include "data/Data.h"
#include "data/TextWriter.h"
#include "data/VarGlobal.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"

#include <limits>

const QString NoShiftRowMessage = QStringLiteral("No Shift Open for this Cashier !!");
const QString NoCashMessage = QStringLiteral("No Cash Available to pay !!");
const QString DropAboveAvailableMessage = QStringLiteral("Drop > Available !!");
const QString InvalidValueMessage = QStringLiteral("Invalid Value !!!!");

// The message is followed by a carriage return, then the available cash formatted by
// textout::money, so the cashier sees how much would fit.
QString DropAboveAvailable(double available)
{
    return DropAboveAvailableMessage + QStringLiteral("\rAvailable : ")
        + textout::money(available);
}

CashRefused::CashRefused(Reason reason, const QString &message)
    : std::runtime_error(message.toStdString())
    , m_reason(reason)
{ }

namespace {

// Column names are the prefix with the slot number appended: ("Amount", 3) gives "Amount3". The
// slot is not checked here, so callers run checkSlot or pass a fixed slot.
QString slotField(const char *name, int slot)
{
    return QLatin1String(name) + QString::number(slot);
}

// Moves the shift table's cursor to the matching row, and readSlot and the edits that follow read
// and write at that cursor position.
bool locateShiftRow()
{
    return dmRivex->taShifts.locate(QStringLiteral("Shiftno;Cashier;Till"),
        {dmRivex->Station.shiftNo, dmRivex->Station.cashier, dmRivex->Station.tillNo});
}

// The slot's figures of the row the shift table stands on.
ShiftSlot readSlot(int slot)
{
    const db::Table &s = dmRivex->taShifts;
    ShiftSlot out;
    // found is set without a check because readSlot is only reached after locateShiftRow
    // succeeded.
    out.found = true;
    const double cash = s.fieldByName(slotField("Cash", slot))->asFloat();
    const double voids = s.fieldByName(slotField("Void", slot))->asFloat();
    const double payouts = s.fieldByName(slotField("Payout", slot))->asFloat();
    out.dropped = s.fieldByName(slotField("Amount", slot))->asFloat();
    out.drops = int(s.fieldByName(slotField("Drop", slot))->asInteger());
    // For example, Cash 100, Void 5, Payout 20 and Amount 30 give 45 available.
    out.available = cash - voids - payouts - out.dropped;
    return out;
}

void checkSlot(int slot)
{
    // Only slots 1 to 10 have columns, so any other number raises db::Error instead of asking for
    // a field that is not there.
    if (slot < 1 || slot > 10)
        throw db::Error(QStringLiteral("Pay type %1 has no column in the shift row").arg(slot));
}

// Runs the writes in one transaction of the main connection; any failure rolls it all back
// (which also returns every table to browsing) and goes to the caller.
template<typename F> qint32 inTransaction(F &&write)
{
    db::Connection &con = dmRivex->dbRivex;
    con.startTransaction();
    try {
        const qint32 number = write();
        con.commit();
        return number;
    } catch (...) {
        // Rollback runs only while the transaction is still open; the exception then passes on
        // unchanged, so callers can still tell a CashRefused from a db::Error.
        if (con.inTransaction())
            con.rollback();
        throw;
    }
}

// The shift row of this shift, cashier and till, read inside the transaction, with the slot's
// figures; refused without it.
ShiftSlot lockedSlot(int slot)
{
    // Locating the row again inside the transaction means the check and the writes below both use
    // the figures read under that transaction.
    if (!locateShiftRow())
        throw CashRefused(CashRefused::Reason::NoShiftRow, NoShiftRowMessage);
    return readSlot(slot);
}

} // namespace

bool IsPositiveAmount(double amount)
{
    // Half a cent of tolerance: 0.005 and anything below count as not positive, while 0.01 counts.
    return amount > 0.005;
}

bool ExceedsAvailable(double amount, double available)
{
    // An amount up to half a cent above the available cash still passes: with 45.00 available,
    // 45.004 is accepted and 45.01 refused.
    return amount > available + 0.005;
}

ShiftSlot CashierShiftSlot(int slot)
{
    checkSlot(slot);
    // Without the row, a default ShiftSlot comes back, with found false and every figure 0.
    if (!locateShiftRow())
        return {};
    return readSlot(slot);
}

qint32 NextVoucherNumber(const QString &table, const QString &field)
{
    db::Query q(&dmRivex->dbRivex);
    q.setSql(QStringLiteral("Select Max(%1) As LastNo From %2").arg(field, table));
    q.open();
    const qint64 last = q.fieldByName(u"LastNo")->asInteger();
    q.close();
    // Refuses once the highest stored number already equals the 32-bit maximum, because adding one
    // would not fit in qint32.
    if (last >= std::numeric_limits<qint32>::max())
        throw db::Error(table,
            QStringLiteral("The number %1 has reached its limit of %2.")
                .arg(field)
                .arg(std::numeric_limits<qint32>::max()));
    // A highest number below 0 is treated as 0, so the first voucher number is at least 1.
    return qint32(std::max<qint64>(last, 0) + 1);
}

qint32 PostPayout(bool payIn, double amount, const QString &document, const QString &description)
{
    // Checked before any transaction starts, so a zero or negative amount never reaches the
    // database.
    if (!IsPositiveAmount(amount))
        throw CashRefused(CashRefused::Reason::NotPositive, InvalidValueMessage);
    return inTransaction([&] {
        const ShiftSlot cash = lockedSlot(1);
        // Only a pay-out is held to slot 1's available cash; a pay-in may be any positive amount.
        if (!payIn && ExceedsAvailable(amount, cash.available))
            throw CashRefused(CashRefused::Reason::AboveAvailable, NoCashMessage);

        db::Table &shifts = dmRivex->taShifts;
        shifts.edit();
        // A pay-in raises Cash1 and so raises the available cash; a pay-out raises Payout1 and
        // lowers it.
        db::Field *column = shifts.fieldByName(payIn ? u"Cash1" : u"Payout1");
        column->setValue(column->asFloat() + amount);
        shifts.post();

        // The number is drawn after the shift row is posted but inside the same transaction, so a
        // failing voucher insert also undoes the shift row change.
        const qint32 number
            = NextVoucherNumber(QStringLiteral("RvPayout"), QStringLiteral("Payoutno"));
        db::Table &payout = dmRivex->taPayout;
        payout.append();
        payout.fieldByName(u"Payoutno")->setValue(number);
        payout.fieldByName(u"Document")->setValue(document);
        payout.fieldByName(u"Description")->setValue(description);
        payout.fieldByName(u"Shiftno")->setValue(dmRivex->Station.shiftNo);
        payout.fieldByName(u"Cashier")->setValue(dmRivex->Station.cashier);
        payout.fieldByName(u"Tillno")->setValue(dmRivex->Station.tillNo);
        payout.fieldByName(u"Amount")->setValue(amount);
        // Transtype stores the direction: true for a pay-in, false for a pay-out.
        payout.fieldByName(u"Transtype")->setValue(payIn);
        payout.post();
        return number;
    });
}

qint32 PostDrop(int slot, double amount)
{
    checkSlot(slot);
    if (!IsPositiveAmount(amount))
        throw CashRefused(CashRefused::Reason::NotPositive, InvalidValueMessage);
    return inTransaction([&] {
        const ShiftSlot figures = lockedSlot(slot);
        if (ExceedsAvailable(amount, figures.available))
            throw CashRefused(
                CashRefused::Reason::AboveAvailable, DropAboveAvailable(figures.available));

        db::Table &shifts = dmRivex->taShifts;
        shifts.edit();
        // Builds on the figures read inside the transaction: dropped 30, drops 2 and amount 20
        // give Amount 50 and Drop 3.
        shifts.fieldByName(slotField("Amount", slot))->setValue(figures.dropped + amount);
        shifts.fieldByName(slotField("Drop", slot))->setValue(figures.drops + 1);
        shifts.post();

        const qint32 number
            = NextVoucherNumber(QStringLiteral("RvDrops"), QStringLiteral("Dropno"));
        db::Table &drops = dmRivex->taDrops;
        drops.append();
        drops.fieldByName(u"Dropno")->setValue(number);
        // Droptype records which pay-type slot the drop came from.
        drops.fieldByName(u"Droptype")->setValue(slot);
        drops.fieldByName(u"Shiftno")->setValue(dmRivex->Station.shiftNo);
        drops.fieldByName(u"Cashier")->setValue(dmRivex->Station.cashier);
        drops.fieldByName(u"Tillno")->setValue(dmRivex->Station.tillNo);
        drops.fieldByName(u"Amount")->setValue(amount);
        drops.post();
        return number;
    });
}
