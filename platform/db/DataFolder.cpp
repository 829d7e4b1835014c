#include "platform/db/DataFolder.h"

#include "platform/db/Database.h"
#include "platform/db/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

const QString JournalName = QStringLiteral(".vendra-restore");
const QByteArray CommitMark = "COMMIT";

QString journalPath(const QString &folder)
{
    return QDir(folder).filePath(JournalName);
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool syncFolder(const QString &folder)
{
    const int fd
        = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool syncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = syncToDisk(fd);
    ::close(fd);
    return ok;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// A journal's target: a name inside the folder, as this program writes them.
bool plainRelative(const QString &name)
{
    return !name.isEmpty() && !name.startsWith('/')
        && !name.split('/').contains(QStringLiteral(".."));
}

} // namespace

bool syncToDisk(int fd)
{
    return fd >= 0 && ::fsync(fd) == 0;
}

int createExclusive(const QString &path, QString &why)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st = {};
    if (::lstat(name.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            why = QStringLiteral("%1: something other than a file stands at this name.").arg(path);
            return -1;
        }
        // Removing a name never follows it: what the name led to stays as it was.
        if (::unlink(name.constData()) != 0 && errno != ENOENT) {
            why = QStringLiteral("%1: %2").arg(path, systemError());
            return -1;
        }
    }
    const int fd = ::open(
        name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        why = QStringLiteral("%1: %2").arg(path, systemError());
        return -1;
    }
    // Whatever the process's mask: for this user alone, like the data files.
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
        why = QStringLiteral("%1: %2").arg(path, systemError());
        ::close(fd);
        ::unlink(name.constData());
        return -1;
    }
    return fd;
}

int openRegularFile(const QString &path, QString &why)
{
    // Not blocking: opening a FIFO for reading would wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = QStringLiteral("%1: %2").arg(path, systemError());
        return -1;
    }
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = QStringLiteral("%1: not a regular file").arg(path);
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        why = QStringLiteral("%1: %2").arg(path, systemError());
        ::close(fd);
        return -1;
    }
    return fd;
}

bool openRegularFile(QFile &file, const QString &path, QString &why)
{
    const int fd = openRegularFile(path, why);
    if (fd < 0)
        return false;
    // Opened from its descriptor, the file keeps no name: callers name it by path.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        why = QStringLiteral("%1: %2").arg(path, file.errorString());
        ::close(fd);
        return false;
    }
    return true;
}

// ---- the folder taken --------------------------------------------------------------------

