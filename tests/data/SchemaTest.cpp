/*
 * Checks the table declarations in data::sharedTables() and data::stationTables() against what the
 * data modules open and what other code relies on. The checks cover that every opened file and
 * index is declared, that names are unique and index keys name real fields, that given fields have
 * a fixed type and width, and that each table can really be created and opened in an encrypted
 * database. The helpers look tables, fields and indexes up case-insensitively and hand back
 * pointers into the declared containers, so the tests compare declarations in place.
 */
#include "data/Schema.h"
#include "platform/db/DbFixture.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

using db::FieldType;
using db::TableDef;

// Scans the fields in order and returns the first whose name matches ignoring case, or nullptr
// when none does; the pointer refers into table.fields, so it lives as long as the table
// declaration.
const db::FieldDef *fieldOf(const TableDef &table, const QString &name)
{
    for (const auto &field : table.fields) {
        if (field.name.compare(name, Qt::CaseInsensitive) == 0)
            return &field;
    }
    return nullptr;
}

// Same lookup as fieldOf but over table.indexes; nullptr means the table declares no index of that
// name.
const db::IndexDef *indexOf(const TableDef &table, const QString &name)
{
    for (const auto &index : table.indexes) {
        if (index.name.compare(name, Qt::CaseInsensitive) == 0)
            return &index;
    }
    return nullptr;
}

// Joins both sets, shared tables first, as pointers into the containers the two functions return
// by reference, so the name-uniqueness check spans both sets at once.
std::vector<const TableDef *> allTables()
{
    std::vector<const TableDef *> tables;
    for (const auto *set : {&data::sharedTables(), &data::stationTables()}) {
        for (const TableDef &table : *set)
            tables.push_back(&table);
    }
    return tables;
}

// Every table component of the two data modules: the file it opens, as the module names it, and
// the index it opens with (nullptr: none, the table is read in record order).
struct Component
{
    const char *file;
    // A null index means the table must declare no indexes at all, not merely that the module
    // picks none; the first test checks indexes.empty() in that case.
    const char *index;
};

// A file may appear more than once with different indexes (RvGeneral, RvBatch, RvSerialno), and
// names come in mixed case or without the extension (RvDiscounts, RvBCategory.adt), so findTable
// has to resolve every one of these spellings.
const Component kComponents[] = {
    {"RvAcCharts.ADT", "PRIMARY"},
    {"RvAssets.ADT", "PRIMARY"},
    {"RvBanks.ADT", "PRIMARY"},
    {"RvBudgets.ADT", "PRIMARY"},
    {"RvCashbook.ADT", "PRIMARY"},
    {"RvCatAccounts.ADT", "CATCODE"},
    {"RvCatAssets.ADT", "PRIMARY"},
    {"RvCategories.ADT", "PRIMARY"},
    {"RvCCards.ADT", "PRIMARY"},
    {"RvClients.ADT", "PRIMARY"},
    {"RvCurrency.ADT", "PRIMARY"},
    {"RvDelitems.ADT", "PRIMARY"},
    {"RvDepartments.ADT", "PRIMARY"},
    {"RvDepreciate.ADT", "PRIMARY"},
    {"RvDrops.ADT", "PRIMARY"},
    {"RvEmployees.ADT", "PRIMARY"},
    {"RvGeneral.ADT", "PRIMARY"},
    {"RvGeneral.ADT", "IDXGLINENO"},
    {"Rvitems.ADT", "IDXITEMS_LINENO_TRANSTYPE"},
    {"RvGrlItems.ADT", "IDXLINENO_TRANSTYPE"},
    {"RvGroups.ADT", "PRIMARY"},
    {"RvHeader.ADT", "PRIMARY"},
    {"RvIssues.ADT", "IDXLINENO_TRANSTYPE"},
    {"RvJournals.ADT", "PRIMARY"},
    {"RvLastno.ADT", "PRIMARY"},
    {"RvLocal.ADT", "PRIMARY"},
    {"RvLocations.ADT", "PRIMARY"},
    {"RvLogFile.ADT", nullptr},
    {"RvNextAdj.ADT", nullptr},
    {"RvNextCrn.ADT", nullptr},
    {"RvNextCsl.ADT", nullptr},
    {"RvNextDel.ADT", nullptr},
    {"RvNextGJrn.ADT", nullptr},
    {"RvNextGrlNo.ADT", nullptr},
    {"RvNextGrn.ADT", nullptr},
    {"RvNextInv.ADT", nullptr},
    {"RvNextJrn.ADT", nullptr},
    {"RvNextOrd.ADT", nullptr},
    {"RvNextRct.ADT", nullptr},
    {"RvOrders.ADT", "IDXLINENO_TRANSTYPE"},
    {"RvPayDetails.ADT", "PRIMARY"},
    {"RvPayout.ADT", "PRIMARY"},
    {"RvPaytypes.ADT", "PRIMARY"},
    {"RvPurchases.ADT", "PRIMARY"},
    {"RvRequests.ADT", "PRIMARY"},
    {"RvSales.ADT", "IDXLINENO_TYPE_TRANSNO"},
    {"RvShifts.ADT", "PRIMARY"},
    {"RvStocks.ADT", "PRIMARY"},
    {"RvStockTake.ADT", "PRIMARY"},
    {"RvSuppliers.ADT", "PRIMARY"},
    {"RvSystemid.ADT", "PRIMARY"},
    {"RvTempsales.ADT", "PRIMARY"},
    {"RvTrans.ADT", "IDXLINENO_TRANSTYPE"},
    {"Rvusers.ADT", "PRIMARY"},
    {"RvVatRate.ADT", "PRIMARY"},
    {"RvWarehouse.ADT", "PRIMARY"},
    {"RvSuspend.ADT", "PRIMARY"},
    {"RvGLeafs.ADT", "LINENO"},
    {"RvGreen.ADT", "PRIMARY"},
    {"RvBCenter.ADT", "PRIMARY"},
    {"RvDiscounts", "PRIMARY"},
    {"RvBCategory.adt", "PRIMARY"},
    {"RvBatch.ADT", "PRIMARY"},
    {"RvBatch.ADT", "Serialno"},
    {"RvWarranty.ADT", "PRIMARY"},
    {"RvSubGroups.adt", "PRIMARY"},
    {"RvShiftRpt.ADT", "PRIMARY"},
    {"RvBarcodes.ADT", "PROD_CODE"},
    {"RvTills.ADT", "PRIMARY"},
    {"RvSerialno.ADT", "PRIMARY"},
    {"RvSerialno.ADT", "Serialno"},
    {"RvNextIss.ADT", nullptr},
    {"RvLineno.ADT", nullptr},
    {"RVTITEMS.ADT", "PRIMARY"},
};

