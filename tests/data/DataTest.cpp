#include "data/Data.h"
#include "data/Schema.h"
#include "platform/db/DbFixture.h"
#include "platform/db/Error.h"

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
    }
    void TearDown() override
    {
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
    // The station row lies in the working directory, everything else in the data directory.
    EXPECT_TRUE(QFile::exists(stationDir + "/station.db"));
    EXPECT_TRUE(QFile::exists(dataDir + "/rivex.db"));
    EXPECT_EQ(dm->dbRivex.directory(), QDir(dataDir).absolutePath());
    dm->CloseFiles();
    for (db::Table *t : dm->openOrder())
        EXPECT_FALSE(t->active()) << t->name.toStdString();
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
    for (int line : {7, 8}) {
        dm->taSales.append();
        dm->taSales.fieldByName(u"TRANSTYPE")->setValue("INV");
        dm->taSales.fieldByName(u"LINENO")->setValue(line);
        dm->taSales.fieldByName(u"CUSTNO")->setValue("C1");
        dm->taSales.post();
        for (int n = 0; n < line - 6; ++n) {
            dm->taItems.append();
            dm->taItems.fieldByName(u"PROD_CODE")->setValue(QString("P%1").arg(n));
            dm->taItems.post();
        }
    }
    EXPECT_EQ(dm->taSales.fieldByName(u"CustName")->asString(), "Alpha Stores");
    EXPECT_EQ(dm->taItems.recordCount(), 2);
    dm->taSales.first();
    EXPECT_EQ(dm->taItems.recordCount(), 1);
    EXPECT_EQ(dm->taItems.fieldByName(u"LINENO")->asInteger(), 7);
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
    dm->DataModuleCreate();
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

} // namespace
