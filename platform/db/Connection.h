#pragma once

#include "platform/db/Schema.h"

#include <QString>
#include <memory>

namespace db {

class Database;

// A station's identity: hex digits made at random when the station is made, kept in its working
// directory (the station file's folder) as "station.id", readable by its owner alone. Neither
// the machine's name nor the folder's path tells stations apart: two machines with the same
// name and folder are two stations, and a copy of a working directory is a copy of its till. A
// server keeps the station's tables under it; records that belong to one station carry it.
//
// The identity kept in the folder, or empty when there is none yet.
QString stationIdentity(const QString &stationFile);
// The identity kept in the folder, made now when there is none.
QString makeStationIdentity(const QString &stationFile);
// Removes it, with the station it named.
void removeStationIdentity(const QString &stationFile);
// What a station made before identities were kept was known by: this machine's name and the
// file's path, as 16 hex digits. Only to find such a station again.
QString hostFolderStationKey(const QString &stationFile);
// The identity, made now when there is none: a station file made before identities were kept
// takes what it was known by.
QString stationKey(const QString &stationFile);

// A logical connection: by alias ("Rivex", a data directory or a database server's connection
// URI named in the client configuration) or by path ("." is the working directory). Connections to
// the same file share one physical database, so a transaction started on one is seen by all.
class Connection
{
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    QString name; // the component's name, for messages

    void setAliasName(const QString &alias) { m_alias = alias; }
    void setConnectPath(const QString &path) { m_path = path; }
    // The database file inside the directory: "rivex.db" by alias, "station.db" by path.
    void setFileName(const QString &file) { m_file = file; }
    // Opens unencrypted (exchange files other branches read).
    void setEncrypted(bool on) { m_encrypted = on; }
    // A key given by the caller instead of the one in the client configuration.
    void setKey(const QString &key) { m_key = key; }
    // The key the file is opened with: the one given, else the client configuration's table
    // password; empty for an unencrypted file.
    QString key() const;
    // Opens this connection's file within the transactions of `main` (which it opens first):
    // a transaction covers the tables of both files, and commits them together or not at all.
    void setMainConnection(Connection *main) { m_main = main; }
    // Opens only a database that is there: for a program that only reads it (the maintenance
    // utility, a check before the station is known), which must not make a station's file or
    // its tables on a server where none was.
    void setExistingOnly(bool on) { m_existingOnly = on; }

    // The database is there (open() would find it rather than make it). Opens the main
    // connection, but makes nothing of this one's.
    bool exists();

    void open();
    void close();
    // Closes this connection and removes its database, which must be opened within a main
    // connection's transactions and held open by nothing else: a station made for a setup that
    // was not saved leaves neither its file nor, on a server, its tables.
    void removeDatabase();
    bool connected() const { return bool(m_db); }
    // Absolute, without a trailing separator. For tables on a database server (the alias names
    // a connection URI), the working directory, which keeps the files.
    QString directory() const;
    QString databaseFile() const;

    Database &database() const;
    std::shared_ptr<Database> databasePtr() const { return m_db; }

    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;

    // Draws the next value of a counter field, atomically across workstations.
    qint64 nextCounter(const QString &table, const QString &field);
    // Creates the tables of the list that the database lacks.
    void createMissingTables(const std::vector<TableDef> &tables);

private:
    // Where open() finds the database: its path or URI, key and main database.
    struct Target
    {
        QString path, key, directory;
        std::shared_ptr<Database> main;
    };
    Target target() const;

    QString m_alias;
    QString m_path;
    QString m_file;
    QString m_key;
    QString m_directory;
    bool m_encrypted = true;
    bool m_existingOnly = false;
    Connection *m_main = nullptr;
    std::shared_ptr<Database> m_db;
};

} // namespace db
