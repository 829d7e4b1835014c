#include "backoffice/EdGJournal.h"

#include "BackOfficeFixture.h"
#include "LedgerEntryFixture.h"
#include "backoffice/EntryWindow.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbLookupComboBox.h"
#include "support/GlobalWindows.h"
#include "support/LedgerCheck.h"
#include "support/RealMessages.h"
#include "support/StationRow.h"
#include "support/WidgetDriving.h"

#include <QDate>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

namespace {

class EdGJournalTest : public test::LedgerEntryFixture
{
protected:
    void SetUp() override
    {
        test::LedgerEntryFixture::SetUp();
        fmEdGJournal = new TfmEdGJournal;
        w = fmEdGJournal;
        // The journal the launcher hands the window.
        PostingDocument journal;
        journal.transType = "JRN";
        journal.title = "Manual G/Ledger Journal";
        w->setDocument(journal);
        w->RunJournalEntry();
    }
    void TearDown() override
    {
        test::dropGlobal(fmEdGJournal);
        test::LedgerEntryFixture::TearDown();
    }

    void addLine(const QString &account, double amount)
    {
        db::Table &t = dmRivex->taGjournal;
        t.append();
        t.fieldByName(u"ACCOUNTNO")->setValue(account);
        t.fieldByName(u"TRNSAMOUNT")->setValue(amount);
        t.post();
    }
    int lines() const { return workingJournalLines(lineNo()); }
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

// The journal window opened from the Back Office page (Manager, [Accounting], "G/L Journals")
// and driven by keys and clicks.
class GJournalPageTest : public test::LedgerWorld<test::BackOfficeFixture>
{
protected:
    void SetUp() override
    {
        LedgerWorld::SetUp();
        everyRight();
        test::setTill(*dmRivex, "02");
        fmEdGJournal = new TfmEdGJournal;
        w = fmEdGJournal;
        RegisterBackOfficeWindow("TfmEdGJournal", w);
    }
    void TearDown() override
    {
        if (entry::isEditing(&dmRivex->taJournals)) {
            if (!dmRivex->taGjournal.isEmpty())
                dialogs->answerYes();
            w->bbCancelClick();
        }
        RegisterBackOfficeWindow("TfmEdGJournal", static_cast<LaunchTarget *>(nullptr));
        test::dropGlobal(fmEdGJournal);
        LedgerWorld::TearDown();
    }
    void open()
    {
        if (page->csMenu->currentWidget() != static_cast<QWidget *>(page->gbAccounting)) {
            typePassword(ManagerPassword);
            page->sbManagerClick();
            typePassword(CompanyPassword);
            page->sbM8Click();
        }
        ASSERT_TRUE(page->RunCommand("sbA3")); // "G/L Journals"
        ASSERT_TRUE(w->isVisible());
        ASSERT_TRUE(activate(*w));
    }
    // A new line by Down, its account by the ellipsis or typed, its details and its amount.
    void typeLine(const QString &account, bool pick, const QString &details, const QString &amount)
    {
        focusGrid();
        press(Qt::Key_Down);
        ASSERT_EQ(dmRivex->taGjournal.state(), db::DataSetState::Insert);
        ASSERT_EQ(entry::selectedColumn(*w->Gitems), TfmEdGJournal::colCode);
        if (pick) {
            answerAccount(account);
            clickEllipsis(*w->Gitems);
        } else {
            test::typeCell(*w->Gitems, account);
        }
        ASSERT_EQ(entry::selectedColumn(*w->Gitems), TfmEdGJournal::colDetails);
        test::typeCell(*w->Gitems, details);
        ASSERT_EQ(entry::selectedColumn(*w->Gitems), TfmEdGJournal::colAmount);
        test::typeCell(*w->Gitems, amount);
        ASSERT_EQ(entry::selectedColumn(*w->Gitems), TfmEdGJournal::colCode);
    }
    // A click below the rows, unless the keyboard is in the grid already.
    void focusGrid()
    {
        QWidget *focus = QApplication::focusWidget();
        if (focus != w->Gitems && !w->Gitems->isAncestorOf(focus))
            QTest::mouseClick(w->Gitems->viewport(), Qt::LeftButton, {},
                {5, w->Gitems->viewport()->height() - 5});
    }
    static int pendingLines() { return workingJournalLines(); }

