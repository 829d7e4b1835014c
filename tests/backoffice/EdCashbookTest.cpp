#include "backoffice/EdCashbook.h"

#include "BackOfficeFixture.h"
#include "LedgerEntryFixture.h"
#include "backoffice/EntryWindow.h"
#include "platform/report/Report.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbLookupComboBox.h"
#include "platform/ui/DbNavigator.h"
#include "support/GlobalWindows.h"
#include "support/RealMessages.h"
#include "support/WidgetDriving.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

struct Line
{
    const char *account;
    double amount;
};

// The window opened as its launchers open it: module "CB", the type's filter, title and caption,
// the lines following the cash-book row.
class EdCashbookTest : public test::LedgerEntryFixture
{
protected:
    void SetUp() override
    {
        test::LedgerEntryFixture::SetUp();
        fmEdCashbook = new TfmEdCashbook;
        w = fmEdCashbook;
    }
    void TearDown() override
    {
        test::dropGlobal(fmEdCashbook);
        test::LedgerEntryFixture::TearDown();
    }

    void launch(const QString &type)
    {
        // The document the cash-book launcher hands the window.
        PostingDocument document;
        document.transType = type;
        document.module = ModuleCode::CashBook;
        document.title = type == "RCT" ? "CashBook Receipt"
            : type == "PMT"            ? "CashBook Payment"
                                       : "CashBook Journal";
        w->setDocument(document);
        dmRivex->taCashbook.setFilter(db::Filter::eq("TransType", type));
        dmRivex->taCashbook.setFiltered(true);
        w->showTypedNumber(type == "PMT");
        w->setActiveSource(&dmRivex->dsCashbook);
        dmRivex->taGrlLine.setMasterSource(
            &dmRivex->dsCashbook, dmRivex->taGrlLine.masterFields());
        if (type != "PMT") {
            // The window stays up once shown, as it does while the user enters.
            dialogs->answerModal(ui::mrOk, [](QDialog &window) { window.show(); });
            w->RunCashbookEntry();
        }
    }
    void fill(const QDate &date, const QString &name, const QString &bank,
        const std::vector<Line> &lines)
    {
        db::Table &row = dmRivex->taCashbook;
        row.fieldByName(u"TRANSDATE")->setValue(date);
        row.fieldByName(u"CUSTNAME")->setValue(name);
        row.fieldByName(u"BANK")->setValue(bank);
        row.fieldByName(u"COMMENTS")->setValue("OFFICE");
        for (const Line &l : lines)
            addLine(l.account, l.amount);
    }
    void addLine(const QString &account, double amount)
    {
        db::Table &t = dmRivex->taGrlLine;
        t.append();
        t.fieldByName(u"ACCOUNTNO")->setValue(account);
        t.fieldByName(u"TRANSAMOUNT")->setValue(amount);
        t.post();
    }
    static int rows(const QString &type)
    {
        return test::LedgerEntryFixture::value(
            "Select Count(*) From RvCashbook Where TRANSTYPE = :p0", {type})
            .toInt();
    }
    bool editing() const { return entry::isEditing(&dmRivex->taCashbook); }

    TfmEdCashbook *w = nullptr;
    const QDate today = QDate::currentDate();
};

