#include "FixFixture.h"

#include "data/Invoice2.h"
#include "data/LineValues.h"
#include "fix/EdUtilities.h"
#include "pos/KeypadBase.h"
#include "pos/PrintDlg.h"
#include "support/LedgerCheck.h"
#include "support/StationRow.h"
#include "till/QueryRcts.h"
#include "till/ReceiptWindowsFixture.h"
#include "till/RptPosReceipt.h"

#include "platform/db/Field.h"

#include <QPushButton>
#include <QRegularExpression>

#include <map>

namespace {

class LedgerRebuildTest : public test::FixFixture
{
protected:
    void SetUp() override
    {
        FixFixture::SetUp();
        empty({"RvGeneral", "RvSales", "RvPurchases", "RvCashbook", "RvGrlItems", "RvBanks",
            "RvAcCharts", "RvSystemid"});
        // The company books to the control accounts the rebuild once took as fixed.
        addRow("RvSystemid",
            {{"COMPANY", "Vendra Ltd"}, {"DEBTORS", "1100"}, {"CASHBOOK", "1200"},
                {"CREDITORS", "2100"}, {"VAT", "2200"}, {"SALES", "4000"}, {"CASHSALES", "4000"},
                {"PURCHASES", "5000"}});
    }
    void addDocument(const char *table, const char *type, const char *no, const char *ref,
        double net, double vat, double amount)
    {
        addRow(table,
            {{"TRANSTYPE", type}, {"TRANSNO", no}, {"REF_NO", ref}, {"TRANSNET", net},
                {"TRANSVAT", vat}, {"TRNSAMOUNT", amount}, {"TRANSDISC", 0},
                {"TRANSDATE", QDate(2026, 4, 2)},
                {"COMMENTS", QStringLiteral("%1 %2").arg(type, no)}});
    }
    // The rebuild, its question answered Yes; what fails is shown.
    void rebuildAnsweredYes()
    {
        fix::TfmReindex w;
        dialogs->answerYes();
        ui::handled([&] { w.SpeedButton1Click(); });
    }
    // The ledger as "reference account type amount control", in order written.
    QStringList ledger()
    {
        auto c = connect(dataDir);
        db::Table t(c.get(), "RvGeneral");
        t.open();
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(t.fieldByName(u"TRANSNO")->asString(),
                           t.fieldByName(u"ACCOUNTNO")->asString(),
                           t.fieldByName(u"TRANSTYPE")->asString(),
                           t.fieldByName(u"TRNSAMOUNT")->asString(),
                           t.fieldByName(u"REF_1")->asString());
        return out;
    }
};

TEST_F(LedgerRebuildTest, AsksFirstThenAppendsTheRowsOfEachSourceAndCountsWhatItLeftOut)
{
    addRow("RvAcCharts", {{"ACCOUNTNO", "1210"}});
    addRow("RvBanks", {{"CODE", "B01"}, {"BANK", "First Bank"}, {"NACC", "1210"}});
    addRow("RvCashbook",
        {{"TRANSTYPE", "RCT"}, {"TRANSNO", "R1"}, {"REF_NO", "90"}, {"BANK", "B01"},
            {"TRANSNET", 30}, {"TRANSDATE", QDate(2026, 4, 2)}});
    addRow("RvCashbook", // its bank is not there: the cash-book control account takes it
        {{"TRANSTYPE", "PMT"}, {"TRANSNO", "P1"}, {"REF_NO", "91"}, {"BANK", "ZZZ"},
            {"TRANSNET", 20}, {"TRANSDATE", QDate(2026, 4, 2)}});
    addRow("RvCashbook", // a receipt of the sales table, without a bank, as the till writes it
        {{"TRANSTYPE", "RCT"}, {"TRANSNO", "R2"}, {"REF_NO", "79"}, {"BANK", ""}, {"TRANSNET", 40},
            {"TRANSDATE", QDate(2026, 4, 2)}});
    addRow("RvGrlItems",
        {{"TRANSTYPE", "RCT"}, {"TRANSNO", "R1"}, {"ACCOUNTNO", "4100"}, {"TRANSAMOUNT", 30},
            {"TRANSDATE", QDate(2026, 4, 2)}});
    addRow("RvGrlItems", // no header
        {{"TRANSTYPE", "RCT"}, {"TRANSNO", "R9"}, {"ACCOUNTNO", "4100"}, {"TRANSAMOUNT", 5},
            {"TRANSDATE", QDate(2026, 4, 2)}});
    addRow("RvGrlItems",
        {{"TRANSTYPE", "PMT"}, {"TRANSNO", "P1"}, {"ACCOUNTNO", "5100"}, {"TRANSAMOUNT", 20},
            {"TRANSDATE", QDate(2026, 4, 2)}});
    addDocument("RvSales", "CSL", "C1", "77", 116, 16, 100);
    addDocument("RvSales", "JRN", "J1", "78", -50, 0, -50);
    addDocument("RvSales", "RCT", "R2", "79", 40, 0, 40);
    addDocument("RvPurchases", "GRN", "G1", "80", 58, 8, 50);

    fix::TfmReindex w;
    EXPECT_TRUE(w.SpeedButton1->isHidden());
    dialogs->answerNo();
    w.SpeedButton1Click();
    EXPECT_TRUE(dialogs->shown().front().text.contains("APPENDS"));
    EXPECT_TRUE(dialogs->shown().front().text.contains("doubles every row"));
    EXPECT_TRUE(ledger().isEmpty());

    dialogs->clear();
    dialogs->answerYes();
    w.SpeedButton1Click();
    EXPECT_EQ(ledger(),
        (QStringList {
            "90 1210 DR 30 1200",
            "90 4100 CR -30 1200",
            "91 1200 CR -20 1200",
            "91 5100 DR 20 1200",
            "77 1100 DR 116 4000",
            "77 2200 CR -16 4000",
            "77 4000 CR -100 4000",
            "78 1100 CR -50 1100",
            "78 4000 DR 50 1100",
            "79 1100 CR -40 1100",
            "79 1200 DR 40 1100",
            "80 2100 CR -58 2100",
            "80 5000 DR 50 2100",
            "80 2200 DR 8 2100",
        }));
    const QString done = dialogs->lastMessage();
    EXPECT_TRUE(done.startsWith("FINISHED Processing !!!\r1 cash-book rows were left out"))
        << done.toStdString();
    EXPECT_TRUE(done.contains("RCT R9")) << done.toStdString();
}

// A receipt whose cash-book row is missing leaves its reference one-sided: nothing is written,
// and the message names the reference.
TEST_F(LedgerRebuildTest, ARebuildThatDoesNotBalanceWritesNothingAndSaysWhere)
{
    addDocument("RvSales", "CSL", "C1", "77", 116, 16, 100);
    addDocument("RvSales", "RCT", "R2", "79", 40, 0, 40);
    rebuildAnsweredYes();
    EXPECT_EQ(dialogs->lastMessage(),
        "The rebuilt ledger does not balance for reference 79; nothing was written.");
    EXPECT_TRUE(ledger().isEmpty());
}

// Without a company row the postings name no control account; nor does the rebuild invent one.
TEST_F(LedgerRebuildTest, ARebuildWithoutTheCompanysAccountsWritesNothingAndSaysWhere)
{
    empty({"RvSystemid"});
    addDocument("RvSales", "CSL", "C1", "77", 116, 16, 100);
    rebuildAnsweredYes();
    EXPECT_EQ(dialogs->lastMessage(),
        "The rebuilt ledger names no account for reference 77; nothing was written.");
    EXPECT_TRUE(ledger().isEmpty());
}

TEST_F(LedgerRebuildTest, AFailureMidwayAddsNoRowAtAll)
{
    addDocument("RvSales", "CSL", "C1", "77", 116, 16, 100);
    addDocument("RvPurchases", "GRN", "G1", "80", 58, 8, 50);
    exec("CREATE TRIGGER fail_purchases BEFORE INSERT ON RvGeneral WHEN NEW.REF_1 = '2100' "
         "BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
    rebuildAnsweredYes();
    EXPECT_TRUE(dialogs->lastMessage().contains("injected failure"));
    EXPECT_TRUE(ledger().isEmpty());
}

// Four cash sales posted at the till, two paid into the station's bank and two with no bank
// (the till's receipts then name none): the ledger rebuilt from them is the one the till wrote,
// reference by reference and account by account.
class LedgerRebuildOfTillSalesTest : public test::TillSaleFixture
{
protected:
    // Each reference's accounts with their amounts, as "reference account amount".
    static QStringList ledgerByReference()
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql("Select TRANSNO, ACCOUNTNO, Sum(TRNSAMOUNT) As AMOUNT From RvGeneral"
                 " Group By TRANSNO, ACCOUNTNO Order By TRANSNO, ACCOUNTNO");
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << QStringLiteral("%1 %2 %3")
                       .arg(str(q, u"TRANSNO").trimmed(), str(q, u"ACCOUNTNO").trimmed())
                       .arg(num(q, u"AMOUNT"), 0, 'f', 2);
        return out;
    }
};

TEST_F(LedgerRebuildOfTillSalesTest, TheRebuiltLedgerEqualsTheTillsReferenceByReference)
{
    test::setLedgerAccounts(*dmRivex, {{"CASHSALES", "4000"}}); // the rebuild's sales account
    for (int sale = 1; sale <= 4; ++sale) {
        if (sale == 3) {
            db::Table &station = dmRivex->taLastno;
            station.edit();
            station.fieldByName(u"GST")->setValue(QString());
            station.post();
        }
        test::addOpenLine({"P2", double(sale), 58, 16});
        const SaleTender paid = test::setTender({1, "CASH01", 1000, "PD"});
        ASSERT_TRUE(PostPosSale(paid, test::tenderedSale(paid)));
    }
    ASSERT_EQ(count("RvCashbook", "Coalesce(BANK, '') = ''"), 2);
    const QStringList original = ledgerByReference();
    std::map<QString, double> sums;
    for (const QString &row : original)
        sums[row.section(' ', 0, 0)] += row.section(' ', 2).toDouble();
    ASSERT_EQ(sums.size(), 8u); // each sale and its receipt
    EXPECT_EQ(original.filter(" 1210 ").size(), 2); // the station's bank
    EXPECT_EQ(original.filter(" 1200 ").size(), 2); // no bank: the cash-book control account
    for (const auto &[ref, sum] : sums)
        EXPECT_NEAR(sum, 0, 0.005) << ref.toStdString();

    db::Query wipe(&dmRivex->dbRivex);
    wipe.setSql("Delete From RvGeneral");
    wipe.execSql();
    closeModules();
    const QString station = QDir::currentPath();
    QDir::setCurrent(dataDir);
    {
        // The command's button, which the window keeps hidden, clicked on the shown window; the
        // question answered with Enter alone on the program's own message box rebuilds nothing.
        fix::TfmReindex w;
        test::showActive(w);
        {
            test::RealDialogs real({""});
            QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
            ASSERT_EQ(real.said.size(), 1);
            EXPECT_TRUE(real.said[0].contains("APPENDS"));
        }
        EXPECT_TRUE(w.isVisible()); // a rebuild would show its end and close the window
        dialogs->answerYes();
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        EXPECT_FALSE(w.isVisible());
    }
    QDir::setCurrent(station);
    openModules();
    EXPECT_EQ(dialogs->lastMessage(), "FINISHED Processing !!!");
    EXPECT_EQ(ledgerByReference(), original);
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

} // namespace

namespace {

// One document of every kind the program posts, each written by its own posting on a till of
// the company whose control accounts are those of its setup: two cash sales (one paid with
// change, one voided), a back-office invoice and credit note with levy and lines on two income
// accounts, a debtor receipt allocated to the invoice and a deposit, goods received and a return
// with levy on two purchases accounts, a supplier payment, cash-book receipt, payment and
// journal, a general journal, debtor journals of either sign and a creditor journal.
class LedgerRebuildOfEveryDocumentTest : public test::ReceiptWindowsFixture
{
protected:
    void SetUp() override
    {
        ReceiptWindowsFixture::SetUp();
        // The company's setup holds the accounts the postings book to.
        test::setLedgerAccounts(*dmRivex, {{"CREDITORS", "2100"}, {"PURCHASES", "5000"}});
        for (const char *account : {"2100", "2300", "5000", "5010", "6000"})
            test::add(dmRivex->taAccCharts, {{"ACCOUNTNO", account}});
        test::add(dmRivex->taSuppliers, {{"CUSTNO", "S1"}, {"CUSTNAME", "Supplies Ltd"}});
        for (const char *custNo : {"CASH01", "C1"})
            test::add(dmRivex->taClients, {{"CUSTNO", custNo}, {"CUSTNAME", custNo}});
        exec("Update RvStocks Set PL_NLCAT = '5010' Where PROD_CODE = 'P1'");
    }
    void TearDown() override
    {
        gTenderEntry = false;
        ReceiptWindowsFixture::TearDown();
    }

