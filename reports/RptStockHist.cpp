/*
 * Builds the stock movement report and its one-product variant from shared query pieces. Query1
 * gives the item lines of a date range with their product and warehouse, sorted by warehouse,
 * product and date, under a warehouse group and a product group. Each detail row passes through
 * TakeLine, which sorts the line into in or out and adds it to the product's running totals, which
 * the product footer prints. gDetailedReport, read as each band prints, decides whether the
 * product's heading and lines print or only its footer line.
 */
#include "reports/RptStockHist.h"

#include "data/VarGlobal.h"
#include "reports/ReportCommand.h"

#include <cmath>

using namespace report;

TfmStockHist *fmStockHist = nullptr;

namespace {

const QString Select = QStringLiteral(
    "Select a.Whouse, b.GroupA, a.Prod_code,Prod_Name,on_Hand,Last_cost,Quantity,Comments,"
    "TransType, Inv_Date,Inv_no, Description, Item_Memo, a.Whouse2");
// A line whose product row is gone still counts in its warehouse.
const QString From = QStringLiteral("From RvItems a\n"
                                    "Left Join RvStocks b On a.Prod_Code = b.Prod_code"
                                    " And a.Whouse = b.Whouse\n"
                                    "Join RvWarehouse c On a.Whouse = c.Code");
const QString Dates = QStringLiteral("Where Inv_Date >= :mfromDate\nAnd Inv_Date <= :mtoDate");
const QString Stocked = QStringLiteral("And Coalesce(Product, 0) = 0");
const QString Order = QStringLiteral("Order By a.Whouse, a.Prod_code,Inv_Date, a.Recno, Inv_No");

using Column = StockReport::Column;
// Each column is x, width, caption and whether it aligns right; the summary's Code and Product
// take 0 to 228, just left of Qty In at 230.
const Column CodeAt {0, 80, "Code"}, ProductAt {82, 146, "Product"},
    InAt {230, 70, "Qty In", true}, OutAt {302, 70, "Qty Out", true},
    CommentsAt {380, 90, "Comments"}, BalanceAt {472, 66, "Balance", true};
// A detailed report gives each line's type, number and date a column and caption of their own
// left of the quantities, beside the narrower code and name of its product's heading.
const Column DetailCodeAt {0, 40, "Code"}, DetailProductAt {42, 82, "Product"},
    TypeAt {126, 20, "Type"}, NumberAt {148, 36, "Number"}, DateAt {186, 42, "Date"};

// The type is compared without surrounding spaces and case: INV, ISS, SRN and CSL go out at any
// sign, ADJ and TRN only when negative; so ADJ -3 goes out, while ADJ 3 or any other type comes
// in.
bool isOutgoing(const QString &type, double quantity)
{
    static const QStringList out = {"INV", "ISS", "SRN", "CSL"};
    const QString t = type.trimmed().toUpper();
    return out.contains(t)
        || ((t == QLatin1String("ADJ") || t == QLatin1String("TRN")) && quantity < 0);
}

} // namespace

const std::vector<ReportWindow::Line> &TfmStockHist::QueryLines()
{
    // Only the warehouse filter is marked Line::Warehouse, apart from the fixed lines.
    static const std::vector<Line> lines = {{Select}, {From}, {Dates},
        {QStringLiteral("And a.Whouse = :mwhouse"), Line::Warehouse}, {Stocked}, {Order}};
    return lines;
}

QString TfmStockHist::ProductSql()
{
    // The pieces of QueryLines with a product filter added and the warehouse filter always kept,
    // joined by newlines.
    return QStringList {Select, From, Dates, QStringLiteral("And a.Prod_code = :mprod"),
        QStringLiteral("And a.Whouse = :mwhouse"), Stocked, Order}
        .join(u'\n');
}

