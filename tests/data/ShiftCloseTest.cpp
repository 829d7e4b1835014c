// Closing a shift on a shop made by its first start: the till's row, the company's or the
// station's shift number and the new shift row move together, or nothing moves.
#include "DataModuleFixture.h"

#include "data/ShiftClose.h"
#include "data/StartingRows.h"

namespace {

class ShiftCloseTest : public test::DataModuleFixture
{
protected:
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        data::WriteStartingRows(*dm, "Corner Shop", "OWNER");
        dm->LoadStationSettings();
    }
    qint64 companyShift() { return value("Select SHIFTNO From RvSystemid").toLongLong(); }
    qint64 stationShift() { return value("Select SHIFTNO From RvLastno").toLongLong(); }
    qint64 tillShift()
    {
        return value("Select Shiftno From RvTills Where Code = :c", {dm->Station.tillNo})
            .toLongLong();
    }
};

// Either numbering: the next shift is one on, the till and the station follow it, and the new
// shift row opens with no takings.
TEST_F(ShiftCloseTest, TheNextShiftOpensUnderEitherNumbering)
{
    for (const bool perTill : {false, true}) {
        SCOPED_TRACE(perTill ? "each till its own" : "one for the company");
        // The company's switch, as Company Setup saves it.
        dm->taSystemId.first();
        dm->taSystemId.edit();
        dm->taSystemId.fieldByName(u"PRESTATE")->setValue(perTill);
        dm->taSystemId.post();
        dm->LoadStationSettings();
        ASSERT_EQ(dm->Station.perTillShifts, perTill);
        data::EnsureTillRow(*dm);
        const qint64 before = dm->Station.shiftNo;
        const qint64 company = companyShift();
        const qint64 next = data::CloseShift(*dm);
        EXPECT_EQ(next, perTill ? tillShift() : company + 1);
        EXPECT_EQ(companyShift(), perTill ? company : company + 1);
        EXPECT_EQ(tillShift(), next);
        if (perTill)
            EXPECT_EQ(stationShift(), next);
        EXPECT_EQ(dm->Station.shiftNo, next);
        EXPECT_NE(next, before);
        EXPECT_EQ(count("RvShifts", "Shiftno = :s And Till = :t And Amount1 = 0",
                      {next, dm->Station.tillNo}),
            1);
    }
}

// A till without its row (removed at another station) closes nothing: the company's number is
// as it was and the station posts on in the shift it had.
TEST_F(ShiftCloseTest, ATillWithoutItsRowClosesNothing)
{
    const qint64 company = companyShift();
    const qint32 shift = dm->Station.shiftNo;
    const int shifts = count("RvShifts");
    try {
        data::CloseShift(*dm);
        ADD_FAILURE() << "closed without the till's row";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.message().endsWith("Till " + dm->Station.tillNo + " has no row."))
            << e.what();
    }
    EXPECT_EQ(companyShift(), company);
    EXPECT_EQ(count("RvShifts"), shifts);
    EXPECT_EQ(dm->Station.shiftNo, shift);
    EXPECT_FALSE(dm->dbRivex.inTransaction());
}

} // namespace