    TfmEdGJournal *w = nullptr;
};

TEST_F(GJournalPageTest, AJournalOfThreeLinesIsTypedAndPosted)
{
    open();
    typeLine("1210", true, "Bank charges", "100");
    typeLine("4000", false, "Fees", "-60");
    EXPECT_EQ(w->txtBalance->text(), "100.00"); // the lines stored so far
    typeLine("5000", true, "Wages", "-40");
    EXPECT_EQ(w->txtBalance->text(), "40.00");
    QTest::mouseClick(w->bbSave, Qt::LeftButton);
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('|').toStdString();
    ASSERT_FALSE(entry::isEditing(&dmRivex->taJournals));
    const QString ref = dmRivex->taJournals.fieldByName(u"REF")->asString();
    EXPECT_EQ(test::ledgerRows(dmRivex->dbRivex, ref, "COMMENTS"),
        (QStringList {"1210 100 Bank charges", "4000 -60 Fees", "5000 -40 Wages"}));
    EXPECT_EQ(expectEachReferenceBalances(), 1);
    EXPECT_EQ(pendingLines(), 0);
}

// A line whose account search was cancelled has no account: Save refuses the journal in words,
// posts nothing and puts the keyboard on that line's Code cell.
TEST_F(GJournalPageTest, ALineWithoutAnAccountIsNeverPosted)
{
    open();
    focusGrid();
    press(Qt::Key_Down);
    ASSERT_EQ(entry::selectedColumn(*w->Gitems), TfmEdGJournal::colCode);
    dialogs->answerModal(ui::mrCancel); // the account search the empty Code cell opens
    const QModelIndex amount
        = w->Gitems->gridModel()->index(w->Gitems->currentIndex().row(), TfmEdGJournal::colAmount);
    QTest::mouseClick(
        w->Gitems->viewport(), Qt::LeftButton, {}, w->Gitems->visualRect(amount).center());
    test::typeCell(*w->Gitems, "7");
    typeLine("1200", false, "Cash", "-7");
    QTest::mouseClick(w->bbSave, Qt::LeftButton);
    EXPECT_EQ(
        dialogs->lastMessage(), "A line has no account of the chart !!! Cannot be posted !!!");
    EXPECT_TRUE(entry::isEditing(&dmRivex->taJournals));
    EXPECT_EQ(
        value("Select Count(*) From RvGeneral Where Coalesce(TRANSNO, '') <> ''").toInt(), 0);
    EXPECT_EQ(value("Select Count(*) From RvGeneral").toInt(), 0);
    EXPECT_EQ(pendingLines(), 2);
    EXPECT_EQ(
        value("Select Count(*) From RvJournals Where Coalesce(TRANSNO, '') <> ''").toInt(), 0);
    EXPECT_EQ(dmRivex->taGjournal.fieldByName(u"ACCOUNTNO")->asString().trimmed(), "");
    EXPECT_NEAR(dmRivex->taGjournal.fieldByName(u"TRNSAMOUNT")->asFloat(), 7, 1e-9);
    EXPECT_EQ(entry::selectedColumn(*w->Gitems), TfmEdGJournal::colCode);
    EXPECT_TRUE(w->Gitems->hasFocus() || w->Gitems->isAncestorOf(QApplication::focusWidget()));
}

// Saved by Alt+S, or given up by Alt+C, a journal leaves the keyboard at its date, the
// window's start, not on the read-only balance after the lines.
TEST_F(GJournalPageTest, SaveAndCancelLeaveTheKeyboardAtTheDate)
{
    const auto alt = [](Qt::Key key, QAbstractButton *button) {
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return clicked.count() == 1; }))
            << button->objectName().toStdString();
    };
    open();
    typeLine("1210", false, "Bank charges", "100");
    typeLine("4000", false, "Fees", "-100");
    alt(Qt::Key_S, w->bbSave);
    ASSERT_FALSE(entry::isEditing(&dmRivex->taJournals))
        << dialogs->messages().join('|').toStdString();
    EXPECT_EQ(QApplication::focusWidget(), w->DBEdit18);
    EXPECT_EQ(expectEachReferenceBalances(), 1);
    open();
    typeLine("1210", false, "Pending", "25");
    press(Qt::Key_Down); // the line stored
    ASSERT_EQ(pendingLines(), 1);
    dialogs->answerYes(); // "Cancel Transaction being inserted and delete all line items?"
    alt(Qt::Key_C, w->bbCancel);
    ASSERT_FALSE(entry::isEditing(&dmRivex->taJournals));
    EXPECT_EQ(QApplication::focusWidget(), w->DBEdit18);
    EXPECT_EQ(pendingLines(), 0);
}