    static void exec(const QString &sql)
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql(sql);
        q.execSql();
    }

    // The till: the open sale's lines posted with the tender; gives the sale's number.
    static QString sell(std::initializer_list<test::OpenLine> lines, double tendered)
    {
        test::setTillGlobals("02", "JO");
        for (const test::OpenLine &l : lines)
            test::addOpenLine(l);
        const SaleTender paid = test::setTender({1, "CASH01", tendered, "PD"});
        EXPECT_TRUE(PostPosSale(paid, test::tenderedSale(paid)));
        gTenderEntry = false;
        return gLastTransNo;
    }
    // The receipt list's void of a sale, the question answered Yes.
    void voidSale(const QString &transNo)
    {
        gReceiptMode = 2;
        dialogs->answerModal(ui::mrYes);
        fmQueryRcts->SetList(ReceiptList::ShiftVoid);
        db::Query &q = fmQueryRcts->ActiveQuery;
        q.open();
        ASSERT_TRUE(q.locate("TRANSNO", {transNo}));
        fmQueryRcts->bbSelectClick();
        q.close();
    }

    struct Line
    {
        QString code;
        double quantity, price, vat, levy;
        QString warehouse = "0001";
    };
    // A back-office document of sales or purchase lines, entered and saved as its window does.
    static QString document(const QString &type, const QString &account,
        std::initializer_list<Line> lines, const QString &supplierNo = {})
    {
        const bool purchase = type == "GRN" || type == "SRN";
        PostingDocument entered = test::officeDocument(type, type + " document");
        entered.number = supplierNo;
        const DocumentEntry entry(*dmRivex, entered);
        db::Table &header = purchase ? dmRivex->taPurchases : dmRivex->taSales;
        db::Table &items = purchase ? dmRivex->taPurItems : dmRivex->taItems;
        header.append();
        header.fieldByName(u"CUSTNO")->setValue(account);
        for (const Line &l : lines) {
            items.append();
            items.fieldByName(u"WHOUSE")->setValue(l.warehouse);
            items.fieldByName(u"PROD_CODE")->setValue(l.code);
            items.fieldByName(u"QUANTITY")->setValue(l.quantity);
            items.fieldByName(u"UNIT_PRICE")->setValue(l.price);
            items.fieldByName(u"VAT")->setValue(l.vat);
            items.fieldByName(u"LEVY")->setValue(l.levy);
            items.post();
        }
        if (!purchase) {
            const DocumentTotals totals = dmRivex->EnteredTotals();
            for (const auto &[field, total] : {std::pair {u"TRNSAMOUNT", totals.gross},
                     {u"TRANSDISC", totals.discount}, {u"TRANSVAT", totals.vat},
                     {u"TRANSLEVY", totals.levy}, {u"TRANSNET", totals.net}})
                header.fieldByName(field)->setValue(total);
        }
        dmRivex->PostDocument(header, entered);
        return header.fieldByName(u"TRANSNO")->asString();
    }
    // A debtor receipt or deposit, or a supplier payment, through bank B01; `paid` is what the
    // receipt window records as allocated.
    static void settlement(const QString &type, const QString &account, double amount, double paid,
        const std::function<void()> &alongside = {})
    {
        PostingDocument entered = test::officeDocument(type, type + " settlement");
        entered.bank = "B01";
        entered.number = "CHQ7";
        const DocumentEntry entry(*dmRivex, entered);
        db::Table &header = type == "PMT" ? dmRivex->taPurchases : dmRivex->taSales;
        header.append();
        header.fieldByName(u"CUSTNO")->setValue(account);
        header.fieldByName(u"TRANSNET")->setValue(amount);
        header.fieldByName(u"AMOUNTPAID")->setValue(paid);
        dmRivex->PostDocument(header, entered, alongside);
    }
    // A debtor or creditor journal of the amount, as the deposit window posts it.
    static void accountJournal(const QString &type, const QString &account, double amount)
    {
        PostingDocument entered = test::officeDocument(type, type + " journal");
        entered.till = true;
        entered.totals = DocumentTotals {amount, 0, 0, 0, amount};
        const DocumentEntry entry(*dmRivex, entered);
        db::Table &header = type == "JRV" ? dmRivex->taPurchases : dmRivex->taSales;
        header.append();
        header.fieldByName(u"CUSTNO")->setValue(account);
        header.fieldByName(u"TRANSNET")->setValue(amount);
        dmRivex->PostDocument(header, entered);
    }
    // A cash-book entry through bank B01 (its account, 1210, is in the chart) or bank "ZZ" (not
    // on file) against allocation lines.
    static void cashbook(const QString &type, const QString &bank,
        std::initializer_list<std::pair<const char *, double>> lines)
    {
        PostingDocument entered = test::officeDocument(type, "CashBook " + type, "CB");
        entered.bank = bank; // the bank chosen, on file or not
        entered.number = "CHQ7"; // the cheque number typed, for a payment
        const DocumentEntry entry(*dmRivex, entered);
        dmRivex->taCashbook.append();
        dmRivex->taCashbook.fieldByName(u"BANK")->setValue(bank);
        dmRivex->taCashbook.fieldByName(u"COMMENTS")->setValue("Sundries");
        for (const auto &[account, amount] : lines) {
            dmRivex->taGrlLine.append();
            dmRivex->taGrlLine.fieldByName(u"ACCOUNTNO")->setValue(account);
            dmRivex->taGrlLine.fieldByName(u"TRANSAMOUNT")->setValue(amount);
            dmRivex->taGrlLine.post();
        }
        dmRivex->PostDocument(dmRivex->taCashbook, entered);
    }
    static void generalJournal(std::initializer_list<std::pair<const char *, double>> lines)
    {
        const PostingDocument entered = test::officeDocument("JRN", "Journal");
        const DocumentEntry entry(*dmRivex, entered);
        for (db::Table *t : {&dmRivex->taJournals, &dmRivex->taGjournal})
            if (!t->active())
                t->open();
        dmRivex->taJournals.append();
        for (const auto &[account, amount] : lines) {
            dmRivex->taGjournal.append();
            dmRivex->taGjournal.fieldByName(u"ACCOUNTNO")->setValue(account);
            dmRivex->taGjournal.fieldByName(u"TRNSAMOUNT")->setValue(amount);
            dmRivex->taGjournal.post();
        }
        dmRivex->PostDocument(dmRivex->taJournals, entered);
    }

