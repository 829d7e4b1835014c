#include "data/Codes.h"
#include "data/Data.h"
#include "data/Schema.h"
#include "data/VarGlobal.h"
#include "platform/db/DbFixture.h"
#include "platform/db/Error.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/EnteredDocument.h"
#include "support/LedgerAccountsRow.h"
#include "support/LedgerCheck.h"
#include "support/SharedTablesText.h"
#include "support/StationRow.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

// Scripted dialogs that also note, for every message, whether a transaction held the database
// while it was shown.
class RecordingDialogs : public ui::ScriptedDialogs
{
public:
    std::function<bool()> inTransaction;
    std::vector<bool> shownInTransaction;
    void showMessage(const QString &text) override
    {
        shownInTransaction.push_back(inTransaction && inTransaction());
        ScriptedDialogs::showMessage(text);
    }
};

struct Line
{
    QString code;
    double quantity = 1;
    double price = 0; // including VAT
    double disc = 0;
    double vat = 0;
    double levy = 0;
    double serialFrom = 0;
    double serialTo = 0;
};

struct LedgerRow
{
    QString account;
    double amount;
    QString side;
    QString ref1;
    bool operator<(const LedgerRow &o) const { return account < o.account; }
};

// A data directory with the main data module open, a station of till "02" and cash-sale
// category 1 whose receipts go to bank "B01", a company with its control accounts, a customer
// on 30 days, three products in warehouse "0001" (P1 with its own income account, P2 without,
// the serialised SER with units 1001 to 1005 and 1001 to 1003 captured for a document), a shift
// row of the till and scripted dialogs.
class SalesPostingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        test::enterStation(tmp.path(), oldDir);
        auto scripted = std::make_unique<RecordingDialogs>();
        dialogs = scripted.get();
        previousDialogs = ui::Application::instance()->setDialogs(std::move(scripted));

        test::enterModule("IN");
        gCurrencyCode = "LOC";

        dm = std::make_unique<TdmRivex>();

        test::entered().bind(*dm);
        dmRivex = dm.get();
        dm->DataModuleCreate();
        dialogs->inTransaction = [this] { return dm->dbRivex.inTransaction(); };
        test::setLedgerAccounts(*dm,
            {{"DEBTORS", "1100"}, {"CASHBOOK", "1200"}, {"VAT", "2200"}, {"CLEVY", "2300"},
                {"SALES", "4000"}, {"CASHSALES", "4100"}});
        test::setStationValues(*dm,
            {{"TILLNO", "02"}, {"CSLCAT", 1}, {"GST", "B01"}, {"WHOUSE", "0001"},
                {"CASHIER", "JO"}});
        test::setShift(*dm, 5);
        add(dm->taCurrency, {{"CODE", "LOC"}, {"CURRENCY", "Shilling"}, {"CUR_RATE", 1.0}});
        add(dm->taCurrency, {{"CODE", "USD"}, {"CURRENCY", "Dollar"}, {"CUR_RATE", 80.0}});
        for (const char *account :
            {"1100", "1200", "1210", "2200", "2300", "4000", "4010", "4100"})
            add(dm->taAccCharts, {{"ACCOUNTNO", account}, {"ACCOUNT", account}});
        add(dm->taBanks, {{"CODE", "B01"}, {"NACC", "1210"}, {"TCURRENCY", "LOC"}});
        add(dm->taBanks, {{"CODE", "B02"}, {"NACC", "9999"}, {"TCURRENCY", "LOC"}});
        add(dm->taBanks, {{"CODE", "B03"}, {"NACC", ""}, {"TCURRENCY", "LOC"}});
        add(dm->taBanks, {{"CODE", "B04"}, {"NACC", "1210"}, {"TCURRENCY", "USD"}});
        add(dm->taClients, {{"CUSTNO", "C1"}, {"CUSTNAME", "Alpha Stores"}, {"CREDITDAYS", 30}});
        addProduct("P1", 50, "4010");
        addProduct("P2", 20, "");
        addProduct("SER", 5, "", true);
        for (int n = 1001; n <= 1005; ++n)
            add(dm->taBatch,
                {{"Transtype", "GRN"}, {"Serialno", n}, {"WHOUSE", "0001"}, {"Status", "A"},
                    {"Prod_Code", "SER"}});
        add(dm->taBatch,
            {{"Transtype", "GRN"}, {"Serialno", 1002}, {"WHOUSE", "0001"}, {"Status", "A"},
                {"Prod_Code", "P2"}});
        for (int n = 1001; n <= 1003; ++n)
            add(dm->taSerialno,
                {{"Transtype", "INV"}, {"Serialno", n}, {"WHOUSE", "0001"}, {"Prod_Code", "SER"},
                    {"TILLNO", "02"}});
        add(dm->taSerialno,
            {{"Transtype", "INV"}, {"Serialno", 1002}, {"WHOUSE", "0001"}, {"Prod_Code", "P2"},
                {"TILLNO", "02"}});
        add(dm->taShifts, {{"Shiftno", 5}, {"Cashier", "JO"}, {"Till", "02"}});
    }

    void TearDown() override
    {
        // Whatever the test posted, each ledger reference balances on its own.
        EXPECT_LEDGER_BALANCED(dm->dbRivex);
        test::entered().leave();
        dm.reset();
        dmRivex = nullptr;
        QDir::setCurrent(oldDir);
        EXPECT_TRUE(dialogs->faults().isEmpty()) << dialogs->faults().join('\n').toStdString();
        EXPECT_EQ(dialogs->pendingAnswers(), 0) << "scripted answers left unused";
        ui::Application::instance()->setDialogs(std::move(previousDialogs));
    }

    static void add(db::Table &t, const QVariantMap &values)
    {
        t.append();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            t.fieldByName(it.key())->setValue(it.value());
        t.post();
    }

    void addProduct(
        const QString &code, double onHand, const QString &account, bool serial = false)
    {
        add(dm->taStocks,
            {{"PROD_CODE", code}, {"PROD_NAME", code}, {"ON_HAND", onHand}, {"AVG_COST", 60.0},
                {"LAST_COST", 70.0}, {"CURR_COST", 70.0}, {"SL_NLCAT", account},
                {"Serialised", serial}});
    }

    // A line of the document being entered, posted outside any posting run, as the entry window
    // posts it.
    void addLine(const Line &l)
    {
        db::Table &t = dm->taItems;
        t.append();
        t.fieldByName(u"PROD_CODE")->setValue(l.code);
        t.fieldByName(u"QUANTITY")->setValue(l.quantity);
        t.fieldByName(u"UNIT_PRICE")->setValue(l.price);
        t.fieldByName(u"DISC")->setValue(l.disc);
        t.fieldByName(u"VAT")->setValue(l.vat);
        t.fieldByName(u"LEVY")->setValue(l.levy);
        if (l.serialFrom != 0) {
            t.fieldByName(u"SERIALNO")->setValue(l.serialFrom);
            t.fieldByName(u"TOSERIALNO")->setValue(l.serialTo);
        }
        t.post();
    }

    // Enters a back-office document of the type as the entry window does (lines posted outside
    // any posting run, the header's totals refreshed from the shared totals) and saves it: the
    // header posted in one transaction, its posting run booking the lines.
    QString postDocument(
        const QString &type, const QString &custNo, const std::vector<Line> &lines)
    {
        startDocument(type, custNo, lines);
        saveDocument();
        return str(dm->taSales, u"TRANSNO");
    }
    void startDocument(const QString &type, const QString &custNo, const std::vector<Line> &lines)
    {
        test::enterType(type);
        test::enterTitle(type == "CRN" ? "Sales Credit Note"
                : type == "CSL"        ? "Sales Cash Sale"
                                       : "Debtors Invoice");
        test::enterTill(false);
        dm->taSales.append();
        dm->taSales.fieldByName(u"CUSTNO")->setValue(custNo);
        for (const Line &l : lines)
            addLine(l);
        db::Table &h = dm->taSales;
        const DocumentTotals totals = dm->EnteredTotals(); // as the window shows them
        h.fieldByName(u"TRNSAMOUNT")->setValue(totals.gross);
        h.fieldByName(u"TRANSDISC")->setValue(totals.discount);
        h.fieldByName(u"TRANSVAT")->setValue(totals.vat);
        h.fieldByName(u"TRANSLEVY")->setValue(totals.levy);
        h.fieldByName(u"TRANSNET")->setValue(totals.net);
    }
    // Saved as the window saves it: its own type and title, an office document, with the
    // sales order picked into it; `totals`, when given, are what its caller hands the posting.
    void saveDocument(std::optional<DocumentTotals> totals = {})
    {
        PostingDocument document;
        document.transType = test::entered().document().transType;
        document.title = test::entered().document().title;
        document.orderNo = pickedOrder;
        document.totals = totals;
        dm->PostDocument(dm->taSales, document);
    }
    // The current document entered, with the amount of a header without lines, as the deposit
    // window hands it to the posting.
    PostingDocument withAmount(double amount) const
    {
        PostingDocument document = dm->Posting();
        document.totals = DocumentTotals {amount, 0, 0, 0, amount};
        return document;
    }
    QString pickedOrder; // the sales order picked into the next document saved

    static QString str(const db::DataSet &ds, const char16_t *field)
    {
        return ds.fieldByName(field)->asString();
    }
    static double num(const db::DataSet &ds, const char16_t *field)
    {
        return ds.fieldByName(field)->asFloat();
    }

    // One value of a row found by a statement with positional values.
    QVariant value(const QString &sql, const QVariantList &values = {})
    {
        db::Query q(&dm->dbRivex);
        q.setSql(sql);
        const QStringList names = q.paramNames();
        for (int i = 0; i < names.size(); ++i)
            q.setParam(names[i], values[i]);
        q.open();
        return q.isEmpty() ? QVariant() : q.fields().front()->value();
    }
    double stock(const QString &code, const QString &field = "ON_HAND")
    {
        return value(
            QString("Select %1 From RvStocks Where PROD_CODE = :p And WHOUSE = '0001'").arg(field),
            {code})
            .toDouble();
    }
    int count(const QString &table, const QString &where = "1 = 1", const QVariantList &v = {})
    {
        return value(QString("Select Count(*) From %1 Where %2").arg(table, where), v).toInt();
    }
    double shiftCash(int column)
    {
        return value(QString("Select Cash%1 From RvShifts Where Shiftno = 5 And Cashier = 'JO'")
                         .arg(column))
            .toDouble();
    }

    // The ledger rows of a document's reference, by account.
    std::vector<LedgerRow> ledger(const QString &ref)
    {
        db::Query q(&dm->dbRivex);
        q.setSql("Select ACCOUNTNO, TRNSAMOUNT, TRANSTYPE, REF_1 From RvGeneral "
                 "Where TRANSNO = :mref Order By TRANSREC");
        q.setParam("mref", ref);
        q.open();
        std::vector<LedgerRow> rows;
        for (q.first(); !q.eof(); q.next())
            rows.push_back({str(q, u"ACCOUNTNO"), num(q, u"TRNSAMOUNT"), str(q, u"TRANSTYPE"),
                str(q, u"REF_1")});
        std::stable_sort(rows.begin(), rows.end());
        return rows;
    }
    // Debits equal credits within half a cent, and every row's side follows its sign.
    void expectBalanced(const QString &ref, const std::string &label)
    {
        const std::vector<LedgerRow> rows = ledger(ref);
        EXPECT_FALSE(rows.empty()) << label;
        double sum = 0;
        for (const LedgerRow &r : rows) {
            sum += r.amount;
            EXPECT_TRUE(r.side == (r.amount > 0 ? "DR" : "CR") || std::fabs(r.amount) < 0.005)
                << label << ": " << r.account.toStdString() << " " << r.amount << " "
                << r.side.toStdString();
        }
        EXPECT_LT(std::fabs(sum), 0.005) << label << ": rows sum to " << sum;
    }
    static void expectRows(
        const std::vector<LedgerRow> &got, std::vector<LedgerRow> want, const std::string &label)
    {
        std::stable_sort(want.begin(), want.end());
        ASSERT_EQ(got.size(), want.size()) << label;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].account, want[i].account) << label;
            EXPECT_NEAR(got[i].amount, want[i].amount, 1e-9) << label << " " << i;
            EXPECT_EQ(got[i].side, want[i].side) << label << " " << i;
            EXPECT_EQ(got[i].ref1, want[i].ref1) << label << " " << i;
        }
    }

    // Every row of every shared table, as text: what "nothing changed" is checked against.
    QStringList snapshot(const QStringList &except = {})
    {
        return test::sharedTablesAsText(*dm, except);
    }

    QTemporaryDir tmp;
    QString oldDir;
    RecordingDialogs *dialogs = nullptr;
    std::unique_ptr<ui::Dialogs> previousDialogs;
    std::unique_ptr<TdmRivex> dm;
    // 3 x 116 at 16 % VAT: 300 + 48. 3 x 58 at 16 % VAT, 10 % discount, 2 % levy: 150 - 15,
    // VAT 21.60, levy 2.70.
    const std::vector<Line> invoiceLines {
        {"P1", 3, 116, 0, 16}, {"SER", 3, 58, 10, 16, 2, 1001, 1003}};
};

