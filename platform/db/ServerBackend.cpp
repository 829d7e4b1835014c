/*
 * Implements the Backend interface for a PostgreSQL server: every call goes through the PgLink
 * held by the main Database, with the SQL text taken from the pg dialect functions. openMain
 * connects, reads the connection's schema, prepares it and registers the Database. openWithin then
 * opens station Databases that share the owner's link, each with its own schema; it adds each one
 * to the owner's m_attached and rebuilds the search path over them. Declared structure is written
 * to the vendra_fields and vendra_indexes tables by createTable and createIndex and read back by
 * tableInfo. Advisory lock numbers are built from the schema name plus the table key, so lockOpen,
 * unlockOpen, unlockShared and drawCounterLockingOpen all agree on them.
 */
#include "platform/db/ServerBackend.h"

#include "platform/db/ClientConfig.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/PgDialect.h"
#include "platform/db/PgLink.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QSysInfo>

namespace db {

namespace {

// The number of a station's lock.
qint32 stationLockKey(const QString &id)
{
    // The "station." prefix gives station lock text a different shape from table lock text, which
    // is schema + '.' + key. The result is narrowed to 32 bits for the link.
    return qint32(lockOffset(QStringLiteral("station.") + id));
}

} // namespace

namespace {

// A station's own tables on the server: a schema named after its identity, so that each
// workstation keeps its open sale apart from the others'.
QString schemaOf(const QString &stationKey)
{
    // For example, key "ab12" gives the schema "station_ab12".
    return QStringLiteral("station_") + stationKey;
}

// Where a station made before identities were kept has its tables.
QString hostFolderSchema(const QString &filePath)
{
    // The schema worked out from the file path alone, checked as a fallback when no identity
    // schema is found.
    return schemaOf(hostFolderStationKey(filePath));
}

// Sorts a field type into one letter by the start of the server column type: 't' for text, 'i' for
// bigint, 'r' for double, 'x' for anything else. tableInfo stores it as each field's affinity.
char serverAffinity(FieldType type)
{
    const QString t = pg::columnType({QString(), type, 0});
    if (t.startsWith(QLatin1String("text")))
        return 't';
    if (t.startsWith(QLatin1String("bigint")))
        return 'i';
    if (t.startsWith(QLatin1String("double")))
        return 'r';
    return 'x';
}

} // namespace

// Function-local static with a private constructor, so every caller shares this one object.
ServerBackend &ServerBackend::instance()
{
    static ServerBackend backend;
    return backend;
}

int ServerBackend::connectionsMade(const Database &db)
{
    // A station Database has no link of its own, so the count is read from its owner. Without a
    // link the result is 0.
    const Database &owner = db.owner();
    return owner.m_link ? owner.m_link->connectionsMade() : 0;
}

// ---- opening --------------------------------------------------------------------------------

QString ServerBackend::registryKey(const QString &filePath) const
{
    // The path itself is the registry key; openMain looks the same string up with registered().
    return filePath;
}

bool ServerBackend::exists(const QString &)
{
    return true; // the database itself is the server's to have
}

bool ServerBackend::existsWithin(Database &main, const QString &filePath, const QString &key)
{
    // With no key, the station stays an ordinary file and is checked on disk.
    if (key.isEmpty())
        return QFileInfo::exists(filePath); // stays a file
    Database &owner = main.owner();
    const QString id = stationIdentity(filePath);
    // Either the identity's schema or the older host-folder schema counts as existing.
    return (!id.isEmpty() && keepsSchema(owner, schemaOf(id)))
        || keepsSchema(owner, hostFolderSchema(filePath));
}

QString ServerBackend::stationSchema(Database &owner, const QString &filePath, bool make)
{
    const QString old = hostFolderSchema(filePath);
    QString id = stationIdentity(filePath);
    // With no identity and make false, the search stops unless there is an old schema to take
    // over. Otherwise an identity is made now.
    if (id.isEmpty()) {
        if (!make && !keepsSchema(owner, old))
            return {};
        id = makeStationIdentity(filePath);
    }
    const QString schema = schemaOf(id);
    // Renamed, the old schema is not found again by another machine of the same name and
    // folder, which then makes a station of its own.
    if (schema != old && !keepsSchema(owner, schema) && keepsSchema(owner, old)) {
        // The schema rename and the registry update run in one transaction, so the registry never
        // names a schema that no longer exists.
        owner.atomically([&] {
            owner.exec(pg::renameSchemaSql(Database::quoted(old), Database::quoted(schema)));
            Database::Statement s = owner.prepare(pg::renameStationSql());
            s.bind(1, old);
            s.bind(2, schema);
            // Steps until done so the update statement runs to completion.
            while (s.step()) { }
        });
    }
    return schema;
}

void ServerBackend::removeWithin(Database &main, const QString &filePath, const QString &key)
{
    if (key.isEmpty()) {
        // Hands a plain file to whichever backend serves that path.
        Backend::forPath(filePath).removeWithin(main, filePath, key); // a plain file
        return;
    }
    Database &owner = main.owner();
    const QString id = stationIdentity(filePath);
    // Without an identity there is nothing to remove; only an identity's schema is ever dropped
    // here.
    if (id.isEmpty())
        return;
    const QString schema = schemaOf(id);
    // The schema is dropped and its registry row deleted together, or neither happens.
    owner.atomically([&] {
        owner.exec(pg::dropSchemaSql(Database::quoted(schema)));
        Database::Statement s = owner.prepare(pg::unregisterStationSql());
        s.bind(1, schema);
        while (s.step()) { }
    });
}

bool ServerBackend::keepsSchema(Database &owner, const QString &schema)
{
    Database::Statement s = owner.prepare(pg::schemaExistsSql());
    s.bind(1, schema);
    // True exactly when the query returns a row.
    return s.step();
}

std::shared_ptr<Database> ServerBackend::openMain(
    const QString &uri, const QString &, Database::OpenMode)
{
    // A second open of the same uri shares the Database already registered.
    if (auto existing = registered(uri))
        return existing;
    std::shared_ptr<Database> db(new Database(uri, *this));
    // The password is read from the client configuration, section "Security", key
    // "ServerPassword".
    db->m_link = PgLink::connect(
        uri, ClientConfig::value(QStringLiteral("Security"), QStringLiteral("ServerPassword")));
    db->m_utf8 = true;
    Database *raw = db.get();
    // Row counts the link reports are passed to the Database: counted ones through
    // countRowsWritten, the rest through noteRowsWritten.
    db->m_link->onRowsWritten = [raw](int op, const QString &table, qint64 rows, bool counted) {
        if (counted)
            raw->countRowsWritten(op, table, rows);
        else
            raw->noteRowsWritten(op, table, rows);
    };
    {
        // The connection's current schema becomes m_serverSchema. It qualifies the shared tables
        // and is the first entry of the search path.
        Database::Statement s = db->prepare(pg::currentSchemaSql());
        s.step();
        db->m_serverSchema = s.column(0).toString();
    }
    // Prepared before enrol, so if preparation throws, nothing has been registered under the uri.
    prepareSchema(*db);
    enrol(uri, db);
    return db;
}

std::shared_ptr<Database> ServerBackend::openWithin(const std::shared_ptr<Database> &main,
    const QString &file, const QString &key, Database::OpenMode mode)
{
    // Encrypted station tables move to the server with the shared ones; a plain file (an
    // exchange file for other branches) stays a file, with transactions of its own.
    if (key.isEmpty())
        return Database::open(file, key, {}, mode);
    // When main is itself a station, its owner is used, so all stations hang off the one main
    // Database.
    const std::shared_ptr<Database> owner = main->m_main ? main->m_main : main;
    const bool create = mode == Database::OpenMode::CreateIfMissing;
    const QString id = stationIdentity(file);
    // Fast path: a station already opened under its identity is returned before any server query.
    if (!id.isEmpty())
        if (auto existing = registered(owner->m_path + '#' + schemaOf(id)))
            return existing;
    // Refused while the owner has a transaction open, before any schema is renamed or created.
    if (owner->m_inTransaction)
        throw Error(QStringLiteral("Cannot open %1 while a transaction is active.").arg(file));
    const QString schema = stationSchema(*owner, file, create);
    // Without CreateIfMissing, a station with no schema on the server is an error rather than a
    // new schema.
    if (!create && (schema.isEmpty() || !keepsSchema(*owner, schema)))
        throw Error(QStringLiteral("Cannot open %1: the server keeps no station tables for it.")
                        .arg(QFileInfo(file).absoluteFilePath()));
    const QString name = owner->m_path + '#' + schema;
    // Checked again because stationSchema may have just made the identity, which the earlier
    // lookup could not use.
    if (auto existing = registered(name))
        return existing;
    std::shared_ptr<Database> db(new Database(name, *this));
    db->m_main = owner;
    db->m_schema = schema;
    db->m_serverSchema = schema;
    db->m_utf8 = true;
    // Added to m_attached before the search path below is built, so the new schema is included in
    // it.
    owner->m_attached.insert(db.get());
    if (create) {
        db->atomically([&] {
            db->exec(pg::createSchemaSql(Database::quoted(schema)));
            // Which machine and folder a station's schema belongs to, for whoever keeps the
            // server.
            Database::Statement s = owner->prepare(pg::registerStationSql());
            s.bind(1, schema);
            s.bind(2, QSysInfo::machineHostName());
            s.bind(3, QFileInfo(file).absoluteFilePath());
            while (s.step()) { }
        });
        // db.m_main is set, so prepareSchema creates only the catalogue and auto-increment tables,
        // not the shared stations table or functions.
        prepareSchema(*db);
    }
    // A statement names a station's table without its schema, as SQLite finds a table of an
    // attached file when the main one has none of that name.
    QByteArray path = "SET search_path TO " + Database::quoted(owner->m_serverSchema).toUtf8();
    for (Database *attached : owner->m_attached)
        path += ", " + Database::quoted(attached->m_serverSchema).toUtf8();
    owner->m_link->setSession("search_path", path);
    enrol(name, db);
    return db;
}

// What the engine keeps beside the tables: their declared structure, auto-increment values
// and, on the shared schema, the stations and the one function callers' statements use that
// the server lacks. Made on first start, under the writer lock so two first starts cannot race.
void ServerBackend::prepareSchema(Database &db)
{
    // Everything runs in one transaction: the two catalogue tables, then the auto-increment table.
    // A station returns after these.
    db.atomically([&] {
        for (const QString &sql : pg::catalogSql(db.qualified(QStringLiteral("vendra_fields")),
                 db.qualified(QStringLiteral("vendra_indexes"))))
            db.exec(sql);
        db.ensureAutoIncTable();
        if (db.m_main)
            return;
        db.exec(pg::stationsSql());
        // Each function is created only if the server reports it missing, so running this again on
        // later starts changes nothing.
        for (const auto &[name, definition] : pg::sqliteFunctions()) {
            Database::Statement s = db.prepare(pg::functionExistsSql());
            s.bind(1, name);
            if (!s.step())
                db.exec(definition);
        }
    });
}

void ServerBackend::close(Database &db)
{
    // Only the main Database rolls back; a station shares its owner's link and so its owner's
    // transaction.
    if (!db.m_main && db.m_inTransaction)
        db.m_link->rollback();
    // The station's tables closed, another copy may run it; the connection may stay.
    if (db.m_main && !db.m_stationFolder.isEmpty())
        db.m_main->m_link->letGoStation(stationLockKey(db.m_stationId));
}

bool ServerBackend::othersMayHaveItOpen(const Database &) const
{
    // The server gives no way to tell who else has it open, so the answer is always true.
    return true; // nothing tells
}

void ServerBackend::setBusyTimeout(Database &owner, int ms)
{
    // The busy timeout, in milliseconds, becomes the link's lock timeout.
    owner.m_link->setLockTimeout(ms);
}

// ---- statements -----------------------------------------------------------------------------

Database::Statement ServerBackend::prepare(Database &owner, const QString &sql)
{
    bool cached = false;
    // The link reports whether the statement came from its cache. The Statement keeps that flag so
    // release can hand it back.
    PgStatement *stmt = owner.m_link->prepare(sql, cached);
    return Database::Statement(&owner, stmt, cached);
}

void ServerBackend::release(Database::Statement &s)
{
    s.m_db->m_link->release(s.m_pg, s.m_cached);
}

void ServerBackend::reset(Database::Statement &s)
{
    s.m_db->m_link->reset(s.m_pg);
}

void ServerBackend::bind(Database::Statement &s, int index, const QVariant &value)
{
    s.m_db->m_link->bind(s.m_pg, index, value);
}

int ServerBackend::parameterIndex(const Database::Statement &s, const QString &name)
{
    // indexOf returns -1 for an unknown name, so the result is 0 for "none" and 1-based otherwise.
    // For example, names ["a","b"] and "b" give 2.
    return int(s.m_pg->sql.names.indexOf(name)) + 1;
}

int ServerBackend::parameterCount(const Database::Statement &s)
{
    return int(s.m_pg->params.size());
}

bool ServerBackend::step(Database::Statement &s)
{
    PgLink &link = *s.m_db->m_link;
    PgStatement *stmt = s.m_pg;
    // Stepped directly when the statement is already running, when a transaction is open, or when
    // it writes no table. Only a first step of a lone write is wrapped.
    if (stmt->ran || s.m_db->inTransaction() || stmt->sql.writeTable.isEmpty())
        return link.step(stmt);
    // A write outside a transaction is one of its own, under the writer lock like any other, so
    // no transaction of another workstation sees it appear half way.
    link.begin();
    // On any exception the wrapping transaction is rolled back and the exception rethrown.
    try {
        const bool row = link.step(stmt);
        link.commit();
        return row;
    } catch (...) {
        link.rollback();
        throw;
    }
}

int ServerBackend::columnCount(const Database::Statement &s)
{
    return s.m_db->m_link->columnCount(s.m_pg);
}

QString ServerBackend::columnName(const Database::Statement &s, int i)
{
    // The server gives names lower-case: a table's column takes back its declared case, unless
    // the statement named it otherwise.
    const QString given = s.m_db->m_link->columnName(s.m_pg, i);
    // Example: the server returns "price" for a field declared "Price", and this gives "Price". If
    // the statement aliased the column as "cost", the names differ and "cost" is kept.
    const FieldDef *f = sourceField(s, i, nullptr);
    return f && f->name.compare(given, Qt::CaseInsensitive) == 0 ? f->name : given;
}

QString ServerBackend::columnDeclType(const Database::Statement &s, int i)
{
    QString declared;
    sourceField(s, i, &declared);
    return declared;
}

QVariant ServerBackend::column(const Database::Statement &s, int i)
{
    return s.m_db->m_link->column(s.m_pg, i);
}

const FieldDef *ServerBackend::sourceField(const Database::Statement &s, int i, QString *declared)
{
    Database &owner = *s.m_db;
    QString schema, table;
    int column = 0;
    // Null when the link can give no source table for the column.
    if (!owner.m_link->columnSource(s.m_pg, i, schema, table, column))
        return nullptr;
    Database *file = &owner;
    // Finds which Database owns the column's schema: the owner itself or one of its attached
    // stations. A schema from neither gives null.
    if (schema != file->m_serverSchema) {
        file = nullptr;
        for (Database *attached : owner.m_attached)
            if (attached->m_serverSchema == schema)
                file = attached;
        if (!file)
            return nullptr;
    }
    // The structure read once is kept (until the schema changes): a result column asks the
    // server's catalogue nothing more.
    std::shared_ptr<const TableInfo> info = file->m_tables.value(table.toLower());
    if (!info) {
        // hasTable is checked first because tableInfo throws for a missing table, and here a
        // missing table should give null.
        if (!instance().hasTable(*file, table))
            return nullptr;
        info = file->tableInfo(table);
    }
    // A column number outside the declared fields gives null rather than an out-of-range read.
    if (column < 0 || column >= int(info->def.fields.size()))
        return nullptr;
    if (declared)
        *declared = info->declaredTypes.value(column);
    return &info->def.fields[size_t(column)];
}

qint64 ServerBackend::lastInsertRowid(const Database &owner) const
{
    return owner.m_link->lastInsertRowid();
}

int ServerBackend::changes(const Database &owner) const
{
    return owner.m_link->changes();
}

// ---- transactions ---------------------------------------------------------------------------

void ServerBackend::begin(Database &owner, bool)
{
    owner.m_link->begin();
}

void ServerBackend::commit(Database &owner)
{
    owner.m_link->commit();
}

void ServerBackend::rollback(Database &owner)
{
    owner.m_link->rollback();
}

bool ServerBackend::transactionEnded(const Database &owner) const
{
    // A transaction counts as ended once the link reports that it failed.
    return owner.m_link->transactionFailed();
}

QString ServerBackend::failure(const Database &owner) const
{
    return owner.m_link->failure();
}

bool ServerBackend::failedBusy(const Database &owner) const
{
    return owner.m_link->failedBusy();
}

// ---- structure --------------------------------------------------------------------------------

QStringList ServerBackend::tableNames(Database &db)
{
    QStringList names;
    // Lists the tables recorded in vendra_fields for this schema, not every table the server
    // holds.
    Database::Statement s
        = db.prepare(pg::tableNamesSql(db.qualified(QStringLiteral("vendra_fields"))));
    s.bind(1, db.m_serverSchema);
    while (s.step())
        names << s.column(0).toString();
    return names;
}

bool ServerBackend::hasTable(Database &db, const QString &name)
{
    // A table whose structure this connection holds is there until the schema changes (the
    // holding is dropped then).
    if (db.m_tables.contains(name.toLower()))
        return true;
    Database::Statement s = db.prepare(pg::hasTableSql());
    s.bind(1, db.m_serverSchema);
    // Table names are matched in lower case.
    s.bind(2, name.toLower());
    return s.step();
}

std::shared_ptr<TableInfo> ServerBackend::tableInfo(Database &db, const QString &name)
{
    const QString lower = name.toLower();
    if (!hasTable(db, lower))
        throw Error(name, QStringLiteral("Table not found."));
    auto info = std::make_shared<TableInfo>();
    info->def.name = name;
    // Appends one entry to each of the parallel vectors (fields, notNull, declaredTypes, affinity,
    // defaults, knownDefault), so position i in every one refers to the same field. A NOT NULL
    // field gets keyDefaultValue as its default.
    auto addField = [&](const QString &field, const QString &decl, bool notNull) {
        const FieldDef f = fieldFromDeclaredType(field, decl);
        info->def.fields.push_back(f);
        info->notNull.push_back(notNull);
        info->declaredTypes << decl;
        info->affinity.push_back(serverAffinity(f.type));
        info->defaults.push_back(notNull ? keyDefaultValue(f.type) : QVariant());
        info->knownDefault.push_back(true);
    };
    {
        Database::Statement s
            = db.prepare(pg::declaredFieldsSql(db.qualified(QStringLiteral("vendra_fields"))));
        s.bind(1, lower);
        while (s.step()) {
            // The row noted at position -1 by createTable carries the table's name in its declared
            // case.
            if (s.column(0).toLongLong() < 0)
                info->def.name = s.column(1).toString();
            else
                addField(s.column(1).toString(), s.column(2).toString(), s.column(3).toLongLong());
        }
    }
    // A table with no catalogue rows gets its types from the server's own column types. For
    // example, "smallint" becomes INTEGER, "real" becomes DOUBLE, "bytea" becomes BLOB and "text"
    // becomes MEMOTEXT. A third column of "NO" marks the field NOT NULL.
    if (info->def.fields.empty()) {
        // A table some other program made: judged by the server's own column types.
        Database::Statement s = db.prepare(pg::serverColumnsSql());
        s.bind(1, db.m_serverSchema);
        s.bind(2, lower);
        while (s.step()) {
            const QString type = s.column(1).toString();
            addField(s.column(0).toString(),
                type.contains(QLatin1String("int")) ? QStringLiteral("INTEGER")
                    : type.contains(QLatin1String("double")) || type == QLatin1String("real")
                        || type == QLatin1String("numeric")
                    ? QStringLiteral("DOUBLE")
                    : type == QLatin1String("bytea") ? QStringLiteral("BLOB")
                                                     : QStringLiteral("MEMOTEXT"),
                s.column(2).toString() == QLatin1String("NO"));
        }
    }
    Database::Statement s
        = db.prepare(pg::declaredIndexesSql(db.qualified(QStringLiteral("vendra_indexes"))));
    s.bind(1, lower);
    while (s.step()) {
        const QString idx = s.column(0).toString();
        // A new IndexDef starts whenever the index name changes from the previous row, so each
        // index's rows must arrive together. Its uniqueness is taken from the first of its rows.
        if (info->def.indexes.empty() || info->def.indexes.back().name != idx)
            info->def.indexes.push_back({idx, {}, s.column(2).toLongLong() != 0});
        info->def.indexes.back().fields << s.column(1).toString();
    }
    return info;
}

void ServerBackend::createTable(Database &db, const TableDef &def)
{
    // Computed before anything is noted, so an index naming an unknown field raises before any
    // catalogue row is written.
    const QSet<QString> keyFields = def.keyFields();
    const QString lower = def.name.toLower();
    QStringList columns;
    Database::Statement field
        = db.prepare(pg::noteFieldSql(db.qualified(QStringLiteral("vendra_fields"))));
    auto note = [&](int pos, const QString &name, const QString &decl, bool notNull) {
        field.bind(1, lower);
        field.bind(2, pos);
        field.bind(3, name);
        field.bind(4, decl);
        field.bind(5, notNull ? 1 : 0);
        while (field.step()) { }
        field.reset();
    };
    // Position -1 holds the table itself, with the declared-case name tableInfo reads back.
    note(-1, def.name, QString(), false);
    for (size_t i = 0; i < def.fields.size(); ++i) {
        const FieldDef &f = def.fields[i];
        // Key fields are created NOT NULL, and the same flag is noted for tableInfo.
        const bool key = keyFields.contains(f.name.toLower());
        columns << pg::columnSql(Database::quoted(f.name), f, key);
        note(int(i), f.name, declaredType(f), key);
    }
    // The table is created only after its fields are noted; indexes follow it, then one extra
    // index per AutoInc field.
    db.exec(pg::createTableSql(db.qualified(def.name), columns));
    for (const IndexDef &idx : def.indexes)
        createIndex(db, def, idx);
    for (const FieldDef &f : def.fields)
        if (f.type == FieldType::AutoInc)
            db.exec(pg::autoIncIndexSql(def.name, f.name, db.qualified(def.name)));
}

void ServerBackend::createIndex(Database &db, const TableDef &def, const IndexDef &idx)
{
    const QString lower = def.name.toLower();
    Database::Statement index
        = db.prepare(pg::noteIndexSql(db.qualified(QStringLiteral("vendra_indexes"))));
    QStringList cols;
    for (int p = 0; p < idx.fields.size(); ++p) {
        // The field's declared-case name is used both in the index and in the catalogue, with its
        // position p in the key.
        const QString name = def.field(idx.fields[p])->name;
        cols << Database::quoted(name);
        index.bind(1, lower);
        index.bind(2, idx.name);
        index.bind(3, p);
        index.bind(4, name);
        index.bind(5, idx.unique ? 1 : 0);
        while (index.step()) { }
        index.reset();
    }
    db.exec(pg::createIndexSql(
        idx.unique, Database::quoted(def.name + '$' + idx.name), db.qualified(def.name), cols));
}

void ServerBackend::dropTable(Database &db, const QString &canonical)
{
    // The table drop and the deletion of its rows from both catalogues happen together.
    db.atomically([&] {
        db.exec(QStringLiteral("DROP TABLE %1").arg(db.qualified(canonical)));
        for (const char *catalog : {"vendra_fields", "vendra_indexes"}) {
            Database::Statement s = db.prepare(QStringLiteral("DELETE FROM %1 WHERE tbl = ?1")
                                                   .arg(db.qualified(QLatin1String(catalog))));
            s.bind(1, canonical.toLower());
            s.step();
        }
    });
}

// ---- counters and auto-increment values -------------------------------------------------------

qint64 ServerBackend::drawCounter(
    Database &db, const QString &table, const QString &field, const QString &tableName)
{
    // One statement: the row stays locked by this transaction until it ends.
    Database::Statement s = db.prepare(pg::drawCounterSql(table, field));
    // No row means the counter table is empty, which is raised as an error.
    if (!s.step())
        throw Error(tableName, QStringLiteral("The counter table has no row."));
    return s.column(0).toLongLong();
}

// The lock and the draw in one round trip: the counter row is written only once the lock is
// got, so a table opened exclusively elsewhere keeps its counter as it was.
std::optional<qint64> ServerBackend::drawCounterLockingOpen(Database &db, const QString &table,
    const QString &field, const QString &, const QString &key, bool &locked)
{
    // Built from the same text as lockOpen's, so a lock taken here is the same lock that lockOpen
    // and unlockOpen use.
    const qint32 lock = qint32(lockOffset(db.m_serverSchema + '.' + key));
    Database::Statement s = db.prepare(pg::drawCounterLockingSql(
        table, field, QString::fromLatin1(PgLink::tableLockCall(lock, false))));
    // Not locked when the statement returns no row or its first column is false.
    locked = s.step() && s.column(0).toBool();
    if (!locked)
        return std::nullopt;
    // Tells the link that a shared lock on this number is now held.
    db.owner().m_link->noteLocked(lock, false);
    // Locked, but no counter value was returned.
    if (s.column(1).isNull())
        return std::nullopt;
    return s.column(1).toLongLong();
}

QString ServerBackend::autoIncIndexSql(
    const Database &db, const QString &table, const QString &field) const
{
    return pg::autoIncIndexSql(table, field, db.qualified(table));
}

QString ServerBackend::lastAutoIncSql(
    const Database &db, const QString &table, const QString &field, const QString &book) const
{
    return pg::lastAutoIncSql(db.qualified(table), Database::quoted(field), book);
}

QString ServerBackend::drawnAutoIncSql(
    const Database &db, const QString &table, const QString &field, const QString &book) const
{
    return pg::drawnAutoIncSql(db.qualified(table), Database::quoted(field), book);
}

QString ServerBackend::noteAutoIncSql(const QString &book, int rows) const
{
    return pg::noteAutoIncSql(book, rows);
}

// ---- open locks -------------------------------------------------------------------------------

bool ServerBackend::holdStation(Database &station, const QString &id)
{
    // Takes the station lock on the owner's link with the same key that close releases.
    return station.owner().m_link->holdStation(stationLockKey(id));
}

bool ServerBackend::lockOpen(Database &db, const QString &key, bool exclusive)
{
    // Tries to take the lock; the result tells whether it was got.
    return db.owner().m_link->tryLock(
        qint32(lockOffset(db.m_serverSchema + '.' + key)), exclusive);
}

void ServerBackend::unlockOpen(Database &db, const QString &key, bool exclusive)
{
    db.owner().m_link->unlock(qint32(lockOffset(db.m_serverSchema + '.' + key)), exclusive);
}

// One statement for them all: a transaction's tables are given back in one round trip.
void ServerBackend::unlockShared(const std::vector<std::pair<Database *, QString>> &opens)
{
    // With nothing to release, no round trip is made.
    if (opens.empty())
        return;
    std::vector<qint32> keys;
    keys.reserve(opens.size());
    for (const auto &[db, key] : opens)
        keys.push_back(qint32(lockOffset(db->m_serverSchema + '.' + key)));
    // The first entry's owner link sends the release for every key in the list.
    opens.front().first->owner().m_link->unlockShared(keys);
}

} // namespace db