bool takeFileLock(const QString &path, int &fd)
{
    // Each open() gives a new open file description, and flock() locks belong to it: two locks
    // of one process conflict just as two processes do. O_CLOEXEC keeps programs started from
    // here from inheriting (and so prolonging) the lock. A lock on a file opened for reading is
    // a lock all the same: another user, who may only read the file, takes it or is refused by
    // it like its maker.
    const QByteArray file = path.toLocal8Bit();
    int opened;
    do {
        opened = ::open(file.constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    } while (opened < 0 && errno == EINTR);
    if (opened < 0)
        throw Error(QStringLiteral("Cannot create the lock file %1: %2")
                        .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    // Whatever the maker's umask, others may read a lock file.
    struct stat st
    {
    };
    if (::fstat(opened, &st) == 0 && st.st_uid == ::geteuid())
        ::fchmod(opened, 0644);
    int rc;
    do {
        rc = ::flock(opened, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int error = errno;
        ::close(opened);
        if (error == EWOULDBLOCK)
            return false;
        throw Error(QStringLiteral("Cannot lock the file %1: %2")
                        .arg(path, QString::fromLocal8Bit(std::strerror(error))));
    }
    fd = opened;
    return true;
}

bool FolderLock::take(const QString &folder, QString &why)
{
    release();
    const QDir dir(folder);
    QStringList sides = dir.entryList({QStringLiteral("*-locks")}, QDir::Files);
    // The main database's side file even before anyone made it: whoever opens a table after
    // this waits for it.
    if (!sides.contains(QStringLiteral("rivex.db-locks")))
        sides << QStringLiteral("rivex.db-locks");
    for (const QString &side : std::as_const(sides)) {
        // A file this program still holds is not taken from it (and closing a second
        // descriptor of its side file would drop the locks its tables hold).
        if (Database::isOpen(dir.filePath(side.chopped(int(sizeof("-locks") - 1)))))
            continue;
        const int fd = ::open(
            QFile::encodeName(dir.filePath(side)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            why = QStringLiteral("%1: %2").arg(dir.filePath(side), systemError());
            release();
            return false;
        }
        m_fds.push_back(fd);
        // A lock of the open file itself, so that no other descriptor of this process frees
        // it; it conflicts with the locks every open table holds, here and elsewhere.
        struct flock fl = {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = 0;
        fl.l_len = 0;
        if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
            why = QStringLiteral("%1 is open on another workstation.")
                      .arg(side.chopped(int(sizeof("-locks") - 1)));
            release();
            return false;
        }
    }
    return true;
}

void FolderLock::release()
{
    for (int fd : m_fds)
        ::close(fd);
    m_fds.clear();
}

// ---- files replaced together ---------------------------------------------------------------

StagedFiles::StagedFiles(const QString &folder)
    : m_folder(QDir(folder).absolutePath())
{
    finishInterruptedRestore(m_folder);
}

StagedFiles::~StagedFiles()
{
    discard();
}

QString StagedFiles::stagedName(const QString &target)
{
    return target + QStringLiteral(".restoring");
}

QString StagedFiles::stage(const QString &target, QString &why, int &fd)
{
    fd = -1;
    const QString relative = QDir(m_folder).relativeFilePath(QFileInfo(target).absoluteFilePath());
    if (!plainRelative(relative)) {
        why = QStringLiteral("%1 lies outside %2.").arg(target, m_folder);
        return {};
    }
    if (m_journal < 0) {
        m_journal = createExclusive(journalPath(m_folder), why);
        if (m_journal < 0)
            return {};
    }
    if (!writeAll(m_journal, relative.toUtf8() + '\n') || !syncToDisk(m_journal)) {
        why = QStringLiteral("%1: %2").arg(journalPath(m_folder), systemError());
        return {};
    }
    const QString absolute = QFileInfo(target).absoluteFilePath();
    fd = createExclusive(stagedName(absolute), why);
    if (fd < 0)
        return {};
    m_targets << absolute;
    return stagedName(absolute);
}

bool StagedFiles::commit(QString &why, const std::function<void(const QString &)> &placed)
{
    if (m_targets.isEmpty())
        return true;
    for (const QString &target : std::as_const(m_targets)) {
        if (!syncFile(stagedName(target))) {
            why = QStringLiteral("%1: %2").arg(stagedName(target), systemError());
            return false;
        }
        syncFolder(QFileInfo(target).absolutePath());
    }
    if (!writeAll(m_journal, CommitMark + '\n') || !syncToDisk(m_journal)) {
        why = QStringLiteral("%1: %2").arg(journalPath(m_folder), systemError());
        return false;
    }
    ::close(m_journal);
    m_journal = -1;
    // From here the journal completes the replacement whatever happens.
    m_targets.clear();
    finishInterruptedRestore(m_folder, placed);
    return true;
}

void StagedFiles::discard()
{
    for (const QString &target : std::as_const(m_targets))
        QFile::remove(stagedName(target));
    m_targets.clear();
    if (m_journal >= 0) {
        ::close(m_journal);
        m_journal = -1;
        QFile::remove(journalPath(m_folder));
    }
}

void finishInterruptedRestore(
    const QString &folder, const std::function<void(const QString &)> &placed)
{
    // A folder of archives is the user's: only a regular file is read as a journal, without
    // waiting on whatever else stands at its name.
    QFile journal;
    if (QString why; !QFileInfo::exists(journalPath(folder))
        || !openRegularFile(journal, journalPath(folder), why))
        return;
    const QList<QByteArray> lines = journal.readAll().split('\n');
    journal.close();
    const bool committed = lines.contains(CommitMark);
    const QDir dir(folder);
    QStringList folders {dir.absolutePath()};
    for (const QByteArray &line : lines) {
        const QString relative = QString::fromUtf8(line);
        if (line == CommitMark || !plainRelative(relative))
            continue;
        const QString target = dir.absoluteFilePath(relative);
        const QString staged = StagedFiles::stagedName(target);
        if (!QFileInfo::exists(staged))
            continue; // already in place, or never written
        if (committed) {
            ::rename(QFile::encodeName(staged).constData(), QFile::encodeName(target).constData());
            // The engine's side files of the old database belong to it, not to the new one.
            QFile::remove(target + QStringLiteral("-journal"));
            QFile::remove(target + QStringLiteral("-wal"));
            QFile::remove(target + QStringLiteral("-shm"));
            if (placed)
                placed(target);
        } else {
            QFile::remove(staged);
        }
        if (!folders.contains(QFileInfo(target).absolutePath()))
            folders << QFileInfo(target).absolutePath();
    }
    for (const QString &f : std::as_const(folders))
        syncFolder(f);
    QFile::remove(journalPath(folder));
    syncFolder(dir.absolutePath());
}

// ---- a database file checked -------------------------------------------------------------

namespace {

// A problem of the engine's report in one short line: its reports run to many lines (every
// damaged page), and a message box shows only the first.
QString firstProblem(const QString &report)
{
    constexpr int MaxLength = 160;
    QString line;
    for (const QString &l : report.split(u'\n', Qt::SkipEmptyParts)) {
        line = l.trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1String("***")))
            break;
    }
    if (line.size() > MaxLength)
        line = line.left(MaxLength - 3) + QStringLiteral("...");
    return line;
}

// The first problem a check pragma reports; empty when it says "ok" alone, or nothing.
QString runCheck(sqlite3 *db, const char *pragma)
{
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, pragma, -1, &stmt, nullptr);
    QString found;
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
        const QString row = QString::fromUtf8(text ? text : "");
        if (row != QLatin1String("ok")) {
            found = firstProblem(row);
            break;
        }
    }
    if (found.isEmpty() && rc != SQLITE_DONE && rc != SQLITE_ROW)
        found = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    return found;
}

enum class Opened { Read, NotRead, NoFile };

// Opens the file with key (none when empty) and reads its first page alone: NotRead when it
// cannot be read so (a wrong key, no key where one is needed, a damaged first page), with the
// engine's code in code.
Opened openWith(const QString &path, const QString &key, sqlite3 *&db, QString &fault, int &code)
{
    db = nullptr;
    code = SQLITE_OK;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr)
        != SQLITE_OK) {
        fault = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("no memory");
        sqlite3_close(db);
        db = nullptr;
        return Opened::NoFile;
    }
    if (!key.isEmpty()) {
        const QByteArray k = key.toUtf8();
        sqlite3_key(db, k.constData(), int(k.size()));
    }
    sqlite3_stmt *probe = nullptr;
    const bool read
        = sqlite3_prepare_v2(db, "PRAGMA schema_version", -1, &probe, nullptr) == SQLITE_OK
        && sqlite3_step(probe) == SQLITE_ROW;
    if (!read) {
        fault = QString::fromUtf8(sqlite3_errmsg(db));
        code = sqlite3_errcode(db);
    }
    sqlite3_finalize(probe);
    return read ? Opened::Read : Opened::NotRead;
}

