#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace db {
class Connection;
}

namespace fix {

// One table of a folder: its name as its database file gives it, and the connection to that file.
struct TableEntry
{
    QString name;
    db::Connection *connection = nullptr;
};

// A database file of a folder that holds none of its tables (a copy or a file another tool left
// there), and why.
struct LeftOutFile
{
    QString file;
    QString reason;
};

// True when two table names are the same table: without regard to case, and with or without
// the ".ADT" extension the old engine gave its table files.
bool sameTable(const QString &a, const QString &b);

// True for the fields that hold a password hash: the users' own and the company's four.
bool isPasswordField(const QString &table, const QString &field);

// The tables of one folder as the maintenance utility sees them: every database file in it (the
// shared tables' "rivex.db", the station's "station.db", both opened with the table password,
// and the single-table files that travel between branches, unencrypted), each table listed
// under the name its file gives it, the list ordered by name without regard to case.
//
// Any other file is left out of the list, and named in leftOut() with the reason, when the
// engine cannot read it without the table password (an encrypted copy, a damaged file or no
// database at all), or for the tables of it that the shared or the station's tables already
// hold: the folder's own tables are never taken from a copy.
//
// With `serverTables`, and the client configuration's alias "Rivex" naming a database server,
// the shared tables are the server's and the station's tables those the server keeps for this
// folder (a folder that is no workstation's has none there, and is given none); the folder then
// gives only its single-table files.
//
// Invariants: nothing is created in the folder (only files that are there are opened); a
// command run through atomically() is kept in every file of the folder (and on the server), or
// in none.
class DataFiles
{
public:
    explicit DataFiles(const QString &folder, bool serverTables = false);
    ~DataFiles();
    DataFiles(const DataFiles &) = delete;
    DataFiles &operator=(const DataFiles &) = delete;

    // The table password of the folder's encrypted files, when it is not this installation's.
    void setKey(const QString &key) { m_key = key; }
    // Connects to every database file of the folder and lists their tables.
    void open();
    void close();
    QString folder() const; // absolute
    // The shared tables are on a database server (known once open).
    bool onServer() const { return m_onServer; }

    const std::vector<TableEntry> &tables() const { return m_tables; }
    const TableEntry *find(const QString &name) const; // nullptr when the folder lacks it
    const std::vector<LeftOutFile> &leftOut() const { return m_leftOut; }
    // The left-out file that bears a table's name ("RvGroups.db"), nullptr when there is none.
    const LeftOutFile *leftOutFileOf(const QString &table) const;

    // Runs work in one transaction on every database file of the folder: on any error every
    // file is rolled back and the error goes on to the caller.
    void atomically(const std::function<void()> &work);

private:
    void add(std::unique_ptr<db::Connection> conn);
    // A file other than the shared and the station's: its tables the folder's own files do not
    // hold, or the file left out.
    void addOtherFile(std::unique_ptr<db::Connection> conn);
    // The tables the server keeps for the folder: the shared tables, and the folder's station
    // tables when it is a workstation's.
    void openServerTables();
    // The folder's own database files.
    void openFolderFiles();

    QString m_folder;
    QString m_key;
    bool m_serverTables = false;
    bool m_onServer = false;
    std::vector<std::unique_ptr<db::Connection>> m_connections;
    std::vector<TableEntry> m_tables;
    std::vector<LeftOutFile> m_leftOut;
};

// Opens an older installation's folder: with this installation's table password, or else with
// the older installation's, which the user is asked for (never shown). False, having said why,
// when that is not given or does not open the folder either.
bool openOlderFolder(DataFiles &files);

} // namespace fix
