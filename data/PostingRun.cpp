#include "data/PostingRun.h"

#include "data/Data.h"
#include "data/LineValues.h"
#include "data/VarGlobal.h"
#include "platform/db/DataSet.h"
#include "platform/db/Error.h"

#include <algorithm>
#include <bit>
#include <utility>
#include <vector>

DocumentTotals DocumentTotals::rounded() const
{
    return {data::roundToCents(gross), data::roundToCents(discount), data::roundToCents(vat),
        data::roundToCents(levy), data::roundToCents(net)};
}

void DocumentTotals::add(double lineGross, double lineDiscount, double lineVat, double lineLevy)
{
    gross += lineGross;
    discount += lineDiscount;
    vat += lineVat;
    levy += lineLevy;
    net += lineGross - lineDiscount + lineVat + lineLevy;
}

QLatin1String DocumentModule(DocumentTable table)
{
    return table == DocumentTable::Cashbook ? ModuleCode::CashBook : ModuleCode::Inventory;
}

PostingDocument TillDocument(const QString &transType, const QString &title)
{
    PostingDocument document;
    document.transType = transType;
    document.till = true;
    document.title = title;
    return document;
}

DocumentEntry::DocumentEntry(TdmRivex &dm, PostingDocument document)
    : m_dm(&dm)
    , m_document(std::move(document))
{
    dm.m_entries.push_back(this);
}

DocumentEntry::~DocumentEntry()
{
    if (m_dm)
        std::erase(m_dm->m_entries, this);
}

PostingRun::PostingRun(TdmRivex &dm, PostingDocument document)
    : m_dm(dm)
    , m_document(std::move(document))
    , m_interrupted(dm.m_run)
{
    dm.m_run = this;
}

PostingRun::~PostingRun()
{
    m_dm.m_run = m_interrupted;
}

namespace {
// Keeps the accounts a statement gives, keyed as the line's lookup is: by the stored codes as
// they stand.
void keepAccounts(
    db::Database::Statement &s, const QString &warehouse, QHash<QString, QString> &accounts)
{
    std::vector<std::pair<QString, QString>> rows;
    while (s.step())
        rows.emplace_back(warehouse + u'\x1f' + s.column(0).toString(), s.column(1).toString());
    // Made at its size at once; put in from the last row back, so that of rows of the same key
    // the first is the one kept, as the lookup finds the first.
    accounts.reserve(accounts.size() + qsizetype(rows.size()));
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        accounts.insert(std::move(row->first), std::move(row->second));
}
} // namespace

SaleAccountsKept::SaleAccountsKept(TdmRivex &dm, const QString &warehouse)
    : m_dm(dm)
{
    if (m_dm.m_keptSaleAccounts)
        return;
    db::Database::Statement s = m_dm.dbRivex.database().prepare(QStringLiteral(
        "Select PROD_CODE, SL_NLCAT From RvStocks Where WHOUSE = :mwhouse Order By PROD_CODE"));
    s.bind(QStringLiteral("mwhouse"), warehouse);
    keepAccounts(s, warehouse, m_accounts);
    m_dm.m_keptSaleAccounts = &m_accounts;
    m_owner = true;
}

SaleAccountsKept::SaleAccountsKept(
    TdmRivex &dm, const QString &warehouse, const QStringList &products)
    : m_dm(dm)
{
    if (m_dm.m_keptSaleAccounts)
        return;
    // A few statement texts serve every sale: the list is made up to a power of two by
    // repeating its last code, in parts of at most 64.
    constexpr qsizetype perStatement = 64;
    for (qsizetype from = 0; from < products.size(); from += perStatement) {
        const qsizetype n = std::min(perStatement, products.size() - from);
        const qsizetype places = qsizetype(std::bit_ceil(size_t(n)));
        QStringList names;
        for (qsizetype i = 0; i < places; ++i)
            names << QStringLiteral("p%1").arg(i);
        db::Database::Statement s = m_dm.dbRivex.database().prepare(
            QStringLiteral("Select PROD_CODE, SL_NLCAT From RvStocks Where WHOUSE = :mwhouse And "
                           "PROD_CODE In (%1) Order By PROD_CODE")
                .arg(u':' + names.join(QStringLiteral(", :"))));
        s.bind(QStringLiteral("mwhouse"), warehouse);
        for (qsizetype i = 0; i < places; ++i)
            s.bind(names[i], products[from + std::min(i, n - 1)]);
        keepAccounts(s, warehouse, m_accounts);
    }
    m_dm.m_keptSaleAccounts = &m_accounts;
    m_owner = true;
}

SaleAccountsKept::~SaleAccountsKept()
{
    if (m_owner)
        m_dm.m_keptSaleAccounts = nullptr;
}

LinesRetotalled::LinesRetotalled(TdmRivex &dm)
    : m_run(dm.m_run)
{
    if (m_run)
        m_kept = std::exchange(m_run->m_linesRetotalled, true);
}

LinesRetotalled::~LinesRetotalled()
{
    if (m_run)
        m_run->m_linesRetotalled = m_kept;
}

bool TdmRivex::BookingLines() const
{
    return m_run && m_run->booksLines();
}

void PostingRun::write(const std::function<void()> &writer, Messages messages)
{
    db::Connection &connection = m_dm.dbRivex;
    if (connection.inTransaction()) {
        writer();
        return;
    }
    connection.startTransaction(); // a busy database refuses here, before anything is written
    m_dm.HoldPostingMessages();
    // A reference drawn by a run rolled back is drawn again: nothing may carry it meanwhile.
    const qint32 ledgerRef = gLedgerRefNo;
    try {
        writer();
        connection.commit();
    } catch (...) {
        gLedgerRefNo = ledgerRef;
        m_dm.DropHeldMessages();
        if (connection.inTransaction())
            connection.rollback(); // every data set is back on its stored row
        throw;
    }
    if (messages == Messages::ShowAfterCommit)
        m_dm.ShowHeldMessages();
}

const PostingDocument *TdmRivex::currentDocument() const
{
    if (m_run)
        return &m_run->document();
    if (!m_entries.empty())
        return &m_entries.back()->document();
    return nullptr;
}

const PostingDocument &TdmRivex::Posting() const
{
    if (const PostingDocument *document = currentDocument())
        return *document;
    // Stamping some other document's type, or none, onto a row would go unnoticed: the action
    // that forgot to hold its entry is refused instead.
    throw db::Error(QStringLiteral("No document is being entered"));
}
