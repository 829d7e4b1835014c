// The engine's core: one handle per database and process, the one transaction, the write
// stamps, the open-table counts, the structure cache, counters and auto-increment values. What
// is done differently where the tables are kept (SQLCipher files, a PostgreSQL server) is each
// backend's (Backend.h); nothing here asks which backend a database has.
//
// Invariants: a counter value is handed out once, across processes (the backend draws it under
// the write lock of the transaction it runs in); at most one transaction is open per handle;
// once the backend has ended a transaction by itself after a failure (disk full, I/O error, a
// statement the server refused), no statement runs until the caller has rolled it back, so no
// part of the work is ever written outside it; an auto-increment value is never handed out
// twice (see nextAutoInc); the table password never leaves the backend's open routine.
#include "platform/db/Database.h"

#include "platform/db/Backend.h"
#include "platform/db/DataSet.h"
#include "platform/db/Error.h"
#include "platform/db/FileBackend.h"
#include "platform/db/PgLink.h"
#include "platform/db/RowBatch.h"
#include "platform/db/ServerBackend.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace db {

namespace {

QHash<QString, std::weak_ptr<Database>> &openDatabases()
{
    static QHash<QString, std::weak_ptr<Database>> map;
    return map;
}

quint32 fnv1a(const QByteArray &bytes)
{
    quint32 h = 2166136261u;
    for (char c : bytes) {
        h ^= quint8(c);
        h *= 16777619u;
    }
    return h;
}

// A table's name in lower case, as its locks, writes and structure are kept by. The table
// components mostly ask with names already in lower case: they are used as they are. The others
// are plain ASCII too, lowered here without the Unicode tables.
QString lowerName(const QString &name)
{
    const qsizetype n = name.size();
    qsizetype i = 0;
    while (i < n && name[i].unicode() < 0x80 && !(name[i] >= u'A' && name[i] <= u'Z'))
        ++i;
    if (i == n)
        return name;
    QString lower = name;
    QChar *text = lower.data();
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80)
            return name.toLower();
        if (c >= u'A' && c <= u'Z')
            text[i] = QChar(char16_t(c + (u'a' - u'A')));
    }
    return lower;
}

// Drops the entries of one table ("table\x1ffield" keys), which an ordered map keeps together.
// Every write the engine did not make asks: the prefix is matched in place, not spelled.
void dropTableKeys(QMap<QString, qint64> &byKey, const QString &table)
{
    const qsizetype n = table.size();
    auto it = byKey.lowerBound(table);
    while (it != byKey.end() && it.key().startsWith(table)) {
        if (it.key().size() > n && it.key()[n] == QChar(0x1f))
            it = byKey.erase(it);
        else
            ++it;
    }
}

} // namespace

qint64 lockOffset(const QString &table)
{
    return qint64(fnv1a(lowerName(table).toUtf8()) & 0x3fffffffu);
}

QVariant keyDefaultValue(FieldType type)
{
    switch (type) {
    case FieldType::String:
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
    case FieldType::Memo:
        return QString();
    case FieldType::Blob:
        return QByteArray();
    default:
        return qint64(0);
    }
}

Backend &Backend::forPath(const QString &filePath)
{
    if (Database::isServerUri(filePath))
        return ServerBackend::instance();
    return FileBackend::instance();
}

std::shared_ptr<Database> Backend::registered(const QString &key)
{
    return openDatabases().value(key).lock();
}

void Backend::enrol(const QString &key, const std::shared_ptr<Database> &db)
{
    openDatabases().insert(key, db);
}

bool TableInfo::storesAsGiven(size_t i, const QVariant &raw) const
{
    if (i >= affinity.size())
        return false;
    if (raw.isNull())
        return true;
    switch (affinity[i]) {
    case 't':
        return raw.typeId() == QMetaType::QString;
    case 'i':
    case 'n':
        return raw.typeId() == QMetaType::LongLong;
    case 'r':
        return raw.typeId() == QMetaType::Double;
    case 'x':
        return raw.typeId() == QMetaType::QByteArray;
    default:
        return true;
    }
}

