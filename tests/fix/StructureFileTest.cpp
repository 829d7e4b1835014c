/*
 * Checks the copy of table structures into one .INI file per table in the data directory. Each
 * line of such a file reads "name,type,length,decimals" and ends in CRLF. The tests also check how
 * each declared column type maps to a type name and length, and that a file that cannot be written
 * stops the command and names that file.
 */
#include "FixFixture.h"

#include "fix/EdUtilities.h"
#include "fix/StructureFile.h"

namespace {

using StructureFileTest = test::FixFixture;

// The whole file must end in CRLF, so the split leaves an empty last element, which is dropped.
QStringList fileLines(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray all = f.readAll();
    EXPECT_TRUE(all.endsWith("\r\n"));
    QStringList lines = QString::fromUtf8(all).split("\r\n");
    lines.removeLast();
    return lines;
}

TEST_F(StructureFileTest, CopyWritesOneFileForEveryTableAndReplacesItTheNextTime)
{
    fix::TfmReindex w;
    // The second pass must replace each file rather than append to it, so the warehouse file still
    // has three lines.
    for (int pass = 0; pass < 2; ++pass) {
        dialogs->clear();
        w.bbCopyClick();
        EXPECT_EQ(dialogs->lastMessage(), "File Structures Copy completed Successfully !!!!.");
        const QStringList warehouse = fileLines(dataDir + "/RvWarehouse.INI");
        ASSERT_EQ(warehouse.size(), 3);
        EXPECT_EQ(warehouse[0], "CODE,STRING,4,0");
        EXPECT_EQ(warehouse[1], "DESCRIPTION,STRING,40,0");
        EXPECT_TRUE(QFile::exists(dataDir + "/RvLastno.INI"));
        EXPECT_EQ(w.result(), ui::mrOk);
    }
    const QStringList stocks = fileLines(dataDir + "/RvStocks.INI");
    EXPECT_EQ(stocks[3], "PACKSIZE,INTEGER,4,0");
    EXPECT_EQ(stocks[7], "LAST_ACT,DATE,4,0");
    EXPECT_EQ(stocks[9], "LEAD_TIME,SHORTINT,2,0");
    EXPECT_EQ(stocks[12], "ON_HAND,DOUBLE,8,0");
}

TEST_F(StructureFileTest, EachOfTheFifteenTypesHasItsName)
{
    auto c = connect(tmp.path() + "/data");
    c->database().exec(
        "CREATE TABLE AllTypes (L LOGICAL, N NUMERIC(10,2), D DATETEXT, S CHAR(4), M MEMOTEXT, "
        "V VARCHAR(20), C COMPACTDATE, DB DOUBLE, I INTEGER, SI SMALLINT, T TIMETEXT, "
        "TS TIMESTAMPTEXT, A AUTOINC, R RAW(8), CD CURDOUBLE, B BLOB, X GEOMETRY)");
    QStringList lines;
    for (const fix::FieldStructure &f : fix::tableStructure(*c->database().tableInfo("AllTypes")))
        lines
            << QStringLiteral("%1,%2,%3,%4").arg(f.name, f.typeName).arg(f.length).arg(f.decimals);
    // DATETEXT maps to DATE with length 4, MEMOTEXT and BLOB both take length 9, and the unknown
    // GEOMETRY falls back to STRING with length 0.
    EXPECT_EQ(lines,
        QStringList({"L,LOGICAL,1,0", "N,NUMERIC,10,2", "D,DATE,4,0", "S,STRING,4,0", "M,MEMO,9,0",
            "V,VARCHAR,20,0", "C,COMPACTDATE,4,0", "DB,DOUBLE,8,0", "I,INTEGER,4,0",
            "SI,SHORTINT,2,0", "T,TIME,4,0", "TS,TIMESTAMP,8,0", "A,AUTOINC,4,0", "R,RAW,8,0",
            "CD,CURDOUBLE,8,0", "B,BINARY,9,0", "X,STRING,0,0"}));
}

TEST_F(StructureFileTest, AFileThatCannotBeWrittenStopsTheCommandWithTheError)
{
    // A folder standing at the file's path makes the write fail.
    QDir(dataDir).mkdir("RvWarehouse.INI"); // a folder where the file should go
    fix::TfmReindex w;
    ui::handled([&] { w.bbCopyClick(); });
    EXPECT_TRUE(dialogs->lastMessage().contains("RvWarehouse.INI"));
    EXPECT_FALSE(dialogs->lastMessage().contains("Successfully"));
}

} // namespace
