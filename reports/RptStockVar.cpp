#include "reports/RptStockVar.h"

#include "data/Codes.h"
#include "data/Data.h"
#include "data/VarGlobal.h"
#include "platform/db/Filter.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "pos/PasswordGate.h"

#include <cmath>

using namespace report;

TfmStockVar *fmStockVar = nullptr;

namespace {

enum { Physical, QuantityVariance, ValueVariance, ProductValues };

using Column = StockReport::Column;

const Column CodeAt {0, 80, "Code"}, ProductAt {82, 220, "Product"}, UnitAt {304, 50, "Units"},
    OnHandAt {356, 70, "On Hand", true}, PhysicalAt {428, 70, "Physical", true},
    VarianceAt {500, 92, "Quantity Variance", true}, CostAt {594, 86, "Average Cost", true},
    TotalAt {682, 100, "Variance Total", true};

// A quantity this close to 0 is no variance.
bool isZero(double quantity)
{
    return std::fabs(quantity) < 1e-9;
}

} // namespace

TfmStockVar::TfmStockVar()
    : StockReport(QStringLiteral("Stock Take Variance Report"), QPageLayout::Landscape)
{
    // A product's counts are added up by the query: the cards themselves are read only when they
    // print.
    Query1.setSql(QStringLiteral(
        "Select a.Prod_code,Prod_name,a.Whouse, Unit,On_hand, Avg_Cost, Last_cost, b.Description,"
        " Product,\n"
        "(Select Coalesce(Sum(c.Quantity), 0.0) From RvStockTake c\n"
        "Where c.Whouse = a.Whouse And c.Prod_Code = a.Prod_code) As Physical\n"
        "from RvStocks a, RvWarehouse b\n"
        "Where Coalesce(Product, 0) = 0\n"
        "And a.Whouse = :mwhouse\n"
        "And Exists (Select 1 From RvStockTake c Where c.Whouse = :mwhouse)\n"
        "And a.Whouse = b.Code\n"
        "Order By a.Whouse,a.Prod_code"));
    Query1.setParam(QStringLiteral("mwhouse"), QStringLiteral("0000"));
    // The cards of the listed products, in their order: read once beside the products in the
    // detailed report, each product's cards print under it as they go by.
    Query2.setSql(QStringLiteral("Select c.* from RvStockTake c\n"
                                 "Join RvStocks a On a.Whouse = c.Whouse And a.Prod_code = "
                                 "c.Prod_Code\n"
                                 "Where Coalesce(a.Product, 0) = 0\n"
                                 "And c.Whouse = :mwhouse\n"
                                 "Order by c.Whouse,c.Prod_Code"));
    Report.printIfEmpty = false;
    Report.afterPrint = [this](report::Report &) { ReportAfterPrint(); };

    Band &head = addStockPageHeader(QStringLiteral("STOCK TAKE VARIANCE REPORT"), true);
    addCaptions(head, head.height + 2,
        {CodeAt, ProductAt, UnitAt, OnHandAt, PhysicalAt, VarianceAt, CostAt, TotalAt});
    head.height += 18;

    Group &byWarehouse = addWarehouseGroup(
        QStringLiteral("WareHouse : "), QStringLiteral("WHOUSE"), QStringLiteral("Description"));
    m_warehouse = &totals(1, &byWarehouse);
    m_total = &totals(1);
    m_product = &totals(ProductValues);

    // The product's own group: its header never prints, its footer is the product line.
    Group &byProduct
        = Report.addGroup([this] { return Query1.fieldByName(u"PROD_CODE")->asString(); });
    onBand(byProduct.header, [](bool &print) { print = false; });

    // The detail never prints; the product's cards follow it.
    Band &detail = Report.band(BandType::Detail);
    detail.height = 12;
    onBand(detail, [](bool &print) { print = false; });

    SubDetail &cards = Report.addSubDetail(Query2, &detail);
    cards.belongs = [this] {
        return Query2.fieldByName(u"PROD_CODE")->asString() == text(u"PROD_CODE")
            && Query2.fieldByName(u"WHOUSE")->asString() == text(u"WHOUSE");
    };
    cards.band.height = 12;
    Styled(cards.band.addField(
        {ProductAt.x, 0, ProductAt.width, 12}, Query2, QStringLiteral("CARD")));
    Styled(cards.band.addField({PhysicalAt.x, 0, PhysicalAt.width, 12}, Query2,
               QStringLiteral("QUANTITY"), MoneyMask),
        Qt::AlignRight);
    onBand(cards.band, [](bool &print) { print = gDetailedReport; });

    Band &line = byProduct.footer;
    line.height = 13;
    addRowField(line, CodeAt, QStringLiteral("PROD_CODE"));
    addRowField(line, ProductAt, QStringLiteral("PROD_NAME"));
    addRowField(line, UnitAt, QStringLiteral("UNIT"));
    addAmount(line, OnHandAt, [this] { return number(u"ON_HAND"); });
    addAmount(line, PhysicalAt, [this] { return (*m_product)[Physical]; });
    addAmount(line, VarianceAt, [this] { return (*m_product)[QuantityVariance]; });
    addRowField(line, CostAt, QStringLiteral("AVG_COST"), MoneyMask);
    addAmount(line, TotalAt, [this] { return (*m_product)[ValueVariance]; });
    onBand(line, [this](bool &) { ProductLine(); });

    Band &warehouseFoot = byWarehouse.footer;
    warehouseFoot.height = 18;
    warehouseFoot.addShape({TotalAt.x, 1, TotalAt.width, 1}, Shape::HorizontalLine);
    Styled(warehouseFoot.addLabel(
               {ProductAt.x, 4, ProductAt.width, 12}, QStringLiteral("Warehouse Variance")),
        Qt::AlignLeft, true);
    addAmount(
        warehouseFoot, TotalAt, [this] { return (*m_warehouse)[0]; }, true)
        .geometry.moveTop(4);

    Band &summary = Report.band(BandType::Summary);
    summary.height = 20;
    Styled(
        summary.addLabel({ProductAt.x, 5, ProductAt.width, 12}, QStringLiteral("Total Variance")),
        Qt::AlignLeft, true);
    addAmount(
        summary, TotalAt, [this] { return (*m_total)[0]; }, true)
        .geometry.moveTop(5);

    addStandardPageFooter();
}

