/*
 * Lists each transfer, issue or goods received advice of one type and period from RvLocal, each
 * followed by its lines from RvItems. Before each document prints, DetailBand1BeforePrint zeroes
 * the quantity total and reopens Query2 on the document's type and line number. Each printed line
 * adds its quantity to m_quantity[0], which the lines footer prints. The page header retitles the
 * report by the type of the document Query1 stands on.
 */
#include "reports/RptTransactions.h"

using namespace report;

TfmTransactions *fmTransactions = nullptr;

namespace {

// The quantity column is shared by the line's quantity field, the rule above the total and the
// total itself, so all three line up.
constexpr double QuantityAt = 290, QuantityWidth = 70;

} // namespace

TfmTransactions::TfmTransactions()
    : ReportWindow(QStringLiteral("Invoice Audit Trail"), QPageLayout::Portrait)
    , m_quantity(totals(1))
{
    Query1.setSql(QStringLiteral("Select * From RvLocal a\n"
                                 "Where TransType = :mType\n"
                                 "And TransDate >= :mfromDate\n"
                                 "And TransDate <= :mtoDate\n"
                                 "Order By TransDate, TransType, TransNo"));
    // The lines of the document Query1 stands on, by its line number and type.
    Query2.setSql(QStringLiteral(
        "Select a.Prod_code, Prod_Name, Quantity, a.Unit_Price, a.Disc, a.Vat, Inv_No, LineNo,"
        " a.Item_Memo, a.Whouse\n"
        "From RvItems a\n"
        "Left Join RvStocks b On a.Prod_Code = b.Prod_code And a.Whouse = b.Whouse\n"
        "Where a.Lineno = :mLineNo\n"
        "And TransType = :mType\n"
        "Order By Inv_No, LineNo, a.Prod_Code, a.Recno"));
    Report.printIfEmpty = false;

    const double w = pageWidth();
    Band &head
        = addStandardPageHeader(QStringLiteral("TRANSACTION AUDIT TRAIL"), Period::FromTo, false);
    QRLabel2 = static_cast<Label *>(head.item(u"lblHeading"));
    // Placed on the same row as the column heads and kept disabled, so it does not print.
    QRLabel6 = &Styled(head.addLabel({0, head.height, 150, 12}, QStringLiteral("Whouse : ")));
    QRLabel6->enabled = false;
    const double y = head.height;
    Styled(head.addLabel({0, y, 80, 12}, QStringLiteral("Number")), {}, true);
    Styled(head.addLabel({90, y, 80, 12}, QStringLiteral("Date")), {}, true);
    head.addShape({0, y + 13, w, 1}, Shape::HorizontalLine);
    head.height = y + 17;
    onBand(head, [this](bool &) { PageHeaderBand1BeforePrint(); });
    addStandardPageFooter();

    Band &detail = Report.band(BandType::Detail);
    detail.height = 14;
    Styled(detail.addField({0, 2, 80, 12}, Query1, QStringLiteral("TRANSNO")), {}, true);
    Styled(detail.addField({90, 2, 80, 12}, Query1, QStringLiteral("TRANSDATE")), {}, true);
    onBand(detail, [this](bool &) { DetailBand1BeforePrint(); });

    SubDetail &lines = Report.addSubDetail(Query2, &detail);
    // Lets the lines footer print for a document without lines, showing a total of 0.00.
    lines.printIfEmpty = true;
    Band &line = lines.band;
    line.height = 12;
    Styled(line.addField({20, 0, 70, 12}, Query2, QStringLiteral("PROD_CODE")));
    Styled(line.addField({92, 0, 196, 12}, Query2, QStringLiteral("Prod_Name")));
    Styled(line.addField(
               {QuantityAt, 0, QuantityWidth, 12}, Query2, QStringLiteral("QUANTITY"), MoneyMask),
        Qt::AlignRight);
    Styled(line.addField(
        {QuantityAt + QuantityWidth + 6, 0, 120, 12}, Query2, QStringLiteral("Item_memo")));
    Styled(line.addField({w - 40, 0, 40, 12}, Query2, QStringLiteral("Whouse")));
    // Runs as each line prints, so the total counts exactly the lines shown for this document.
    onBand(line, [this](bool &) { m_quantity[0] += Query2.fieldByName(u"QUANTITY")->asFloat(); });

    Band &total = lines.footer;
    total.height = 15;
    total.addShape({QuantityAt, 0, QuantityWidth, 1}, Shape::HorizontalLine);
    Styled(total.addExpression(
               {QuantityAt, 2, QuantityWidth, 12}, [this] { return m_quantity[0]; }, MoneyMask),
        Qt::AlignRight, true);
}

void TfmTransactions::PageHeaderBand1BeforePrint()
{
    // The page header can print while Query1 is closed or has no row; the heading set by the
    // standard header then stays.
    if (!Query1.active() || Query1.isEmpty())
        return;
    const QString type = text(u"Transtype").trimmed();
    // The type is trimmed so that a padded code still matches. Any other type keeps the standard
    // heading, and the title follows the document current when the header prints.
    if (type == u"TRN")
        QRLabel2->caption = QStringLiteral("STOCK TRANSFER AUDIT TRAIL");
    else if (type == u"ISS")
        QRLabel2->caption = QStringLiteral("STOCK ISSUES AUDIT TRAIL");
    else if (type == u"GRA")
        QRLabel2->caption = QStringLiteral("GOODS RECEIVED ADVICE AUDIT TRAIL");
}

void TfmTransactions::DetailBand1BeforePrint()
{
    // Zeroed for each document before its lines print, since the footer shows one document's sum.
    m_quantity.zero();
    Query2.close();
    Query2.setParam(QStringLiteral("mType"), text(u"TransType"));
    Query2.setParam(QStringLiteral("mLineNo"), Query1.fieldByName(u"LINENO")->asInteger());
    Query2.open();
}
