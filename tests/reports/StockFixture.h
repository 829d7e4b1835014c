/*
 * Sets up the stock-report tests. SetUp points the station at warehouse "0001" and till "02",
 * turns detailed reports on and the stock-take update off, and adds warehouse "0002" and groups
 * "G1" and "G2". TearDown turns both switches off before the base teardown. product and count
 * write stock and count rows, value runs a query for a single value, and onHand reads ON_HAND
 * through value.
 */
#pragma once

#include "ReportFixture.h"
#include "support/StationRow.h"

namespace test {

// Products and counts of the stock reports: the station's warehouse "0001" ("Branch Store"), a
// second warehouse "0002" ("Main Store") and the stock groups "G1" and "G2".
class StockFixture : public ReportFixture
{
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        test::setWarehouse(*dmRivex, "0001");
        test::setTill(*dmRivex, "02");
        gDetailedReport = true;
        gStockTakeUpdate = false;
        insert("RvWarehouse", {{"CODE", "0002"}, {"DESCRIPTION", "Main Store"}});
        insert("RvGroups", {{"CODE", "G1"}, {"DESCRIPTION", "Groceries"}});
        insert("RvGroups", {{"CODE", "G2"}, {"DESCRIPTION", "Hardware"}});
    }
    void TearDown() override
    {
        gStockTakeUpdate = false;
        gDetailedReport = false;
        ReportFixture::TearDown();
    }
    static void product(const QString &code, const QVariantMap &values = {},
        const QString &warehouse = QStringLiteral("0001"))
    {
        // Each product starts as warehouse "0001", unit "EA", group "G1", named "Item <code>";
        // each key in values replaces or adds a column, e.g. {"ON_HAND", 4.0}.
        QVariantMap row {{"PROD_CODE", code}, {"WHOUSE", warehouse}, {"PROD_NAME", "Item " + code},
            {"UNIT", "EA"}, {"GROUPA", "G1"}, {"PRODUCT", false}};
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            row[it.key()] = it.value();
        insert("RvStocks", row);
    }
    static void count(const QString &card, const QString &code, double quantity,
        const QString &warehouse = QStringLiteral("0001"))
    {
        insert("RvStockTake",
            {{"CARD", card}, {"WHOUSE", warehouse}, {"PROD_CODE", code}, {"QUANTITY", quantity}});
    }
    static QVariant value(const QString &sql, const QVariantList &binds = {})
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql(sql);
        const QStringList names = q.paramNames();
        // Binds go by position: the i-th value goes to the i-th name in paramNames, so binds must
        // follow that order and not outnumber the names.
        for (int i = 0; i < binds.size(); ++i)
            q.setParam(names.at(i), binds.at(i));
        q.open();
        return q.isEmpty() ? QVariant() : q.fields().front()->value();
    }
    static double onHand(const QString &code, const QString &warehouse = QStringLiteral("0001"))
    {
        return value(
            "Select ON_HAND From RvStocks Where PROD_CODE = :p And WHOUSE = :w", {code, warehouse})
            .toDouble();
    }
    // The lines of the report's PDF with today's date written "<today>".
    QStringList pdfLinesOf(report::Report &r, const QString &name)
    {
        QStringList lines = test::pdfLines(r, pdfPath(name));
        // Today's date becomes "<today>" so that the expected lines stay the same from day to day.
        lines.replaceInStrings(QDate::currentDate().toString("dd/MM/yyyy"), "<today>");
        return lines;
    }
};

} // namespace test