    // Each account's balance, or each reference's accounts with their balances.
    static QStringList balances(bool byReference)
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql(byReference ? "Select TRANSNO || ' ' || ACCOUNTNO As K, Sum(TRNSAMOUNT) As A"
                               " From RvGeneral Group By TRANSNO, ACCOUNTNO Order By 1"
                             : "Select ACCOUNTNO As K, Sum(TRNSAMOUNT) As A From RvGeneral"
                               " Group By ACCOUNTNO Order By 1");
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            if (std::fabs(num(q, u"A")) >= 0.005)
                out << QStringLiteral("%1 %2")
                           .arg(str(q, u"K").simplified())
                           .arg(num(q, u"A"), 0, 'f', 2);
        return out;
    }

    // Every row the rebuild makes (the general journal's rows are their own source), each as
    // "reference account side amount control date", ordered.
    static QStringList rebuiltRows()
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql("Select * From RvGeneral Where Coalesce(LINENO, 0) = 0");
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                       .arg(str(q, u"TRANSNO").trimmed(), str(q, u"ACCOUNTNO").trimmed(),
                           str(q, u"TRANSTYPE"))
                       .arg(num(q, u"TRNSAMOUNT"), 0, 'f', 2)
                       .arg(str(q, u"REF_1").trimmed(),
                           q.fieldByName(u"TRANSDATE")->asDate().toString(Qt::ISODate));
        out.sort();
        return out;
    }

    // Every ledger row's amount that is not whole cents, as "reference account amount".
    static QStringList notWholeCents()
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql("Select TRANSNO, ACCOUNTNO, TRNSAMOUNT From RvGeneral");
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            if (const double amount = num(q, u"TRNSAMOUNT"); amount != data::roundToCents(amount))
                out << QStringLiteral("%1 %2 %3")
                           .arg(str(q, u"TRANSNO").trimmed(), str(q, u"ACCOUNTNO").trimmed())
                           .arg(amount, 0, 'g', 17);
        return out;
    }

    // Vendrafix's rebuild over the data directory, its question answered Yes.
    void rebuild()
    {
        closeModules();
        const QString station = QDir::currentPath();
        QDir::setCurrent(dataDir);
        {
            fix::TfmReindex w;
            dialogs->answerYes();
            w.SpeedButton1Click();
        }
        QDir::setCurrent(station);
        openModules();
    }
};

