// The physical database: one SQLCipher handle per file and process, a cache of prepared
// statements, the one transaction, counters, auto-increment values and table open locks.
//
// Invariants: a counter value is handed out once, across processes (the increment and the
// read run under the write lock of one immediate transaction); at most one transaction is
// open per file; once the engine has ended a transaction by itself after a failure (disk full,
// I/O error), no statement runs until the caller has rolled it back, so no part of the work is
// ever written outside it; the table password never leaves this file's open routine.
#include "platform/db/Database.h"

#include "platform/db/ClientConfig.h"
#include "platform/db/DataSet.h"
#include "platform/db/Error.h"
#include "platform/db/PgLink.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QtEndian>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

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

qint64 lockOffset(const QString &table)
{
    return qint64(fnv1a(table.toLower().toUtf8()) & 0x3fffffffu);
}

// The value a key column holds when none is given.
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

// The same as the file's column default.
QString keyDefault(FieldType type)
{
    const QVariant v = keyDefaultValue(type);
    return v.typeId() == QMetaType::QString   ? QStringLiteral("''")
        : v.typeId() == QMetaType::QByteArray ? QStringLiteral("X''")
                                              : QStringLiteral("0");
}

// The index that lets the largest value of an auto-increment field be read without a scan of
// the table. Its name is outside the "<table>$<index>" pattern of declared indexes, so the
// structure read back from the file never shows it.
QString autoIncIndexSql(
    const Database &db, const QString &table, const QString &field, bool ifNotExists)
{
    return QStringLiteral("CREATE INDEX %1%2 ON %3 (%4)")
        .arg(ifNotExists ? QStringLiteral("IF NOT EXISTS ") : QString(),
            db.qualified(QStringLiteral("vendra_autoinc$%1$%2").arg(table, field)),
            Database::quoted(table), Database::quoted(field));
}

// A station's own tables on the server: a schema named after this machine and the file's
// folder, so that each workstation keeps its open sale apart from the others'.
QString stationSchema(const QString &filePath)
{
    const QByteArray id
        = (QSysInfo::machineHostName() + ':' + QFileInfo(filePath).absoluteFilePath()).toUtf8();
    return QStringLiteral("station_")
        + QString::fromLatin1(
            QCryptographicHash::hash(id, QCryptographicHash::Sha256).toHex().left(16));
}

// The column affinity the file gives a declared type, by the engine's own rules.
char affinityOf(const QString &declared)
{
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("INT")))
        return 'i';
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB"))
        || t.contains(QLatin1String("TEXT")))
        return 't';
    if (t.isEmpty() || t.contains(QLatin1String("BLOB")))
        return 'b';
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA"))
        || t.contains(QLatin1String("DOUB")))
        return 'r';
    return 'n';
}

} // namespace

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
    for (size_t i = 0; i < def.fields.size(); ++i)
        if (def.fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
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
    if (m_pg)
        m_db->link().release(m_pg, m_cached);
    if (!m_stmt)
        return;
    if (m_cached) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        m_db->m_inUse.erase(m_stmt);
    } else {
        sqlite3_finalize(m_stmt);
    }
}

void Database::Statement::reset()
{
    if (m_pg)
        m_db->link().reset(m_pg);
    else
        sqlite3_reset(m_stmt);
}

void Database::Statement::bind(int index, const QVariant &value)
{
    if (m_pg)
        return m_db->link().bind(m_pg, index, value);
    int rc = SQLITE_OK;
    if (value.isNull() || !value.isValid()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int(m_stmt, index, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QDate:
            rc = sqlite3_bind_text16(
                m_stmt, index, isoDate(value.toDate()).utf16(), -1, SQLITE_TRANSIENT);
            break;
        case QMetaType::QTime:
            rc = sqlite3_bind_text16(
                m_stmt, index, isoTime(value.toTime()).utf16(), -1, SQLITE_TRANSIENT);
            break;
        case QMetaType::QDateTime:
            rc = sqlite3_bind_text16(
                m_stmt, index, isoDateTime(value.toDateTime()).utf16(), -1, SQLITE_TRANSIENT);
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = value.toByteArray();
            rc = sqlite3_bind_blob(m_stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QString s = value.toString();
            rc = sqlite3_bind_text16(
                m_stmt, index, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
        }
        }
    }
    if (rc != SQLITE_OK)
        m_db->fail({}, rc);
}

void Database::Statement::bind(const QString &name, const QVariant &value)
{
    if (m_pg) {
        const int index = int(m_pg->sql.names.indexOf(name)) + 1;
        if (index == 0)
            throw Error(QStringLiteral("Parameter %1 not found").arg(name));
        return bind(index, value);
    }
    const QByteArray key = (':' + name).toUtf8();
    const int index = sqlite3_bind_parameter_index(m_stmt, key.constData());
    if (index == 0)
        throw Error(QStringLiteral("Parameter %1 not found").arg(name));
    bind(index, value);
}

int Database::Statement::parameterCount() const
{
    if (m_pg)
        return int(m_pg->params.size());
    return sqlite3_bind_parameter_count(m_stmt);
}

bool Database::Statement::step()
{
    m_db->checkTransaction();
    if (m_pg)
        return m_db->stepOnServer(m_pg);
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    sqlite3_reset(m_stmt);
    m_db->fail({}, rc);
}

int Database::Statement::columnCount() const
{
    if (m_pg)
        return m_db->link().columnCount(m_pg);
    return sqlite3_column_count(m_stmt);
}

QString Database::Statement::columnName(int i) const
{
    if (m_pg) {
        // The server gives names lower-case: a table's column takes back its declared case,
        // unless the statement named it otherwise.
        const QString given = m_db->link().columnName(m_pg, i);
        const FieldDef *f = m_db->serverColumn(m_pg, i, nullptr);
        return f && f->name.compare(given, Qt::CaseInsensitive) == 0 ? f->name : given;
    }
    return QString::fromUtf8(sqlite3_column_name(m_stmt, i));
}

QString Database::Statement::columnDeclType(int i) const
{
    if (m_pg) {
        QString declared;
        m_db->serverColumn(m_pg, i, &declared);
        return declared;
    }
    const char *t = sqlite3_column_decltype(m_stmt, i);
    return t ? QString::fromUtf8(t) : QString();
}

QVariant Database::Statement::column(int i) const
{
    if (m_pg)
        return m_db->link().column(m_pg, i);
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, i));
    case SQLITE_TEXT: {
        const auto *p = static_cast<const char16_t *>(sqlite3_column_text16(m_stmt, i));
        const int bytes = sqlite3_column_bytes16(m_stmt, i);
        return QVariant(QString(reinterpret_cast<const QChar *>(p), bytes / 2));
    }
    case SQLITE_BLOB: {
        const auto *p = static_cast<const char *>(sqlite3_column_blob(m_stmt, i));
        return QVariant(QByteArray(p, sqlite3_column_bytes(m_stmt, i)));
    }
    default:
        return QVariant();
    }
}