// A file whose first bytes are the engine's plain header was written without any key.
bool plainFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16);
}

// Why a file the engine cannot read with the key is damaged rather than made with another
// key, when its bytes tell: a file of the engine is whole pages (512 bytes at the least), and
// an encrypted one starts with its random salt and the page's cipher text, never with zeros.
QString visibleDamage(const QString &path)
{
    constexpr qint64 SmallestPage = 512;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return f.errorString();
    if (f.size() % SmallestPage != 0)
        return QStringLiteral("cut short: %1 bytes are no whole number of pages").arg(f.size());
    const QByteArray first = f.read(SmallestPage);
    if (first.size() == SmallestPage && first.count('\0') == first.size())
        return QStringLiteral("it begins with %1 zero bytes").arg(SmallestPage);
    return {};
}

// What the file holds under a table's name: "table", "view", "trigger"..., empty for nothing.
QString kindOf(sqlite3 *db, const QString &table)
{
    sqlite3_stmt *stmt = nullptr;
    QString kind;
    if (sqlite3_prepare_v2(db,
            "SELECT type FROM sqlite_master WHERE lower(name) = lower(?1) ORDER BY type = 'table'"
            " DESC",
            -1, &stmt, nullptr)
        == SQLITE_OK) {
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) == SQLITE_ROW)
            kind = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    }
    sqlite3_finalize(stmt);
    return kind;
}

