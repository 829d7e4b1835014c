#pragma once

#include <QString>

namespace db {

class Database;

// The engine's own copy of a whole database, table by table through its declared structure, so
// that tables travel between a database server and a file: a backup of a server's tables is the
// same encrypted "rivex.db" a data directory holds, and such a file restores onto a server.
//
// Invariants: the rows are read inside one transaction (one moment's data, while other
// workstations may go on writing) and written inside one, so the target ends up complete or as
// it was; each table keeps its fields, indexes and row order.

// Writes every table of `from` into the new database file copyPath, encrypted with key (none
// when empty). A file of that name is replaced; on failure none is left.
void copyToFile(Database &from, const QString &copyPath, const QString &key);

// Makes the tables of `to` those of the database file `file`: each table of the file replaces
// the one of its name (emptied and filled again, or made anew when its structure differs), and a
// table the file lacks is emptied. Auto-increment values go on from the largest restored.
void replaceFromFile(Database &to, const QString &file, const QString &key);

// Removes a database file this process no longer holds open, with the side file of table locks
// the engine keeps beside it (a staging copy leaves nothing behind).
void removeDatabaseFile(const QString &path);

} // namespace db
