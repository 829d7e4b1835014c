#include "DataModuleFixture.h"
#include "support/EnteredDocument.h"

#include "data/LedgerGuard.h"
#include "platform/db/Error.h"

namespace {

// A general journal is entered the way the journal window enters it: the header inserted, each
// line (account, signed amount) posted as it is typed, then the header posted.
class JournalPostingTest : public test::DataModuleFixture
{
protected:
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        test::enterTitle("Journal");
    }

    void start(const QDate &date = QDate(2026, 3, 1))
    {
        test::enterType("JRN");
        dm->taJournals.append();
        dm->taJournals.fieldByName(u"TRANSDATE")->setValue(date);
    }
    void addLine(const QString &account, double amount)
    {
        db::Table &t = dm->taGjournal;
        t.append();
        t.fieldByName(u"ACCOUNTNO")->setValue(account);
        t.fieldByName(u"TRNSAMOUNT")->setValue(amount);
        t.post();
    }
    QString header(const char16_t *field) { return dm->taJournals.fieldByName(field)->asString(); }
    qint64 counter(const QString &table)
    {
        return value("Select NewKey From " + table).toLongLong();
    }
    // The lines typed for a journal, which stay outside the ledger until it is posted.
    int linesOf(qint64 lineNo)
    {
        db::Query q(&dm->AdsCon);
        q.setSql("Select Count(*) From RvJournalLines Where LINENO = :l");
        q.setParam("l", lineNo);
        q.open();
        return q.fields().front()->asInteger();
    }
    int typedLines() { return linesOf(dm->taJournals.fieldByName(u"LINENO")->asInteger()); }
};

// Numbered from its own counter and reference, its lines become the ledger rows of the
// reference: the journal's date, their own account as REF_1, a side by their sign (0 is "CR").
TEST_F(JournalPostingTest, PostingTurnsTheLinesIntoLedgerRowsOfTheNewReference)
{
    const qint64 journalNo = counter("RvNextGJrn");
    const qint64 ref = counter("RvNextGrlNo");
    start();
    dm->taJournals.fieldByName(u"COMMENTS")->setValue("Accruals");
    addLine("1200", 500);
    addLine("4000", -500);
    addLine("4010", 0);
    EXPECT_EQ(typedLines(), 3);
    EXPECT_EQ(count("RvGeneral"), 0);
    dm->PostDocument(dm->taJournals, dm->Posting());

    EXPECT_EQ(header(u"TRANSNO"), QString::number(journalNo));
    EXPECT_EQ(header(u"REF"), QString::number(ref));
    EXPECT_EQ(header(u"COMMENTS"), "Accruals Journal No : " + QString::number(journalNo));
    EXPECT_EQ(header(u"TRANSTYPE"), "JRN");
    EXPECT_EQ(header(u"DEPARTMENT"), "0000");
    EXPECT_EQ(dm->taJournals.fieldByName(u"TRNSAMOUNT")->asFloat(), 0);
    expectLedger(QString::number(ref),
        {{"1200", 500, "DR", "1200", "LOC"}, {"4000", -500, "CR", "4000", "LOC"},
            {"4010", 0, "CR", "4010", "LOC"}});
    EXPECT_EQ(count("RvGeneral", "TRANSNO = :r And TRANSDATE = :d",
                  {QString::number(ref), QDate(2026, 3, 1)}),
        3);
    EXPECT_EQ(counter("RvNextGJrn"), journalNo + 1);
    EXPECT_EQ(counter("RvNextGrlNo"), ref + 1);
    EXPECT_TRUE(dialogs->messages().isEmpty());
}

// A journal that does not balance is refused by the ledger guard: nothing is numbered, its
// typed lines stay lines being typed, and it stays open to be put right.
TEST_F(JournalPostingTest, AnUnbalancedJournalIsRefused)
{
    const qint64 journalNo = counter("RvNextGJrn");
    const qint64 ref = counter("RvNextGrlNo");
    start();
    addLine("1200", 100);
    try {
        dm->PostDocument(dm->taJournals, dm->Posting());
        ADD_FAILURE() << "the journal was posted";
    } catch (const LedgerOutOfBalance &e) {
        EXPECT_TRUE(QString(e.what()).endsWith("out of balance by 100.00.")) << e.what();
    }
    EXPECT_EQ(dm->taJournals.state(), db::DataSetState::Insert);
    EXPECT_EQ(count("RvJournals"), 0);
    EXPECT_EQ(typedLines(), 1);
    EXPECT_EQ(count("RvGeneral"), 0);
    EXPECT_EQ(counter("RvNextGJrn"), journalNo);
    EXPECT_EQ(counter("RvNextGrlNo"), ref);
    addLine("4000", -100);
    dm->PostDocument(dm->taJournals, dm->Posting());
    expectLedger(QString::number(ref),
        {{"1200", 100, "DR", "1200", "LOC"}, {"4000", -100, "CR", "4000", "LOC"}});
}

// A line of an amount without an account is refused with the journal, in words naming it:
// nothing is numbered and the lines stay lines being typed.
TEST_F(JournalPostingTest, ALineWithoutAnAccountIsRefused)
{
    const qint64 journalNo = counter("RvNextGJrn");
    const qint64 ref = counter("RvNextGrlNo");
    start();
    addLine("", 7);
    addLine("1200", -7);
    try {
        dm->PostDocument(dm->taJournals, dm->Posting());
        ADD_FAILURE() << "the journal was posted";
    } catch (const db::Error &e) {
        EXPECT_TRUE(QString(e.what()).endsWith("its line of 7.00 has no account.")) << e.what();
    }
    EXPECT_EQ(count("RvJournals"), 0);
    EXPECT_EQ(typedLines(), 2);
    EXPECT_EQ(count("RvGeneral"), 0);
    EXPECT_EQ(counter("RvNextGJrn"), journalNo);
    EXPECT_EQ(counter("RvNextGrlNo"), ref);
}