TEST_F(SalesPostingTest, AnInvoiceBooksItsLinesOnceWithBalancedLedgerRows)
{
    const QString number = postDocument("INV", "C1", invoiceLines);
    db::Table &h = dm->taSales;
    EXPECT_EQ(number, "1");
    EXPECT_EQ(str(h, u"COMMENTS"), " Debtors Invoice No : 1");
    EXPECT_NEAR(num(h, u"TRANSNET"), 507.3, 1e-9);
    EXPECT_NEAR(num(h, u"TRNSAMOUNT"), 450, 1e-9);
    EXPECT_EQ(h.fieldByName(u"DUEDATE")->asDate(), QDate::currentDate().addDays(30));
    const QString ref = str(h, u"REF_NO");

    // The lines carry the document's number and comment and are booked.
    EXPECT_EQ(dm->taItems.recordCount(), 2);
    for (dm->taItems.first(); !dm->taItems.eof(); dm->taItems.next()) {
        EXPECT_EQ(str(dm->taItems, u"INV_NO"), "1");
        EXPECT_EQ(str(dm->taItems, u"COMMENTS"), "Debtors Invoice No : 1");
        EXPECT_TRUE(dm->taItems.fieldByName(u"UPDATED")->asBoolean());
    }

    // Stock: 3 sold at 116 of a product costing 60 on average, 70 last.
    EXPECT_EQ(stock("P1"), 47);
    EXPECT_NEAR(stock("P1", "TOT_SALE1"), 348, 1e-9);
    EXPECT_NEAR(stock("P1", "MTD_SALES"), 180, 1e-9);
    EXPECT_NEAR(stock("P1", "YTD_SALES"), 180, 1e-9);
    EXPECT_NEAR(stock("P1", "TOTAL_COST"), 70 * 47, 1e-9);
    EXPECT_EQ(stock("SER"), 2);

    // Serial units: the captured numbers are consumed and the three units sold; another
    // product's unit and captured number of the same range are not touched.
    EXPECT_EQ(count("RvSerialno", "Prod_Code = 'SER'"), 0);
    EXPECT_EQ(count("RvSerialno", "Prod_Code = 'P2'"), 1);
    EXPECT_EQ(count("RvBatch",
                  "Prod_Code = 'SER' And Status = 'S' And Transtype = 'INV' "
                  "And Date_Sold = :d",
                  {db::isoDate(QDate::currentDate())}),
        3);
    EXPECT_EQ(count("RvBatch", "Prod_Code = 'SER' And Serialno > 1003 And Status = 'A'"), 2);
    EXPECT_EQ(count("RvBatch", "Prod_Code = 'P2' And Status = 'A'"), 1);

    // The delivery header.
    ASSERT_EQ(count("RvHeader"), 1);
    EXPECT_EQ(
        value("Select CUST_NO From RvHeader Where INV_NO = '1' And TRANSTYPE = 'INV'").toString(),
        "C1");

    // Debtors against VAT, levy and each line's income without VAT and levy.
    expectRows(ledger(ref),
        {{"1100", 507.3, "DR", "1100"}, {"2200", -69.6, "CR", "1100"},
            {"2300", -2.7, "CR", "1100"}, {"4010", -300, "CR", "1100"},
            {"4000", -135, "CR", "1100"}},
        "invoice");
    expectBalanced(ref, "invoice");
    EXPECT_TRUE(dialogs->messages().isEmpty());
}

