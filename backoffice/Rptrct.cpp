/*
 * Builds the receipt report and fills its per-row captions. The constructor sets Query1's
 * statement to one receipt and its customer's name, sizes the page and lays out a page header and
 * a detail band. The detail band's beforePrint hook calls DetailBand1BeforePrint, which writes the
 * amount in words and the payment mode into two labels for the current row.
 */
#include "backoffice/Rptrct.h"

#include "data/A4Form.h"
#include "data/Data.h"
#include "data/Routines.h"

using namespace report;

// Starts null; nothing in this file assigns it.
TfmReceipt *fmReceipt = nullptr;

namespace {

// Sets the item's font (9 points, not bold, unless told otherwise) and returns the same item, so a
// call can go on to set its alignment.
template<typename T> T &styled(T &item, double points = 9, bool bold = false)
{
    item.font = a4form::font(points, bold);
    return item;
}

} // namespace

TfmReceipt::TfmReceipt()
    : Query1(&dmRivex->dbRivex)
{
    Query1.name = QStringLiteral("Query1");
    // Only rows of type 'RCT' with the bound number are read.
    Query1.setSql(QStringLiteral("Select a.*, b.CUSTNAME As Custname From RvSales a\n"
                                 "Left Join RvClients b On b.CUSTNO = a.CUSTNO\n"
                                 "Where a.TRANSNO = :mtransno\n"
                                 "And a.TRANSTYPE = 'RCT'\n"
                                 "Order By a.TRANSNO"));
    Report.title = QStringLiteral("Receipt");
    Report.page.paper = QSizeF(mm(152.4), mm(88.9));
    Report.page.margins = QMarginsF(mm(6.35), mm(6.35), mm(6.35), mm(6.35));
    Report.dataSet = &Query1;
    // The printable width, from which every position is measured: 152.4 mm less two 6.35 mm
    // margins gives 139.7 mm.
    const double w
        = Report.page.size().width() - Report.page.margins.left() - Report.page.margins.right();

    Band &head = Report.band(BandType::PageHeader);
    head.height = 84;
    styled(head.addExpression({0, 0, w, 14}, a4form::companyText("COMPANY")), 11, true).alignment
        = Qt::AlignHCenter;
    styled(head.addExpression({0, 14, w, 11}, a4form::companyText("ADDRESS1"))).alignment
        = Qt::AlignHCenter;
    styled(head.addExpression({0, 25, w, 11}, a4form::companyText("ADDRESS2"))).alignment
        = Qt::AlignHCenter;
    // The three contact details share one line, each taking a third of the width.
    styled(head.addExpression(
        {0, 36, w / 3, 11}, a4form::companyText("TELEPHONE", QStringLiteral("Phone:"))));
    styled(head.addExpression(
        {w / 3, 36, w / 3, 11}, a4form::companyText("FAX", QStringLiteral("Fax    : "))));
    styled(head.addExpression(
        {2 * w / 3, 36, w / 3, 11}, a4form::companyText("EMAIL", QStringLiteral("Email :"))));
    styled(head.addLabel({0, 52, w, 13}, QStringLiteral("ORIGINAL")), 10, true).alignment
        = Qt::AlignHCenter;
    styled(head.addLabel({0, 68, 40, 12}, QStringLiteral("Date : ")));
    styled(head.addField({40, 68, 120, 12}, Query1, QStringLiteral("Transdate")));
    // Placed from the right edge: the label starts 190 before it and the number takes the last
    // 100.
    styled(head.addLabel({w - 190, 68, 90, 12}, QStringLiteral("RECEIPT No. : ")), 9, true);
    styled(head.addField({w - 100, 68, 100, 12}, Query1, QStringLiteral("Transno")), 9, true);

    Band &detail = Report.band(BandType::Detail);
    detail.height = 100;
    styled(detail.addLabel({0, 4, 100, 12}, QStringLiteral("Received From : ")));
    styled(detail.addField({100, 4, w - 100, 12}, Query1, QStringLiteral("Custname")));
    styled(detail.addLabel({0, 22, 100, 12}, QStringLiteral("The Sum of ")));
    // Empty until the hook fills it; it wraps and stretches so a long amount in words can take
    // more than one line.
    QRSum = &styled(detail.addLabel({100, 22, w - 100, 12}, {}));
    QRSum->name = QStringLiteral("QRSum");
    QRSum->wordWrap = true;
    QRSum->autoStretch = true;
    styled(detail.addLabel({0, 52, 100, 12}, QStringLiteral("Being payment of ")));
    styled(detail.addField({100, 52, w - 100, 12}, Query1, QStringLiteral("Comments")));
    styled(detail.addLabel({0, 74, 100, 12}, QStringLiteral("Paid by :- ")));
    // "Cash" is the starting caption; the hook replaces it only for Paytype 1 to 4.
    QRLabel5 = &styled(detail.addLabel({100, 74, 100, 12}, QStringLiteral("Cash")));
    QRLabel5->name = QStringLiteral("QRLabel5");
    styled(detail.addLabel({w - 230, 74, 60, 12}, QStringLiteral("Amount : ")), 9, true);
    styled(detail.addField({w - 170, 74, 170, 12}, Query1, QStringLiteral("Transnet"),
               QStringLiteral("*****###,###,###,##.00")),
        9, true);
    detail.beforePrint = [this](Band &, bool &) { DetailBand1BeforePrint(); };
}

void TfmReceipt::DetailBand1BeforePrint()
{
    // With no open query or no current row, nothing is read and both captions keep what they hold.
    if (!Query1.active() || !Query1.hasRecord())
        return;
    QRSum->caption = AmountInWords(QStringLiteral("Shillings"), QStringLiteral("Cents"),
                         Query1.fieldByName(u"Transnet")->asFloat())
        + QStringLiteral(" only");
    // Paytype counts from 1, so it indexes modes at payType - 1: for example, 2 gives "Cheque".
    const char *const modes[] = {"Cash", "Cheque", "Credit Card", "Voucher"};
    const qint64 payType = Query1.fieldByName(u"Paytype")->asInteger();
    if (payType >= 1 && payType <= 4)
        QRLabel5->caption = QLatin1String(modes[payType - 1]);
}
