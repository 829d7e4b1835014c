/*
 * Tests TfmEdSerialno, which captures a range of serial numbers for the current line of a
 * document. The line is a row of dmQuery->taTemp bound through dsTemp. Inserting a first number
 * checks the range against RvBatch units and existing RvSerialno captures. If the check passes, it
 * writes one RvSerialno row per unit of the line's quantity, counting up from that number, tagged
 * with product, warehouse, till and the document's transaction type, and it sets gSerialFrom and
 * gSerialTo. Save closes with OK and keeps the rows. bbManual or Escape removes only this window's
 * rows and allows another number, while Close removes them and ends with Cancel.
 */
#include "pos/EdSerialno.h"
#include "KeypadTestSupport.h"
#include "PosFixture.h"
#include "platform/db/Error.h"
#include "platform/ui/DbEdit.h"
#include "pos/QSerialno.h"
#include "support/EnteredDocument.h"
#include "support/GlobalWindows.h"
#include "support/StationRow.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

// A product code with a quote: every value reaches the engine bound.
const QString Asked = QStringLiteral("SER'1"); // quantity asked
// With Asked, a quantity of 3 from 1000 runs to 1002; with NotAsked the window closes with OK
// right after the insert.
const QString NotAsked = QStringLiteral("SER2"); // quantity not asked: one unit

// Expected refusal when a number in the range is not held as needed; \r splits the message's
// lines.
QString notFound(qint64 first, qint64 last)
{
    return QStringLiteral("Some/All Serial No's in the Range of [%1] TO [%2]\r"
                          "Could not be Found !!!. Please Check Serial No's Again")
        .arg(first)
        .arg(last);
}

// Expected refusal for goods received when a number in the range is already held or captured.
QString alreadyExist(qint64 first, qint64 last)
{
    return QStringLiteral("Serial Nos in the Range of [%1] TO [%2]\r"
                          "Already Exist in THIS or another Warehouse !!!.\r"
                          "Please Check Serial Numbers Again")
        .arg(first)
        .arg(last);
}

// A stock unit row in RvBatch; in these cases status "A" stands for available and "S" for sold.
struct Unit
{
    qint64 serial;
    const char *whouse;
    const char *status;
};

// A row already present in RvSerialno before the window opens.
struct Captured
{
    QString prod;
    qint64 serial;
    const char *whouse;
    const char *till;
};

class EdSerialnoTest : public test::PosFixture
{
protected:
    void SetUp() override
    {
        PosFixture::SetUp();
        // Warehouse 0001 and till 02 appear in every captured row written here, e.g.
        // "SER'1/1000/0001/02/CSL".
        test::setWarehouse(*dmRivex, "0001");
        test::setTill(*dmRivex, "02");
        // The document's type becomes the Transtype of each captured row.
        document.enter(TillDocument("CSL", "Cash Sale (POS)")); // the till's sale
        // Cleared so that a value left by an earlier test cannot satisfy a check.
        gSerialFrom = gSerialTo = 0;
        set(dmRivex->taStocks,
            {{"PROD_CODE", Asked}, {"PROD_NAME", "SERIAL PHONE"}, {"WHOUSE", "0001"},
                {"Serialised", true}, {"ASKQUANTITY", true}});
        set(dmRivex->taStocks,
            {{"PROD_CODE", NotAsked}, {"PROD_NAME", "SERIAL RADIO"}, {"WHOUSE", "0001"},
                {"Serialised", true}, {"ASKQUANTITY", false}});
        // Opened here because startLine appends lines to it.
        dmQuery->taTemp.open();
        // The query window is made too, because F6 in the capture window opens it.
        windows.make(fmQSerialno);
        windows.make(fmEdSerialno);
    }
    void TearDown() override
    {
        windows.dropAll();
        document.leave();
        PosFixture::TearDown();
    }

    test::EnteredDocument document; // the document whose line is captured