// ---- Database -----------------------------------------------------------------------------

namespace {

// Why a database file cannot be used, in words that name it.
[[noreturn]] void refuseFile(const QString &path, int rc)
{
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
        throw WrongKeyError(
            QStringLiteral("Cannot open %1: wrong table password, or the file is damaged.")
                .arg(path));
    case SQLITE_CORRUPT:
        throw StorageError(QStringLiteral("Cannot open %1: the file is damaged.").arg(path));
    case SQLITE_READONLY:
        throw StorageError(QStringLiteral("Cannot open %1: the file is read-only.").arg(path));
    default:
        throw StorageError(QStringLiteral("Cannot open %1: %2.")
                               .arg(path, QString::fromUtf8(sqlite3_errstr(rc))));
    }
}

// Runs one statement with text values outside the statement cache; gives its result code.
int runWithText(sqlite3 *handle, const char *sql, std::initializer_list<QByteArray> values)
{
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr);
    int n = 0;
    for (const QByteArray &v : values)
        if (rc == SQLITE_OK)
            rc = sqlite3_bind_text(stmt, ++n, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW || rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc;
}

// A new data file is made readable by its owner alone, as the client configuration is; the
// engine then opens it as the empty database it is.
void createPrivately(const QString &path)
{
    const int fd
        = ::open(path.toUtf8().constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}

// True while another process holds any of the file's open locks: a workstation has its tables
// open.
bool othersHoldLocks(int fd)
{
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0; // the whole file
    return fd < 0 || fcntl(fd, F_GETLK, &fl) != 0 || fl.l_type != F_UNLCK;
}

// True when the journal exists and names the super journal as its own: it ends with the name,
// the name's length, a checksum and the journal's magic number.
bool namesSuperJournal(const QByteArray &journal, const QByteArray &superName)
{
    static const QByteArray magic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    QFile file(QString::fromUtf8(journal));
    if (!file.open(QIODevice::ReadOnly))
        return file.exists(); // one that cannot be read is kept to be safe
    const qint64 size = file.size();
    if (size < 16 || !file.seek(size - 16))
        return false;
    const QByteArray tail = file.read(16);
    if (tail.size() != 16 || tail.mid(8) != magic)
        return false;
    const quint32 length = qFromBigEndian<quint32>(tail.constData());
    if (length == 0 || length > size - 16 || !file.seek(size - 16 - length))
        return false;
    return file.read(length).endsWith(superName);
}

// A commit over two files first writes a journal naming both files' journals; a program killed
// before those name it back leaves it behind for good, since nothing ever reads it again. One
// whose journals are all gone is of no use to anyone.
void removeStaleSuperJournals(const QString &path)
{
    const QFileInfo file(path);
    const QDir dir = file.absoluteDir();
    const QStringList found
        = dir.entryList({file.fileName() + QStringLiteral("-mj*")}, QDir::Files | QDir::Hidden);
    for (const QString &name : found) {
        QFile super(dir.filePath(name));
        if (!super.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> journals = super.readAll().split('\0');
        super.close();
        bool used = false;
        for (const QByteArray &journal : journals)
            used = used || (!journal.isEmpty() && namesSuperJournal(journal, name.toUtf8()));
        if (!used)
            QFile::remove(super.fileName());
    }
}

// Only a missing file is made anew: an empty one lost its contents.
void checkFileBeforeOpen(const QString &path)
{
    const QFileInfo file(path);
    if (!file.absoluteDir().exists())
        throw Error(QStringLiteral("The folder of %1 does not exist.").arg(path));
    if (file.exists() && file.size() == 0)
        throw StorageError(
            QStringLiteral("Cannot open %1: the file is damaged (it is empty).").arg(path));
}

} // namespace

bool Database::isServerUri(const QString &text)
{
    return text.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || text.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

bool Database::exists(
    const QString &filePath, const QString &key, const std::shared_ptr<Database> &main)
{
    if (isServerUri(filePath))
        return true; // the database itself is the server's to have
    if (main && main->onServer() && !key.isEmpty())
        return main->owner().keepsSchema(stationSchema(filePath));
    return QFileInfo::exists(filePath);
}

std::shared_ptr<Database> Database::open(const QString &filePath, const QString &key,
    const std::shared_ptr<Database> &main, OpenMode mode)
{
    if (isServerUri(filePath))
        return openOnServer(filePath, {}, {}, mode);
    if (main && main->onServer()) {
        // Encrypted station tables move to the server with the shared ones; a plain file
        // (an exchange file for other branches) stays a file, with transactions of its own.
        if (!key.isEmpty())
            return openOnServer(main->owner().m_path, main, filePath, mode);
        return open(filePath, key, {}, mode);
    }
    if (mode == OpenMode::ExistingOnly && !QFileInfo::exists(filePath))
        throw Error(QStringLiteral("Cannot open %1: there is no such file.")
                        .arg(QFileInfo(filePath).absoluteFilePath()));
    const QString path = QFileInfo(filePath).absoluteFilePath();
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256);
    if (auto existing = openDatabases().value(path).lock()) {
        if (existing->m_keyDigest != digest)
            refuseFile(path, SQLITE_NOTADB);
        if (main && existing != main && existing->m_main != main)
            throw Error(QStringLiteral("Cannot open %1 in the transactions of %2: it is open on "
                                       "its own.")
                            .arg(path, main->filePath()));
        return existing;
    }
    checkFileBeforeOpen(path);
    if (main)
        return attachTo(main, path, key, digest);

    const bool created = !QFileInfo::exists(path);
    if (created)
        createPrivately(path);
    sqlite3 *handle = nullptr;
    // The handle, like this object and its statement cache, serves one thread only: it needs
    // no lock of its own around every call (each column read of a row took and left one).
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &handle,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(handle);
        refuseFile(path, rc);
    }
    sqlite3_extended_result_codes(handle, 0);
    sqlite3_busy_timeout(handle, 10000); // another workstation may be writing right now
    if (!key.isEmpty()) {
        const QByteArray k = key.toUtf8();
        sqlite3_key(handle, k.constData(), int(k.size()));
    }
    // The key is only checked when a page is read: read one now, so a wrong one (or a damaged
    // file) fails here.
    rc = sqlite3_exec(handle, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && sqlite3_db_readonly(handle, "main") == 1)
        rc = SQLITE_READONLY;
    if (rc != SQLITE_OK) {
        sqlite3_close(handle);
        refuseFile(path, rc);
    }
    std::shared_ptr<Database> db(new Database(path, handle, digest));
    {
        Statement s = db->prepare(QStringLiteral("PRAGMA encoding"));
        db->m_utf8 = s.step() && s.column(0).toString() == QLatin1String("UTF-8");
    }
    sqlite3_update_hook(handle, &Database::onRowWritten, db.get());
    // A new file gets its first page at once, so it is never left empty.
    if (created)
        db->ensureAutoIncTable();
    else if (!othersHoldLocks(db->m_lockFd))
        removeStaleSuperJournals(path);
    openDatabases().insert(path, db);
    return db;
}

