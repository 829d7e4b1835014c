// The folder's database files and their tables, and the one transaction over all of them that
// every destructive command runs in.
//
// Invariants: a file is only opened, never created; the table list is read from the files
// themselves; atomically() commits nothing before the work has run to its end, and rolls back
// every file it began a transaction on when anything fails.
#include "fix/DataFiles.h"

#include "platform/db/ClientConfig.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/ui/Application.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace fix {

namespace {

// The two database files that hold encrypted tables; any other is a single-table file.
bool isEncryptedFile(const QString &file)
{
    return file.compare(QLatin1String("rivex.db"), Qt::CaseInsensitive) == 0
        || file.compare(QLatin1String("station.db"), Qt::CaseInsensitive) == 0;
}

} // namespace

bool sameTable(const QString &a, const QString &b)
{
    return db::Database::plainName(a).compare(db::Database::plainName(b), Qt::CaseInsensitive)
        == 0;
}

bool isPasswordField(const QString &table, const QString &field)
{
    static const std::pair<const char *, const char *> fields[] = {
        {"Rvusers", "TPASSWORD"},
        {"RvSystemid", "PASSWORD"},
        {"RvSystemid", "MPASSWORD"},
        {"RvSystemid", "SPASSWORD"},
        {"RvSystemid", "BPASSWORD"},
    };
    for (const auto &[t, f] : fields)
        if (sameTable(table, QLatin1String(t))
            && field.compare(QLatin1String(f), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

DataFiles::DataFiles(const QString &folder, bool serverTables)
    : m_folder(QDir(folder).absolutePath())
    , m_serverTables(serverTables)
{ }

DataFiles::~DataFiles() = default;

QString DataFiles::folder() const
{
    return m_folder;
}

void DataFiles::open()
{
    close();
    m_onServer = m_serverTables
        && db::Database::isServerUri(db::ClientConfig::aliasPath(QStringLiteral("Rivex")));
    if (m_onServer)
        openServerTables();
    openFolderFiles();
    std::stable_sort(
        m_tables.begin(), m_tables.end(), [](const TableEntry &a, const TableEntry &b) {
            return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
        });
}

void DataFiles::add(std::unique_ptr<db::Connection> conn)
{
    conn->open();
    for (const QString &table : conn->database().tableNames())
        m_tables.push_back({table, conn.get()});
    m_connections.push_back(std::move(conn));
}

void DataFiles::openServerTables()
{
    // The server's shared tables stand for the data directory's "rivex.db"; the station tables
    // it keeps for this folder (a schema of the server, in the shared tables' transactions) for
    // the folder's "station.db", and carry those names in messages.
    auto sharedTables = std::make_unique<db::Connection>();
    sharedTables->name = QStringLiteral("rivex.db");
    sharedTables->setAliasName(QStringLiteral("Rivex"));
    auto stationTables = std::make_unique<db::Connection>();
    stationTables->name = QStringLiteral("station.db");
    stationTables->setConnectPath(m_folder);
    stationTables->setFileName(QStringLiteral("station.db"));
    stationTables->setMainConnection(sharedTables.get());
    // A folder that is no workstation's has no station tables on the server, and gets none.
    stationTables->setExistingOnly(true);
    add(std::move(sharedTables));
    if (stationTables->exists())
        add(std::move(stationTables));
}

void DataFiles::openFolderFiles()
{
    QStringList files = QDir(m_folder).entryList(
        {QStringLiteral("*.db")}, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    // The shared and the station's files first: their tables are the folder's own.
    std::stable_partition(files.begin(), files.end(), isEncryptedFile);
    for (const QString &file : files) {
        const bool encrypted = isEncryptedFile(file);
        // With the tables on a server, files of those names are not its tables.
        if (m_onServer && encrypted)
            continue;
        auto conn = std::make_unique<db::Connection>();
        conn->name = file;
        conn->setConnectPath(m_folder);
        conn->setFileName(file);
        conn->setEncrypted(encrypted);
        conn->setExistingOnly(true);
        if (!m_key.isEmpty())
            conn->setKey(m_key);
        if (encrypted)
            add(std::move(conn));
        else
            addOtherFile(std::move(conn));
    }
}

void DataFiles::addOtherFile(std::unique_ptr<db::Connection> conn)
{
    QStringList tables;
    try {
        conn->open();
        tables = conn->database().tableNames();
    } catch (const db::WrongKeyError &) {
        // Only the shared and the station's files are opened with the table password.
        m_leftOut.push_back({conn->name,
            QStringLiteral("the engine cannot read it without a table password: an encrypted "
                           "copy, or no database at all")});
        return;
    } catch (const db::StorageError &e) {
        m_leftOut.push_back({conn->name, e.message()});
        return;
    }
    QStringList copies;
    size_t listed = 0;
    for (const QString &table : tables) {
        if (const TableEntry *own = find(table); own && isEncryptedFile(own->connection->name)) {
            copies << table;
        } else {
            m_tables.push_back({table, conn.get()});
            ++listed;
        }
    }
    if (!copies.isEmpty())
        m_leftOut.push_back({conn->name,
            QStringLiteral("it holds %1 table(s) that the shared or the station's file holds, "
                           "such as %2")
                .arg(copies.size())
                .arg(copies.front())});
    if (listed == 0)
        return;
    m_connections.push_back(std::move(conn));
}

void DataFiles::close()
{
    m_tables.clear();
    m_leftOut.clear();
    m_connections.clear();
}

const TableEntry *DataFiles::find(const QString &name) const
{
    for (const TableEntry &e : m_tables)
        if (sameTable(e.name, name))
            return &e;
    return nullptr;
}

const LeftOutFile *DataFiles::leftOutFileOf(const QString &table) const
{
    for (const LeftOutFile &f : m_leftOut)
        if (sameTable(QFileInfo(f.file).completeBaseName(), table))
            return &f;
    return nullptr;
}

void DataFiles::atomically(const std::function<void()> &work)
{
    std::vector<db::Connection *> begun;
    try {
        for (const auto &conn : m_connections) {
            // The station's tables on a server share the shared tables' transaction.
            if (conn->inTransaction())
                continue;
            conn->startTransaction();
            begun.push_back(conn.get());
        }
        work();
        // Every file's changes are complete here; the commits follow one another.
        while (!begun.empty()) {
            begun.front()->commit();
            begun.erase(begun.begin());
        }
    } catch (...) {
        for (db::Connection *conn : begun)
            if (conn->inTransaction())
                conn->rollback();
        throw;
    }
}

bool openOlderFolder(DataFiles &files)
{
    try {
        files.open();
        return true;
    } catch (const db::WrongKeyError &) {
        files.close();
    }
    // Every installation makes its own table password.
    std::optional<QString> typed = ui::dialogs().passwordBox(QStringLiteral("Older Installation"),
        QStringLiteral("This installation's table password does not open [%1].\r"
                       "Enter the table password of the older installation :")
            .arg(QDir::toNativeSeparators(files.folder())));
    if (!typed || typed->isEmpty())
        return false;
    files.setKey(*typed);
    typed->fill(QChar(0));
    try {
        files.open();
    } catch (const db::WrongKeyError &) {
        files.close();
        files.setKey(QString());
        ui::dialogs().showMessage(
            QStringLiteral("The older installation's table password you entered does not open "
                           "[%1] either !!!")
                .arg(QDir::toNativeSeparators(files.folder())));
        return false;
    }
    return true;
}

} // namespace fix