    // The serial is stored as a double; a 15-digit number such as 123456789012345 is still exact,
    // because doubles hold every integer up to 2^53.
    static void addUnit(const QString &prod, const Unit &u)
    {
        set(dmRivex->taBatch,
            {{"Prod_Code", prod}, {"Serialno", double(u.serial)}, {"WHOUSE", u.whouse},
                {"Status", u.status}, {"Transtype", "GRN"}});
    }
    static void addCaptured(const Captured &c)
    {
        set(dmRivex->taSerialno,
            {{"Prod_Code", c.prod}, {"Serialno", double(c.serial)}, {"WHOUSE", c.whouse},
                {"TILLNO", c.till}, {"Transtype", "CSL"}});
    }
    // A line of the open sale, current, bound to the window, and the window shown.
    static void startLine(const QString &prod, double quantity)
    {
        db::Table &t = dmQuery->taTemp;
        t.append();
        t.fieldByName(u"Prod_code")->setValue(prod);
        t.fieldByName(u"Quantity")->setValue(quantity);
        t.post();
        // Bound before showing, so the opening step reads this line's product and quantity.
        fmEdSerialno->setActiveSource(&dmQuery->dsTemp);
        // Cleared so that result() afterwards shows only what this showing set; the Escape test
        // expects it to stay 0.
        fmEdSerialno->setResult(0);
        fmEdSerialno->show();
    }
    // Sets the text directly and clicks Insert, bypassing the field's key filtering.
    static void insert(const QString &first)
    {
        fmEdSerialno->txtFrom->setText(first);
        fmEdSerialno->bbInsert->click();
    }
    // Every row of RvSerialno: product/number/warehouse/till/type, in that order.
    static QStringList capturedRows()
    {
        db::Query q(&dmRivex->dbRivex);
        // The fixed order makes the expected lists independent of insertion order.
        q.setSql("Select * From RvSerialno Order By Prod_Code, Serialno, TillNo");
        q.open();
        QStringList rows;
        for (; !q.eof(); q.next())
            rows << QStringList {q.fieldByName(u"Prod_Code")->asString(),
                QString::number(q.fieldByName(u"Serialno")->asInteger()),
                q.fieldByName(u"WHOUSE")->asString(), q.fieldByName(u"TILLNO")->asString(),
                q.fieldByName(u"Transtype")->asString()}
                        .join('/');
        return rows;
    }
    // Row 0 of the grid holds the headings and row 1 the captured range.
    static QString cell(int row, int column)
    {
        return fmEdSerialno->RangeSerial->item(row, column)->text();
    }
    // Ready for another first number: nothing taken.
    static void expectReadyForANumber()
    {
        EXPECT_TRUE(fmEdSerialno->txtFrom->isEnabled());
        EXPECT_TRUE(fmEdSerialno->bbInsert->isEnabled());
        EXPECT_FALSE(fmEdSerialno->bbSave->isEnabled());
        EXPECT_TRUE(fmEdSerialno->isVisible());
    }

    test::GlobalWindows windows; // dropped by TearDown
};

TEST_F(EdSerialnoTest, OpeningPreparesTheFieldsAndTheGrid)
{
    // The line's quantity of 3 shows as "3" in DBEdit3.
    startLine(Asked, 3);
    EXPECT_EQ(fmEdSerialno->windowTitle(), "Serial Number Tracking");
    EXPECT_EQ(cell(0, 0), "From Serial Number");
    EXPECT_EQ(cell(0, 1), "To Serial Number");
    EXPECT_EQ(cell(1, 0), "");
    // Only the first number is typed; the last one is worked out from the quantity.
    EXPECT_FALSE(fmEdSerialno->txtTo->isEnabled());
    EXPECT_EQ(fmEdSerialno->focusWidget(), fmEdSerialno->txtFrom);
    EXPECT_EQ(fmEdSerialno->DBEdit1->text(), Asked);
    EXPECT_EQ(fmEdSerialno->DBEdit2->text(), "SERIAL PHONE");
    EXPECT_EQ(fmEdSerialno->DBEdit3->text(), "3");
    expectReadyForANumber();
}

