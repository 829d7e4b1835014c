/*
 * Tests two shift windows. The first is the shift report setup dialog, whose ten data-aware boxes
 * edit the station's section switches in `taLastno` through `ActiveSource`; its Save and close
 * behaviour is checked against a separately opened table. The second is the shift chooser behind
 * `ChooseShiftToPrint`: it lists shifts newest first up to the current one and hands back the
 * shift of the selected row only when the dialog ends with Yes.
 */
#include "till/EdShiftRpt.h"
#include "till/QShifts.h"

#include "CashFixture.h"

#include "platform/ui/DbCheckBox.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbNavigator.h"
#include "support/GlobalWindows.h"
#include "support/StationRow.h"

#include <QPushButton>
#include <QToolButton>

namespace {

class ShiftSetupTest : public test::CashFixture
{
protected:
    void SetUp() override
    {
        CashFixture::SetUp();
        // One switch off and one on, so the tests see both states on the boxes.
        setStation({{"SHFSUNREP", false}, {"SHFCASHREP", true}});
        fmEdShiftRpt = new TfmEdShiftRpt;
        w = fmEdShiftRpt;
    }
    void TearDown() override
    {
        test::dropGlobal(fmEdShiftRpt);
        CashFixture::TearDown();
    }
    // The switch as stored in the station file, read through a component of its own.
    static bool stored(const char *field)
    {
        db::Table t(&dmRivex->AdsCon, "RvLastno");
        t.open();
        return t.fieldByName(QString::fromLatin1(field))->asBoolean();
    }

