#include "backoffice/EdGJournal.h"

#include "LedgerEntryFixture.h"
#include "backoffice/EntryWindow.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbGrid.h"

#include <QDate>
#include <QLineEdit>
#include <QPushButton>

namespace {

class EdGJournalTest : public test::LedgerEntryFixture
{
protected:
    void SetUp() override
    {
        LedgerEntryFixture::SetUp();
        fmEdGJournal = new TfmEdGJournal;
        w = fmEdGJournal;
        gTransTitle = "Manual G/Ledger Journal";
        w->RunJournalEntry();
    }
    void TearDown() override
    {
        delete fmEdGJournal;
        fmEdGJournal = nullptr;
        LedgerEntryFixture::TearDown();
    }

    void addLine(const QString &account, double amount)
    {
        db::Table &t = dmRivex->taGjournal;
        t.append();
        t.fieldByName(u"ACCOUNTNO")->setValue(account);
        t.fieldByName(u"TRNSAMOUNT")->setValue(amount);
        t.post();
    }
    int lines() const
    {
        return value("Select Count(*) From RvGeneral Where LINENO = :p0", {lineNo()}).toInt();
    }
    qint64 lineNo() const { return dmRivex->taJournals.fieldByName(u"LINENO")->asInteger(); }
    bool editing() const { return entry::isEditing(&dmRivex->taJournals); }

    TfmEdGJournal *w = nullptr;
};

// Debits and credits must agree within half a cent; an unbalanced journal stays in entry with
// its signed sum shown, and cancelled it leaves no line.
TEST_F(EdGJournalTest, OnlyABalancedJournalIsPosted)
{
    struct Case
    {
        std::vector<double> amounts;
        const char *balance; // nullptr: posted
    };
    const Case cases[] = {
        {{100, -99.99}, "0.01"},
        {{100.50, -100.40}, "0.10"},
        {{100, -100}, nullptr},
        {{}, nullptr},
        {{60.25, 39.75, -100}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.amounts.size());
        if (!editing())
            w->RunJournalEntry();
        const QDate date(2026, 3, 2);
        dmRivex->taJournals.fieldByName(u"TRANSDATE")->setValue(date);
        const qint64 own = lineNo();
        for (size_t i = 0; i < c.amounts.size(); ++i)
            addLine(i % 2 ? "4000" : "1210", c.amounts[i]);
        dialogs->clear();
        w->bbSaveClick();
        if (c.balance) {
            EXPECT_EQ(dialogs->messages(),
                QStringList {"This Journal does not balance !!! Cannot be posted !!!"});
            EXPECT_EQ(w->txtBalance->text(), c.balance);
            EXPECT_TRUE(editing());
            dialogs->answerYes(); // "Cancel Transaction being inserted and delete all line items?"
            w->bbCancelClick();
            EXPECT_FALSE(editing());
            EXPECT_EQ(
                value("Select Count(*) From RvGeneral Where LINENO = :p0", {own}).toInt(), 0);
            continue;
        }
        EXPECT_TRUE(dialogs->messages().isEmpty());
        ASSERT_FALSE(editing());
        const QString ref = dmRivex->taJournals.fieldByName(u"REF")->asString();
        db::Query q(&dmRivex->dbRivex);
        q.setSql("Select * From RvGeneral Where LINENO = :l Order By TRANSREC");
        q.setParam("l", own);
        q.open();
        int n = 0;
        for (; !q.eof(); q.next(), ++n) {
            EXPECT_EQ(q.fieldByName(u"TRANSDATE")->asDate(), date);
            EXPECT_EQ(
                q.fieldByName(u"REF_1")->asString(), q.fieldByName(u"ACCOUNTNO")->asString());
            EXPECT_EQ(q.fieldByName(u"TRANSTYPE")->asString(),
                q.fieldByName(u"TRNSAMOUNT")->asFloat() > 0 ? "DR" : "CR");
            EXPECT_EQ(q.fieldByName(u"TRANSNO")->asString(), ref);
        }
        EXPECT_EQ(n, int(c.amounts.size()));
    }
    EXPECT_NEAR(ledgerSum(), 0, 0.005);
}

// Closing without Save takes the journal's lines with it; answered No, the window stays.
TEST_F(EdGJournalTest, AnAbandonedJournalLeavesNoLine)
{
    addLine("1210", 10);
    ASSERT_EQ(lines(), 1);
    dialogs->answerNo();
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(editing());
    EXPECT_EQ(lines(), 1);
    dialogs->answerYes();
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(editing());
    EXPECT_EQ(value("Select Count(*) From RvGeneral").toInt(), 0);
}

TEST_F(EdGJournalTest, LeavingACellChecksItsColumn)
{
    dmRivex->taJournals.fieldByName(u"COMMENTS")->setValue("ACCRUALS");
    dmRivex->taGjournal.append();
    dmRivex->taGjournal.fieldByName(u"ACCOUNTNO")->setValue("7777");
    // An account not in the chart opens the search; the account picked takes its place.
    answerAccount("5000");
    w->GitemsColExit(TfmEdGJournal::colCode);
    EXPECT_EQ(dialogs->shown().back().kind, ui::ScriptedDialogs::Kind::Modal);
    EXPECT_EQ(dmRivex->taGjournal.fieldByName(u"ACCOUNTNO")->asString(), "5000");
    EXPECT_EQ(entry::selectedColumn(*w->Gitems), TfmEdGJournal::colDetails);
    // One in the chart is taken as it is.
    const size_t shown = dialogs->shown().size();
    w->GitemsColExit(TfmEdGJournal::colCode);
    EXPECT_EQ(dialogs->shown().size(), shown);

    dmRivex->taGjournal.fieldByName(u"COMMENTS")->setValue(" ");
    w->GitemsColExit(TfmEdGJournal::colDetails);
    EXPECT_EQ(dmRivex->taGjournal.fieldByName(u"COMMENTS")->asString(), "ACCRUALS");
    EXPECT_EQ(entry::selectedColumn(*w->Gitems), TfmEdGJournal::colAmount);

    for (const auto &[amount, message, next] :
        {std::tuple {0.0, "You must enter an Amount !!!", TfmEdGJournal::colAmount},
            {-12.5, "", TfmEdGJournal::colCode}}) {
        dialogs->clear();
        dmRivex->taGjournal.fieldByName(u"TRNSAMOUNT")->setValue(amount);
        w->GitemsColExit(TfmEdGJournal::colAmount);
        EXPECT_EQ(dialogs->messages().join(""), message);
        EXPECT_EQ(entry::selectedColumn(*w->Gitems), next);
    }
    dmRivex->taGjournal.post();
    dialogs->answerYes();
    w->bbCancelClick();
    EXPECT_EQ(value("Select Count(*) From RvGeneral").toInt(), 0);
}

} // namespace
