#include "data/MasterKeys.h"

#include "DataModuleFixture.h"
#include "data/StartingRows.h"

namespace {

// A shop as its first start makes it; a master's row is posted through the data module's own
// component, as a window, an import or a batch would, with no window in between.
class MasterKeysTest : public test::DataModuleFixture
{
protected:
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        data::WriteStartingRows(*dm, "Corner Shop", "OWNER");
    }
    QVariantList keyOf(db::Table &t, const QStringList &fields)
    {
        QVariantList key;
        for (const QString &f : fields)
            key << t.fieldByName(f)->value();
        return key;
    }
    void setKey(db::Table &t, const QStringList &fields, const QVariantList &key)
    {
        for (int i = 0; i < fields.size(); ++i)
            t.fieldByName(fields[i])->setValue(key[i]);
    }
};

struct Master
{
    const char *component;
    const char *keys;
    const char *name;
};

const Master masters[] = {{"taClients", "CUSTNO", "CUSTNAME"},
    {"taSuppliers", "CUSTNO", "CUSTNAME"}, {"taStocks", "PROD_CODE;WHOUSE", "PROD_NAME"},
    {"taWhouse", "CODE", "DESCRIPTION"}, {"taGroups", "CODE", "DESCRIPTION"},
    {"taSubGroups", "CODE", "DESCRIPTION"}, {"taDepartments", "CODE", "DESCRIPTION"},
    {"taLocations", "Code", "Description"}, {"taEmployees", "CODE", "EMPLOYEE"},
    {"taBanks", "CODE", "BANK"}, {"taAccCharts", "ACCOUNTNO", "ACCOUNT"},
    {"taCategories", "Code", "Category"}, {"taVatRates", "Code", "Description"},
    {"taPaytypes", "CODE", "DESCRIPTION"}, {"taUsers", "USER", "NAME"}};

// A second row with a master's key is refused before anything is stored, naming the row on
// file; so is a row whose key is changed to another's. A row edited under its own key posts.
TEST_F(MasterKeysTest, ASecondRowWithAMastersKeyIsRefusedWhoeverPostsIt)
{
    for (const Master &m : masters) {
        SCOPED_TRACE(m.component);
        db::Table &t = *dm->component(QLatin1String(m.component));
        const QStringList fields = QString(m.keys).split(';');
        // The masters the first start leaves empty get two rows, which post.
        if (t.isEmpty())
            for (const char *code : {"T1", "T2"}) {
                t.append();
                QVariantList key {QString(code)};
                if (fields.size() > 1)
                    key << QString(data::StartingWarehouse);
                setKey(t, fields, key);
                t.fieldByName(QString(m.name))->setValue(QString("First %1").arg(code));
                ASSERT_NO_THROW(t.post());
            }
        t.first();
        const QVariantList onFile = keyOf(t, fields);
        const QString name = t.fieldByName(QString(m.name))->asString().trimmed();
        const int rows = t.recordCount();

        t.append();
        setKey(t, fields, onFile);
        t.fieldByName(QString(m.name))->setValue("Second");
        try {
            t.post();
            ADD_FAILURE() << "a second row was posted";
        } catch (const data::KeyOnFile &e) {
            const QString text = e.message();
            EXPECT_TRUE(text.contains(onFile[0].toString().trimmed())) << e.what();
            EXPECT_TRUE(text.contains("is already on file")) << e.what();
            if (!name.isEmpty()) {
                EXPECT_TRUE(text.contains(name)) << e.what();
            }
        }
        EXPECT_EQ(t.state(), db::DataSetState::Insert); // what was typed stays
        t.cancel();
        EXPECT_EQ(t.recordCount(), rows);

        // Edited under its own key, the row posts; moved onto another row's key, it does not.
        t.first();
        t.edit();
        t.fieldByName(QString(m.name))->setValue(name + " Renamed");
        EXPECT_NO_THROW(t.post());
        if (rows > 1) {
            t.last();
            t.edit();
            setKey(t, fields, onFile);
            EXPECT_THROW(t.post(), data::KeyOnFile);
            t.cancel();
        }
        EXPECT_EQ(t.recordCount(), rows);
    }
}

// A data directory that already holds two rows of one key (written before keys were checked)
// opens and works: each row is edited and posted under its key; only a new row is refused.
TEST_F(MasterKeysTest, RowsAlreadyDuplicatedStillPostUnderTheirKey)
{
    db::Table &clients = dm->taClients;
    clients.first();
    const QString code = clients.fieldByName(u"CUSTNO")->asString();
    // An older program wrote the same code again, past the data module.
    {
        db::Table older(&dm->dbRivex, "RvClients");
        older.open();
        older.append();
        older.fieldByName(u"CUSTNO")->setValue(code);
        older.fieldByName(u"CUSTNAME")->setValue("Written Twice");
        older.post();
    }
    clients.refresh();
    ASSERT_EQ(count("RvClients", "CUSTNO = :c", {code}), 2);
    for (clients.first(); !clients.eof(); clients.next()) {
        if (clients.fieldByName(u"CUSTNO")->asString() != code)
            continue;
        clients.edit();
        clients.fieldByName(u"ADD1")->setValue("Main Road");
        EXPECT_NO_THROW(clients.post());
    }
    EXPECT_EQ(count("RvClients", "CUSTNO = :c And ADD1 = 'Main Road'", {code}), 2);
    clients.append();
    clients.fieldByName(u"CUSTNO")->setValue(code);
    EXPECT_THROW(clients.post(), data::KeyOnFile);
    clients.cancel();
    EXPECT_EQ(count("RvClients", "CUSTNO = :c", {code}), 2);
}

} // namespace