std::shared_ptr<Database> Database::attachTo(const std::shared_ptr<Database> &main,
    const QString &path, const QString &key, const QByteArray &digest)
{
    if (main->m_main)
        return attachTo(main->m_main, path, key, digest);
    if (main->m_inTransaction)
        throw Error(QStringLiteral("Cannot open %1 while a transaction is active.").arg(path));
    static int attachments = 0;
    const QString schema = QStringLiteral("attached%1").arg(++attachments);
    const bool created = !QFileInfo::exists(path);
    if (created)
        createPrivately(path);
    int rc = runWithText(main->m_db, "ATTACH DATABASE ?1 AS ?2 KEY ?3",
        {path.toUtf8(), schema.toUtf8(), key.toUtf8()});
    if (rc != SQLITE_OK)
        refuseFile(path, rc);
    // As at any open: a page is read now, so a wrong key or a damaged file fails here.
    const QByteArray check
        = QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(quoted(schema)).toUtf8();
    rc = sqlite3_exec(main->m_db, check.constData(), nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && sqlite3_db_readonly(main->m_db, schema.toUtf8().constData()) == 1)
        rc = SQLITE_READONLY;
    if (rc != SQLITE_OK) {
        runWithText(main->m_db, "DETACH DATABASE ?1", {schema.toUtf8()});
        refuseFile(path, rc);
    }
    std::shared_ptr<Database> db(new Database(path, main->m_db, digest));
    db->m_main = main;
    db->m_schema = schema;
    main->m_attached.insert(db.get());
    if (created)
        db->ensureAutoIncTable();
    openDatabases().insert(path, db);
    return db;
}

bool Database::isOpen(const QString &filePath)
{
    if (isServerUri(filePath))
        return !openDatabases().value(filePath).expired();
    return !openDatabases().value(QFileInfo(filePath).absoluteFilePath()).expired();
}

bool Database::othersMayHaveItOpen() const
{
    return onServer() || othersHoldLocks(m_lockFd);
}

void Database::snapshot(const QString &filePath, const QString &copyPath)
{
    const QString path = QFileInfo(filePath).absoluteFilePath();
    const QString tableKey
        = ClientConfig::value(QStringLiteral("Security"), QStringLiteral("TablePassword"));
    auto digestOf = [](const QString &key) {
        return QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256);
    };
    std::shared_ptr<Database> source = openDatabases().value(path).lock();
    if (!source) {
        if (!QFileInfo(path).isFile())
            throw Error(QStringLiteral("Cannot open %1: no such file.").arg(path));
        try {
            source = open(path, tableKey);
        } catch (const Error &) {
            source = open(path, QString());
        }
    }
    const QString key = source->m_keyDigest == digestOf(tableKey) ? tableKey : QString();
    if (source->m_keyDigest != digestOf(key))
        throw Error(QStringLiteral("Cannot copy %1: it was opened with another key.").arg(path));

    QFile::remove(copyPath);
    sqlite3 *copy = nullptr;
    int rc = sqlite3_open_v2(
        copyPath.toUtf8().constData(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK && !key.isEmpty()) {
        const QByteArray k = key.toUtf8();
        rc = sqlite3_key(copy, k.constData(), int(k.size()));
    }
    QString message;
    if (rc == SQLITE_OK) {
        // A file attached to another's handle is copied under its name on that handle.
        const QByteArray schema
            = source->m_schema.isEmpty() ? QByteArray("main") : source->m_schema.toUtf8();
        if (sqlite3_backup *backup
            = sqlite3_backup_init(copy, "main", source->m_db, schema.constData())) {
            // One step copies every page under one read lock: the copy is one moment's data.
            // A writer holding the lock only delays it.
            for (int tries = 0; tries < 200; ++tries) {
                rc = sqlite3_backup_step(backup, -1);
                if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
                    break;
                sqlite3_sleep(50);
            }
            sqlite3_backup_finish(backup);
            if (rc == SQLITE_DONE)
                rc = SQLITE_OK;
            else
                message = QString::fromUtf8(sqlite3_errstr(rc));
        } else {
            rc = SQLITE_ERROR;
            message = QString::fromUtf8(sqlite3_errmsg(copy));
        }
    } else {
        message = copy ? QString::fromUtf8(sqlite3_errmsg(copy)) : QStringLiteral("out of memory");
    }
    sqlite3_close(copy);
    if (rc != SQLITE_OK) {
        QFile::remove(copyPath);
        throw Error(QStringLiteral("Cannot copy %1: %2").arg(path, message));
    }
}