// A credit note is the mirror image of an invoice: stock and units come back, debtors are
// credited, VAT, levy and income debited.
TEST_F(SalesPostingTest, ACreditNoteBooksTheMirrorImage)
{
    postDocument("INV", "C1", invoiceLines);
    const QString number
        = postDocument("CRN", "C1", {{"P1", 2, 116, 0, 16}, {"SER", 1, 58, 0, 16, 0, 1001, 1001}});
    EXPECT_EQ(number, "1");
    const QString ref = str(dm->taSales, u"REF_NO");
    EXPECT_EQ(stock("P1"), 49);
    EXPECT_NEAR(stock("P1", "TOT_SALE1"), 348 - 232, 1e-9);
    EXPECT_NEAR(stock("P1", "MTD_SALES"), 180 - 120, 1e-9);
    EXPECT_NEAR(stock("P1", "YTD_SALES"), 180 - 120, 1e-9);
    EXPECT_NEAR(stock("P1", "TOTAL_COST"), 70 * 49, 1e-9);
    EXPECT_EQ(stock("SER"), 3);
    EXPECT_EQ(count("RvBatch",
                  "Prod_Code = 'SER' And Serialno = 1001 And Status = 'A' And Transtype = 'CRN' "
                  "And Date_Sold Is Null"),
        1);
    EXPECT_EQ(count("RvBatch", "Prod_Code = 'SER' And Status = 'S'"), 2);
    expectRows(ledger(ref),
        {{"1100", -290, "CR", "1100"}, {"2200", 40, "DR", "1100"}, {"4010", 200, "DR", "1100"},
            {"4000", 50, "DR", "1100"}},
        "credit note");
    expectBalanced(ref, "credit note");
}

// Every type of document this posting writes balances, whatever its lines: discounts, levies,
// negative quantities, a product without an income account, no VAT at all.
TEST_F(SalesPostingTest, EveryDocumentTypesLedgerRowsBalance)
{
    struct Case
    {
        const char *type;
        std::vector<Line> lines;
    };
    const std::vector<Line> mixed {{"P1", 3, 99.99, 12.5, 16, 1.5}, {"P2", -2, 10.03, 0, 16, 2},
        {"P2", 7, 0.35, 33, 0, 0}, {"P1", 1, 1234.56, 0, 0, 0}};
    const Case cases[] = {
        {"INV", mixed},
        {"CRN", mixed},
        {"CSL", mixed},
        {"INV", {{"P2", 1, 100, 0, 0, 0}}},
        {"CSL", {{"P1", 2, 7.77, 5, 14, 0}}},
    };
    test::setRounding(*dmRivex, false);
    for (bool round : {false, true}) {
        test::setRounding(*dmRivex, round);
        for (const Case &c : cases) {
            const std::string label = std::string(c.type) + (round ? " rounded" : "");
            postDocument(c.type, "C1", c.lines);
            expectBalanced(str(dm->taSales, u"REF_NO"), label);
        }
    }
    test::setRounding(*dmRivex, false);

    // Receipts and the till's debtor journals, either sign.
    for (double amount : {300.0, -45.5}) {
        test::enterType("RCT");
        test::enterTitle("Debtor Deposit (POS)");
        ASSERT_TRUE(dm->taBanks.locate("CODE", {"B01"}));
        test::enterBank("B01"); // the bank chosen
        dm->taSales.append();
        dm->taSales.fieldByName(u"CUSTNO")->setValue("C1");
        dm->taSales.fieldByName(u"TRANSNET")->setValue(amount);
        dm->PostDocument(dm->taSales, dm->Posting());
        expectBalanced(str(dm->taSales, u"REF_NO"), "receipt");

        test::enterType("JRN");
        test::enterTitle("Debtor Journal (POS)");
        test::enterTill(true);
        dm->taSales.append();
        dm->taSales.fieldByName(u"CUSTNO")->setValue("C1");
        dm->taSales.fieldByName(u"TRANSNET")->setValue(amount);
        dm->PostDocument(dm->taSales, withAmount(amount));
        expectBalanced(str(dm->taSales, u"REF_NO"), "journal");
        test::enterTill(false);
    }
}