// A journal left open while the till sells is saved under its own title, not the till's.
TEST_F(GJournalPageTest, AJournalSavedAfterATillSaleKeepsItsOwnTitle)
{
    open();
    typeLine("1210", false, "Bank charges", "100");
    typeLine("4000", false, "Fees", "-100");
    sellByKeys();
    ASSERT_TRUE(w->isVisible()); // beside the till all along
    const size_t before = dialogs->shown().size();
    QTest::mouseClick(w->bbSave, Qt::LeftButton);
    EXPECT_EQ(dialogs->shown().size(), before) << dialogs->messages().join('|').toStdString();
    ASSERT_FALSE(entry::isEditing(&dmRivex->taJournals));
    const QString number = dmRivex->taJournals.fieldByName(u"TRANSNO")->asString();
    EXPECT_TRUE(dmRivex->taJournals.fieldByName(u"COMMENTS")
                    ->asString()
                    .endsWith("Manual G/Ledger Journal No : " + number))
        << dmRivex->taJournals.fieldByName(u"COMMENTS")->asString().toStdString();
    expectEachReferenceBalances();
}

// Leaving the Amount cell with 0 keeps it there with the message; a code not in the chart
// opens the search.
TEST_F(GJournalPageTest, TabChecksTheLineAsItIsTyped)
{
    open();
    focusGrid();
    press(Qt::Key_Down);
    answerAccount("4010");
    test::typeCell(*w->Gitems, "7777");
    EXPECT_EQ(dmRivex->taGjournal.fieldByName(u"ACCOUNTNO")->asString(), "4010");
    test::typeCell(*w->Gitems, "Rent");
    test::typeCell(*w->Gitems, "0");
    EXPECT_EQ(dialogs->messages(), QStringList {"You must enter an Amount !!!"});
    EXPECT_EQ(entry::selectedColumn(*w->Gitems), TfmEdGJournal::colAmount);
}

// A journal left in entry when the program ends is cancelled by the exit, with the window's
// own question: No keeps the program and the journal, Yes takes the lines with it.
TEST_F(GJournalPageTest, TheExitCancelsAJournalLeftInEntry)
{
    open();
    typeLine("1210", true, "Pending", "25");
    press(Qt::Key_Down); // the line stored
    ASSERT_EQ(pendingLines(), 1);
    w->hide(); // out of sight, still in entry
    for (const bool yes : {false, true}) {
        dialogs->answerYes(); // "Do you realy want to Quit ?"
        typePassword(ManagerPassword);
        yes ? dialogs->answerYes() : dialogs->answerNo();
        EXPECT_EQ(main->FormCloseQuery(), yes);
        EXPECT_EQ(dialogs->shown().back().text,
            "Cancel Transaction being inserted and delete all line items?");
        EXPECT_EQ(entry::isEditing(&dmRivex->taJournals), !yes);
        EXPECT_EQ(pendingLines(), yes ? 0 : 1);
    }
}

// Escape goes the way of Close: it never hides a journal in entry.
TEST_F(GJournalPageTest, EscapeAsksAsCloseDoes)
{
    open();
    typeLine("1210", true, "Pending", "25");
    press(Qt::Key_Down);
    for (const bool yes : {false, true}) {
        yes ? dialogs->answerYes() : dialogs->answerNo();
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_EQ(w->isVisible(), !yes);
        EXPECT_EQ(pendingLines(), yes ? 0 : 1);
    }
}

