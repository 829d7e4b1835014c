#include "data/Data.h"
#include "data/LineValues.h"
#include "data/Schema.h"
#include "data/StartingRows.h"
#include "data/VarGlobal.h"
#include "platform/db/DbFixture.h"
#include "platform/db/Error.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbFormat.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/EnteredDocument.h"

#include "support/LedgerAccountsRow.h"
#include "support/StationRow.h"
#include <optional>

namespace {

// A data directory and a station working directory, the data module created on them.
class DataTest : public test::DbFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        dataDir = tmp.path() + "/data";
        stationDir = tmp.path() + "/station";
        QDir().mkpath(dataDir);
        QDir().mkpath(stationDir);
        test::writeClientConfig(tmp.path(), dataDir);
        oldDir = QDir::currentPath();
        QDir::setCurrent(stationDir);
        dm = std::make_unique<TdmRivex>();
        test::entered().bind(*dm);
    }
    void TearDown() override
    {
        test::entered().leave();
        dm.reset();
        QDir::setCurrent(oldDir);
    }

    QString stationDir, oldDir;
    std::unique_ptr<TdmRivex> dm;
};

TEST_F(DataTest, OpensAFreshDataDirectoryInItsFixedOrder)
{
    std::vector<QString> opened;
    for (db::Table *t : dm->openOrder())
        t->afterOpen = [&opened](db::DataSet &ds) { opened.push_back(ds.name); };
    dm->DataModuleCreate();
    ASSERT_EQ(opened.size(), 74u);
    EXPECT_EQ(opened.front(), "taAccCharts");
    EXPECT_EQ(opened[26], "taLastno");
    EXPECT_EQ(opened.back(), "taSerialno");
    EXPECT_FALSE(dm->taNextIss.active());
    EXPECT_FALSE(dm->taLineno.active());
    if (test::onServer()) {
        // The tables are the server's; files (exchange, price lists) go to the working directory.
        EXPECT_FALSE(QFile::exists(dataDir + "/rivex.db"));
        EXPECT_EQ(dm->dbRivex.directory(), QDir(stationDir).absolutePath());
    } else {
        // The station row lies in the working directory, everything else in the data directory.
        EXPECT_TRUE(QFile::exists(stationDir + "/station.db"));
        EXPECT_TRUE(QFile::exists(dataDir + "/rivex.db"));
        EXPECT_EQ(dm->dbRivex.directory(), QDir(dataDir).absolutePath());
    }
    dm->CloseFiles();
    for (db::Table *t : dm->openOrder())
        EXPECT_FALSE(t->active()) << t->name.toStdString();
}

// Stored money shows as money in every control and grid that shows the field; rates with their
// sign; other numbers as they are.
TEST_F(DataTest, StoredMoneyShowsAsMoney)
{
    struct Case
    {
        db::Table &table;
        const char *field;
        double value;
        const char *shown;
    };
    const Case cases[] = {
        {dm->taSales, "TRANSNET", 512.931034482759, "512.93"},
        {dm->taPurchases, "TRANSVAT", 1234567.891, "1,234,567.89"},
        {dm->taLocal, "TRNSAMOUNT", -70.5, "-70.50"},
        {dm->taItems, "AMOUNTINCL", 5, "5.00"},
        {dm->taGrlLine, "TRANSAMOUNT", 0.005, "0.01"},
        {dm->taStocks, "UNIT_PRICE", 47.4137931034483, "47.41"},
        {dm->taStocks, "MARKUP", 25, "25.00%"},
        {dm->taClients, "CURR_BAL", 1000, "1,000.00"},
        {dm->taAccCharts, "BUDGET_12", 99.999, "100.00"},
        {dm->taSystemId, "VATA", 16, "16.00%"},
        {dm->taPayout, "Amount", 3, "3.00"},
        {dm->taOrders, "DISC", 2.5, "2.50"},
        {dm->taItems, "QUANTITY", 2.5, "2.50"},
        {dm->taOrders, "QUANTITY", 1200, "1,200.00"},
    };
    for (const Case &c : cases) {
        const db::Field &f = *c.table.fieldByName(QString::fromLatin1(c.field));
        EXPECT_EQ(ui::formatFloat(c.value, f.displayFormat), c.shown)
            << c.table.name.toStdString() << "." << c.field;
    }
}