// At the till a cash sale adds its net to the takings column of its customer: "CASH01" to
// "CASH04" their own, any other customer (a card company's) Cash5. Nothing else adds to them.
TEST_F(SalesPostingTest, ATillCashSaleAddsItsNetToItsCustomersTakingsColumn)
{
    struct Case
    {
        const char *type;
        const char *custNo;
        bool tender;
        int column; // 0: nothing added
    };
    const Case cases[] = {
        {"CSL", "CASH01", true, 1},
        {"CSL", "CASH02", true, 2},
        {"CSL", "CASH03", true, 3},
        {"CSL", "CASH04", true, 4},
        {"CSL", "VISA01", true, 5},
        {"INV", "C1", true, 0},
        {"CSL", "CASH01", false, 0},
    };
    test::enterTill(true);
    dm->CopyingPostedLines = true; // a till header with the open sale's totals
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.custNo);
        double before[6];
        for (int n = 1; n <= 5; ++n)
            before[n] = shiftCash(n);
        test::enterTender(c.tender);
        test::enterType(c.type);
        // The header with its line's totals, the line copied under it, as the till writes them.
        PostingDocument sale = dm->Posting();
        sale.totals = DocumentTotals {200, 0, 32, 0, 232};
        dm->taSales.append();
        dm->taSales.fieldByName(u"CUSTNO")->setValue(c.custNo);
        dm->taSales.fieldByName(u"TRANSVAT")->setValue(32.0);
        dm->PostDocument(dm->taSales, sale, [this] { addLine({"P1", 2, 116, 0, 16}); });
        for (int n = 1; n <= 5; ++n)
            EXPECT_NEAR(shiftCash(n) - before[n], n == c.column ? 232 : 0, 1e-9) << n;
    }
    dm->CopyingPostedLines = false;
    EXPECT_EQ(value("Select TRANSNO From RvSales Where TRANSTYPE = 'CSL' And CUSTNO = 'VISA01'")
                  .toString(),
        "5");
}

// A receipt writes its cash-book row and debits the bank's ledger account when the chart has
// it, else the cash-book account; a receipt whose bank is not on file takes no bank's values.
TEST_F(SalesPostingTest, AReceiptWritesItsCashBookRowAndDebitsItsBank)
{
    struct Case
    {
        const char *bank; // nullptr: the bank is not on file
        const char *account;
        const char *currency;
    };
    const Case cases[] = {
        {"B01", "1210", "LOC"},
        {"B02", "1200", "LOC"},
        {"B03", "1200", "LOC"},
        {"B04", "1210", "USD"},
        {nullptr, "1200", "LOC"},
    };
    test::enterType("RCT");
    test::enterTitle("Debtor Receipt");
    int expectedRows = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bank ? c.bank : "no bank");
        if (c.bank) {
            ASSERT_TRUE(dm->taBanks.locate("CODE", {c.bank}));
            test::enterBank(c.bank); // the bank chosen
        }
        dm->taSales.append();
        EXPECT_EQ(dm->taCashbook.state(), db::DataSetState::Insert); // pending with the receipt
        dm->taSales.fieldByName(u"CUSTNO")->setValue("C1");
        dm->taSales.fieldByName(u"TRANSNET")->setValue(300.0);
        PostingDocument receipt = dm->Posting();
        if (!c.bank)
            receipt.bank.clear(); // received into no bank
        dm->PostDocument(dm->taSales, receipt);
        const QString number = str(dm->taSales, u"TRANSNO");
        const QString ref = str(dm->taSales, u"REF_NO");
        EXPECT_EQ(str(dm->taSales, u"TCURRENCY"), c.currency);
        EXPECT_NEAR(num(dm->taSales, u"TRNSAMOUNT"), 300, 1e-9);

        ++expectedRows;
        EXPECT_EQ(count("RvCashbook"), expectedRows);
        db::Table &cb = dm->taCashbook;
        ASSERT_TRUE(cb.locate("TRANSTYPE;TRANSNO", {"RCT", number}));
        EXPECT_EQ(str(cb, u"CUSTNO"), "C1");
        EXPECT_EQ(str(cb, u"BANK"), c.bank ? c.bank : "");
        EXPECT_NEAR(num(cb, u"TRANSNET"), 300, 1e-9);
        EXPECT_NEAR(num(cb, u"TRNSAMOUNT"), 300, 1e-9);
        EXPECT_EQ(str(cb, u"TRANSST"), "PD");
        EXPECT_EQ(str(cb, u"TCURRENCY"), c.currency);
        EXPECT_EQ(str(cb, u"REF_NO"), ref);
        EXPECT_EQ(str(cb, u"COMMENTS"), "Debtor Receipt No : " + number);
        expectRows(ledger(ref), {{"1100", -300, "CR", "1100"}, {c.account, 300, "DR", "1100"}},
            "receipt");
    }

    // A receipt of nothing writes neither a cash-book row nor ledger rows; its cash-book row
    // stays pending.
    const int ledgerRows = count("RvGeneral");
    dm->taSales.append();
    dm->taSales.fieldByName(u"CUSTNO")->setValue("C1");
    dm->PostDocument(dm->taSales, dm->Posting());
    EXPECT_EQ(count("RvCashbook"), expectedRows);
    EXPECT_EQ(count("RvGeneral"), ledgerRows);
    EXPECT_EQ(dm->taCashbook.state(), db::DataSetState::Insert);
    dm->taCashbook.cancel();
}

// A debtor journal entered the till way debits debtors and credits sales by its net, whatever
// its sign; the statement's balance records write nothing.
TEST_F(SalesPostingTest, ATillDebtorJournalPostsDebtorsAgainstSales)
{
    struct Case
    {
        double net;
        const char *module;
        std::vector<LedgerRow> rows;
    };
    const Case cases[] = {
        {250, "IN", {{"1100", 250, "DR", "1100"}, {"4000", -250, "CR", "1100"}}},
        {-250, "IN", {{"1100", -250, "CR", "1100"}, {"4000", 250, "DR", "1100"}}},
        {250, "XX", {}},
    };
    test::enterType("JRN");
    test::enterTitle("Debtor Journal (POS)");
    test::enterTill(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.net);
        test::enterModule(c.module);
        dm->taSales.append();
        dm->taSales.fieldByName(u"CUSTNO")->setValue("C1");
        dm->taSales.fieldByName(u"TRANSNET")->setValue(c.net);
        // The statement writes its balances inside the transaction it holds.
        const bool statement = QString(c.module) == "XX";
        if (statement)
            dm->dbRivex.startTransaction();
        dm->PostDocument(dm->taSales, withAmount(c.net));
        if (statement)
            dm->dbRivex.commit();
        EXPECT_NEAR(num(dm->taSales, u"TRANSNET"), c.net, 1e-9);
        expectRows(ledger(str(dm->taSales, u"REF_NO")), c.rows, c.module);
    }
    EXPECT_EQ(count("RvHeader"), 0);
}

// A debtors journal saved in the back office, its account line stored before the header as
// its window stores it: the line stays as typed and is never booked as a sale (no stock moved,
// no sales row in the ledger), whether the line was stored inside a posting run or outside one.
TEST_F(SalesPostingTest, ABackOfficeDebtorsJournalBooksNoneOfItsLinesAsSales)
{
    for (bool inRun : {true, false}) {
        SCOPED_TRACE(inRun);
        const int ledgerRows = count("RvGeneral");
        test::enterModule("DR");
        test::enterType("JRN");
        test::enterTitle("Journal");
        test::enterTill(false);
        dm->taSales.append();
        dm->taSales.fieldByName(u"CUSTNO")->setValue("C1");
        db::Table &line = dm->taGrlItems;
        line.append();
        line.fieldByName(u"PROD_CODE")->setValue("4010");
        line.fieldByName(u"UNIT_PRICE")->setValue(150.0);
        {
            std::optional<PostingRun> run;
            if (inRun)
                run.emplace(*dm, dm->Posting());
            line.post();
        }
        dm->PostDocument(dm->taSales, dm->Posting());
        EXPECT_FALSE(str(dm->taSales, u"TRANSNO").isEmpty());
        EXPECT_EQ(count("RvGeneral"), ledgerRows);
        EXPECT_EQ(value("Select Count(*) From Rvitems Where PROD_CODE = '4010' And LINENO = :p0 "
                        "And (INV_NO Is Null Or INV_NO = '')",
                      {dm->taSales.fieldByName(u"LINENO")->value()})
                      .toInt(),
            1);
    }
}

