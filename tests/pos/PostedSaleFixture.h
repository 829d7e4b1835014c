#pragma once

#include "PosFixture.h"

#include "data/VarGlobal.h"
#include "support/StationRow.h"

#include <QTime>

namespace test {

// A till's world with a company, products, a customer, a card company, a shift and its cashier,
// and posted sales written straight into RvSales, Rvitems, RvHeader and RvPayDetails, as the
// posting leaves them.
//
// The standard sale (addStandardSale) has four lines: bread with VAT A (16%) and a name longer
// than any receipt column, exempt milk (no VAT code), a serialised phone 5001 to 5003 with a 10%
// discount and a product code longer than 10, and sugar with VAT B (8%). Its totals: gross
// 3,550.00, discount 300.00, VAT 480.00, net 3,730.00; paid 4,000.00 in cash.
class PostedSaleFixture : public PosFixture
{
protected:
    void SetUp() override
    {
        PosFixture::SetUp();
        db::Table &c = dmRivex->taSystemId;
        c.edit();
        const QVariantMap company {{"ADDRESS1", "P.O. Box 4410 "}, {"ADDRESS2", " Moi Avenue"},
            {"TELEPHONE", "020 555 0100"}, {"FAX", "020 555 0101"},
            {"EMAIL", "sales@teststores.example"}, {"PINNO", "P051234567X"}, {"VATNO", "0123456A"},
            {"VATA", 16.0}, {"VATB", 8.0}, {"VATC", 0.0}, {"VATD", 0.0}, {"VATE", 0.0},
            {"FINEPRINT", "Goods once sold are not returnable"}, {"PREINV", false}};
        for (auto it = company.cbegin(); it != company.cend(); ++it)
            c.fieldByName(it.key())->setValue(it.value());
        c.post();
        product("BREAD", "White Bread Large Sliced Family Loaf 1kg", "A");
        product("MILK", "Fresh Milk 500ml", "");
        product("PHONE-X100-BLK", "Smart Phone X100", "A", true);
        product("SUGAR", "Sugar 2kg", "B");
        add("RvClients",
            {{"CUSTNO", "CASH01"}, {"CUSTNAME", "Cash Customer"}, {"ADD1", ""}, {"TOWN", ""}});
        add("RvClients",
            {{"CUSTNO", "C100"}, {"CUSTNAME", "Acme Traders Ltd "}, {"ADD1", "P.O. Box 100"},
                {"ADD2", " Industrial Area "}, {"TOWN", "Nairobi"}, {"LOCATION", "01"}});
        add("RvSuppliers",
            {{"CUSTNO", "S200"}, {"CUSTNAME", "Mills Supplies Ltd"}, {"ADD1", "P.O. Box 200"},
                {"ADD2", "Enterprise Road"}, {"TOWN", "Thika"}});
        add("RvCCards", {{"CODE", "VISA"}, {"DESCRIPTION", "Visa Card"}});
        add("RvShifts", {{"Shiftno", 5}, {"Cashier", "CLERK"}, {"Till", "02"}});
        add("Rvusers", {{"USER", "CLERK"}, {"NAME", "Clerk One"}});
        add("Rvusers", {{"USER", "MARY"}, {"NAME", "Mary Cashier"}});
        add("RvCurrency", {{"CODE", "USD"}, {"CURRENCY", "Dollar"}, {"CURR_SIGN", "$"}});
        dmRivex->taClients.refresh();
        dmRivex->taCCards.refresh();
        dmRivex->taCurrency.refresh();
        dmRivex->taPayDetails.refresh();

        // The receipt header is the company row's above and the station's branch "01", without a
        // station name; no feed lines after a receipt.
        gCompanyAddress3.clear();
        test::setStationValues(*dmRivex,
            {{"TILLNO", "02"}, {"BRANCH", "01"}, {"SYS_NAME", ""}, {"SYS_TEL", ""}, {"STACK", 0}});
        gReceiptMode = 0;
        test::setRounding(*dmRivex, false);
    }

    void TearDown() override
    {
        gLogoFile.clear();
        gReceiptMode = 0;
        PosFixture::TearDown();
    }

    // Appends a row through a component of its own, without the data module's events.
    void add(const QString &table, const QVariantMap &values)
    {
        db::Table t(&dmRivex->dbRivex, table);
        t.open();
        t.append();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            t.fieldByName(it.key())->setValue(it.value());
        t.post();
    }

