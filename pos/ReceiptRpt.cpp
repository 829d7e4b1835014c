/*
 * Builds the roll receipt of one cash sale as a banded report. The constructor lays out every band
 * once. Prepare opens Query1 on the sale's number and internal line number. Each run of QuickRep1
 * then opens Query2 on the payment details and clears the VAT sums. The heading reads the company
 * row (dmRivex->taSystemId) and the station row (taLastno) wherever those tables stand, and takes
 * the sale's values from Query1's current row. As each detail band prints, its line adds its net
 * and VAT to one of five slots by VAT code A to E. The summary's VAT table, totals and payment
 * lines then read those slots and Query1.
 */
#include "pos/ReceiptRpt.h"

#include "data/Data.h"
#include "data/VarGlobal.h"
#include "platform/db/Error.h"
#include "platform/ui/DbFormat.h"

#include <QFileInfo>

#include <cmath>

TfmReceiptRpt *fmReceiptRpt = nullptr;

namespace {

using namespace report;

// Money formats the amount-due, tendered and change column; Amount formats the line prices and the
// VAT table.
const QString Money = QStringLiteral("###,###,##0.00");
const QString Amount = QStringLiteral("#,##0.00");

// Width between the roll's margins.
const double Width = px(288) - 2 * mm(3);

bool isZero(double amount)
{
    // An amount counts as zero strictly inside the half cent: 0.004 is zero, 0.005 is not.
    return std::fabs(amount) < 0.005; // half a cent
}

// Every text on the receipt is Arial, 8 points regular unless the caller asks for another size or
// bold.
QFont font(double size = 8, bool bold = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(size);
    f.setBold(bold);
    return f;
}

// Adds a fixed caption with the given font and returns it, so callers can still set its alignment
// or name.
Label &label(Band &band, const QRectF &frame, const QString &caption, const QFont &f = font())
{
    Label &l = band.addLabel(frame, caption);
    l.font = f;
    return l;
}

// The value is computed each time the band prints, not when the band is built. The font is always
// the 8-point default, so callers that want another assign .font on the returned item.
ExprText &expr(Band &band, const QRectF &frame, std::function<QVariant()> value,
    const QString &mask = {}, Qt::Alignment align = Qt::AlignLeft)
{
    ExprText &e = band.addExpression(frame, std::move(value), mask);
    e.font = font();
    e.alignment = align;
    return e;
}

// Reads the field on whatever row `table` currently stands; gives a null QVariant when the main
// data module is absent.
QVariant rowValue(db::Table &table, const char *field)
{
    return dmRivex ? table.fieldByName(QString::fromLatin1(field))->value() : QVariant();
}

// Returns a reader rather than a value, so the company row is read at print time. The field name
// is kept as a bare pointer, so callers pass string literals.
std::function<QVariant()> company(const char *field)
{
    return [field] { return dmRivex ? rowValue(dmRivex->taSystemId, field) : QVariant(); };
}

// As company, for the station row held in taLastno.
std::function<QVariant()> station(const char *field)
{
    return [field] { return dmRivex ? rowValue(dmRivex->taLastno, field) : QVariant(); };
}

// Gives empty text when the dataset is closed or lacks the field, so bands still print when Query2
// was never opened.
QString text(const db::DataSet &ds, const char *field)
{
    const db::Field *f = ds.active() ? ds.findField(QString::fromLatin1(field)) : nullptr;
    return f ? f->asString() : QString();
}

// Gives 0 in the same cases; a closed Query1 reads PAYTYPE 0, which paymentText words as Account.
double number(const db::DataSet &ds, const char *field)
{
    const db::Field *f = ds.active() ? ds.findField(QString::fromLatin1(field)) : nullptr;
    return f ? f->asFloat() : 0;
}

// A value of the row of `table` whose `key` field holds `value`; empty when there is none. Read
// on its own, so that no filter or position of the shared table component can change it.
QString lookup(const char *table, const char *key, const QString &value, const char *result)
{
    db::Query q(&dmRivex->dbRivex);
    // Only `value` is bound as a parameter. The table, key and result names are pasted into the
    // SQL text as given, so they must be fixed identifiers.
    q.setSql(QStringLiteral("Select %1 From %2 Where %3 = :key")
                 .arg(QLatin1String(result), QLatin1String(table), QLatin1String(key)));
    q.setParam(QStringLiteral("key"), value);
    q.open();
    // When several rows match, the first one returned is used.
    return q.isEmpty() ? QString() : q.fields().front()->asString();
}

// The sale's lines and delivery header are its own by number, internal line number and type (a
// number shared by two series of cash sales is told apart by :mlineno when it is set); product,
// shift and cashier rows are joined outer so that none of them can drop a line.
const QString SaleStatement
    = QStringLiteral("Select * From RvSales a\n"
                     "Join RvItems b On a.Transno = b.INV_No And a.Lineno = b.Lineno And "
                     "b.Transtype = a.Transtype\n"
                     "Left Join RvStocks c On b.Prod_code = c.Prod_Code And b.Whouse = c.Whouse\n"
                     "Left Join RvShifts d On a.Shiftno = d.Shiftno And a.Tillno = d.Till"
                     " And d.Cashier = a.Cashier\n"
                     "Left Join RvUsers e On a.Cashier = e.\"User\"\n"
                     "Join RvHeader f On a.Transno = f.Inv_no And f.Transtype = a.Transtype"
                     " And f.Lineno = a.Lineno\n"
                     "Where a.Transtype = 'CSL'\n"
                     "And a.Transno = :mtransno\n"
                     "And (a.Lineno = :mlineno Or :mlineno Is Null)\n"
                     "Order By a.Transno, b.recno");

} // namespace

