#include "FixFixture.h"

#include "fix/EdUtilities.h"
#include "pos/TillSaleFixture.h"
#include "support/LedgerCheck.h"

#include "platform/db/Field.h"

#include <QPushButton>

#include <map>

namespace {

class LedgerRebuildTest : public test::FixFixture
{
protected:
    void SetUp() override
    {
        FixFixture::SetUp();
        empty({"RvGeneral", "RvSales", "RvPurchases", "RvCashbook", "RvGrlItems", "RvBanks",
            "RvAcCharts"});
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
            "90 4100 CR -30 1200",
            "91 5100 DR 20 1200",
            "90 1210 DR 30 1200",
            "91 1200 CR -20 1200",
            "79 1200 DR 40 1200",
            "77 1100 DR 116 1100",
            "77 2200 CR -16 1100",
            "77 4000 CR -100 1100",
            "78 1100 CR -50 1100",
            "78 4000 DR 50 1100",
            "79 1100 CR -40 1100",
            "80 2100 CR -58 2100",
            "80 2200 DR 8 2100",
            "80 5000 DR 50 2100",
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
    fix::TfmReindex w;
    dialogs->answerYes();
    ui::handled([&] { w.SpeedButton1Click(); });
    EXPECT_EQ(dialogs->lastMessage(),
        "The rebuilt ledger does not balance for reference 79; nothing was written.");
    EXPECT_TRUE(ledger().isEmpty());
}

TEST_F(LedgerRebuildTest, AFailureMidwayAddsNoRowAtAll)
{
    addDocument("RvSales", "CSL", "C1", "77", 116, 16, 100);
    addDocument("RvPurchases", "GRN", "G1", "80", 58, 8, 50);
    exec("CREATE TRIGGER fail_purchases BEFORE INSERT ON RvGeneral WHEN NEW.REF_1 = '2100' "
         "BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
    fix::TfmReindex w;
    dialogs->answerYes();
    ui::handled([&] { w.SpeedButton1Click(); });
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
        test::setTender({1, "CASH01", 1000, "PD"});
        ASSERT_TRUE(PostPosSale());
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