// Each component against the table it opens: every stored field is declared, its order and
// link are what it was given, and every lookup names fields that exist on both sides.
TEST_F(DataTest, EveryComponentHasItsFieldsIndexAndLinks)
{
    dm->DataModuleCreate();
    struct Expect
    {
        const char *component, *order, *master, *link;
    };
    const Expect expected[] = {
        {"taItems", "IDXITEMS_LINENO_TRANSTYPE", "dsSales", "LINENO;TRANSTYPE"},
        {"taGjournal", "IDXGLINENO", "dsJournals", "LINENO"},
        {"taHeader", "PRIMARY", "dsSales", "TRANSTYPE;TRANSNO;LINENO"},
        {"taBudgets", "PRIMARY", "dsDepartments", "CODE"},
        {"taBarcodes", "PROD_CODE", "dsStocks", "PROD_CODE"},
        {"taGLeafs", "LINENO", "dsGreen", "Lineno"},
        {"taSales", "IDXLINENO_TYPE_TRANSNO", "", ""},
        {"taRvLogFile", "", "", ""},
    };
    for (const Expect &e : expected) {
        db::Table *t = dm->component(e.component);
        ASSERT_NE(t, nullptr) << e.component;
        EXPECT_EQ(t->indexName(), e.order) << e.component;
        EXPECT_EQ(t->masterSource(), *e.master ? dm->dataSource(e.master) : nullptr);
        EXPECT_EQ(t->masterFields(), e.link) << e.component;
    }
    EXPECT_EQ(dm->taTrans.indexFields(), QStringList({"LineNo", "TransType"}));
    EXPECT_EQ(&dm->dsGJournal, dm->dataSource("dsGjournal"));
    for (db::Table *t : dm->openOrder()) {
        const db::TableDef *def = data::findTable(t->tableName());
        ASSERT_NE(def, nullptr) << t->name.toStdString();
        for (const db::FieldDef &f : def->fields)
            EXPECT_NE(t->findField(f.name), nullptr)
                << t->name.toStdString() << "." << f.name.toStdString();
        for (db::Field *f : t->fields()) {
            if (f->kind() != db::Field::Kind::Lookup)
                continue;
            for (const QString &k : f->keyFields.split(';'))
                EXPECT_NE(t->findField(k), nullptr) << f->fieldName().toStdString();
            auto *target = static_cast<db::Table *>(f->lookupDataSet);
            const db::TableDef *tdef = data::findTable(target->tableName());
            EXPECT_NE(tdef->field(f->lookupResultField), nullptr)
                << t->name.toStdString() << "." << f->fieldName().toStdString();
            for (const QString &k : f->lookupKeyFields.split(';'))
                EXPECT_NE(tdef->field(k), nullptr) << f->fieldName().toStdString();
        }
    }
}

TEST_F(DataTest, LinesFollowTheirHeaderAndLookupsFillIn)
{
    dm->DataModuleCreate();
    dm->taClients.appendRecord({"C1", "Alpha Stores"});
    test::enterType("INV"); // new headers draw their line number by their type
    for (int line : {7, 8}) {
        dm->taSales.append();
        dm->taSales.fieldByName(u"TRANSTYPE")->setValue("INV");
        dm->taSales.fieldByName(u"LINENO")->setValue(line);
        dm->taSales.fieldByName(u"CUSTNO")->setValue("C1");
        // Lines are entered while their header is being inserted, not booked before it is.
        for (int n = 0; n < line - 6; ++n) {
            dm->taItems.append();
            dm->taItems.fieldByName(u"PROD_CODE")->setValue(QString("P%1").arg(n));
            dm->taItems.post();
        }
        dm->taSales.post();
    }
    EXPECT_EQ(dm->taSales.fieldByName(u"CustName")->asString(), "Alpha Stores");
    EXPECT_EQ(dm->taItems.recordCount(), 2);
    dm->taSales.first();
    EXPECT_EQ(dm->taItems.recordCount(), 1);
    EXPECT_EQ(dm->taItems.fieldByName(u"LINENO")->asInteger(), 7);
}