// The Save checks in their order; each refusal posts nothing and keeps the entry.
TEST_F(EdCashbookTest, SaveChecksDateNameBankAndTotalInTurn)
{
    struct Case
    {
        const char *label;
        int days; // from today
        const char *name;
        const char *bank;
        std::vector<Line> lines;
        const char *message; // nullptr: saved
    };
    const Case cases[] = {
        {"tomorrow", 1, "Landlord", "B01", {{"4000", 10}},
            "You must Enter a Valid Date, Current or Prior"},
        {"no name", 0, " ", "B01", {{"4000", 10}}, "Name Field cannot be left BLANK !!!"},
        {"no bank", 0, "Landlord", "", {{"4000", 10}}, "Bank Field cannot be left BLANK !!!"},
        {"an unknown bank", 0, "Landlord", "B99", {}, "Bank Field cannot be left BLANK !!!"},
        {"a negative total", 0, "Landlord", "B01", {{"4000", -10}},
            "Invalid amount entered !!!!\rPlease recheck entries ...."},
        {"a total of 0", 0, "Landlord", "B01", {}, nullptr},
        {"today", 0, "Landlord", "B01", {{"4000", 10}}, nullptr},
    };
    int saved = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        launch("RCT");
        fill(today.addDays(c.days), c.name, c.bank, c.lines);
        dialogs->clear();
        w->bbSaveClick();
        if (c.message) {
            EXPECT_EQ(dialogs->messages(), QStringList {c.message});
            EXPECT_TRUE(editing());
            EXPECT_EQ(rows("RCT"), saved);
            if (!c.lines.empty())
                dialogs->answerYes();
            w->bbCancelClick();
        } else {
            EXPECT_TRUE(dialogs->messages().isEmpty());
            EXPECT_FALSE(editing());
            EXPECT_EQ(rows("RCT"), ++saved);
        }
        EXPECT_FALSE(editing());
    }
    // The abandoned entries left no line behind.
    EXPECT_EQ(value("Select Count(*) From RvGrlItems").toInt(), 1);
    EXPECT_NEAR(ledgerSum(), 0, 0.005);
}

// A receipt debits its bank's account and credits each line's.
TEST_F(EdCashbookTest, AReceiptOfTwoLinesBooksItsBankAgainstTheLines)
{
    launch("RCT");
    EXPECT_FALSE(w->bbClose->isEnabled());
    EXPECT_TRUE(w->bbSave->isEnabled());
    fill(today, "Tenant", "B01", {{"4000", 100}, {"4010", 200.5}});
    w->bbSaveClick();
    ASSERT_FALSE(editing());
    EXPECT_TRUE(w->bbClose->isEnabled());
    EXPECT_EQ(w->txtControl->text(), "300.50");
    const QString ref = dmRivex->taCashbook.fieldByName(u"REF_NO")->asString();
    EXPECT_EQ(test::ledgerRows(dmRivex->dbRivex, ref, "TRANSTYPE"),
        (QStringList {"1210 300.5 DR", "4000 -100 CR", "4010 -200.5 CR"}));
    EXPECT_NEAR(ledgerSum(), 0, 0.005);
}

// A used number is refused before any row is made; the number checked is the one posted,
// however the field was left.
TEST_F(EdCashbookTest, APaymentTakesTheNumberCheckedAndAUsedOneIsRefused)
{
    launch("PMT");
    EXPECT_FALSE(w->txtTransNo->isHidden());
    w->txtTransNoKeyPress();
    EXPECT_EQ(dialogs->messages(), QStringList {"Entry Cannot be left blank."});
    EXPECT_FALSE(editing());

    for (const char *number : {"CHQ1", "CHQ2"}) {
        // A number the window held before is not the one the payment takes.
        PostingDocument stale = w->document();
        stale.number = "STALE";
        w->setDocument(stale);
        w->txtTransNo->setText(number);
        if (QString(number) == "CHQ1")
            w->txtTransNoKeyPress();
        else
            w->txtTransNoExit();
        ASSERT_TRUE(editing());
        fill(today, "Supplier", "B02", {{"5000", 40}});
        w->bbSaveClick();
        ASSERT_FALSE(editing());
        EXPECT_EQ(dmRivex->taCashbook.fieldByName(u"TRANSNO")->asString(), number);
    }
    dialogs->clear();
    w->txtTransNo->setText("CHQ1");
    w->txtTransNoKeyPress();
    EXPECT_EQ(dialogs->messages(), QStringList {"Entry already posted."});
    EXPECT_FALSE(editing());
    EXPECT_EQ(rows("PMT"), 2);
    EXPECT_NEAR(ledgerSum(), 0, 0.005);
}

