#include "platform/db/Connection.h"

#include "platform/db/ClientConfig.h"
#include "platform/db/DataFolder.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace db {

Connection::~Connection() = default;

namespace {

QString identityFile(const QString &stationFile)
{
    return QFileInfo(stationFile).absoluteDir().filePath(QStringLiteral("station.id"));
}

// 16 hex digits (what a station made before identities were kept has) up to 32.
bool validIdentity(const QString &id)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{16,32}$"));
    return hex.match(id).hasMatch();
}

// Writes the identity under a name of its own, then links it in place: a station made at the
// same moment by another program in the same folder keeps the one linked first.
QString keepIdentity(const QString &stationFile, const QString &id)
{
    const QString path = identityFile(stationFile);
    const QByteArray temp
        = (path + QStringLiteral(".%1").arg(QCoreApplication::applicationPid())).toUtf8();
    ::unlink(temp.constData());
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const QByteArray line = id.toLatin1() + '\n';
    const bool written = fd >= 0
        && ::write(fd, line.constData(), size_t(line.size())) == line.size() && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    const bool linked = written && ::link(temp.constData(), path.toUtf8().constData()) == 0;
    const int linkError = errno;
    ::unlink(temp.constData());
    if (!linked && !(written && linkError == EEXIST))
        throw Error(QStringLiteral("Cannot keep the station's identity in %1.").arg(path));
    const QString kept = stationIdentity(stationFile);
    if (kept.isEmpty())
        throw Error(QStringLiteral("Cannot keep the station's identity in %1.").arg(path));
    return kept;
}

} // namespace

QString stationIdentity(const QString &stationFile)
{
    const QString path = identityFile(stationFile);
    if (!QFileInfo::exists(path))
        return {};
    // The working directory is the user's: what stands at the name is opened without waiting
    // on it (a FIFO would hold the window), and only a regular file is read.
    QString why;
    QFile file;
    if (!openRegularFile(file, path, why))
        throw Error(QStringLiteral("Cannot read the station's identity: %1.").arg(why));
    const QString id = QString::fromLatin1(file.read(128)).trimmed();
    if (!validIdentity(id))
        throw Error(QStringLiteral("The station's identity in %1 is damaged.").arg(path));
    return id;
}

QString makeStationIdentity(const QString &stationFile)
{
    const QString there = stationIdentity(stationFile);
    if (!there.isEmpty())
        return there;
    QByteArray random(16, '\0');
    QRandomGenerator::system()->fillRange(
        reinterpret_cast<quint32 *>(random.data()), random.size() / int(sizeof(quint32)));
    return keepIdentity(stationFile, QString::fromLatin1(random.toHex()));
}

void removeStationIdentity(const QString &stationFile)
{
    const QString path = identityFile(stationFile);
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw Error(QStringLiteral("Cannot remove %1.").arg(path));
}

QString hostFolderStationKey(const QString &stationFile)
{
    const QByteArray id
        = (QSysInfo::machineHostName() + ':' + QFileInfo(stationFile).absoluteFilePath()).toUtf8();
    return QString::fromLatin1(
        QCryptographicHash::hash(id, QCryptographicHash::Sha256).toHex().left(16));
}

QString stationKey(const QString &stationFile)
{
    const QString there = stationIdentity(stationFile);
    if (!there.isEmpty())
        return there;
    // A station file made before identities were kept goes on as what it was known by.
    if (QFileInfo::exists(stationFile))
        return keepIdentity(stationFile, hostFolderStationKey(stationFile));
    return makeStationIdentity(stationFile);
}

namespace {

// A replacement of the folder's files killed midway (a restore) is completed or undone before
// its files are opened, whichever program opens them. Not while the folder is taken: a restore
// still running (here or elsewhere) holds it, and finishes itself.
void settleInterruptedRestore(const QString &folder)
{
    // The journal StagedFiles keeps beside the files while it replaces them.
    if (!QFileInfo::exists(QDir(folder).filePath(QStringLiteral(".vendra-restore"))))
        return;
    FolderLock lock;
    QString why;
    if (lock.take(folder, why))
        finishInterruptedRestore(folder);
}

} // namespace

