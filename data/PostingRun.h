#pragma once

// A posting run: the one value a posting is given by its caller. It names the document booked
// (type, ledger module, till or office, title, typed number, settling bank, delivery name and
// order, tender) and owns the time of the posting: the transaction its rows are written in and
// the messages held until that transaction is over.
//
// Invariants: while a run is current, the data module's events take the document's facts from
// it and from nothing a window left behind; runs nest (a till sale's automatic receipt runs
// inside the sale's run and joins its transaction) and, whatever way a run ends, the run it
// interrupted is current again. A run's writes are one transaction: all of them or none, and
// its messages are shown only after the commit, or dropped with the rollback.

#include "data/Codes.h"

#include <QString>
#include <functional>

class TdmRivex;
namespace db {
class DataSet;
}
enum class DocumentTable;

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
    bool tenderEntry = false; // tendered at the till: its net goes to the shift's takings
};

// The module a document of the table posts under.
QLatin1String DocumentModule(DocumentTable table);

// A document of the till: a till sale, its void, and the receipts they write.
PostingDocument TillDocument(const QString &transType, const QString &title);

// The document a window is entering: the rows it inserts and the lines typed into it before it
// is posted are stamped with it. A window holds one while it is shown and gives it up when it is
// hidden; of the entries held, the newest is current when no posting run is. Entries need not end
// in the order they began (two windows may close either way round).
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
    TdmRivex &m_dm;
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

private:
    TdmRivex &m_dm;
    PostingDocument m_document;
    const PostingRun *m_interrupted;
};