TEST_F(EdCashbookTest, TabChecksTheCodeAndTheAmountOfTheLine)
{
    launch("RCT");
    dmRivex->taGrlLine.append();
    entry::selectColumn(*w->Gitems, TfmEdCashbook::colCode);
    // An empty code opens the search; the account picked fills it.
    answerAccount("4010");
    w->GitemsKeyDown(TfmEdCashbook::colCode);
    EXPECT_EQ(dialogs->messages(), QStringList {"You must enter a valid Account number !!!"});
    EXPECT_EQ(dmRivex->taGrlLine.fieldByName(u"ACCOUNTNO")->asString(), "4010");
    EXPECT_EQ(entry::selectedColumn(*w->Gitems), TfmEdCashbook::colAmount);

    struct Case
    {
        int column;
        double amount;
        const char *message;
        int next;
    };
    const Case cases[] = {
        {TfmEdCashbook::colAmount, 0, "You must enter a valid Amount !!!",
            TfmEdCashbook::colAmount},
        {TfmEdCashbook::colAmount, -3, "You must enter a valid Amount !!!",
            TfmEdCashbook::colAmount},
        {TfmEdCashbook::colAmount, 25, nullptr, TfmEdCashbook::colComments},
        {TfmEdCashbook::colComments, 25, nullptr, TfmEdCashbook::colCode},
        {TfmEdCashbook::colCode, 25, nullptr, TfmEdCashbook::colAmount},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.amount);
        dialogs->clear();
        dmRivex->taGrlLine.fieldByName(u"TRANSAMOUNT")->setValue(c.amount);
        entry::selectColumn(*w->Gitems, c.column);
        w->GitemsKeyDown(c.column);
        EXPECT_EQ(dialogs->messages(), c.message ? QStringList {c.message} : QStringList {});
        EXPECT_EQ(entry::selectedColumn(*w->Gitems), c.next);
    }
    dmRivex->taGrlLine.post();
    w->GitemsKeyDown(TfmEdCashbook::colComments);
    EXPECT_EQ(w->txtControl->text(), "25.00");
    dialogs->answerYes(); // "Cancel Transaction being inserted and delete all line items?"
    w->bbCancelClick();
    EXPECT_EQ(value("Select Count(*) From RvGrlItems").toInt(), 0);
}

TEST_F(EdCashbookTest, TheNumberSearchFindsARowOfItsOwnType)
{
    launch("RCT");
    fill(today, "Tenant", "B01", {{"4000", 5}});
    w->bbSaveClick();
    const QString number = dmRivex->taCashbook.fieldByName(u"TRANSNO")->asString();
    dialogs->answerText("77");
    w->DBText1DblClick();
    EXPECT_EQ(dialogs->messages(), QStringList {"RCT 77 Not found on file !!!"});
    dialogs->clear();
    dialogs->answerText(number);
    w->DBText1DblClick();
    EXPECT_TRUE(dialogs->messages().isEmpty());
    EXPECT_EQ(dmRivex->taCashbook.fieldByName(u"TRANSNO")->asString(), number);
    EXPECT_EQ(w->txtControl->text(), "5.00");
}

TEST_F(EdCashbookTest, ThePrintQuestionAnsweredNoPrintsNothing)
{
    launch("JRN");
    dialogs->answerNo();
    w->sbPrintClick();
    EXPECT_EQ(dialogs->shown().back().text, "Print Image of this form window?");
    const auto report = entry::FormImageReport(w->grab().toImage());
    EXPECT_EQ(report->band(report::BandType::Detail).items().size(), 1u);
    w->bbCancelClick();
}

// A posted entry is only browsed: the navigator offers no Edit, Post or Delete, and neither
// its fields nor its lines take a change.
TEST_F(EdCashbookTest, APostedEntryIsReadOnlyInTheWindow)
{
    launch("RCT");
    fill(today, "Tenant", "B01", {{"4000", 100}, {"4010", 200}});
    w->bbSaveClick();
    ASSERT_FALSE(editing());
    for (const auto b : {ui::DbNavigator::Edit, ui::DbNavigator::Post, ui::DbNavigator::Delete})
        EXPECT_TRUE(w->nbNavigate->button(b)->isHidden()) << b;
    EXPECT_FALSE(w->nbNavigate->button(ui::DbNavigator::First)->isHidden());
    EXPECT_FALSE(w->Panel2->isEnabled());
    EXPECT_FALSE(w->Gitems->isEnabled());
    EXPECT_EQ(value("Select TRANSNET From RvCashbook").toDouble(), 300);
    EXPECT_EQ(expectEachReferenceBalances(), 1);
}

