/*
 * Checks that every ledger reference written inside a transaction sums to zero before that
 * transaction commits. The guard hangs its check on the database's beforeCommit hook. noteRow
 * collects the references of the current transaction, and check sums each one when the commit
 * comes. refuseUnchecked stops a referenced row written outside any transaction, since nothing
 * would ever sum it.
 */
#include "data/LedgerGuard.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"

#include <QLocale>
#include <cmath>

LedgerGuard::LedgerGuard(db::Connection &ledger)
    : m_ledger(ledger)
{ }

LedgerGuard::~LedgerGuard()
{
    // The hook captures this guard, so it is cleared here to keep the database from calling a
    // destroyed guard; a database already gone needs nothing.
    if (const std::shared_ptr<db::Database> database = m_database.lock())
        database->beforeCommit = nullptr;
}

void LedgerGuard::install()
{
    db::Database &database = m_ledger.database();
    // The same database is hooked once; after a reconnect the database differs, so the hook is set
    // again.
    if (m_database.lock().get() == &database)
        return;
    database.beforeCommit = [this] { check(); };
    m_database = m_ledger.databasePtr();
}

void LedgerGuard::refuseUnchecked(const db::DataSet &row) const
{
    const QString ref = row.fieldByName(u"TRANSNO")->asString().trimmed();
    // A transaction serial of 0 means no transaction is open.
    if (ref.isEmpty() || m_ledger.database().transactionSerial() != 0)
        return;
    throw db::Error(QStringLiteral("Ledger reference %1 was not changed: ledger rows are "
                                   "written only by a posting, in its transaction.")
                        .arg(ref));
}

void LedgerGuard::noteRow(const db::DataSet &row)
{
    install();
    const quint64 transaction = m_ledger.database().transactionSerial();
    if (transaction == 0)
        return; // a typed journal line: refused before it was written when it has a reference
    // References left from an earlier transaction, committed or rolled back, are dropped when a
    // new serial appears.
    if (transaction != m_transaction) {
        m_transaction = transaction;
        m_refs.clear();
    }
    const QString ref = row.fieldByName(u"TRANSNO")->asString().trimmed();
    if (!ref.isEmpty())
        m_refs.insert(ref);
}

void LedgerGuard::check()
{
    // References noted under another serial belong to a finished transaction and are not checked
    // against this commit.
    if (m_refs.isEmpty() || !m_ledger.connected()
        || m_transaction != m_ledger.database().transactionSerial())
        return;
    // The set is emptied before summing, so a refusal leaves nothing behind for the next commit.
    const QSet<QString> refs = std::exchange(m_refs, {});
    db::Database &database = m_ledger.database();
    for (const QString &ref : refs) {
        // Asked of the engine straight: the check runs at every commit of a posting.
        db::Database::Statement q
            = database.prepare(QStringLiteral("Select Sum(TRNSAMOUNT) As BALANCE, Max(COMMENTS) "
                                              "As DOCUMENT From RvGeneral Where TRANSNO = :mref"));
        q.bind(QStringLiteral("mref"), ref);
        const bool found = q.step();
        const double balance = found ? q.column(0).toDouble() : 0.0;
        // A balance below half a cent passes: 0.004 commits, while 0.005 or -0.005 refuses.
        if (std::fabs(balance) < 0.005)
            continue;
        const QString document = q.column(1).toString().trimmed();
        throw LedgerOutOfBalance(
            QStringLiteral("%1 (ledger reference %2) was not posted: its ledger rows are out of "
                           "balance by %3.")
                .arg(document.isEmpty() ? QStringLiteral("The document") : document, ref,
                    QLocale::c().toString(balance, 'f', 2))
                .toStdString());
    }
}