// Sets both statements and builds all bands. Nothing is read here, so both queries stay closed
// until Prepare.
TfmReceiptRpt::TfmReceiptRpt()
{
    Query1.name = QStringLiteral("Query1");
    Query1.setSql(SaleStatement);
    Query2.name = QStringLiteral("Query2");
    Query2.setSql(QStringLiteral("Select * from RvPayDetails\n"
                                 "Where Transno = :mtransno\n"
                                 "Order by Transno"));
    QuickRep1.title = QStringLiteral("Receipt");
    // A continuous roll 288 px wide; Width is what remains inside its 3 mm margins.
    QuickRep1.page = PageSetup::roll(px(288));
    QuickRep1.dataSet = &Query1;
    QuickRep1.printFirstPageHeader = true;
    QuickRep1.printLastPageFooter = true;
    // With no matching rows the report still prints, its heading and summary reading empty values
    // or 0.
    QuickRep1.printIfEmpty = true;
    // Each run starts its sums afresh and reads the sale's payment details.
    QuickRep1.beforePrint = [this](Report &) {
        Query2.close();
        // Query2 is keyed by the sale number alone, taken from Query1's current row, so Prepare
        // must have opened Query1 before the report runs.
        Query2.setParam(QStringLiteral("mtransno"), text(Query1, "TRANSNO"));
        // Without a connection (Prepare not yet called), Query2 stays closed and the card
        // description in paymentText reads nothing.
        if (Query2.connection())
            Query2.open();
        for (int i = 0; i < 5; ++i)
            m_vat[i] = m_net[i] = 0;
        m_discount = 0;
        m_serialText.clear();
    };
    buildHeading();
    buildLines();
    buildTotals();
}

TfmReceiptRpt::~TfmReceiptRpt()
{
    // Closes both queries so that no open cursor outlives the report.
    FormClose();
}

void TfmReceiptRpt::FormClose()
{
    Query2.close();
    Query1.close();
}

// Throws db::Error when dmRivex is null. A null lineNo matches every internal line number carrying
// that sale number, through the statement's Is Null test.
void TfmReceiptRpt::Prepare(const QString &transNo, const QVariant &lineNo)
{
    if (!dmRivex)
        throw db::Error(QStringLiteral("The main data module is not open"));
    // Closes first so that the new parameters take effect on reopening; Query2 is reopened on each
    // run by beforePrint.
    FormClose();
    Query1.setConnection(&dmRivex->dbRivex);
    Query2.setConnection(&dmRivex->dbRivex);
    Query1.setParam(QStringLiteral("mtransno"), transNo);
    Query1.setParam(QStringLiteral("mlineno"), lineNo);
    Query1.open();
}

