#pragma once

#include "data/Data.h"
#include "data/VarGlobal.h"
#include "platform/db/DbFixture.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedDialogs.h"

namespace test {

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
        gVsp = "A";
        gCurrencyCode = "LOC";
        gSkipLinePosting = true;
        dm = std::make_unique<TdmRivex>();
        dmRivex = dm.get();
        dm->DataModuleCreate();
        dialogs->inTransaction = [this] { return dm->dbRivex.inTransaction(); };
    }

    void TearDown() override
    {
        dm.reset();
        dmRivex = nullptr;
        QDir::setCurrent(oldDir);
        EXPECT_TRUE(dialogs->faults().isEmpty()) << dialogs->faults().join('\n').toStdString();
        EXPECT_EQ(dialogs->pendingAnswers(), 0) << "scripted answers left unused";
        ui::Application::instance()->setDialogs(std::move(previousDialogs));
        gModule.clear();
        gTransType.clear();
        gTransTitle.clear();
        gCurrencyCode.clear();
        gVsp.clear();
        gMarkup = gOldCostPrice = 0;
        gRoundToFiveCents = gPosDocument = gSkipLinePosting = gTotalsFrozen = false;
        gDocGross = gDocDiscount = gDocVat = gDocLevy = gDocNet = 0;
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

    QTemporaryDir tmp;
    QString oldDir;
    RecordingDialogs *dialogs = nullptr;
    std::unique_ptr<ui::Dialogs> previousDialogs;
    std::unique_ptr<TdmRivex> dm;
};

} // namespace test
