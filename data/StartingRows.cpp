// The starting rows of a new installation: what every posting, control account, till tender
// and financial statement reads before the owner has entered anything. Written once, in one
// transaction, by the program's first start and by the demo maker alike.
#include "data/StartingRows.h"

#include "data/Data.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Passwords.h"
#include "platform/db/Table.h"

#include <QDate>

namespace data {

namespace {

void append(db::Table &t, std::initializer_list<std::pair<const char *, QVariant>> values)
{
    if (!t.active())
        t.open();
    t.append();
    for (const auto &[field, value] : values)
        t.fieldByName(QString::fromLatin1(field))->setValue(value);
    t.post();
}

// The company's control accounts, each an account of the chart.
struct ControlAccount
{
    const char *field, *number, *name;
};
const ControlAccount ControlAccounts[] = {
    {"CASHBOOK", "1000", "Cash Book"},
    {"PETTYCASH", "1010", "Cash in Hand"},
    {"DEBTORS", "1100", "Debtors Control"},
    {"STOCKS", "1200", "Stock"},
    {"RMSTOCKS", "1210", "Raw Materials Stock"},
    {"CREDITORS", "2000", "Creditors Control"},
    {"VAT", "2100", "VAT"},
    {"CLEVY", "2110", "Standards Levy"},
    {"SCHG", "2120", "Service Charge"},
    {"SALES", "4000", "Sales"},
    // The income of a cash sale whose product names no account of its own: an income account,
    // so the profit and loss statement shows it.
    {"CASHSALES", "4010", "Cash Sales"},
    {"CREDIT", "4100", "Credit Sales"},
    {"PURCHASES", "5000", "Purchases"},
};
const char *const CashBookAccount = "1000";
const char *const DebtorsAccount = "1100";

// The categories the profit and loss statement ("01" to "04") and the balance sheet ("05" and
// above) read, each with the range of account numbers it holds.
struct Category
{
    const char *code, *name, *low, *high, *group;
};
const Category Categories[] = {
    {"01", "Income", "4000", "4999", "Sales"},
    {"02", "Cost of Sales", "5000", "5999", "Purchases"},
    {"03", "Expenses", "6000", "6999", "Expenses"},
    {"05", "Assets", "1000", "1999", "Current Assets"},
    {"06", "Liabilities", "2000", "2999", "Current Liabilities"},
    // The bank's account lies in an asset range and, here, a liability range: the balance
    // sheet keeps a bank on the side its balance belongs to, so an overdrawn bank shows here.
    {"07", "Bank Overdraft", "1000", "1000", "Bank Overdraft"},
};

void writeCompany(TdmRivex &dm, const QString &company, const QString &hash)
{
    db::Table &t = dm.taSystemId;
    if (!t.active())
        t.open();
    t.append();
    const int year = QDate::currentDate().year();
    const std::pair<const char *, QVariant> values[]
        = {{"COMPANY", company.trimmed()}, {"SDATE", QDate(year, 1, 1)},
            {"EDATE", QDate(year, 12, 31)}, {"SHIFTNO", 1}, {"STOCKCHECK", false},
            {"PASSWORD", hash}, {"MPASSWORD", hash}, {"SPASSWORD", hash}, {"BPASSWORD", hash}};
    for (const auto &[field, value] : values)
        t.fieldByName(QString::fromLatin1(field))->setValue(value);
    for (const char *rate : {"VATA", "VATB", "VATC", "VATD", "VATE"})
        t.fieldByName(QString::fromLatin1(rate))->setValue(0.0);
    for (const ControlAccount &a : ControlAccounts)
        t.fieldByName(QString::fromLatin1(a.field))->setValue(QLatin1String(a.number));
    t.post();
}

void writeAdministrator(TdmRivex &dm, const QString &hash)
{
    db::Table &t = dm.taUsers;
    if (!t.active())
        t.open();
    t.append();
    t.fieldByName(u"USER")->setValue(QStringLiteral("ADMIN"));
    t.fieldByName(u"NAME")->setValue(QStringLiteral("Administrator"));
    t.fieldByName(u"TPASSWORD")->setValue(hash);
    t.fieldByName(u"LEVEL")->setValue(9);
    t.fieldByName(u"CATEGORY")->setValue(QStringLiteral("A"));
    t.fieldByName(u"Access")->setValue(QStringLiteral("01"));
    for (int n = 1; n <= 50; ++n)
        t.fieldByName(QStringLiteral("MENU%1").arg(n))->setValue(true);
    t.post();
}

void writeLedger(TdmRivex &dm)
{
    for (const ControlAccount &a : ControlAccounts)
        append(dm.taAccCharts,
            {{"ACCOUNTNO", a.number}, {"ACCOUNT", a.name},
                // The bank's own account is marked as a bank saving it marks it.
                {"BSCCODE",
                    QLatin1String(a.number) == QLatin1String(CashBookAccount) ? QStringLiteral("B")
                                                                              : QString()}});
    append(dm.taAccCharts, {{"ACCOUNTNO", "6000"}, {"ACCOUNT", "General Expenses"}});
    for (const Category &c : Categories) {
        append(dm.taCategories, {{"Code", c.code}, {"Category", c.name}, {"Description", c.name}});
        append(dm.taCatAccounts,
            {{"CatCode", c.code}, {"Code", "01"}, {"Description", c.group}, {"Low", c.low},
                {"High", c.high}});
    }
    append(dm.taCurrency,
        {{"CODE", LocalCurrency}, {"CURRENCY", "Local Currency"}, {"CUR_RATE", 1.0}});
    append(dm.taBanks,
        {{"CODE", StartingBank}, {"BANK", "Bank"}, {"TCURRENCY", LocalCurrency},
            {"NACC", CashBookAccount}});
}

// The pay types' cash-sale customers: the till books a cash, cheque, card or voucher sale to
// CASH01 ... CASH04, customers on the debtors control account as every new customer.
void writeTenders(TdmRivex &dm)
{
    const char *names[][2] = {{"Cash", "Cash Sales"}, {"Cheque", "Cheque Sales"},
        {"Credit Card", "Card Sales"}, {"Voucher", "Voucher Sales"}, {"On Account", ""}};
    for (int i = 0; i < 5; ++i) {
        const QString customer = i < 4 ? QStringLiteral("CASH0%1").arg(i + 1) : QString();
        if (!customer.isEmpty())
            append(dm.taClients,
                {{"CUSTNO", customer}, {"CUSTNAME", names[i][1]}, {"TCURRENCY", LocalCurrency},
                    {"NLACC", DebtorsAccount}});
        append(
            dm.taPaytypes, {{"CODE", i + 1}, {"DESCRIPTION", names[i][0]}, {"CUSTNO", customer}});
    }
}

void writeVatRates(TdmRivex &dm)
{
    for (char code = 'A'; code <= 'E'; ++code)
        append(dm.taVatRates, {{"Code", QString(QLatin1Char(code))}, {"Rate", 0.0}});
}

// The station made with the company is the owner's first: it prints every section of its
// shift report, shows the Back Office page (where the rest of the shop is set up) and sells
// from the one warehouse.
void equipFirstStation(TdmRivex &dm)
{
    db::Table &station = dm.taLastno;
    if (!station.active())
        station.open();
    if (station.isEmpty())
        return;
    station.first();
    station.edit();
    for (const char16_t *field : ShiftReportSections)
        station.fieldByName(field)->setValue(true);
    station.fieldByName(u"BOffice")->setValue(true);
    if (station.fieldByName(u"WHOUSE")->asString().trimmed().isEmpty())
        station.fieldByName(u"WHOUSE")->setValue(QLatin1String(StartingWarehouse));
    station.post();
}

} // namespace

void AppendStation(db::Table &station)
{
    if (!station.active())
        station.open();
    station.append();
    // The receipt goes the text route (ForeCourt, 40 columns) to a file, as no printer type
    // names a port; the Print command prints it rather than previewing the sale's A4 form.
    const std::pair<const char16_t *, QVariant> starting[]
        = {{u"PRNTYPE", "0-None"}, {u"DRAWTYPE", "0-No Cash Drawer"}, {u"POLETYPE", "0-None"},
            {u"PRNSIZE", 40}, {u"FCourt", true}, {u"RECDET", true}, {u"AUTOPRN", true}};
    for (const auto &[field, value] : starting)
        station.fieldByName(field)->setValue(value);
}

bool HasCompanyRow(TdmRivex &dm)
{
    db::Table &company = dm.taSystemId;
    if (!company.active())
        company.open();
    return !company.isEmpty();
}

void WriteStartingRows(TdmRivex &dm, const QString &company, const QString &password)
{
    if (company.trimmed().isEmpty() || password.isEmpty())
        throw db::Error(QStringLiteral("The company's name and the administrator's password are "
                                       "both needed."));
    if (HasCompanyRow(dm))
        throw db::Error(QStringLiteral("The data directory has a company already."));
    QString upper = password.toUpper();
    const QString hash = db::hashPassword(upper);
    upper.fill(QChar(0));
    dm.dbRivex.database().atomically([&] {
        writeCompany(dm, company, hash);
        writeAdministrator(dm, hash);
        writeLedger(dm);
        writeTenders(dm);
        writeVatRates(dm);
        append(dm.taWhouse, {{"CODE", StartingWarehouse}, {"DESCRIPTION", "Main Store"}});
        equipFirstStation(dm);
    });
    dm.LoadLedgerAccounts();
}

} // namespace data