TEST(Schema, EveryTableTheDataModulesOpenIsDeclaredWithItsIndex)
{
    for (const Component &c : kComponents) {
        SCOPED_TRACE(c.file);
        const TableDef *table = data::findTable(c.file);
        // ASSERT returns from the whole test, so the first undeclared file ends the run; the trace
        // names that file.
        ASSERT_NE(table, nullptr);
        if (c.index)
            EXPECT_NE(indexOf(*table, c.index), nullptr);
        else
            EXPECT_TRUE(table->indexes.empty());
    }
    // Lookup ignores case and an optional .adt suffix, so both spellings must resolve to the same
    // declaration pointer.
    EXPECT_EQ(data::findTable("rvsales.adt"), data::findTable("RVSALES"));
    // A longer name that merely starts with a table name must not match.
    EXPECT_EQ(data::findTable("RvSalesX"), nullptr);
    // An extension with no table name before it matches nothing.
    EXPECT_EQ(data::findTable(".ADT"), nullptr);
}

TEST(Schema, StationTablesLieOnlyInTheWorkingDirectory)
{
    QStringList station;
    for (const TableDef &table : data::stationTables())
        station << table.name;
    // QStringList equality is case- and order-sensitive, so this pins both the exact spelling and
    // the declaration order of the station set.
    EXPECT_EQ(station, (QStringList {"RvLastno", "RVTITEMS", "RvJournalLines"}));
    // A journal line being typed carries every field of the ledger row it becomes.
    const auto fieldNames = [](const QString &table) {
        QStringList names;
        for (const auto &field : data::findTable(table)->fields)
            names << field.name;
        return names;
    };
    // The two field lists must be equal name for name and in the same order.
    EXPECT_EQ(fieldNames("RvJournalLines"), fieldNames("RvGeneral"));
    // No shared table may reuse a station table name, compared ignoring case.
    for (const TableDef &table : data::sharedTables())
        EXPECT_FALSE(station.contains(table.name, Qt::CaseInsensitive)) << qPrintable(table.name);
}