    TfmEdShiftRpt *w = nullptr;
};

TEST_F(ShiftSetupTest, TenBoxesOnTheStationsSwitches)
{
    EXPECT_EQ(w->windowTitle(), "Shift Report Setup");
    // Each box paired with its caption and its field; box 7's caption ends with a space.
    const std::pair<ui::DbCheckBox *, std::pair<const char *, const char *>> boxes[] = {
        {w->DBCheckBox1, {"Print Sales Summary ?", "SHFTOTREP"}},
        {w->DBCheckBox2, {"Print Payout Summary ?", "SHFPAYREP"}},
        {w->DBCheckBox3, {"Print Credit Card Sales ?", "SHFCARDREP"}},
        {w->DBCheckBox4, {"Print Account Summary ?", "SHFINVREP"}},
        {w->DBCheckBox5, {"Print Total Banking ?", "SHFBANKREP"}},
        {w->DBCheckBox6, {"Print Zero Sundries ?", "SHFZEROREP"}},
        {w->DBCheckBox7, {"Print Trend Analysis ? ", "SHFTIMEREP"}},
        {w->DBCheckBox8, {"Print Cashier Summary ?", "SHFCASHREP"}},
        {w->DBCheckBox9, {"Print Sundry Sales ?", "SHFSUNREP"}},
        {w->DBCheckBox10, {"Print Till Summary ?", "SHFATTNREP"}},
    };
    for (const auto &[box, design] : boxes) {
        EXPECT_EQ(box->text(), design.first);
        EXPECT_EQ(box->dataField(), design.second);
        EXPECT_EQ(box->dataSource(), &w->ActiveSource);
    }
    EXPECT_EQ(w->ActiveSource.dataSet(), &dmRivex->taLastno);
    EXPECT_TRUE(w->DBCheckBox8->isChecked());
    EXPECT_FALSE(w->DBCheckBox9->isChecked());
    // The navigator hides Post, since saving goes through the Save button, and keeps Refresh.
    EXPECT_FALSE(w->nbNavigate->button(ui::DbNavigator::Post)->isVisibleTo(w));
    EXPECT_TRUE(w->nbNavigate->button(ui::DbNavigator::Refresh)->isVisibleTo(w));
}

TEST_F(ShiftSetupTest, SaveStoresTheTickedSwitch)
{
    w->show();
    // Clicking a box puts `taLastno` into Edit, and `BitBtn1` posts it.
    w->DBCheckBox9->click();
    w->DBCheckBox8->click();
    w->BitBtn1->click();
    EXPECT_TRUE(stored("SHFSUNREP"));
    EXPECT_FALSE(stored("SHFCASHREP"));
    EXPECT_EQ(dmRivex->taLastno.state(), db::DataSetState::Browse);
    // Save with nothing changed posts the row as it is.
    w->BitBtn1->click();
    EXPECT_TRUE(stored("SHFSUNREP"));
    EXPECT_EQ(dmRivex->taLastno.state(), db::DataSetState::Browse);
}

TEST_F(ShiftSetupTest, ClosingCancelsWhatWasNotSaved)
{
    // Both the close button and `reject` must cancel the edit and hide the window.
    for (const auto &close : std::vector<std::function<void()>> {
             [this] { w->BitBtn2->click(); }, [this] { w->reject(); }}) {
        w->show();
        w->DBCheckBox9->click();
        ASSERT_EQ(dmRivex->taLastno.state(), db::DataSetState::Edit);
        close();
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(dmRivex->taLastno.state(), db::DataSetState::Browse);
        EXPECT_FALSE(dmRivex->taLastno.fieldByName(u"SHFSUNREP")->asBoolean());
        EXPECT_FALSE(stored("SHFSUNREP"));
        EXPECT_FALSE(w->DBCheckBox9->isChecked());
    }
}

class ShiftChooserTest : public test::CashFixture
{
protected:
    void SetUp() override
    {
        CashFixture::SetUp();
        // Shifts 1 to 58 exist and the current shift is set to 57, so 58 must not be listed.
        for (int shift = 1; shift <= 58; ++shift)
            shiftRow(shift, "MARY", "02");
        // Shift 55 gets three rows in all, yet it counts once among the 57 listed shifts.
        shiftRow(55, "CLERK", "01"); // a shift of several tills and cashiers is listed once
        shiftRow(55, "ANNE", "02");
        test::setShift(*dmRivex, 57);
        fmQShifts = new TfmQShifts;
    }
    void TearDown() override
    {
        test::dropGlobal(fmQShifts);
        CashFixture::TearDown();
    }
};

TEST_F(ShiftChooserTest, ListsTheShiftsUpToTheCurrentNewestFirst)
{
    std::vector<qint64> listed;
    // The callback runs while the chooser is modal, the only time `Query1` is open, and records
    // the shifts in row order.
    dialogs->answerModal(ui::mrCancel, [&listed](QDialog &) {
        db::Query &q = fmQShifts->Query1;
        for (q.first(); !q.eof(); q.next())
            listed.push_back(q.fieldByName(u"Shiftno")->asInteger());
    });
    qint32 shift = 0;
    EXPECT_FALSE(ChooseShiftToPrint(shift));
    ASSERT_EQ(listed.size(), 57u);
    EXPECT_EQ(listed.front(), 57);
    EXPECT_EQ(listed.back(), 1);
    EXPECT_TRUE(std::is_sorted(listed.rbegin(), listed.rend()));
    EXPECT_EQ(fmQShifts->windowTitle(), "Print Shift");
    EXPECT_EQ(fmQShifts->DBGrid1->gridModel()->columns().value(0).title, "Shift Number");
    EXPECT_FALSE(fmQShifts->Query1.active());
}

TEST_F(ShiftChooserTest, SelectGivesTheShiftOfTheCurrentRow)
{
    // Moving to shift 55 before answering Yes makes it the chosen shift.
    dialogs->answerModal(
        ui::mrYes, [](QDialog &) { ASSERT_TRUE(fmQShifts->Query1.locate("Shiftno", {55})); });
    qint32 shift = 0;
    EXPECT_TRUE(ChooseShiftToPrint(shift));
    EXPECT_EQ(shift, 55);
    EXPECT_FALSE(fmQShifts->Query1.active());
    // Choosing a shift to print does not change the station's current shift.
    EXPECT_EQ(dmRivex->Station.shiftNo, 57);
}

TEST_F(ShiftChooserTest, LeavingAnotherWayKeepsTheCurrentShift)
{
    // Only Yes selects; every other result returns false and leaves the caller's value as it was.
    for (int result : {int(ui::mrCancel), int(ui::mrNo), int(ui::mrOk)}) {
        dialogs->answerModal(result);
        qint32 shift = 12;
        EXPECT_FALSE(ChooseShiftToPrint(shift)) << result;
        EXPECT_EQ(shift, 12);
    }
}

TEST_F(ShiftChooserTest, SelectButtonAndEscape)
{
    fmQShifts->show();
    // The Select button ends the dialog with Yes, and Escape through `reject` with Cancel.
    fmQShifts->BitBtn1->click();
    EXPECT_EQ(fmQShifts->result(), ui::mrYes);
    fmQShifts->show();
    fmQShifts->reject();
    EXPECT_EQ(fmQShifts->result(), ui::mrCancel);
}

} // namespace