// By keys alone, with real message boxes and no window manager: Tab goes down the journal's
// fields as they stand (Date, Department, Comments) into the lines; the message over an Amount
// of 0, answered with Enter, gives the keyboard back to the Amount cell.
TEST_F(GJournalPageTest, AJournalIsTypedByKeysAloneAndAGridMessageGivesTheCellBack)
{
    open();
    w->DBEdit18->setFocus();
    EXPECT_EQ(test::tabWalk(w->Gitems, {{"DBEdit1", "accruals"}}),
        (QStringList {"DBEdit18", "DBLookupComboBox1", "DBEdit1", "Gitems"}));
    auto *messages = new test::RealMessages;
    press(Qt::Key_Down);
    test::typeCell(*w->Gitems, "1210");
    test::typeCell(*w->Gitems, "Fees");
    test::typeCell(*w->Gitems, "0");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return messages->answered == 1 && QApplication::activeWindow() == w; }));
    QWidget *focus = QApplication::focusWidget();
    EXPECT_TRUE(focus == w->Gitems || (focus && focus->parentWidget() == w->Gitems->viewport()));
    EXPECT_EQ(entry::selectedColumn(*w->Gitems), TfmEdGJournal::colAmount);
    test::typeCell(*w->Gitems, "100");
    EXPECT_EQ(entry::selectedColumn(*w->Gitems), TfmEdGJournal::colCode);
    EXPECT_EQ(messages->shown, QStringList {"You must enter an Amount !!!"});
    test::RealMessages::remove(messages);
    EXPECT_EQ(dmRivex->taGjournal.fieldByName(u"TRNSAMOUNT")->asFloat(), 100);
    EXPECT_EQ(dmRivex->taGjournal.fieldByName(u"COMMENTS")->asString(), "Fees");
}

// A click on another cell of the line puts the cursor there, not in Details.
TEST_F(GJournalPageTest, AClickPutsTheCursorWhereItWasClicked)
{
    open();
    const size_t shown = dialogs->shown().size();
    focusGrid();
    press(Qt::Key_Down);
    QTest::keyClicks(w->Gitems, "1");
    QTest::keyClicks(QApplication::focusWidget(), "210");
    const QModelIndex amount
        = w->Gitems->gridModel()->index(w->Gitems->currentIndex().row(), TfmEdGJournal::colAmount);
    QTest::mouseClick(
        w->Gitems->viewport(), Qt::LeftButton, {}, w->Gitems->visualRect(amount).center());
    EXPECT_EQ(entry::selectedColumn(*w->Gitems), TfmEdGJournal::colAmount);
    EXPECT_EQ(dmRivex->taGjournal.fieldByName(u"ACCOUNTNO")->asString(), "1210");
    EXPECT_EQ(dialogs->shown().size(), shown); // the account stands: no search
}

// A line typed by its Code, then a click on Amount: Details, passed by, takes the journal's
// comment as it does when left by Tab.
TEST_F(GJournalPageTest, AClickPastDetailsFillsThemFromTheJournal)
{
    open();
    test::click(w->DBEdit1);
    QTest::keyClicks(w->DBEdit1, "accruals");
    focusGrid();
    press(Qt::Key_Down);
    QTest::keyClicks(w->Gitems, "1");
    QTest::keyClicks(QApplication::focusWidget(), "210");
    const QModelIndex amount
        = w->Gitems->gridModel()->index(w->Gitems->currentIndex().row(), TfmEdGJournal::colAmount);
    QTest::mouseClick(
        w->Gitems->viewport(), Qt::LeftButton, {}, w->Gitems->visualRect(amount).center());
    EXPECT_EQ(entry::selectedColumn(*w->Gitems), TfmEdGJournal::colAmount);
    EXPECT_FALSE(w->DBEdit1->text().isEmpty());
    EXPECT_EQ(dmRivex->taGjournal.fieldByName(u"COMMENTS")->asString(), w->DBEdit1->text());
}

