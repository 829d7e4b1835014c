#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include "support/QtPrinters.h"
#include "support/TestDatabase.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace test {

// Writes a client configuration into dir/config and points XDG_CONFIG_HOME at it. On the test
// server it names dataDir's database there; the folder is still made, for the files tests put in
// it.
inline void writeClientConfig(
    const QString &dir, const QString &dataDir, const QString &password = QStringLiteral("K3Y9Z"))
{
    QDir().mkpath(dataDir);
    const QString rivex = onServer() ? serverDatabase(dataDir) : dataDir;
    QDir().mkpath(dir + "/config/vendra");
    const QString path = dir + "/config/vendra/client.ini";
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QStringLiteral("[Aliases]\nRivex=%1\n\n[Security]\nTablePassword=%2\n")
                .arg(rivex, password)
                .toUtf8());
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    qputenv("XDG_CONFIG_HOME", (dir + "/config").toUtf8());
}

// A data directory and a station working directory under `dir`, the client configuration
// naming the data directory, and the station's folder as the working directory. Gives the data
// directory; oldDir receives the working directory to go back to.
inline QString enterStation(const QString &dir, QString &oldDir)
{
    const QString dataDir = dir + "/data";
    QDir().mkpath(dataDir);
    QDir().mkpath(dir + "/station");
    writeClientConfig(dir, dataDir);
    oldDir = QDir::currentPath();
    QDir::setCurrent(dir + "/station");
    return dataDir;
}

// Lays out a station under dir: the data directory dir/data behind the client configuration,
// and dir/station as the working directory. Returns the working directory it left, for the
// test to restore.
inline QString enterStation(const QString &dir)
{
    const QString dataDir = dir + "/data";
    const QString stationDir = dir + "/station";
    QDir().mkpath(dataDir);
    QDir().mkpath(stationDir);
    writeClientConfig(dir, dataDir);
    const QString oldDir = QDir::currentPath();
    QDir::setCurrent(stationDir);
    return oldDir;
}

// The tables most engine tests use: headers, lines, stock and a counter.
inline std::vector<db::TableDef> sampleTables()
{
    using namespace db;
    return {
        TableDef {"RvSales",
            {str("TRANSTYPE", 3), str("TRANSNO", 10), i32("LINENO"), date("TRANSDATE"),
                str("CUSTNO", 6), dbl("TRANSNET"), boolean("VOID"), i16("PAYTYPE"),
                time("TRANSTIME"), memo("DELIVERADD")},
            {{"IDXLINENO_TYPE_TRANSNO", {"LINENO", "TRANSTYPE", "TRANSNO"}},
                {"PRIMARY", {"TRANSTYPE", "TRANSNO"}}}},
        TableDef {"Rvitems",
            {i32("LINENO"), str("TRANSTYPE", 3), str("INV_NO", 10), str("PROD_CODE", 15),
                dbl("QTY"), dbl("PRICE"), str("WHOUSE", 4)},
            {{"IDXITEMS_LINENO_TRANSTYPE", {"LINENO", "TRANSTYPE"}}}},
        TableDef {"RvStocks",
            {str("WHOUSE", 4), str("PROD_CODE", 15), str("BARCODE", 20), str("PROD_NAME", 40),
                dbl("QTY"), dbl("SPRICE"), dbl("SERIAL")},
            {{"PRIMARY", {"WHOUSE", "PROD_CODE"}}, {"BARCODE", {"WHOUSE", "BARCODE"}},
                {"SERIAL", {"SERIAL"}}}},
        TableDef {"RvNextInv", {i32("NEXTINV"), i32("NEXTCSL")}, {}},
        TableDef {"RvLogFile", {str("USERCODE", 5), date("LDATE"), autoInc("ID")}, {}},
        TableDef {"RvClients", {str("CUSTNO", 6), str("CUSTNAME", 40), str("TOWN", 20)},
            {{"PRIMARY", {"CUSTNO"}}}},
    };
}

class DbFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        dataDir = tmp.path() + "/data";
        QDir().mkpath(dataDir);
        writeClientConfig(tmp.path(), dataDir);
        conn.name = "dbRivex";
        conn.setAliasName("Rivex");
        conn.createMissingTables(sampleTables());
    }

    // Adds a stock row through a throw-away table component.
    void addStock(const QString &wh, const QString &code, double qty, const QString &name = {})
    {
        db::Table t(&conn, "RvStocks");
        t.open();
        t.append();
        t.fieldByName(u"WHOUSE")->setValue(wh);
        t.fieldByName(u"PROD_CODE")->setValue(code);
        t.fieldByName(u"QTY")->setValue(qty);
        t.fieldByName(u"PROD_NAME")->setValue(name.isEmpty() ? code : name);
        t.post();
    }

    // The values of one field along a walk from first to eof.
    static QStringList walk(db::DataSet &ds, const QString &field)
    {
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next())
            out << ds.fieldByName(field)->asString();
        return out;
    }

    QTemporaryDir tmp;
    QString dataDir;
    db::Connection conn;
};

} // namespace test
