#pragma once

// A posting run: the one value a posting is given by its caller. It names the document booked
// (type, ledger module, till or office, title, typed number, settling bank, delivery name and
// order, tender, sales person, and the totals of a header posted before its lines) and owns the
// time of the posting: the transaction its rows are written in and the messages held until that
// transaction is over.
//
// Invariants: while a run is current, the data module's events take the document's facts from
// it and from nothing a window left behind; runs nest (a till sale's automatic receipt runs
// inside the sale's run and joins its transaction) and, whatever way a run ends, the run it
// interrupted is current again. A run's writes are one transaction: all of them or none, and
// its messages are shown only after the commit, or dropped with the rollback. Whether a line
// posted is booked is the run's to say, never a window's: a line posted outside any run is being
// entered and only moves its document's totals; inside a run it is booked, unless the run's own
// code is writing lines it books itself or that its header books later (LinesRetotalled).

#include "data/Codes.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <functional>
#include <optional>

class TdmRivex;
namespace db {
class DataSet;
}
enum class DocumentTable;

// A document's totals: the sums of its lines' whole-cent amounts, or the amounts its caller
// gives a header whose lines come after it.
struct DocumentTotals
{
    double gross = 0; // the lines' gross values (TRNSAMOUNT)
    double discount = 0; // TRANSDISC
    double vat = 0; // TRANSVAT
    double levy = 0; // TRANSLEVY
    double net = 0; // gross - discount + VAT + levy: the amount due

    // Sums of whole cents kept as the cents they are, without the binary remainders of a sum
    // of doubles.
    DocumentTotals rounded() const;
    // Adds one line's amounts.
    void add(double lineGross, double lineDiscount, double lineVat, double lineLevy);
};

struct PostingDocument
{
    QString transType; // its type: "CSL", "RCT", "GRN" ...
    QString module = QString(ModuleCode::Inventory); // its ledger module
    bool till = false; // the till's own document: a till sale, its void and their receipts
    QString title; // its comments and ledger rows read "<title> No : <number>"
    QString number; // the number typed for it: a supplier's document or a payment's
    QString bank; // the code of the bank that settles it; empty or not on file: none
    QString customerName; // the name to deliver to, when one was asked for
    QString lpoNo; // the customer's order number, when one was typed
    QString orderNo; // the sales order picked into it, sold with it
    QString salesPerson = QStringLiteral("0000"); // a till sale's sales person; "0000": none
    bool tenderEntry = false; // tendered at the till: its net goes to the shift's takings
    // The totals of a header posted before its lines are copied under it (a till sale, a void)
    // or of one without lines (a journal's amount, a balance brought forward). Without them a
    // header is worth the lines of the document entered.
    std::optional<DocumentTotals> totals;
    // The reading of the clock a new header is dated with, when its caller read it once for a
    // run of documents (reading the local time costs a look at the time zone); none: the clock
    // is read as the header begins.
    std::optional<QDateTime> clock;
};

// The module a document of the table posts under.
QLatin1String DocumentModule(DocumentTable table);

// A document of the till: a till sale, its void, and the receipts they write.
PostingDocument TillDocument(const QString &transType, const QString &title);

// The document a window is entering: the rows it inserts and the lines typed into it before it
// is posted are stamped with it. A window holds one while it is shown and gives it up when it is
// hidden; of the entries held, the newest is current when no posting run is, and with neither a
// row is refused. Entries need not end in the order they began (two windows may close either way
// round).
class DocumentEntry
{
public:
    DocumentEntry(TdmRivex &dm, PostingDocument document);
    ~DocumentEntry();
    DocumentEntry(const DocumentEntry &) = delete;
    DocumentEntry &operator=(const DocumentEntry &) = delete;

    const PostingDocument &document() const { return m_document; }
    // The window's fields changed what it enters (a number typed, a customer's name).
    void setDocument(PostingDocument document) { m_document = std::move(document); }

private:
    friend class TdmRivex;
    TdmRivex *m_dm; // none once the data module is gone: a window may outlive it at exit
    PostingDocument m_document;
};

class PostingRun
{
public:
    // Makes the run current for its lifetime.
    PostingRun(TdmRivex &dm, PostingDocument document);
    ~PostingRun();
    PostingRun(const PostingRun &) = delete;
    PostingRun &operator=(const PostingRun &) = delete;

    const PostingDocument &document() const { return m_document; }

    enum class Messages { ShowAfterCommit, KeepHeld };
    // Runs `writer` in one transaction of the data directory with the posting's messages held:
    // committed whole, or rolled back and the error passed on with the messages dropped. Inside
    // a transaction the caller already holds, the writer simply joins it. KeepHeld leaves the
    // messages of a committed run for the caller to show (ShowHeldMessages) once it is done.
    void write(const std::function<void()> &writer, Messages messages = Messages::ShowAfterCommit);

    // Whether a line posted now is booked: yes, unless a LinesRetotalled scope holds.
    bool booksLines() const { return !m_linesRetotalled; }

private:
    friend class LinesRetotalled;
    TdmRivex &m_dm;
    PostingDocument m_document;
    PostingRun *m_interrupted;
    bool m_linesRetotalled = false;
};

// For its lifetime a sales line's income account (its product's in the line's warehouse) is
// kept: the accounts of the warehouse's products, or of the products named, are read once, and a
// line of a product not among them is looked up as ever, once. Only for work that changes no
// product's accounts or codes while it holds (a branch download posts sales of products it does
// not edit); without it every line looks its account up. Scopes do not nest: an inner one keeps
// the outer's.
class SaleAccountsKept
{
public:
    SaleAccountsKept(TdmRivex &dm, const QString &warehouse);
    // Only the accounts of these products: a sale reads its lines' accounts in one go, rather
    // than one wait on a server per line.
    SaleAccountsKept(TdmRivex &dm, const QString &warehouse, const QStringList &products);
    ~SaleAccountsKept();
    SaleAccountsKept(const SaleAccountsKept &) = delete;
    SaleAccountsKept &operator=(const SaleAccountsKept &) = delete;

private:
    TdmRivex &m_dm;
    QHash<QString, QString> m_accounts;
    bool m_owner = false;
};

// For its lifetime the lines the current posting run posts only move their document's totals and
// are booked by nothing: the run's own code writes them (a stamp pass over a header's lines, the
// lines of a stock note, which book their stock themselves) or they are still being entered under
// a header whose posting books them. However the scope is left, the run's state is as before. A
// run begun inside the scope books its own lines. Without a run it changes nothing: no line is
// booked outside one.
class LinesRetotalled
{
public:
    explicit LinesRetotalled(TdmRivex &dm);
    ~LinesRetotalled();
    LinesRetotalled(const LinesRetotalled &) = delete;
    LinesRetotalled &operator=(const LinesRetotalled &) = delete;

private:
    PostingRun *m_run;
    bool m_kept = false;
};