// The booking of one line: a cash sale lowers stock by its quantity whatever the sign, a
// foreign-currency document's price is taken at its rate, a line without an income account
// posts to the cash-sales or sales account, a product that is not in the warehouse is reported
// after the commit while the line and its ledger row stay.
TEST_F(SalesPostingTest, EachLineIsBookedByTheRulesOfItsDocument)
{
    postDocument("CSL", "CASH01", {{"P1", -2, 116, 0, 16}, {"P2", 1, 58, 0, 16}});
    EXPECT_EQ(stock("P1"), 48);
    EXPECT_NEAR(stock("P1", "TOT_SALE1"), 232, 1e-9);
    expectRows(ledger(str(dm->taSales, u"REF_NO")),
        {{"1100", -232 + 58, "CR", "4100"}, {"2200", 32 - 8, "DR", "4100"},
            {"4010", 200, "DR", "4100"}, {"4100", -50, "CR", "4100"}},
        "cash sale");

    // A document in dollars at 80: 10 a unit adds 800 to the sales value.
    test::enterType("INV");
    test::enterTitle("Debtors Invoice");
    dm->taSales.append();
    dm->taSales.fieldByName(u"CUSTNO")->setValue("C1");
    dm->taSales.fieldByName(u"TCURRENCY")->setValue("USD");
    dm->taSales.fieldByName(u"TCURR_RATE")->setValue(80.0);
    addLine({"P2", 2, 10});
    saveDocument();
    EXPECT_NEAR(stock("P2", "TOT_SALE1"), 58 + 1600, 1e-9);
    const std::vector<LedgerRow> dollars = ledger(str(dm->taSales, u"REF_NO"));
    expectRows(dollars, {{"1100", 20, "DR", "1100"}, {"4000", -20, "CR", "1100"}}, "dollars");
    EXPECT_EQ(count("RvGeneral", "TCURRENCY = 'USD' And TCURR_AMOUNT = 80"), 2);

    // Nothing in the warehouse: reported once the transaction is over; the line and its income
    // row are kept and the document balances.
    dialogs->clear();
    dialogs->shownInTransaction.clear();
    postDocument("INV", "C1", {{"GONE", 1, 116, 0, 16}, {"P1", 1, 116, 0, 16}});
    EXPECT_EQ(dialogs->messages(), QStringList {"Error updating Product Code: GONE"});
    EXPECT_EQ(dialogs->shownInTransaction, std::vector<bool> {false});
    EXPECT_EQ(dm->taItems.recordCount(), 2);
    EXPECT_EQ(stock("P1"), 47);
    const QString ref = str(dm->taSales, u"REF_NO");
    EXPECT_EQ(count("RvGeneral", "TRANSNO = :r And ACCOUNTNO = '4000'", {ref}), 1);
    expectBalanced(ref, "missing product");
}

// Lines entered outside a posting run change the totals only.
TEST_F(SalesPostingTest, LinesEnteredOutsideAPostingRunMoveOnlyTheTotals)
{
    const QStringList before = snapshot({"Rvitems", "RvLineno"});
    startDocument("INV", "C1", invoiceLines);
    EXPECT_NEAR(dm->EnteredTotals().net, 507.3, 1e-9);
    EXPECT_EQ(snapshot({"Rvitems", "RvLineno"}), before);
    EXPECT_EQ(count("Rvitems", "UPDATED = 1"), 0);
    dialogs->answerYes(); // a new document with lines: asked before its lines go
    dm->taSales.cancel();
}

// A row begun where no window enters a document and no posting runs would carry no document's
// type, or another's: it is refused in words before anything is written or any number drawn,
// and the table is left as it was. Entered again, the same row is made.
TEST_F(SalesPostingTest, ARowBegunWithNoDocumentEnteredIsRefusedAndWritesNothing)
{
    postDocument("INV", "C1", invoiceLines);
    const QStringList before = snapshot(); // counters included
    const PostingDocument invoice = test::entered().document();
    test::entered().leave();
    struct Case
    {
        const char *what;
        db::Table &table;
    };
    const Case cases[] = {{"sales header", dm->taSales}, {"sales line", dm->taItems},
        {"purchase header", dm->taPurchases}, {"purchase line", dm->taPurItems},
        {"order line", dm->taOrders}, {"stock note", dm->taTrans},
        {"stock note line", dm->taTransItems}, {"journal line", dm->taGrlItems}};
    for (const Case &c : cases) {
        if (!c.table.active())
            c.table.open();
        const int rows = c.table.recordCount();
        try {
            c.table.append();
            ADD_FAILURE() << c.what << " begun with no document entered";
        } catch (const db::Error &e) {
            EXPECT_EQ(e.message(), "No document is being entered") << c.what;
        }
        if (c.table.state() != db::DataSetState::Browse)
            c.table.cancel();
        EXPECT_EQ(c.table.recordCount(), rows) << c.what;
    }
    EXPECT_FALSE(dm->dbRivex.inTransaction());
    EXPECT_EQ(snapshot(), before);

    test::entered().bind(*dm);
    test::entered().enter(invoice);
    startDocument("INV", "C1", {{"P1", 1, 116, 0, 16}});
    saveDocument();
    EXPECT_EQ(str(dm->taSales, u"TRANSNO"), "2");
}

// Standing decision: a posted document is booked once. Posting its header again keeps its
// numbers and amounts and books nothing, posting a booked line again books nothing, and
// cancelling an edit of the header keeps its lines.
TEST_F(SalesPostingTest, PostingAPostedDocumentAgainBooksNothingTwice)
{
    test::enterTender(true);
    postDocument("CSL", "CASH01", invoiceLines);
    const QString number = str(dm->taSales, u"TRANSNO");
    const QString ref = str(dm->taSales, u"REF_NO");
    const QStringList booked = snapshot();

    dm->taSales.edit();
    dm->taSales.fieldByName(u"CUSTNO")->setValue("CASH01");
    saveDocument(DocumentTotals {0, 0, 0, 0, 999}); // whatever totals it is handed now
    EXPECT_EQ(str(dm->taSales, u"TRANSNO"), number);
    EXPECT_EQ(str(dm->taSales, u"REF_NO"), ref);
    EXPECT_NEAR(num(dm->taSales, u"TRANSNET"), 507.3, 1e-9);
    EXPECT_EQ(snapshot(), booked);

    {
        const PostingRun run(*dm, dm->Posting());
        dm->taItems.first();
        dm->taItems.edit();
        dm->taItems.fieldByName(u"COMMENTS")->setValue("again");
        dm->taItems.post();
    }
    EXPECT_EQ(stock("P1"), 47);
    EXPECT_EQ(ledger(ref).size(), 5u);

    dm->taSales.edit();
    dm->taSales.cancel(); // no question for a posted header
    EXPECT_EQ(dm->taItems.recordCount(), 2);
    EXPECT_EQ(count("Rvitems"), 2);
}

