#include "data/Codes.h"
#include "data/Data.h"
#include "data/VarGlobal.h"
#include "platform/db/DbFixture.h"
#include "platform/db/Error.h"
#include "support/EnteredDocument.h"

namespace {

// A data directory and a station directory with the main data module open on them, a station
// row of cash-sale category 3, and every header's events bound the way the posting events will
// call the numbering: the line number when the row is created, the numbers when it is posted.
class NumberingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        oldDir = test::enterStation(tmp.path());
        resetGlobals();
        dm = std::make_unique<TdmRivex>();
        test::entered().bind(*dm);
        dm->DataModuleCreate();
        dm->taLastno.append();
        dm->taLastno.fieldByName(u"TILLNO")->setValue("01");
        dm->taLastno.fieldByName(u"CSLCAT")->setValue(3);
        dm->taLastno.post();
        for (const auto &[table, ds] : headers()) {
            const DocumentTable t = table;
            ds->onNewRecord = [this, t](db::DataSet &h) { dm->AssignLineNo(t, h); };
            ds->beforePost = [this, t](db::DataSet &h) { dm->NumberDocument(t, h); };
        }
    }
    void TearDown() override
    {
        test::entered().leave();
        dm.reset();
        QDir::setCurrent(oldDir);
        resetGlobals();
    }
    static void resetGlobals()
    {
        test::entered().leave();
        gLedgerRefNo = 0;
    }

    std::vector<std::pair<DocumentTable, db::Table *>> headers()
    {
        using D = DocumentTable;
        return {{D::Sales, &dm->taSales}, {D::Purchases, &dm->taPurchases},
            {D::Local, &dm->taLocal}, {D::Cashbook, &dm->taCashbook},
            {D::Journals, &dm->taJournals}, {D::Trans, &dm->taTrans}, {D::Issues, &dm->taIssues},
            {D::Requisitions, &dm->taRequisition}, {D::Green, &dm->taGreen}};
    }

    // Inserts and posts a header of the type; returns it standing on the posted row.
    db::Table &post(db::Table &header, const QString &type, const QString &comment = {})
    {
        test::enterType(type);
        header.append();
        if (!comment.isEmpty())
            header.fieldByName(u"COMMENTS")->setValue(comment);
        if (header.findField(u"TRANSTYPE"))
            header.fieldByName(u"TRANSTYPE")->setValue(type);
        header.post();
        return header;
    }

    // The counter row as it stands in the file.
    qint64 counter(const QString &table, const QString &field)
    {
        db::Table t(&dm->dbRivex, table);
        t.open();
        return t.fieldByName(field)->asInteger();
    }
    void setCounter(const QString &table, const QString &field, qint64 value)
    {
        db::Table t(&dm->dbRivex, table);
        t.open();
        t.edit();
        t.fieldByName(field)->setValue(value);
        t.post();
    }

    QTemporaryDir tmp;
    QString oldDir;
    std::unique_ptr<TdmRivex> dm;
};

QString str(db::DataSet &ds, const char16_t *field)
{
    return ds.fieldByName(field)->asString();
}

TEST_F(NumberingTest, TwoInvoicesInARowTakeConsecutiveNumbers)
{
    test::enterTitle("Invoice");
    post(dm->taSales, "INV");
    const qint64 firstLine = dm->taSales.fieldByName(u"LINENO")->asInteger();
    EXPECT_EQ(str(dm->taSales, u"TRANSNO"), "1");
    EXPECT_EQ(str(dm->taSales, u"REF_NO"), "1");
    EXPECT_EQ(dm->NewKeyFieldName, "NewINV");
    post(dm->taSales, "INV");
    EXPECT_EQ(str(dm->taSales, u"TRANSNO"), "2");
    EXPECT_EQ(str(dm->taSales, u"REF_NO"), "2");
    EXPECT_EQ(gLedgerRefNo, 2);
    EXPECT_EQ(dm->taSales.fieldByName(u"LINENO")->asInteger(), firstLine + 1);
    EXPECT_EQ(counter("RvNextInv", "NewKey"), 3);
    EXPECT_EQ(counter("RvLineno", "NewInv"), firstLine + 2);
    // Every counter is closed again after its number is drawn.
    EXPECT_FALSE(dm->taNextInv.active());
    EXPECT_FALSE(dm->taNextGrlNo.active());
    EXPECT_FALSE(dm->taLineno.active());
}