TEST(Schema, NamesAreUniqueAndEveryIndexKeyIsAFieldOfItsTable)
{
    QSet<QString> tableNames;
    for (const TableDef *table : allTables()) {
        SCOPED_TRACE(qPrintable(table->name));
        // Names are lowered before the set check, so RvSales and RVSALES count as duplicates,
        // across both sets.
        EXPECT_FALSE(tableNames.contains(table->name.toLower()));
        tableNames.insert(table->name.toLower());
        EXPECT_FALSE(table->fields.empty());

        QSet<QString> fieldNames;
        for (const auto &field : table->fields) {
            EXPECT_FALSE(fieldNames.contains(field.name.toLower())) << qPrintable(field.name);
            fieldNames.insert(field.name.toLower());
            // Only text fields have a width.
            EXPECT_EQ(field.type == FieldType::String, field.size > 0) << qPrintable(field.name);
        }
        QSet<QString> indexNames;
        for (const auto &index : table->indexes) {
            EXPECT_FALSE(indexNames.contains(index.name.toLower())) << qPrintable(index.name);
            indexNames.insert(index.name.toLower());
            // An index with no key fields is rejected outright.
            EXPECT_FALSE(index.fields.isEmpty()) << qPrintable(index.name);
            // Keys are checked against fieldNames filled by the field loop above, so that loop
            // must finish first; the comparison is lower-cased like the rest.
            for (const QString &key : index.fields)
                EXPECT_TRUE(fieldNames.contains(key.toLower()))
                    << qPrintable(index.name) << " on " << qPrintable(key);
        }
    }
}

// Fields whose type and width numbering, posting, the till and the reports depend on.
struct FieldCase
{
    const char *table;
    const char *field;
    FieldType type;
    int size;
};

// Non-string rows expect size 0, in line with the width rule the uniqueness test enforces.
const FieldCase kFields[] = {
    {"RvSales", "TRANSNO", FieldType::String, 10},
    {"RvSales", "LINENO", FieldType::Integer, 0},
    {"RvSales", "REF_NO", FieldType::String, 10},
    {"RvSales", "Tillno", FieldType::String, 2},
    {"RvSales", "SALESPERSON", FieldType::String, 10},
    {"RvPurchases", "LINENO", FieldType::AutoInc, 0},
    {"Rvitems", "INV_NO", FieldType::String, 10},
    {"Rvitems", "ORDER_NO", FieldType::String, 10},
    {"Rvitems", "RECNO", FieldType::AutoInc, 0},
    {"Rvitems", "SERIALNO", FieldType::Double, 0},
    {"RvHeader", "INV_NO", FieldType::String, 10},
    {"RvHeader", "SALESPERSON", FieldType::String, 4},
    {"RvOrders", "INV_NO", FieldType::String, 10},
    {"RvGrlItems", "TRANSNO", FieldType::String, 10},
    {"RvPayDetails", "TRANSNO", FieldType::String, 10},
    {"RvGeneral", "TRANSNO", FieldType::String, 10},
    {"RvGeneral", "ACCOUNTNO", FieldType::String, 10},
    {"RvGeneral", "COMMENTS", FieldType::String, 50},
    {"RvAcCharts", "ACCOUNTNO", FieldType::String, 10},
    {"RvSystemid", "DEBTORS", FieldType::String, 10},
    {"RvStocks", "WHOUSE", FieldType::String, 4},
    {"RvStocks", "PROD_CODE", FieldType::String, 15},
    {"RvStocks", "ON_HAND", FieldType::Double, 0},
    {"RvShifts", "Shiftno", FieldType::Integer, 0},
    {"RvShifts", "Cashier", FieldType::String, 5},
    {"RvShifts", "Till", FieldType::String, 2},
    {"RvShifts", "Drop10", FieldType::SmallInt, 0},
    {"Rvusers", "Access", FieldType::String, 2},
    {"RvSerialno", "TILLNO", FieldType::String, 2},
    {"RvLastno", "CSLCAT", FieldType::SmallInt, 0},
    {"RvNextCsl", "NewKey10", FieldType::Integer, 0},
    {"RvLineno", "NewCsl", FieldType::Integer, 0},
    {"RVTITEMS", "Recno", FieldType::AutoInc, 0},
    {"RVTITEMS", "AmountIncl", FieldType::Double, 0},
};

TEST(Schema, FieldsOtherCodeReliesOnHaveTheirTypeAndWidth)
{
    for (const FieldCase &c : kFields) {
        SCOPED_TRACE(std::string(c.table) + "." + c.field);
        const TableDef *table = data::findTable(c.table);
        ASSERT_NE(table, nullptr);
        // Field lookup ignores case, so entries like Tillno or Drop10 match however the
        // declaration spells them.
        const db::FieldDef *field = fieldOf(*table, c.field);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->type, c.type);
        EXPECT_EQ(field->size, c.size);
    }
    // Password fields hold a salted hash string, which is far longer than any typed password.
    for (const char *field : {"PASSWORD", "MPASSWORD", "SPASSWORD", "BPASSWORD"})
        EXPECT_GE(fieldOf(*data::findTable("RvSystemid"), field)->size, 100) << field;
    EXPECT_GE(fieldOf(*data::findTable("Rvusers"), "TPASSWORD")->size, 100);
}

