#pragma once

// The context a posting runs under: the ledger module, the document type and whether the
// document is the till's own. A posting takes it from the document it posts, never from what a
// window opened before it left in the shared variables: the scope sets them for the time of the
// posting and gives the caller's values back afterwards, whatever way the posting ends.
//
// Invariants: a cash-book row entered as such posts under "CB", every other document under
// "IN"; a till sale and its void post as till documents under "IN"; once the scope ends the
// shared variables hold the caller's values again, so no posting leaves its context behind.

#include "data/Data.h"

#include <QString>

struct PostingContext
{
    QString module; // gModule
    QString transType; // gTransType
    bool tillDocument = false; // gPosDocument
};

// The module a document of the table posts under.
QLatin1String DocumentModule(DocumentTable table);

// The context of a header posted on its own: its table's module, its own type and whether the
// window that entered it enters the till's documents.
PostingContext DocumentContext(DocumentTable table, const db::DataSet &header, bool tillDocument);

// The context of a till sale, a void and the receipts they write.
PostingContext TillContext(const QString &transType);

class PostingScope
{
public:
    explicit PostingScope(const PostingContext &context);
    ~PostingScope();
    PostingScope(const PostingScope &) = delete;
    PostingScope &operator=(const PostingScope &) = delete;

private:
    PostingContext m_kept;
};