// Giving up a new entry asks once; No keeps its lines, Yes removes them all.
TEST_F(EdCashbookTest, CancellingANewEntryRemovesItsLinesTogether)
{
    launch("RCT");
    fill(today, "Tenant", "B01", {{"4000", 100}, {"4010", 200}});
    dialogs->answerNo();
    w->bbCancelClick();
    EXPECT_TRUE(editing());
    EXPECT_EQ(value("Select Count(*) From RvGrlItems").toInt(), 2);
    dialogs->clear();
    dialogs->answerYes();
    w->bbCancelClick();
    EXPECT_EQ(dialogs->shown().size(), 1u); // asked once
    EXPECT_FALSE(editing());
    EXPECT_EQ(value("Select Count(*) From RvGrlItems").toInt(), 0);
}

// The keyboard is in the grid's cell being typed (its editor or the grid on that cell).
bool inCell(ui::DbGrid &grid, int column)
{
    QWidget *focus = QApplication::focusWidget();
    return (focus == &grid || (focus && focus->parentWidget() == grid.viewport()))
        && entry::selectedColumn(grid) == column;
}

// Waits, by events, until the message shown has been answered and the window is active again.
void waitForAnswer(test::RealMessages &messages, int count, QWidget &window)
{
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return messages.answered == count && QApplication::activeWindow() == &window;
    })) << messages.shown.join('|').toStdString();
}

// By keys alone, with real message boxes and no window manager: Tab goes down the document's
// fields as they stand into the lines; a message over the Amount cell, answered with Enter,
// gives the keyboard back to that cell; text where the amount belongs is refused with the
// window's own message and the cell keeps it for mending.
TEST_F(EdCashbookTest, AReceiptIsTypedByKeysAloneAndAGridMessageGivesTheCellBack)
{
    launch("RCT");
    ASSERT_TRUE(activate(*w));
    EXPECT_EQ(QApplication::focusWidget(), w->dbDate);
    const QString date = w->dbDate->text();
    EXPECT_EQ(
        test::tabWalk(w->Gitems, {{"dbName", "Tenant"}, {"dbLookBank", "F"}, {"DBEdit2", "rent"}}),
        (QStringList {
            "dbDate", "dbName", "dbLookBank", "coDepartment", "DBEdit2", "cbPrinted", "Gitems"}));
    auto *messages = new test::RealMessages;
    press(Qt::Key_Down);
    test::typeCell(*w->Gitems, "4000");
    ASSERT_TRUE(inCell(*w->Gitems, TfmEdCashbook::colAmount));
    test::typeCell(*w->Gitems, "0");
    waitForAnswer(*messages, 1, *w);
    EXPECT_TRUE(inCell(*w->Gitems, TfmEdCashbook::colAmount));
    QTest::keyClicks(QApplication::focusWidget(), "S"); // opens the cell's editor
    QTest::keyClicks(QApplication::focusWidget(), "undry");
    press(Qt::Key_Tab);
    waitForAnswer(*messages, 2, *w);
    EXPECT_TRUE(inCell(*w->Gitems, TfmEdCashbook::colAmount));
    EXPECT_EQ(qobject_cast<QLineEdit *>(QApplication::focusWidget())->text(), "Sundry");
    test::typeCell(*w->Gitems, "400");
    EXPECT_TRUE(inCell(*w->Gitems, TfmEdCashbook::colComments));
    test::typeCell(*w->Gitems, "shop");
    press(Qt::Key_Down); // the line stored
    EXPECT_EQ(messages->shown,
        (QStringList {"You must enter a valid Amount !!!", "You must enter a valid Amount !!!"}));
    test::RealMessages::remove(messages);
    EXPECT_EQ(w->dbDate->text(), date);
    QTest::mouseClick(w->bbSave, Qt::LeftButton);
    ASSERT_FALSE(editing()) << dialogs->messages().join('|').toStdString();
    const db::Table &row = dmRivex->taCashbook;
    EXPECT_EQ(row.fieldByName(u"CUSTNAME")->asString(), "Tenant");
    EXPECT_EQ(row.fieldByName(u"BANK")->asString(), "B01");
    EXPECT_EQ(row.fieldByName(u"TRANSNET")->asFloat(), 400);
    EXPECT_EQ(
        test::ledgerRows(dmRivex->dbRivex, row.fieldByName(u"REF_NO")->asString(), "TRANSTYPE"),
        (QStringList {"1210 400 DR", "4000 -400 CR"}));
    EXPECT_EQ(expectEachReferenceBalances(), 1);
}