TEST_F(EdSerialnoTest, ARangeOfThreeIsWrittenForThisTillAndWaitsForSave)
{
    for (qint64 n : {1000, 1001, 1002})
        addUnit(Asked, {n, "0001", "A"});
    startLine(Asked, 3);
    // 1000 with a quantity of 3 gives 1000 + 3 - 1 = 1002 as the last number.
    insert("1000");
    EXPECT_TRUE(dialogs->messages().isEmpty());
    EXPECT_EQ(cell(1, 0), "1000");
    EXPECT_EQ(cell(1, 1), "1002");
    EXPECT_EQ(capturedRows(),
        QStringList(
            {"SER'1/1000/0001/02/CSL", "SER'1/1001/0001/02/CSL", "SER'1/1002/0001/02/CSL"}));
    EXPECT_EQ(gSerialFrom, 1000);
    EXPECT_EQ(gSerialTo, 1002);
    // Once a range is taken, the first-number input is locked until Save, bbManual or Close.
    EXPECT_FALSE(fmEdSerialno->bbInsert->isEnabled());
    EXPECT_FALSE(fmEdSerialno->txtFrom->isEnabled());
    EXPECT_EQ(fmEdSerialno->txtFrom->text(), "");
    EXPECT_TRUE(fmEdSerialno->bbSave->isEnabled());
    EXPECT_EQ(fmEdSerialno->focusWidget(), fmEdSerialno->bbSave);
    EXPECT_TRUE(fmEdSerialno->isVisible());

    fmEdSerialno->bbSave->click();
    EXPECT_EQ(fmEdSerialno->result(), ui::mrOk);
    EXPECT_FALSE(fmEdSerialno->isVisible());
    EXPECT_EQ(capturedRows().size(), 3); // the line's posting consumes them later
    // Save leaves neither lookup query open.
    EXPECT_FALSE(dmRivex->BatchQuery.active());
    EXPECT_FALSE(dmRivex->SerialQuery.active());
}

TEST_F(EdSerialnoTest, AProductWhoseQuantityIsNotAskedClosesWithOkRightAfterInsert)
{
    addUnit(NotAsked, {555, "0001", "A"});
    startLine(NotAsked, 1);
    // No Save step: a product whose quantity is not asked closes with OK at once.
    insert("555");
    EXPECT_EQ(fmEdSerialno->result(), ui::mrOk);
    EXPECT_FALSE(fmEdSerialno->isVisible());
    EXPECT_EQ(capturedRows(), QStringList({"SER2/555/0001/02/CSL"}));
    EXPECT_EQ(gSerialFrom, 555);
    EXPECT_EQ(gSerialTo, 555);
}