// A header begun where no window enters a document draws no series: it is refused in words and
// nothing is made; once a document is entered, the same insert numbers its row.
TEST_F(DataTest, AHeaderBegunWithNoDocumentEnteredIsRefusedInWords)
{
    dm->DataModuleCreate();
    test::entered().leave();
    try {
        dm->taSales.append();
        ADD_FAILURE() << "a header was begun with no document entered";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.message(), "No document is being entered");
    }
    if (dm->taSales.state() != db::DataSetState::Browse)
        dm->taSales.cancel();
    EXPECT_TRUE(dm->taSales.isEmpty());
    test::entered().bind(*dm);
    test::enterType("INV");
    dm->taSales.append();
    EXPECT_GT(dm->taSales.fieldByName(u"LINENO")->asInteger(), 0);
    dm->taSales.cancel();
}

// Windows give up their entries in any order; the newest still held is current, and an entry
// held past the data module's end (a window destroyed after it at exit) lets it go untouched.
TEST_F(DataTest, EntriesEndInAnyOrderAndMayOutliveTheDataModule)
{
    test::entered().leave();
    std::optional<DocumentEntry> journal, invoice;
    journal.emplace(*dm, test::officeDocument("JRN", "Manual G/Ledger Journal"));
    invoice.emplace(*dm, test::officeDocument("INV", "Debtors Invoice"));
    EXPECT_EQ(dm->Posting().transType, "INV");
    journal.reset();
    EXPECT_EQ(dm->Posting().transType, "INV");
    journal.emplace(*dm, test::officeDocument("JRN", "Manual G/Ledger Journal"));
    EXPECT_EQ(dm->Posting().transType, "JRN");
    journal.reset();
    EXPECT_EQ(dm->Posting().transType, "INV");
    dm.reset();
    invoice.reset();
}

TEST_F(DataTest, CountersAreDrawnAndTheirTableClosedAgain)
{
    dm->DataModuleCreate();
    EXPECT_TRUE(dm->taNextInv.active());
    EXPECT_EQ(dm->DrawCounter(dm->taNextInv, "NewKey"), 1);
    EXPECT_FALSE(dm->taNextInv.active());
    EXPECT_EQ(dm->DrawCounter(dm->taNextInv, "NewKey"), 2);
    EXPECT_EQ(dm->DrawCounter(dm->taLineno, "NewCsl"), 1);
    EXPECT_FALSE(dm->taLineno.active());
    EXPECT_THROW(dm->DrawCounter(dm->taNextInv, "NoSuchKey"), db::Error);
    EXPECT_FALSE(dm->taNextInv.active());
}

TEST_F(DataTest, ACounterTableOpenedExclusivelyRefusesTheDraw)
{
    dm->DataModuleCreate();
    EXPECT_EQ(dm->DrawCounter(dm->taNextInv, "NewKey"), 1);
    db::Table holder(&dm->dbRivex);
    holder.setTableName("RvNextInv.ADT");
    holder.setExclusive(true);
    holder.open();
    EXPECT_THROW(dm->DrawCounter(dm->taNextInv, "NewKey"), db::Error);
    EXPECT_FALSE(dm->taNextInv.active());
    holder.close();
    // The refused draw took no number; the table is free again.
    EXPECT_EQ(dm->DrawCounter(dm->taNextInv, "NewKey"), 2);
}

TEST_F(DataTest, AMissingTableStopsTheOpeningThere)
{
    dm->DataModuleCreate();
    dm->CloseFiles();
    dm->dbRivex.database().dropTable("RvDrops");
    EXPECT_THROW(dm->Openfiles(), db::Error);
    EXPECT_TRUE(dm->taEmployees.active() == false);
    EXPECT_TRUE(dm->taDepMethods.active());
    EXPECT_FALSE(dm->taDrops.active());
}

TEST_F(DataTest, AWrongTablePasswordFailsAtCreation)
{
    SKIP_ON_SERVER("the table password is the data files' key; a server checks its own login");
    dm->DataModuleCreate();
    test::entered().leave();
    dm.reset();
    test::writeClientConfig(tmp.path(), dataDir, "NOPE1");
    TdmRivex other;
    EXPECT_THROW(other.DataModuleCreate(), db::Error);
}