// A field as the program reads it: a string at least as wide as declared, any other type the
// very type it is declared with.
bool readsAs(const FieldDef &declared, const FieldDef &found)
{
    if (declared.type != found.type)
        return false;
    return declared.type != FieldType::String || found.size >= declared.size;
}

// The first table of tables the file lacks, or holds as something other than a table, or the
// first field the program reads that a table lacks or keeps with another type. A table's
// columns and their declared types are what the program reads its fields as when it opens it.
QString missingTables(sqlite3 *db, const std::vector<TableDef> &tables)
{
    QString missing;
    size_t found = 0;
    for (const TableDef &table : tables) {
        const QString kind = kindOf(db, table.name);
        if (kind.isEmpty()) {
            if (missing.isEmpty())
                missing = QStringLiteral("lacks the table %1").arg(table.name);
            continue;
        }
        ++found;
        if (kind != QLatin1String("table")) {
            if (missing.isEmpty())
                missing = QStringLiteral("holds %1 as a %2, not a table").arg(table.name, kind);
            continue;
        }
        // The schema's own names, quoted: nothing of the file's goes into the statement.
        const QByteArray sql
            = QStringLiteral("PRAGMA table_info(%1)").arg(Database::quoted(table.name)).toUtf8();
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            const QString fault = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_finalize(stmt);
            return QStringLiteral("damaged (%1)").arg(fault);
        }
        QHash<QString, QString> columns; // lower-case name to declared type
        while (sqlite3_step(stmt) == SQLITE_ROW)
            columns.insert(
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)))
                    .toLower(),
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2))));
        sqlite3_finalize(stmt);
        if (!missing.isEmpty())
            continue;
        for (const FieldDef &field : table.fields) {
            const auto column = columns.constFind(field.name.toLower());
            if (column == columns.cend()) {
                missing = QStringLiteral("lacks the field %1 of the table %2")
                              .arg(field.name, table.name);
                break;
            }
            if (!readsAs(field, fieldFromDeclaredType(field.name, *column))) {
                missing = QStringLiteral("keeps the field %1 of the table %2 as %3, not %4")
                              .arg(field.name, table.name,
                                  column->isEmpty() ? QStringLiteral("untyped") : *column,
                                  declaredType(field));
                break;
            }
        }
    }
    if (found == 0 && !tables.empty())
        return QStringLiteral("holds none of the program's tables");
    return missing;
}

// The first trigger or view the file holds, named with its table: the program makes neither, and
// a trigger would run statements of its own at the program's next posting.
QString triggerOrView(sqlite3 *db)
{
    sqlite3_stmt *stmt = nullptr;
    QString found;
    if (sqlite3_prepare_v2(db,
            "SELECT type, name, tbl_name FROM sqlite_master WHERE type IN ('trigger', 'view')"
            " ORDER BY type, name LIMIT 1",
            -1, &stmt, nullptr)
        != SQLITE_OK)
        found = QStringLiteral("damaged (%1)").arg(QString::fromUtf8(sqlite3_errmsg(db)));
    else if (sqlite3_step(stmt) == SQLITE_ROW) {
        const auto column = [stmt](int i) {
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)))
                .left(64);
        };
        found = column(0) == QLatin1String("trigger")
            ? QStringLiteral("holds the trigger %1 on the table %2, which no database of the "
                             "program has")
                  .arg(column(1), column(2))
            : QStringLiteral("holds the view %1, which no database of the program has")
                  .arg(column(1));
    }
    sqlite3_finalize(stmt);
    return found;
}

} // namespace

