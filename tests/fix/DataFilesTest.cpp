#include "FixFixture.h"

#include "fix/DataFiles.h"

#include "platform/db/Error.h"

namespace {

using DataFilesTest = test::FixFixture;

TEST_F(DataFilesTest, NamesMatchWithoutRegardToCaseOrTheOldExtension)
{
    EXPECT_TRUE(fix::sameTable("RvLastNo.ADT", "RVLASTNO"));
    EXPECT_TRUE(fix::sameTable("RvSystemid.adt", "RvSystemID.ADT"));
    EXPECT_FALSE(fix::sameTable("RvLastNo", "RvLineno"));
    fix::DataFiles files(dataDir);
    files.open();
    ASSERT_NE(files.find("rvstocks.adt"), nullptr);
    EXPECT_EQ(files.find("rvstocks.adt")->name, "RvStocks");
    EXPECT_EQ(files.find("NoSuchTable"), nullptr);
}

TEST_F(DataFilesTest, AFailedCommandIsUndoneInEveryFile)
{
    const auto before = snapshot();
    fix::DataFiles files(dataDir);
    files.open();
    EXPECT_THROW(files.atomically([&] {
        for (const fix::TableEntry &e : files.tables())
            db::Table(e.connection, e.name).emptyTable();
        throw db::Error("failed at the end");
    }),
        db::Error);
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(snapshot()["RvLastno"].isEmpty()); // the station's file too
}

} // namespace