void TfmStockVar::ReportBeforePrint()
{
    m_variances.clear();
    OpenCounts();
    // Without counts there is no stock take to post: a confirmed update is used up and says so.
    if (gStockTakeUpdate && Query1.active() && Query1.isEmpty()) {
        gStockTakeUpdate = false;
        ui::dialogs().showMessage(
            QStringLiteral("There are no stock take counts for this warehouse: nothing to post."));
    }
}

// The cards of the warehouse the products are listed for, opened once per run when they print.
void TfmStockVar::OpenCounts()
{
    Query2.close();
    if (!gDetailedReport)
        return;
    Query2.setParam(QStringLiteral("mwhouse"), Query1.param(QStringLiteral("mwhouse")));
    Query2.open();
}

void TfmStockVar::ProductLine()
{
    RunningTotals &p = *m_product;
    p[Physical] = number(u"PHYSICAL");
    p[QuantityVariance] = p[Physical] - number(u"ON_HAND");
    p[ValueVariance] = p[QuantityVariance] * number(u"AVG_COST");
    (*m_warehouse)[0] += p[ValueVariance];
    (*m_total)[0] += p[ValueVariance];
    m_variances.push_back(
        {text(u"WHOUSE"), text(u"PROD_CODE"), p[QuantityVariance], number(u"AVG_COST")});
}

// One confirmed update posts once: the flag goes before anything is written, so neither a
// failed posting nor a later run of the same report posts again without a new confirmation.
void TfmStockVar::ReportAfterPrint()
{
    if (!gStockTakeUpdate)
        return;
    gStockTakeUpdate = false;
    Query2.close();
    PostVariances(m_variances);
}