// A mouse user starts each line with a click in the grid below the last line: the first click
// starts the first line; the next, after its account and amount, stores it and starts another.
TEST_F(EdCashbookTest, AClickBelowTheLastLineStartsANewOne)
{
    launch("RCT");
    ASSERT_TRUE(activate(*w));
    ui::DbGrid &grid = *w->Gitems;
    const auto clickBelowTheLines = [&grid] {
        const int rows = grid.model()->rowCount();
        const int y = rows > 0 ? grid.rowViewportPosition(rows - 1) + grid.rowHeight(rows - 1) : 0;
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(20, y + 10));
    };
    clickBelowTheLines();
    ASSERT_EQ(dmRivex->taGrlLine.state(), db::DataSetState::Insert);
    ASSERT_TRUE(inCell(grid, TfmEdCashbook::colCode));
    test::typeCell(grid, "4000");
    test::typeCell(grid, "250");
    clickBelowTheLines();
    EXPECT_EQ(value("Select Count(*) From RvGrlItems").toInt(), 1);
    EXPECT_EQ(dmRivex->taGrlLine.state(), db::DataSetState::Insert);
    EXPECT_EQ(grid.model()->rowCount(), 2);
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('|').toStdString();
    dialogs->answerYes(); // give the entry up, its line with it
    QTest::mouseClick(w->bbCancel, Qt::LeftButton);
    EXPECT_FALSE(editing());
}

void clickBelowTheLines(ui::DbGrid &grid)
{
    const int rows = grid.model()->rowCount();
    const int y = rows > 0 ? grid.rowViewportPosition(rows - 1) + grid.rowHeight(rows - 1) : 0;
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(20, y + 10));
}

// A payment by mouse: the amount still being typed when the click below the lines comes is
// stored with its line; the new line starts at its code without a word about its own empty
// amount, and its "..." opens the search.
TEST_F(EdCashbookTest, AClickBelowWhileTheAmountIsTypedStartsANewLineQuietly)
{
    launch("PMT");
    ASSERT_TRUE(activate(*w));
    QTest::mouseClick(w->txtTransNo, Qt::LeftButton);
    test::typeInto(w->txtTransNo, "CHQ5", Qt::Key_Return);
    ASSERT_TRUE(editing());
    ui::DbGrid &grid = *w->Gitems;
    clickBelowTheLines(grid);
    ASSERT_TRUE(inCell(grid, TfmEdCashbook::colCode));
    test::typeCell(grid, "5000");
    ASSERT_TRUE(inCell(grid, TfmEdCashbook::colAmount));
    QTest::keyClicks(&grid, "2"); // opens the cell's editor
    QTest::keyClicks(QApplication::focusWidget(), "50");
    clickBelowTheLines(grid);
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('|').toStdString();
    EXPECT_EQ(value("Select Sum(TRANSAMOUNT) From RvGrlItems Where ACCOUNTNO = :p0", {"5000"})
                  .toDouble(),
        250);
    ASSERT_EQ(dmRivex->taGrlLine.state(), db::DataSetState::Insert);
    EXPECT_TRUE(inCell(grid, TfmEdCashbook::colCode));
    answerAccount("4010");
    clickEllipsis(grid);
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('|').toStdString();
    EXPECT_EQ(dmRivex->taGrlLine.fieldByName(u"ACCOUNTNO")->asString(), "4010");
    EXPECT_EQ(entry::selectedColumn(grid), TfmEdCashbook::colAmount);
    dialogs->answerYes(); // give the entry up, its line with it
    QTest::mouseClick(w->bbCancel, Qt::LeftButton);
    EXPECT_FALSE(editing());
}

// A receipt given up and closed, then opened again, starts at its date, not where the
// keyboard was left.
TEST_F(EdCashbookTest, AWindowOpenedAgainStartsAtTheDate)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        launch("RCT");
        ASSERT_TRUE(activate(*w));
        EXPECT_EQ(QApplication::focusWidget(), w->dbDate);
        QTest::mouseClick(w->bbCancel, Qt::LeftButton);
        ASSERT_FALSE(editing());
        QTest::mouseClick(w->bbClose, Qt::LeftButton);
        EXPECT_FALSE(w->isVisible());
    }
}