QString checkDatabaseFile(
    const QString &path, const QString &key, const std::vector<TableDef> &tables)
{
    sqlite3 *db = nullptr;
    QString fault;
    int code = SQLITE_OK;
    switch (openWith(path, key, db, fault, code)) {
    case Opened::NoFile:
        return QStringLiteral("damaged (%1)").arg(firstProblem(fault));
    case Opened::NotRead:
        sqlite3_close(db);
        if (key.isEmpty() || (code & 0xff) == SQLITE_CORRUPT)
            return QStringLiteral("damaged (%1)").arg(firstProblem(fault));
        if (plainFile(path))
            return QStringLiteral("kept without the table password");
        if (const QString damage = visibleDamage(path); !damage.isEmpty())
            return QStringLiteral("damaged (%1)").arg(damage);
        // Without the plain header and unreadable with this key: its pages were encrypted with
        // another one (or its first page is damaged, which the engine cannot tell apart).
        return QStringLiteral("made with another table password");
    case Opened::Read:
        break;
    }
    if (!key.isEmpty())
        fault = runCheck(db, "PRAGMA cipher_integrity_check");
    if (fault.isEmpty())
        fault = runCheck(db, "PRAGMA integrity_check");
    if (!fault.isEmpty()) {
        sqlite3_close(db);
        return QStringLiteral("damaged (%1)").arg(fault);
    }
    QString missing = missingTables(db, tables);
    if (missing.isEmpty() && !tables.empty())
        missing = triggerOrView(db);
    sqlite3_close(db);
    return missing;
}

QString checkOutsideFile(const QString &path, const QString &table, qint64 most)
{
    QString why;
    const int fd = openRegularFile(path, why);
    if (fd < 0) {
        const QString cause = why.mid(path.size() + 2);
        return cause == QLatin1String("not a regular file")
            ? QStringLiteral("is ") + cause
            : QStringLiteral("cannot be read (%1)").arg(cause);
    }
    ::close(fd);
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK) {
        const QString fault
            = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("no memory");
        sqlite3_close(db);
        return QStringLiteral("is damaged (%1)").arg(fault);
    }
    QString fault;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db,
            "SELECT type, name FROM sqlite_master WHERE type NOT IN ('table', 'index') LIMIT 1",
            -1, &stmt, nullptr)
        != SQLITE_OK)
        fault = QStringLiteral("is damaged (%1)").arg(QString::fromUtf8(sqlite3_errmsg(db)));
    else if (sqlite3_step(stmt) == SQLITE_ROW)
        fault = QStringLiteral("holds the %1 %2, which no exchange file has")
                    .arg(QString::fromUtf8(
                             reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))),
                        QString::fromUtf8(
                            reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)))
                            .left(64));
    sqlite3_finalize(stmt);
    stmt = nullptr;
    // The schema's own name, quoted: nothing of the file's goes into the statement. A table's
    // rows are counted from its own pages, which the file's size bounds.
    const QByteArray count
        = QStringLiteral("SELECT count(*) FROM %1").arg(Database::quoted(table)).toUtf8();
    if (fault.isEmpty() && most > 0
        && sqlite3_prepare_v2(db, count.constData(), -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_int64(stmt, 0) > most)
        fault = QStringLiteral("holds %1 rows of %2, more than %3")
                    .arg(sqlite3_column_int64(stmt, 0))
                    .arg(table)
                    .arg(most);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return fault;
}

} // namespace db