// Tab and Enter from a typed Code both go on to Details.
TEST_F(GJournalPageTest, TabAndEnterFromTheCodeGoToDetails)
{
    open();
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Return}) {
        SCOPED_TRACE(key == Qt::Key_Tab ? "Tab" : "Enter");
        focusGrid();
        press(Qt::Key_Down);
        ASSERT_EQ(entry::selectedColumn(*w->Gitems), TfmEdGJournal::colCode);
        QTest::keyClicks(w->Gitems, "1");
        QTest::keyClicks(QApplication::focusWidget(), "210");
        press(key);
        EXPECT_EQ(entry::selectedColumn(*w->Gitems), TfmEdGJournal::colDetails);
        EXPECT_EQ(dmRivex->taGjournal.fieldByName(u"ACCOUNTNO")->asString(), "1210");
        test::typeCell(*w->Gitems, "Fees");
        test::typeCell(*w->Gitems, "10");
    }
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->lastMessage().toStdString();
}

// The account search of a new line opens at the top of the chart, not at the account picked
// last; the search list and the line grid show the account names whole.
TEST_F(GJournalPageTest, TheAccountSearchOpensAtTheTopAndShowsTheNamesWhole)
{
    const QString longName = QStringLiteral("Accumulated Depreciation");
    set(dmRivex->taAccCharts, {{"ACCOUNTNO", "1500"}, {"ACCOUNT", longName}});
    open();
    typeLine("1500", true, "Wages", "40");
    focusGrid();
    press(Qt::Key_Down);
    int row = -1;
    QString account;
    dialogs->answerModal(ui::mrCancel, [&](QDialog &) {
        row = xSearchDlg->DBGrid2->currentIndex().row();
        account = xSearchDlg->CurrentAccountNo();
        for (const ui::DbGrid *grid : {xSearchDlg->DBGrid2, w->Gitems})
            EXPECT_GE(grid->columnWidth(1), grid->fontMetrics().horizontalAdvance(longName))
                << grid->objectName().toStdString();
    });
    clickEllipsis(*w->Gitems);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(account, "1100"); // the lowest of the chart, the company's debtors account
}