void TfmStockVar::PostVariances(const std::vector<Variance> &variances)
{
    TdmRivex &dm = *dmRivex;
    // Each variance is a stock adjustment; all of them and the emptied counts are one posting.
    PostingDocument adjustment;
    adjustment.transType = TransType::Adjustment;
    adjustment.title = QStringLiteral("Stock Take Update - Adjustment");
    PostingRun run(dm, adjustment);
    run.write([&] {
        // The header's post books every line, once.
        const LinesRetotalled entered(dm);
        QStringList warehouses;
        for (const Variance &v : variances) {
            PostVariance(v);
            if (!warehouses.contains(v.whouse))
                warehouses << v.whouse;
        }
        EmptyCounts(warehouses);
    });
}

void TfmStockVar::PostVariance(const Variance &v)
{
    TdmRivex &dm = *dmRivex;
    // No document without a line: a product without variance gets none.
    if (isZero(v.quantity))
        return;
    dm.taTrans.insert();
    db::Table &line = dm.taTransItems;
    line.insert();
    line.fieldByName(u"WHOUSE")->setValue(v.whouse);
    line.fieldByName(u"QUANTITY")->setValue(v.quantity);
    line.fieldByName(u"PROD_CODE")->setValue(v.prodCode);
    line.fieldByName(u"UNIT_PRICE")->setValue(v.avgCost);
    line.post();
    dm.taTrans.post();
}

// Emptying needs the table to itself, so that no count is entered meanwhile; it is opened shared
// again whatever happens. Other warehouses' counts stay for their own posting.
void TfmStockVar::EmptyCounts(const QStringList &warehouses)
{
    db::Table &counts = dmRivex->taStockTake;
    counts.close();
    counts.disableControls();
    struct Reopen
    {
        db::Table &counts;
        db::Filter filter = counts.filter();
        bool filtered = counts.filtered();
        ~Reopen()
        {
            try {
                counts.close();
                counts.setFilter(filter);
                counts.setFiltered(filtered);
                counts.setExclusive(false);
                counts.open();
            } catch (...) {
                // The emptying's own error is the one to report.
            }
            counts.enableControls();
        }
    } reopen {counts};
    counts.setExclusive(true);
    counts.open();
    for (const QString &warehouse : warehouses) {
        counts.setFilter(db::Filter::eq(QStringLiteral("WHOUSE"), warehouse));
        counts.setFiltered(true);
        for (counts.first(); !counts.isEmpty(); counts.first())
            counts.remove();
    }
}

int TfmStockVar::UncountedProducts() const
{
    // The products the run lists (only warehouses with counts take part) without a count.
    db::Query q(&dmRivex->dbRivex);
    QString listed = Query1.sql();
    listed.truncate(listed.lastIndexOf(QStringLiteral("Order By"), -1, Qt::CaseInsensitive));
    q.setSql(QStringLiteral("Select Count(*) As N From (%1) p\n"
                            "Where Not Exists (Select 1 From RvStockTake c\n"
                            "Where c.Whouse = p.Whouse And c.Prod_Code = p.Prod_Code)")
                 .arg(listed));
    for (const QString &name : Query1.paramNames())
        if (q.paramNames().contains(name))
            q.setParam(name, Query1.param(name));
    q.open();
    return int(q.fieldByName(u"N")->asInteger());
}

void AskStockTakeUpdate(const char *passwordField, const TfmStockVar &report)
{
    gStockTakeUpdate = false;
    QString question = QStringLiteral("Do you wish to update Stock with Physical Value ?");
    // A partial count posted by mistake would zero the rest of the warehouse: say so first.
    if (const int uncounted = report.UncountedProducts(); uncounted > 0)
        question += QStringLiteral("\r\r%1 product(s) of the warehouse have no count and "
                                   "will be set to 0.")
                        .arg(uncounted);
    if (!ui::dialogs().confirmDestructive(question))
        return;
    gStockTakeUpdate = PasswordGate(QString(), {CompanyPassword(passwordField)});
}