// Cancelling a new document with lines asks first: No keeps everything, Yes deletes its lines
// and the numbers captured for its current line.
TEST_F(SalesPostingTest, CancellingANewDocumentWithLinesAsksAndDeletesThem)
{
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        if (!yes)
            startDocument("INV", "C1", invoiceLines);
        dialogs->answerConfirm(yes);
        if (yes) {
            dm->taSales.cancel();
            EXPECT_EQ(dm->taSales.state(), db::DataSetState::Browse);
            EXPECT_EQ(count("Rvitems"), 0);
            EXPECT_EQ(count("RvSerialno", "Prod_Code = 'SER'"), 0);
            EXPECT_EQ(count("RvSerialno", "Prod_Code = 'P2'"), 1);
            EXPECT_EQ(count("RvBatch", "Status = 'A'"), 6);
        } else {
            EXPECT_THROW(dm->taSales.cancel(), SilentAbort);
            EXPECT_EQ(dm->taSales.state(), db::DataSetState::Insert);
            EXPECT_EQ(count("Rvitems"), 2);
            EXPECT_EQ(count("RvSerialno"), 4);
        }
        EXPECT_EQ(dialogs->shown().back().text,
            "Cancel Transaction being inserted and delete all line items?");
    }
    // Without lines nothing is asked.
    test::enterType("INV");
    dm->taSales.append();
    dm->taSales.cancel();
}

TEST_F(SalesPostingTest, DeletingADocumentAsksAndTakesItsDeliveryHeaderAndLines)
{
    postDocument("INV", "C1", invoiceLines);
    dialogs->answerNo();
    EXPECT_THROW(dm->taSales.remove(), SilentAbort);
    EXPECT_EQ(count("RvSales"), 1);
    EXPECT_EQ(count("Rvitems"), 2);
    dialogs->answerYes();
    dm->taSales.remove();
    EXPECT_EQ(count("RvSales"), 0);
    EXPECT_EQ(count("RvHeader"), 0);
    EXPECT_EQ(count("Rvitems"), 0);
    EXPECT_EQ(dialogs->shown().back().text, "Delete Transaction and item lines?");
}

// A document whose posting fails part way is rolled back whole: no row, no number, no stock;
// the header is back in insert with what was typed, and saving it again posts it.
TEST_F(SalesPostingTest, APostingThatFailsLeavesNothingAndKeepsTheTypedDocument)
{
    startDocument("INV", "C1", {{"GONE", 1, 116, 0, 16}, {"P1", 3, 116, 0, 16}});
    const qint64 lineNo = dm->taSales.fieldByName(u"LINENO")->asInteger();
    const QStringList before = snapshot(); // counters included
    dm->taHeader.beforePost = [](db::DataSet &) { throw db::Error("RvHeader", "injected"); };
    EXPECT_THROW(dm->PostDocument(dm->taSales, dm->Posting()), db::Error);
    EXPECT_FALSE(dm->dbRivex.inTransaction());
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(dm->BookingLines());
    EXPECT_TRUE(dialogs->messages().isEmpty()); // the stock message went with the rollback
    EXPECT_EQ(dm->taSales.state(), db::DataSetState::Insert);
    EXPECT_EQ(dm->taSales.fieldByName(u"LINENO")->asInteger(), lineNo);
    EXPECT_EQ(str(dm->taSales, u"CUSTNO"), "C1");
    EXPECT_EQ(dm->taItems.recordCount(), 2);

    dm->taHeader.beforePost = nullptr;
    dm->PostDocument(dm->taSales, dm->Posting());
    EXPECT_EQ(str(dm->taSales, u"TRANSNO"), "1");
    EXPECT_EQ(stock("P1"), 47);
    EXPECT_EQ(dialogs->messages(), QStringList {"Error updating Product Code: GONE"});
}

// A debtor receipt whose posting fails draws no number and writes nothing, and is given back
// as it was typed, with its pending cash-book row: posted again, it is written once, under the
// numbers it was entered with.
TEST_F(SalesPostingTest, AReceiptThatFailsLeavesNoNumberDrawnAndNoCashBookRow)
{
    test::enterType("RCT");
    test::enterTitle("Debtor Receipt");
    ASSERT_TRUE(dm->taBanks.locate("CODE", {"B01"}));
    test::enterBank("B01"); // the bank chosen
    const auto enter = [this] {
        dm->taSales.append();
        dm->taSales.fieldByName(u"CUSTNO")->setValue("C1");
        dm->taSales.fieldByName(u"TRANSNET")->setValue(300.0);
        dm->taCashbook.fieldByName(u"BANK")->setValue("B01");
    };
    const auto lineNo = [](db::DataSet &row) { return row.fieldByName(u"LINENO")->asInteger(); };
    db::Table &ledger = dm->taGeneral;
    const auto storing = ledger.beforePost;
    ledger.beforePost = [](db::DataSet &) { throw db::Error("RvGeneral", "injected"); };

    enter();
    const qint64 receiptLine = lineNo(dm->taSales), cashbookLine = lineNo(dm->taCashbook);
    const QStringList entered = snapshot(); // counters included
    EXPECT_THROW(dm->PostDocument(dm->taSales, dm->Posting()), db::Error);
    EXPECT_FALSE(dm->dbRivex.inTransaction());
    EXPECT_EQ(snapshot(), entered);
    EXPECT_EQ(dm->taSales.state(), db::DataSetState::Insert);
    EXPECT_EQ(lineNo(dm->taSales), receiptLine);
    EXPECT_NEAR(dm->taSales.fieldByName(u"TRANSNET")->asFloat(), 300, 1e-9);
    EXPECT_EQ(dm->taCashbook.state(), db::DataSetState::Insert);
    EXPECT_EQ(lineNo(dm->taCashbook), cashbookLine);
    EXPECT_EQ(str(dm->taCashbook, u"BANK"), "B01");

    ledger.beforePost = storing;
    dm->PostDocument(dm->taSales, dm->Posting());
    EXPECT_EQ(count("RvSales"), 1);
    EXPECT_EQ(value("Select LINENO From RvSales").toLongLong(), receiptLine);
    EXPECT_EQ(value("Select TRANSNO From RvSales").toString(), "1");
    EXPECT_EQ(count("RvCashbook"), 1);
    EXPECT_EQ(value("Select LINENO From RvCashbook").toLongLong(), cashbookLine);
    EXPECT_EQ(value("Select TRANSNO From RvCashbook").toString(), "1");
    EXPECT_EQ(count("RvGeneral"), 2);
}

