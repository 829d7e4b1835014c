#pragma once

#include "data/Data.h"
#include "data/Schema.h"
#include "data/VarGlobal.h"
#include "platform/db/DbFixture.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/EnteredDocument.h"
#include "support/LedgerAccountsRow.h"
#include "support/LedgerCheck.h"
#include "support/SharedTablesText.h"
#include "support/StationRow.h"

#include <cmath>
#include <string>

namespace test {

// One general-ledger row as a test compares it.
struct LedgerRow
{
    QString account;
    double amount = 0;
    QString side; // "DR" or "CR"
    QString ref1;
    QString currency;
};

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

// A data directory with the main data module open on it, scripted dialogs (every message is
// recorded; a question left unanswered fails the test) and helpers that add rows and read
// single values back from the files.
class DataModuleFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        enterStation(tmp.path(), oldDir);
        auto scripted = std::make_unique<RecordingDialogs>();
        dialogs = scripted.get();
        previousDialogs = ui::Application::instance()->setDialogs(std::move(scripted));
        gCurrencyCode = "LOC";
        dm = std::make_unique<TdmRivex>();
        test::entered().bind(*dm);
        dmRivex = dm.get();
        dm->DataModuleCreate();
        dialogs->inTransaction = [this] { return dm->dbRivex.inTransaction(); };
    }

    void TearDown() override
    {
        // Whatever the test posted, each ledger reference balances on its own (unless the test
        // closed the data module itself).
        if (dm && dm->dbRivex.connected()) {
            EXPECT_LEDGER_BALANCED(dm->dbRivex);
        }
        test::entered().leave();
        dm.reset();
        dmRivex = nullptr;
        QDir::setCurrent(oldDir);
        EXPECT_TRUE(dialogs->faults().isEmpty()) << dialogs->faults().join('\n').toStdString();
        EXPECT_EQ(dialogs->pendingAnswers(), 0) << "scripted answers left unused";
        ui::Application::instance()->setDialogs(std::move(previousDialogs));
        gLedgerRefNo = 0;
        gCurrencyCode.clear();
        gOldCostPrice = 0;
    }

    static void add(db::Table &t, const QVariantMap &values)
    {
        t.append();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            t.fieldByName(it.key())->setValue(it.value());
        t.post();
    }

    // One value of the first row a statement finds, with positional values for its parameters.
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
    // Runs a statement with positional values for its parameters.
    void execute(const QString &sql, const QVariantList &values = {})
    {
        db::Query q(&dm->dbRivex);
        q.setSql(sql);
        const QStringList names = q.paramNames();
        for (int i = 0; i < names.size(); ++i)
            q.setParam(names[i], values[i]);
        q.execSql();
    }
    // A field of the stock row of a product in a warehouse, as the file holds it.
    double stock(
        const QString &code, const QString &field = "ON_HAND", const QString &warehouse = "0001")
    {
        return value(
            QString("Select %1 From RvStocks Where PROD_CODE = :p And WHOUSE = :w").arg(field),
            {code, warehouse})
            .toDouble();
    }
    int count(const QString &table, const QString &where = "1 = 1", const QVariantList &v = {})
    {
        return value(QString("Select Count(*) From %1 Where %2").arg(table, where), v).toInt();
    }

    // The ledger rows of a ledger reference, in the order they were written.
    std::vector<LedgerRow> ledger(const QString &ref)
    {
        db::Query q(&dm->dbRivex);
        q.setSql("Select ACCOUNTNO, TRNSAMOUNT, TRANSTYPE, REF_1, TCURRENCY From RvGeneral "
                 "Where TRANSNO = :mref Order By TRANSREC");
        q.setParam("mref", ref);
        q.open();
        std::vector<LedgerRow> rows;
        for (q.first(); !q.eof(); q.next())
            rows.push_back({q.fieldByName(u"ACCOUNTNO")->asString(),
                q.fieldByName(u"TRNSAMOUNT")->asFloat(), q.fieldByName(u"TRANSTYPE")->asString(),
                q.fieldByName(u"REF_1")->asString(), q.fieldByName(u"TCURRENCY")->asString()});
        return rows;
    }
    // The rows of the reference are exactly these, in this order, and sum to 0 unless the
    // document is known not to balance.
    void expectLedger(const QString &ref, const std::vector<LedgerRow> &want, bool balanced = true)
    {
        const std::vector<LedgerRow> got = ledger(ref);
        ASSERT_EQ(got.size(), want.size()) << "ledger rows of reference " << ref.toStdString();
        double sum = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE("ledger row " + std::to_string(i));
            EXPECT_EQ(got[i].account, want[i].account);
            EXPECT_NEAR(got[i].amount, want[i].amount, 1e-9);
            EXPECT_EQ(got[i].side, want[i].side);
            EXPECT_EQ(got[i].ref1, want[i].ref1);
            EXPECT_EQ(got[i].currency, want[i].currency);
            sum += got[i].amount;
        }
        if (balanced) {
            EXPECT_LT(std::fabs(sum), 0.005) << "the rows sum to " << sum;
        }
    }

    // Every row of every shared table, as text: what "nothing changed" is checked against.
    QStringList snapshot(const QStringList &except = {})
    {
        return test::sharedTablesAsText(*dm, except);
    }

    // The control accounts of the company and a chart that has every account the tests book to
    // (the debtors account 1100 among them) but "9999";
    // banks "B01" (account 1210, local), "B02" (9999, not in the chart), "B03" (no account) and
    // "B04" (account 1210, dollars).
    void addAccountsAndBanks()
    {
        setLedgerAccounts(*dm,
            {{"CREDITORS", "2100"}, {"CASHBOOK", "1200"}, {"VAT", "2200"}, {"CLEVY", "2300"},
                {"PURCHASES", "5000"}});
        for (const char *account : {"1100", "1200", "1210", "2100", "2200", "2300", "4000", "4010",
                 "5000", "5010", "5020"})
            add(dm->taAccCharts, {{"ACCOUNTNO", account}, {"ACCOUNT", account}});
        add(dm->taBanks, {{"CODE", "B01"}, {"NACC", "1210"}, {"TCURRENCY", "LOC"}});
        add(dm->taBanks, {{"CODE", "B02"}, {"NACC", "9999"}, {"TCURRENCY", "LOC"}});
        add(dm->taBanks, {{"CODE", "B03"}, {"NACC", ""}, {"TCURRENCY", "LOC"}});
        add(dm->taBanks, {{"CODE", "B04"}, {"NACC", "1210"}, {"TCURRENCY", "USD"}});
    }

    QTemporaryDir tmp;
    QString oldDir;
    RecordingDialogs *dialogs = nullptr;
    std::unique_ptr<ui::Dialogs> previousDialogs;
    std::unique_ptr<TdmRivex> dm;
};

} // namespace test
