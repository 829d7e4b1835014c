#include "platform/db/FileBackend.h"

#include "platform/db/ClientConfig.h"
#include "platform/db/DataFolder.h"
#include "platform/db/DataSet.h"
#include "platform/db/Error.h"
#include "platform/db/StoredCopy.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

namespace db {

namespace {

// Binds a text. A file that keeps its text as UTF-8 is given UTF-8, so the engine stores it
// without converting it again; a short plain ASCII text is converted on the stack.
int bindText(sqlite3_stmt *stmt, int index, const QString &text, bool utf8)
{
    if (!utf8)
        return sqlite3_bind_text16(
            stmt, index, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
    const qsizetype n = text.size();
    char ascii[256];
    if (n <= qsizetype(sizeof ascii)) {
        const QChar *p = text.constData();
        bool plain = true;
        for (qsizetype i = 0; i < n && plain; ++i) {
            plain = p[i].unicode() < 0x80;
            ascii[i] = char(p[i].unicode());
        }
        if (plain)
            return sqlite3_bind_text(stmt, index, ascii, int(n), SQLITE_TRANSIENT);
    }
    const QByteArray bytes = text.toUtf8();
    return sqlite3_bind_text(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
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
QString autoIncIndex(
    const Database &db, const QString &table, const QString &field, bool ifNotExists)
{
    return QStringLiteral("CREATE INDEX %1%2 ON %3 (%4)")
        .arg(ifNotExists ? QStringLiteral("IF NOT EXISTS ") : QString(),
            db.qualified(QStringLiteral("vendra_autoinc$%1$%2").arg(table, field)),
            Database::quoted(table), Database::quoted(field));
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

// A pragma on the file named `schema` on its handle (empty for the handle's own file).
QString pragma(const QString &schema, const QString &name, const QString &argument)
{
    return QStringLiteral("PRAGMA %1%2(%3)")
        .arg(schema.isEmpty() ? QString() : Database::quoted(schema) + '.', name,
            Database::quoted(argument));
}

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

// ---- a new file's making ----------------------------------------------------------------------
//
// A new file is empty until its first page is written, which waits for its key to be derived,
// slow on purpose. So that a program killed meanwhile leaves nothing that looks damaged, the
// maker first takes the lock of a side file ("<file>-new") and lets it go, removing the side
// file, only once the file has its first page. An empty file beside a side file nobody holds is
// a making that did not finish: it is made again. An empty file without one lost its contents
// and is refused; a file with contents is never made again.

QString makingMark(const QString &path)
{
    return path + QStringLiteral("-new");
}

// An empty file whose making did not finish (or is under way in another process) is not there
// yet.
bool madeFile(const QString &path)
{
    const QFileInfo file(path);
    return file.exists() && (file.size() > 0 || !QFileInfo::exists(makingMark(path)));
}

// Holds the making's lock from its start (waiting for another process's making) to its end.
class Making
{
public:
    explicit Making(const QString &path)
        : m_path(path)
    {
        m_fd = ::open(makingMark(path).toUtf8().constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0)
            throw StorageError(QStringLiteral("Cannot make %1: %2.")
                                   .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) { }
    }
    ~Making()
    {
        // A file that did not get its first page keeps the mark: the next start makes it again.
        if (QFileInfo(m_path).size() > 0)
            ::unlink(makingMark(m_path).toUtf8().constData());
        ::close(m_fd);
    }
    Making(const Making &) = delete;
    Making &operator=(const Making &) = delete;

private:
    QString m_path;
    int m_fd = -1;
};

// True when the file is to be made now: it is missing, or an earlier making left it empty (it
// and its journal go first). `making` then holds the making's lock.
bool beginMaking(const QString &path, std::unique_ptr<Making> &making)
{
    if (madeFile(path))
        return false;
    making = std::make_unique<Making>(path);
    const QFileInfo file(path);
    if (file.exists() && file.size() > 0) { // made meanwhile by another process
        making.reset();
        return false;
    }
    for (const QString &left : {path, path + QStringLiteral("-journal")})
        if (QFileInfo::exists(left) && !QFile::remove(left))
            throw StorageError(
                QStringLiteral("Cannot make %1 again: %2 cannot be removed.").arg(path, left));
    return true;
}

// Only a missing file, or one whose making did not finish, is made anew: an empty one lost its
// contents.
void checkFolderBeforeOpen(const QString &path)
{
    if (!QFileInfo(path).absoluteDir().exists())
        throw Error(QStringLiteral("The folder of %1 does not exist.").arg(path));
}

void checkFileBeforeOpen(const QString &path)
{
    const QFileInfo file(path);
    if (file.exists() && file.size() == 0)
        throw StorageError(
            QStringLiteral("Cannot open %1: the file is damaged (it is empty).").arg(path));
}

QByteArray keyDigest(const QString &key)
{
    return QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256);
}

// The side file whose byte ranges stand for the file's open tables.
int openLockFile(const QString &path)
{
    return ::open((path + QStringLiteral("-locks")).toUtf8().constData(),
        O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

bool lockRange(int fd, qint64 offset, bool exclusive)
{
    if (fd < 0)
        return true;
    struct flock fl = {};
    fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = 1;
    return fcntl(fd, F_SETLK, &fl) == 0;
}

void unlockRange(int fd, qint64 offset)
{
    if (fd < 0)
        return;
    struct flock fl = {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = 1;
    fcntl(fd, F_SETLK, &fl);
}

// vendra_drawn(value): notes the counter value a draw writes and gives it back unchanged.
void noteDrawn(sqlite3_context *context, int, sqlite3_value **args)
{
    auto *drawn = static_cast<std::pair<qint64, int> *>(sqlite3_user_data(context));
    drawn->first = sqlite3_value_int64(args[0]);
    ++drawn->second;
    sqlite3_result_value(context, args[0]);
}

} // namespace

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

int attachFile(
    sqlite3 *handle, const QString &path, const QString &schema, const QString &key, bool writable)
{
    int rc = runWithText(
        handle, "ATTACH DATABASE ?1 AS ?2 KEY ?3", {path.toUtf8(), schema.toUtf8(), key.toUtf8()});
    if (rc != SQLITE_OK)
        return rc;
    // As at any open: a page is read now, so a wrong key or a damaged file fails here.
    const QByteArray check = QStringLiteral("SELECT count(*) FROM %1.sqlite_master")
                                 .arg(Database::quoted(schema))
                                 .toUtf8();
    rc = sqlite3_exec(handle, check.constData(), nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && writable
        && sqlite3_db_readonly(handle, schema.toUtf8().constData()) == 1)
        rc = SQLITE_READONLY;
    if (rc != SQLITE_OK)
        runWithText(handle, "DETACH DATABASE ?1", {schema.toUtf8()});
    return rc;
}

FileBackend &FileBackend::instance()
{
    static FileBackend backend;
    return backend;
}

// ---- opening --------------------------------------------------------------------------------

QString FileBackend::registryKey(const QString &filePath) const
{
    return QFileInfo(filePath).absoluteFilePath();
}

bool FileBackend::exists(const QString &filePath)
{
    return madeFile(filePath);
}

bool FileBackend::existsWithin(Database &, const QString &filePath, const QString &)
{
    return madeFile(filePath);
}

void FileBackend::removeWithin(Database &, const QString &filePath, const QString &)
{
    for (const QString &file : {filePath, filePath + QStringLiteral("-journal")})
        if (QFileInfo::exists(file) && !QFile::remove(file))
            throw Error(QStringLiteral("Cannot remove %1.").arg(file));
}

std::shared_ptr<Database> FileBackend::openMain(
    const QString &filePath, const QString &key, Database::OpenMode mode)
{
    return openFile(filePath, key, {}, mode);
}

std::shared_ptr<Database> FileBackend::openWithin(const std::shared_ptr<Database> &main,
    const QString &filePath, const QString &key, Database::OpenMode mode)
{
    return openFile(filePath, key, main, mode);
}

std::shared_ptr<Database> FileBackend::openFile(const QString &filePath, const QString &key,
    const std::shared_ptr<Database> &main, Database::OpenMode mode)
{
    if (mode == Database::OpenMode::ExistingOnly && !madeFile(filePath))
        throw Error(QStringLiteral("Cannot open %1: there is no such file.")
                        .arg(QFileInfo(filePath).absoluteFilePath()));
    const QString path = QFileInfo(filePath).absoluteFilePath();
    const QByteArray digest = keyDigest(key);
    if (auto existing = registered(path)) {
        if (existing->m_keyDigest != digest)
            refuseFile(path, SQLITE_NOTADB);
        if (main && existing != main && existing->m_main != main)
            throw Error(QStringLiteral("Cannot open %1 in the transactions of %2: it is open on "
                                       "its own.")
                            .arg(path, main->filePath()));
        return existing;
    }
    checkFolderBeforeOpen(path);
    std::unique_ptr<Making> making;
    const bool created = beginMaking(path, making);
    if (!created)
        checkFileBeforeOpen(path);
    if (main)
        return attachTo(main, path, key, digest, created);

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
    // Every page read from the file again is decrypted again: 16 MB of pages keep a shop's
    // stock rows and the ends of its busy tables, where the engine's default keeps 2 MB.
    sqlite3_exec(handle, "PRAGMA cache_size = -16384", nullptr, nullptr, nullptr);
    std::shared_ptr<Database> db(new Database(path, *this));
    db->m_db = handle;
    db->m_keyDigest = digest;
    db->m_lockFd = openLockFile(path);
    {
        Database::Statement s = db->prepare(QStringLiteral("PRAGMA encoding"));
        db->m_utf8 = s.step() && s.column(0).toString() == QLatin1String("UTF-8");
    }
    sqlite3_update_hook(handle, &FileBackend::onRowWritten, db.get());
    sqlite3_create_function_v2(handle, "vendra_drawn", 1, SQLITE_UTF8, &db->m_drawn, &noteDrawn,
        nullptr, nullptr, nullptr);
    addStoredAsIsFunction(handle);
    // A new file gets its first page at once, so it is never left empty.
    if (created)
        db->ensureAutoIncTable();
    else if (!othersHoldLocks(db->m_lockFd))
        removeStaleSuperJournals(path);
    enrol(path, db);
    return db;
}

std::shared_ptr<Database> FileBackend::attachTo(const std::shared_ptr<Database> &main,
    const QString &path, const QString &key, const QByteArray &digest, bool created)
{
    if (main->m_main)
        return attachTo(main->m_main, path, key, digest, created);
    if (main->m_inTransaction)
        throw Error(QStringLiteral("Cannot open %1 while a transaction is active.").arg(path));
    static int attachments = 0;
    const QString schema = QStringLiteral("attached%1").arg(++attachments);
    if (created)
        createPrivately(path);
    if (const int rc = attachFile(main->m_db, path, schema, key, true); rc != SQLITE_OK)
        refuseFile(path, rc);
    std::shared_ptr<Database> db(new Database(path, *this));
    db->m_db = main->m_db;
    db->m_keyDigest = digest;
    db->m_lockFd = openLockFile(path);
    db->m_main = main;
    db->m_schema = schema;
    main->m_attached.insert(db.get());
    if (created)
        db->ensureAutoIncTable();
    enrol(path, db);
    return db;
}

void FileBackend::close(Database &db)
{
    if (db.m_lockFd >= 0)
        ::close(db.m_lockFd);
    if (db.m_stationFd >= 0)
        ::close(db.m_stationFd);
    // The marker row goes with the handle; one left by a killed program is only a row. Closing
    // never waits for another workstation's write for it.
    if (!db.m_commitOwner.isEmpty() && !db.owner().m_inTransaction) {
        sqlite3_busy_timeout(db.m_db, 0);
        runWithText(db.m_db,
            QStringLiteral("DELETE FROM %1 WHERE tbl = 'vendra_commit' AND fld = ?1")
                .arg(db.qualified(QStringLiteral("vendra_autoinc")))
                .toUtf8()
                .constData(),
            {db.m_commitOwner});
        sqlite3_busy_timeout(db.m_db, db.owner().m_busyMs);
    }
    if (db.m_main) {
        // The handle stays with its owner; the file leaves it unless a transaction is open
        // (then it stays attached, unused, until the owner closes).
        if (!db.m_main->m_inTransaction)
            runWithText(db.m_db, "DETACH DATABASE ?1", {db.m_schema.toUtf8()});
        return;
    }
    if (db.m_inTransaction)
        sqlite3_exec(db.m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    for (sqlite3_stmt *s : std::as_const(db.m_cache))
        sqlite3_finalize(s);
    sqlite3_close(db.m_db);
}

bool FileBackend::othersMayHaveItOpen(const Database &db) const
{
    return othersHoldLocks(db.m_lockFd);
}

void FileBackend::setBusyTimeout(Database &owner, int ms)
{
    sqlite3_busy_timeout(owner.m_db, ms);
}

void Database::snapshot(const QString &filePath, const QString &copyPath)
{
    const QString path = QFileInfo(filePath).absoluteFilePath();
    const QString tableKey
        = ClientConfig::value(QStringLiteral("Security"), QStringLiteral("TablePassword"));
    std::shared_ptr<Database> source = Backend::registered(path);
    if (!source) {
        if (!QFileInfo(path).isFile())
            throw Error(QStringLiteral("Cannot open %1: no such file.").arg(path));
        try {
            source = open(path, tableKey);
        } catch (const Error &) {
            source = open(path, QString());
        }
    }
    const QString key = source->m_keyDigest == keyDigest(tableKey) ? tableKey : QString();
    if (source->m_keyDigest != keyDigest(key))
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

// ---- statements -----------------------------------------------------------------------------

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
        throw Error(table, busyText() + QStringLiteral(" (%1)").arg(msg));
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

Database::Statement FileBackend::prepare(Database &owner, const QString &sql)
{
    auto it = owner.m_cache.constFind(sql);
    if (it != owner.m_cache.constEnd() && !owner.m_inUse.count(it.value())) {
        owner.m_inUse.insert(it.value());
        return Database::Statement(&owner, it.value(), true);
    }
    sqlite3_stmt *stmt = nullptr;
    const int rc
        = sqlite3_prepare16_v2(owner.m_db, sql.utf16(), int(sql.size() * 2), &stmt, nullptr);
    if (rc != SQLITE_OK)
        owner.fail({}, rc);
    if (it == owner.m_cache.constEnd() && owner.m_cache.size() < 2000) {
        owner.m_cache.insert(sql, stmt);
        owner.m_inUse.insert(stmt);
        return Database::Statement(&owner, stmt, true);
    }
    return Database::Statement(&owner, stmt, false);
}

void FileBackend::release(Database::Statement &s)
{
    if (s.m_cached) {
        sqlite3_reset(s.m_stmt);
        sqlite3_clear_bindings(s.m_stmt);
        s.m_db->m_inUse.erase(s.m_stmt);
    } else {
        sqlite3_finalize(s.m_stmt);
    }
}

void FileBackend::reset(Database::Statement &s)
{
    sqlite3_reset(s.m_stmt);
}

void FileBackend::bind(Database::Statement &s, int index, const QVariant &value)
{
    sqlite3_stmt *stmt = s.m_stmt;
    int rc = SQLITE_OK;
    if (value.isNull() || !value.isValid()) {
        rc = sqlite3_bind_null(stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt, index, value.toDouble());
            break;
        case QMetaType::QDate:
            rc = sqlite3_bind_text16(
                stmt, index, isoDate(value.toDate()).utf16(), -1, SQLITE_TRANSIENT);
            break;
        case QMetaType::QTime:
            rc = sqlite3_bind_text16(
                stmt, index, isoTime(value.toTime()).utf16(), -1, SQLITE_TRANSIENT);
            break;
        case QMetaType::QDateTime:
            rc = sqlite3_bind_text16(
                stmt, index, isoDateTime(value.toDateTime()).utf16(), -1, SQLITE_TRANSIENT);
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = value.toByteArray();
            rc = sqlite3_bind_blob(stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QString:
            rc = bindText(stmt, index, *static_cast<const QString *>(value.constData()),
                s.m_db->textIsUtf8());
            break;
        default:
            rc = bindText(stmt, index, value.toString(), s.m_db->textIsUtf8());
        }
    }
    if (rc != SQLITE_OK)
        s.m_db->fail({}, rc);
}

int FileBackend::parameterIndex(const Database::Statement &s, const QString &name)
{
    // Asked for each value a posting binds: a plain ASCII name is spelled on the stack.
    char ascii[64];
    const qsizetype n = name.size();
    if (n + 2 <= qsizetype(sizeof ascii)) {
        ascii[0] = ':';
        qsizetype i = 0;
        for (; i < n; ++i) {
            const char16_t c = name[i].unicode();
            if (c == 0 || c >= 0x80)
                break;
            ascii[i + 1] = char(c);
        }
        if (i == n) {
            ascii[n + 1] = '\0';
            return sqlite3_bind_parameter_index(s.m_stmt, ascii);
        }
    }
    const QByteArray key = (':' + name).toUtf8();
    return sqlite3_bind_parameter_index(s.m_stmt, key.constData());
}

int FileBackend::parameterCount(const Database::Statement &s)
{
    return sqlite3_bind_parameter_count(s.m_stmt);
}

bool FileBackend::step(Database::Statement &s)
{
    const int rc = sqlite3_step(s.m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    sqlite3_reset(s.m_stmt);
    s.m_db->fail({}, rc);
}

int FileBackend::columnCount(const Database::Statement &s)
{
    return sqlite3_column_count(s.m_stmt);
}

QString FileBackend::columnName(const Database::Statement &s, int i)
{
    return QString::fromUtf8(sqlite3_column_name(s.m_stmt, i));
}

QString FileBackend::columnDeclType(const Database::Statement &s, int i)
{
    const char *t = sqlite3_column_decltype(s.m_stmt, i);
    return t ? QString::fromUtf8(t) : QString();
}

QVariant FileBackend::column(const Database::Statement &s, int i)
{
    sqlite3_stmt *stmt = s.m_stmt;
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT: {
        const auto *p = static_cast<const char16_t *>(sqlite3_column_text16(stmt, i));
        const int bytes = sqlite3_column_bytes16(stmt, i);
        return QVariant(QString(reinterpret_cast<const QChar *>(p), bytes / 2));
    }
    case SQLITE_BLOB: {
        const auto *p = static_cast<const char *>(sqlite3_column_blob(stmt, i));
        return QVariant(QByteArray(p, sqlite3_column_bytes(stmt, i)));
    }
    default:
        return QVariant();
    }
}

qint64 FileBackend::lastInsertRowid(const Database &owner) const
{
    return sqlite3_last_insert_rowid(owner.m_db);
}

int FileBackend::changes(const Database &owner) const
{
    return sqlite3_changes(owner.m_db);
}

void FileBackend::onRowWritten(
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
    db->noteRowWritten(table);
    if (db->rowWritten)
        db->rowWritten(op, QString::fromUtf8(table), rowid);
}

// ---- transactions ---------------------------------------------------------------------------

void FileBackend::begin(Database &owner, bool immediate)
{
    owner.exec(immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
}

void FileBackend::commit(Database &owner)
{
    commitFiles(owner);
}

void FileBackend::rollback(Database &owner)
{
    if (!sqlite3_get_autocommit(owner.m_db))
        sqlite3_exec(owner.m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool FileBackend::transactionEnded(const Database &owner) const
{
    return sqlite3_get_autocommit(owner.m_db);
}

QString FileBackend::failure(const Database &) const
{
    return {};
}

// A COMMIT can fail after the transaction reached the files: the journal naming both files was
// removed, then removing the rest or flushing the folder failed. The engine reports the failure
// all the same, so the marker row written inside the transaction (markCommit) is read back to
// tell whether the work holds. When that cannot be read either, nobody can tell: the caller is
// told so.
void FileBackend::commitFiles(Database &owner)
{
    Database *marked = nullptr;
    for (Database *file : owner.m_attached)
        if (file->m_commitSerial == owner.m_transactionSerial)
            marked = file;
    if (owner.m_commitSerial == owner.m_transactionSerial)
        marked = &owner;
    const int rc = sqlite3_exec(owner.m_db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        return;
    // Still open (another workstation reading, say): the caller's rollback undoes all of it.
    if (!sqlite3_get_autocommit(owner.m_db) || !marked)
        owner.fail({}, rc);
    const QString msg = QString::fromUtf8(sqlite3_errmsg(owner.m_db));
    switch (commitOutcome(*marked)) {
    case Outcome::Saved:
        qWarning("%s: the work was saved; the engine then reported: %s", qPrintable(owner.m_path),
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

// One row per handle, named at random: other workstations' commits never touch it. It is kept
// in the auto-increment book under a name no table has, written by the statement and on the
// pages the book's own rows of the transaction use.
Database *FileBackend::markCommit(Database &owner)
{
    Database *file = owner.m_wrote ? &owner : nullptr;
    for (Database *attached : owner.m_attached)
        if (!file && attached->m_wrote)
            file = attached;
    if (!file)
        return nullptr; // nothing written, nothing to tell
    if (file->m_commitOwner.isEmpty())
        file->m_commitOwner = QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    file->m_commitSerial = owner.m_transactionSerial;
    return file;
}

FileBackend::Outcome FileBackend::commitOutcome(const Database &file) const
{
    const QByteArray sql
        = QStringLiteral("SELECT last FROM %1 WHERE tbl = 'vendra_commit' AND fld = ?1")
              .arg(file.qualified(QStringLiteral("vendra_autoinc")))
              .toUtf8();
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(file.m_db, sql.constData(), -1, &stmt, nullptr);
    Outcome outcome = Outcome::Unknown;
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, file.m_commitOwner.constData(), int(file.m_commitOwner.size()),
            SQLITE_TRANSIENT);
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            outcome = quint64(sqlite3_column_int64(stmt, 0)) == file.m_commitSerial
                ? Outcome::Saved
                : Outcome::NotSaved;
        else if (rc == SQLITE_DONE)
            outcome = Outcome::NotSaved;
    } else if ((rc & 0xff) == SQLITE_ERROR) {
        outcome = Outcome::NotSaved; // the book was made in the transaction and is gone
    }
    sqlite3_finalize(stmt);
    return outcome;
}

// ---- structure --------------------------------------------------------------------------------

QStringList FileBackend::tableNames(Database &db)
{
    QStringList names;
    Database::Statement s = db.prepare(
        QStringLiteral("SELECT name FROM %1 WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
                       "ESCAPE '\\' AND name NOT LIKE 'vendra\\_%' ESCAPE '\\' ORDER BY name")
            .arg(db.qualified(QStringLiteral("sqlite_master"))));
    while (s.step())
        names << s.column(0).toString();
    return names;
}

bool FileBackend::hasTable(Database &db, const QString &name)
{
    Database::Statement s = db.prepare(
        QStringLiteral("SELECT 1 FROM %1 WHERE type = 'table' AND name = ?1 COLLATE NOCASE")
            .arg(db.qualified(QStringLiteral("sqlite_master"))));
    s.bind(1, name);
    return s.step();
}

std::shared_ptr<TableInfo> FileBackend::tableInfo(Database &db, const QString &name)
{
    QString canonical;
    {
        Database::Statement s = db.prepare(
            QStringLiteral("SELECT name FROM %1 WHERE type = 'table' AND name = ?1 COLLATE NOCASE")
                .arg(db.qualified(QStringLiteral("sqlite_master"))));
        s.bind(1, name);
        if (!s.step())
            throw Error(name, QStringLiteral("Table not found."));
        canonical = s.column(0).toString();
    }
    auto info = std::make_shared<TableInfo>();
    info->def.name = canonical;
    {
        Database::Statement s
            = db.prepare(pragma(db.m_schema, QStringLiteral("table_info"), canonical));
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
        Database::Statement s
            = db.prepare(pragma(db.m_schema, QStringLiteral("index_list"), canonical));
        while (s.step())
            indexes.append({s.column(1).toString(), s.column(2).toLongLong() != 0});
    }
    const QString prefix = canonical + '$';
    for (const auto &[indexName, unique] : indexes) {
        if (!indexName.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        IndexDef idx {indexName.mid(prefix.size()), {}, unique};
        Database::Statement s
            = db.prepare(pragma(db.m_schema, QStringLiteral("index_info"), indexName));
        QMap<qint64, QString> cols;
        while (s.step())
            cols.insert(s.column(0).toLongLong(), s.column(2).toString());
        idx.fields = cols.values();
        info->def.indexes.insert(info->def.indexes.begin(), idx);
    }
    std::sort(info->def.indexes.begin(), info->def.indexes.end(),
        [](const IndexDef &a, const IndexDef &b) { return a.name < b.name; });
    return info;
}

void FileBackend::createTable(Database &db, const TableDef &def)
{
    const QSet<QString> keyFields = def.keyFields();
    QStringList columns;
    for (const FieldDef &f : def.fields) {
        QString col = Database::quoted(f.name) + ' ' + declaredType(f);
        if (keyFields.contains(f.name.toLower()))
            col += QStringLiteral(" NOT NULL DEFAULT ") + keyDefault(f.type);
        columns << col;
    }
    db.exec(
        QStringLiteral("CREATE TABLE %1 (%2)").arg(db.qualified(def.name), columns.join(", ")));
    for (const IndexDef &idx : def.indexes)
        createIndex(db, def, idx);
    for (const FieldDef &f : def.fields)
        if (f.type == FieldType::AutoInc)
            db.exec(autoIncIndex(db, def.name, f.name, false));
}

void FileBackend::createIndex(Database &db, const TableDef &def, const IndexDef &idx)
{
    QStringList cols;
    for (const QString &f : idx.fields)
        cols << Database::quoted(def.field(f)->name);
    db.exec(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                .arg(idx.unique ? QStringLiteral("UNIQUE ") : QString(),
                    db.qualified(def.name + '$' + idx.name), Database::quoted(def.name),
                    cols.join(", ")));
}

void FileBackend::dropTable(Database &db, const QString &canonical)
{
    db.exec(QStringLiteral("DROP TABLE %1").arg(db.qualified(canonical)));
}

// ---- counters and auto-increment values -------------------------------------------------------

qint64 FileBackend::drawCounter(
    Database &db, const QString &table, const QString &field, const QString &tableName)
{
    // One statement draws: the stored value + 1 is written and handed to vendra_drawn() as it
    // is written, so no second statement reads it back. The row is the table's first.
    Database &owner = db.owner();
    owner.m_drawn = {};
    db.exec(QStringLiteral("UPDATE %1 SET %2 = vendra_drawn(IFNULL(%2, 0) + 1) WHERE rowid = "
                           "(SELECT min(rowid) FROM %1)")
                .arg(table, field));
    if (owner.m_drawn.second == 0)
        throw Error(tableName, QStringLiteral("The counter table has no row."));
    return owner.m_drawn.first;
}

QString FileBackend::autoIncIndexSql(
    const Database &db, const QString &table, const QString &field) const
{
    // A file made before auto-increment fields had their index gets it now, once.
    return autoIncIndex(db, table, field, true);
}

QString FileBackend::lastAutoIncSql(
    const Database &db, const QString &table, const QString &field, const QString &book) const
{
    return QStringLiteral("SELECT max(IFNULL((SELECT last FROM %3 WHERE tbl = ?1 AND fld = ?2), "
                          "0), IFNULL((SELECT max(%2) FROM %1), 0))")
        .arg(db.qualified(table), Database::quoted(field), book);
}

QString FileBackend::noteAutoIncSql(const QString &book, int rows) const
{
    QStringList values;
    for (int n = 0; n < rows; ++n) {
        const int t = 3 * n + 1, f = t + 1, v = t + 2;
        values << QStringLiteral("(?%1, ?%2, max(?%3, IFNULL((SELECT last FROM %4 WHERE tbl = "
                                 "?%1 AND fld = ?%2), 0)))")
                      .arg(QString::number(t), QString::number(f), QString::number(v), book);
    }
    return QStringLiteral("INSERT OR REPLACE INTO %1 (tbl, fld, last) VALUES %2")
        .arg(book, values.join(u", "));
}

quint64 FileBackend::dataVersion(Database &file)
{
    const QString schema = file.m_schema.isEmpty() ? QStringLiteral("main") : file.m_schema;
    Database::Statement s = file.owner().prepare(
        QStringLiteral("PRAGMA %1.data_version").arg(Database::quoted(schema)));
    if (!s.step())
        return 0;
    return quint64(s.column(0).toLongLong()) + 1; // 0 stays "cannot tell"
}

// ---- open locks -------------------------------------------------------------------------------

// A lock file per station in the data directory, locked with flock(): the lock belongs to the
// open file, so a second open of it conflicts within one process as between two, and the
// kernel lets it go with the process however it ends.
bool FileBackend::holdStation(Database &station, const QString &id)
{
    if (station.m_stationFd >= 0)
        return true;
    const QString dataDir = QFileInfo(station.owner().m_path).absolutePath();
    return takeFileLock(
        QDir(dataDir).filePath(QStringLiteral(".station-%1.lock").arg(id)), station.m_stationFd);
}

bool FileBackend::lockOpen(Database &db, const QString &key, bool exclusive)
{
    return lockRange(db.m_lockFd, lockOffset(key), exclusive);
}

void FileBackend::unlockOpen(Database &db, const QString &key, bool)
{
    unlockRange(db.m_lockFd, lockOffset(key));
}

} // namespace db