// A pending document is never posted half. Starting a new one, or moving away from it, asks
// first: No leaves it pending with nothing written; Yes posts it whole, its lines booked, its
// ledger balanced, in one transaction, and the new header is started.
TEST_F(SalesPostingTest, APendingDocumentIsSavedWholeOrLeftPendingWhenTheTableWouldPostIt)
{
    const struct
    {
        const char *action;
        bool yes;
        const char *question;
    } cases[] = {
        {"insert", false, "A Transaction is being processed. Save changes and start a new one?"},
        {"insert", true, "A Transaction is being processed. Save changes and start a new one?"},
        {"move", false, "A Transaction is being processed. Save changes?"},
        {"move", true, "A Transaction is being processed. Save changes?"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.action) + (c.yes ? " yes" : " no"));
        const int documents = count("RvSales");
        const int ledgerRows = count("RvGeneral");
        startDocument("INV", "C1", invoiceLines);
        const QStringList entered = snapshot({"Rvitems", "RvLineno"});
        const auto act = [&] {
            if (QByteArray(c.action) == "insert")
                dm->taSales.append();
            else
                dm->taSales.first();
        };
        dialogs->answerConfirm(c.yes);
        if (!c.yes) {
            EXPECT_THROW(act(), SilentAbort);
            EXPECT_EQ(dialogs->shown().back().text, c.question);
            EXPECT_EQ(dm->taSales.state(), db::DataSetState::Insert);
            EXPECT_EQ(str(dm->taSales, u"CUSTNO"), "C1");
            EXPECT_EQ(snapshot({"Rvitems", "RvLineno"}), entered);
            EXPECT_EQ(count("Rvitems", "IfNull(UPDATED, 0) = 0"), 2);
            dialogs->answerYes(); // the lines go with the cancelled document
            dm->taSales.cancel();
            EXPECT_EQ(count("RvSales"), documents);
            EXPECT_EQ(count("RvGeneral"), ledgerRows);
            continue;
        }
        act();
        EXPECT_EQ(dialogs->shown().back().text, c.question);
        EXPECT_FALSE(dm->BookingLines()); // entry goes on as it was
        EXPECT_FALSE(dm->dbRivex.inTransaction());
        ASSERT_EQ(count("RvSales"), documents + 1);
        const QVariant ref = value(
            "Select REF_NO From RvSales Where TRANSNO = :n", {QString::number(documents + 1)});
        ASSERT_FALSE(ref.isNull());
        EXPECT_EQ(count("Rvitems", "IfNull(UPDATED, 0) = 0"), 0);
        expectBalanced(ref.toString(), c.action);
        if (dm->taSales.state() == db::DataSetState::Insert)
            dm->taSales.cancel(); // the new header, not yet with lines
    }
    EXPECT_EQ(stock("P1"), 44);

    // Inside another posting's transaction nobody can be asked: refused, nothing written.
    startDocument("INV", "C1", {{"P1", 1, 116}});
    const int asked = int(dialogs->shown().size());
    const int documents = count("RvSales");
    dm->dbRivex.startTransaction();
    EXPECT_THROW(dm->taSales.append(), db::Error);
    EXPECT_EQ(dm->taSales.state(), db::DataSetState::Insert);
    EXPECT_EQ(count("RvSales"), documents);
    dm->dbRivex.rollback();
    EXPECT_EQ(int(dialogs->shown().size()), asked);
}

// A header is worth its own lines: saved without any, after a document that left its totals
// behind, it is worth nothing and books nothing, whatever amounts its fields held.
TEST_F(SalesPostingTest, AHeaderWithoutLinesIsWorthNothingAfterAnotherDocument)
{
    for (const char *type : {"INV", "CSL", "CRN"}) {
        SCOPED_TRACE(type);
        postDocument("INV", "C1", invoiceLines);
        ASSERT_NEAR(dm->EnteredTotals().net, 507.3, 1e-9);
        const int ledgerRows = count("RvGeneral");
        startDocument(type, "C1", {});
        dm->taSales.fieldByName(u"TRANSVAT")->setValue(69.6); // left by the window
        dm->taSales.fieldByName(u"TRANSNET")->setValue(507.3);
        saveDocument();
        for (const char16_t *amount :
            {u"TRANSNET", u"TRNSAMOUNT", u"TRANSVAT", u"TRANSLEVY", u"TRANSDISC"})
            EXPECT_EQ(num(dm->taSales, amount), 0) << QString::fromUtf16(amount).toStdString();
        EXPECT_EQ(dm->EnteredTotals().net, 0);
        EXPECT_EQ(count("RvGeneral"), ledgerRows);
    }

    // With lines, the header takes theirs, not what its fields or its caller said.
    startDocument("INV", "C1", {{"P2", 2, 58, 0, 16}});
    dm->taSales.fieldByName(u"TRANSVAT")->setValue(1.0);
    saveDocument(DocumentTotals {0, 0, 0, 0, 999});
    EXPECT_NEAR(num(dm->taSales, u"TRANSNET"), 116, 1e-9);
    EXPECT_NEAR(num(dm->taSales, u"TRANSVAT"), 16, 1e-9);
    expectBalanced(str(dm->taSales, u"REF_NO"), "with lines");
}

// No line is stored unbooked: a line added under a document that is posted already, browsed or
// in edit, or still pending when its header was posted, is refused with a message and nothing
// is written.
TEST_F(SalesPostingTest, ALineCannotBeAddedToAPostedDocument)
{
    postDocument("INV", "C1", invoiceLines);
    const QStringList posted = snapshot();
    const QString refused = "Transaction 1 has already been posted. No item can be added to it.";
    const auto expectRefused = [&](const std::function<void()> &add) {
        try {
            add();
            ADD_FAILURE() << "the line was not refused";
        } catch (const db::Error &e) {
            EXPECT_EQ(e.message(), refused);
        }
        EXPECT_EQ(snapshot(), posted);
    };
    for (bool inRun : {false, true}) {
        SCOPED_TRACE(inRun);
        std::optional<PostingRun> run;
        if (inRun)
            run.emplace(*dm, dm->Posting());
        expectRefused([&] { addLine({"P2", 1, 58}); });
        EXPECT_EQ(dm->taItems.state(), db::DataSetState::Browse);
        dm->taSales.edit();
        expectRefused([&] { addLine({"P2", 1, 58}); });
        run.reset();
        dm->taSales.cancel();
    }

    // Posted is the document's own state, not its number: with the number cleared in the file
    // by another program, the stored document still takes no line.
    {
        db::Query blank(&dm->dbRivex);
        blank.setSql("Update RvSales Set TRANSNO = '' Where TRANSTYPE = 'INV'");
        blank.execSql();
    }
    dm->taSales.refresh();
    ASSERT_TRUE(dm->taSales.hasRecord());
    const QStringList blanked = snapshot();
    try {
        addLine({"P2", 1, 58});
        ADD_FAILURE() << "the line under the posted document without its number was stored";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.message().endsWith("has already been posted. No item can be added to it."))
            << e.message().toStdString();
    }
    EXPECT_EQ(snapshot(), blanked);
    {
        db::Query back(&dm->dbRivex);
        back.setSql("Update RvSales Set TRANSNO = '1' Where TRANSTYPE = 'INV'");
        back.execSql();
    }
    dm->taSales.refresh();

    // A line still being entered when its header is saved goes with the document, booked.
    startDocument("INV", "C1", {{"P1", 1, 116}});
    dm->taItems.append();
    dm->taItems.fieldByName(u"PROD_CODE")->setValue("P2");
    dm->taItems.fieldByName(u"UNIT_PRICE")->setValue(58.0);
    saveDocument();
    EXPECT_EQ(dm->taItems.state(), db::DataSetState::Browse);
    EXPECT_EQ(count("Rvitems", "IfNull(UPDATED, 0) = 0"), 0);
    EXPECT_EQ(count("Rvitems", "INV_NO = '2'"), 2);
    EXPECT_NEAR(num(dm->taSales, u"TRANSNET"), 174, 1e-9);
    EXPECT_EQ(stock("P2"), 19);
    expectBalanced(str(dm->taSales, u"REF_NO"), "second invoice");
}