Database::Database(const QString &path, sqlite3 *db, QByteArray keyDigest)
    : m_path(path)
    , m_db(db)
    , m_keyDigest(std::move(keyDigest))
{
    if (db)
        m_lockFd = ::open((path + QStringLiteral("-locks")).toUtf8().constData(),
            O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

Database::~Database()
{
    openDatabases().remove(m_path);
    if (m_lockFd >= 0)
        ::close(m_lockFd);
    // The marker row goes with the handle; one left by a killed program is only a row. Closing
    // never waits for another workstation's write for it.
    if (!m_commitOwner.isEmpty() && !owner().m_inTransaction) {
        sqlite3_busy_timeout(m_db, 0);
        runWithText(m_db,
            QStringLiteral("DELETE FROM %1 WHERE owner = ?1")
                .arg(qualified(QStringLiteral("vendra_commit")))
                .toUtf8()
                .constData(),
            {m_commitOwner});
        sqlite3_busy_timeout(m_db, owner().m_busyMs);
    }
    if (m_main) {
        // The handle stays with its owner; the file leaves it unless a transaction is open
        // (then it stays attached, unused, until the owner closes).
        m_main->m_attached.erase(this);
        if (!m_main->m_inTransaction && !m_main->m_link)
            runWithText(m_db, "DETACH DATABASE ?1", {m_schema.toUtf8()});
        return;
    }
    Q_ASSERT(m_attached.empty()); // each holds its owner
    if (m_link) {
        if (m_inTransaction)
            m_link->rollback();
        return;
    }
    if (m_inTransaction)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    for (sqlite3_stmt *s : std::as_const(m_cache))
        sqlite3_finalize(s);
    sqlite3_close(m_db);
}

void Database::setBusyTimeout(int ms)
{
    owner().m_busyMs = ms;
    if (onServer())
        return link().setLockTimeout(ms);
    sqlite3_busy_timeout(m_db, ms);
}

void Database::fail(const QString &table, int rc) const
{
    const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
    // The engine ends the transaction itself after some failures (disk full, I/O error, no
    // memory, interrupted): nothing of it is kept, and nothing more may be written in it.
    if (transactionLost())
        throw StorageError(table,
            QStringLiteral("%1. The work was rolled back; nothing of it was saved.").arg(msg));
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw Error(table,
            QStringLiteral("The data is in use by another workstation; "
                           "try again (%1).")
                .arg(msg));
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_NOMEM:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_INTERRUPT:
    case SQLITE_PROTOCOL:
        throw StorageError(table, msg);
    default:
        throw Error(table, msg);
    }
}

bool Database::transactionLost() const
{
    if (onServer())
        return inTransaction() && link().transactionFailed();
    return inTransaction() && sqlite3_get_autocommit(m_db);
}

void Database::checkTransaction() const
{
    if (!transactionLost())
        return;
    QString message = QStringLiteral("The work was rolled back after a storage failure; "
                                     "nothing of it was saved.");
    // On a server a refused statement ends the whole transaction: its reason is the one to tell.
    if (onServer() && !link().failure().isEmpty())
        message += QStringLiteral(" (%1)").arg(link().failure());
    throw StorageError(message);
}

Database::Statement Database::prepare(const QString &sql)
{
    if (m_main)
        return m_main->prepare(sql); // one statement cache per handle
    if (m_link) {
        bool cached = false;
        PgStatement *stmt = m_link->prepare(sql, cached);
        return Statement(this, stmt, cached);
    }
    auto it = m_cache.constFind(sql);
    if (it != m_cache.constEnd() && !m_inUse.count(it.value())) {
        m_inUse.insert(it.value());
        return Statement(this, it.value(), true);
    }
    sqlite3_stmt *stmt = nullptr;
    const int rc = sqlite3_prepare16_v2(m_db, sql.utf16(), int(sql.size() * 2), &stmt, nullptr);
    if (rc != SQLITE_OK)
        fail({}, rc);
    if (it == m_cache.constEnd() && m_cache.size() < 2000) {
        m_cache.insert(sql, stmt);
        m_inUse.insert(stmt);
        return Statement(this, stmt, true);
    }
    return Statement(this, stmt, false);
}

void Database::exec(const QString &sql)
{
    Statement s = prepare(sql);
    while (s.step()) { }
}

quint64 Database::writeStamp(const QString &table) const
{
    return m_foreignWrites + m_tableWrites.value(table.toLower());
}

void Database::noteTableWrite(const QString &table)
{
    const QString key = table.toLower();
    ++m_tableWrites[key];
    ++m_writeSerial;
    m_wrote = true;
    // A row the table components did not write may carry any auto-increment value.
    if (m_engineWrites == 0 && !m_autoIncLast.isEmpty()) {
        const QString prefix = key + QChar(0x1f);
        for (auto it = m_autoIncLast.begin(); it != m_autoIncLast.end();)
            it = it.key().startsWith(prefix) ? m_autoIncLast.erase(it) : std::next(it);
    }
}

void Database::onRowWritten(
    void *self, int op, const char *dbName, const char *table, sqlite3_int64 rowid)
{
    // One hook serves the handle: a row of an attached file is that file's.
    auto *db = static_cast<Database *>(self);
    if (dbName && qstrcmp(dbName, "main") != 0)
        for (Database *file : db->m_attached)
            if (file->m_schema == QLatin1StringView(dbName)) {
                db = file;
                break;
            }
    ++db->m_rowsWritten;
    const QString name = QString::fromUtf8(table);
    db->noteTableWrite(name);
    if (db->rowWritten)
        db->rowWritten(op, name, rowid);
}

qint64 Database::lastInsertRowid() const
{
    if (onServer())
        return link().lastInsertRowid();
    return sqlite3_last_insert_rowid(m_db);
}

int Database::changes() const
{
    if (onServer())
        return link().changes();
    return sqlite3_changes(m_db);
}

QString Database::qualified(const QString &table) const
{
    return m_schema.isEmpty() ? quoted(table) : quoted(m_schema) + '.' + quoted(table);
}

QString Database::pragma(const QString &name, const QString &argument) const
{
    return QStringLiteral("PRAGMA %1%2(%3)")
        .arg(m_schema.isEmpty() ? QString() : quoted(m_schema) + '.', name, quoted(argument));
}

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
    if (m_link)
        m_link->begin();
    else
        exec(immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    m_inTransaction = true;
    ++m_transactionSerial;
    // Other workstations may have drawn since the last transaction.
    m_autoIncLast.clear();
    m_wrote = false;
    for (Database *file : m_attached) {
        file->m_autoIncLast.clear();
        file->m_wrote = false;
    }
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
        flushAutoInc();
        for (Database *file : m_attached)
            file->flushAutoInc();
        if (m_link)
            m_link->commit();
        else
            commitFiles();
    } catch (...) {
        try {
            rollback();
        } catch (const std::exception &) {
            // the commit's own failure is the one to tell
        }
        throw;
    }
    m_inTransaction = false;
}