    // Changes fields of the rows of `table` matching the key; gives how many changed.
    int change(const QString &table, const QString &keyFields, const QVariantList &key,
        const QVariantMap &values)
    {
        db::Table t(&dmRivex->dbRivex, table);
        t.open();
        int n = 0;
        for (t.first(); !t.eof(); t.next()) {
            bool match = true;
            const QStringList fields = keyFields.split(';');
            for (int i = 0; i < fields.size(); ++i)
                match = match && t.fieldByName(fields[i])->value() == key[i];
            if (!match)
                continue;
            t.edit();
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                t.fieldByName(it.key())->setValue(it.value());
            t.post();
            ++n;
        }
        return n;
    }

    void product(
        const QString &code, const QString &name, const QString &vatCode, bool serialised = false)
    {
        add("RvStocks",
            {{"PROD_CODE", code}, {"WHOUSE", "0001"}, {"PROD_NAME", name}, {"VAT_CODE", vatCode},
                {"Serialised", serialised}, {"UNIT", "PCS"}});
    }

    struct Line
    {
        QString code;
        double quantity, price, disc, vat;
        double excl, discount, vatAmount, incl;
        QVariant serialFrom, serialTo;
        QString memo;
    };
    static std::vector<Line> standardLines()
    {
        return {
            {"BREAD", 2, 116, 0, 16, 200, 0, 32, 232, {}, {}, {}},
            {"MILK", 3, 50, 0, 0, 150, 0, 0, 150, {}, {}, {}},
            {"PHONE-X100-BLK", 3, 1160, 10, 16, 3000, 300, 432, 3132, 5001.0, 5003.0,
                "5001 To 5003"},
            {"SUGAR", 1, 216, 0, 8, 200, 0, 16, 216, {}, {}, {}},
        };
    }

    // A posted sale of the type, number and internal line number with the standard lines.
    void addStandardSale(const QString &type = "CSL", const QString &number = "1042",
        int lineNo = 77, const QVariantMap &header = {}, const QVariantMap &delivery = {})
    {
        QVariantMap h {{"TRANSTYPE", type}, {"TRANSNO", number}, {"LINENO", lineNo}, {"VSP", "A"},
            {"TRANSDATE", QDate(2026, 3, 2)}, {"TRANSTIME", QTime(14, 5, 9)}, {"CUSTNO", "CASH01"},
            {"TRNSAMOUNT", 3550.0}, {"TRANSDISC", 300.0}, {"TRANSVAT", 480.0}, {"TRANSLEVY", 0.0},
            {"TRANSNET", 3730.0}, {"AMOUNTPAID", 4000.0}, {"PAYTYPE", 1}, {"TCURRENCY", "LOC"},
            {"SALESPERSON", "0000"}, {"Tillno", "02"}, {"SHIFTNO", 5}, {"CASHIER", "CLERK"},
            {"DNOTENO", "DN-7"}, {"DUEDATE", QDate(2026, 4, 1)}};
        for (auto it = header.cbegin(); it != header.cend(); ++it)
            h[it.key()] = it.value();
        add("RvSales", h);
        QVariantMap d {{"TRANSTYPE", type}, {"INV_NO", number}, {"LINENO", lineNo}, {"VSP", "A"},
            {"CUST_NO", h["CUSTNO"]}, {"LPO_NO", "LPO-55"}};
        for (auto it = delivery.cbegin(); it != delivery.cend(); ++it)
            d[it.key()] = it.value();
        add("RvHeader", d);
        for (const Line &l : standardLines())
            add("Rvitems",
                {{"TRANSTYPE", type}, {"INV_NO", number}, {"LINENO", lineNo}, {"VSP", "A"},
                    {"WHOUSE", "0001"}, {"PROD_CODE", l.code}, {"QUANTITY", l.quantity},
                    {"UNIT_PRICE", l.price}, {"DISC", l.disc}, {"VAT", l.vat},
                    {"AMOUNTEXCL", l.excl}, {"AMOUNTDISC", l.discount}, {"AMOUNTVAT", l.vatAmount},
                    {"AMOUNTINCL", l.incl}, {"SERIALNO", l.serialFrom}, {"TOSERIALNO", l.serialTo},
                    {"ITEM_MEMO", l.memo}});
    }

    // Opens the sale query on a sale, as the till does before a layout prints.
    void openSale(const QString &number = "1042", const QString &type = "CSL")
    {
        db::Query &q = dmQuery->QSales;
        q.close();
        q.setParam("mtransno", number);
        q.setParam("mtype", type);
        q.open();
    }
};

} // namespace test