TEST_F(LedgerRebuildOfEveryDocumentTest, RebuildsPerAccountWhatThePostingsWrote)
{
    sell({{"P1", 2, 116, 16}, {"P2", 1, 58, 16, 10}}, 500); // change given
    voidSale(sell({{"P2", 1, 58, 16}}, 58));
    const QString invoice = document("INV", "C1", {{"P1", 2, 116, 16, 2}, {"P2", 1, 58, 16, 0}});
    document("CRN", "C1", {{"P2", 1, 58, 16, 0}});
    // The receipt settles the invoice in part: the window records it on both.
    settlement("RCT", "C1", 100, 100, [&] {
        exec("Update RvSales Set AMOUNTPAID = 100, TRANSST = 'PP' Where TRANSTYPE = 'INV'");
    });
    settlement("RCT", "C1", 40, 40); // a deposit
    document("GRN", "S1", {{"P1", 4, 58, 16, 2}, {"P2", 2, 29, 16, 0}}, "SUP-1");
    document("SRN", "S1", {{"P1", 1, 58, 16, 2}}, "SUP-2");
    settlement("PMT", "S1", 80, 0);
    cashbook("RCT", "B01", {{"6000", 30}, {"4000", 12}});
    cashbook("PMT", "ZZ", {{"6000", 25}});
    cashbook("JRN", "B01", {{"6000", 7}});
    generalJournal({{"6000", 15}, {"1210", -15}});
    accountJournal("JRN", "C1", 20);
    accountJournal("JRN", "C1", -5);
    accountJournal("JRV", "S1", 9);
    ASSERT_FALSE(invoice.isEmpty());
    ASSERT_EQ(count("RvSales", "TRANSTYPE = 'RCT' And TRANSNET < 0"), 1); // the void's
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
    const QStringList byAccount = balances(false);
    const QStringList byReference = balances(true);
    for (const char *account : {"1100", "1200", "1210", "2100", "2200", "2300", "4000", "4010",
             "4100", "5000", "5010", "6000"})
        EXPECT_EQ(byAccount.filter(QRegularExpression(QString("^%1 ").arg(account))).size(), 1)
            << account << " has no balance in " << byAccount.join(", ").toStdString();

    const QStringList posted = rebuiltRows();
    // Every row the rebuild makes goes: the general journal's rows are its own source.
    exec("Delete From RvGeneral Where Coalesce(LINENO, 0) = 0");
    rebuild();
    EXPECT_EQ(dialogs->lastMessage(), "FINISHED Processing !!!");
    // Row by row, the rebuild books what the postings booked.
    EXPECT_EQ(rebuiltRows(), posted);
    EXPECT_EQ(balances(false), byAccount);
    EXPECT_EQ(balances(true), byReference);
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

// Goods received and returned, and an invoice, of lines whose cents depend on the line rule and
// the station's rounding switch: each posted at a station with rounding off and on, then the
// ledger rebuilt in the data directory, which keeps no station row: every row as posted, in
// whole cents.
TEST_F(
    LedgerRebuildOfEveryDocumentTest, RebuildsLinesToTheCentTheirPostingBookedWithEitherRounding)
{
    exec("Update RvStocks Set PL_NLCAT = '5000' Where PROD_CODE = 'P2'");
    const std::initializer_list<Line> lines
        = {{"P2", 1, 0.0254, 16, 0}, {"P1", 1, 9.99, 5, 0}, {"P1", 1, 0.0349, 5, 0},
            {"P2", 1, 0.0149, 16, 0}, {"P1", 3, 0.0349, 5, 0}, {"P2", 7, 0.0149, 16, 2}};
    for (const bool rounding : {false, true}) {
        SCOPED_TRACE(rounding ? "rounding on" : "rounding off");
        test::setStationValues(*dmRivex, {{"CLOCKPRN", rounding}});
        ASSERT_EQ(dmRivex->Station.roundsCash, rounding);
        document("GRN", "S1", lines, "SUP-1");
        document("SRN", "S1", lines, "SUP-2");
        document("INV", "C1", lines);
    }
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
    const QStringList byAccount = balances(false);
    const QStringList posted = rebuiltRows();
    ASSERT_EQ(posted.filter(" 5010 ").size(), 12); // a row of each purchase line
    ASSERT_EQ(posted.filter(" 5000 ").size(), 12);

    // The returns' lines as lines stored before they kept their amounts: each is valued by the
    // line rule with the rounding its posting had.
    exec("Update Rvitems Set AMOUNTEXCL = Null, AMOUNTDISC = Null, AMOUNTVAT = Null, "
         "AMOUNTLEVY = Null, AMOUNTINCL = Null Where TRANSTYPE = 'SRN'");
    exec("Delete From RvGeneral");
    rebuild();
    EXPECT_EQ(dialogs->lastMessage(), "FINISHED Processing !!!");
    EXPECT_EQ(rebuiltRows(), posted);
    EXPECT_EQ(balances(false), byAccount);
    EXPECT_EQ(notWholeCents(), QStringList());
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

// A product kept in two warehouses with an income and a purchases account of each: a line books
// to the accounts of its own warehouse's row, at the till, in the back office and in the rebuild.
TEST_F(LedgerRebuildOfEveryDocumentTest, ALineBooksToItsProductsAccountsInItsOwnWarehouse)
{
    for (const char *account : {"4200", "5200"})
        test::add(dmRivex->taAccCharts, {{"ACCOUNTNO", account}});
    test::add(dmRivex->taStocks,
        {{"WHOUSE", "0002"}, {"PROD_CODE", "P1"}, {"PROD_NAME", "P1"}, {"ON_HAND", 50.0},
            {"AVG_COST", 60.0}, {"CURR_COST", 70.0}, {"SL_NLCAT", "4200"}, {"PL_NLCAT", "5200"}});
    ASSERT_EQ(count("RvStocks", "PROD_CODE = 'P1' And SL_NLCAT = '4010'"), 1);
    sell({{"P1", 1, 58, 16}}, 58);
    // The till of warehouse "0002".
    test::setWarehouse(*dmRivex, "0002");
    test::addOpenLine({"P1", 1, 116, 16});
    const SaleTender paid = test::setTender({1, "CASH01", 116, "PD"});
    ASSERT_TRUE(PostPosSale(paid, test::tenderedSale(paid)));
    gTenderEntry = false;
    document("INV", "C1", {{"P1", 2, 116, 16, 0, "0002"}});
    document("GRN", "S1", {{"P1", 4, 58, 16, 0, "0002"}, {"P1", 1, 29, 16, 0}}, "SUP-1");
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
    const QStringList byAccount = balances(false);
    for (const char *balance : {"4010 -50.00", "4200 -300.00", "5010 25.00", "5200 200.00"})
        EXPECT_TRUE(byAccount.contains(balance))
            << balance << " not in " << byAccount.join(", ").toStdString();

    const QStringList posted = rebuiltRows();
    exec("Delete From RvGeneral");
    rebuild();
    EXPECT_EQ(rebuiltRows(), posted);
    EXPECT_EQ(balances(false), byAccount);
}

} // namespace