// A COMMIT can fail after the transaction reached the files: the journal naming both files was
// removed, then removing the rest or flushing the folder failed. The engine reports the failure
// all the same, so a marker row written inside the transaction is read back to tell whether the
// work holds. When that cannot be read either, nobody can tell: the caller is told so.
void Database::commitFiles()
{
    Database *marked = markCommit();
    const int rc = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        return;
    // Still open (another workstation reading, say): the caller's rollback undoes all of it.
    if (!sqlite3_get_autocommit(m_db) || !marked)
        fail({}, rc);
    const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
    switch (marked->commitOutcome()) {
    case Outcome::Saved:
        qWarning("%s: the work was saved; the engine then reported: %s", qPrintable(m_path),
            qPrintable(msg));
        return;
    case Outcome::NotSaved:
        throw StorageError(
            QStringLiteral("%1. The work was rolled back; nothing of it was saved.").arg(msg));
    case Outcome::Unknown:
        break;
    }
    throw CommitUnknown(QStringLiteral("%1. It cannot be told whether the work was saved: "
                                       "look for it before entering it again.")
                            .arg(msg));
}

Database *Database::markCommit()
{
    Database *file = m_wrote ? this : nullptr;
    for (Database *attached : m_attached)
        if (!file && attached->m_wrote)
            file = attached;
    if (!file)
        return nullptr; // nothing written, nothing to tell
    const QString table = file->qualified(QStringLiteral("vendra_commit"));
    if (!file->m_commitReady) {
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (owner TEXT PRIMARY KEY, "
                            "serial INTEGER NOT NULL)")
                 .arg(table));
        file->m_commitReady = true;
    }
    // One row per handle, named at random: other workstations' commits never touch it.
    if (file->m_commitOwner.isEmpty())
        file->m_commitOwner = QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    file->m_commitSerial = m_transactionSerial;
    Statement s = prepare(
        QStringLiteral("INSERT OR REPLACE INTO %1 (owner, serial) VALUES (?1, ?2)").arg(table));
    s.bind(1, QString::fromLatin1(file->m_commitOwner));
    s.bind(2, qint64(file->m_commitSerial));
    s.step();
    return file;
}

