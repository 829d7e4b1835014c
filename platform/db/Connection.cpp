#include "platform/db/Connection.h"

#include "platform/db/ClientConfig.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

namespace db {

Connection::~Connection() = default;

QString stationKey(const QString &stationFile)
{
    const QByteArray id
        = (QSysInfo::machineHostName() + ':' + QFileInfo(stationFile).absoluteFilePath()).toUtf8();
    return QString::fromLatin1(
        QCryptographicHash::hash(id, QCryptographicHash::Sha256).toHex().left(16));
}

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
    m_db = Database::open(t.path, t.key, t.main,
        m_existingOnly ? Database::OpenMode::ExistingOnly : Database::OpenMode::CreateIfMissing);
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