// Posted again it keeps its number and reference; its lines keep theirs, and a line added since
// takes the journal's reference.
TEST_F(JournalPostingTest, AJournalPostedAgainKeepsItsNumbers)
{
    start();
    addLine("1200", 50);
    addLine("4000", -50);
    dm->PostDocument(dm->taJournals, dm->Posting());
    const QString number = header(u"TRANSNO");
    const QString ref = header(u"REF");
    const qint64 refs = counter("RvNextGrlNo");
    dm->taJournals.edit();
    addLine("4010", -5);
    addLine("1200", 5);
    dm->PostDocument(dm->taJournals, dm->Posting());
    EXPECT_EQ(header(u"TRANSNO"), number);
    EXPECT_EQ(header(u"REF"), ref);
    EXPECT_EQ(counter("RvNextGrlNo"), refs);
    expectLedger(ref,
        {{"1200", 50, "DR", "1200", "LOC"}, {"4000", -50, "CR", "4000", "LOC"},
            {"4010", -5, "CR", "4010", "LOC"}, {"1200", 5, "DR", "1200", "LOC"}});
}

TEST_F(JournalPostingTest, CancellingANewJournalAsksAndYesLeavesNoLine)
{
    // Another document's ledger rows stay whatever happens.
    dm->dbRivex.startTransaction(); // another document's rows, as its posting wrote them
    add(dm->taGeneral, {{"TRANSNO", "7"}, {"ACCOUNTNO", "1200"}, {"TRNSAMOUNT", 9.0}});
    add(dm->taGeneral, {{"TRANSNO", "7"}, {"ACCOUNTNO", "4000"}, {"TRNSAMOUNT", -9.0}});
    dm->dbRivex.commit();
    start();
    const qint64 lineNo = dm->taJournals.fieldByName(u"LINENO")->asInteger();
    addLine("1200", 500);
    addLine("4000", -500);
    dialogs->answerNo();
    EXPECT_THROW(dm->taJournals.cancel(), SilentAbort);
    EXPECT_EQ(dm->taJournals.state(), db::DataSetState::Insert);
    EXPECT_EQ(linesOf(lineNo), 2);
    dialogs->answerYes();
    dm->taJournalsAfterCancel(dm->taJournals);
    EXPECT_EQ(dm->taJournals.state(), db::DataSetState::Browse);
    EXPECT_EQ(linesOf(lineNo), 0);
    EXPECT_EQ(count("RvGeneral"), 2);
    EXPECT_EQ(dialogs->shown().front().text,
        "Cancel Transaction being inserted and delete all line items?");
    // Without lines nothing is asked.
    start();
    dm->taJournals.cancel();
}

// Cancelling the edit of a posted journal keeps its lines: they are ledger rows.
TEST_F(JournalPostingTest, CancellingTheEditOfAPostedJournalKeepsItsLines)
{
    start();
    addLine("1200", 500);
    addLine("4000", -500);
    dm->PostDocument(dm->taJournals, dm->Posting());
    dm->taJournals.edit();
    dm->taJournals.fieldByName(u"COMMENTS")->setValue("changed");
    dm->taJournals.cancel();
    EXPECT_EQ(ledger(header(u"REF")).size(), 2u);
}

TEST_F(JournalPostingTest, DeletingAJournalRemovesItsLedgerLines)
{
    dm->dbRivex.startTransaction(); // another document's rows, as its posting wrote them
    add(dm->taGeneral, {{"TRANSNO", "7"}, {"ACCOUNTNO", "1200"}, {"TRNSAMOUNT", 9.0}});
    add(dm->taGeneral, {{"TRANSNO", "7"}, {"ACCOUNTNO", "4000"}, {"TRNSAMOUNT", -9.0}});
    dm->dbRivex.commit();
    start();
    addLine("1200", 500);
    addLine("4000", -500);
    dm->PostDocument(dm->taJournals, dm->Posting());
    dialogs->answerNo();
    EXPECT_THROW(dm->DeleteDocument(dm->taJournals, dm->Posting()), SilentAbort);
    EXPECT_EQ(count("RvJournals"), 1);
    dialogs->answerYes();
    dm->DeleteDocument(dm->taJournals, dm->Posting());
    EXPECT_EQ(dialogs->shown().back().text, "Delete Transaction and item lines?");
    EXPECT_EQ(count("RvJournals"), 0);
    EXPECT_EQ(count("RvGeneral"), 2);
}

// A posting that fails part way leaves nothing: no number, no reference, no stamped line.
TEST_F(JournalPostingTest, APostingThatFailsLeavesEveryTableUnchanged)
{
    start();
    addLine("1200", 500);
    addLine("4000", -500);
    const QStringList before = snapshot({"RvLineno"});
    int posts = 0;
    // The second ledger row fails, the first one written.
    dm->taGjournal.beforePost = [&posts](db::DataSet &) {
        if (++posts == 2)
            throw db::Error("RvGeneral", "injected");
    };
    EXPECT_THROW(dm->PostDocument(dm->taJournals, dm->Posting()), db::Error);
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(snapshot({"RvLineno"}), before);
    EXPECT_EQ(typedLines(), 2); // the lines typed are all still there
    EXPECT_EQ(dm->taJournals.state(), db::DataSetState::Insert);
    dm->taGjournal.beforePost = nullptr;
    dm->PostDocument(dm->taJournals, dm->Posting());
    EXPECT_EQ(ledger(header(u"REF")).size(), 2u);
}

} // namespace
