#include "platform/db/DataFolder.h"

#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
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

// ---- the folder taken --------------------------------------------------------------------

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

QString StagedFiles::stage(const QString &target, QString &why)
{
    const QString relative = QDir(m_folder).relativeFilePath(QFileInfo(target).absoluteFilePath());
    if (!plainRelative(relative)) {
        why = QStringLiteral("%1 lies outside %2.").arg(target, m_folder);
        return {};
    }
    if (m_journal < 0) {
        m_journal = ::open(QFile::encodeName(journalPath(m_folder)).constData(),
            O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (m_journal < 0) {
            why = QStringLiteral("%1: %2").arg(journalPath(m_folder), systemError());
            return {};
        }
    }
    if (!writeAll(m_journal, relative.toUtf8() + '\n') || !syncToDisk(m_journal)) {
        why = QStringLiteral("%1: %2").arg(journalPath(m_folder), systemError());
        return {};
    }
    m_targets << QFileInfo(target).absoluteFilePath();
    return stagedName(m_targets.last());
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
    QFile journal(journalPath(folder));
    if (!journal.open(QIODevice::ReadOnly))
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
    QFile::remove(journal.fileName());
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
// cannot be read so (a wrong key, no key where one is needed, a damaged first page).
Opened openWith(const QString &path, const QString &key, sqlite3 *&db, QString &fault)
{
    db = nullptr;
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
    if (!read)
        fault = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(probe);
    return read ? Opened::Read : Opened::NotRead;
}

// A file whose first bytes are the engine's plain header was written without any key.
bool plainFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16);
}

} // namespace

QString checkDatabaseFile(const QString &path, const QString &key)
{
    sqlite3 *db = nullptr;
    QString fault;
    switch (openWith(path, key, db, fault)) {
    case Opened::NoFile:
        return QStringLiteral("damaged (%1)").arg(firstProblem(fault));
    case Opened::NotRead:
        sqlite3_close(db);
        if (key.isEmpty())
            return QStringLiteral("damaged (%1)").arg(firstProblem(fault));
        if (plainFile(path))
            return QStringLiteral("kept without the table password");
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
    sqlite3_close(db);
    return fault.isEmpty() ? QString() : QStringLiteral("damaged (%1)").arg(fault);
}

} // namespace db
