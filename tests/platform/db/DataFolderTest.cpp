// Temporary files made afresh beside their targets, and what a database file is told to lack.
#include "platform/db/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file that cannot be opened reads as empty, so a missing file compares like an empty one.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Whatever stands at the name: a new empty file for this user alone is made, or nothing is
// written at all and what stood there stays, with what it leads to.
TEST(CreateExclusive, MakesANewFileAndNeverWritesThroughALink)
{
    QTemporaryDir tmp;
    const QString name = tmp.path() + "/f.restoring";
    const QString outside = tmp.path() + "/outside.txt";
    // made says whether createExclusive should hand back a descriptor for this setup.
    struct Case
    {
        const char *what;
        std::function<void()> place;
        bool made;
    };
    const Case cases[] = {
        {"nothing", [] {}, true},
        {"a file left by an interrupted run", [&] { writeFile(name, "old"); }, true},
        {"a link to a file", [&] { QFile::link(outside, name); }, false},
        {"a link to nowhere", [&] { QFile::link(tmp.path() + "/none.txt", name); }, false},
        {"a folder", [&] { QDir().mkpath(name); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The outside file is rewritten each round, so the check at the end shows whether this
        // round's call wrote through a link.
        writeFile(outside, "outside");
        c.place();
        // Taken before the call, so a refusal can be checked to have left a link in place and not
        // made one.
        const bool wasLink = QFileInfo(name).isSymLink();
        QString why;
        // A negative result means refusal, with why filled in.
        const int fd = db::createExclusive(name, why);
        EXPECT_EQ(fd >= 0, c.made) << why.toStdString();
        if (fd >= 0) {
            // Writing through the descriptor and reading back by name proves the descriptor is the
            // file now standing at the name.
            EXPECT_EQ(::write(fd, "new", 3), 3);
            ::close(fd);
            EXPECT_EQ(readAll(name), "new");
            struct stat st = {};
            // lstat does not follow a link, so the mode checked is that of the entry itself: owner
            // read and write only.
            ASSERT_EQ(::lstat(QFile::encodeName(name).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        } else {
            // The same message covers a link, a dangling link and a folder.
            EXPECT_EQ(why, name + ": something other than a file stands at this name.");
            EXPECT_EQ(QFileInfo(name).isSymLink(), wasLink);
        }
        EXPECT_EQ(readAll(outside), "outside");
        // In the dangling-link case the call must not create the link's target.
        EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/none.txt"));
        // remove fails on a folder and rmdir on a file, so together they clear the name whatever
        // the case left there.
        QFile::remove(name);
        QDir().rmdir(name);
    }
}

// A file the engine reads with the key is still refused when it lacks the tables asked for, holds
// one as a view, or lacks a field or keeps it with another type.
TEST(CheckDatabaseFile, NamesTheTablesAndKeysAFileLacks)
{
    QTemporaryDir tmp;
    // The stock key is unique over two fields, so the check has to find both WHOUSE and PROD_CODE.
    const db::TableDef stock {"RvStocks", {db::str("WHOUSE", 4), db::str("PROD_CODE", 20)},
        {{"BYCODE", {"WHOUSE", "PROD_CODE"}, true}}};
    const db::TableDef clients {"RvClients", {db::str("CUSTNO", 10)}, {{"BYNO", {"CUSTNO"}}}};
    struct Case
    {
        const char *what;
        const char *sql;
        QString fault;
    };
    // Names match regardless of case, as rvclients and custno show. A text field may be wider than
    // the program's but not narrower. Creating and dropping a table leaves an empty but readable
    // file.
    const Case cases[] = {
        {"every table with its fields",
            "CREATE TABLE RvStocks(WHOUSE CHAR(4), PROD_CODE CHAR(20)); "
            "CREATE TABLE rvclients(custno CHAR(10))",
            ""},
        {"a text wider than the program's",
            "CREATE TABLE RvStocks(WHOUSE CHAR(6), PROD_CODE CHAR(20)); "
            "CREATE TABLE rvclients(custno CHAR(10))",
            ""},
        {"a text narrower than the program's",
            "CREATE TABLE RvStocks(WHOUSE CHAR(4), PROD_CODE CHAR(12)); "
            "CREATE TABLE rvclients(custno CHAR(10))",
            "keeps the field PROD_CODE of the table RvStocks as CHAR(12), not CHAR(20)"},
        {"an untyped field",
            "CREATE TABLE RvStocks(WHOUSE CHAR(4), PROD_CODE); "
            "CREATE TABLE rvclients(custno CHAR(10))",
            "keeps the field PROD_CODE of the table RvStocks as untyped, not CHAR(20)"},
        {"a view in a table's place",
            "CREATE TABLE s(WHOUSE CHAR(4), PROD_CODE CHAR(20)); "
            "CREATE VIEW RvStocks AS SELECT * FROM s; CREATE TABLE rvclients(custno CHAR(10))",
            "holds RvStocks as a view, not a table"},
        {"no table", "CREATE TABLE x(a); DROP TABLE x", "holds none of the program's tables"},
        {"one table of two", "CREATE TABLE RvStocks(WHOUSE CHAR(4), PROD_CODE CHAR(20))",
            "lacks the table RvClients"},
        {"a table without a field of its key",
            "CREATE TABLE RvStocks(WHOUSE CHAR(4)); CREATE TABLE RvClients(CUSTNO CHAR(10))",
            "lacks the field PROD_CODE of the table RvStocks"},
    };
    // Each case gets its own file, 1.db up to 8.db, so no case sees tables left by another.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = tmp.path() + QStringLiteral("/%1.db").arg(++n);
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        // The tables are written under the key that checkDatabaseFile is given below.
        sqlite3_key(db, "K3Y", 3);
        ASSERT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        // An empty string means the file is accepted, so the first two cases expect no fault.
        EXPECT_EQ(db::checkDatabaseFile(path, "K3Y", {stock, clients}), c.fault);
        // Without tables to look for, any sound file will do.
        EXPECT_EQ(db::checkDatabaseFile(path, "K3Y"), "");
    }
}

} // namespace