// Key fields that master/detail links, key searches and the serial-number scopes depend on.
TEST(Schema, IndexKeysFollowTheLinksAndSearches)
{
    // Keys are written as the expected uppercase, semicolon-joined list, in key order.
    struct IndexCase
    {
        const char *table;
        const char *index;
        const char *keys;
    };
    const IndexCase cases[] = {
        {"Rvitems", "IDXITEMS_LINENO_TRANSTYPE", "LINENO;TRANSTYPE"},
        {"RvSales", "IDXLINENO_TYPE_TRANSNO", "LINENO;TRANSTYPE;TRANSNO"},
        {"RvHeader", "PRIMARY", "TRANSTYPE;INV_NO;LINENO"},
        {"RvGeneral", "IDXGLINENO", "LINENO"},
        {"RvGeneral", "IDXTRANSDATE", "TRANSDATE"},
        {"RvGeneral", "IDXACCOUNT_DATE", "ACCOUNTNO;TRANSDATE"},
        {"RvSales", "IDXDNOTENO_TYPE", "DNOTENO;TRANSTYPE"},
        {"RvSales", "IDXTRANSNO_TYPE", "TRANSNO;TRANSTYPE"},
        {"RvTrans", "IDXLINENO_TRANSTYPE", "LINENO;TRANSTYPE"},
        {"RvStocks", "PRIMARY", "PROD_CODE;WHOUSE"},
        {"RvShifts", "PRIMARY", "SHIFTNO;CASHIER;TILL"},
        {"RvBudgets", "PRIMARY", "DEPARTMENT;ACCOUNTNO"},
        {"RvCatAccounts", "CATCODE", "CATCODE"},
        {"RvBarcodes", "PROD_CODE", "PROD_CODE"},
        {"RvBatch", "Serialno", "SERIALNO"},
        {"RvSerialno", "Serialno", "SERIALNO"},
        {"RvClients", "idxDesc", "CUSTNAME"},
    };
    for (const IndexCase &c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.index);
        const db::IndexDef *index = indexOf(*data::findTable(c.table), c.index);
        ASSERT_NE(index, nullptr);
        // Joins the declared keys with ';' and uppercases them, so {"LineNo","TransType"} becomes
        // "LINENO;TRANSTYPE"; a different key order fails.
        EXPECT_EQ(index->fields.join(u';').toUpper().toStdString(), c.keys);
    }
}

} // namespace

namespace {

// Every declared table can be made in a real encrypted database and opened on each of its
// indexes, so no field name or index trips the engine.
TEST(SchemaInDatabase, EveryTableIsCreatedAndOpensOnEachIndex)
{
    // The temporary directory and every file created in it are removed when the test ends.
    QTemporaryDir dir;
    // Both connections share the directory and key; only the shared one is given a database file
    // name, and the station one relies on its connect path alone.
    db::Connection conn, station;
    conn.setConnectPath(dir.path());
    conn.setFileName("rivex.db");
    conn.setKey("K3Y9Z");
    station.setConnectPath(dir.path());
    station.setKey("K3Y9Z");
    // Each set is created on its own connection, mirroring the split between the shared data and
    // the station's working files.
    conn.createMissingTables(data::sharedTables());
    station.createMissingTables(data::stationTables());
    // Pairs each connection with its table set so every table is opened where it was created.
    for (auto [connection, set] :
        {std::pair {&conn, &data::sharedTables()}, std::pair {&station, &data::stationTables()}}) {
        for (const db::TableDef &def : *set) {
            // Opens by file name with .ADT appended, the way the modules' components name their
            // files.
            db::Table t(connection, def.name + ".ADT");
            t.open();
            // The opened table must expose exactly as many fields as declared.
            EXPECT_EQ(t.fields().size(), def.fields.size()) << def.name.toStdString();
            for (const db::IndexDef &idx : def.indexes)
                EXPECT_NO_THROW(t.setIndexName(idx.name)) << def.name.toStdString();
            // Appending and posting one blank record must leave exactly one row, since the table
            // was just created empty.
            t.append();
            t.post();
            EXPECT_EQ(t.recordCount(), 1) << def.name.toStdString();
        }
    }
}

} // namespace