void TfmReceiptRpt::buildHeading()
{
    db::DataSet &q = Query1;
    Band &head = QuickRep1.band(BandType::PageHeader);
    head.name = QStringLiteral("PageHeaderBand1");
    head.enabled = false; // its children carry the heading
    head.height = 80;
    expr(head, {0, 0, Width, 14}, company("COMPANY")).font = font(10, true);
    expr(head, {0, 14, Width, 11}, company("ADDRESS1"));
    expr(head, {0, 25, Width, 11}, company("ADDRESS2"));

    // Logo band: a 48 px picture, then the company address centred and three contact lines.
    Band &logo = head.addChild();
    logo.name = QStringLiteral("ChildBand1");
    logo.height = 104;
    Picture &picture = logo.addPicture({0, 0, Width, 48});
    picture.name = QStringLiteral("QRImage1");
    picture.stretch = true;
    picture.keepAspect = true;
    picture.center = true;
    expr(logo, {0, 50, Width, 11}, company("ADDRESS1"), {}, Qt::AlignHCenter);
    expr(logo, {0, 61, Width, 11}, company("ADDRESS2"), {}, Qt::AlignHCenter);
    const struct
    {
        const char *caption, *field;
    } contacts[] = {{"Tel. : ", "TELEPHONE"}, {"Fax : ", "FAX"}, {"Email : ", "EMAIL"}};
    // The contact lines sit 11 px apart from y 72. Each caption prints even when its company field
    // is empty, e.g. "Fax : " alone.
    for (int i = 0; i < 3; ++i) {
        const auto &c = contacts[i];
        expr(
            logo, {0, 72.0 + 11 * i, Width, 11},
            [c] { return QLatin1String(c.caption) + company(c.field)().toString(); }, {},
            Qt::AlignHCenter);
    }
    // The picture is cleared first, so a logo from an earlier run never stays when the file is
    // missing. Only the file-name part of gLogoFile is kept, and it is looked for in the
    // database's directory. A gLogoFile of "img/shop.jpg" loads <directory>/shop.jpg; an empty one
    // loads Logo.jpg.
    logo.beforePrint = [&picture](Band &, bool &) {
        picture.image = QImage();
        if (!dmRivex)
            return;
        const QString file
            = QFileInfo(gLogoFile.isEmpty() ? QStringLiteral("Logo.jpg") : gLogoFile).fileName();
        const QString path = dmRivex->dbRivex.directory() + QLatin1Char('/') + file;
        if (!file.isEmpty() && QFileInfo::exists(path))
            picture.loadJpeg(path);
    };

    Band &stationBand = head.addChild();
    stationBand.name = QStringLiteral("ChildBand2");
    stationBand.height = 24;
    expr(stationBand, {0, 0, Width, 12}, station("SYS_NAME"), {}, Qt::AlignHCenter).font
        = font(9, true);
    expr(
        stationBand, {0, 12, Width, 11},
        [] { return QStringLiteral("Tel. : ") + station("SYS_TEL")().toString(); }, {},
        Qt::AlignHCenter);
    // The whole station band, telephone line included, is skipped when the station's SYS_NAME is
    // blank after trimming.
    stationBand.beforePrint = [](Band &, bool &print) {
        print = !station("SYS_NAME")().toString().trimmed().isEmpty();
    };

    Band &numberBand = head.addChild();
    numberBand.name = QStringLiteral("ChildBand3");
    numberBand.height = px(32);
    Label &caption
        = label(numberBand, {0, 0, 90, 12}, QStringLiteral("Receipt No. : "), font(8, true));
    caption.name = QStringLiteral("lblNumber");
    numberBand.addField({90, 0, Width - 90, 12}, q, QStringLiteral("TRANSNO")).font
        = font(8, true);
    Label &reprint
        = label(numberBand, {0, 12, Width, 12}, QStringLiteral("* * * R E P R I N T * * *"));
    reprint.enabled = false;
    // Four customer lines, 12 px apart from y 24; they show only when beforePrint fills them.
    Label *customer[4];
    for (int i = 0; i < 4; ++i) {
        customer[i] = &label(numberBand, {0, 24.0 + 12 * i, Width, 12}, QString());
        customer[i]->name = QStringLiteral("lblCustomer%1").arg(i + 1);
    }
    // Each print first hides all four customer lines, then sizes the band to what it shows.
    // PAYTYPE 5 makes a credit sale with the customer's code, name and address over 104 px. Any
    // other type makes a cash sale of 32 px, or 48 px when DeliverTo adds a Sold To line.
    numberBand.beforePrint = [&q, &caption, customer](Band &band, bool &) {
        for (Label *l : customer)
            l->enabled = false;
        if (number(q, "PAYTYPE") == 5) {
            band.height = px(104);
            caption.caption = QStringLiteral("Credit Sale No. : ");
            // The sale's own customer; one that cannot be found prints empty values.
            const QString custNo = text(q, "CUSTNO");
            // Five separate lookups on one customer. The last line joins ADD2 and TOWN, each
            // trimmed, with one space: "Block 4 " and " Eastfield" print as "Block 4 Eastfield".
            const QString texts[4] = {
                QStringLiteral("Account Code : ")
                    + lookup("RvClients", "CUSTNO", custNo, "CUSTNO"),
                QStringLiteral("        Name : ")
                    + lookup("RvClients", "CUSTNO", custNo, "CUSTNAME"),
                QStringLiteral("     Address : ") + lookup("RvClients", "CUSTNO", custNo, "ADD1"),
                QStringLiteral("             : ")
                    + lookup("RvClients", "CUSTNO", custNo, "ADD2").trimmed() + QLatin1Char(' ')
                    + lookup("RvClients", "CUSTNO", custNo, "TOWN").trimmed(),
            };
            for (int i = 0; i < 4; ++i) {
                customer[i]->caption = texts[i];
                customer[i]->enabled = true;
            }
            return;
        }
        band.height = px(32);
        caption.caption = QStringLiteral("Cash Sale No. : ");
        const QString deliverTo = text(q, "DeliverTo");
        if (!deliverTo.isEmpty()) {
            customer[0]->caption = QStringLiteral("Sold To : ") + deliverTo;
            customer[0]->enabled = true;
            band.height = px(48);
        }
    };

    Band &heading = head.addChild();
    heading.name = QStringLiteral("ChildBand4");
    heading.height = 62;
    // Date and time, branch and till, then the company's PIN and VAT numbers. The column titles
    // follow between two rules, their x positions 0, 80, 120 and 158 matching the detail band.
    label(heading, {0, 0, 30, 11}, QStringLiteral("Date : "));
    heading.addField({30, 0, 70, 11}, q, QStringLiteral("TRANSDATE")).font = font();
    label(heading, {105, 0, 30, 11}, QStringLiteral("Time : "));
    heading.addField({135, 0, Width - 135, 11}, q, QStringLiteral("TRANSTIME")).font = font();
    label(heading, {0, 11, 40, 11}, QStringLiteral("Branch : "));
    expr(heading, {40, 11, 60, 11}, station("BRANCH"));
    label(heading, {105, 11, 45, 11}, QStringLiteral("Till No. : "));
    expr(heading, {150, 11, Width - 150, 11}, station("TILLNO"));
    label(heading, {0, 22, 40, 11}, QStringLiteral("PIN No. : "));
    expr(heading, {40, 22, Width - 40, 11}, company("PINNO"));
    label(heading, {0, 33, 40, 11}, QStringLiteral("VAT No. : "));
    expr(heading, {40, 33, Width - 40, 11}, company("VATNO"));
    heading.addShape({0, 45, Width, 1}, Shape::HorizontalLine);
    label(heading, {0, 48, 80, 11}, QStringLiteral("Item"), font(8, true));
    label(heading, {80, 48, 40, 11}, QStringLiteral("Qty"), font(8, true)).alignment
        = Qt::AlignRight;
    label(heading, {120, 48, 38, 11}, QStringLiteral("Price"), font(8, true)).alignment
        = Qt::AlignRight;
    label(heading, {158, 48, Width - 158, 11}, QStringLiteral("Total"), font(8, true)).alignment
        = Qt::AlignRight;
    heading.addShape({0, 60, Width, 1}, Shape::HorizontalLine);
}

