#include "platform/db/Connection.h"

#include "platform/db/ClientConfig.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"

#include <QDir>

namespace db {

Connection::~Connection() = default;

void Connection::open()
{
    if (m_db)
        return;
    QString dir;
    if (!m_alias.isEmpty())
        dir = ClientConfig::aliasPath(m_alias);
    else
        dir = m_path.isEmpty() ? QStringLiteral(".") : m_path;
    if (Database::isServerUri(dir)) {
        m_db = Database::open(dir, QString());
        m_directory = QDir::currentPath();
        return;
    }
    dir = QDir(dir).absolutePath();
    if (!QDir(dir).exists())
        throw Error(name, QStringLiteral("The data directory %1 does not exist.").arg(dir));
    QString file = m_file;
    if (file.isEmpty())
        file = m_alias.isEmpty() ? QStringLiteral("station.db") : QStringLiteral("rivex.db");
    QString key;
    if (m_encrypted)
        key = m_key.isEmpty() ? ClientConfig::tablePassword() : m_key;
    std::shared_ptr<Database> main;
    if (m_main) {
        m_main->open();
        main = m_main->databasePtr();
    }
    m_db = Database::open(dir + '/' + file, key, main);
    m_directory = dir;
}

void Connection::close()
{
    m_db.reset();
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