using D = DocumentTable;

// Each header table and type against the counter field its visible number comes from.
struct CounterCase
{
    D table;
    db::Table TdmRivex::*component;
    const char *type;
    bool pos;
    const char *module;
    const char *counterTable;
    const char *field;
    const char *numberField;
};
const CounterCase counterCases[] = {
    {D::Sales, &TdmRivex::taSales, "INV", false, "IN", "RvNextInv", "NewKey", "TRANSNO"},
    {D::Sales, &TdmRivex::taSales, "CSL", true, "IN", "RvNextCsl", "NewKey3", "TRANSNO"},
    {D::Sales, &TdmRivex::taSales, "CSL", false, "IN", "RvNextCsl", "NewKey", "TRANSNO"},
    {D::Sales, &TdmRivex::taSales, "CRN", false, "IN", "RvNextCrn", "NewKey", "TRANSNO"},
    {D::Sales, &TdmRivex::taSales, "JRN", false, "IN", "RvNextJrn", "NewKey", "TRANSNO"},
    {D::Sales, &TdmRivex::taSales, "RCT", false, "IN", "RvNextRct", "NewKey", "TRANSNO"},
    {D::Purchases, &TdmRivex::taPurchases, "JRV", false, "IN", "RvNextJrn", "NewKey", "TRANSNO"},
    {D::Local, &TdmRivex::taLocal, "SOP", false, "IN", "RvNextOrd", "NewKey", "TRANSNO"},
    {D::Local, &TdmRivex::taLocal, "POP", false, "IN", "RvNextOrd", "NewKey1", "TRANSNO"},
    {D::Local, &TdmRivex::taLocal, "DNO", false, "IN", "RvNextDel", "NewKey", "TRANSNO"},
    {D::Local, &TdmRivex::taLocal, "TRN", false, "IN", "RvNextIss", "NewKey1", "TRANSNO"},
    {D::Local, &TdmRivex::taLocal, "ISS", false, "IN", "RvNextIss", "NewKey", "TRANSNO"},
    {D::Local, &TdmRivex::taLocal, "GRA", false, "IN", "RvNextIss", "NewKey2", "TRANSNO"},
    {D::Cashbook, &TdmRivex::taCashbook, "RCT", false, "CB", "RvNextRct", "NewKey", "TRANSNO"},
    {D::Journals, &TdmRivex::taJournals, "JRN", false, "IN", "RvNextGJrn", "NewKey", "TRANSNO"},
    {D::Trans, &TdmRivex::taTrans, "GRA", false, "IN", "RvNextGrn", "NewKey", "TransNo"},
    {D::Trans, &TdmRivex::taTrans, "ISS", false, "IN", "RvNextIss", "NewKey", "TransNo"},
    {D::Trans, &TdmRivex::taTrans, "ADJ", false, "IN", "RvNextAdj", "NewKey", "TransNo"},
    {D::Issues, &TdmRivex::taIssues, "ISS", false, "IN", "RvNextIss", "NewKey", "IssueNo"},
    {D::Green, &TdmRivex::taGreen, "GLF", false, "IN", "RvNextInv", "NewKey6", "Transno"},
};

TEST_F(NumberingTest, EachTypeDrawsFromItsOwnCounter)
{
    qint64 start = 100;
    for (const CounterCase &c : counterCases) {
        SCOPED_TRACE(std::string(c.counterTable) + "." + c.field + " for " + c.type);
        start += 10;
        setCounter(c.counterTable, c.field, start);
        test::enterTill(c.pos);
        test::enterModule(c.module);
        db::Table &header = post((*dm).*c.component, c.type);
        EXPECT_EQ(header.fieldByName(QString(c.numberField))->asString(), QString::number(start));
        EXPECT_EQ(counter(c.counterTable, c.field), start + 1);
    }
}