// A document is deleted in one transaction: whatever step fails, the header, its delivery
// header and its lines are all still there; the question comes before the transaction.
TEST_F(SalesPostingTest, AFailedDeleteLeavesTheWholeDocument)
{
    postDocument("INV", "C1", invoiceLines);
    const QStringList posted = snapshot();
    const auto fail = [](db::DataSet::Event &event) {
        return [kept = event](db::DataSet &ds) {
            if (kept)
                kept(ds);
            throw db::Error("injected");
        };
    };
    const struct
    {
        const char *step;
        db::DataSet::Event *event;
    } cases[] = {
        {"second line", &dm->taItems.afterDelete},
        {"header row", &dm->taSales.afterDelete},
        {"delivery header", &dm->taHeader.afterDelete},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step);
        const db::DataSet::Event kept = *c.event;
        int calls = 0;
        *c.event = [&, failing = fail(*c.event)](db::DataSet &ds) {
            if (++calls == (c.event == &dm->taItems.afterDelete ? 2 : 1))
                failing(ds);
            else if (kept)
                kept(ds);
        };
        dialogs->answerYes();
        EXPECT_THROW(dm->DeleteDocument(dm->taSales, dm->Posting()), db::Error);
        *c.event = kept;
        EXPECT_FALSE(dm->dbRivex.inTransaction());
        EXPECT_EQ(snapshot(), posted);
        EXPECT_EQ(dialogs->shownInTransaction, std::vector<bool> {});
    }
    EXPECT_EQ(dialogs->shown().size(), 3u);

    dialogs->answerYes();
    dm->DeleteDocument(dm->taSales, dm->Posting());
    EXPECT_EQ(count("RvSales"), 0);
    EXPECT_EQ(count("RvHeader"), 0);
    EXPECT_EQ(count("Rvitems"), 0);
    EXPECT_EQ(dialogs->shown().size(), 4u); // asked once each time
}

// A sales order picked into the document is sold with it and leaves the list of open orders.
TEST_F(SalesPostingTest, ThePickedSalesOrderIsMarkedSold)
{
    // Orders as the back office leaves them.
    for (const char *order : {"77", "78"}) {
        db::Query q(&dm->dbRivex);
        q.setSql("Insert Into RvLocal (TRANSTYPE, TRANSNO, PRINT_FLAG) Values ('SOP', :n, :f)");
        q.setParam("n", order);
        q.setParam("f", false);
        q.execSql();
    }
    pickedOrder = "77";
    postDocument("INV", "C1", {{"P1", 1, 116}});
    pickedOrder.clear();
    postDocument("INV", "C1", {{"P1", 1, 116}});
    EXPECT_EQ(count("RvLocal", "PRINT_FLAG = 1"), 1);
    EXPECT_EQ(value("Select TRANSNO From RvLocal Where PRINT_FLAG = 1").toString(), "77");
}

// An invoice being entered while another document is typed and posted in between (an issue, a
// stock adjustment), a line typed and a line edited after that posting: nothing of the invoice
// is booked while it is entered, and its save books each of its lines once, under its own
// reference. The other document moves only its own stock.
TEST_F(SalesPostingTest, LinesTypedAroundAnotherPostingAreBookedOnceWhenTheirDocumentIsSaved)
{
    const auto issue = [this]() -> db::Table & {
        dm->taIssues.append();
        dm->taIssues.fieldByName(u"Custno")->setValue("C1");
        db::Table &line = dm->taIssItems;
        line.append();
        line.fieldByName(u"WHOUSE")->setValue("0001");
        line.fieldByName(u"PROD_CODE")->setValue("P2");
        line.fieldByName(u"QUANTITY")->setValue(2);
        line.fieldByName(u"ORDER_NO")->setValue("0");
        line.post();
        return dm->taIssues;
    };
    const auto adjustment = [this]() -> db::Table & {
        dm->taTrans.append();
        db::Table &line = dm->taTransItems;
        line.append();
        line.fieldByName(u"PROD_CODE")->setValue("P2");
        line.fieldByName(u"QUANTITY")->setValue(-2);
        line.post();
        return dm->taTrans;
    };
    const struct
    {
        const char *type, *title;
        std::function<db::Table &()> enter;
    } others[] = {{"ISS", "Stores Issue", issue}, {"ADJ", "Stock Adjustment", adjustment}};
    for (const auto &other : others) {
        SCOPED_TRACE(other.type);
        const double p1 = stock("P1"), p2 = stock("P2");
        const int incomeRows = count("RvGeneral", "ACCOUNTNO In ('4000', '4010')");
        PostingDocument invoice;
        invoice.transType = "INV";
        invoice.title = "Debtors Invoice";
        const DocumentEntry invoiceWindow(*dm, invoice);
        dm->taSales.append();
        dm->taSales.fieldByName(u"CUSTNO")->setValue("C1");
        const QVariant lineNo = dm->taSales.fieldByName(u"LINENO")->value();
        addLine({"P1", 3, 116, 0, 16});
        addLine({"P2", 1, 58, 0, 16});
        {
            PostingDocument document;
            document.transType = other.type;
            document.title = other.title;
            const DocumentEntry otherWindow(*dm, document);
            dm->PostDocument(other.enter(), document);
        }
        EXPECT_EQ(stock("P2"), p2 - 2);
        addLine({"P1", 2, 116, 0, 16});
        dm->taItems.first();
        dm->taItems.edit();
        dm->taItems.fieldByName(u"QUANTITY")->setValue(4);
        dm->taItems.post();
        // Entered, not saved: nothing booked yet.
        EXPECT_EQ(stock("P1"), p1);
        EXPECT_EQ(stock("P2"), p2 - 2);
        EXPECT_EQ(count("RvGeneral", "ACCOUNTNO In ('4000', '4010')"), incomeRows);
        EXPECT_EQ(
            count("Rvitems", "LINENO = :l And TRANSTYPE = 'INV' And UPDATED = 1", {lineNo}), 0);

        dm->PostDocument(dm->taSales, invoice);
        const QString ref = str(dm->taSales, u"REF_NO");
        EXPECT_EQ(stock("P1"), p1 - 6);
        EXPECT_EQ(stock("P2"), p2 - 3);
        // One income row a line, all under the invoice's reference: P1's own account, P2 sales.
        EXPECT_EQ(count("RvGeneral", "ACCOUNTNO In ('4000', '4010')"), incomeRows + 3);
        EXPECT_EQ(count("RvGeneral", "TRANSNO = :r And ACCOUNTNO = '4010'", {ref}), 2);
        EXPECT_EQ(count("RvGeneral", "TRANSNO = :r And ACCOUNTNO = '4000'", {ref}), 1);
        EXPECT_EQ(
            count("Rvitems", "LINENO = :l And TRANSTYPE = 'INV' And UPDATED = 1", {lineNo}), 3);
        expectBalanced(ref, other.type);
        EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('|').toStdString();
    }
}

} // namespace
