#pragma once

// A station of warehouse "0001" with VAT codes "A" (16 %) and "E" (exempt), a level-9 user, and
// helpers to put products and item lines straight into the tables.
#include "BackofficeTestSupport.h"
#include "support/StationRow.h"

namespace test {

class ProductFixture : public PosFixture
{
protected:
    void SetUp() override
    {
        PosFixture::SetUp();
        test::setWarehouse(*dmRivex, "0001");
        test::setTill(*dmRivex, "02");
        gUserLevel = 9;
        insert("RvVatRate", {{"Code", "A"}, {"Description", "VAT 16"}, {"Rate", 16.0}});
        insert("RvVatRate", {{"Code", "E"}, {"Description", "Exempt"}, {"Rate", 0.0}});
        dmRivex->taVatRates.refresh();
    }
    void TearDown() override { PosFixture::TearDown(); }
    // A product row at VAT code "A"; `more` adds or overrides fields.
    static void stock(const QString &code, const QString &whouse, const QVariantMap &more = {})
    {
        QVariantMap row {{"PROD_CODE", code}, {"WHOUSE", whouse}, {"PROD_NAME", "Item " + code},
            {"VAT_CODE", "A"}, {"CURR_COST", 80.0}, {"UNIT_PRICEINCL", 116.0},
            {"UNIT_PRICE", 100.0}, {"ON_HAND", 0.0}, {"PRODUCT", false}};
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            row[it.key()] = it.value();
        insert("RvStocks", row);
    }
    static void line(const char *code, const char *whouse, const char *type, double q)
    {
        insert("RvItems",
            {{"PROD_CODE", code}, {"WHOUSE", whouse}, {"TRANSTYPE", type}, {"QUANTITY", q}});
    }
    // The station's view of the stock table: its own warehouse.
    static void filterOn(const QString &warehouse)
    {
        db::Table &t = dmRivex->taStocks;
        t.setFilter(db::Filter::eq("WHOUSE", warehouse));
        t.setFiltered(true);
        t.refresh();
        t.first();
    }
};

} // namespace test