// Whatever a series' counter is set back to, its next document takes a number no document of its
// type holds, and the counter then stands past it: each counter of the table above is set back
// to the same number before each of three documents.
TEST_F(NumberingTest, ACounterSetBackNeverGivesANumberItsDocumentsHold)
{
    qint64 start = 100;
    for (const CounterCase &c : counterCases) {
        // Cash sales step over what any series holds: their own test.
        if (QByteArray(c.type) == "CSL")
            continue;
        SCOPED_TRACE(std::string(c.counterTable) + "." + c.field + " for " + c.type);
        start += 10;
        test::enterTill(c.pos);
        test::enterModule(c.module);
        QStringList numbers;
        for (qint64 setTo : {start, start, start}) {
            setCounter(c.counterTable, c.field, setTo);
            db::Table &header = post((*dm).*c.component, c.type);
            numbers << header.fieldByName(QString(c.numberField))->asString();
        }
        EXPECT_EQ(numbers,
            QStringList(
                {QString::number(start), QString::number(start + 1), QString::number(start + 2)}));
        EXPECT_EQ(counter(c.counterTable, c.field), start + 3);
    }
}

TEST_F(NumberingTest, TypedNumbersOwnLineNumberAndTheCallersNumber)
{
    test::enterTitle("Supplier Payment");
    test::enterModule("IN");
    test::enterNumber("CHQ77");
    post(dm->taPurchases, "PMT", "Rent");
    EXPECT_EQ(str(dm->taPurchases, u"TRANSNO"), "CHQ77");
    EXPECT_EQ(str(dm->taPurchases, u"COMMENTS"), "Rent Supplier Payment No : CHQ77");

    test::enterTitle("Goods Received");
    test::enterNumber("SUP-9");
    post(dm->taPurchases, "GRN", "old text");
    EXPECT_EQ(str(dm->taPurchases, u"TRANSNO"), "SUP-9");
    EXPECT_EQ(str(dm->taPurchases, u"COMMENTS"), "Goods Received No : SUP-9");

    // At the till a goods-received document keeps the number its window put on the row.
    test::enterTill(true);
    test::enterType("GRN");
    dm->taPurchases.append();
    dm->taPurchases.fieldByName(u"TRANSNO")->setValue("TILL-5");
    dm->taPurchases.post();
    EXPECT_EQ(str(dm->taPurchases, u"TRANSNO"), "TILL-5");
    EXPECT_EQ(str(dm->taPurchases, u"COMMENTS"), "Goods Received No : TILL-5");
    test::enterTill(false);

    // A cash-book journal is numbered by its own line number.
    test::enterModule("CB");
    test::enterTitle("Cash Book Journal");
    post(dm->taCashbook, "JRN");
    const QString lineNo = str(dm->taCashbook, u"LINENO");
    EXPECT_FALSE(lineNo.isEmpty());
    EXPECT_EQ(str(dm->taCashbook, u"TRANSNO"), lineNo);

    // Outside module "CB" a cash-book row is not numbered at all.
    test::enterModule("IN");
    const qint64 refs = counter("RvNextGrlNo", "NewKey");
    test::enterType("RCT");
    dm->taCashbook.append();
    dm->taCashbook.fieldByName(u"TRANSNO")->setValue("R-1");
    dm->taCashbook.post();
    EXPECT_EQ(str(dm->taCashbook, u"TRANSNO"), "R-1");
    EXPECT_EQ(counter("RvNextGrlNo", "NewKey"), refs);
}

