// Makes a demo data directory a new user can log in to, sell from and report on: the tables
// (through the data module, from the declared schema) and the starting rows a new installation
// gets at its first start (written by the same code), with the company "Vendra Demo Stores"
// and an administrator whose password is printed once and stored only as a hash; then the
// demo's own rows: one station, the company's address and receipt message, its VAT rates, the
// currency's and the bank's names, one location, one customer, one supplier, one employee, a
// department, product groups, the sub-group "0000" and twenty products with barcodes. Run it in
// the station's working directory; it does nothing to a data directory that already has a
// company, and then makes no station for the folder it runs in.
// With the one argument "--hash" it only prints the Argon2id hash of the text on its standard
// input (upper-cased, as the password edits give it), for a setting such as the utility's
// access code.
#include "data/Data.h"
#include "data/StartingRows.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Passwords.h"
#include "platform/db/Table.h"

#include <QCoreApplication>
#include <QDate>
#include <QRandomGenerator>
#include <QTextStream>
#include <cstdio>

namespace {

void set(db::Table &t, const QVariantMap &values)
{
    t.append();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        t.fieldByName(it.key())->setValue(it.value());
    t.post();
}

// Edits the one row of `t` whose `key` is `value` (the first row when no key is given).
void change(db::Table &t, const QString &key, const QVariant &value, const QVariantMap &values)
{
    if (!t.active())
        t.open();
    const bool found = key.isEmpty() ? (t.first(), !t.isEmpty()) : t.locate(key, {value});
    if (!found)
        throw db::Error(QStringLiteral("%1 has no row %2").arg(t.tableName(), value.toString()));
    t.edit();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        t.fieldByName(it.key())->setValue(it.value());
    t.post();
}

const char *const SalesAccount = "4000";

// The demo's names for the starting rows' currency and bank.
void nameLedger(TdmRivex &dm)
{
    change(dm.taCurrency, "CODE", data::LocalCurrency, {{"CURRENCY", "Kenya Shillings"}});
    change(dm.taBanks, "CODE", data::StartingBank,
        {{"BANK", "Demo Bank"}, {"BRANCH", "Market Street"}, {"TOWN", "Nairobi"},
            {"ACCOUNTNO", "0100200300"}});
}

// The cash-sale customers of the payment types, one account customer, one supplier and one
// employee, in one location.
void addParties(TdmRivex &dm)
{
    set(dm.taLocations, {{"Code", "0001"}, {"Description", "Nairobi"}});
    const auto party = [](const char *code, const char *name, const char *account) {
        return QVariantMap {{"CUSTNO", code}, {"CUSTNAME", name}, {"TOWN", "Nairobi"},
            {"LOCATION", "0001"}, {"TCURRENCY", "LOC"}, {"NLACC", account}};
    };
    for (const char *cash : {"CASH01", "CASH02", "CASH03", "CASH04"})
        change(dm.taClients, "CUSTNO", cash, {{"TOWN", "Nairobi"}, {"LOCATION", "0001"}});
    QVariantMap customer = party("C00001", "Demo Customer Ltd", "1100");
    customer.insert(QStringLiteral("SALESMAN"), QStringLiteral("0001"));
    customer.insert(QStringLiteral("CREDIT_LMT"), 50000.0);
    customer.insert(QStringLiteral("CREDITDAYS"), 30);
    set(dm.taClients, customer);
    set(dm.taSuppliers, party("S00001", "Demo Supplier Ltd", "2000"));
    set(dm.taEmployees, {{"CODE", "0001"}, {"EMPLOYEE", "Demo Salesperson"}, {"LOCATION", "01"}});
}

QString randomPassword()
{
    static const char letters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString p;
    for (int i = 0; i < 8; ++i)
        p += QChar(letters[QRandomGenerator::system()->bounded(int(sizeof letters) - 1)]);
    return p;
}

// The data directory has a company already. Only its shared tables are read: a folder that is
// not a station keeps no station file, nor its tables on a server.
bool hasCompany()
{
    db::Connection shared;
    shared.name = QStringLiteral("dbRivex");
    shared.setAliasName(QStringLiteral("Rivex"));
    shared.open();
    if (!shared.database().hasTable(QStringLiteral("RvSystemid")))
        return false;
    db::Table company(&shared, QStringLiteral("RvSystemid"));
    company.open();
    return !company.isEmpty();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 2 && QLatin1String(argv[1]) == QLatin1String("--hash")) {
        QString text = QTextStream(stdin).readLine().trimmed().toUpper();
        std::printf("%s\n", qPrintable(db::hashPassword(text)));
        text.fill(QChar(0));
        return 0;
    }
    try {
        if (hasCompany()) {
            std::printf("The data directory already has a company; nothing was changed.\n");
            return 0;
        }
        TdmRivex dm;
        dm.DataModuleCreate();
        if (dm.taLastno.isEmpty()) {
            // A new station's row: its receipts go to a text file "RCT<number>.txt".
            data::AppendStation(dm.taLastno);
            const QVariantMap values {{"BRANCH", "01"}, {"TILLNO", "01"}, {"WHOUSE", "0000"},
                {"BOffice", true}, {"SYS_NAME", "Demo Till 1"}, {"CSLCAT", 1}, {"SHIFTNO", 1},
                {"DRAWLIMIT", 20000.0}};
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                dm.taLastno.fieldByName(it.key())->setValue(it.value());
            dm.taLastno.post();
        }
        const QString admin = randomPassword();
        data::WriteStartingRows(dm, QStringLiteral("Vendra Demo Stores"), admin);
        dm.dbRivex.database().atomically([&] {
            change(dm.taSystemId, {}, {},
                {{"ADDRESS1", "1 Market Street"}, {"ADDRESS2", "Nairobi"},
                    {"TELEPHONE", "+254 20 000000"}, {"MSG1", "Thank you for shopping with us"}});
            nameLedger(dm);
            set(dm.taDepartments, {{"CODE", "0001"}, {"DESCRIPTION", "Shop Floor"}});
            change(dm.taWhouse, "CODE", data::StartingWarehouse, {{"DEPARTMENT", "0001"}});
            addParties(dm);
            // Each rate where VAT Update keeps it, the company row, and in the rates table it
            // copies them to, so a Save there with no change changes nothing.
            const double rates[] = {16.0, 0.0, 8.0, 12.0, 14.0};
            for (int i = 0; i < 5; ++i) {
                const QString code(QChar('A' + i));
                change(dm.taSystemId, {}, {}, {{"VAT" + code, rates[i]}});
                change(dm.taVatRates, "Code", code, {{"Rate", rates[i]}});
            }
            const char *groups[][2] = {
                {"BAKE", "Bakery"}, {"DRNK", "Drinks"}, {"HOUS", "Household"}, {"DAIR", "Dairy"}};
            for (const auto &g : groups)
                set(dm.taGroups, {{"CODE", g[0]}, {"DESCRIPTION", g[1]}});
            // The one sub-group every product starts in; the accounting export books its sales to
            // the sales account.
            set(dm.taSubGroups,
                {{"CODE", "0000"}, {"DESCRIPTION", "General"}, {"GLCAT", SalesAccount}});
            struct Product
            {
                const char *code, *name, *group;
                double price;
            };
            const Product products[] = {
                {"1001", "White Bread 400g", "BAKE", 55},
                {"1002", "Brown Bread 400g", "BAKE", 60},
                {"1003", "Scones 6 Pack", "BAKE", 90},
                {"1004", "Sponge Cake", "BAKE", 250},
                {"2001", "Soda 500ml", "DRNK", 60},
                {"2002", "Water 1L", "DRNK", 50},
                {"2003", "Orange Juice 1L", "DRNK", 180},
                {"2004", "Tea Leaves 250g", "DRNK", 120},
                {"2005", "Coffee 100g", "DRNK", 350},
                {"3001", "Bar Soap", "HOUS", 85},
                {"3002", "Washing Powder 1kg", "HOUS", 260},
                {"3003", "Toilet Paper 4s", "HOUS", 160},
                {"3004", "Matches 10s", "HOUS", 40},
                {"3005", "Candles 6s", "HOUS", 110},
                {"4001", "Milk 500ml", "DAIR", 55},
                {"4002", "Yoghurt 500ml", "DAIR", 140},
                {"4003", "Butter 250g", "DAIR", 290},
                {"4004", "Cheese 200g", "DAIR", 420},
                {"4005", "Eggs Tray", "DAIR", 390},
                {"4006", "Cream 250ml", "DAIR", 210},
            };
            int n = 0;
            for (const Product &p : products) {
                const QString barcode
                    = QStringLiteral("600%1").arg(1000000 + ++n, 7, 10, QLatin1Char('0'));
                set(dm.taStocks,
                    {{"PROD_CODE", p.code}, {"WHOUSE", "0000"}, {"PROD_NAME", p.name},
                        {"GROUPA", p.group}, {"GROUPB", "0000"}, {"UNIT_PRICEINCL", p.price},
                        {"UNIT_PRICE", p.price / 1.16}, {"CURR_COST", p.price * 0.7},
                        {"AVG_COST", p.price * 0.7}, {"VAT_CODE", "A"}, {"ON_HAND", 100.0},
                        {"BARCODE", barcode}, {"ASKQUANTITY", false}});
            }
        });
        std::printf("Demo data made. Log in as ADMIN with the password %s\n", qPrintable(admin));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