TEST_F(EdSerialnoTest, TheRangeIsCheckedAgainstTheUnitsAndTheOpenCaptures)
{
    struct Case
    {
        const char *name;
        const char *type;
        double quantity;
        std::vector<Unit> units;
        std::vector<Captured> captured;
        QString refusal; // empty: accepted
    };
    const std::vector<Unit> available
        = {{1000, "0001", "A"}, {1001, "0001", "A"}, {1002, "0001", "A"}};
    const std::vector<Unit> sold = {{1000, "0001", "S"}, {1001, "0001", "S"}, {1002, "0001", "S"}};
    // A quantity of -1 gives a last number of 1000 + (-1) - 1 = 998, hence notFound(1000, 998). A
    // quantity of 0 is taken and writes nothing. Credit notes need sold units. Goods-received
    // types need numbers that are neither held nor captured for this product, but a number held by
    // another product does not count.
    const Case cases[] = {
        {"all three available", "CSL", 3, available, {}, {}},
        {"only two of three", "CSL", 3, {{1000, "0001", "A"}, {1002, "0001", "A"}}, {},
            notFound(1000, 1002)},
        {"one sold", "CSL", 3, {{1000, "0001", "A"}, {1001, "0001", "S"}, {1002, "0001", "A"}}, {},
            notFound(1000, 1002)},
        {"one in another warehouse", "INV", 3,
            {{1000, "0001", "A"}, {1001, "0002", "A"}, {1002, "0001", "A"}}, {},
            notFound(1000, 1002)},
        {"a unit listed twice does not stand for a missing one", "CSL", 3,
            {{1000, "0001", "A"}, {1000, "0001", "A"}, {1002, "0001", "A"}}, {},
            notFound(1000, 1002)},
        {"one captured by another till", "CSL", 3, available, {{Asked, 1001, "0001", "03"}},
            notFound(1000, 1002)},
        {"the same number captured for another product", "CSL", 3, available,
            {{NotAsked, 1001, "0001", "03"}}, {}},
        {"credit note for available units", "CRN", 3, available, {}, notFound(1000, 1002)},
        {"credit note for sold units", "CRN", 3, sold, {}, {}},
        {"a negative quantity", "CSL", -1, available, {}, notFound(1000, 998)},
        {"a quantity of nothing", "CSL", 0, {}, {}, {}},
        {"goods received, new numbers", "GRN", 3, {}, {}, {}},
        {"goods received, a number held in another warehouse", "GRN", 3, {{1001, "0002", "S"}}, {},
            alreadyExist(1000, 1002)},
        {"goods received, a number captured here", "GRA", 3, {}, {{Asked, 1002, "0001", "03"}},
            alreadyExist(1000, 1002)},
        {"goods received, a number captured in another warehouse", "GRN", 3, {},
            {{Asked, 1002, "0002", "03"}}, alreadyExist(1000, 1002)},
        {"goods received, a number another item holds", "GRN", 3, {{1001, "0001", "A"}}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case so rows from one case cannot decide the next.
        dmRivex->taBatch.emptyTable();
        dmRivex->taSerialno.emptyTable();
        dmQuery->taTemp.emptyTable();
        // Chosen by the case's name: units of the case named "another item" go to the other
        // product, NotAsked.
        const bool otherProduct = QByteArray(c.name).contains("another item");
        for (const Unit &u : c.units)
            addUnit(otherProduct ? NotAsked : Asked, u);
        for (const Captured &k : c.captured)
            addCaptured(k);
        const QStringList before = capturedRows();
        // The transaction type follows the case, so written rows carry it.
        document.change([&c](PostingDocument &d) { d.transType = c.type; });
        dialogs->clear();
        startLine(Asked, c.quantity);
        insert("1000");
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(dialogs->messages().isEmpty());
            // Rows expected for the quantity; a negative one counts as 0, and 3 counts as 3.
            const qint64 count = std::max<qint64>(0, qint64(c.quantity));
            EXPECT_EQ(capturedRows().size(), before.size() + count);
            // With three rows from 1000 the middle number 1001 is written exactly once for this
            // till and type; a 1001 captured for another product or till does not match this text.
            EXPECT_EQ(capturedRows().count(QStringLiteral("SER'1/1001/0001/02/%1").arg(c.type)),
                count >= 2 ? 1 : 0);
            EXPECT_TRUE(fmEdSerialno->bbSave->isEnabled());
            fmEdSerialno->bbSave->click();
            EXPECT_EQ(fmEdSerialno->result(), ui::mrOk);
        } else {
            EXPECT_EQ(dialogs->messages(), QStringList({c.refusal}));
            // A refusal writes nothing and leaves the grid's range row empty.
            EXPECT_EQ(capturedRows(), before);
            EXPECT_EQ(cell(1, 0), "");
            expectReadyForANumber();
            fmEdSerialno->bbClose->click();
            EXPECT_EQ(fmEdSerialno->result(), ui::mrCancel);
        }
    }
}