TEST_F(NumberingTest, CommentsFollowTheirTablesFormat)
{
    struct Case
    {
        DocumentTable table;
        db::Table TdmRivex::*component;
        const char *type;
        const char *comment;
        const char *expected; // %1 stands for the number drawn
    };
    using D = DocumentTable;
    const Case cases[] = {
        // Sales: the comment loses its outer blanks; one blank before the title.
        {D::Sales, &TdmRivex::taSales, "CSL", "  Thanks  ", "Thanks Cash Sale (POS) No : %1"},
        {D::Sales, &TdmRivex::taSales, "CSL", "", " Cash Sale (POS) No : %1"},
        // Others append to the comment as it is.
        {D::Journals, &TdmRivex::taJournals, "JRN", " Accruals ",
            " Accruals  Cash Sale (POS) No : %1"},
        {D::Trans, &TdmRivex::taTrans, "ADJ", "Count", "Count Cash Sale (POS) No : %1"},
        // Orders and local documents replace it.
        {D::Local, &TdmRivex::taLocal, "SOP", "gone", "Cash Sale (POS) No : %1"},
    };
    test::enterTitle("Cash Sale (POS)");
    test::enterModule("IN");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        db::Table &header = post((*dm).*c.component, c.type, c.comment);
        const QString number
            = header.fieldByName(c.table == D::Trans ? u"TransNo" : u"TRANSNO")->asString();
        EXPECT_EQ(str(header, u"COMMENTS"), QString(c.expected).arg(number));
    }
    // A journal's comment is cut to its field's 50 characters.
    post(dm->taJournals, "JRN", QString(45, 'x'));
    EXPECT_EQ(str(dm->taJournals, u"COMMENTS"), QString(45, 'x') + " Cash");
}

TEST_F(NumberingTest, TheLedgerReferenceIsThirtyTwoBitsAndTheLocalDocumentCarriesTheLastOne)
{
    test::enterTitle("Invoice");
    setCounter("RvNextGrlNo", "NewKey", 40000);
    post(dm->taSales, "INV");
    EXPECT_EQ(gLedgerRefNo, 40000);
    EXPECT_EQ(str(dm->taSales, u"REF_NO"), "40000");

    setCounter("RvNextGrlNo", "NewKey", std::numeric_limits<qint32>::max());
    post(dm->taJournals, "JRN");
    EXPECT_EQ(str(dm->taJournals, u"REF"), "2147483647");

    // An order draws no reference of its own.
    post(dm->taLocal, "SOP");
    EXPECT_EQ(counter("RvNextGrlNo", "NewKey"), qint64(std::numeric_limits<qint32>::max()) + 1);
    EXPECT_EQ(str(dm->taLocal, u"REF_NO"), "2147483647");

    // A counter past the 32-bit range refuses rather than wrap.
    test::enterType("INV");
    dm->taSales.append();
    EXPECT_THROW(dm->taSales.post(), db::Error);
    dm->taSales.cancel();
}

TEST_F(NumberingTest, ATillCashSaleUsesTheStationsCategory)
{
    test::enterTill(true);
    test::enterTitle("Cash Sale (POS)");
    post(dm->taSales, "CSL");
    post(dm->taSales, "CSL");
    EXPECT_EQ(str(dm->taSales, u"TRANSNO"), "2");
    EXPECT_EQ(counter("RvNextCsl", "NewKey3"), 3);
    EXPECT_EQ(counter("RvNextCsl", "NewKey"), 1);
    // The back office's series reaches numbers the till's holds: it goes on past them.
    test::enterTill(false);
    post(dm->taSales, "CSL");
    EXPECT_EQ(str(dm->taSales, u"TRANSNO"), "3");
    EXPECT_EQ(counter("RvNextCsl", "NewKey"), 4);
    EXPECT_EQ(counter("RvNextCsl", "NewKey3"), 3);
}

// Tills of different categories, the back office and a counter set back in the company setup:
// each series draws its own numbers, and a number another cash sale holds is never given again.
TEST_F(NumberingTest, ACashSaleNeverTakesANumberAnotherHolds)
{
    test::enterTitle("Cash Sale (POS)");
    const struct
    {
        int category; // the station's, 0 for the back office
        qint64 setBack; // the series' next number set to this first, 0 to leave it
        const char *number;
    } steps[] = {{3, 0, "1"}, {3, 0, "2"}, {1, 0, "3"}, {3, 0, "4"}, {0, 0, "5"}, {1, 0, "6"},
        {1, 2, "7"}, {2, 0, "8"}, {3, 9, "9"}, {3, 0, "10"}};
    QStringList numbers;
    for (const auto &step : steps) {
        SCOPED_TRACE(testing::Message() << step.category << " " << step.number);
        test::enterTill(step.category != 0);
        const QString field
            = step.category ? QStringLiteral("NewKey%1").arg(step.category) : "NewKey";
        if (step.category != 0) {
            dm->taLastno.edit();
            dm->taLastno.fieldByName(u"CSLCAT")->setValue(step.category);
            dm->taLastno.post();
        }
        if (step.setBack)
            setCounter("RvNextCsl", field, step.setBack);
        post(dm->taSales, "CSL");
        EXPECT_EQ(str(dm->taSales, u"TRANSNO"), step.number);
        EXPECT_EQ(counter("RvNextCsl", field), QString(step.number).toLongLong() + 1);
        numbers << str(dm->taSales, u"TRANSNO");
    }
    db::Query held(&dm->dbRivex);
    held.setSql("Select Count(Distinct TRANSNO) As N From RvSales Where TRANSTYPE = 'CSL'");
    held.open();
    EXPECT_EQ(held.fieldByName(u"N")->asInteger(), numbers.size());
}