// Close in the payment window closes, whatever number was typed; no payment is begun.
TEST_F(EdCashbookTest, CloseInThePaymentWindowClosesWithoutStartingAPayment)
{
    launch("PMT");
    ASSERT_TRUE(activate(*w));
    QTest::mouseClick(w->txtTransNo, Qt::LeftButton);
    QTest::keyClicks(w->txtTransNo, "CHQ9");
    QTest::mouseClick(w->bbClose, Qt::LeftButton);
    EXPECT_FALSE(editing());
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(dialogs->messages().isEmpty());
    EXPECT_EQ(rows("PMT"), 0);
}

// A payment by mouse: the number typed, a click on the name, still shut, checks it as Enter
// and Tab do; a used number is refused and nothing is begun.
TEST_F(EdCashbookTest, AClickAfterThePaymentNumberChecksIt)
{
    launch("PMT");
    ASSERT_TRUE(activate(*w));
    QTest::mouseClick(w->txtTransNo, Qt::LeftButton);
    QTest::keyClicks(w->txtTransNo, "CHQ7");
    ASSERT_FALSE(w->dbName->isEnabled());
    QTest::mouseClick(w->dbName, Qt::LeftButton);
    ASSERT_TRUE(editing());
    fill(today, "Supplier", "B02", {{"5000", 40}});
    QTest::mouseClick(w->bbSave, Qt::LeftButton);
    ASSERT_FALSE(editing()) << dialogs->messages().join('|').toStdString();
    EXPECT_EQ(dmRivex->taCashbook.fieldByName(u"TRANSNO")->asString(), "CHQ7");
    w->txtTransNo->selectAll();
    QTest::keyClicks(w->txtTransNo, "CHQ7");
    QTest::mouseClick(w->dbName, Qt::LeftButton);
    EXPECT_EQ(dialogs->messages(), QStringList {"Entry already posted."});
    EXPECT_FALSE(editing());
    EXPECT_EQ(rows("PMT"), 1);
    EXPECT_EQ(expectEachReferenceBalances(), 1);
}

// Each button answers its own Alt key.
TEST_F(EdCashbookTest, EachButtonHasAMnemonicOfItsOwn)
{
    for (const char *type : {"RCT", "PMT"}) {
        SCOPED_TRACE(type);
        launch(type);
        QStringList keys;
        for (const QPushButton *b : w->findChildren<QPushButton *>()) {
            const QKeySequence key = QKeySequence::mnemonic(b->text());
            if (key.isEmpty())
                continue;
            EXPECT_FALSE(keys.contains(key.toString())) << b->text().toStdString();
            keys << key.toString();
        }
        EXPECT_GE(keys.size(), 4);
        if (editing())
            w->bbCancelClick();
    }
}

// The receipt window opened from the Back Office page (Manager, [Accounting], "Cashbook
// Receipt") and filled by keys and clicks.
class CashbookPageTest : public test::LedgerWorld<test::BackOfficeFixture>
{
protected:
    void SetUp() override
    {
        LedgerWorld::SetUp();
        everyRight();
        fmEdCashbook = new TfmEdCashbook;
        w = fmEdCashbook;
        RegisterBackOfficeWindow("TfmEdCashbook", w);
    }
    void TearDown() override
    {
        RegisterBackOfficeWindow("TfmEdCashbook", static_cast<LaunchTarget *>(nullptr));
        test::dropGlobal(fmEdCashbook);
        LedgerWorld::TearDown();
    }
    // A choice of a lookup box made in its drop-down list by a click.
    static void choose(QComboBox &box, const QString &text)
    {
        const int i = box.findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box.showPopup();
        QAbstractItemView *list = box.view();
        const QRect item = list->visualRect(list->model()->index(i, box.modelColumn()));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
        EXPECT_EQ(box.currentIndex(), i);
    }
    void typeLine(const QString &account, const QString &amount, const QString &comment)
    {
        QWidget *focus = QApplication::focusWidget();
        if (focus != w->Gitems && !w->Gitems->isAncestorOf(focus))
            QTest::mouseClick(w->Gitems->viewport(), Qt::LeftButton, {},
                {5, w->Gitems->viewport()->height() - 5});
        press(Qt::Key_Down);
        ASSERT_EQ(dmRivex->taGrlLine.state(), db::DataSetState::Insert);
        answerAccount(account);
        clickEllipsis(*w->Gitems);
        ASSERT_EQ(entry::selectedColumn(*w->Gitems), TfmEdCashbook::colAmount);
        test::typeCell(*w->Gitems, amount);
        ASSERT_EQ(entry::selectedColumn(*w->Gitems), TfmEdCashbook::colComments);
        test::typeCell(*w->Gitems, comment);
        ASSERT_EQ(entry::selectedColumn(*w->Gitems), TfmEdCashbook::colCode);
    }