TEST_F(DataTest, APostedProductStaysCurrentUnderTheWarehouseFilter)
{
    dm->DataModuleCreate();
    for (const char *code : {"A", "B", "C"})
        dm->taStocks.appendRecord({code, "0001"});
    dm->taStocks.appendRecord({"B", "0002"});
    dm->taStocks.setFilter(db::Filter::eq("WHOUSE", "0001"));
    dm->taStocks.setFiltered(true);
    ASSERT_TRUE(dm->taStocks.locate("WHOUSE;PROD_CODE", {"0001", "B"}));
    dm->taStocks.edit();
    dm->taStocks.fieldByName(u"PROD_NAME")->setValue("Bread");
    dm->taStocks.post();
    EXPECT_EQ(dm->taStocks.fieldByName(u"PROD_CODE")->asString(), "B");
    EXPECT_EQ(dm->taStocks.fieldByName(u"WHOUSE")->asString(), "0001");
    EXPECT_EQ(dm->taStocks.recordCount(), 3);
}

// ---- Line values and document totals -----------------------------------------------------

// The data module open on a fresh data directory, the document variables of a back-office
// invoice, and helpers that add headers and lines.
// The data file became unreadable while the program ran. Closing the data module, as the
// program does when it ends, never throws: every table closes and the failure is told once.
TEST_F(DataTest, ClosingOnAnUnreadableFileTellsItOnceAndNeverThrows)
{
    SKIP_ON_SERVER("a damaged data file");
    dm->DataModuleCreate();
    // A stock document on file, current: its lines follow it as it closes.
    test::enterType("ADJ");
    dm->taTrans.append();
    dm->taTrans.fieldByName(u"TRANSTYPE")->setValue("ADJ");
    dm->taTrans.fieldByName(u"LINENO")->setValue(7);
    dm->taTrans.post();
    ASSERT_TRUE(dm->taTransItems.active());
    {
        QFile file(dataDir + "/rivex.db");
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.write(QByteArray(8192, 'Z'));
    }
    auto scripted = std::make_unique<ui::ScriptedDialogs>();
    ui::ScriptedDialogs *dialogs = scripted.get();
    auto previous = ui::Application::instance()->setDialogs(std::move(scripted));
    std::vector<db::Table *> tables = dm->openOrder();
    EXPECT_NO_THROW(dm->DataModuleDestroy());
    for (db::Table *t : tables)
        EXPECT_FALSE(t->active()) << t->name.toStdString();
    test::entered().leave();
    EXPECT_NO_THROW(dm.reset());
    EXPECT_EQ(dialogs->messages().size(), 1) << dialogs->messages().join('\n').toStdString();
    EXPECT_TRUE(dialogs->lastMessage().contains("not a database"))
        << dialogs->lastMessage().toStdString();
    ui::Application::instance()->setDialogs(std::move(previous));
}