int TableInfo::fieldIndex(const QString &name) const
{
    if (const auto known = fieldIndexes.constFind(name); known != fieldIndexes.cend())
        return known.value();
    // Names are mostly asked for as declared: an exact match is found without folding case.
    // Two columns never differ by case alone, so the first match either way is the same one.
    int found = -1;
    for (size_t i = 0; i < def.fields.size() && found < 0; ++i)
        if (def.fields[i].name == name)
            found = int(i);
    for (size_t i = 0; i < def.fields.size() && found < 0; ++i)
        if (def.fields[i].name.size() == name.size()
            && def.fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            found = int(i);
    fieldIndexes.insert(name, found);
    return found;
}

// ---- Statement ----------------------------------------------------------------------------

Database::Statement::Statement(Database *db, sqlite3_stmt *stmt, bool cached)
    : m_db(db)
    , m_stmt(stmt)
    , m_cached(cached)
{ }

Database::Statement::Statement(Database *db, PgStatement *stmt, bool cached)
    : m_db(db)
    , m_stmt(nullptr)
    , m_pg(stmt)
    , m_cached(cached)
{ }

Database::Statement::Statement(Statement &&other) noexcept
    : m_db(other.m_db)
    , m_stmt(other.m_stmt)
    , m_pg(other.m_pg)
    , m_cached(other.m_cached)
{
    other.m_stmt = nullptr;
    other.m_pg = nullptr;
}

Database::Statement::~Statement()
{
    if (m_stmt || m_pg)
        m_db->m_backend->release(*this);
}

void Database::Statement::reset()
{
    m_db->m_backend->reset(*this);
}

void Database::Statement::bind(int index, const QVariant &value)
{
    m_db->m_backend->bind(*this, index, value);
}

void Database::Statement::bind(const QString &name, const QVariant &value)
{
    const int index = m_db->m_backend->parameterIndex(*this, name);
    if (index == 0)
        throw Error(QStringLiteral("Parameter %1 not found").arg(name));
    bind(index, value);
}

int Database::Statement::parameterCount() const
{
    return m_db->m_backend->parameterCount(*this);
}

bool Database::Statement::step()
{
    m_db->checkTransaction();
    return m_db->m_backend->step(*this);
}

void Database::Statement::stepAhead(
    const QString &context, std::function<void(int changed)> changed)
{
    m_db->checkTransaction();
    if (m_pg && m_db->inTransaction()) {
        m_db->m_link->stepAhead(m_pg, {context, std::move(changed)});
        return;
    }
    try {
        m_db->m_backend->step(*this);
    } catch (...) {
        rethrowFor(context);
    }
    if (changed)
        changed(m_db->changes());
}

int Database::Statement::columnCount() const
{
    return m_db->m_backend->columnCount(*this);
}

QString Database::Statement::columnName(int i) const
{
    return m_db->m_backend->columnName(*this, i);
}

QString Database::Statement::columnDeclType(int i) const
{
    return m_db->m_backend->columnDeclType(*this, i);
}

QVariant Database::Statement::column(int i) const
{
    return m_db->m_backend->column(*this, i);
}

// ---- Database -----------------------------------------------------------------------------

bool Database::isServerUri(const QString &text)
{
    return text.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || text.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

bool Database::exists(
    const QString &filePath, const QString &key, const std::shared_ptr<Database> &main)
{
    if (!main || isServerUri(filePath))
        return Backend::forPath(filePath).exists(filePath);
    return main->m_backend->existsWithin(*main, filePath, key);
}

void Database::remove(
    const QString &filePath, const QString &key, const std::shared_ptr<Database> &main)
{
    main->m_backend->removeWithin(*main, filePath, key);
}

std::shared_ptr<Database> Database::open(const QString &filePath, const QString &key,
    const std::shared_ptr<Database> &main, OpenMode mode)
{
    if (!main || isServerUri(filePath))
        return Backend::forPath(filePath).openMain(filePath, key, mode);
    // Within main's transactions: main's backend tells how.
    return main->m_backend->openWithin(main, filePath, key, mode);
}

bool Database::isOpen(const QString &filePath)
{
    return !openDatabases().value(Backend::forPath(filePath).registryKey(filePath)).expired();
}

void Database::holdStation(const QString &id, const QString &folder)
{
    const auto refused = [&id](const QString &where) {
        return Error(
            QStringLiteral("The station %1 is already running%2. A station runs in one program "
                           "at a time, whichever copy of its folder starts it: close the other "
                           "one first. To make a new till, start Vendra in a new, empty folder; a "
                           "copy of a till's folder is for restoring that till's machine, not for "
                           "a second till.")
                .arg(id, where));
    };
    if (!m_stationFolder.isEmpty()) {
        if (m_stationFolder != folder)
            throw refused(QStringLiteral(" from the folder %1").arg(m_stationFolder));
        return;
    }
    if (!m_backend->holdStation(*this, id))
        throw refused(QStringLiteral(" in another program"));
    m_stationFolder = folder;
    m_stationId = id;
}

bool Database::othersMayHaveItOpen() const
{
    return m_backend->othersMayHaveItOpen(*this);
}

Database::Database(const QString &path, Backend &backend)
    : m_path(path)
    , m_backend(&backend)
{ }

Database::~Database()
{
    openDatabases().remove(m_path);
    if (m_main)
        m_main->m_attached.erase(this);
    else
        Q_ASSERT(m_attached.empty()); // each holds its owner
    m_backend->close(*this);
}

void Database::endPasses()
{
    for (DataSet *ds : openDataSets())
        ds->endPass();
}

void Database::setBusyTimeout(int ms)
{
    owner().m_busyMs = ms;
    m_backend->setBusyTimeout(owner(), ms);
}

bool Database::transactionLost() const
{
    return inTransaction() && m_backend->transactionEnded(owner());
}

void Database::checkTransaction() const
{
    if (!transactionLost())
        return;
    // A wait for another workstation's row that ran out is no failure of the storage: the
    // other one is told, and that nothing was saved.
    if (m_backend->failedBusy(owner()))
        throw StorageError(busyText());
    QString message = QStringLiteral("The work was rolled back after a storage failure; "
                                     "nothing of it was saved.");
    // A server that refused a statement ended the whole transaction: its reason is the one to
    // tell.
    const QString why = m_backend->failure(owner());
    if (!why.isEmpty())
        message += QStringLiteral(" (%1)").arg(why);
    throw StorageError(message);
}

Database::Statement Database::prepare(const QString &sql)
{
    if (m_main)
        return m_main->prepare(sql); // one statement cache per handle
    return m_backend->prepare(*this, sql);
}

void Database::exec(const QString &sql)
{
    Statement s = prepare(sql);
    while (s.step()) { }
}

quint64 Database::writeStamp(const QString &table) const
{
    const auto known = m_tableWrites.find(lowerName(table));
    return m_foreignWrites + (known == m_tableWrites.end() ? 0 : known->second);
}

std::shared_ptr<RowBatch> Database::keptRead(
    const QString &sql, const QVariantList &binds, quint64 writes)
{
    const quint64 tx = transactionSerial();
    if (tx == 0)
        return {};
    const auto sameValues = [&binds](const QVariantList &known) {
        if (known.size() != binds.size())
            return false;
        for (int i = 0; i < known.size(); ++i)
            if (known[i].typeId() != binds[i].typeId() || known[i] != binds[i]
                || known[i].isNull() != binds[i].isNull())
                return false;
        return true;
    };
    // Rows read in an earlier transaction stand while no other handle changed the file since.
    for (KeptRead &k : m_keptReads)
        if (k.writes == writes && k.sql == sql && sameValues(k.binds)
            && readStillHolds(k.transaction, k.version)) {
            k.transaction = tx;
            k.used = ++m_keptUses;
            return k.rows;
        }
    return {};
}

void Database::keepRead(
    const QString &sql, const QVariantList &binds, quint64 writes, std::shared_ptr<RowBatch> rows)
{
    const quint64 tx = transactionSerial();
    if (tx == 0)
        return;
    constexpr size_t Kept = 8;
    // The file's version only when this transaction asked it already: no statement for it.
    KeptRead read {sql, binds, tx, writes, m_fileVersionRead ? m_fileVersion : 0, std::move(rows),
        ++m_keptUses};
    if (m_keptReads.size() < Kept) {
        m_keptReads.push_back(std::move(read));
        return;
    }
    // The read used longest ago makes room: one answered in every transaction (the station's
    // bank, its shift) outlives the reads of documents that are never asked for again.
    *std::min_element(m_keptReads.begin(), m_keptReads.end(),
        [](const KeptRead &a, const KeptRead &b) { return a.used < b.used; })
        = std::move(read);
}

void Database::noteTableWrite(const QString &table)
{
    noteKeyWrite(lowerName(table));
}

void Database::noteRowWritten(const char *table)
{
    // The engine names a table's rows by the same name text again and again, wherever it keeps
    // it: where it lies picks the place, the text itself is still compared.
    const auto at = reinterpret_cast<quintptr>(table);
    WrittenName &slot = m_writtenNames[((at >> 4) ^ (at >> 10)) % std::size(m_writtenNames)];
    if (slot.at != table || qstrcmp(slot.raw, table) != 0) {
        slot.at = table;
        slot.raw = QByteArray(table);
        slot.key = QString::fromUtf8(table).toLower();
        slot.writes = &m_tableWrites[slot.key];
    }
    noteWrite(*slot.writes, slot.key);
}

void Database::noteKeyWrite(const QString &key)
{
    noteWrite(m_tableWrites[key], key);
}

void Database::noteWrite(quint64 &tableWrites, const QString &key)
{
    ++tableWrites;
    ++m_writeSerial;
    m_wrote = true;
    // A row the table components did not write may carry any auto-increment value, and takes
    // the server's next row id.
    if (m_engineWrites == 0) {
        if (!m_autoIncLast.isEmpty())
            dropTableKeys(m_autoIncLast, key);
        letGoReservedRowids(key);
    }
}

qint64 Database::lastInsertRowid() const
{
    return m_backend->lastInsertRowid(owner());
}

int Database::changes() const
{
    return m_backend->changes(owner());
}

QString Database::qualified(const QString &table) const
{
    return m_schema.isEmpty() ? quoted(table) : quoted(m_schema) + '.' + quoted(table);
}

// ---- transactions -------------------------------------------------------------------------

void Database::startTransaction()
{
    if (m_main)
        m_main->begin(false);
    else
        begin(true);
}

void Database::begin(bool immediate)
{
    if (m_inTransaction)
        throw Error(QStringLiteral("A transaction is already active."));
    m_backend->begin(*this, immediate);
    m_inTransaction = true;
    ++m_transactionSerial;
    if (!m_reservedRowids.empty()) {
        m_drawAhead.clear();
        for (const auto &[table, r] : m_reservedRowids)
            if (r.used > 0)
                m_drawAhead.push_back({table, r.sequence, int(std::bit_ceil(unsigned(r.used)))});
        m_reservedRowids.clear();
    }
    // Other workstations may have drawn since: the first draw asks.
    m_autoIncChecked = false;
    m_fileVersionRead = false;
    m_wrote = false;
    for (Database *file : m_attached) {
        file->m_autoIncChecked = false;
        file->m_fileVersionRead = false;
        file->m_wrote = false;
    }
}

std::optional<qint64> Database::reservedRowid(const QString &table, bool draw)
{
    Database &own = owner();
    if (!own.m_link || !own.m_inTransaction)
        return std::nullopt;
    // The server keeps every name the engine makes in lower case.
    const QString name = qualified(table).toLower();
    if (!draw) {
        auto held = own.m_reservedRowids.find(name);
        if (held == own.m_reservedRowids.end() || held->second.next == held->second.ids.size())
            return std::nullopt;
        ReservedRowids &r = held->second;
        ++r.used;
        return r.ids[r.next++];
    }
    ReservedRowids &r = own.m_reservedRowids[name];
    if (r.block < 0)
        return std::nullopt;
    if (r.next == r.ids.size()) {
        own.drawRowids(name, r);
        if (r.ids.empty()) {
            r.block = -1;
            return std::nullopt;
        }
    }
    ++r.used;
    return r.ids[r.next++];
}

// Draws the next block of `wanted`'s ids; the first draw of a transaction also takes, in the
// same statement, ids for the tables the last one added rows to.
void Database::drawRowids(const QString &name, ReservedRowids &wanted)
{
    auto sequenceOf = [this](const QString &table) {
        auto known = m_rowidSequences.constFind(table);
        if (known != m_rowidSequences.cend())
            return *known;
        Statement s = prepare(QStringLiteral(
            "SELECT coalesce(pg_get_serial_sequence(?, 'rowid')::regclass::oid, 0)"));
        s.bind(1, table);
        const qint64 sequence = s.step() ? s.column(0).toLongLong() : 0;
        m_rowidSequences.insert(table, sequence);
        return sequence;
    };
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (wanted.sequence == 0)
            wanted.sequence = sequenceOf(name);
        if (wanted.sequence == 0)
            return;
        // A few at first, more each time the transaction writes the table again.
        const bool first = wanted.block == 0;
        wanted.block = first ? 16 : std::min(wanted.block * 2, 1024);
        std::vector<std::pair<ReservedRowids *, int>> draws {{&wanted, wanted.block}};
        if (first) {
            for (const DrawAhead &a : std::exchange(m_drawAhead, {})) {
                if (a.table == name) {
                    wanted.block = std::max(wanted.block, a.count);
                    draws[0].second = wanted.block;
                    continue;
                }
                ReservedRowids &r = m_reservedRowids[a.table];
                if (r.block != 0)
                    continue;
                r.sequence = a.sequence;
                r.block = a.count;
                draws.emplace_back(&r, a.count);
            }
        }
        QStringList sequences, counts;
        for (const auto &[r, count] : draws) {
            r->ids.clear();
            r->next = 0;
            sequences << QString::number(r->sequence);
            counts << QString::number(count);
        }
        // A sequence dropped since it was asked for draws nothing.
        Statement s = prepare(QStringLiteral(
            "SELECT u.k, nextval(c.oid::regclass) FROM unnest(?::text::oid[], ?::text::int[]) "
            "WITH ORDINALITY AS u(seq, n, k) JOIN pg_class c ON c.oid = u.seq AND c.relkind = 'S' "
            "CROSS JOIN generate_series(1, u.n)"));
        s.bind(1, u'{' + sequences.join(u',') + u'}');
        s.bind(2, u'{' + counts.join(u',') + u'}');
        while (s.step()) {
            const qint64 k = s.column(0).toLongLong();
            if (k >= 1 && k <= qint64(draws.size()))
                draws[size_t(k - 1)].first->ids.push_back(s.column(1).toLongLong());
        }
        for (const auto &[r, count] : draws)
            std::sort(r->ids.begin(), r->ids.end());
        if (!wanted.ids.empty())
            return;
        // Its table was made again: its sequence is asked anew.
        m_rowidSequences.remove(name);
        wanted.sequence = 0;
        wanted.block = 0;
    }
}

void Database::letGoReservedRowids(const QString &table)
{
    Database &own = owner();
    if (!own.m_reservedRowids.empty())
        own.m_reservedRowids.erase(qualified(table).toLower());
}

quint64 Database::fileVersion()
{
    if (!inTransaction())
        return 0;
    if (!m_fileVersionRead) {
        m_fileVersion = m_backend->dataVersion(*this);
        m_fileVersionRead = true;
    }
    return m_fileVersion;
}

bool Database::readStillHolds(quint64 transaction, quint64 version)
{
    const quint64 tx = transactionSerial();
    return tx != 0 && (transaction == tx || (version != 0 && version == fileVersion()));
}

void Database::commit()
{
    if (m_main)
        return m_main->commit();
    if (!m_inTransaction)
        throw Error(QStringLiteral("No transaction is active."));
    try {
        if (beforeCommit)
            beforeCommit();
        try {
            const Database *marked = m_backend->markCommit(*this);
            flushAutoInc(marked == this);
            for (Database *file : m_attached)
                file->flushAutoInc(marked == file);
        } catch (const StorageError &e) {
            // Still open, the transaction is undone below.
            if (m_backend->transactionEnded(*this))
                throw;
            throw StorageError(
                QStringLiteral("%1. The work was rolled back; nothing of it was saved.")
                    .arg(e.message()));
        }
        m_backend->commit(*this);
    } catch (...) {
        try {
            rollback();
        } catch (const std::exception &) {
            // the commit's own failure is the one to tell
        }
        throw;
    }
    m_inTransaction = false;
    releaseHeldOpens();
}

void Database::rollbackQuietly()
{
    if (m_main)
        return m_main->rollbackQuietly();
    m_backend->rollback(*this);
    m_inTransaction = false;
    releaseHeldOpens();
    // A rolled back CREATE TABLE must not linger in the cache, nor what was read or drawn
    // inside the transaction.
    for (Database *file : m_attached)
        file->forgetTransaction();
    forgetTransaction();
}

void Database::forgetTransaction()
{
    m_tables.clear();
    m_autoIncReady = false;
    m_autoIncIndexed.clear();
    m_autoIncPending.clear();
    m_autoIncVersion = 0;
    noteForeignWrite();
}

void Database::rollback()
{
    if (m_main)
        return m_main->rollback();
    if (!m_inTransaction)
        throw Error(QStringLiteral("No transaction is active."));
    rollbackQuietly();
    // Every data set is reset, even after one of them failed to read its rows again.
    std::exception_ptr failure;
    const std::set<DataSet *> sets = m_dataSets;
    for (DataSet *ds : sets)
        try {
            if (m_dataSets.count(ds))
                ds->resetAfterRollback();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    if (failure)
        std::rethrow_exception(failure);
}

// ---- structure ----------------------------------------------------------------------------

QString Database::quoted(const QString &identifier)
{
    // Every statement made names its tables and columns this way: one string, made once.
    QString q;
    q.reserve(identifier.size() + 2);
    q += u'"';
    if (identifier.contains(u'"'))
        q += QString(identifier).replace(u'"', QStringLiteral("\"\""));
    else
        q += identifier;
    q += u'"';
    return q;
}

QString Database::plainName(const QString &table)
{
    QString n = table.trimmed();
    const int dot = n.lastIndexOf('.');
    if (dot > 0)
        n.truncate(dot);
    return n;
}

QStringList Database::tableNames()
{
    return m_backend->tableNames(*this);
}

bool Database::hasTable(const QString &table)
{
    return m_backend->hasTable(*this, plainName(table));
}

std::shared_ptr<const TableInfo> Database::tableInfo(const QString &table)
{
    const QString name = plainName(table);
    const QString lower = lowerName(name);
    if (auto found = m_tables.value(lower))
        return found;
    auto info = m_backend->tableInfo(*this, name);
    m_tables.insert(lower, info);
    return info;
}

void Database::createTable(const TableDef &def)
{
    if (hasTable(def.name))
        return;
    atomically([&] { m_backend->createTable(*this, def); });
    m_tables.remove(def.name.toLower());
}

void Database::createMissingIndexes(const TableDef &def)
{
    const auto info = tableInfo(def.name);
    std::vector<const IndexDef *> missing;
    for (const IndexDef &idx : def.indexes) {
        bool present = false;
        for (const IndexDef &have : info->def.indexes)
            present = present || have.name.compare(idx.name, Qt::CaseInsensitive) == 0;
        if (!present)
            missing.push_back(&idx);
    }
    if (missing.empty())
        return;
    TableDef stored = info->def;
    atomically([&] {
        for (const IndexDef *idx : missing)
            m_backend->createIndex(*this, stored, *idx);
    });
    m_tables.remove(def.name.toLower());
}

void Database::dropTable(const QString &name)
{
    const QString canonical = tableInfo(name)->def.name;
    m_backend->dropTable(*this, canonical);
    noteForeignWrite();
    m_tables.remove(name.toLower());
}

// ---- counters and auto-increment values ---------------------------------------------------

qint64 Database::nextCounter(const QString &table, const QString &field)
{
    return drawCounter(*tableInfo(table), field, false);
}

// Where the backend takes the open lock with the draw, a table not yet open on this handle is
// locked and drawn from in one step, its lock then held as a closed open's is until the
// transaction ends; otherwise the table is opened for the draw and closed again.
qint64 Database::nextCounterInUse(const QString &table, const QString &field)
{
    // Every document draws its numbers here: the table is found, and its name lowered, once.
    const auto info = tableInfo(table);
    const QString &name = info->def.name;
    const QString key = lowerName(name);
    if (m_backend->drawLocksOpen() && !m_open.contains(key))
        return drawCounter(*info, field, true);
    registerOpenKey(name, key, false);
    qint64 value = 0;
    try {
        value = drawCounter(*info, field, false);
    } catch (...) {
        unregisterOpenKey(key, false);
        throw;
    }
    unregisterOpenKey(key, false);
    return value;
}

qint64 Database::drawCounter(const TableInfo &info, const QString &field, bool lockingOpen)
{
    const int fi = info.fieldIndex(field);
    if (fi < 0)
        throw Error(info.def.name, QStringLiteral("Field not found: %1").arg(field));
    const QString t = qualified(info.def.name), f = quoted(info.def.fields[size_t(fi)].name);
    return atomically([&] {
        qint64 next = 0;
        if (lockingOpen) {
            const QString key = lowerName(info.def.name);
            bool locked = false;
            const std::optional<qint64> drawn
                = m_backend->drawCounterLockingOpen(*this, t, f, info.def.name, key, locked);
            if (!locked)
                throw Error(info.def.name,
                    QStringLiteral("The table is opened exclusively by another program."));
            m_open.insert(key, OpenCount {0, false, true});
            if (!drawn)
                throw Error(info.def.name, QStringLiteral("The counter table has no row."));
            next = *drawn;
        } else {
            next = m_backend->drawCounter(*this, t, f, info.def.name);
        }
        // A counter never wraps or outgrows its field: the draw fails and is undone.
        const FieldType type = info.def.fields[size_t(fi)].type;
        const qint64 limit = type == FieldType::SmallInt ? 32767 : 2147483647LL;
        if (type != FieldType::Double && next - 1 > limit)
            throw Error(info.def.name,
                QStringLiteral("The counter %1 has reached its limit.")
                    .arg(info.def.fields[size_t(fi)].name));
        return next - 1;
    });
}

void Database::ensureAutoIncTable()
{
    if (m_autoIncReady)
        return;
    // Without a row id the book is one tree: a commit, whose marker is a row of it, writes one
    // page of it rather than two. A book made before stays as it is and works alike.
    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (tbl TEXT NOT NULL, fld TEXT NOT NULL, "
                        "last INTEGER NOT NULL, PRIMARY KEY (tbl, fld))%2")
             .arg(qualified(QStringLiteral("vendra_autoinc")), m_backend->bookOptions()));
    m_autoIncReady = true;
}

// The auto-increment bookkeeping. The table vendra_autoinc keeps, per table and field, the
// largest value ever drawn or assigned, so that a value is never handed out twice, even after
// its row was deleted. Inside the transaction that draws them no other workstation can write,
// so the last value drawn is kept in memory (m_autoIncLast) and a draw runs no statement. What
// was drawn or assigned and is not yet in the table is pending (m_autoIncPending), and
// keepPending() alone says when it is written: just before the commit of the transaction it
// belongs to, or at once when no transaction is open; a rollback drops it with the rest. The
// memory of the last values is dropped when a transaction starts and after any write the
// engine did not make itself; what is pending is not.
void Database::keepPending(const QString &key, qint64 value)
{
    auto pending = m_autoIncPending.find(key);
    if (pending == m_autoIncPending.end())
        m_autoIncPending.insert(key, value);
    else if (value > pending.value())
        pending.value() = value;
    if (!inTransaction())
        flushAutoInc(); // no commit will write it
}

QString Database::autoIncKey(const QString &table, const QString &field)
{
    for (const AutoIncKey &k : m_autoIncKeys)
        if (!k.key.isEmpty() && k.table == table && k.field == field)
            return k.key;
    AutoIncKey &slot = m_autoIncKeys[m_nextAutoIncKey++ % std::size(m_autoIncKeys)];
    slot = {table, field, table.toLower() + QChar(0x1f) + field.toLower()};
    return slot.key;
}

std::optional<qint64> Database::nextAutoIncKnown(const QString &table, const QString &field)
{
    checkAutoIncVersion();
    const QString key = autoIncKey(table, field);
    if (const auto known = m_autoIncLast.find(key); known != m_autoIncLast.end())
        return drawAfter(known, key);
    if (m_autoIncPending.contains(key) || drawnAutoIncSql(table, field).isEmpty())
        return nextAutoInc(table, field);
    // The insert reads the last value where it writes: one round trip, not two.
    ensureAutoIncTable();
    if (!m_autoIncIndexed.contains(key)) {
        exec(m_backend->autoIncIndexSql(*this, table, field));
        m_autoIncIndexed.insert(key);
    }
    return std::nullopt;
}

QString Database::drawnAutoIncSql(const QString &table, const QString &field) const
{
    return m_backend->drawnAutoIncSql(
        *this, table, field, qualified(QStringLiteral("vendra_autoinc")));
}

void Database::adoptAutoInc(const QString &table, const QString &field, qint64 drawn)
{
    const QString key = autoIncKey(table, field);
    m_autoIncLast.insert(key, drawn);
    keepPending(key, drawn);
}

void Database::checkAutoIncVersion()
{
    Q_ASSERT(inTransaction());
    if (!m_autoIncChecked) {
        // What this handle knows of the last values holds while no other handle changed the
        // file since it last looked.
        const quint64 version = fileVersion();
        if (version == 0 || version != m_autoIncVersion)
            m_autoIncLast.clear();
        m_autoIncVersion = version;
        m_autoIncChecked = true;
    }
}

qint64 Database::nextAutoInc(const QString &table, const QString &field)
{
    checkAutoIncVersion();
    const QString key = autoIncKey(table, field);
    auto known = m_autoIncLast.find(key);
    if (known == m_autoIncLast.end()) {
        ensureAutoIncTable();
        if (!m_autoIncIndexed.contains(key)) {
            exec(m_backend->autoIncIndexSql(*this, table, field));
            m_autoIncIndexed.insert(key);
        }
        Statement s = prepare(m_backend->lastAutoIncSql(
            *this, table, field, qualified(QStringLiteral("vendra_autoinc"))));
        s.bind(1, table.toLower());
        s.bind(2, field.toLower());
        s.step();
        known = m_autoIncLast.insert(
            key, std::max(s.column(0).toLongLong(), m_autoIncPending.value(key, 0)));
    }
    return drawAfter(known, key);
}

qint64 Database::drawAfter(QMap<QString, qint64>::iterator known, const QString &key)
{
    const qint64 next = known.value() + 1;
    known.value() = next;
    keepPending(key, next);
    return next;
}

// Writes the values drawn or assigned in this transaction to the bookkeeping table, in one
// statement; a value stored there already that is larger stays.
void Database::flushAutoInc(bool marker)
{
    const int rows = int(m_autoIncPending.size()) + (marker ? 1 : 0);
    if (rows == 0)
        return;
    ensureAutoIncTable();
    Statement s
        = prepare(m_backend->noteAutoIncSql(qualified(QStringLiteral("vendra_autoinc")), rows));
    int n = 1;
    const auto row = [&s, &n](const QString &table, const QString &field, qint64 value) {
        s.bind(n++, table);
        s.bind(n++, field);
        s.bind(n++, value);
    };
    for (auto it = m_autoIncPending.cbegin(); it != m_autoIncPending.cend(); ++it) {
        const qsizetype sep = it.key().indexOf(QChar(0x1f));
        row(it.key().left(sep), it.key().mid(sep + 1), it.value());
    }
    if (marker)
        row(QStringLiteral("vendra_commit"), QString::fromLatin1(m_commitOwner),
            qint64(m_commitSerial));
    // On a server the commit that follows tells its failure: nothing waits for it before.
    s.stepAhead({});
    m_autoIncPending.clear();
}

void Database::noteAutoInc(const QString &table, const QString &field, qint64 assigned)
{
    const QString key = autoIncKey(table, field);
    auto known = m_autoIncLast.find(key);
    if (known != m_autoIncLast.end() && assigned > known.value())
        known.value() = assigned;
    keepPending(key, assigned);
}

void Database::resetAutoInc(const QString &table)
{
    const QString key = lowerName(table);
    dropTableKeys(m_autoIncLast, key);
    const QString prefix = key + QChar(0x1f);
    for (auto it = m_autoIncPending.begin(); it != m_autoIncPending.end();)
        it = it.key().startsWith(prefix) ? m_autoIncPending.erase(it) : std::next(it);
    ensureAutoIncTable();
    Statement s = prepare(QStringLiteral("DELETE FROM %1 WHERE tbl = ?1")
                              .arg(qualified(QStringLiteral("vendra_autoinc"))));
    s.bind(1, key);
    s.stepAhead({});
}

// ---- open tables --------------------------------------------------------------------------

// A shared open closed inside a transaction keeps its lock until the transaction ends: a
// table opened and closed again and again there (a counter at every draw) takes it once. Its
// rows are under the transaction's write lock meanwhile in any case.
void Database::registerOpen(const QString &table, bool exclusive)
{
    registerOpenKey(table, lowerName(table), exclusive);
}

void Database::registerOpenKey(const QString &table, const QString &key, bool exclusive)
{
    OpenCount &c = m_open[key];
    if (c.exclusive)
        throw Error(table, QStringLiteral("The table is opened exclusively."));
    if (exclusive) {
        if (c.shared > 0)
            throw Error(table,
                QStringLiteral("The table is in use; it cannot be opened "
                               "exclusively."));
        if (!m_backend->lockOpen(*this, key, true))
            throw Error(table,
                QStringLiteral("The table is in use by another program; it "
                               "cannot be opened exclusively."));
        c.exclusive = true;
        c.held = false;
        return;
    }
    if (c.shared == 0 && !c.held && !m_backend->lockOpen(*this, key, false))
        throw Error(table, QStringLiteral("The table is opened exclusively by another program."));
    ++c.shared;
    c.held = false;
}

void Database::unregisterOpen(const QString &table, bool exclusive)
{
    unregisterOpenKey(lowerName(table), exclusive);
}

void Database::unregisterOpenKey(const QString &key, bool exclusive)
{
    auto it = m_open.find(key);
    if (it == m_open.end())
        return;
    if (exclusive)
        it->exclusive = false;
    else
        --it->shared;
    if (!it->exclusive && it->shared <= 0) {
        if (!exclusive && owner().m_inTransaction) {
            it->shared = 0;
            it->held = true;
            return;
        }
        m_backend->unlockOpen(*this, key, exclusive);
        m_open.erase(it);
    }
}

void Database::releaseHeldOpens()
{
    std::vector<std::pair<Database *, QString>> held;
    takeHeldOpens(held);
    m_backend->unlockShared(held);
}

void Database::takeHeldOpens(std::vector<std::pair<Database *, QString>> &held)
{
    for (auto it = m_open.begin(); it != m_open.end();) {
        if (it->held && it->shared <= 0 && !it->exclusive) {
            held.emplace_back(this, it.key());
            it = m_open.erase(it);
        } else {
            ++it;
        }
    }
    for (Database *file : m_attached)
        file->takeHeldOpens(held);
}

void Database::noteRowsWritten(int op, const QString &table, qint64 rows)
{
    if (table.isEmpty()) {
        m_rowsWritten += quint64(rows);
        noteForeignWrite();
        return;
    }
    // The statement's table name does not say which database on the handle it was in: every
    // one counts it as written, which at worst reads a row back once more.
    noteTableWrite(table);
    for (Database *file : m_attached)
        file->noteTableWrite(table);
    countRowsWritten(op, table, rows);
}

void Database::countRowsWritten(int op, const QString &table, qint64 rows)
{
    m_rowsWritten += quint64(rows);
    if (rowWritten && !table.isEmpty())
        for (qint64 i = 0; i < rows; ++i)
            rowWritten(op, table, 0);
}

// ---- dates --------------------------------------------------------------------------------

QString isoDate(const QDate &d)
{
    if (!d.isValid())
        return {};
    int year = 0, month = 0, day = 0;
    d.getDate(&year, &month, &day);
    if (year < 1 || year > 9999)
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    // Written digit by digit: every date a row stores passes here.
    char16_t text[10] = {char16_t(u'0' + year / 1000), char16_t(u'0' + year / 100 % 10),
        char16_t(u'0' + year / 10 % 10), char16_t(u'0' + year % 10), u'-',
        char16_t(u'0' + month / 10), char16_t(u'0' + month % 10), u'-', char16_t(u'0' + day / 10),
        char16_t(u'0' + day % 10)};
    return QString(reinterpret_cast<const QChar *>(text), 10);
}

QString isoTime(const QTime &t)
{
    if (!t.isValid())
        return {};
    // Written digit by digit, as a date is.
    const int h = t.hour(), m = t.minute(), s = t.second();
    const char16_t text[8]
        = {char16_t(u'0' + h / 10), char16_t(u'0' + h % 10), u':', char16_t(u'0' + m / 10),
            char16_t(u'0' + m % 10), u':', char16_t(u'0' + s / 10), char16_t(u'0' + s % 10)};
    return QString(reinterpret_cast<const QChar *>(text), 8);
}

QString isoDateTime(const QDateTime &dt)
{
    return dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

double toDateTimeNumber(const QDateTime &dt)
{
    if (!dt.isValid())
        return 0;
    static const QDate base(1899, 12, 30);
    return double(base.daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

QDateTime fromDateTimeNumber(double days)
{
    static const QDate base(1899, 12, 30);
    const double whole = std::floor(days);
    const int ms = int(std::llround((days - whole) * 86400000.0));
    return QDateTime(base.addDays(qint64(whole)), QTime(0, 0).addMSecs(std::min(ms, 86399999)));
}

} // namespace db
