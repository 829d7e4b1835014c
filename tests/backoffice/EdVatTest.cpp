/*
 * Tests the VAT rate window, which edits the company row's VATA to VATE fields and copies each
 * rate into the matching RvVatRate row. The fixture inserts rate rows for codes A, B, C and E with
 * description "old" and rate 0, then opens the window. Activating the window puts the company row
 * into Edit. The tests cover saving, cancelling and range checks on rates typed through the
 * keyboard.
 */
#include "backoffice/EdVat.h"

#include "BackofficeTestSupport.h"
#include "platform/ui/DbEdit.h"
#include "support/WidgetDriving.h"

#include <QApplication>
#include <QTest>

namespace {

using test::stored;

class EdVatTest : public test::PosFixture
{
protected:
    void SetUp() override
    {
        PosFixture::SetUp();
        for (const char *code : {"A", "B", "C", "E"}) // no row for "D"
            insert("RvVatRate", {{"Code", code}, {"Description", "old"}, {"Rate", 0.0}});
        // The rows were inserted straight into the store, so the table is refreshed to see them.
        dmRivex->taVatRates.refresh();
        w = std::make_unique<TfmEdVat>();
        w->FormActivate();
    }
    void TearDown() override
    {
        w.reset();
        PosFixture::TearDown();
    }
    std::unique_ptr<TfmEdVat> w;
};

TEST_F(EdVatTest, SaveMirrorsTheRatesIntoTheVatRows)
{
    db::Table &company = dmRivex->taSystemId;
    EXPECT_EQ(company.state(), db::DataSetState::Edit);
    company.fieldByName(u"VATB")->setValue(16.0);
    company.fieldByName(u"VATD")->setValue(8.0);
    company.fieldByName(u"VATE")->setValue(0.0);
    w->bbSaveClick();
    EXPECT_EQ(company.state(), db::DataSetState::Browse);
    EXPECT_DOUBLE_EQ(stored("RvSystemid", {}, {}, "VATB").toDouble(), 16);
    EXPECT_DOUBLE_EQ(stored("RvVatRate", "Code", "B", "Rate").toDouble(), 16);
    // The description is built as the code, a dash and the rate with two decimals, so 16.0 gives
    // "B - 16.00 %".
    EXPECT_EQ(stored("RvVatRate", "Code", "B", "Description").toString(), "B - 16.00 %");
    EXPECT_EQ(stored("RvVatRate", "Code", "E", "Description").toString(), "E - 0.00 %");
    // VATD is saved as 8, but save does not create the missing D row.
    EXPECT_FALSE(stored("RvVatRate", "Code", "D", "Code").isValid());
    EXPECT_EQ(w->result(), ui::mrOk);
}

// Rates typed and abandoned never reach the file, not even when another window later posts the
// company row.
TEST_F(EdVatTest, ClosingWithoutSaveDropsTheTypedRates)
{
    db::Table &company = dmRivex->taSystemId;
    company.fieldByName(u"VATA")->setValue(99.0);
    w->bbCancelClick();
    EXPECT_EQ(company.state(), db::DataSetState::Browse);
    // Posting the company row from elsewhere would write any pending VATA change, so this shows
    // cancel discarded the edit.
    company.edit();
    company.fieldByName(u"MSG1")->setValue("Other window");
    company.post();
    EXPECT_DOUBLE_EQ(stored("RvSystemid", {}, {}, "VATA").toDouble(), 0);
    EXPECT_DOUBLE_EQ(stored("RvVatRate", "Code", "A", "Rate").toDouble(), 0);
}

// A rate below 0 or above 100, typed and saved, is refused with a message naming its code; the
// keyboard goes back to it and nothing is stored. A rate from 0 to 100 is saved.
TEST_F(EdVatTest, ARateOutsideNoughtToAHundredIsRefused)
{
    test::showActive(*w);
    // Index 2 is the editor for code C, the code that the message and the stored VATC value refer
    // to.
    ui::DbEdit *rateC = w->Rates[2];
    const auto typeRate = [&](const char *rate) {
        test::click(rateC);
        // Ctrl+A selects the current text, so the typed characters replace it instead of being
        // added to it.
        QTest::keyClick(rateC, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(rateC, rate);
        test::click(w->bbSave);
    };
    // The refused values lie on both sides of the range. The boundary value 100 is accepted
    // further down.
    for (const char *rate : {"-3", "-100", "100.5"}) {
        SCOPED_TRACE(rate);
        dialogs->clear();
        typeRate(rate);
        EXPECT_EQ(
            dialogs->messages(), QStringList {"The VAT rate of code C must be from 0 to 100 %."});
        EXPECT_EQ(QApplication::focusWidget(), rateC);
        EXPECT_TRUE(w->isVisible());
        EXPECT_DOUBLE_EQ(stored("RvSystemid", {}, {}, "VATC").toDouble(), 0);
        EXPECT_DOUBLE_EQ(stored("RvVatRate", "Code", "C", "Rate").toDouble(), 0);
        EXPECT_EQ(stored("RvVatRate", "Code", "C", "Description").toString(), "old");
    }
    dialogs->clear();
    typeRate("100");
    // On failure, this prints every shown message joined by bars.
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('|').toStdString();
    EXPECT_DOUBLE_EQ(stored("RvVatRate", "Code", "C", "Rate").toDouble(), 100);
}

} // namespace
