#pragma once

#include "data/PostingRun.h"
#include "platform/db/DataSet.h"
#include "pos/ReceiptPrinting.h"

#include <QString>
#include <QStringView>
#include <QVariant>
#include <QtGlobal>

#include <functional>
#include <utility>
#include <vector>

// The cheque or card details the tender keypad carries: what the cashier typed and chose.
struct KeypadDetails
{
    QString number; // field 1: cheque or card number
    QString drawer; // field 2: the cheque's drawer or the card's authority number
    QString batch; // field 3
    QString regNo; // field 4
    QString cardCode; // the card company chosen: its CODE ...
    QString cardName; // ... and the description the list shows
};

// How the sale is settled, as the till's tender took it from the cashier.
struct SaleTender
{
    qint16 payType = 0; // pay type (PAYTYPE): 1 cash ... 5 on account
    QString account; // customer the sale is booked to (CUSTNO)
    double amount = 0; // amount paid (AMOUNTPAID)
    QString status; // payment status (TRANSST): "PD" paid or "NP" not paid
    // The reference typed in the keypad's first field: the cheque, card or voucher number (the
    // account tender puts its order number here).
    QString ref;
    KeypadDetails keypad; // of a cheque or card
};

// The last posted sale, for the receipt printing and the receipt query.
extern QString gLastTransType; // TRANSTYPE
extern QString gLastTransNo; // TRANSNO
extern double gLastTransNet; // TRANSNET
extern QString gLastCustNo; // CUSTNO
extern qint32 gLastLineNo; // LINENO: the number alone is shared by the stations' series

// Posts the open sale of the till (dmQuery->taTemp) as the document `sale` ("CSL", or "INV" for
// the account tender, with what the cashier asked and picked for it), settled by `tender` as the
// till's tender took it. In one
// transaction of dmRivex->dbRivex it writes the header, one line per open-sale line with the
// amounts the till stored on it, the pay details of a cheque or card, and the automatic receipt
// of a cash, cheque or voucher sale; the data module's events number them and book the shift
// takings, stock, serial units, delivery header, cash book and ledger; the open sale is emptied
// in the same transaction. Only after the commit is the pole display shown the total due and
// any stock row that could not be updated reported. Afterwards taSales stands on the sale's own
// header and gLastTransType, gLastTransNo, gLastTransNet, gLastCustNo and gLastLineNo name it.
//
// Returns true when the sale is posted. On any failure nothing of it is kept: the transaction
// is rolled back, the open sale and the shared variables stay as they were, and only then is
// the reason shown; it returns false and the tender prints nothing, opens no drawer and starts
// no new sale. A commit whose outcome nobody could tell (the connection lost while it ran, the
// server still gone) is said so, claiming neither, and leaves the sale to be found out
// (SaleOutcomeUnknown). It never throws.
bool PostPosSale(const SaleTender &tender, const PostingDocument &sale);

// A sale whose commit was cut off so that nobody could tell whether it was saved (the
// connection lost, the server gone): the till finds out from the data before it does anything
// else, and never posts it again meanwhile.
bool SaleOutcomeUnknown();
// The sale is kept in the station's folder as well, before the cashier is told; a start reads it
// back (RecallUnknownSale) so that a quit or a crash does not lose it.
//
// Finds out whether that sale was posted, by its own numbers and its open sale, emptied with it,
// and forgets it (its file in the station's folder too). Posted: gLastTransNo, gLastTransNet,
// gLastCustNo and gLastLineNo name it and the steps after a posting's commit are done; `change` is
// what its tender owes. Not posted: the open sale's lines and totals are read again. Raises the
// storage error when the data cannot be read yet; the sale stays unknown.
//
// A sale's outcome is told once, whichever copy of the till's folder starts: the till that finds
// it posted claims the telling in the data, in one transaction, and tells it only when the claim
// is its own; one told already is only said to be posted (toldEarlier). The change is computed
// from the stored sale; a file whose amount is not the stored sale's is set aside and told
// (refused), and settles nothing.
struct FoundSale
{
    bool posted = false;
    double change = 0;
    bool earlierRun = false; // it was left by an earlier run of the till
    bool toldEarlier = false; // posted, and told by an earlier start (of this folder or a copy)
    bool refused = false; // the file does not agree with the data: set aside and told
    QString transNo; // the sale's number, when it was not told now
};
FoundSale FindUnknownSale();

// At a start, once the data is open: a sale left unknown by an earlier run comes back from the
// station's folder (SaleOutcomeUnknown). A file that cannot be taken is told (what it is, why,
// where it was set aside) and nothing comes back. Never throws.
void RecallUnknownSale();

// The receipt of the sale posted last, as its posting read it; null when none is held (the
// station prints none at once, or the sale was found posted at a later start).
const ReceiptSale *LastSaleReceipt();

// Runs a read the till makes once a sale is posted and told (the next sale's empty lines read
// again, the drawer's cash-drop check). The data out of reach there is not said: the tender
// has told what became of the sale, and the next action reads and says it, once. The read
// does not connect again; the next action does.
void ReadAfterPostedSale(const std::function<void()> &read);

// The program ends: the unsettled sale and the last receipt held in memory are let go (the
// unsettled sale's file stays for the next start).
void ForgetHeldSales() noexcept;

// Runs `write` as one posting of the till: in one transaction of dmRivex->dbRivex, with the
// posting's messages held and the sales table unfiltered (the filter stays off afterwards, so a
// new header is always found by its lines). On success it returns true with the messages still
// held: the caller shows them (ShowHeldMessages) once its own steps after the commit are done.
// On any failure everything is rolled back, the shared posting variables get their values back,
// the held messages are dropped and only then is the reason shown, after `notPosted` when
// given (nothing for a refusal the user answered already); it returns false. It never throws.
bool PostTillTransaction(const PostingDocument &document, const std::function<void()> &write,
    const QString &notPosted = {});
// The same, telling apart a posting whose commit nobody could tell saved or not: for that one
// `unknown`, when given, is shown instead of the reason, after `beforeTellingUnknown` has run
// (what it returns is added to the message).
enum class TillPosting { Posted, NotPosted, Unknown };
TillPosting PostTillTransaction(const PostingDocument &document,
    const std::function<void()> &write, const QString &notPosted, const QString &unknown,
    const std::function<QString()> &beforeTellingUnknown = {});

// Inside the caller's transaction: posts the cash receipt of a till document, a sales header of
// type "RCT" in the number series "N" with the title and fields given (its post numbers it and
// writes its cash-book and ledger rows), received into the station's bank.
void PostTillReceipt(
    const QString &title, const std::vector<std::pair<QStringView, QVariant>> &fields);

// Held while a till posting writes a header with the totals it was given and copies lines
// under it (the till's sale, a void): the header is not worth its lines yet, taItems's controls
// are off and no line's post walks the document for totals; all of it comes back whatever way
// the copy ends.
class LineCopy
{
public:
    LineCopy();
    ~LineCopy();
    LineCopy(const LineCopy &) = delete;
    LineCopy &operator=(const LineCopy &) = delete;

private:
    db::ControlsOff m_quiet;
};