Database::Outcome Database::commitOutcome() const
{
    const QByteArray sql = QStringLiteral("SELECT serial FROM %1 WHERE owner = ?1")
                               .arg(qualified(QStringLiteral("vendra_commit")))
                               .toUtf8();
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(m_db, sql.constData(), -1, &stmt, nullptr);
    Outcome outcome = Outcome::Unknown;
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(
            stmt, 1, m_commitOwner.constData(), int(m_commitOwner.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            outcome = quint64(sqlite3_column_int64(stmt, 0)) == m_commitSerial ? Outcome::Saved
                                                                               : Outcome::NotSaved;
        else if (rc == SQLITE_DONE)
            outcome = Outcome::NotSaved;
    } else if ((rc & 0xff) == SQLITE_ERROR) {
        outcome = Outcome::NotSaved; // the table was made in the transaction and is gone
    }
    sqlite3_finalize(stmt);
    return outcome;
}

void Database::rollbackQuietly()
{
    if (m_main)
        return m_main->rollbackQuietly();
    if (m_link)
        m_link->rollback();
    else if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    m_inTransaction = false;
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
    m_commitReady = false;
    m_autoIncIndexed.clear();
    m_autoIncPending.clear();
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

QString Database::quoted(const QString &identifier)
{
    QString q = identifier;
    q.replace('"', QStringLiteral("\"\""));
    return '"' + q + '"';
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
    if (onServer())
        return serverTableNames();
    QStringList names;
    Statement s = prepare(
        QStringLiteral("SELECT name FROM %1 WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
                       "ESCAPE '\\' AND name NOT LIKE 'vendra\\_%' ESCAPE '\\' ORDER BY name")
            .arg(qualified(QStringLiteral("sqlite_master"))));
    while (s.step())
        names << s.column(0).toString();
    return names;
}

bool Database::hasTable(const QString &table)
{
    const QString name = plainName(table);
    if (onServer())
        return serverHasTable(name);
    Statement s = prepare(
        QStringLiteral("SELECT 1 FROM %1 WHERE type = 'table' AND name = ?1 COLLATE NOCASE")
            .arg(qualified(QStringLiteral("sqlite_master"))));
    s.bind(1, name);
    return s.step();
}

std::shared_ptr<const TableInfo> Database::tableInfo(const QString &table)
{
    const QString name = plainName(table);
    const QString lower = name.toLower();
    if (auto found = m_tables.value(lower))
        return found;
    if (onServer()) {
        auto info = serverTableInfo(name);
        m_tables.insert(lower, info);
        return info;
    }

    QString canonical;
    {
        Statement s = prepare(
            QStringLiteral("SELECT name FROM %1 WHERE type = 'table' AND name = ?1 COLLATE NOCASE")
                .arg(qualified(QStringLiteral("sqlite_master"))));
        s.bind(1, name);
        if (!s.step())
            throw Error(name, QStringLiteral("Table not found."));
        canonical = s.column(0).toString();
    }
    auto info = std::make_shared<TableInfo>();
    info->def.name = canonical;
    {
        Statement s = prepare(pragma(QStringLiteral("table_info"), canonical));
        while (s.step()) {
            info->def.fields.push_back(
                fieldFromDeclaredType(s.column(1).toString(), s.column(2).toString()));
            info->notNull.push_back(s.column(3).toLongLong() != 0);
            info->declaredTypes << s.column(2).toString();
            info->affinity.push_back(affinityOf(s.column(2).toString()));
            // A key column may stand for the rowid: such a table is always read back.
            const bool plain = s.column(5).toLongLong() == 0;
            const QVariant d = s.column(4);
            const QString text = d.toString();
            QVariant value;
            bool known = plain;
            if (d.isNull())
                value = QVariant();
            else if (text == QLatin1String("''"))
                value = QString();
            else if (text == QLatin1String("0"))
                value = qint64(0);
            else if (text.compare(QLatin1String("X''"), Qt::CaseInsensitive) == 0)
                value = QByteArray();
            else
                known = false;
            info->defaults.push_back(value);
            info->knownDefault.push_back(known);
        }
    }
    QList<std::pair<QString, bool>> indexes;
    {
        Statement s = prepare(pragma(QStringLiteral("index_list"), canonical));
        while (s.step())
            indexes.append({s.column(1).toString(), s.column(2).toLongLong() != 0});
    }
    const QString prefix = canonical + '$';
    for (const auto &[indexName, unique] : indexes) {
        if (!indexName.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        IndexDef idx {indexName.mid(prefix.size()), {}, unique};
        Statement s = prepare(pragma(QStringLiteral("index_info"), indexName));
        QMap<qint64, QString> cols;
        while (s.step())
            cols.insert(s.column(0).toLongLong(), s.column(2).toString());
        idx.fields = cols.values();
        info->def.indexes.insert(info->def.indexes.begin(), idx);
    }
    std::sort(info->def.indexes.begin(), info->def.indexes.end(),
        [](const IndexDef &a, const IndexDef &b) { return a.name < b.name; });
    m_tables.insert(lower, info);
    return info;
}

void Database::createTable(const TableDef &def)
{
    if (hasTable(def.name))
        return;
    if (onServer()) {
        atomically([&] { serverCreateTable(def); });
        m_tables.remove(def.name.toLower());
        return;
    }
    const QSet<QString> keyFields = def.keyFields();
    QStringList columns;
    for (const FieldDef &f : def.fields) {
        QString col = quoted(f.name) + ' ' + declaredType(f);
        if (keyFields.contains(f.name.toLower()))
            col += QStringLiteral(" NOT NULL DEFAULT ") + keyDefault(f.type);
        columns << col;
    }
    atomically([&] {
        exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(qualified(def.name), columns.join(", ")));
        for (const IndexDef &idx : def.indexes) {
            QStringList cols;
            for (const QString &f : idx.fields)
                cols << quoted(def.field(f)->name);
            exec(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                     .arg(idx.unique ? QStringLiteral("UNIQUE ") : QString(),
                         qualified(def.name + '$' + idx.name), quoted(def.name), cols.join(", ")));
        }
        for (const FieldDef &f : def.fields)
            if (f.type == FieldType::AutoInc)
                exec(autoIncIndexSql(*this, def.name, f.name, false));
    });
    m_tables.remove(def.name.toLower());
}

void Database::dropTable(const QString &name)
{
    const QString canonical = tableInfo(name)->def.name;
    if (onServer())
        atomically([&] { serverDropTable(canonical); });
    else
        exec(QStringLiteral("DROP TABLE %1").arg(qualified(canonical)));
    noteForeignWrite();
    m_tables.remove(name.toLower());
}

qint64 Database::nextCounter(const QString &table, const QString &field)
{
    const auto infoPtr = tableInfo(table);
    const TableInfo &info = *infoPtr;
    const int fi = info.fieldIndex(field);
    if (fi < 0)
        throw Error(info.def.name, QStringLiteral("Field not found: %1").arg(field));
    const QString t = qualified(info.def.name), f = quoted(info.def.fields[size_t(fi)].name);
    return atomically([&] {
        qint64 next = 0;
        if (onServer()) {
            // One statement: the row stays locked by this transaction until it ends.
            Statement s = prepare(pg::drawCounterSql(t, f));
            if (!s.step())
                throw Error(info.def.name, QStringLiteral("The counter table has no row."));
            next = s.column(0).toLongLong();
        } else {
            exec(QStringLiteral("UPDATE %1 SET %2 = IFNULL(%2, 0) + 1 WHERE rowid = "
                                "(SELECT min(rowid) FROM %1)")
                     .arg(t, f));
            if (changes() == 0)
                throw Error(info.def.name, QStringLiteral("The counter table has no row."));
            Statement s
                = prepare(QStringLiteral("SELECT %2 FROM %1 ORDER BY rowid LIMIT 1").arg(t, f));
            s.step();
            next = s.column(0).toLongLong();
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
    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (tbl TEXT NOT NULL, fld TEXT NOT NULL, "
                        "last INTEGER NOT NULL, PRIMARY KEY (tbl, fld))")
             .arg(qualified(QStringLiteral("vendra_autoinc"))));
    m_autoIncReady = true;
}

// Inside the transaction that draws them no other workstation can write, so the last value
// drawn is kept in memory and a draw runs no statement; the bookkeeping row is written once per
// field just before the commit. The memory is dropped when a transaction starts and after any
// write the engine did not make itself; what is still to be written is not.
qint64 Database::nextAutoInc(const QString &table, const QString &field)
{
    Q_ASSERT(inTransaction());
    const QString tbl = table.toLower(), fld = field.toLower();
    const QString key = tbl + QChar(0x1f) + fld;
    auto known = m_autoIncLast.find(key);
    if (known == m_autoIncLast.end()) {
        ensureAutoIncTable();
        if (!m_autoIncIndexed.contains(key)) {
            // A file made before auto-increment fields had their index gets it now, once.
            exec(onServer() ? pg::autoIncIndexSql(table, field, qualified(table))
                            : autoIncIndexSql(*this, table, field, true));
            m_autoIncIndexed.insert(key);
        }
        const QString book = qualified(QStringLiteral("vendra_autoinc"));
        Statement s = prepare(onServer()
                ? pg::lastAutoIncSql(qualified(table), quoted(field), book)
                : QStringLiteral("SELECT max(IFNULL((SELECT last FROM %3 WHERE tbl = ?1 AND fld = "
                                 "?2), 0), IFNULL((SELECT max(%2) FROM %1), 0))")
                      .arg(qualified(table), quoted(field), book));
        s.bind(1, tbl);
        s.bind(2, fld);
        s.step();
        known = m_autoIncLast.insert(
            key, std::max(s.column(0).toLongLong(), m_autoIncPending.value(key, 0)));
    }
    const qint64 next = known.value() + 1;
    known.value() = next;
    m_autoIncPending[key] = next;
    if (!inTransaction())
        flushAutoInc(); // no commit will write it
    return next;
}

// Writes the values drawn or assigned in this transaction to the bookkeeping table; a value
// stored there already that is larger stays.
void Database::flushAutoInc()
{
    if (m_autoIncPending.isEmpty())
        return;
    ensureAutoIncTable();
    Statement s = prepare(onServer()
            ? pg::noteAutoIncSql(qualified(QStringLiteral("vendra_autoinc")))
            : QStringLiteral("INSERT OR REPLACE INTO %1 (tbl, fld, last) VALUES (?1, ?2, max(?3, "
                             "IFNULL((SELECT last FROM %1 WHERE tbl = ?1 AND fld = ?2), 0)))")
                  .arg(qualified(QStringLiteral("vendra_autoinc"))));
    for (auto it = m_autoIncPending.cbegin(); it != m_autoIncPending.cend(); ++it) {
        const qsizetype sep = it.key().indexOf(QChar(0x1f));
        s.bind(1, it.key().left(sep));
        s.bind(2, it.key().mid(sep + 1));
        s.bind(3, it.value());
        while (s.step()) { }
        s.reset();
    }
    m_autoIncPending.clear();
}

void Database::noteAutoInc(const QString &table, const QString &field, qint64 assigned)
{
    const QString tbl = table.toLower(), fld = field.toLower();
    const QString key = tbl + QChar(0x1f) + fld;
    auto known = m_autoIncLast.find(key);
    if (known != m_autoIncLast.end() && assigned > known.value())
        known.value() = assigned;
    auto pending = m_autoIncPending.find(key);
    if (pending == m_autoIncPending.end())
        m_autoIncPending.insert(key, assigned);
    else if (assigned > pending.value())
        pending.value() = assigned;
    if (!inTransaction())
        flushAutoInc();
}

void Database::resetAutoInc(const QString &table)
{
    const QString prefix = table.toLower() + QChar(0x1f);
    for (auto it = m_autoIncLast.begin(); it != m_autoIncLast.end();)
        it = it.key().startsWith(prefix) ? m_autoIncLast.erase(it) : std::next(it);
    for (auto it = m_autoIncPending.begin(); it != m_autoIncPending.end();)
        it = it.key().startsWith(prefix) ? m_autoIncPending.erase(it) : std::next(it);
    ensureAutoIncTable();
    Statement s = prepare(QStringLiteral("DELETE FROM %1 WHERE tbl = ?1")
                              .arg(qualified(QStringLiteral("vendra_autoinc"))));
    s.bind(1, table.toLower());
    s.step();
}

bool Database::lockOpen(const QString &key, bool exclusive)
{
    if (onServer())
        return link().tryLock(qint32(lockOffset(m_serverSchema + '.' + key)), exclusive);
    return lockRange(lockOffset(key), exclusive);
}

void Database::unlockOpen(const QString &key, bool exclusive)
{
    if (onServer())
        return link().unlock(qint32(lockOffset(m_serverSchema + '.' + key)), exclusive);
    unlockRange(lockOffset(key));
}

bool Database::lockRange(qint64 offset, bool exclusive)
{
    if (m_lockFd < 0)
        return true;
    struct flock fl = {};
    fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = 1;
    return fcntl(m_lockFd, F_SETLK, &fl) == 0;
}

void Database::unlockRange(qint64 offset)
{
    if (m_lockFd < 0)
        return;
    struct flock fl = {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = 1;
    fcntl(m_lockFd, F_SETLK, &fl);
}

void Database::registerOpen(const QString &table, bool exclusive)
{
    const QString key = table.toLower();
    OpenCount &c = m_open[key];
    if (c.exclusive)
        throw Error(table, QStringLiteral("The table is opened exclusively."));
    if (exclusive) {
        if (c.shared > 0)
            throw Error(table,
                QStringLiteral("The table is in use; it cannot be opened "
                               "exclusively."));
        if (!lockOpen(key, true))
            throw Error(table,
                QStringLiteral("The table is in use by another program; it "
                               "cannot be opened exclusively."));
        c.exclusive = true;
        return;
    }
    if (c.shared == 0 && !lockOpen(key, false))
        throw Error(table, QStringLiteral("The table is opened exclusively by another program."));
    ++c.shared;
}

void Database::unregisterOpen(const QString &table, bool exclusive)
{
    const QString key = table.toLower();
    auto it = m_open.find(key);
    if (it == m_open.end())
        return;
    if (exclusive)
        it->exclusive = false;
    else
        --it->shared;
    if (!it->exclusive && it->shared <= 0) {
        unlockOpen(key, exclusive);
        m_open.erase(it);
    }
}

// ---- on a database server -----------------------------------------------------------------

namespace {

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

std::shared_ptr<Database> Database::openOnServer(
    const QString &uri, const std::shared_ptr<Database> &main, const QString &file, OpenMode mode)
{
    if (!main) {
        if (auto existing = openDatabases().value(uri).lock())
            return existing;
        std::shared_ptr<Database> db(new Database(uri, nullptr, {}));
        db->m_link = PgLink::connect(uri,
            ClientConfig::value(QStringLiteral("Security"), QStringLiteral("ServerPassword")));
        db->m_utf8 = true;
        Database *raw = db.get();
        db->m_link->onRowsWritten = [raw](int op, const QString &table, qint64 rows) {
            raw->noteRowsWritten(op, table, rows);
        };
        {
            Statement s = db->prepare(pg::currentSchemaSql());
            s.step();
            db->m_serverSchema = s.column(0).toString();
        }
        db->prepareServerSchema();
        openDatabases().insert(uri, db);
        return db;
    }
    const std::shared_ptr<Database> owner = main->m_main ? main->m_main : main;
    const QString schema = stationSchema(file);
    const QString key = owner->m_path + '#' + schema;
    if (auto existing = openDatabases().value(key).lock())
        return existing;
    if (owner->m_inTransaction)
        throw Error(QStringLiteral("Cannot open %1 while a transaction is active.").arg(file));
    const bool create = mode == OpenMode::CreateIfMissing;
    if (!create && !owner->keepsSchema(schema))
        throw Error(QStringLiteral("Cannot open %1: the server keeps no station tables for it.")
                        .arg(QFileInfo(file).absoluteFilePath()));
    std::shared_ptr<Database> db(new Database(key, nullptr, {}));
    db->m_main = owner;
    db->m_schema = schema;
    db->m_serverSchema = schema;
    db->m_utf8 = true;
    owner->m_attached.insert(db.get());
    if (create) {
        db->atomically([&] {
            db->exec(pg::createSchemaSql(quoted(schema)));
            // Which machine and folder a station's schema belongs to, for whoever keeps the
            // server.
            Statement s = owner->prepare(pg::registerStationSql());
            s.bind(1, schema);
            s.bind(2, QSysInfo::machineHostName());
            s.bind(3, QFileInfo(file).absoluteFilePath());
            while (s.step()) { }
        });
        db->prepareServerSchema();
    }
    // A statement names a station's table without its schema, as SQLite finds a table of an
    // attached file when the main one has none of that name.
    QByteArray path = "SET search_path TO " + quoted(owner->m_serverSchema).toUtf8();
    for (Database *attached : owner->m_attached)
        path += ", " + quoted(attached->m_serverSchema).toUtf8();
    owner->link().setSession("search_path", path);
    openDatabases().insert(key, db);
    return db;
}

bool Database::keepsSchema(const QString &schema)
{
    Statement s = prepare(pg::schemaExistsSql());
    s.bind(1, schema);
    return s.step();
}

// What the engine keeps beside the tables: their declared structure, auto-increment values
// and, on the shared schema, the stations and the one function callers' statements use that
// the server lacks. Made on first start, under the writer lock so two first starts cannot race.
void Database::prepareServerSchema()
{
    atomically([&] {
        for (const QString &sql : pg::catalogSql(qualified(QStringLiteral("vendra_fields")),
                 qualified(QStringLiteral("vendra_indexes"))))
            exec(sql);
        ensureAutoIncTable();
        if (m_main)
            return;
        exec(pg::stationsSql());
        for (const auto &[name, definition] : pg::sqliteFunctions()) {
            Statement s = prepare(pg::functionExistsSql());
            s.bind(1, name);
            if (!s.step())
                exec(definition);
        }
    });
}

bool Database::stepOnServer(PgStatement *stmt)
{
    if (stmt->ran || inTransaction() || stmt->sql.writeTable.isEmpty())
        return link().step(stmt);
    // A write outside a transaction is one of its own, under the writer lock like any other, so
    // no transaction of another workstation sees it appear half way.
    link().begin();
    try {
        const bool row = link().step(stmt);
        link().commit();
        return row;
    } catch (...) {
        link().rollback();
        throw;
    }
}

const FieldDef *Database::serverColumn(PgStatement *stmt, int i, QString *declared)
{
    QString schema, table;
    int column = 0;
    if (!link().columnSource(stmt, i, schema, table, column))
        return nullptr;
    Database *file = &owner();
    if (schema != file->m_serverSchema) {
        file = nullptr;
        for (Database *attached : owner().m_attached)
            if (attached->m_serverSchema == schema)
                file = attached;
        if (!file)
            return nullptr;
    }
    if (!file->serverHasTable(table))
        return nullptr;
    const auto info = file->tableInfo(table);
    if (column < 0 || column >= int(info->def.fields.size()))
        return nullptr;
    if (declared)
        *declared = info->declaredTypes.value(column);
    return &info->def.fields[size_t(column)];
}

QStringList Database::serverTableNames()
{
    QStringList names;
    Statement s = prepare(pg::tableNamesSql(qualified(QStringLiteral("vendra_fields"))));
    s.bind(1, m_serverSchema);
    while (s.step())
        names << s.column(0).toString();
    return names;
}

bool Database::serverHasTable(const QString &name)
{
    Statement s = prepare(pg::hasTableSql());
    s.bind(1, m_serverSchema);
    s.bind(2, name.toLower());
    return s.step();
}

std::shared_ptr<TableInfo> Database::serverTableInfo(const QString &name)
{
    const QString lower = name.toLower();
    if (!serverHasTable(lower))
        throw Error(name, QStringLiteral("Table not found."));
    auto info = std::make_shared<TableInfo>();
    info->def.name = name;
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
        Statement s = prepare(pg::declaredFieldsSql(qualified(QStringLiteral("vendra_fields"))));
        s.bind(1, lower);
        while (s.step()) {
            if (s.column(0).toLongLong() < 0)
                info->def.name = s.column(1).toString();
            else
                addField(s.column(1).toString(), s.column(2).toString(), s.column(3).toLongLong());
        }
    }
    if (info->def.fields.empty()) {
        // A table some other program made: judged by the server's own column types.
        Statement s = prepare(pg::serverColumnsSql());
        s.bind(1, m_serverSchema);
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
    Statement s = prepare(pg::declaredIndexesSql(qualified(QStringLiteral("vendra_indexes"))));
    s.bind(1, lower);
    while (s.step()) {
        const QString idx = s.column(0).toString();
        if (info->def.indexes.empty() || info->def.indexes.back().name != idx)
            info->def.indexes.push_back({idx, {}, s.column(2).toLongLong() != 0});
        info->def.indexes.back().fields << s.column(1).toString();
    }
    return info;
}

void Database::serverCreateTable(const TableDef &def)
{
    const QSet<QString> keyFields = def.keyFields();
    const QString lower = def.name.toLower();
    QStringList columns;
    Statement field = prepare(pg::noteFieldSql(qualified(QStringLiteral("vendra_fields"))));
    auto note = [&](int pos, const QString &name, const QString &decl, bool notNull) {
        field.bind(1, lower);
        field.bind(2, pos);
        field.bind(3, name);
        field.bind(4, decl);
        field.bind(5, notNull ? 1 : 0);
        while (field.step()) { }
        field.reset();
    };
    note(-1, def.name, QString(), false);
    for (size_t i = 0; i < def.fields.size(); ++i) {
        const FieldDef &f = def.fields[i];
        const bool key = keyFields.contains(f.name.toLower());
        columns << pg::columnSql(quoted(f.name), f, key);
        note(int(i), f.name, declaredType(f), key);
    }
    exec(pg::createTableSql(qualified(def.name), columns));
    Statement index = prepare(pg::noteIndexSql(qualified(QStringLiteral("vendra_indexes"))));
    for (const IndexDef &idx : def.indexes) {
        QStringList cols;
        for (int p = 0; p < idx.fields.size(); ++p) {
            const QString name = def.field(idx.fields[p])->name;
            cols << quoted(name);
            index.bind(1, lower);
            index.bind(2, idx.name);
            index.bind(3, p);
            index.bind(4, name);
            index.bind(5, idx.unique ? 1 : 0);
            while (index.step()) { }
            index.reset();
        }
        exec(pg::createIndexSql(
            idx.unique, quoted(def.name + '$' + idx.name), qualified(def.name), cols));
    }
    for (const FieldDef &f : def.fields)
        if (f.type == FieldType::AutoInc)
            exec(pg::autoIncIndexSql(def.name, f.name, qualified(def.name)));
}

void Database::serverDropTable(const QString &canonical)
{
    exec(QStringLiteral("DROP TABLE %1").arg(qualified(canonical)));
    for (const char *catalog : {"vendra_fields", "vendra_indexes"}) {
        Statement s = prepare(QStringLiteral("DELETE FROM %1 WHERE tbl = ?1")
                                  .arg(qualified(QLatin1String(catalog))));
        s.bind(1, canonical.toLower());
        s.step();
    }
}

void Database::noteRowsWritten(int op, const QString &table, qint64 rows)
{
    m_rowsWritten += quint64(rows);
    if (table.isEmpty()) {
        noteForeignWrite();
        return;
    }
    // The statement's table name does not say which schema it was in: every database on the
    // connection counts it as written, which at worst reads a row back once more.
    noteTableWrite(table);
    for (Database *file : m_attached)
        file->noteTableWrite(table);
    if (rowWritten)
        for (qint64 i = 0; i < rows; ++i)
            rowWritten(op, table, 0);
}

// ---- dates --------------------------------------------------------------------------------

QString isoDate(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString isoTime(const QTime &t)
{
    return t.isValid() ? t.toString(QStringLiteral("HH:mm:ss")) : QString();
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