// A line typed and moved off, then the program killed without a Save: when the program starts
// again on the same files, the line is not in the ledger, whose references all balance, and no
// ledger row is left without its reference, before any journal window opens.
TEST_F(GJournalPageTest, AJournalKilledInEntryLeavesTheLedgerBalancedAtTheNextStart)
{
    open();
    typeLine("1210", false, "left", "7");
    press(Qt::Key_Down); // stored
    ASSERT_EQ(pendingLines(), 1);
    // The program ends without a word: nothing is saved or cancelled.
    dmRivex->taGjournal.close();
    dmRivex->taJournals.close();
    w->hide();
    // It starts again: its data module opens the files.
    dmRivex->DataModuleCreate();
    EXPECT_EQ(pendingLines(), 0);
    EXPECT_EQ(value("Select Count(*) From RvGeneral Where LINENO Is Null Or TRANSNO Is Null"
                    " Or Trim(TRANSNO) = ''")
                  .toInt(),
        0);
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

// Lines left by a program that ended under them are given up the next time the station opens
// the window: the journal it starts has none of them, and none ever reached the ledger.
TEST_F(GJournalPageTest, LinesLeftByACrashGoWhenTheStationOpensTheWindowAgain)
{
    open();
    typeLine("1210", true, "left", "30");
    press(Qt::Key_Down); // stored
    // The program ends without a word: nothing is cancelled.
    dmRivex->taGjournal.close();
    dmRivex->taJournals.close();
    dmRivex->taGjournal.open();
    ASSERT_EQ(pendingLines(), 1);
    // The program starts again, with a window of its own.
    delete fmEdGJournal;
    fmEdGJournal = w = new TfmEdGJournal;
    RegisterBackOfficeWindow("TfmEdGJournal", w);
    open();
    EXPECT_EQ(pendingLines(), 0);
    EXPECT_TRUE(dmRivex->taGjournal.isEmpty());
    EXPECT_EQ(value("Select Count(*) From RvGeneral Where Coalesce(TRANSNO, '') = ''").toInt(), 0);
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

// The lines of a journal being typed are the station's own: another connection to the same data
// directory, as another till's, finds none of them in the ledger, which sums to 0 whatever is
// typed. Save writes the whole journal into the ledger at once.
TEST_F(GJournalPageTest, AJournalInEntryIsNoPartOfTheLedgerUntilItIsSaved)
{
    db::Connection other;
    other.setAliasName(QStringLiteral("Rivex"));
    const auto otherValue = [&other](const QString &sql, const QVariantList &params = {}) {
        db::Query q(&other);
        q.setSql(sql);
        for (int i = 0; i < params.size(); ++i)
            q.setParam(QStringLiteral("p%1").arg(i), params[i]);
        q.open();
        return q.fields().front()->value();
    };
    const QString rowsOf = "Select Count(*) From RvGeneral Where LINENO = :p0";
    open();
    const QVariant own = dmRivex->taJournals.fieldByName(u"LINENO")->value();
    typeLine("1210", false, "Bank charges", "7");
    typeLine("4000", false, "Fees", "-5"); // the first line is stored as the second starts
    EXPECT_EQ(otherValue(rowsOf, {own}).toInt(), 0);
    EXPECT_NEAR(
        otherValue("Select Coalesce(Sum(TRNSAMOUNT), 0) From RvGeneral").toDouble(), 0, 0.005);
    ASSERT_EQ(pendingLines(), 1);
    EXPECT_EQ(w->txtBalance->text(), "7.00"); // the window still sums what is typed
    typeLine("5000", false, "Wages", "-2");
    QTest::mouseClick(w->bbSave, Qt::LeftButton);
    ASSERT_FALSE(entry::isEditing(&dmRivex->taJournals))
        << dialogs->messages().join('|').toStdString();
    EXPECT_EQ(otherValue(rowsOf, {own}).toInt(), 3);
    EXPECT_EQ(pendingLines(), 0);
    const QString ref = dmRivex->taJournals.fieldByName(u"REF")->asString();
    EXPECT_EQ(test::ledgerRows(dmRivex->dbRivex, ref, "COMMENTS"),
        (QStringList {"1210 7 Bank charges", "4000 -5 Fees", "5000 -2 Wages"}));
    EXPECT_LEDGER_BALANCED(other);
    // Browsed again, the saved journal shows its ledger rows.
    EXPECT_EQ(dmRivex->taGjournal.recordCount(), 3);
}

// A program killed under a journal leaves nothing in the ledger, neither for the tills that go
// on working meanwhile nor after it starts again.
TEST_F(GJournalPageTest, AJournalKilledInEntryLeavesNothingInTheLedger)
{
    open();
    const QVariant own = dmRivex->taJournals.fieldByName(u"LINENO")->value();
    typeLine("1210", false, "left", "7");
    press(Qt::Key_Down); // stored
    // The program ends without a word: nothing is saved or cancelled.
    dmRivex->taGjournal.close();
    dmRivex->taJournals.close();
    w->hide();
    db::Connection other;
    other.setAliasName(QStringLiteral("Rivex"));
    const auto ledgerRows = [&other, &own] {
        db::Query q(&other);
        q.setSql("Select Count(*) From RvGeneral Where LINENO = :mline Or TRANSNO Is Null"
                 " Or Trim(TRANSNO) = ''");
        q.setParam(QStringLiteral("mline"), own);
        q.open();
        return q.fields().front()->asInteger();
    };
    EXPECT_EQ(ledgerRows(), 0);
    EXPECT_LEDGER_BALANCED(other);
    ASSERT_EQ(pendingLines(), 1); // the station's own, outside the ledger
    // It starts again: its data module opens the files and gives the left lines up.
    dmRivex->DataModuleCreate();
    EXPECT_EQ(pendingLines(), 0);
    EXPECT_EQ(ledgerRows(), 0);
}

} // namespace