Connection::Target Connection::target() const
{
    Target t;
    QString dir;
    if (!m_alias.isEmpty())
        dir = ClientConfig::aliasPath(m_alias);
    else
        dir = m_path.isEmpty() ? QStringLiteral(".") : m_path;
    if (Database::isServerUri(dir)) {
        t.path = dir;
        t.directory = QDir::currentPath();
        return t;
    }
    dir = QDir(dir).absolutePath();
    if (!QDir(dir).exists())
        throw Error(name, QStringLiteral("The data directory %1 does not exist.").arg(dir));
    QString file = m_file;
    if (file.isEmpty())
        file = m_alias.isEmpty() ? QStringLiteral("station.db") : QStringLiteral("rivex.db");
    t.key = key();
    if (m_main) {
        m_main->open();
        t.main = m_main->databasePtr();
    }
    t.path = dir + '/' + file;
    t.directory = dir;
    if (!Database::isOpen(t.path))
        settleInterruptedRestore(dir);
    return t;
}

QString Connection::key() const
{
    if (!m_encrypted)
        return {};
    return m_key.isEmpty() ? ClientConfig::tablePassword() : m_key;
}

void Connection::open()
{
    if (m_db)
        return;
    const Target t = target();
    // A station (encrypted tables opened within the data directory's) gets its identity as it
    // is made.
    if (t.main && !t.key.isEmpty() && !m_existingOnly && !Database::exists(t.path, t.key, t.main))
        makeStationIdentity(t.path);
    std::shared_ptr<Database> db = Database::open(t.path, t.key, t.main,
        m_existingOnly ? Database::OpenMode::ExistingOnly : Database::OpenMode::CreateIfMissing);
    // One program runs a station at a time, whichever copy of its folder starts it.
    if (t.main && !t.key.isEmpty() && !m_existingOnly)
        db->holdStation(stationKey(t.path), t.directory);
    m_db = std::move(db);
    m_directory = t.directory;
}

bool Connection::exists()
{
    if (m_db)
        return true;
    const Target t = target();
    return Database::exists(t.path, t.key, t.main);
}

void Connection::close()
{
    m_db.reset();
}

void Connection::removeDatabase()
{
    if (m_db && m_db.use_count() > 1)
        throw Error(name, QStringLiteral("The database is still in use."));
    close();
    const Target t = target();
    if (!t.main)
        throw Error(name, QStringLiteral("Only a station's database can be removed."));
    Database::remove(t.path, t.key, t.main);
    removeStationIdentity(t.path);
}

QString Connection::directory() const
{
    if (m_db)
        return m_directory;
    if (!m_alias.isEmpty()) {
        const QString alias = ClientConfig::aliasPath(m_alias);
        // Tables on a server leave files (exchange, price lists) to the working directory.
        if (Database::isServerUri(alias))
            return QDir::currentPath();
        return QDir(alias).absolutePath();
    }
    return QDir(m_path.isEmpty() ? QStringLiteral(".") : m_path).absolutePath();
}

QString Connection::databaseFile() const
{
    return m_db ? m_db->filePath() : QString();
}

Database &Connection::database() const
{
    if (!m_db)
        throw Error(name, QStringLiteral("The connection is not open."));
    return *m_db;
}

void Connection::startTransaction()
{
    open();
    m_db->startTransaction();
}

void Connection::commit()
{
    database().commit();
}

void Connection::rollback()
{
    database().rollback();
}

bool Connection::inTransaction() const
{
    return m_db && m_db->inTransaction();
}

qint64 Connection::nextCounter(const QString &table, const QString &field)
{
    open();
    return m_db->nextCounter(table, field);
}

void Connection::createMissingTables(const std::vector<TableDef> &tables)
{
    open();
    m_db->atomically([&] {
        for (const TableDef &t : tables)
            m_db->createTable(t);
    });
}

} // namespace db