void TfmReceiptRpt::buildLines()
{
    db::DataSet &q = Query1;
    Band &detail = QuickRep1.band(BandType::Detail);
    detail.name = QStringLiteral("DetailBand1");
    detail.height = 24;
    // The first row holds the product name with the VAT code in its last 14 px; the second row
    // holds the code, quantity, unit price and line total.
    detail.addField({0, 0, Width - 14, 12}, q, QStringLiteral("PROD_NAME")).font = font();
    DataText &vatCode = detail.addField({Width - 14, 0, 14, 12}, q, QStringLiteral("VAT_CODE"));
    vatCode.font = font();
    vatCode.alignment = Qt::AlignRight;
    detail.addField({0, 12, 80, 12}, q, QStringLiteral("PROD_CODE")).font = font();
    DataText &qty = detail.addField(
        {80, 12, 40, 12}, q, QStringLiteral("QUANTITY"), QStringLiteral("###,##0.00"));
    qty.font = font();
    qty.alignment = Qt::AlignRight;
    expr(
        detail, {120, 12, 38, 12}, [&q] { return number(q, "UNIT_PRICE"); }, Amount,
        Qt::AlignRight)
        .name
        = QStringLiteral("lblPrice");
    // The line total shows AmountExcl as read, whereas the VAT table uses AmountExcl minus
    // AmountDisc.
    expr(
        detail, {158, 12, Width - 158, 12}, [&q] { return number(q, "AmountExcl"); }, Amount,
        Qt::AlignRight)
        .name
        = QStringLiteral("lblTotal");
    // Adds each line to the VAT slots. An empty code goes to slot 4 (E), and a single letter A to
    // E goes to its own slot. Any other code, such as lowercase or two letters, goes to no slot.
    // For example, code "B" with AmountExcl 100, AmountDisc 10 and AmountVAT 14.40 adds 90 to
    // m_net[1] and 14.40 to m_vat[1].
    detail.beforePrint = [this, &q](Band &, bool &) {
        const QString code = text(q, "VAT_CODE");
        const int i = code.isEmpty() ? 4 : QStringLiteral("ABCDE").indexOf(code);
        // The size test matters because indexOf also finds longer codes: "AB" would give 0 and
        // land in A.
        if (code.size() <= 1 && i >= 0) {
            m_vat[i] += number(q, "AmountVAT");
            m_net[i] += number(q, "AmountExcl") - number(q, "AmountDisc");
        }
        // m_serialText is replaced only on serialised lines. The serial band tests the flag again,
        // so an earlier line's text never shows under an unserialised line.
        const db::Field *serialised = q.findField(u"Serialised");
        if (serialised && serialised->asBoolean())
            m_serialText = text(q, "ITEM_MEMO").trimmed();
    };

    Band &serial = detail.addChild();
    serial.name = QStringLiteral("ChildBand5");
    serial.height = 12;
    expr(serial, {0, 0, Width, 12},
        [this] { return QStringLiteral("Srn: ") + m_serialText.trimmed(); });
    serial.beforePrint = [this, &q](Band &, bool &print) {
        const db::Field *serialised = q.findField(u"Serialised");
        print = serialised && serialised->asBoolean() && !m_serialText.isEmpty();
    };

    Band &memo = detail.addChild();
    memo.name = QStringLiteral("ChildBand6");
    memo.enabled = false; // the line memo never prints on the receipt
    memo.height = 12;
    RichText &memoText = memo.addRichText({0, 0, Width, 12});
    memoText.dataSet = &q;
    memoText.fieldName = QStringLiteral("ITEM_MEMO");
    memoText.font = font();
    memo.beforePrint = [](Band &, bool &print) { print = false; };
}