TEST_F(EdSerialnoTest, TheFirstNumberMustBeGivenAndAtMostFifteenDigits)
{
    document.enter(test::officeDocument("GRN")); // goods received at the office
    startLine(Asked, 1);
    struct Case
    {
        const char *typed;
        QString message; // empty: taken
    };
    // Sixteen digits are refused and fifteen are taken.
    const Case cases[] = {
        {"", "You must Define a Starting Serial Number\rTo Auto Generate Serial Numbers"},
        {"1234567890123456", "Serial number cannot be more than 15 Characters Long !!!!"},
        {"123456789012345", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs->clear();
        insert(c.typed);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(dialogs->messages().isEmpty());
            EXPECT_EQ(capturedRows(), QStringList({"SER'1/123456789012345/0001/02/GRN"}));
            EXPECT_EQ(gSerialFrom, 123456789012345);
        } else {
            EXPECT_EQ(dialogs->messages(), QStringList({c.message}));
            EXPECT_TRUE(capturedRows().isEmpty());
            EXPECT_EQ(fmEdSerialno->focusWidget(), fmEdSerialno->txtFrom);
            // The refused text is left selected, so typing again replaces it.
            EXPECT_EQ(fmEdSerialno->txtFrom->selectedText(), QString::fromLatin1(c.typed));
            EXPECT_EQ(gSerialFrom, 0);
            expectReadyForANumber();
        }
    }
}

TEST_F(EdSerialnoTest, CancelUndoesOnlyThisCapturesRowsAndAllowsAnotherNumber)
{
    document.enter(test::officeDocument("GRN")); // goods received at the office
    addCaptured({NotAsked, 1001, "0001", "02"}); // another product, same numbers
    addCaptured({Asked, 1001, "0002", "03"}); // another till, another warehouse
    const QStringList others = capturedRows();
    startLine(Asked, 3);
    insert("2000");
    EXPECT_EQ(capturedRows().size(), others.size() + 3);

    // Only the rows this window wrote are removed; the two rows added before it stay.
    fmEdSerialno->bbManual->click();
    EXPECT_EQ(capturedRows(), others);
    // After this the cells hold a single space, unlike the empty text of a fresh window.
    EXPECT_EQ(cell(1, 0), " ");
    EXPECT_EQ(cell(1, 1), " ");
    EXPECT_EQ(fmEdSerialno->txtFrom->text(), "");
    EXPECT_EQ(fmEdSerialno->focusWidget(), fmEdSerialno->txtFrom);
    EXPECT_EQ(gSerialFrom, 0);
    expectReadyForANumber();

    // Another number after bbManual: 3000 with a quantity of 3 runs to 3002.
    insert("3000");
    EXPECT_EQ(cell(1, 0), "3000");
    EXPECT_EQ(capturedRows().size(), others.size() + 3);
    fmEdSerialno->bbSave->click();
    EXPECT_EQ(fmEdSerialno->result(), ui::mrOk);
    EXPECT_EQ(gSerialFrom, 3000);
    EXPECT_EQ(gSerialTo, 3002);
}

TEST_F(EdSerialnoTest, EscapeActsAsCancelAndTheWindowStaysOpen)
{
    document.enter(test::officeDocument("GRN")); // goods received at the office
    startLine(Asked, 2);
    insert("4000");
    ASSERT_EQ(capturedRows().size(), 2);
    // Escape removes the rows as bbManual does, and the window does not close, so the result stays
    // 0.
    test::typeKey(fmEdSerialno, Qt::Key_Escape, "\x1b");
    EXPECT_TRUE(capturedRows().isEmpty());
    EXPECT_EQ(fmEdSerialno->result(), 0);
    expectReadyForANumber();
    // The window is closed here because the test leaves it open.
    fmEdSerialno->bbClose->click();
}

TEST_F(EdSerialnoTest, CloseUndoesTheRangeAndEndsWithCancel)
{
    document.enter(test::officeDocument("GRN")); // goods received at the office
    startLine(Asked, 3);
    insert("5000");
    ASSERT_EQ(capturedRows().size(), 3);
    // Close removes the written rows as well as ending with Cancel.
    fmEdSerialno->bbClose->click();
    EXPECT_EQ(fmEdSerialno->result(), ui::mrCancel);
    EXPECT_FALSE(fmEdSerialno->isVisible());
    EXPECT_TRUE(capturedRows().isEmpty());
    EXPECT_FALSE(dmRivex->BatchQuery.active());

    // A capture closed without a range writes and removes nothing.
    addCaptured({Asked, 1, "0001", "02"});
    startLine(Asked, 1);
    fmEdSerialno->bbClose->click();
    EXPECT_EQ(fmEdSerialno->result(), ui::mrCancel);
    EXPECT_EQ(capturedRows().size(), 1);
}