class LineTotalsTest : public DataTest
{
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        dm->DataModuleCreate();
        // A shop as its first start makes it: its chart holds every account a posting books to.
        data::WriteStartingRows(*dm, "Corner Shop", "OWNER");
        resetGlobals();
        test::enterModule("IN");
        test::enterType("INV");
        gCurrencyCode = "LOC";
    }
    void TearDown() override
    {
        resetGlobals();
        DataTest::TearDown();
    }
    static void resetGlobals()
    {
        test::entered().enter({}); // a new document
        gCurrencyCode.clear();
    }

    // A header of a type and internal line number that lines can still be entered under; its
    // line component then shows its lines. A sales header is started as an entry window starts
    // one, being inserted (stored, it would be posted); the other headers are stored as they
    // stand.
    static void addHeader(db::Table &headers, const QString &type, int lineNo)
    {
        if (headers.tableName().compare(u"RvSales", Qt::CaseInsensitive) == 0) {
            headers.append();
            headers.fieldByName(u"TRANSTYPE")->setValue(type);
            headers.fieldByName(u"LINENO")->setValue(lineNo);
            return;
        }
        db::Table stored(headers.connection(), headers.tableName());
        stored.open();
        stored.append();
        stored.fieldByName(u"TRANSTYPE")->setValue(type);
        stored.fieldByName(u"LINENO")->setValue(lineNo);
        stored.post();
        headers.refresh();
        ASSERT_TRUE(headers.locate("TRANSTYPE;LINENO", {type, lineNo}));
    }
    static void addLine(db::Table &lines, const data::LineInputs &in, double service = 0)
    {
        lines.append();
        lines.fieldByName(u"PROD_CODE")->setValue("P1");
        lines.fieldByName(u"QUANTITY")->setValue(in.quantity);
        lines.fieldByName(u"UNIT_PRICE")->setValue(in.unitPrice);
        lines.fieldByName(u"DISC")->setValue(in.disc);
        lines.fieldByName(u"VAT")->setValue(in.vat);
        lines.fieldByName(u"LEVY")->setValue(in.levy);
        lines.fieldByName(u"SERVICE")->setValue(service);
        lines.post();
    }
    static data::LineValues valuesOf(db::DataSet &line)
    {
        auto f = [&line](const char16_t *name) { return line.fieldByName(name)->asFloat(); };
        return {f(u"GrossValue"), f(u"DiscValue"), f(u"VatValue"), f(u"LevyValue"), f(u"Total")};
    }
    // The totals of the document entered, as its window reads them.
    void expectTotals(const data::LineValues &want, const std::string &label)
    {
        const DocumentTotals got = dm->EnteredTotals();
        EXPECT_NEAR(got.gross, want.gross, 1e-9) << label;
        EXPECT_NEAR(got.discount, want.discount, 1e-9) << label;
        EXPECT_NEAR(got.vat, want.vat, 1e-9) << label;
        EXPECT_NEAR(got.levy, want.levy, 1e-9) << label;
        EXPECT_NEAR(got.net, want.total, 1e-9) << label;
    }

    const data::LineInputs lineA {2, 116, 10, 16, 2}; // 200, 20, 28.8, 3.6, 212.4
    const data::LineInputs lineB {1, 58, 0, 16, 0}; // 50, 0, 8, 0, 58
    const data::LineValues sumAB {250, 20, 36.8, 3.6, 270.4};
};

// Sales, purchase and order lines share the rule: the same inputs give the same five values.
TEST_F(LineTotalsTest, SalesPurchaseAndOrderLinesCarryTheSameValues)
{
    struct Case
    {
        const char *type;
        db::Table &headers, &lines;
    };
    const Case cases[] = {
        {"INV", dm->taSales, dm->taItems},
        {"GRN", dm->taPurchases, dm->taPurItems},
        {"SOP", dm->taLocal, dm->taOrders},
    };
    for (const Case &c : cases) {
        test::enterType(c.type);
        addHeader(c.headers, c.type, 10);
        addLine(c.lines, lineA);
        const data::LineValues v = valuesOf(c.lines);
        EXPECT_NEAR(v.gross, 200, 1e-9) << c.type;
        EXPECT_NEAR(v.discount, 20, 1e-9) << c.type;
        EXPECT_NEAR(v.vat, 28.8, 1e-9) << c.type;
        EXPECT_NEAR(v.levy, 3.6, 1e-9) << c.type;
        EXPECT_NEAR(v.total, 212.4, 1e-9) << c.type;
    }
    EXPECT_EQ(dm->taItems.fieldByName(u"GrossValue")->displayFormat, "###,###,##0.00");
    EXPECT_TRUE(dm->taItems.fieldByName(u"ServiceValue")->isNull());
}

TEST_F(LineTotalsTest, RoundingFollowsTheSwitchAndTheCurrency)
{
    test::setRounding(*dm, true);
    addHeader(dm->taSales, "INV", 10);
    addLine(dm->taItems, {1, 9.99, 0, 16, 0});
    EXPECT_NEAR(dm->taItems.fieldByName(u"GrossValue")->asFloat(), 8.60, 1e-9);
    EXPECT_NEAR(dm->taItems.fieldByName(u"VatValue")->asFloat(), 1.40, 1e-9);
    EXPECT_NEAR(dm->taItems.fieldByName(u"Total")->asFloat(), 10.00, 1e-9);
    // Another currency is off the 0.05 grid, in whole cents still.
    gCurrencyCode = "USD";
    dm->taItems.refresh();
    EXPECT_NEAR(dm->taItems.fieldByName(u"GrossValue")->asFloat(), 8.61, 1e-9);
    EXPECT_NEAR(dm->taItems.fieldByName(u"Total")->asFloat(), 9.99, 1e-9);
}

