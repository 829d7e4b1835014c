#include "DataModuleFixture.h"

#include "data/LedgerGuard.h"
#include "platform/db/Error.h"
#include "support/LedgerCheck.h"

namespace {

using namespace LedgerSide;

class LedgerGuardTest : public test::DataModuleFixture
{
protected:
    // A ledger row of a cash sale numbered like its reference.
    void row(qint32 ref, const QString &account, double amount)
    {
        dm->PostLedgerLine({ref, account, amount > 0 ? QString(Debit) : QString(Credit), amount,
            "1200", "LOC", QDate(2024, 3, 9), 1.0, "Cash Sale", QString::number(ref)});
    }
};

// Every commit on the data directory sums the references it wrote, whoever opened the
// transaction: one off by half a cent or more is refused with the document and the difference
// named, and nothing of the transaction stays. References are summed one by one, so two wrong
// documents do not cancel out.
TEST_F(LedgerGuardTest, ACommitWhoseReferenceDoesNotBalanceIsRefused)
{
    struct Case
    {
        const char *name;
        std::vector<std::tuple<qint32, const char *, double>> rows;
        const char *refusal; // empty: the commit goes through
    };
    const Case cases[] = {
        {"balanced", {{41, "1200", 100}, {41, "4000", -100}}, ""},
        {"within half a cent", {{42, "1200", 100}, {42, "4000", -99.996}}, ""},
        {"a cent short", {{43, "1200", 100}, {43, "4000", -99.99}},
            "Cash Sale No : 43 (ledger reference 43) was not posted: its ledger rows are out of "
            "balance by 0.01."},
        {"two wrong documents cancelling out",
            {{44, "1200", 100}, {44, "4000", -95}, {45, "1200", 95}, {45, "4000", -100}},
            "out of balance by "},
        {"one of two documents", {{46, "1200", 50}, {46, "4000", -50}, {47, "1200", 10}},
            "Cash Sale No : 47 (ledger reference 47) was not posted: its ledger rows are out of "
            "balance by 10.00."},
    };
    addAccountsAndBanks();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = snapshot();
        dm->dbRivex.startTransaction();
        for (const auto &[ref, account, amount] : c.rows)
            row(ref, account, amount);
        if (QString(c.refusal).isEmpty()) {
            EXPECT_NO_THROW(dm->dbRivex.commit());
            EXPECT_NE(snapshot(), before);
        } else {
            try {
                dm->dbRivex.commit();
                ADD_FAILURE() << "the commit went through";
            } catch (const LedgerOutOfBalance &e) {
                EXPECT_TRUE(QString(e.what()).contains(c.refusal)) << e.what();
            }
            EXPECT_FALSE(dm->dbRivex.inTransaction());
            EXPECT_EQ(snapshot(), before);
        }
        EXPECT_LEDGER_BALANCED(dm->dbRivex);
    }
}

// A row whose amount contradicts its side is refused as it is written, in any build.
TEST_F(LedgerGuardTest, ARowOnTheWrongSideIsRefused)
{
    addAccountsAndBanks();
    const QStringList before = snapshot();
    dm->dbRivex.startTransaction();
    EXPECT_THROW(dm->PostLedgerLine({48, "1200", QString(Debit), -5, "1200", "LOC",
                     QDate(2024, 3, 9), 1.0, "Cash Sale", "48"}),
        LedgerOutOfBalance);
    EXPECT_THROW(dm->PostLedgerLine({48, "4000", QString(Credit), 5, "1200", "LOC",
                     QDate(2024, 3, 9), 1.0, "Cash Sale", "48"}),
        LedgerOutOfBalance);
    dm->dbRivex.commit();
    EXPECT_EQ(snapshot(), before);
}

// The guard cannot sum a row written outside a transaction: a ledger row with a reference is
// refused there before it is stored, whether added, changed or deleted; only a journal line
// being typed (no reference yet, not ledger until its journal is posted) is written alone.
TEST_F(LedgerGuardTest, ALedgerRowOutsideATransactionIsRefused)
{
    addAccountsAndBanks();
    dm->dbRivex.startTransaction();
    row(51, "1200", 100);
    row(51, "4000", -100);
    dm->dbRivex.commit();
    const QStringList posted = snapshot();
    const QString refused = "Ledger reference %1 was not changed: ledger rows are written only "
                            "by a posting, in its transaction.";
    const auto expectRefused = [&](const char *what, qint32 ref, const std::function<void()> &f) {
        SCOPED_TRACE(what);
        try {
            f();
            ADD_FAILURE() << "the row was written";
        } catch (const db::Error &e) {
            EXPECT_EQ(e.message(), refused.arg(ref));
        }
        for (db::Table *t : {&dm->taGeneral, &dm->taGjournal})
            if (t->active() && t->state() != db::DataSetState::Browse)
                t->cancel();
        EXPECT_EQ(snapshot(), posted);
    };
    expectRefused("a new row", 52, [&] { row(52, "1200", 0); });
    db::Table &ledger = dm->taGeneral;
    ledger.refresh();
    ASSERT_TRUE(ledger.locate("TRANSNO;ACCOUNTNO", {"51", "4000"}));
    expectRefused("a changed row", 51, [&] {
        ledger.edit();
        ledger.fieldByName(u"TRNSAMOUNT")->setValue(-90.0);
        ledger.post();
    });
    ASSERT_TRUE(ledger.locate("TRANSNO;ACCOUNTNO", {"51", "4000"}));
    expectRefused("a deleted row", 51, [&] { ledger.remove(); });
    EXPECT_LEDGER_BALANCED(dm->dbRivex);

    // A journal line being typed has no reference yet.
    ledger.append();
    ledger.fieldByName(u"ACCOUNTNO")->setValue("1200");
    ledger.fieldByName(u"TRNSAMOUNT")->setValue(25.0);
    EXPECT_NO_THROW(ledger.post());
    EXPECT_EQ(count("RvGeneral", "Coalesce(TRANSNO, '') = ''"), 1);
}

} // namespace