    TfmEdCashbook *w = nullptr;
};

// A till sale posted while the window is closed leaves no total behind in it: a cash-book
// payment opens with a Control of nothing.
TEST_F(CashbookPageTest, APaymentOpensWithNoTotalOfTheLastTillSale)
{
    sellByKeys();
    ASSERT_EQ(dialogs->lastMessage(), "Please Give the Change ");
    QString control;
    typePassword(ManagerPassword);
    page->sbManagerClick();
    typePassword(CompanyPassword);
    page->sbM8Click();
    dialogs->answerModal(ui::mrCancel, [&](QDialog &window) {
        ASSERT_EQ(&window, w);
        ASSERT_TRUE(activate(*w));
        EXPECT_EQ(w->windowTitle(), "CashBook Payment Entry");
        control = w->txtControl->text();
        QTest::mouseClick(w->bbClose, Qt::LeftButton);
    });
    ASSERT_TRUE(page->RunCommand("sbA8")); // "Cashbook Payment"
    EXPECT_EQ(control, "0.00");
}

TEST_F(CashbookPageTest, AReceiptOfTwoLinesIsTypedAndPosted)
{
    QString control;
    typePassword(ManagerPassword);
    page->sbManagerClick();
    typePassword(CompanyPassword);
    page->sbM8Click();
    dialogs->answerModal(ui::mrOk, [&](QDialog &window) {
        ASSERT_EQ(&window, w);
        ASSERT_TRUE(activate(*w));
        EXPECT_EQ(w->windowTitle(), "CashBook Receipt Entry");
        QTest::mouseClick(w->dbName, Qt::LeftButton);
        QTest::keyClicks(w->dbName, "Tenant");
        choose(*w->dbLookBank, "First Bank");
        QTest::mouseClick(w->DBEdit2, Qt::LeftButton);
        QTest::keyClicks(w->DBEdit2, "march rent");
        typeLine("4000", "100", "Shop");
        typeLine("4010", "200.50", "Flat");
        press(Qt::Key_Down); // the second line stored, a third one offered
        control = w->txtControl->text();
        QTest::mouseClick(w->bbSave, Qt::LeftButton);
    });
    ASSERT_TRUE(page->RunCommand("sbA7")); // "Cashbook Receipt"
    EXPECT_EQ(control, "300.50"); // the total followed the lines
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('|').toStdString();
    ASSERT_FALSE(entry::isEditing(&dmRivex->taCashbook));
    const db::Table &row = dmRivex->taCashbook;
    EXPECT_EQ(row.fieldByName(u"CUSTNAME")->asString(), "Tenant");
    EXPECT_EQ(row.fieldByName(u"BANK")->asString(), "B01");
    EXPECT_EQ(row.fieldByName(u"TRANSNET")->asFloat(), 300.5);
    const QString ref = row.fieldByName(u"REF_NO")->asString();
    db::Query q(&dmRivex->dbRivex);
    q.setSql("Select ACCOUNTNO, TRNSAMOUNT From RvGeneral Where TRANSNO = :r Order By TRANSREC");
    q.setParam("r", ref);
    q.open();
    QStringList got;
    for (; !q.eof(); q.next())
        got << q.fieldByName(u"ACCOUNTNO")->asString() + " "
                + QString::number(q.fieldByName(u"TRNSAMOUNT")->asFloat());
    EXPECT_EQ(got, (QStringList {"1210 300.5", "4000 -100", "4010 -200.5"}));
    EXPECT_EQ(expectEachReferenceBalances(), 1);
    EXPECT_EQ(value("Select Count(*) From RvGrlItems").toInt(), 2);
}

} // namespace
