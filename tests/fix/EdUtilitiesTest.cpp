#include "FixFixture.h"

#include "fix/EdUtilities.h"
#include "fix/TableCopy.h"

#include "platform/db/Field.h"

#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

namespace {

class EdUtilitiesTest : public test::FixFixture
{
protected:
    QStringList listed(const fix::TfmReindex &w)
    {
        QStringList names;
        for (int i = 0; i < w.FileList->count(); ++i)
            names << w.FileList->item(i)->text();
        return names;
    }

    // One row of 1s in each counter table of the data layer.
    void expectCountersRestarted(const QStringList &except = {})
    {
        for (const char *counter :
            {"RvNextAdj", "RvNextCrn", "RvNextCsl", "RvNextDel", "RvNextGJrn", "RvNextGrlNo",
                "RvNextGrn", "RvNextInv", "RvNextIss", "RvNextJrn", "RvNextOrd", "RvNextRct"}) {
            if (except.contains(counter))
                continue;
            const QStringList r = rows(counter);
            ASSERT_EQ(r.size(), 1) << counter;
            for (const QString &v : r[0].split('|'))
                EXPECT_EQ(v, "1") << counter;
        }
    }
};

TEST_F(EdUtilitiesTest, ListsTheTablesOfEveryDatabaseFileOfTheFolderByName)
{
    {
        // A single-table file that travels between branches: unencrypted.
        db::Connection tr;
        tr.setConnectPath(dataDir);
        tr.setFileName("Tr_Sales.db");
        tr.setEncrypted(false);
        tr.createMissingTables({db::TableDef {"Tr_Sales", {db::str("TRANSNO", 10)}, {}}});
    }
    fix::TfmReindex w;
    const QStringList names = listed(w);
    for (const char *t : {"RvSales", "Rvitems", "RvLastno", "RVTITEMS", "Tr_Sales", "RvNextInv"})
        EXPECT_TRUE(names.contains(t)) << t;
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(),
        [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(names, sorted);
    EXPECT_EQ(w.windowTitle(), "Reindex DataFiles");
    EXPECT_FALSE(w.BitBtn7->isEnabled()); // "Test Print"
    EXPECT_TRUE(w.BitBtn2->isHidden()); // "Append"
    EXPECT_TRUE(w.bbCopy->isHidden());
}

TEST_F(EdUtilitiesTest, ReindexesEveryTableInListOrderAndSaysSo)
{
    const auto before = snapshot();
    fix::TfmReindex w;
    w.bbReindexClick();
    EXPECT_EQ(dialogs->messages(), QStringList {"Reindex completed Successfully !!!!."});
    EXPECT_EQ(w.FileList->currentRow(), w.FileList->count() - 1);
    EXPECT_EQ(w.ProgressBar1->value(), w.ProgressBar1->maximum());
    EXPECT_EQ(snapshot(), before);

    dialogs->clear();
    w.FileList->setCurrentRow(3);
    w.FileListClick();
    EXPECT_TRUE(dialogs->shown().empty());
}

// Nothing to re-index is not a success.
TEST_F(EdUtilitiesTest, AnEmptyFolderReindexesNothingAndSaysSoAtOnce)
{
    const QString empty = tmp.path() + "/empty";
    QDir().mkpath(empty);
    QDir::setCurrent(empty);
    fix::TfmReindex w;
    EXPECT_EQ(w.FileList->count(), 0);
    w.bbReindex->click();
    EXPECT_EQ(dialogs->messages(), QStringList {"No Tables found to Reindex !!!!."});
    EXPECT_FALSE(QFile::exists(empty + "/rivex.db"));
}

TEST_F(EdUtilitiesTest, ATableAnotherProgramHoldsIsNamedAndNothingIsChanged)
{
    const auto before = snapshot();
    test::TableHolder holder(tmp.path(), dataDir, "RvSales");
    fix::TfmReindex w;
    const QString old = tmp.path() + "/old";
    QDir().mkpath(old);
    test::copyDemoData(QStringLiteral(VENDRA_DEMO_PROGRAM), old);
    // Each command, with the answers it asks for, stops at the held table and names it.
    const auto refusal = [&](auto command, auto script) {
        dialogs->clear();
        script();
        ui::handled(command);
        return dialogs->lastMessage();
    };
    const auto none = [] {};
    EXPECT_TRUE(refusal([&] { w.bbReindexClick(); }, none).contains("RvSales"));
    w.FileList->setCurrentRow(int(listed(w).indexOf("RvSales")));
    EXPECT_TRUE(refusal([&] { w.FileListClick(); }, none).contains("RvSales"));
    EXPECT_TRUE(
        refusal([&] { w.bbZapClick(); }, [&] { dialogs->answerYes(); }).contains("RvSales"));
    EXPECT_TRUE(refusal([&] { w.BitBtn1Click(); },
        [&] {
            dialogs->answerText(old).answerYes();
        }).contains("RvSales"));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(EdUtilitiesTest, ZapAsksFirstThenEmptiesAllButTheSetUpTablesAndRestartsTheCounters)
{
    const auto before = snapshot();
    ASSERT_FALSE(before["RvStocks"].isEmpty());
    fix::TfmReindex w;
    dialogs->answerNo();
    w.bbZapClick();
    EXPECT_EQ(snapshot(), before);

    for (int pass = 0; pass < 2; ++pass) {
        dialogs->clear();
        dialogs->answerYes();
        w.bbZapClick();
        EXPECT_EQ(dialogs->lastMessage(), "Files Zapped Successfully !!!!.");
        expectCountersRestarted();
    }
    const auto after = snapshot();
    for (const char *kept : {"RvAcCharts", "RvBCategory", "RvCatAccounts", "RvLastno", "RvLineno",
             "RvPaytypes", "RvSystemid", "Rvusers"})
        EXPECT_EQ(after[kept], before[kept]) << kept;
    for (const char *emptied : {"RvStocks", "RvGroups", "RvWarehouse", "RvVatRate", "RvSales"})
        EXPECT_TRUE(after[emptied].isEmpty()) << emptied;
}

TEST_F(EdUtilitiesTest, ZapNamesACounterTableThatIsMissingAndRestartsTheOthers)
{
    connect(dataDir)->database().dropTable("RvNextIss");
    fix::TfmReindex w;
    dialogs->answerYes();
    w.bbZapClick();
    EXPECT_TRUE(dialogs->lastMessage().contains("RvNextIss"));
    EXPECT_FALSE(dialogs->lastMessage().contains("Successfully"));
    expectCountersRestarted({"RvNextIss"});
}

// From the access window, "Upgrade" clicked takes an older installation's tables: its table
// password, not this installation's, is asked for in a password box, and the question before
// anything is replaced has No for Enter.
TEST_F(EdUtilitiesTest, UpgradeClickedTakesAnOlderInstallationsTablesWithItsTablePassword)
{
    const QString old = tmp.path() + "/old";
    QDir().mkpath(old);
    {
        db::Connection c;
        c.setConnectPath(old);
        c.setFileName("rivex.db");
        c.setKey("OLD42");
        c.createMissingTables(
            {db::TableDef {"RvWarehouse", {db::str("CODE", 4), db::str("DESCRIPTION", 30)}, {}}});
        c.database().exec("INSERT INTO RvWarehouse VALUES ('0009', 'Old Store')");
    }
    const auto before = snapshot();
    ASSERT_FALSE(before["RvStocks"].isEmpty());
    Utility utility;
    openMaintenance([&](fix::TfmReindex &w) {
        dialogs->answerText(old).answerText("OLD42").answerYes();
        test::click(w.BitBtn1);
        EXPECT_FALSE(w.isVisible());
    });
    const auto &shown = dialogs->shown();
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[1].caption, "Select Upgrade Path");
    EXPECT_TRUE(shown[2].secret);
    EXPECT_TRUE(shown[2].text.contains("table password")) << shown[2].text.toStdString();
    EXPECT_EQ(shown[4].kind, ui::ScriptedDialogs::Kind::Confirm);
    EXPECT_EQ(shown[4].defaultButton, ui::mrNo);
    EXPECT_TRUE(dialogs->lastMessage().startsWith("Upgrade completed Successfully !!!!."));
    const auto after = snapshot();
    EXPECT_EQ(after["RvWarehouse"], QStringList {"0009|Old Store|"});
    EXPECT_TRUE(after["RvStocks"].isEmpty()); // not in the old folder
    EXPECT_EQ(after["RvSystemid"], before["RvSystemid"]);
}

// Vendrafix started in a folder without tables (not the data directory): the Upgrade says the
// folder holds nothing to upgrade, asks nothing more and makes nothing.
TEST_F(EdUtilitiesTest, UpgradeInAFolderWithoutTablesSaysSoAndCopiesNothing)
{
    const QString empty = tmp.path() + "/empty";
    QDir().mkpath(empty);
    QDir::setCurrent(empty);
    Utility utility;
    openMaintenance([&](fix::TfmReindex &w) {
        dialogs->answerText(dataDir);
        test::click(w.BitBtn1);
    });
    ASSERT_EQ(dialogs->messages().size(), 1) << dialogs->messages().join('\n').toStdString();
    EXPECT_TRUE(dialogs->lastMessage().startsWith(
        QStringLiteral("The current folder [%1] holds no tables")
            .arg(QDir::toNativeSeparators(QDir(empty).absolutePath()))))
        << dialogs->lastMessage().toStdString();
    EXPECT_FALSE(dialogs->lastMessage().contains("Successfully"));
    EXPECT_EQ(QDir(empty).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
}

// An older installation whose chart lacks accounts the company row names (the company row stays
// as it was): the Upgrade says which control accounts are not in the chart it copied.
TEST_F(EdUtilitiesTest, UpgradeNamesTheCompanysControlAccountsMissingFromTheCopiedChart)
{
    const QString old = tmp.path() + "/older";
    test::copyDemoData(QStringLiteral(VENDRA_DEMO_PROGRAM), old);
    QString sales, vat, debtors;
    {
        auto current = connect(dataDir);
        db::Table company(current.get(), "RvSystemid");
        company.open();
        sales = company.fieldByName(u"SALES")->asString().trimmed();
        vat = company.fieldByName(u"VAT")->asString().trimmed();
        debtors = company.fieldByName(u"DEBTORS")->asString().trimmed();
        ASSERT_FALSE(sales.isEmpty() || vat.isEmpty() || debtors.isEmpty());
        ASSERT_NE(sales, vat);
        // The older chart lacks two of them, as the accounts deleted there.
        auto older = connect(old);
        db::Table chart(older.get(), "RvAccharts");
        chart.open();
        for (const QString &account : {sales, vat}) {
            ASSERT_TRUE(chart.locate("ACCOUNTNO", {account})) << account.toStdString();
            chart.remove();
        }
    }
    Utility utility;
    openMaintenance([&](fix::TfmReindex &w) {
        dialogs->answerText(old).answerYes();
        test::click(w.BitBtn1);
    });
    const QString said = dialogs->lastMessage();
    EXPECT_TRUE(said.startsWith("Upgrade completed Successfully !!!!.")) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Sales (%1)").arg(sales))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("VAT (%1)").arg(vat))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("Debtors (%1)").arg(debtors))) << said.toStdString();
    EXPECT_TRUE(said.contains("Company Setup")) << said.toStdString();
}

// Zap and Upgrade clicked and their questions answered with Enter alone, on the program's own
// message boxes, change nothing.
TEST_F(EdUtilitiesTest, EnterAloneOnTheQuestionOfZapOrUpgradeChangesNothing)
{
    const QString old = tmp.path() + "/old";
    test::copyDemoData(QStringLiteral(VENDRA_DEMO_PROGRAM), old);
    const auto before = snapshot();
    Utility utility;
    openMaintenance([&](fix::TfmReindex &w) {
        {
            test::RealDialogs real({""});
            test::click(w.bbZap);
            ASSERT_EQ(real.said.size(), 1);
            EXPECT_TRUE(real.said[0].contains("emptied")) << real.said[0].toStdString();
        }
        {
            test::RealDialogs real({old, "", ""}); // the folder, "You have Chosen", the question
            test::click(w.BitBtn1);
            ASSERT_EQ(real.said.size(), 3);
            EXPECT_TRUE(real.said[2].contains("emptied")) << real.said[2].toStdString();
        }
        EXPECT_TRUE(w.isVisible());
    });
    EXPECT_EQ(snapshot(), before);
}

using ServerUtilitiesTest = test::ServerFixFixture;

TEST_F(ServerUtilitiesTest, ReindexZapAndUpgradeWorkOnTheServersTables)
{
    fix::TfmReindex w;
    for (const char *t : {"RvStocks", "RvSystemid", "RvLastno", "RvNextInv"})
        EXPECT_FALSE(w.FileList->findItems(t, Qt::MatchExactly).isEmpty()) << t;
    const auto before = contents();
    w.bbReindexClick();
    EXPECT_EQ(dialogs->lastMessage(), "Reindex completed Successfully !!!!.");
    EXPECT_EQ(contents(), before);

    dialogs->answerYes();
    w.bbZapClick();
    EXPECT_EQ(dialogs->lastMessage(), "Files Zapped Successfully !!!!.");
    auto after = contents();
    EXPECT_TRUE(after["RvStocks"].isEmpty());
    EXPECT_EQ(after["RvSystemid"], before["RvSystemid"]);
    EXPECT_EQ(after["RvLastno"], before["RvLastno"]);
    ASSERT_EQ(after["RvNextInv"].size(), 1);

    // An older data directory's files go onto the server.
    const QString old = tmp.path() + "/old";
    test::copyDemoData(QStringLiteral(VENDRA_DEMO_PROGRAM), old);
    dialogs->answerText(old).answerYes();
    w.BitBtn1Click();
    EXPECT_TRUE(dialogs->lastMessage().startsWith("Upgrade completed Successfully !!!!."))
        << dialogs->lastMessage().toStdString();
    after = contents();
    EXPECT_EQ(after["RvStocks"].size(), 20);
    EXPECT_EQ(after["RvSystemid"], before["RvSystemid"]); // kept by an upgrade
}

// Another program's side: opens a table of the data directory and holds it until told to stop.
TEST(TableHolderWorker, DISABLED_Hold)
{
    db::Connection c;
    c.setConnectPath(qEnvironmentVariable("VENDRA_HOLDER_DATA"));
    c.setFileName("rivex.db");
    db::Table t(&c, qEnvironmentVariable("VENDRA_HOLDER_TABLE"));
    t.open();
    QFile ready(qEnvironmentVariable("VENDRA_HOLDER_READY"));
    ASSERT_TRUE(ready.open(QIODevice::WriteOnly));
    ready.close();
    const QString stop = qEnvironmentVariable("VENDRA_HOLDER_STOP");
    for (int i = 0; i < 1200 && !QFile::exists(stop); ++i)
        QThread::msleep(50);
}

} // namespace

namespace {

// An older installation's data directory: a few tables in an older structure.
class UpgradeFromOlderTest : public EdUtilitiesTest
{
protected:
    void SetUp() override
    {
        EdUtilitiesTest::SetUp();
        oldData = tmp.path() + "/old";
        QDir().mkpath(oldData);
        auto c = connect(oldData);
        using namespace db;
        c->createMissingTables({
            TableDef {"RvStocks",
                {str("PROD_CODE", 15), str("WHOUSE", 4), str("PROD_NAME", 30), i32("LEAD_TIME"),
                    dbl("ON_HAND"), str("OLDFIELD", 10)},
                {}},
            TableDef {"RvNextInv", {i32("NewKey"), i32("NewKey2")}, {}},
            TableDef {"Rvusers",
                {str("USER", 5), str("TPASSWORD", 10), str("NAME", 30), i16("LEVEL")}, {}},
            TableDef {"rvsystemid", {str("COMPANY", 40)}, {}},
            TableDef {"RVLASTNO", {str("TILLNO", 2)}, {}},
        });
        Database &d = c->database();
        d.exec("INSERT INTO RvStocks VALUES ('1001', '0000', 'Old Bread', 3, 12, 'x'), "
               "('1002', '0000', 'Old Milk', 4, 7, 'y'), ('1003', '0000', 'Old Tea', 5, 1, 'z')");
        d.exec("INSERT INTO RvNextInv VALUES (500, 700)");
        d.exec("INSERT INTO Rvusers VALUES ('BOSS', 'secret', 'The Boss', 9)");
        d.exec("INSERT INTO rvsystemid VALUES ('Old Shop')");
        d.exec("INSERT INTO RVLASTNO VALUES ('77')");
    }

    QString oldData;
};

TEST_F(UpgradeFromOlderTest, CopiesEveryTableButTheKeptTwoFieldByFieldByName)
{
    const auto before = snapshot();
    fix::TfmReindex w;
    dialogs->answerText(oldData).answerYes();
    w.BitBtn1Click();
    ASSERT_EQ(dialogs->messages().size(), 2) << dialogs->messages().join('\n').toStdString();
    EXPECT_EQ(dialogs->messages()[0],
        QStringLiteral("You have Chosen : [%1] as your old Database Location").arg(oldData));
    EXPECT_TRUE(dialogs->messages()[1].startsWith("Upgrade completed Successfully !!!!."));
    EXPECT_TRUE(dialogs->messages()[1].contains("RvGroups"));
    EXPECT_EQ(w.result(), ui::mrOk);

    auto c = connect(dataDir);
    db::Table stocks(c.get(), "RvStocks");
    stocks.open();
    EXPECT_EQ(stocks.recordCount(), 3);
    EXPECT_EQ(stocks.fieldByName(u"PROD_NAME")->asString(), "Old Bread");
    EXPECT_EQ(stocks.fieldByName(u"LEAD_TIME")->asInteger(), 3);
    EXPECT_TRUE(stocks.fieldByName(u"BARCODE")->isNull()); // only in the new structure
    EXPECT_TRUE(stocks.fieldByName(u"CURR_COST")->isNull());
    EXPECT_FALSE(stocks.fieldByName(u"ASKQUANTITY")->isNull()); // logical: False, not empty
    EXPECT_FALSE(stocks.fieldByName(u"ASKQUANTITY")->asBoolean());

    db::Table users(c.get(), "Rvusers");
    users.open();
    ASSERT_EQ(users.recordCount(), 1);
    EXPECT_EQ(users.fieldByName(u"USER")->asString(), "BOSS");
    EXPECT_TRUE(db::verifyPassword("SECRET", users.fieldByName(u"TPASSWORD")->asString()));
    EXPECT_FALSE(users.fieldByName(u"MENU1")->isNull());

    EXPECT_TRUE(rows("RvGroups").isEmpty()); // the older folder has no such table
    EXPECT_EQ(rows("RvSystemid"), before["RvSystemid"]);
    EXPECT_EQ(rows("RvLastno", "station.db"), before["RvLastno"]);
    // Numbering goes on from the older installation's counters.
    EXPECT_EQ(c->nextCounter("RvNextInv", "NewKey"), 500);
    EXPECT_EQ(c->nextCounter("RvNextInv", "NewKey2"), 700);
}

// The same older folder taken again gives the same tables as taken once: nothing of the first
// upgrade is kept twice or lost, and each value comes out converted alike.
TEST_F(UpgradeFromOlderTest, AnUpgradeRepeatedOnTheSameFolderGivesTheSameTables)
{
    // Values the copy converts: a name longer than the current field, a number kept as text.
    connect(oldData)->database().exec(
        QStringLiteral("INSERT INTO RvStocks VALUES ('1004', '0001', '%1', '6', 2.5, 'w')")
            .arg(QString(45, 'N')));
    Utility utility;
    std::vector<QMap<QString, QStringList>> runs;
    for (int run = 0; run < 2; ++run) {
        openMaintenance([&](fix::TfmReindex &w) {
            dialogs->answerText(oldData).answerYes();
            test::click(w.BitBtn1);
        });
        ASSERT_TRUE(dialogs->lastMessage().startsWith("Upgrade completed Successfully !!!!."))
            << dialogs->lastMessage().toStdString();
        auto tables = snapshot();
        // A password is hashed with a new salt each time: it is checked, not compared.
        for (QString &user : tables["Rvusers"]) {
            QStringList fields = user.split('|');
            EXPECT_TRUE(db::verifyPassword("SECRET", fields[1]));
            fields[1].clear();
            user = fields.join('|');
        }
        runs.push_back(tables);
    }
    EXPECT_EQ(runs[1], runs[0]);
    auto c = connect(dataDir);
    db::Table stocks(c.get(), "RvStocks");
    stocks.open();
    EXPECT_EQ(stocks.recordCount(), 4);
    ASSERT_TRUE(stocks.locate("PROD_CODE", {"1004"}));
    EXPECT_EQ(stocks.fieldByName(u"PROD_NAME")->asString(), QString(40, 'N'));
    EXPECT_EQ(stocks.fieldByName(u"LEAD_TIME")->asInteger(), 6);
    EXPECT_DOUBLE_EQ(stocks.fieldByName(u"ON_HAND")->asFloat(), 2.5);
}

TEST_F(UpgradeFromOlderTest, RefusesAFolderThatIsNotAnOlderDataDirectoryAndChangesNothing)
{
    const QString empty = tmp.path() + "/empty";
    QDir().mkpath(empty);
    const auto before = snapshot();
    struct Case
    {
        QString path;
        const char *says;
    };
    const Case cases[] = {
        {"", "Please enter the old Database Location"},
        {"   ", "Please enter the old Database Location"},
        {".", "is the current Database Location"},
        {dataDir, "is the current Database Location"},
        {dataDir + "/../data/", "is the current Database Location"},
        {tmp.path() + "/nowhere", "does not exist"},
        {empty, "holds no tables"},
    };
    fix::TfmReindex w;
    for (const Case &c : cases) {
        dialogs->clear();
        dialogs->answerText(c.path);
        w.BitBtn1Click();
        ASSERT_EQ(dialogs->messages().size(), 1) << c.path.toStdString();
        EXPECT_TRUE(dialogs->lastMessage().contains(c.says)) << c.path.toStdString();
    }
    dialogs->clear();
    dialogs->answerText(oldData).answerNo(); // the user has second thoughts
    w.BitBtn1Click();
    dialogs->answerCancel();
    w.BitBtn1Click();
    EXPECT_EQ(snapshot(), before);
}

TEST_F(UpgradeFromOlderTest, AFailureMidTableLeavesEveryTableAsItWas)
{
    // The second row's value does not fit the current field (a short integer).
    connect(oldData)->database().exec("UPDATE RvStocks SET LEAD_TIME = 99999 WHERE PROD_CODE = "
                                      "'1002'");
    const auto before = snapshot();
    fix::TfmReindex w;
    dialogs->answerText(oldData).answerYes();
    ui::handled([&] { w.BitBtn1Click(); });
    EXPECT_TRUE(dialogs->lastMessage().contains("LEAD_TIME"))
        << dialogs->lastMessage().toStdString();
    EXPECT_EQ(snapshot(), before);
    EXPECT_NE(w.result(), ui::mrOk);
}

// Each table as the engine holds it: every row's row id and values, each quoted by the engine
// (a text quoted, a number bare, NULL), in row order.
QStringList stored(db::Database &d, const QString &table)
{
    QStringList columns {"rowid"};
    for (const db::FieldDef &f : d.tableInfo(table)->def.fields)
        columns << QStringLiteral("quote(%1)").arg(db::Database::quoted(f.name));
    db::Database::Statement s
        = d.prepare(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                        .arg(columns.join(", "), db::Database::quoted(table)));
    QStringList out;
    while (s.step()) {
        QStringList values;
        for (int i = 0; i < s.columnCount(); ++i)
            values << s.column(i).toString();
        out << values.join('|');
    }
    return out;
}

// Through the utility's upgrade, each table holds what the copy row by row writes: the same
// rows in the same order, each value converted alike, whether the table's values needed
// converting or not. Each value to convert has a table of its own, among rows that need none.
TEST_F(UpgradeFromOlderTest, EveryTableHoldsWhatTheCopyRowByRowWrites)
{
    using namespace db;
    struct Case
    {
        QString table;
        std::vector<FieldDef> was, is;
        QString rows; // SQL values of the older table
        std::vector<IndexDef> keys = {}; // of the current table
    };
    const std::vector<FieldDef> all {str("CODE", 6), i32("NUM"), dbl("QTY"), date("DAY"),
        time("AT"), boolean("FLAG"), memo("NOTE"), i16("SMALL")};
    const QStringList plain {
        "'A1'", "5", "2.5", "'2024-02-29'", "'12:30:00'", "1", "'note'", "-3"};
    std::vector<Case> cases {
        {"RvSameAll", all, all,
            "(" + plain.join(", ")
                + "), (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
                  "('', -7, 0.1, '0001-01-01', '00:00:00', 0, '', 32767)"},
        {"RvWidened", {str("CODE", 3), i16("NUM"), memo("NOTE")},
            {str("CODE", 10), i32("NUM"), str("NOTE", 8)}, "('ABC', 32767, 'memo'), ('A', 0, '')"},
        {"RvNarrowed", {str("CODE", 10)}, {str("CODE", 4)}, "('ABCD'), ('ABCDEFGH')"},
        {"RvRetyped", {i32("NUM"), dbl("QTY"), date("DAY")},
            {dbl("NUM"), i32("QTY"), str("DAY", 10)},
            "(5, 2.6, '2024-01-05'), (NULL, -1.5, NULL)"},
        {"RvReshaped", {str("CODE", 4), str("GONE", 5), dbl("QTY")},
            {str("CODE", 4), str("ADDED", 8), dbl("QTY"), boolean("FLAG"), dbl("MORE")},
            "('C1', 'gone', 1.25), ('C2', NULL, 3.0)"},
        {"RvKeyEmpty", {str("CODE", 6), dbl("QTY")}, {str("CODE", 6), dbl("QTY")},
            "('K1', 1.0), (NULL, 2.0)", {{"PRIMARY", {"CODE"}}}},
    };
    // Values of `all`'s fields, by field, that the conversion changes.
    const std::vector<std::pair<int, const char *>> odd {{0, "X'41'"}, {1, "'x12'"}, {1, "2.5"},
        {2, "'abc'"}, {2, "''"}, {3, "'2024-1-5'"}, {3, "'2023-02-29'"}, {3, "'0000-01-01'"},
        {3, "''"}, {3, "'2024-01-05 10:00:00'"}, {4, "'9:05'"}, {4, "'24:00:00'"}, {4, "''"},
        {5, "2"}, {5, "'T'"}, {6, "X'00'"}, {7, "7.5"}};
    for (const auto &[field, value] : odd) {
        QStringList row = plain;
        row[field] = value;
        cases.push_back({QStringLiteral("RvOdd%1").arg(cases.size()), all, all,
            "(" + plain.join(", ") + "), (" + row.join(", ") + ")"});
    }
    auto older = connect(oldData);
    auto current = connect(dataDir);
    for (const Case &c : cases) {
        older->createMissingTables({{c.table, c.was, {}}});
        older->database().exec(QStringLiteral("INSERT INTO %1 VALUES %2").arg(c.table, c.rows));
        // Rows out of their row ids' order.
        older->database().exec(QStringLiteral("UPDATE %1 SET rowid = 100 - rowid").arg(c.table));
        current->createMissingTables({{c.table, c.is, c.keys}});
        current->createMissingTables({{c.table + "Row", c.is, c.keys}});
    }
    current.reset();
    fix::TfmReindex w;
    dialogs->answerText(oldData).answerYes();
    w.BitBtn1Click();
    ASSERT_TRUE(dialogs->lastMessage().startsWith("Upgrade completed Successfully !!!!."))
        << dialogs->lastMessage().toStdString();

    current = connect(dataDir);
    current->database().atomically([&] {
        for (const Case &c : cases)
            fix::copyRows(older->database(), c.table, current->database(), c.table + "Row");
    });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rows.toStdString());
        const QStringList upgraded = stored(current->database(), c.table);
        EXPECT_EQ(upgraded.size(), stored(older->database(), c.table).size());
        EXPECT_EQ(upgraded, stored(current->database(), c.table + "Row"));
    }
}

// A failure in a table, after others were copied whole, is told as the copy row by row tells it
// and leaves every table as it was: a value its current field refuses, a row the table refuses.
TEST_F(UpgradeFromOlderTest, AFailureAfterTablesCopiedWholeIsToldAsEverAndChangesNothing)
{
    struct Case
    {
        const char *name;
        std::function<void()> fault;
    };
    // Each fault stays for the cases after it.
    const Case cases[] = {
        {"a value its field refuses",
            [&] {
                connect(oldData)->database().exec(
                    "UPDATE RvStocks SET LEAD_TIME = 99999 WHERE PROD_CODE = '1003'");
            }},
        {"a refused row",
            [&] {
                test::failWrites(
                    dataDir, "INSERT", "RvStocks", "refused here", "NEW.PROD_CODE = '1001'");
            }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.fault();
        // What the copy row by row says, in a transaction undone.
        QString told;
        {
            auto older = connect(oldData);
            auto current = connect(dataDir);
            current->startTransaction();
            try {
                current->database().exec("DELETE FROM RvStocks");
                fix::copyRows(older->database(), "RvStocks", current->database(), "RvStocks");
            } catch (const db::Error &e) {
                told = e.message();
            }
            current->rollback();
        }
        ASSERT_FALSE(told.isEmpty());
        const auto before = snapshot();
        fix::TfmReindex w;
        dialogs->clear();
        dialogs->answerText(oldData).answerYes();
        ui::handled([&] { w.BitBtn1Click(); });
        EXPECT_TRUE(dialogs->lastMessage().contains(told))
            << dialogs->lastMessage().toStdString() << " / " << told.toStdString();
        EXPECT_EQ(snapshot(), before);
        EXPECT_NE(w.result(), ui::mrOk);
    }
}

// Another installation made its own table password: it is asked for (never shown), and the
// upgrade goes on with it; a wrong one says which password failed and changes nothing.
TEST_F(UpgradeFromOlderTest, AnOlderFolderWithAnotherTablePasswordIsOpenedWithTheOneGiven)
{
    const QString other = tmp.path() + "/other";
    QDir().mkpath(other);
    {
        db::Connection c;
        c.setConnectPath(other);
        c.setFileName("rivex.db");
        c.setKey("OLD42");
        c.createMissingTables({db::TableDef {"RvStocks",
            {db::str("PROD_CODE", 15), db::str("WHOUSE", 4), db::str("PROD_NAME", 30)}, {}}});
        c.database().exec("INSERT INTO RvStocks VALUES ('2001', '0000', 'Other Salt')");
    }
    const auto before = snapshot();
    fix::TfmReindex w;
    dialogs->answerText(other).answerText("WRONG");
    w.BitBtn1Click();
    ASSERT_EQ(dialogs->shown().size(), 3u);
    EXPECT_TRUE(dialogs->shown()[1].secret);
    EXPECT_TRUE(dialogs->shown()[1].text.contains("This installation's table password does not "
                                                  "open"));
    EXPECT_TRUE(dialogs->lastMessage().contains("older installation's table password"));
    EXPECT_TRUE(dialogs->lastMessage().contains("either"));
    EXPECT_FALSE(dialogs->lastMessage().contains("WRONG"));
    EXPECT_EQ(snapshot(), before);

    dialogs->clear();
    dialogs->answerText(other).answerText("OLD42").answerYes();
    w.BitBtn1Click();
    EXPECT_TRUE(dialogs->lastMessage().startsWith("Upgrade completed Successfully !!!!."))
        << dialogs->lastMessage().toStdString();
    EXPECT_EQ(rows("RvStocks").size(), 1);
    EXPECT_TRUE(rows("RvStocks")[0].startsWith("2001|0000|Other Salt"));
    for (const auto &shown : dialogs->shown())
        EXPECT_FALSE(shown.text.contains("OLD42"));
}

// Each question whose Yes empties or overwrites tables leaves them as they were on Enter.
TEST_F(UpgradeFromOlderTest, EveryDestructiveQuestionDefaultsToNo)
{
    const auto before = snapshot();
    fix::TfmReindex w;
    struct Case
    {
        QPushButton *button;
        bool asksFolder;
    };
    const Case cases[]
        = {{w.bbZap, false}, {w.BitBtn1, true}, {w.BitBtn2, true}, {w.SpeedButton1, false}};
    for (const Case &c : cases) {
        dialogs->clear();
        if (c.asksFolder)
            dialogs->answerText(oldData);
        dialogs->answerNo();
        c.button->click(); // some have no visible button
        ASSERT_EQ(dialogs->pendingAnswers(), 0) << c.button->text().toStdString();
        const auto &asked = dialogs->shown().back();
        EXPECT_EQ(asked.kind, ui::ScriptedDialogs::Kind::Confirm);
        EXPECT_EQ(asked.defaultButton, ui::mrNo) << asked.text.toStdString();
    }
    EXPECT_EQ(snapshot(), before);
}

TEST_F(UpgradeFromOlderTest, AppendEndsAtOnceOnAnEmptyPathAndOtherwiseUpgrades)
{
    const auto before = snapshot();
    fix::TfmReindex w;
    dialogs->answerText("");
    w.BitBtn2Click();
    EXPECT_TRUE(dialogs->shown().size() == 1); // the input box only
    EXPECT_EQ(snapshot(), before);

    dialogs->clear();
    dialogs->answerText(oldData).answerYes();
    w.BitBtn2Click();
    EXPECT_TRUE(dialogs->lastMessage().startsWith("Upgrade completed Successfully !!!!."));
    EXPECT_EQ(rows("RvStocks").size(), 3);
    EXPECT_EQ(w.bbReindex->text(), "&Reindex");
}

// Database files another tool left in a folder are no tables of the system: an encrypted copy of
// the shared tables, a file that is no database, and a plain copy of shared tables. The utility
// opens beside them; "Upgrade" clicked takes the older folder's own tables, leaves the files as
// they are and names them.
TEST_F(UpgradeFromOlderTest, StrayDatabaseFilesAreLeftAloneAndNamed)
{
    const auto bytesOf = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    ASSERT_TRUE(QFile::copy(oldData + "/rivex.db", oldData + "/floor-copy.db"));
    ASSERT_TRUE(QFile::copy(dataDir + "/rivex.db", dataDir + "/floor-copy.db"));
    {
        QFile notes(oldData + "/notes.db");
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write(QByteArray("no database at all\n").repeated(200));
    }
    {
        db::Connection plain;
        plain.setConnectPath(oldData);
        plain.setFileName("plain-copy.db");
        plain.setEncrypted(false);
        plain.createMissingTables({db::TableDef {"RvStocks",
            {db::str("PROD_CODE", 15), db::str("WHOUSE", 4), db::str("PROD_NAME", 30)}, {}}});
        plain.database().exec("INSERT INTO RvStocks VALUES ('9999', '0000', 'Stray')");
    }
    QMap<QString, QByteArray> strays;
    for (const QString &file : {oldData + "/floor-copy.db", oldData + "/notes.db",
             oldData + "/plain-copy.db", dataDir + "/floor-copy.db"})
        strays[file] = bytesOf(file);

    Utility utility;
    openMaintenance([&](fix::TfmReindex &w) {
        EXPECT_TRUE(listed(w).contains("RvStocks"));
        EXPECT_EQ(listed(w).count("RvStocks"), 1);
        dialogs->answerText(oldData).answerYes();
        test::click(w.BitBtn1);
        EXPECT_FALSE(w.isVisible());
    });
    const QString done = dialogs->lastMessage();
    EXPECT_TRUE(done.startsWith("Upgrade completed Successfully !!!!.")) << done.toStdString();
    for (const char *file : {"floor-copy.db", "notes.db", "plain-copy.db"})
        EXPECT_TRUE(done.contains(QString("left alone : %1 (").arg(file))) << file;
    EXPECT_TRUE(done.contains("without a table password")) << done.toStdString();
    for (const auto &shown : dialogs->shown())
        EXPECT_FALSE(shown.secret) << "a table password asked for";
    const QStringList stocks = rows("RvStocks");
    ASSERT_EQ(stocks.size(), 3);
    for (const QString &row : stocks)
        EXPECT_TRUE(row.startsWith("100")) << row.toStdString();
    for (auto it = strays.cbegin(); it != strays.cend(); ++it)
        EXPECT_EQ(bytesOf(it.key()), it.value()) << it.key().toStdString();
}

// An older table's own file that cannot be read stops the upgrade with the file named and why;
// nothing is changed.
TEST_F(UpgradeFromOlderTest, AnOlderTablesFileThatCannotBeReadIsNamedAndChangesNothing)
{
    {
        QFile groups(oldData + "/RvGroups.db");
        ASSERT_TRUE(groups.open(QIODevice::WriteOnly));
        groups.write(QByteArray("damaged\n").repeated(200));
    }
    const auto before = snapshot();
    fix::TfmReindex w;
    dialogs->answerText(oldData).answerYes();
    ui::handled([&] { w.BitBtn1Click(); });
    const QString said = dialogs->lastMessage();
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(oldData + "/RvGroups.db")))
        << said.toStdString();
    EXPECT_TRUE(said.contains("cannot be read")) << said.toStdString();
    EXPECT_EQ(snapshot(), before);
    EXPECT_NE(w.result(), ui::mrOk);
}

} // namespace