// A station category without a counter field: the engine's field-not-found error, no header
// written and no number consumed.
TEST_F(NumberingTest, AMissingCounterFieldPostsNothing)
{
    test::enterTill(true);
    test::enterTitle("Cash Sale (POS)");
    for (int category : {0, 11, -1}) {
        SCOPED_TRACE(category);
        dm->taLastno.edit();
        dm->taLastno.fieldByName(u"CSLCAT")->setValue(category);
        dm->taLastno.post();
        const int before = dm->taSales.recordCount();
        test::enterType("CSL");
        dm->taSales.append();
        try {
            dm->taSales.post();
            ADD_FAILURE() << "posted";
        } catch (const db::Error &e) {
            EXPECT_TRUE(e.message().contains("Field not found")) << e.what();
            EXPECT_TRUE(e.message().contains(QString("NewKey%1").arg(category))) << e.what();
        }
        dm->taSales.cancel();
        EXPECT_EQ(dm->taSales.recordCount(), before);
        EXPECT_EQ(counter("RvNextGrlNo", "NewKey"), 1);
        EXPECT_EQ(counter("RvNextCsl", "NewKey"), 1);
        EXPECT_FALSE(dm->taNextCsl.active());
    }
    // A type without a line-number field refuses the new row itself.
    test::enterType("XYZ");
    EXPECT_THROW(dm->taSales.append(), db::Error);
    EXPECT_EQ(dm->taSales.state(), db::DataSetState::Browse);
    EXPECT_FALSE(dm->taLineno.active());
}

TEST_F(NumberingTest, AReceiptCounterIsSharedByTheSalesAndCashBookReceipts)
{
    test::enterTitle("Receipt");
    test::enterModule("CB");
    post(dm->taCashbook, "RCT");
    EXPECT_EQ(str(dm->taCashbook, u"TRANSNO"), "1");
    test::enterModule("IN");
    test::enterTill(true);
    test::enterTitle("POS Auto Receipt ");
    post(dm->taSales, "RCT");
    EXPECT_EQ(str(dm->taSales, u"TRANSNO"), "2");
    test::enterModule("CB");
    test::enterTill(false);
    post(dm->taCashbook, "RCT");
    EXPECT_EQ(str(dm->taCashbook, u"TRANSNO"), "3");
    // Each drew its own ledger reference.
    EXPECT_EQ(counter("RvNextGrlNo", "NewKey"), 4);
}