// A line of quantity 0 has no values at all; neither has a sales line while the posting has
// switched automatic calculation off.
TEST_F(LineTotalsTest, NoValuesWithoutQuantityOrAutomaticCalculation)
{
    addHeader(dm->taSales, "INV", 10);
    addLine(dm->taItems, {0, 116, 10, 16, 2});
    for (const char16_t *name : {u"GrossValue", u"DiscValue", u"VatValue", u"Total"})
        EXPECT_TRUE(dm->taItems.fieldByName(name)->isNull());
    EXPECT_EQ(dm->EnteredTotals().net, 0);
    addLine(dm->taItems, lineA);
    dm->taItems.autoCalcFields = false;
    dm->taItems.refresh();
    EXPECT_TRUE(dm->taItems.fieldByName(u"Total")->isNull());
    dm->taItems.autoCalcFields = true;
    dm->taItems.refresh();
    EXPECT_NEAR(dm->taItems.fieldByName(u"Total")->asFloat(), 212.4, 1e-9);
}

// The lines whose price excludes VAT, the journal account lines and the stock-document lines.
TEST_F(LineTotalsTest, OtherLineComponentsFollowTheirOwnRules)
{
    test::setRounding(*dm, true);
    gCurrencyCode = "USD"; // requisition and issue lines round in every currency
    test::enterType("REQ");
    addHeader(dm->taRequisition, "REQ", 20);
    addLine(dm->taReqItems, {3, 10.02, 0, 0, 0});
    EXPECT_NEAR(dm->taReqItems.fieldByName(u"GrossValue")->asFloat(), 30.05, 1e-9);
    EXPECT_NEAR(dm->taReqItems.fieldByName(u"Total")->asFloat(), 30.05, 1e-9);

    test::enterType("ISS");
    addHeader(dm->taIssues, "ISS", 21);
    addLine(dm->taIssItems, {2, 100, 10, 16, 0}, 5);
    const data::LineValues issue = valuesOf(dm->taIssItems);
    EXPECT_NEAR(issue.gross, 200, 1e-9);
    EXPECT_NEAR(issue.discount, 20, 1e-9);
    EXPECT_NEAR(issue.vat, 28.8, 1e-9);
    EXPECT_NEAR(issue.total, 200, 1e-9);
    EXPECT_EQ(dm->taIssItems.fieldByName(u"OrderQuantity")->asFloat(), 0);
    EXPECT_EQ(dm->taIssItems.fieldByName(u"PendingQuantity")->asFloat(), 3);

    test::enterType("JRN");
    addHeader(dm->taSales, "JRN", 22);
    addLine(dm->taGrlItems, {3, 10.02, 10, 16, 0});
    EXPECT_NEAR(dm->taGrlItems.fieldByName(u"GrossValue")->asFloat(), 30.05, 1e-9);
    EXPECT_NEAR(dm->taGrlItems.fieldByName(u"Total")->asFloat(), 30.05, 1e-9);
    EXPECT_TRUE(dm->taGrlItems.fieldByName(u"VatValue")->isNull());

    test::enterType("ADJ");
    dm->taTrans.append();
    dm->taTrans.fieldByName(u"TransType")->setValue("ADJ");
    dm->taTrans.fieldByName(u"LineNo")->setValue(23);
    dm->taTrans.post();
    addLine(dm->taTransItems, {3, 10.02, 10, 16, 0});
    EXPECT_NEAR(dm->taTransItems.fieldByName(u"Total")->asFloat(), 30.06, 1e-9);
}