// int() truncates the stored PAYTYPE. Types 1, 2 and 4 are worded with CHEQUENO as their number.
// Type 3 takes the card's description from RvCCards, keyed by Query2's CARD. Any other value,
// credit type 5 included, prints Account with the customer's name.
QString TfmReceiptRpt::paymentText() const
{
    const db::DataSet &q = Query1;
    switch (int(number(q, "PAYTYPE"))) {
    case 1:
        return QStringLiteral("Cash");
    case 2:
        return QStringLiteral("Cheque - ") + text(q, "CHEQUENO");
    case 3:
        return lookup("RvCCards", "CODE", text(Query2, "CARD"), "DESCRIPTION")
            + QStringLiteral(" - No. : ") + text(q, "CHEQUENO");
    case 4:
        return QStringLiteral("Voucher - ") + text(q, "CHEQUENO");
    default:
        return QStringLiteral("Account - ")
            + lookup("RvClients", "CUSTNO", text(q, "CUSTNO"), "CUSTNAME");
    }
}

void TfmReceiptRpt::buildTotals()
{
    db::DataSet &q = Query1;
    Band &sub = QuickRep1.band(BandType::Summary);
    sub.name = QStringLiteral("SummaryBand1");
    sub.height = 24;
    label(sub, {60, 0, 80, 12}, QStringLiteral("Sub Total :"));
    label(sub, {60, 12, 80, 12}, QStringLiteral("Discount :"));
    expr(
        sub, {140, 12, Width - 140, 12}, [this] { return m_discount; }, Money, Qt::AlignRight);
    // The sub-total band prints only while m_discount is above zero.
    sub.beforePrint = [this](Band &, bool &print) { print = m_discount > 0; };

    Band &totals = sub.addChild();
    totals.name = QStringLiteral("ChildBand7");
    totals.height = 40;
    totals.addShape({100, 0, Width - 100, 1}, Shape::HorizontalLine);
    label(totals, {0, 2, 110, 12}, QStringLiteral("Total Amount Due :"), font(8, true)).alignment
        = Qt::AlignRight;
    expr(
        totals, {110, 2, Width - 110, 12}, [&q] { return number(q, "TRANSNET"); }, Money,
        Qt::AlignRight)
        .font
        = font(8, true);
    label(totals, {0, 14, 110, 12}, QStringLiteral("Amount Tendered :")).alignment
        = Qt::AlignRight;
    expr(
        totals, {110, 14, Width - 110, 12}, [&q] { return number(q, "AMOUNTPAID"); }, Money,
        Qt::AlignRight);
    label(totals, {0, 26, 110, 12}, QStringLiteral("Change :")).alignment = Qt::AlignRight;
    // Change is tendered minus due only when something was tendered. Paid 100.00 on a net of 87.50
    // shows 12.50; paid 0 shows 0.00 rather than -87.50.
    expr(
        totals, {110, 26, Width - 110, 12},
        [&q] {
            const double paid = number(q, "AMOUNTPAID");
            return paid > 0 ? paid - number(q, "TRANSNET") : 0.0;
        },
        Money, Qt::AlignRight);

    // The five VAT slots summed at print time. The VAT heading and the VAT total row print only
    // when this sum is not zero within half a cent.
    auto totalVat = [this] { return m_vat[0] + m_vat[1] + m_vat[2] + m_vat[3] + m_vat[4]; };
    Band &vatHead = sub.addChild();
    vatHead.name = QStringLiteral("ChildBand8");
    vatHead.height = 14;
    vatHead.addShape({0, 0, Width, 1}, Shape::HorizontalLine);
    label(vatHead, {0, 2, 40, 11}, QStringLiteral("Code"), font(8, true));
    label(vatHead, {40, 2, 55, 11}, QStringLiteral("Gross"), font(8, true)).alignment
        = Qt::AlignRight;
    label(vatHead, {95, 2, 45, 11}, QStringLiteral("Vat"), font(8, true)).alignment
        = Qt::AlignRight;
    label(vatHead, {140, 2, Width - 140, 11}, QStringLiteral("Total"), font(8, true)).alignment
        = Qt::AlignRight;
    vatHead.beforePrint = [totalVat](Band &, bool &print) { print = !isZero(totalVat()); };

    // Rows A to D are labelled with the company's VATA to VATD rates; E has no rate field and
    // prints "E-".
    const char *rates[] = {"VATA", "VATB", "VATC", "VATD"};
    for (int i = 0; i < 5; ++i) {
        Band &row = sub.addChild();
        row.name = QStringLiteral("ChildVat%1").arg(QChar(u'A' + i));
        row.height = 12;
        if (i < 4) {
            const char *rate = rates[i];
            expr(row, {0, 0, 40, 12}, [i, rate] {
                return QString(QChar(u'A' + i)) + QStringLiteral(" - ")
                    + ui::formatFloat(company(rate)().toDouble(), {}) + QLatin1Char('%');
            });
        } else {
            expr(row, {0, 0, 40, 12}, [] { return QStringLiteral("E-"); });
        }
        expr(
            row, {40, 0, 55, 12}, [this, i] { return m_net[i]; }, Amount, Qt::AlignRight);
        expr(
            row, {95, 0, 45, 12}, [this, i] { return m_vat[i]; }, Amount, Qt::AlignRight);
        expr(
            row, {140, 0, Width - 140, 12}, [this, i] { return m_net[i] + m_vat[i]; }, Amount,
            Qt::AlignRight);
        row.beforePrint = [this, i](Band &, bool &print) {
            // Rows A to D show when their VAT is not zero, row E when its net is not, so an E line
            // with no VAT still gets its row.
            print = i < 4 ? !isZero(m_vat[i]) : !isZero(m_net[4]);
        };
    }

    Band &vatTotal = sub.addChild();
    vatTotal.name = QStringLiteral("ChildBand9");
    vatTotal.height = 14;
    vatTotal.addShape({0, 0, Width, 1}, Shape::HorizontalLine);
    // Column sums of the five slots: net after discount, VAT, and both together; this row has no
    // code caption.
    expr(
        vatTotal, {40, 2, 55, 11},
        [this] { return m_net[0] + m_net[1] + m_net[2] + m_net[3] + m_net[4]; }, Amount,
        Qt::AlignRight);
    expr(vatTotal, {95, 2, 45, 11}, totalVat, Amount, Qt::AlignRight);
    expr(
        vatTotal, {140, 2, Width - 140, 11},
        [this, totalVat] {
            return m_net[0] + m_net[1] + m_net[2] + m_net[3] + m_net[4] + totalVat();
        },
        Amount, Qt::AlignRight);
    vatTotal.beforePrint = [totalVat](Band &, bool &print) { print = !isZero(totalVat()); };

    Band &payment = sub.addChild();
    payment.name = QStringLiteral("ChildBand10");
    payment.height = 40;
    payment.addShape({0, 0, Width, 1}, Shape::HorizontalLine);
    // The attendant is NAME from the outer-joined RvUsers row, so a cashier with no user row
    // prints an empty name.
    expr(payment, {0, 3, Width, 12},
        [&q] { return QStringLiteral("Attendant : ") + text(q, "NAME"); });
    expr(payment, {0, 15, Width, 12},
        [this] { return QStringLiteral("Paid by : ") + paymentText(); });
    label(payment, {0, 27, 15, 12}, QStringLiteral("S#"));
    // The shift number, from the sale row, beside the "S#" caption.
    payment.addField({15, 27, 60, 12}, q, QStringLiteral("SHIFTNO")).font = font();

    // Up to four footer messages from the company row. Each band is named after its field and is
    // skipped when that field is empty.
    const char *messages[] = {"MSG1", "MSG2", "MSG3", "MSG4"};
    for (const char *m : messages) {
        Band &row = sub.addChild();
        row.name = QLatin1String(m);
        row.height = 12;
        expr(row, {0, 0, Width, 12}, company(m), {}, Qt::AlignHCenter);
        row.beforePrint = [m](Band &, bool &print) { print = !company(m)().toString().isEmpty(); };
    }
}
