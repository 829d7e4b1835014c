#pragma once

// Pay-outs, pay-ins and cash drops: money taken out of the till drawer or put into it during a
// shift. Each movement adds its amount to the cashier's own shift row of RvShifts (pay-in:
// Cash1, pay-out: Payout1, drop of pay-type slot N: AmountN and one more DropN) and stores one
// voucher row (RvPayout or RvDrops) with its number.
//
// Invariants:
// - A movement is written only against the shift row of the station's (shift, cashier, till),
//   located inside the writing transaction; without that row nothing is written.
// - A pay-out or drop is accepted only when 0 < amount <= the available cash of its slot in that
//   row (CashN - VoidN - PayoutN - AmountN), money compared with half a cent of tolerance; a
//   pay-in needs only 0 < amount. No shared flag (gTenderEntry) changes that.
// - The shift row, the voucher row and the voucher's number are written in one transaction, or
//   nothing is; the number is the table's highest plus one, drawn inside that transaction, so
//   two workstations never share one, and it stays within 32 bits.
// - Printing and the drawer are the caller's, after the movement is stored.

#include <QString>
#include <QtGlobal>

#include <stdexcept>

// What a pay-type slot (1 to 10) of the cashier's own shift row holds.
struct ShiftSlot
{
    bool found = false; // the shift row of this shift, cashier and till exists
    double available = 0; // CashN - VoidN - PayoutN - AmountN; 0 without a row
    double dropped = 0; // AmountN
    int drops = 0; // DropN
};

// Locates the cashier's own shift row (the shift table's cursor moves there) and reads the slot.
ShiftSlot CashierShiftSlot(int slot);

// A movement refused before anything was written; what() is the message for the cashier.
class CashRefused : public std::runtime_error
{
public:
    enum class Reason { NoShiftRow, NotPositive, AboveAvailable };
    CashRefused(Reason reason, const QString &message);
    Reason reason() const { return m_reason; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    Reason m_reason;
};

// The messages of the refusals.
extern const QString NoShiftRowMessage; // "No Shift Open for this Cashier !!"
extern const QString NoCashMessage; // "No Cash Available to pay !!"
extern const QString DropAboveAvailableMessage; // "Drop > Available !!"
extern const QString InvalidValueMessage; // "Invalid Value !!!!"
// "Drop > Available !!", then the cash there is to drop, so the cashier knows what fits.
QString DropAboveAvailable(double available);

// Money compared with half a cent of tolerance.
bool IsPositiveAmount(double amount);
bool ExceedsAvailable(double amount, double available);

// Stores a pay-in (Cash1) or pay-out (Payout1) with its voucher row; returns the voucher's
// Payoutno. Raises CashRefused when refused, db::Error when the engine fails (nothing stored).
qint32 PostPayout(bool payIn, double amount, const QString &document, const QString &description);

// Stores a cash drop of the pay-type slot (1 to 10) with its voucher row; returns its Dropno.
// Raises as PostPayout.
qint32 PostDrop(int slot, double amount);

// The next voucher number of a table's number field: its highest plus one, 1 for an empty table.
// Call inside the writing transaction. Raises db::Error when the number would pass 32 bits.
qint32 NextVoucherNumber(const QString &table, const QString &field);