// Each document type sums its own line table, only the lines of the current header; the last
// walk that applies stands.
TEST_F(LineTotalsTest, EnteredTotalsSumTheLinesOfTheCurrentDocument)
{
    // Another invoice, posted with its line before this one is started.
    test::setLedgerAccounts(*dm, {{"DEBTORS", "1100"}, {"SALES", "4000"}});
    addHeader(dm->taSales, "INV", 11);
    addLine(dm->taItems, {5, 1000, 0, 0, 0});
    dm->PostDocument(dm->taSales, dm->Posting());
    addHeader(dm->taSales, "INV", 10);
    addLine(dm->taItems, lineA);
    addLine(dm->taItems, lineB);
    resetGlobals();
    test::enterModule("IN");
    test::enterType("INV");
    expectTotals(sumAB, "invoice");

    test::enterType("GRN");
    addHeader(dm->taPurchases, "GRN", 12);
    addLine(dm->taPurItems, lineA);
    addLine(dm->taPurItems, lineB);
    expectTotals(sumAB, "goods received");

    // A sales order walks the invoice's lines (module "IN"), then its own order lines.
    test::enterType("SOP");
    addHeader(dm->taLocal, "SOP", 13);
    addLine(dm->taOrders, lineB);
    expectTotals({50, 0, 8, 0, 58}, "sales order");

    // A goods received advice sums its order lines only as a till document.
    test::enterType("GRA");
    expectTotals(sumAB, "advice, back office");
    test::enterTill(true);
    expectTotals({50, 0, 8, 0, 58}, "advice, till");
    test::enterTill(false);

    test::enterType("REQ");
    addHeader(dm->taRequisition, "REQ", 14);
    addLine(dm->taReqItems, lineB);
    // Its price excludes VAT: 58 plus 16 % VAT.
    expectTotals({58, 0, 9.28, 0, 67.28}, "requisition");
}

// A cash-book document's net is the sum of its allocation amounts; it has no other totals.
TEST_F(LineTotalsTest, CashBookTotalsAreTheAllocationAmounts)
{
    test::enterModule("CB");
    test::enterType("RCT");
    dm->taCashbook.append();
    dm->taCashbook.fieldByName(u"TRANSTYPE")->setValue("RCT");
    dm->taCashbook.fieldByName(u"LINENO")->setValue(30);
    dm->taCashbook.post();
    for (double amount : {100.0, 25.5}) {
        dm->taGrlLine.append();
        dm->taGrlLine.fieldByName(u"TRANSAMOUNT")->setValue(amount);
        dm->taGrlLine.post();
    }
    expectTotals({0, 0, 0, 0, 125.5}, "receipt");
    dm->taGrlLine.first();
    dm->taGrlLine.remove();
    expectTotals({0, 0, 0, 0, 25.5}, "receipt after a delete");
}

// A till journal's net is its header's own TRANSNET.
TEST_F(LineTotalsTest, TillJournalTakesTheNetOfItsHeader)
{
    test::enterType("JRN");
    test::enterTill(true);
    dm->taSales.append();
    dm->taSales.fieldByName(u"TRANSTYPE")->setValue("JRN");
    dm->taSales.fieldByName(u"LINENO")->setValue(40);
    dm->taSales.fieldByName(u"TRANSNET")->setValue(321.5);
    dm->PostDocument(dm->taSales, dm->Posting());
    addLine(dm->taItems, lineA);
    expectTotals({200, 20, 28.8, 3.6, 321.5}, "till journal");
}

// Posting, editing and deleting lines keeps the totals following the lines, and summing them
// leaves the cursor on the line it was on.
TEST_F(LineTotalsTest, TotalsFollowTheLinesAndKeepTheCursor)
{
    addHeader(dm->taSales, "INV", 10);
    addLine(dm->taItems, lineA);
    expectTotals({200, 20, 28.8, 3.6, 212.4}, "one line");
    addLine(dm->taItems, lineB);
    expectTotals(sumAB, "two lines");

    dm->taItems.first();
    const qint64 first = dm->taItems.fieldByName(u"RECNO")->asInteger();
    dm->taItems.edit();
    dm->taItems.fieldByName(u"QUANTITY")->setValue(1);
    dm->taItems.post();
    expectTotals({150, 10, 22.4, 1.8, 164.2}, "after the edit");
    EXPECT_EQ(dm->taItems.fieldByName(u"RECNO")->asInteger(), first);

    dm->taItems.remove();
    expectTotals({50, 0, 8, 0, 58}, "after the delete");
}

} // namespace