TfmStockHist::TfmStockHist()
    : StockReport(QStringLiteral("STOCK MOVEMENT REPORT"), QPageLayout::Portrait)
{
    Query1.setSql(LinesText(QueryLines()));
    // Defaults let the query open before a launcher sets the parameters: the range runs from a
    // fixed early start to today.
    Query1.setParam(QStringLiteral("mwhouse"), QStringLiteral("0000"));
    Query1.setParam(QStringLiteral("mfromDate"), QDate(2001, 1, 1));
    Query1.setParam(QStringLiteral("mtoDate"), QDate::currentDate());

    Band &head = addStockPageHeader(QStringLiteral("STOCK MOVEMENT REPORT"), false);
    addPeriod(head, {0, head.height, pageWidth(), 14}, Period::FromTo);
    // The captions sit 18 below the period line, which takes the band's old height and is 14 high.
    const double captionTop = head.height + 18;
    const auto caption = [&head, captionTop](const Column &at) {
        return &Styled(head.addLabel({at.x, captionTop, at.width, 12}, QLatin1String(at.caption)),
            at.right ? Qt::AlignRight : Qt::AlignLeft, true);
    };
    Label *code = caption(CodeAt), *product = caption(ProductAt);
    Label *lineCaptions[] = {caption(TypeAt), caption(NumberAt), caption(DateAt)};
    addCaptions(head, captionTop, {InAt, OutAt, CommentsAt, BalanceAt});
    // The captions are placed each time the header prints, since gDetailedReport can change
    // between runs: the detailed layout narrows Code and Product and shows Type, Number and Date.
    onBand(head, [code, product, lineCaptions, captionTop](bool &) {
        const Column &codeAt = gDetailedReport ? DetailCodeAt : CodeAt;
        const Column &productAt = gDetailedReport ? DetailProductAt : ProductAt;
        code->geometry = {codeAt.x, captionTop, codeAt.width, 12};
        product->geometry = {productAt.x, captionTop, productAt.width, 12};
        for (Label *c : lineCaptions)
            c->enabled = gDetailedReport;
    });
    // Room for the captions: 18 down to them, 12 for them and 4 spare.
    head.height += 34;

    addWarehouseGroup(
        QStringLiteral("Warehouse : "), QStringLiteral("Whouse"), QStringLiteral("Description"));
    // The break key joins warehouse and code, so the same code in the next warehouse starts a new
    // product; its Values totals are tied to this group.
    Group &byProduct = Report.addGroup([this] { return text(u"Whouse") + text(u"Prod_code"); });
    m_product = &totals(Values, &byProduct);
    Band &heading = byProduct.header;
    heading.height = 14;
    addRowField(heading, DetailCodeAt, QStringLiteral("Prod_code"), {}, true).geometry.moveTop(2);
    addRowField(heading, DetailProductAt, QStringLiteral("Prod_Name"), {}, true)
        .geometry.moveTop(2);
    onBand(heading, [](bool &print) { print = gDetailedReport; });

    Band &detail = Report.band(BandType::Detail);
    detail.height = 12;
    addRowField(detail, TypeAt, QStringLiteral("TransType"));
    addRowField(detail, NumberAt, QStringLiteral("Inv_no"));
    addRowField(detail, DateAt, QStringLiteral("Inv_Date"));
    // Only the column TakeLine chose shows; the other member may still hold an earlier line's
    // quantity, so it is blanked.
    Styled(detail.addExpression({InAt.x, 0, InAt.width, 12},
               [this] { return m_outgoing ? QString() : FormatAmount(m_in); }),
        Qt::AlignRight);
    Styled(detail.addExpression({OutAt.x, 0, OutAt.width, 12},
               [this] { return m_outgoing ? FormatAmount(m_out) : QString(); }),
        Qt::AlignRight);
    // A transfer out names the warehouse it went to in the first 40 of Comments; the memo takes
    // the rest after a gap of 2.
    Styled(detail.addExpression({CommentsAt.x, 0, 40, 12}, [this] {
        const bool transferOut = text(u"TransType").trimmed().toUpper() == QLatin1String("TRN")
            && number(u"Quantity") < 0;
        return transferOut ? text(u"Whouse2") : QString();
    }));
    addRowField(
        detail, {CommentsAt.x + 42, CommentsAt.width - 42, ""}, QStringLiteral("Item_Memo"));
    // TakeLine runs for every row, printed or not, so the footer totals also hold when only the
    // footer line prints.
    onBand(detail, [this](bool &print) {
        TakeLine();
        print = gDetailedReport;
    });

    Band &foot = byProduct.footer;
    foot.height = 16;
    // The rules around the totals show only under the detailed lines; the product's name shows
    // only without them, as the heading already names it.
    Shape &above
        = foot.addShape({InAt.x, 1, OutAt.x + OutAt.width - InAt.x, 1}, Shape::HorizontalLine);
    Shape &below
        = foot.addShape({InAt.x, 15, OutAt.x + OutAt.width - InAt.x, 1}, Shape::HorizontalLine);
    ExprText &name = Styled(foot.addExpression(
        {ProductAt.x, 3, ProductAt.width, 12}, [this] { return text(u"Prod_Name"); }));
    addAmount(
        foot, InAt, [this] { return (*m_product)[In]; }, true)
        .geometry.moveTop(3);
    addAmount(
        foot, OutAt, [this] { return (*m_product)[Out]; }, true)
        .geometry.moveTop(3);
    Styled(
        foot.addLabel({CommentsAt.x, 3, 50, 12}, QStringLiteral("Balance")), Qt::AlignLeft, true);
    addAmount(
        foot, BalanceAt, [this] { return (*m_product)[Balance]; }, true)
        .geometry.moveTop(3);
    onBand(foot, [above = &above, below = &below, name = &name](bool &) {
        above->enabled = below->enabled = gDetailedReport;
        name->enabled = !gDetailedReport;
    });

    addStandardPageFooter();
}

// Out adds the quantity's size to Out and takes it from Balance; in adds the quantity to In and
// Balance. E.g. lines of 10, INV -4 and ADJ -1 leave In 10, Out 5 and Balance 5.
void TfmStockHist::TakeLine()
{
    const double quantity = number(u"Quantity");
    m_outgoing = isOutgoing(text(u"TransType"), quantity);
    RunningTotals &p = *m_product;
    if (m_outgoing) {
        m_out = std::fabs(quantity);
        p[Out] += m_out;
        p[Balance] -= m_out;
    } else {
        m_in = std::fabs(quantity);
        p[In] += quantity;
        p[Balance] += quantity;
    }
}

// Reuses the shared fmStockHist: Query1 is closed, given the one-product text and parameters and
// reopened, and keeps them, with gDetailedReport set, after this call.
void ProductMovementReport(const QString &prodCode, const QString &whouse)
{
    TfmStockHist &w = *fmStockHist;
    gDetailedReport = true;
    w.Query1.close();
    w.Query1.setSql(TfmStockHist::ProductSql());
    w.Query1.setParam(QStringLiteral("mfromDate"), QDate(2001, 1, 1));
    w.Query1.setParam(QStringLiteral("mtoDate"), QDate::currentDate());
    w.Query1.setParam(QStringLiteral("mprod"), prodCode);
    w.Query1.setParam(QStringLiteral("mwhouse"), whouse);
    w.Query1.open();
    RunOwnReportCommand(w.Report);
}