TEST_F(EdSerialnoTest, TheFirstNumberFieldTakesDigitsAndEnterInserts)
{
    document.enter(test::officeDocument("GRN")); // goods received at the office
    startLine(Asked, 2);
    // Return on an empty field shows no message, unlike clicking Insert with nothing typed.
    test::typeKey(fmEdSerialno->txtFrom, Qt::Key_Return, "\r"); // empty: nothing happens
    EXPECT_TRUE(dialogs->messages().isEmpty());
    // Only digits are taken: "7a.-'0 %0_1" becomes "7001".
    test::typeText(fmEdSerialno->txtFrom, "7a.-'0 %0_1");
    EXPECT_EQ(fmEdSerialno->txtFrom->text(), "7001");
    test::typeKey(fmEdSerialno->txtFrom, Qt::Key_Backspace, "\b");
    test::typeText(fmEdSerialno->txtFrom, "2");
    EXPECT_EQ(fmEdSerialno->txtFrom->text(), "7002");
    test::typeKey(fmEdSerialno->txtFrom, Qt::Key_Return, "\r");
    EXPECT_EQ(cell(1, 0), "7002");
    // Quantity 2 from 7002 gives 7002 + 2 - 1 = 7003.
    EXPECT_EQ(cell(1, 1), "7003");
    // Pasted text that is not a number is not taken either.
    fmEdSerialno->bbManual->click();
    // The whole paste is refused: the field stays empty rather than keeping "12".
    fmEdSerialno->txtFrom->insert("12x");
    EXPECT_EQ(fmEdSerialno->txtFrom->text(), "");
    fmEdSerialno->bbClose->click();
}

TEST_F(EdSerialnoTest, AFailedWriteLeavesNoRowOfTheRange)
{
    document.enter(test::officeDocument("GRN")); // goods received at the office
    int posts = 0;
    // The third post throws, after two rows of the range have been posted.
    dmRivex->taSerialno.beforePost = [&](db::DataSet &) {
        if (++posts == 3)
            throw db::Error("RvSerialno", "disk full");
    };
    startLine(Asked, 3);
    insert("6000");
    // Cleared before the checks so the retry below can write.
    dmRivex->taSerialno.beforePost = nullptr;
    ASSERT_EQ(dialogs->messages().size(), 1);
    EXPECT_TRUE(dialogs->messages().first().contains("disk full"));
    // The two rows posted before the failure are gone too, and no transaction is left open.
    EXPECT_TRUE(capturedRows().isEmpty());
    EXPECT_EQ(dmRivex->taSerialno.state(), db::DataSetState::Browse);
    EXPECT_FALSE(dmRivex->dbRivex.inTransaction());
    EXPECT_EQ(cell(1, 0), "");
    expectReadyForANumber();

    // The window goes on: the same range is taken once the table writes again.
    dialogs->clear();
    // The same first number is taken on retry, since the failed attempt left no rows behind.
    insert("6000");
    EXPECT_TRUE(dialogs->messages().isEmpty());
    EXPECT_EQ(capturedRows().size(), 3);
    fmEdSerialno->bbSave->click();
}

TEST_F(EdSerialnoTest, F6OpensTheSerialNumberQuery)
{
    startLine(Asked, 1);
    // The query window's modal showing is answered with Cancel; it is recorded under its class
    // name.
    dialogs->answerModal(ui::mrCancel);
    test::typeKey(fmEdSerialno, Qt::Key_F6);
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown()[0].kind, ui::ScriptedDialogs::Kind::Modal);
    EXPECT_EQ(dialogs->shown()[0].text, "TfmQSerialno");
    fmEdSerialno->bbClose->click();
}

} // namespace