TEST_F(NumberingTest, APostedHeaderPostedAgainKeepsItsNumbers)
{
    using D = DocumentTable;
    test::enterTitle("Invoice");
    post(dm->taSales, "INV", "First");
    const QString number = str(dm->taSales, u"TRANSNO");
    const QString ref = str(dm->taSales, u"REF_NO");
    const QString lineNo = str(dm->taSales, u"LINENO");
    const QString comment = str(dm->taSales, u"COMMENTS");
    EXPECT_EQ(comment, "First Invoice No : 1");

    gLedgerRefNo = 0;
    dm->taSales.edit();
    dm->taSales.fieldByName(u"CUSTNO")->setValue("C1");
    dm->taSales.post();
    EXPECT_EQ(str(dm->taSales, u"TRANSNO"), number);
    EXPECT_EQ(str(dm->taSales, u"REF_NO"), ref);
    EXPECT_EQ(str(dm->taSales, u"LINENO"), lineNo);
    EXPECT_EQ(str(dm->taSales, u"COMMENTS"), comment);
    EXPECT_EQ(str(dm->taSales, u"CUSTNO"), "C1");
    // The postings that follow see the document's own reference.
    EXPECT_EQ(gLedgerRefNo, ref.toInt());
    EXPECT_EQ(counter("RvNextInv", "NewKey"), 2);
    EXPECT_EQ(counter("RvNextGrlNo", "NewKey"), 2);

    // Called directly on a posted header, numbering draws nothing and says so.
    dm->taSales.edit();
    EXPECT_FALSE(dm->NumberDocument(D::Sales, dm->taSales));
    dm->taSales.cancel();

    // A new row keeps no number its caller put there: the counter replaces it.
    test::enterType("INV");
    dm->taSales.append();
    dm->taSales.fieldByName(u"TRANSNO")->setValue("99");
    dm->taSales.post();
    EXPECT_EQ(str(dm->taSales, u"TRANSNO"), "2");
}

// Inside the till sale's transaction the numbers are drawn with the sale: a rollback gives them
// back, a commit keeps them.
TEST_F(NumberingTest, NumbersDrawnInsideATransactionGoWithIt)
{
    test::enterTill(true);
    test::enterTitle("Cash Sale (POS)");
    const qint64 lines = counter("RvLineno", "NewCsl");
    dm->dbRivex.startTransaction();
    post(dm->taSales, "CSL");
    EXPECT_EQ(str(dm->taSales, u"TRANSNO"), "1");
    dm->dbRivex.rollback();
    EXPECT_EQ(counter("RvNextCsl", "NewKey3"), 1);
    EXPECT_EQ(counter("RvNextGrlNo", "NewKey"), 1);
    EXPECT_EQ(counter("RvLineno", "NewCsl"), lines);
    EXPECT_EQ(dm->taSales.recordCount(), 0);

    dm->dbRivex.startTransaction();
    post(dm->taSales, "CSL");
    dm->dbRivex.commit();
    EXPECT_EQ(str(dm->taSales, u"TRANSNO"), "1");
    EXPECT_EQ(counter("RvNextCsl", "NewKey3"), 2);
}

// Two workstations on one data directory never draw the same number.
TEST_F(NumberingTest, TwoWorkstationsDrawDistinctNumbers)
{
    TdmRivex other;
    other.DataModuleCreate();
    QStringList drawn;
    for (int i = 0; i < 3; ++i) {
        drawn << QString::number(dm->DrawCounter(dm->taNextInv, "NewKey"));
        drawn << QString::number(other.DrawCounter(other.taNextInv, "NewKey"));
    }
    EXPECT_EQ(drawn, QStringList({"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(dm->NewLineNo("INV"), 1);
    EXPECT_EQ(other.NewLineNo("inv"), 2);
}

TEST_F(NumberingTest, JournalsAndGreenLeafTakeTheirOwnLineNumberSeries)
{
    test::enterType("CSL");
    setCounter("RvLineno", "NewJrn", 70);
    setCounter("RvLineno", "NewTrn", 90);
    dm->taJournals.append();
    EXPECT_EQ(dm->taJournals.fieldByName(u"LINENO")->asInteger(), 70);
    EXPECT_EQ(dm->NewKeyFieldName, "NewJRN");
    dm->taJournals.cancel();
    dm->taGreen.append();
    EXPECT_EQ(dm->taGreen.fieldByName(u"Lineno")->asInteger(), 90);
    dm->taGreen.cancel();
    EXPECT_EQ(counter("RvLineno", "NewCsl"), 1);
    // A row that already has its line number keeps it.
    dm->taSales.append();
    const qint64 lineNo = dm->taSales.fieldByName(u"LINENO")->asInteger();
    dm->AssignLineNo(DocumentTable::Sales, dm->taSales);
    EXPECT_EQ(dm->taSales.fieldByName(u"LINENO")->asInteger(), lineNo);
    dm->taSales.cancel();
}

} // namespace
