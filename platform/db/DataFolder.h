#pragma once

#include "platform/db/Schema.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QFile;

namespace db {

// Taking a folder of database files for this program alone while they are replaced, and
// replacing several files so that an interruption leaves all of them old or all new.
//
// Invariants: the folder is taken only when no other program holds a lock of the engine in
// it (a table open anywhere holds one), and others cannot open a table while it is taken; a
// set of staged files is put in place only after each was written and flushed, and a journal
// beside them decides after an interruption: before its commit mark nothing was replaced and
// the staged files go; after it every one is put in place.
// Opens the lock file `path` (made when missing, readable by every user, never through a
// symbolic link) and locks it with flock() without waiting: true with `fd` holding the lock,
// false when another open of the file, in this process or another, holds it. The kernel lets
// it go when fd is closed or the process ends in any way. Raises db::Error naming the file and
// the system's reason when it cannot be made or locked.
bool takeFileLock(const QString &path, int &fd);

class FolderLock
{
public:
    FolderLock() = default;
    ~FolderLock() { release(); }
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    // Takes every database file's lock side file of the folder. False, with the reason in
    // why, when another program holds one of them.
    bool take(const QString &folder, QString &why);
    void release();

private:
    std::vector<int> m_fds;
};

// Files written beside their targets, replacing them together.
class StagedFiles
{
public:
    explicit StagedFiles(const QString &folder);
    ~StagedFiles(); // discards what was not committed
    StagedFiles(const StagedFiles &) = delete;
    StagedFiles &operator=(const StagedFiles &) = delete;

    // The name to write target's new content to, made afresh (createExclusive) and open in
    // fd; the journal lists it first, so that an interruption removes it. Empty, with the
    // reason in why, when the journal or the file cannot be written.
    QString stage(const QString &target, QString &why, int &fd);
    // Flushes the staged files to the disk, marks the journal committed and puts each in
    // place, calling placed with each target put in place. False, with the reason in why,
    // when that fails before the mark (nothing replaced then).
    bool commit(QString &why, const std::function<void(const QString &)> &placed = {});
    // Removes the staged files and the journal.
    void discard();
    const QStringList &targets() const { return m_targets; }

    static QString stagedName(const QString &target);

private:
    QString m_folder;
    QStringList m_targets;
    int m_journal = -1;
};

// Ends a replacement that was interrupted in the folder: completes it when it was committed,
// removes its staged files otherwise. Run before the folder's files are opened.
void finishInterruptedRestore(
    const QString &folder, const std::function<void(const QString &)> &placed = {});

// Checks a database file as this installation reads it: opened with key (an empty key: a file
// kept without one, as the exchange files are), its pages and structure verified, and every
// table of tables there as a table (not a view) with every one of its fields, each of the type
// the program reads it as (a text at least as wide). Gives the fault in one short line ("made
// with another table password", "kept without the table password", "damaged (" and the first
// problem found ")", "holds none of the program's tables", "lacks the table ...", "holds ... as
// a view, not a table", "lacks the field ...", "keeps the field ...", "holds the trigger ... on
// the table ...", "holds the view ..."), empty when the file is sound. Triggers and views are
// looked for only where tables are asked for: the program's own databases hold neither.
QString checkDatabaseFile(
    const QString &path, const QString &key, const std::vector<TableDef> &tables = {});

// Checks a file another branch sent, kept without the table password, before its rows are read:
// a regular file the engine reads, holding nothing but tables and their indexes (a view or a
// trigger lets a small file stand for any number of rows, or run statements of its own), its
// table holding no more than most rows (no bound when most is 0). Gives the fault in one short
// line ("is not a regular file", "is damaged (...)", "holds the view ...", "holds N rows ..."),
// empty when sound.
QString checkOutsideFile(const QString &path, const QString &table = {}, qint64 most = 0);

// Makes path a new, empty file for this user alone (mode 0600) and opens it for writing, never
// through a link: a plain file an interrupted run left at that name goes first; a link or
// anything else standing there is left as it is and refuses. The descriptor, or -1 with the
// reason in why.
int createExclusive(const QString &path, QString &why);

// Opens path for reading when it is a regular file, without ever waiting on what stands there
// (a FIFO, a device): the descriptor, or -1 with the reason in why ("not a regular file" for
// anything else).
int openRegularFile(const QString &path, QString &why);
// The same into file, open for reading (its descriptor closed with it); false, with the reason
// in why, when it is not a regular file or cannot be opened.
bool openRegularFile(QFile &file, const QString &path, QString &why);

// Writes an open file's buffered data through to the disk; false when that fails.
bool syncToDisk(int fd);

} // namespace db
