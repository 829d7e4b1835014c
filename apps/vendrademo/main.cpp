// Makes a demo data directory a new user can log in to, sell from and report on: the tables
// (through the data module, from the declared schema), one company with its control accounts in
// the chart, the local currency, a bank, one station, an administrator whose password is printed
// once and stored only as a hash, payment types with their cash accounts, one customer, one
// supplier, one employee, the master warehouse, VAT codes, product groups, the sub-group "0000"
// and twenty products with barcodes. Run it in the station's
// working directory; it does nothing to a data directory that already has a company, and then
// makes no station for the folder it runs in.
// With the one argument "--hash" it only prints the Argon2id hash of the text on its standard
// input (upper-cased, as the password edits give it), for a setting such as the utility's
// access code.
#include "data/Data.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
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

// The company's control accounts and the chart that holds them.
struct ControlAccount
{
    const char *field, *number, *name;
};
const char *const SalesAccount = "4000";
const ControlAccount controlAccounts[] = {
    {"CASHBOOK", "1000", "Cash Book"},
    {"PETTYCASH", "1010", "Cash in Hand"},
    {"CASHSALES", "1020", "Cash Sales"},
    {"DEBTORS", "1100", "Debtors Control"},
    {"STOCKS", "1200", "Stock"},
    {"RMSTOCKS", "1210", "Raw Materials Stock"},
    {"CREDITORS", "2000", "Creditors Control"},
    {"VAT", "2100", "VAT"},
    {"CLEVY", "2110", "Standards Levy"},
    {"SCHG", "2120", "Service Charge"},
    {"SALES", SalesAccount, "Sales"},
    {"CREDIT", "4100", "Credit Sales"},
    {"PURCHASES", "5000", "Purchases"},
};

// The chart of accounts with its control accounts, the account categories and their ranges
// that the financial statements read, the local currency and a bank on the cash book.
void addLedger(TdmRivex &dm)
{
    for (const ControlAccount &a : controlAccounts)
        set(dm.taAccCharts, {{"ACCOUNTNO", a.number}, {"ACCOUNT", a.name}});
    set(dm.taAccCharts, {{"ACCOUNTNO", "6000"}, {"ACCOUNT", "General Expenses"}});
    const char *categories[][5] = {{"01", "Income", "4000", "4999", "Sales"},
        {"02", "Cost of Sales", "5000", "5999", "Purchases"},
        {"03", "Expenses", "6000", "6999", "Expenses"},
        {"05", "Assets", "1000", "1999", "Current Assets"},
        {"06", "Liabilities", "2000", "2999", "Current Liabilities"}};
    for (const auto &c : categories) {
        set(dm.taCategories, {{"Code", c[0]}, {"Category", c[1]}, {"Description", c[1]}});
        set(dm.taCatAccounts,
            {{"CatCode", c[0]}, {"Code", "01"}, {"Description", c[4]}, {"Low", c[2]},
                {"High", c[3]}});
    }
    set(dm.taCurrency, {{"CODE", "LOC"}, {"CURRENCY", "Kenya Shillings"}, {"CUR_RATE", 1.0}});
    set(dm.taBanks,
        {{"CODE", "001"}, {"BANK", "Demo Bank"}, {"BRANCH", "Market Street"}, {"TOWN", "Nairobi"},
            {"ACCOUNTNO", "0100200300"}, {"TCURRENCY", "LOC"}, {"NACC", "1000"}});
}

// The cash accounts the payment types post to, one account customer, one supplier and one
// employee, in one location.
void addParties(TdmRivex &dm)
{
    set(dm.taLocations, {{"Code", "0001"}, {"Description", "Nairobi"}});
    const auto party = [](const char *code, const char *name, const char *account) {
        return QVariantMap {{"CUSTNO", code}, {"CUSTNAME", name}, {"TOWN", "Nairobi"},
            {"LOCATION", "0001"}, {"TCURRENCY", "LOC"}, {"NLACC", account}};
    };
    const char *cash[][2] = {{"CASH01", "Cash Sales"}, {"CASH02", "Cheque Sales"},
        {"CASH03", "Card Sales"}, {"CASH04", "Voucher Sales"}};
    for (const auto &c : cash)
        set(dm.taClients, party(c[0], c[1], "1020"));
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
        if (dm.taLastno.isEmpty())
            set(dm.taLastno,
                {{"BRANCH", "01"}, {"TILLNO", "01"}, {"WHOUSE", "0000"}, {"POS", true},
                    // Receipts go to a text file "RCT<number>.txt" in the station's folder.
                    {"BOffice", true}, {"FCourt", true}, {"RECDET", true}, {"AUTOPRN", true},
                    {"PRNSIZE", 40}, {"PRNTYPE", "0"}, {"DRAWTYPE", "0"}, {"POLETYPE", "0"},
                    {"SYS_NAME", "Demo Till 1"}, {"CSLCAT", 1}, {"SHIFTNO", 1},
                    {"DRAWLIMIT", 20000.0}});
        const QString admin = randomPassword();
        const QString hash = db::hashPassword(admin);
        QVariantMap company {{"COMPANY", "Vendra Demo Stores"}, {"ADDRESS1", "1 Market Street"},
            {"ADDRESS2", "Nairobi"}, {"TELEPHONE", "+254 20 000000"}, {"TERM", "01"},
            {"SDATE", QDate(QDate::currentDate().year(), 1, 1)},
            {"EDATE", QDate(QDate::currentDate().year(), 12, 31)}, {"VATA", 16.0}, {"SHIFTNO", 1},
            {"STOCKCHECK", false}, {"PASSWORD", hash}, {"MPASSWORD", hash}, {"SPASSWORD", hash},
            {"BPASSWORD", hash}, {"MSG1", "Thank you for shopping with us"}};
        for (const ControlAccount &a : controlAccounts)
            company.insert(QLatin1String(a.field), QLatin1String(a.number));
        set(dm.taSystemId, company);
        addLedger(dm);
        QVariantMap user {{"USER", "ADMIN"}, {"NAME", "Administrator"}, {"LEVEL", 9},
            {"CATEGORY", "A"}, {"Access", "01"}, {"TPASSWORD", hash}};
        for (int i = 1; i <= 50; ++i)
            user.insert(QStringLiteral("MENU%1").arg(i), true);
        set(dm.taUsers, user);
        const char *payTypes[] = {"Cash", "Cheque", "Credit Card", "Voucher", "On Account"};
        for (int i = 0; i < 5; ++i)
            set(dm.taPaytypes,
                {{"CODE", i + 1}, {"DESCRIPTION", payTypes[i]},
                    {"CUSTNO", i < 4 ? QStringLiteral("CASH0%1").arg(i + 1) : ""}});
        set(dm.taDepartments, {{"CODE", "0001"}, {"DESCRIPTION", "Shop Floor"}});
        set(dm.taWhouse,
            {{"CODE", "0000"}, {"DESCRIPTION", "Main Store"}, {"DEPARTMENT", "0001"}});
        addParties(dm);
        const double rates[] = {16.0, 0.0, 8.0, 12.0, 14.0};
        for (int i = 0; i < 5; ++i)
            set(dm.taVatRates,
                {{"Code", QString(QChar('A' + i))},
                    {"Description", QStringLiteral("VAT %1").arg(QChar('A' + i))},
                    {"Rate", rates[i]}});
        const char *groups[][2]
            = {{"BAKE", "Bakery"}, {"DRNK", "Drinks"}, {"HOUS", "Household"}, {"DAIR", "Dairy"}};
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
        std::printf("Demo data made. Log in as ADMIN with the password %s\n", qPrintable(admin));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
