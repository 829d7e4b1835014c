#include "FixFixture.h"

#include "fix/EdUtilities.h"

#include "platform/db/Field.h"

#include <QPushButton>

namespace {

class LedgerRebuildTest : public test::FixFixture
{
protected:
    void SetUp() override
    {
        FixFixture::SetUp();
        empty({"RvGeneral", "RvSales", "RvPurchases", "RvCashbook", "RvGrlItems", "RvBanks"});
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
    addRow("RvBanks", {{"CODE", "B01"}, {"BANK", "First Bank"}, {"NACC", "1210"}});
    addRow("RvCashbook",
        {{"TRANSTYPE", "RCT"}, {"TRANSNO", "R1"}, {"REF_NO", "90"}, {"BANK", "B01"},
            {"TRANSNET", 30}, {"TRANSDATE", QDate(2026, 4, 2)}});
    addRow("RvCashbook", // its bank is not there
        {{"TRANSTYPE", "PMT"}, {"TRANSNO", "P1"}, {"REF_NO", "91"}, {"BANK", "ZZZ"},
            {"TRANSNET", 20}, {"TRANSDATE", QDate(2026, 4, 2)}});
    addRow("RvGrlItems",
        {{"TRANSTYPE", "RCT"}, {"TRANSNO", "R1"}, {"ACCOUNTNO", "4100"}, {"TRANSAMOUNT", 30},
            {"TRANSDATE", QDate(2026, 4, 2)}});
    addRow("RvGrlItems", // no header
        {{"TRANSTYPE", "RCT"}, {"TRANSNO", "R9"}, {"ACCOUNTNO", "4100"}, {"TRANSAMOUNT", 5},
            {"TRANSDATE", QDate(2026, 4, 2)}});
    addDocument("RvSales", "CSL", "C1", "77", 116, 16, 100);
    addDocument("RvSales", "JRN", "J1", "78", -50, 0, 0);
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
            "90 1210 DR 30 1200",
            "77 1100 DR 116 1100",
            "77 2200 CR -16 1100",
            "77 4000 CR -100 1100",
            "78 1100 CR -50 1100",
            "79 1100 CR -40 1100",
            "80 2100 CR -58 2100",
            "80 2200 DR 8 2100",
            "80 5000 DR 50 2100",
        }));
    const QString done = dialogs->lastMessage();
    EXPECT_TRUE(done.startsWith("FINISHED Processing !!!\r2 cash-book rows were left out"))
        << done.toStdString();
    EXPECT_TRUE(done.contains("RCT R9")) << done.toStdString();
    EXPECT_TRUE(done.contains("[ZZZ]")) << done.toStdString();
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

} // namespace
