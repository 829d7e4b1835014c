/*
 * Chooses the module, document type and till flag for a posting, and sets them in the shared
 * variables for the lifetime of a scope. The caller's values are restored when the scope ends.
 */
#include "data/PostingContext.h"

#include "data/Codes.h"
#include "data/VarGlobal.h"
#include "platform/db/DataSet.h"

#include <utility>

QLatin1String DocumentModule(DocumentTable table)
{
    return table == DocumentTable::Cashbook ? ModuleCode::CashBook : ModuleCode::Inventory;
}

PostingContext DocumentContext(DocumentTable table, const db::DataSet &header, bool tillDocument)
{
    const db::Field *type = header.findField(u"TRANSTYPE");
    const QString ownType = type ? type->asString().trimmed() : QString();
    // A header with no TRANSTYPE field, or a blank one, falls back to the current gTransType.
    return {DocumentModule(table), ownType.isEmpty() ? gTransType : ownType, tillDocument};
}

PostingContext TillContext(const QString &transType)
{
    return {ModuleCode::Inventory, transType, true};
}

// Each exchange both sets the shared variable and keeps the caller's value, in one step per
// variable.
PostingScope::PostingScope(const PostingContext &context)
    : m_kept {std::exchange(gModule, context.module), std::exchange(gTransType, context.transType),
        std::exchange(gPosDocument, context.tillDocument)}
{ }

PostingScope::~PostingScope()
{
    gModule = std::move(m_kept.module);
    gTransType = std::move(m_kept.transType);
    gPosDocument = m_kept.tillDocument;
}
