#pragma once

#include "data/Data.h"
#include "data/Querys.h"
#include "data/Schema.h"
#include "data/VarGlobal.h"
#include "platform/db/DbFixture.h"
#include "platform/db/Error.h"
#include "platform/db/Filter.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedDialogs.h"
#include "pos/ItemEntry.h"
#include "pos/PostSale.h"
#include "pos/pnKeyPad.h"
#include "support/EnteredDocument.h"
#include "support/GlobalWindows.h"
#include "support/LedgerAccountsRow.h"
#include "support/StationRow.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QProcess>

// A till that posts real sales: the fixture, its helpers and the tender of the sale posting
// tests, shared with the tests of what follows a posted sale.
namespace test {

// Scripted dialogs that also note, for every message, whether a transaction held the database
// while it was shown.
class RecordingDialogs : public ui::ScriptedDialogs
{
public:
    std::vector<bool> shownInTransaction;
    void showMessage(const QString &text) override
    {
        shownInTransaction.push_back(dmRivex && dmRivex->dbRivex.inTransaction());
        ScriptedDialogs::showMessage(text);
    }
};

struct OpenLine
{
    QString code;
    double quantity;
    double price; // including VAT
    double vat = 0;
    double disc = 0;
    double serialFrom = 0;
    double serialTo = 0;
    double rediscount = 0; // a discount given after the line was entered
};

struct Tender
{
    qint16 payType;
    QString account;
    double amount;
    QString status;
};

// The settings a till has while a sale is open.
inline void setTillGlobals(const QString &till, const QString &cashier)
{
    test::setTill(*dmRivex, till);
    test::setCashier(*dmRivex, cashier);
    test::setShift(*dmRivex, 5);
    test::setWarehouse(*dmRivex, "0001");
    gCurrencyCode = "LOC";
}

// The company's control accounts, in its setup row.
inline void setTillAccounts()
{
    setLedgerAccounts(*dmRivex,
        {{"DEBTORS", "1100"}, {"CASHBOOK", "1200"}, {"VAT", "2200"}, {"CLEVY", "2300"},
            {"SALES", "4000"}, {"CASHSALES", "4100"}});
}

inline void add(db::Table &t, const QVariantMap &values)
{
    t.append();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        t.fieldByName(it.key())->setValue(it.value());
    t.post();
}

// One line of the open sale with the amounts the till stores on it.
inline void addOpenLine(const OpenLine &l)
{
    db::Table &t = dmQuery->taTemp;
    t.append();
    t.fieldByName(u"Prod_code")->setValue(l.code);
    t.fieldByName(u"Quantity")->setValue(l.quantity);
    t.fieldByName(u"Unit_price")->setValue(l.price);
    t.fieldByName(u"Vat")->setValue(l.vat);
    t.fieldByName(u"Disc")->setValue(l.disc);
    t.fieldByName(u"Cost_Price")->setValue(50.0);
    if (l.serialFrom != 0) {
        t.fieldByName(u"Serialno")->setValue(l.serialFrom);
        t.fieldByName(u"Toserialno")->setValue(l.serialTo);
    }
    if (l.rediscount != 0)
        t.fieldByName(u"Disc")->setValue(l.rediscount);
    pos::putAmounts(t, dmRivex->Station.roundsCash);
    t.post();
}

// The tender as the till's tender command gives it to the posting: the keypad's details as
// they stand when it is taken.
inline SaleTender setTender(const Tender &t, const QString &ref = {})
{
    gTenderEntry = true;
    SaleTender tender {t.payType, t.account, t.amount, t.status, ref, {}};
    if (fmpnKeyPad)
        tender.keypad = fmpnKeyPad->Details();
    return tender;
}

// The sale as the till's tender posts it: what the till entered for it (delivery name, L.P.O.,
// order), as an invoice on account or a cash sale.
inline PostingDocument tenderedSale(const SaleTender &tender)
{
    const bool onAccount = tender.payType == 5;
    PostingDocument sale = dmRivex->Posting();
    sale.transType = onAccount ? "INV" : "CSL";
    sale.title = onAccount ? "Invoice (POS)" : "Cash Sale (POS)";
    sale.till = true;
    sale.tenderEntry = true;
    return sale;
}

// A data directory and a station working directory with both data modules open, as at the
// till: a station of till "02" and cash-sale category 1 whose receipts go to bank "B01", a
// shift row, the control accounts, products in warehouse "0001" (P1 with its own income
// account, the serialised SER with units 1001 to 1005 captured 1001 to 1002 for the sale), two
// card companies and the tender keypad.
class TillSaleFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        dataDir = test::enterStation(tmp.path(), oldDir);
        auto scripted = std::make_unique<RecordingDialogs>();
        dialogs = scripted.get();
        previousDialogs = ui::Application::instance()->setDialogs(std::move(scripted));
        openModules();
        setTillAccounts();
        test::setStationValues(*dmRivex, {{"TILLNO", "02"}, {"CSLCAT", 1}, {"GST", "B01"}});
        setTillGlobals("02", "JO");
        add(dmRivex->taCurrency, {{"CODE", "LOC"}, {"CUR_RATE", 1.0}});
        for (const char *account : {"1100", "1200", "1210", "2200", "4000", "4010", "4100"})
            add(dmRivex->taAccCharts, {{"ACCOUNTNO", account}});
        add(dmRivex->taBanks, {{"CODE", "B01"}, {"NACC", "1210"}, {"TCURRENCY", "LOC"}});
        add(dmRivex->taCCards,
            {{"CODE", "VI"}, {"DESCRIPTION", "Visa Card"}, {"CUSTNO", "VISA01"}});
        add(dmRivex->taCCards, {{"CODE", "MC"}, {"DESCRIPTION", "Master Card"}});
        addProduct("P1", 50, "4010");
        addProduct("P2", 50, "");
        addProduct("SER", 5, "", true);
        for (int n = 1001; n <= 1005; ++n)
            add(dmRivex->taBatch,
                {{"Transtype", "GRN"}, {"Serialno", n}, {"WHOUSE", "0001"}, {"Status", "A"},
                    {"Prod_Code", "SER"}});
        for (int n = 1001; n <= 1002; ++n)
            add(dmRivex->taSerialno,
                {{"Transtype", "CSL"}, {"Serialno", n}, {"WHOUSE", "0001"}, {"Prod_Code", "SER"},
                    {"TILLNO", "02"}});
        add(dmRivex->taShifts, {{"Shiftno", 5}, {"Cashier", "JO"}, {"Till", "02"}});
        fmpnKeyPad = new TfmpnKeyPad;
        fmpnKeyPad->cbCards->addItem("Visa Card", "VI");
        fmpnKeyPad->cbCards->addItem("Master Card", "MC");
    }
    void TearDown() override
    {
        test::dropGlobal(fmpnKeyPad);
        closeModules();
        QDir::setCurrent(oldDir);
        EXPECT_TRUE(dialogs->faults().isEmpty()) << dialogs->faults().join('\n').toStdString();
        EXPECT_EQ(dialogs->pendingAnswers(), 0) << "scripted answers left unused";
        ui::Application::instance()->setDialogs(std::move(previousDialogs));
        gTenderEntry = false;
    }

    // The sale the till rings up: held while the data modules are open, as the till holds it.
    static EnteredDocument &tillSale()
    {
        static EnteredDocument sale;
        return sale;
    }

    static void openModules()
    {
        dmRivex = new TdmRivex;
        dmRivex->DataModuleCreate();
        dmQuery = new TdmQuery(*dmRivex);
        dmQuery->DataModuleCreate();
        dmQuery->taTemp.open();
        tillSale().enter(TillDocument("CSL", "Cash Sale (POS)"));
    }
    static void closeModules()
    {
        tillSale().leave();
        test::dropGlobals(dmQuery, dmRivex);
    }

    static void addProduct(
        const QString &code, double onHand, const QString &account, bool serial = false)
    {
        add(dmRivex->taStocks,
            {{"PROD_CODE", code}, {"PROD_NAME", code}, {"ON_HAND", onHand}, {"AVG_COST", 60.0},
                {"LAST_COST", 70.0}, {"CURR_COST", 70.0}, {"SL_NLCAT", account},
                {"Serialised", serial}});
    }

    // The sale most tests take: three lines, one of them serialised.
    void enterSale()
    {
        addOpenLine({"P1", 2, 116, 16});
        addOpenLine({"P2", 1, 58, 16, 10});
        addOpenLine({"SER", 2, 232, 16, 0, 1001, 1002});
    }

    static QString str(const db::DataSet &ds, const char16_t *field)
    {
        return ds.fieldByName(field)->asString();
    }
    static double num(const db::DataSet &ds, const char16_t *field)
    {
        return ds.fieldByName(field)->asFloat();
    }
    // The values of `sql`'s first column, one a row.
    static QVariantList firstColumn(const QString &sql, const QVariantList &values = {})
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql(sql);
        const QStringList names = q.paramNames();
        for (int i = 0; i < names.size(); ++i)
            q.setParam(names[i], values[i]);
        q.open();
        QVariantList out;
        for (q.first(); !q.eof(); q.next())
            out << q.fields().front()->value();
        return out;
    }
    static QVariant value(const QString &sql, const QVariantList &values = {})
    {
        const QVariantList rows = firstColumn(sql, values);
        return rows.isEmpty() ? QVariant() : rows.front();
    }
    // The first column of every row, joined by `separator`.
    static QString joined(
        const QString &sql, const QVariantList &values = {}, const QString &separator = ",")
    {
        QStringList out;
        for (const QVariant &v : firstColumn(sql, values))
            out << v.toString();
        return out.join(separator);
    }
    static int count(
        const QString &table, const QString &where = "1 = 1", const QVariantList &values = {})
    {
        return value(QString("Select Count(*) From %1 Where %2").arg(table, where), values)
            .toInt();
    }
    static double stock(const QString &code)
    {
        return value(
            "Select ON_HAND From RvStocks Where PROD_CODE = :p And WHOUSE = '0001'", {code})
            .toDouble();
    }
    static double shiftCash(int column, const QString &cashier = "JO")
    {
        return value(
            QString("Select Cash%1 From RvShifts Where Shiftno = 5 And Cashier = :c").arg(column),
            {cashier})
            .toDouble();
    }
    // The sum of a document's ledger rows (debits positive, credits negative) and their count;
    // every row's side follows its sign.
    static std::pair<double, int> ledgerBalance(const QString &ref)
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql("Select TRNSAMOUNT, TRANSTYPE From RvGeneral Where TRANSNO = :mref");
        q.setParam("mref", ref);
        q.open();
        double sum = 0;
        int rows = 0;
        for (q.first(); !q.eof(); q.next(), ++rows) {
            const double amount = num(q, u"TRNSAMOUNT");
            sum += amount;
            EXPECT_TRUE(
                std::fabs(amount) < 0.005 || str(q, u"TRANSTYPE") == (amount > 0 ? "DR" : "CR"))
                << amount;
        }
        return {sum, rows};
    }
    // Every row of every shared table and of the open sale, as text.
    static QStringList snapshot()
    {
        QStringList out;
        const auto dump = [&out](db::Connection &c, const QString &table) {
            db::Query q(&c);
            q.setSql("Select * From " + table);
            q.open();
            for (q.first(); !q.eof(); q.next()) {
                QStringList cells;
                for (db::Field *f : q.fields())
                    cells << f->asString();
                out << table + ": " + cells.join('|');
            }
        };
        for (const db::TableDef &t : data::sharedTables())
            dump(dmRivex->dbRivex, t.name);
        dump(dmQuery->AdTemp, "RVTITEMS");
        out.sort();
        return out;
    }

    QTemporaryDir tmp;
    QString dataDir, oldDir;
    RecordingDialogs *dialogs = nullptr;
    std::unique_ptr<ui::Dialogs> previousDialogs;
};

} // namespace test
