/*
 * Turns one sale into the lines of a printed receipt and sends them to the receipt printer. A sale
 * is read either from the shared query QSales or from a ReceiptSale snapshot taken by
 * ReadPostedSale. Composer lays out the header, items, totals, VAT analysis, payment and footer in
 * that fixed order, in 30 or 40 columns, or as a fiscal variant. The lines then go either to a raw
 * spooler job (SpoolerJob) or to a text target, and a paper cut follows. A failure is shown to the
 * cashier with gFailureNote appended. A posted receipt that did not reach its printer is held in
 * gPendingReceipt and tried once more by RetryPendingReceipt.
 */
#include "pos/ReceiptPrinting.h"

#include "data/Data.h"
#include "data/Invoice2.h"
#include "data/PosDevices.h"
#include "data/Querys.h"
#include "data/RAWPrinter.h"
#include "data/Routines.h"
#include "data/TextWriter.h"
#include "data/VarGlobal.h"
#include "platform/db/Error.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbFormat.h"
#include "pos/VendraMain.h"

#include <QScopedValueRollback>

#include <cmath>
#include <optional>

namespace {

using textout::codes;
using textout::column;
using textout::fixed;
using textout::grouped;
using textout::padded;

// Half a cent: amounts closer to 0 than this count as 0.
constexpr double HalfCent = 0.005;

bool isZero(double amount)
{
    // For example 0.004 counts as zero, but 0.005 and -0.005 do not, because the comparison is
    // strict.
    return std::fabs(amount) < HalfCent;
}

db::Query &saleQuery()
{
    // Also used on its own as a check that both data modules exist before station settings are
    // read.
    if (!dmQuery || !dmRivex)
        throw db::Error(QStringLiteral("The data modules are not open"));
    return dmQuery->QSales;
}

// Closes the sale query however the receipt ends.
struct CloseSaleQuery
{
    ~CloseSaleQuery()
    {
        // Runs on return and on a thrown exception alike, so QSales is closed even when reading or
        // composing fails.
        if (dmQuery)
            dmQuery->QSales.close();
    }
};

QString str(const db::DataSet &ds, const char *field)
{
    return ds.fieldByName(QString::fromLatin1(field))->asString();
}

double num(const db::DataSet &ds, const char *field)
{
    return ds.fieldByName(QString::fromLatin1(field))->asFloat();
}

// A value of the row of `table` whose `key` field holds `value`; empty when there is none. Read
// on its own, so that no filter or position of the shared table component can change it.
QString lookup(const char *table, const char *key, const QString &value, const char *result)
{
    db::Query q(&dmRivex->dbRivex);
    // Only the value is bound as a parameter; the table, key and result names are put into the SQL
    // text, and every call in this file passes literal names.
    q.setSql(QStringLiteral("Select %1 From %2 Where %3 = :key")
                 .arg(QLatin1String(result), QLatin1String(table), QLatin1String(key)));
    q.setParam(QStringLiteral("key"), value);
    q.open();
    // With several matching rows, the first row's value is returned.
    return q.isEmpty() ? QString() : q.fields().front()->asString();
}

// A number in fixed notation the old way: rounded to `precision` significant digits but to no
// more than `digits` decimals, written with `digits` decimals; a number with more whole digits
// than the precision is written in scientific notation.
QString fixedNotation(double value, int precision, int digits)
{
    const double magnitude = std::fabs(value);
    // The count of whole digits: 123.4 gives floor(2.09) + 1 = 3, and any magnitude below 1 gives
    // 0.
    const int whole = magnitude < 1 ? 0 : int(std::floor(std::log10(magnitude))) + 1;
    // With precision 2, the value 160 has 3 whole digits, so QString::number gives "1.6E+02", and
    // the exponent is rewritten to three digits as "1.6E+002".
    if (whole > precision) {
        const QString mantissa = QString::number(value, 'E', precision - 1);
        const qsizetype e = mantissa.indexOf(u'E');
        const int exponent = mantissa.mid(e + 1).toInt();
        return mantissa.left(e) + (exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+"))
            + QString::number(std::abs(exponent)).rightJustified(3, u'0');
    }
    // For 16 with precision 4 and digits 2, whole is 2 and decimals is min(2, 2) = 2, giving the
    // pattern "0.00". For 1234.5 with the same arguments, decimals is 0, so the pattern is "0" and
    // ".00" is appended.
    const int decimals = std::min(digits, precision - whole);
    QString out = ui::formatFloat(value,
        decimals > 0 ? QStringLiteral("0.") + QString(decimals, u'0') : QStringLiteral("0"));
    // The decimals beyond the precision print as zeros.
    if (digits > decimals)
        out += (decimals == 0 ? QStringLiteral(".") : QString())
            + QString(digits - decimals, u'0');
    return out;
}

// Footer messages: centred by the message's length, one blank before them.
QString centred(const QString &message, int width)
{
    // With width 30, a 10-character message gets n = (30 - 10) / 2 = 10 leading spaces plus the
    // extra blank. A message longer than the width gives a negative half, which is clamped to 0.
    const int n = std::max(0, int(width - message.size()) / 2);
    return QString(n, u' ') + u' ' + padded(message, n);
}

// The serial numbers of a line: one number, or a range "first To last".
QString serialText(const db::DataSet &q)
{
    const db::Field *from = q.fieldByName(u"Serialno");
    if (from->isNull())
        return {};
    const double first = from->asFloat();
    const double last = num(q, "ToSerialno");
    const QString text = ui::formatFloat(first, {});
    // The range form is used only when the last number is greater than the first; an equal or
    // smaller ToSerialno prints just the first number.
    return last > first ? text + QStringLiteral(" To ") + ui::formatFloat(last, {}) : text;
}

// VAT and net amounts of the lines per VAT code A to E.
struct VatAnalysis
{
    double vat[5] = {};
    double net[5] = {};

    void add(const QString &code, double lineVat, double lineNet)
    {
        // A line without a code counts as exempt (E); an unknown code counts nowhere.
        const QString c = code.isEmpty() ? QStringLiteral("E") : code;
        const int i = QStringLiteral("ABCDE").indexOf(c);
        // The length check is needed because indexOf also finds longer strings: "BC" would match
        // at index 1. With it, "A" maps to 0, an empty code to 4 (E), and "F" or "AB" are dropped.
        if (c.size() != 1 || i < 0)
            return;
        vat[i] += lineVat;
        net[i] += lineNet;
    }
    double totalVat() const { return vat[0] + vat[1] + vat[2] + vat[3] + vat[4]; }
    double totalNet() const { return net[0] + net[1] + net[2] + net[3] + net[4]; }
};

// The rate label of a VAT code: "A-16%", "B-16.00%".
QString rateLabel(int code)
{
    const char *fields[] = {"VATA", "VATB", "VATC", "VATD", "VATE"};
    // Read from the current row of taSystemId at the time the sale is read.
    const double rate
        = dmRivex->taSystemId.fieldByName(QString::fromLatin1(fields[code]))->asFloat();
    const QString text = code == 0 ? fixedNotation(rate, 2, 0) : fixedNotation(rate, 4, 2);
    return QString(QChar(u'A' + code)) + u'-' + text + u'%';
}

// The receipt's values of the sale the rows of `q` hold (the receipt query's rows: the header's
// fields on each, one row per line), with the names the receipt prints beside them.
ReceiptSale readSale(db::DataSet &q)
{
    ReceiptSale s;
    // Every row carries the header fields, so the header is read from the first row.
    q.first();
    s.type = str(q, "TRANSTYPE");
    s.number = str(q, "TRANSNO");
    s.lineNo = q.fieldByName(u"LINENO")->value();
    const db::Field *time = q.fieldByName(u"TRANSTIME");
    s.time = ui::formatValue(*time);
    s.date = q.fieldByName(u"TRANSDATE")->asDate();
    s.custNo = str(q, "CUSTNO");
    s.payType = int(q.fieldByName(u"PAYTYPE")->asInteger());
    s.net = num(q, "TRANSNET");
    s.paid = num(q, "AMOUNTPAID");
    s.chequeNo = str(q, "CHEQUENO");
    s.cardNo = str(q, "CardNo");
    s.drawer = str(q, "Drawer");
    s.deliverTo = str(q, "DeliverTo");
    s.salesPerson = str(q, "SALESPERSON");
    s.till = str(q, "Tillno");
    s.shiftNo = q.fieldByName(u"SHIFTNO")->asInteger();
    // The loop starts at the first row again, so that row is also the first line.
    for (; !q.eof(); q.next()) {
        ReceiptSale::Line line;
        line.name = str(q, "PROD_NAME");
        line.code = str(q, "PROD_CODE");
        line.vatCode = str(q, "VAT_CODE");
        line.quantity = num(q, "QUANTITY");
        line.incl = num(q, "AmountIncl");
        line.excl = num(q, "AmountExcl");
        line.disc = num(q, "AmountDisc");
        line.vat = num(q, "AmountVAT");
        line.discPercent = num(q, "DISC");
        line.unitPrice = num(q, "UNIT_PRICE");
        line.vatPercent = num(q, "VAT");
        line.serials = serialText(q).trimmed();
        line.serialised = q.fieldByName(u"Serialised")->asBoolean();
        s.lines.push_back(std::move(line));
    }
    // Client details are looked up only for pay type 5, and card names only for type 3. For other
    // types these fields stay empty, which is what the payment block's default case prints.
    if (s.payType == 5) {
        s.clientName = lookup("RvClients", "CUSTNO", s.custNo, "CUSTNAME");
        s.clientAddress1 = lookup("RvClients", "CUSTNO", s.custNo, "ADD1");
        s.clientAddress2 = lookup("RvClients", "CUSTNO", s.custNo, "ADD2");
        s.clientTown = lookup("RvClients", "CUSTNO", s.custNo, "TOWN");
        // The account code printed is the one found in RvClients, so an unknown customer prints an
        // empty code.
        s.clientCode = lookup("RvClients", "CUSTNO", s.custNo, "CUSTNO");
    }
    if (s.payType == 3) {
        // The card of this sale's own payment details; none found gives an empty name.
        const QString card = lookup("RvPayDetails", "TRANSNO", s.number, "CARD");
        s.cardName = lookup("RvCCards", "CODE", card, "DESCRIPTION");
    }
    for (int i = 0; i < 5; ++i)
        s.rateLabels[i] = rateLabel(i);
    return s;
}

class Composer
{
public:
    explicit Composer(ReceiptLayout layout, bool fiscal = false)
        : m_layout(layout)
        , m_wide(layout == ReceiptLayout::Spooler40 || layout == ReceiptLayout::Text40)
        , m_width(m_wide ? 40 : 30)
        , m_fiscal(fiscal)
    { }

    // The fiscal receipt: the 30-column text receipt without the company block and without
    // the printer's size, feed and reset codes, with each sold line's item sale.
    FiscalReceiptText composeFiscal(const ReceiptSale &s)
    {
        FiscalReceiptText out;
        // compose must run first: it fills m_items and m_vat, which are read in the next lines.
        out.text = compose(s);
        out.items = std::move(m_items);
        for (int i = 0; i < 5; ++i)
            out.netSums[i] = m_vat.net[i];
        // The total is the sale's TRANSNET, not a sum of the lines.
        out.total = s.net;
        out.paid = s.paid;
        out.payType = s.payType;
        return out;
    }

    ReceiptText compose(const ReceiptSale &s)
    {
        header(s);
        items(s.lines);
        totals(s);
        vatAnalysis(s);
        payment(s);
        footer();
        // The type and number travel with the lines so the text path can name its file after them.
        return {s.type, s.number, m_lines};
    }

private:
    void add(const QString &line) { m_lines << line; }
    QString rule() const { return QString(m_width, u'-'); }
    QString amountLine(const QString &caption, double amount) const
    {
        // The widths add up to the line width: 26 + 1 + 13 = 40 wide, and 18 + 1 + 11 = 30 narrow.
        return m_wide ? caption.rightJustified(26) + u' ' + grouped(amount, 13, 2)
                      : caption.rightJustified(18) + u' ' + grouped(amount, 11, 2);
    }

    void header(const ReceiptSale &s)
    {
        // In fiscal mode the codes are empty strings, so the same header lines serve both modes.
        const QString big = m_fiscal ? QString() : codes({0x1d, 0x21, 0x02});
        const QString normal = m_fiscal ? QString() : codes({0x1d, 0x21, 0x00});
        const ReceiptHeader &h = dmRivex->Station.header;
        if (!m_fiscal) {
            add(codes({0x1b, 0x21, 0x00}));
            add(big + h.company.trimmed() + normal);
            add(h.address1.trimmed());
            add(h.address2.trimmed());
            add(gCompanyAddress3);
            add(QStringLiteral("Tel.: ") + h.phone.trimmed());
            add(QStringLiteral("Fax : ") + h.fax.trimmed());
            add(QStringLiteral("Email : ") + h.email.trimmed());
        }
        if (!h.stationName.isEmpty()) {
            add(big + h.stationName.trimmed() + normal);
            // The station phone line is left out only in the Spooler40 layout.
            if (m_layout != ReceiptLayout::Spooler40)
                add(codes({0x1b, 0x0f}) + QStringLiteral("Tel. : ") + h.stationPhone);
        }
        if (gReceiptMode == 1)
            add(big + QStringLiteral("* * R E P R I N T * *") + normal);

        // Account sales print the invoice and client block in place of the sale-number line.
        if (s.payType == 5) {
            add(QStringLiteral("Invoice No. : ") + s.number);
            add(QStringLiteral("Account Code : ") + s.clientCode.trimmed());
            add(QStringLiteral("        Name : ") + s.clientName.trimmed());
            add(QStringLiteral("     Address : ") + s.clientAddress1.trimmed());
            add(QStringLiteral("             : ") + s.clientAddress2.trimmed() + u' '
                + s.clientTown.trimmed());
        } else {
            add((s.type == QLatin1String("CRN") ? QStringLiteral("Credit Note No. : ")
                                                : QStringLiteral("Cash Sale No. : "))
                + s.number);
            if (!s.deliverTo.isEmpty())
                add(QStringLiteral("Sold To : ") + s.deliverTo);
        }
        // A sales person of "0000" is not printed, and only Spooler40 prints the sales person at
        // all.
        if (m_layout == ReceiptLayout::Spooler40 && s.salesPerson != QLatin1String("0000")) {
            add(QStringLiteral("Sales Person : ") + s.salesPerson);
            add(QString());
        }
        // A sale without a valid date prints "Date : " with nothing after it.
        const QString date = s.date.isValid()
            ? ui::formatDateTime(s.date.startOfDay(), QStringLiteral("dd/mm/yyyy"))
            : QString();
        // The wide layout puts branch and till, and PIN and VAT number, on shared lines; the
        // narrow one gives PIN and VAT a line each.
        if (m_wide) {
            add(QStringLiteral("Date : ") + date + QStringLiteral("     Time : ") + s.time);
            add(QStringLiteral("Branch  : ") + padded(h.branch, 13) + QStringLiteral("Till No.: ")
                + dmRivex->Station.tillNo);
            add(QStringLiteral("PIN No. : ") + padded(h.pinNo.trimmed(), 13)
                + QStringLiteral("VAT No.: ") + padded(h.vatNo, 10));
        } else {
            add(QStringLiteral("Date : ") + date + u' ' + s.time.trimmed());
            add(QStringLiteral("Branch  : ") + padded(h.branch, 4) + QStringLiteral(" Till No.: ")
                + dmRivex->Station.tillNo);
            add(QStringLiteral("PIN No. : ") + padded(h.pinNo.trimmed(), 13));
            add(QStringLiteral("VAT No.: ") + padded(h.vatNo, 10));
        }
        add(rule());
        add(m_wide ? QStringLiteral("Item           Qty      Price      Total")
                   : QStringLiteral("Item           Qty       Total"));
        add(rule());
    }

    void items(const std::vector<ReceiptSale::Line> &lines)
    {
        for (const ReceiptSale::Line &line : lines) {
            const QString name = line.name.trimmed();
            const QString code = column(line.code.trimmed(), 10);
            const QString &vatCode = line.vatCode;
            const double quantity = line.quantity;
            const double incl = line.incl;
            if (m_fiscal) {
                // A line of quantity 0 hands a unit price of 0 rather than dividing by 0.
                const double net = line.excl - line.disc;
                // The index is taken before the name line is added, so it points at this item's
                // name line in the text. The unit price is net of discount: excl 100, disc 10 and
                // quantity 3 give 30.
                m_items.push_back({int(m_lines.size()), code, column(name, 30),
                    quantity == 0 ? 0 : net / quantity, quantity, line.vatPercent});
            }
            if (m_wide) {
                add(padded(column(name, 36), 37) + u' ' + vatCode.rightJustified(2));
                // A line of quantity 0 shows a unit price of 0 rather than dividing by 0.
                const double each = quantity == 0 ? 0 : incl / quantity;
                add(padded(code, 10) + u' ' + fixed(quantity, 7, 2) + u' ' + grouped(each, 10, 2)
                    + u' ' + grouped(incl, 10, 2));
            } else {
                add(column(name, 30) + u' ' + vatCode.rightJustified(1));
                double amount = incl;
                // Spooler30 prints an amount worked out again from the unit price and the discount
                // percent instead of AmountIncl. For example, quantity 2, unit price 50 and DISC
                // 10 give 2 × 50 × 0.9 = 90; a DISC of 0 or less uses factor 1.
                if (m_layout == ReceiptLayout::Spooler30) {
                    const double disc = line.discPercent;
                    const double factor = disc > 0 ? (100 - disc) / 100 : 1;
                    amount = quantity * line.unitPrice * factor;
                }
                add(padded(code, 10) + u' ' + fixed(quantity, 8, 2) + u' '
                    + grouped(amount, 10, 2));
            }
            if (line.serialised && !line.serials.isEmpty())
                add(QStringLiteral("Srn: ") + line.serials);
            // The VAT analysis uses the same net as the fiscal items: excl minus disc.
            m_vat.add(vatCode, line.vat, line.excl - line.disc);
        }
    }

    void totals(const ReceiptSale &s)
    {
        add(QStringLiteral("-------------").rightJustified(m_width));
        add(amountLine(
            m_wide ? QStringLiteral("Total Amount Due : ") : QStringLiteral("   Amount Due : "),
            s.net));
        add(QStringLiteral("=============").rightJustified(m_width));
        add(u'(' + AmountInWords(QStringLiteral("Shillings"), QStringLiteral("Cents"), s.net)
            + u')');
        // Amount Tendered is printed for cash, card and voucher, and Change only for cash: paid
        // 1000 against net 850 prints 150.00.
        if (s.payType == 1 || s.payType == 3 || s.payType == 4)
            add(amountLine(m_wide ? QStringLiteral(" Amount Tendered : ")
                                  : QStringLiteral("Amount Tendered : "),
                s.paid));
        if (s.payType == 1)
            add(amountLine(QStringLiteral("   Change : "), s.paid - s.net));
    }

    QString vatRow(const QString &label, double net, double vat) const
    {
        // The widths make 5+1+11+1+9+1+12 = 40 wide and 5+1+11+1+12 = 30 narrow; only the wide
        // layout has a total column.
        return m_wide ? column(label, 5) + u' ' + grouped(net, 11, 2) + u' ' + grouped(vat, 9, 2)
                + u' ' + grouped(net + vat, 12, 2)
                      : column(label, 5) + u' ' + grouped(net, 11, 2) + u' ' + grouped(vat, 12, 2);
    }

    void vatAnalysis(const ReceiptSale &s)
    {
        // A sale without VAT has no analysis at all, not even its exempt row.
        if (isZero(m_vat.totalVat()))
            return;
        add(rule());
        add(m_wide ? QStringLiteral("Code        Gross       Vat        Total")
                   : QStringLiteral("Code        Gross          Vat"));
        add(rule());
        // Codes A to D are listed only when their VAT is not zero. E is checked on its net
        // instead, since exempt lines carry no VAT.
        for (int i = 0; i < 4; ++i)
            if (!isZero(m_vat.vat[i]))
                add(vatRow(s.rateLabels[i], m_vat.net[i], m_vat.vat[i]));
        if (!isZero(m_vat.net[4]))
            add(vatRow(s.rateLabels[4], m_vat.net[4], m_vat.vat[4]));
        add(rule());
        add(vatRow(QStringLiteral("Total : "), m_vat.totalNet(), m_vat.totalVat()));
        add(rule());
    }

    void payment(const ReceiptSale &s)
    {
        // The attendant is the user logged in now (gUserName), not a field of the sale.
        add(QStringLiteral("Attendant : ") + gUserName);
        QString text;
        switch (s.payType) {
        case 1:
            text = QStringLiteral("Cash");
            break;
        case 2:
            text = QStringLiteral("Cheque - ") + s.chequeNo.trimmed();
            break;
        case 3:
            add(QStringLiteral("Card No : ") + s.cardNo);
            add(QStringLiteral("Authority No : ") + s.drawer);
            text = s.cardName;
            break;
        case 4:
            text = QStringLiteral("Voucher - ") + s.chequeNo.trimmed();
            break;
        // Pay type 5 and any type other than 1 to 4 print as an account sale with name and
        // signature lines. The client name is empty unless the type is 5.
        default:
            text = QStringLiteral("Account - ") + s.clientName.trimmed();
            add(QString());
            add(m_wide ? QStringLiteral("Name :___________________________________")
                       : QStringLiteral("Name :__________________________"));
            add(QString());
            add(m_wide ? QStringLiteral("Signature :______________________________")
                       : QStringLiteral("Signature :_____________________"));
            break;
        }
        add((s.payType == 5 ? QStringLiteral("Charged To : ") : QStringLiteral("Paid by : "))
            + text);
        add(QStringLiteral("S#") + column(s.till, 2)
            + (m_layout == ReceiptLayout::Spooler40 ? QStringLiteral(" ") : QStringLiteral("  "))
            + padded(QString::number(s.shiftNo), 10));
        add(rule());
    }

    void footer()
    {
        const StationSettings &station = dmRivex->Station;
        for (const QString &m : station.header.messages) {
            const QString message = m.trimmed();
            // Blank messages are skipped.
            if (!message.isEmpty())
                add(centred(message, m_width));
        }
        // The fiscal text ends with the messages, with no feed lines or printer codes.
        if (m_fiscal)
            return;
        m_lines << textout::feedLines(station.printing.feedLines);
        add(codes({0x1b, 0x40}));
        if (m_layout == ReceiptLayout::Text30)
            add(codes({0x1b, 0x40}));
        add(codes({0x1b, 0x21}));
        if (!m_wide)
            add(codes({0x1b, 0x4a, 0x0f}));
    }

    ReceiptLayout m_layout;
    bool m_wide;
    int m_width;
    bool m_fiscal;
    std::vector<FiscalItem> m_items;
    VatAnalysis m_vat;
    QStringList m_lines;
};

// What the cashier is told after a receipt's failure, when the caller has more to say.
QString gFailureNote;

void tell(const QString &what, const QString &reason)
{
    ui::dialogs().showMessage(
        QStringLiteral("%1 was not printed: %2").arg(what, reason) + gFailureNote);
}

// One raw job on the receipt printer. The first refusal is kept; the job is then abandoned.
class SpoolerJob
{
public:
    SpoolerJob()
    {
        m_printer.DocumentTitle = QStringLiteral("POS Printer");
        m_printer.PrinterName = dmRivex->Station.printing.printerName;
    }
    bool begin()
    {
        // A refused BeginDoc records the failure, and end() then aborts the document instead of
        // ending it.
        if (m_printer.BeginDoc())
            return true;
        fail();
        return false;
    }
    void line(const QString &text)
    {
        // After the first failure, writes are skipped, so failure() reports the first refusal.
        if (m_failure.isEmpty() && !m_printer.WriteLine(text))
            fail();
    }
    void formFeed()
    {
        if (m_failure.isEmpty() && !m_printer.FormFeed())
            fail();
    }
    // Releases the job for printing; a job that failed is cancelled instead.
    bool end()
    {
        if (m_failure.isEmpty() && !m_printer.EndDoc())
            fail();
        if (!m_failure.isEmpty())
            m_printer.AbortDoc();
        return m_failure.isEmpty();
    }
    QString failure() const { return m_failure; }

private:
    void fail()
    {
        m_failure = m_printer.LastError();
        // When the printer gives no error text, the reason is made from the printer name, or from
        // its absence.
        if (m_failure.isEmpty())
            m_failure = m_printer.PrinterName.isEmpty()
                ? QStringLiteral("there is no receipt printer")
                : QStringLiteral("printer \"%1\" did not take the receipt")
                      .arg(m_printer.PrinterName);
    }

    TRAWPrinter m_printer;
    QString m_failure;
};

// The cut that ends every print-out, told to the cashier when it cannot be sent.
bool cutPaper(const QString &what)
{
    try {
        // A failed cut is shown as its own message and does not undo the print.
        CutReceiptPaper();
        return true;
    } catch (const std::exception &e) {
        ui::dialogs().showMessage(QStringLiteral("%1 was printed, but the paper was not cut: %2")
                                      .arg(what, QString::fromUtf8(e.what())));
        return false;
    }
}

const QString Receipt = QStringLiteral("The receipt");

// Composes the receipt of the sale held, or of the one QSales holds when none is; a failure is
// told and gives nothing.
std::optional<ReceiptText> composeOrTell(
    ReceiptLayout layout, const ReceiptSale *held, const QString &what)
{
    try {
        // A held sale is composed from its snapshot; without one the receipt is read from QSales.
        return held ? ComposeReceipt(layout, *held) : ComposeReceipt(layout);
    } catch (const std::exception &e) {
        tell(what, QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

// `reached` is told whether the receipt reached its printer, whatever became of the paper cut.
bool printThroughSpooler(ReceiptLayout layout, const ReceiptSale *held = nullptr,
    const QString &what = Receipt, bool *reached = nullptr)
{
    const std::optional<ReceiptText> receipt = composeOrTell(layout, held, what);
    if (!receipt)
        return false;
    SpoolerJob job;
    // The job is ended even when begin failed, so that the failure is reported and the document
    // aborted.
    if (job.begin())
        for (const QString &line : receipt->lines)
            job.line(line);
    if (!job.end()) {
        tell(what, job.failure());
        return false;
    }
    // reached is set as soon as the job ends well, before the cut. So a receipt that printed but
    // was not cut still counts as having reached its printer.
    if (reached)
        *reached = true;
    return cutPaper(what);
}

bool printAsText(ReceiptLayout layout, const ReceiptSale *held = nullptr,
    const QString &what = Receipt, bool *reached = nullptr)
{
    const std::optional<ReceiptText> receipt = composeOrTell(layout, held, what);
    if (!receipt)
        return false;
    try {
        const TextTarget target
            = TextTarget::receiptPrinter(ReceiptFileName(receipt->transType, receipt->transNo));
        WriteTextLines(target, receipt->lines);
    } catch (const std::exception &e) {
        tell(what, QString::fromUtf8(e.what()));
        return false;
    }
    if (reached)
        *reached = true;
    return cutPaper(what);
}

// A receipt that did not reach its printer after its sale was posted: tried once more at the
// cashier's next action.
std::optional<ReceiptSale> gPendingReceipt;

// The held sale's receipt on the station's receipt printer (not the fiscal printer), in the
// layout the station chooses; true when it reached the printer.
bool printHeld(const ReceiptSale &sale, const QString &what, const QString &note)
{
    const bool wide = dmRivex->Station.printing.wide();
    // The rollback restores gFailureNote when printHeld returns or throws.
    const QScopedValueRollback<QString> telling(gFailureNote, note);
    bool reached = false;
    if (dmRivex->Station.printing.fiscalPrinter)
        printAsText(wide ? ReceiptLayout::Text40 : ReceiptLayout::Text30, &sale, what, &reached);
    else
        printThroughSpooler(
            wide ? ReceiptLayout::Spooler40 : ReceiptLayout::Spooler30, &sale, what, &reached);
    // The result ignores the print function's return, so a failed paper cut does not make the
    // receipt pending.
    return reached;
}

} // namespace

QString ReceiptFileName(const QString &transType, const QString &transNo)
{
    // For example type "CRN" and number "42" give "RCTCRN42.txt".
    return QStringLiteral("RCT") + transType + transNo + QStringLiteral(".txt");
}

ReceiptText ComposeReceipt(ReceiptLayout layout)
{
    db::Query &q = saleQuery();
    // Declared after saleQuery so the check throws before anything is opened. QSales is closed on
    // leaving whether it was opened here or was already open, in which case its current parameters
    // are used.
    CloseSaleQuery closing;
    if (!q.active())
        q.open();
    return Composer(layout).compose(readSale(q));
}

ReceiptText ComposeReceipt(ReceiptLayout layout, const ReceiptSale &sale)
{
    // Called only for its check; it throws when a data module is missing.
    saleQuery(); // the station's settings are the data modules'
    return Composer(layout).compose(sale);
}

FiscalReceiptText ComposeFiscalReceipt()
{
    db::Query &q = saleQuery();
    CloseSaleQuery closing;
    if (!q.active())
        q.open();
    // The fiscal receipt uses the Text30 layout whatever the station's width.
    return Composer(ReceiptLayout::Text30, true).composeFiscal(readSale(q));
}

FiscalReceiptText ComposeFiscalReceipt(const ReceiptSale &sale)
{
    saleQuery();
    return Composer(ReceiptLayout::Text30, true).composeFiscal(sale);
}

ReceiptSale ReadPostedSale(
    const QString &transType, const QString &transNo, const QVariant &lineNo)
{
    db::Query &shared = saleQuery();
    // The main connection's own query: inside a posting it sees the rows the posting wrote.
    db::Query q(&dmRivex->dbRivex);
    // It uses the same SQL and parameters as QSales, so the rows have the shape readSale expects.
    q.setSql(shared.sql());
    q.setParam(QStringLiteral("mtransno"), transNo);
    q.setParam(QStringLiteral("mtype"), transType);
    q.setParam(QStringLiteral("mlineno"), lineNo);
    q.open();
    // Throwing here keeps readSale from reading fields of an empty result.
    if (q.isEmpty())
        throw db::Error(QStringLiteral("Sale %1 has no lines to print").arg(transNo));
    return readSale(q);
}

bool ReceiptprintClick()
{
    return printThroughSpooler(ReceiptLayout::Spooler40);
}

bool Receiptprint2Click()
{
    return printThroughSpooler(ReceiptLayout::Spooler30);
}

bool PrintTextReceipt40()
{
    return printAsText(ReceiptLayout::Text40);
}

bool PrintTextReceipt30()
{
    return printAsText(ReceiptLayout::Text30);
}

bool PrintReceiptTestPage()
{
    const QString what = QStringLiteral("The test page");
    const QString name = dmRivex->Station.header.company.trimmed();
    SpoolerJob job;
    if (job.begin()) {
        job.line(codes({0x1d, 0x21, 0x01}) + name + codes({0x1d, 0x21, 0x00}));
        job.line(codes({0x1d, 0x21, 0x02}) + name + codes({0x1d, 0x21, 0x00}));
        job.line(codes({0x1b, 0x12, 0x03}) + name + codes({0x1b, 0x0e, 0x12}));
        // The same sample number in five barcode systems.
        for (int system : {0x02, 0x43, 0x44, 0x45, 0x51})
            job.line(codes({0x1d, 0x6b, system}) + QStringLiteral("750224523908") + codes({0x00}));
        job.formFeed();
        job.line(codes({0x1b, 0x40}));
        job.line(codes({0x1b, 0x21, 0x00}));
        job.line(codes({0x1b, 0x40}));
        job.line(codes({0x1b, 0x21}));
    }
    if (!job.end()) {
        tell(what, job.failure());
        return false;
    }
    return cutPaper(what);
}

void OpenSaleQuery(const QString &transType, const QString &transNo, const QVariant &lineNo)
{
    db::Query &q = saleQuery();
    // The query is closed first so the new parameters take effect on open.
    q.close();
    q.setParam(QStringLiteral("mtransno"), transNo);
    q.setParam(QStringLiteral("mtype"), transType);
    q.setParam(QStringLiteral("mlineno"), lineNo);
    q.open();
}

bool PreviewSaleDocument(const QString &transType, const QString &transNo, const QVariant &lineNo)
{
    try {
        saleQuery(); // both data modules are needed
        if (!fmInvoice2)
            throw db::Error(QStringLiteral("The document form has not been created"));
        db::Table &header = dmRivex->taSales;
        // With a null line number the sale is found by type and number alone.
        const bool found = lineNo.isNull()
            ? header.locate(QStringLiteral("Transtype;Transno"), {transType, transNo})
            : header.locate(
                QStringLiteral("Transtype;Transno;Lineno"), {transType, transNo, lineNo});
        if (!found) {
            tell(Receipt, QStringLiteral("sale %1 cannot be found").arg(transNo));
            return false;
        }
        PrepareDocumentReport(transType);
        // PrepareDocumentReport is expected to fill fmInvoice2's Query1; an inactive or empty
        // query is told as nothing to print.
        if (!fmInvoice2->Query1.active() || fmInvoice2->Query1.isEmpty()) {
            tell(Receipt, QStringLiteral("sale %1 has nothing to print").arg(transNo));
            return false;
        }
        fmInvoice2->QuickRep1.preview(); // no paper cut follows an A4 document
        return true;
    } catch (const std::exception &e) {
        tell(Receipt, QString::fromUtf8(e.what()));
        return false;
    }
}

bool PrintOpenSaleReceipt()
{
    try {
        saleQuery(); // both data modules are needed
        const bool wide = dmRivex->Station.printing.wide();
        // Fiscal-printer stations print text to a file target, the others go through the spooler;
        // the station's width picks 40 or 30 columns.
        if (dmRivex->Station.printing.fiscalPrinter)
            return wide ? PrintTextReceipt40() : PrintTextReceipt30();
        return wide ? ReceiptprintClick() : Receiptprint2Click();
    } catch (const std::exception &e) {
        tell(Receipt, QString::fromUtf8(e.what()));
        return false;
    }
}

bool PrintPosReceipt(const QString &lastTransType, const QString &lastTransNo,
    const QVariant &lastLineNo, const std::function<void()> &fiscalReceipt)
{
    // With receipts turned off there is nothing to do, which counts as success.
    if (!dmRivex->Station.printing.receipts)
        return true;
    if (!dmRivex->Station.printing.autoPrint)
        return PreviewSaleDocument(lastTransType, lastTransNo, lastLineNo);
    try {
        // Declared before QSales is opened, so QSales is closed on every exit, including a throw.
        CloseSaleQuery closing;
        OpenSaleQuery(lastTransType, lastTransNo, lastLineNo);
        if (saleQuery().isEmpty()) {
            tell(Receipt, QStringLiteral("sale %1 cannot be found").arg(lastTransNo));
            return false;
        }
        const bool wide = dmRivex->Station.printing.wide();
        // A wide station with a fiscal printer falls through to the text receipt on the receipt
        // printer.
        if (dmRivex->Station.printing.fiscalPrinter && !wide) {
            if (!fiscalReceipt) {
                tell(Receipt, QStringLiteral("the fiscal printer is not available"));
                return false;
            }
            fiscalReceipt();
            // The callback returns nothing, so this path always reports success once it is called.
            return true;
        }
        return PrintOpenSaleReceipt();
    } catch (const std::exception &e) {
        tell(Receipt, QString::fromUtf8(e.what()));
        return false;
    }
}

bool PrintPostedReceipt(
    const ReceiptSale &sale, const std::function<bool(const ReceiptSale &)> &fiscalReceipt)
{
    // Any older pending receipt is dropped first, so only the latest posted sale can be pending.
    gPendingReceipt.reset();
    if (!dmRivex->Station.printing.receipts)
        return true;
    if (!dmRivex->Station.printing.autoPrint)
        return PreviewSaleDocument(sale.type, sale.number, sale.lineNo);
    try {
        saleQuery(); // both data modules are needed
        const bool wide = dmRivex->Station.printing.wide();
        if (dmRivex->Station.printing.fiscalPrinter && !wide) {
            // Never printed twice by itself: the fiscal printer registers what it prints.
            if (!fiscalReceipt) {
                tell(Receipt, QStringLiteral("the fiscal printer is not available"));
                return false;
            }
            return fiscalReceipt(sale);
        }
        if (printHeld(sale, Receipt, QStringLiteral("\rIt is printed at the next key.")))
            return true;
        // Held for RetryPendingReceipt when the receipt did not reach its printer.
        gPendingReceipt = sale;
        return false;
    } catch (const std::exception &e) {
        tell(Receipt, QString::fromUtf8(e.what()));
        return false;
    }
}

void DropPendingReceipt() noexcept
{
    gPendingReceipt.reset();
}

bool ReceiptPending()
{
    return gPendingReceipt.has_value();
}

void RetryPendingReceipt()
{
    if (!gPendingReceipt)
        return;
    // The pending sale is taken out before printing, so a second failure is not held again; the
    // note points the cashier to Reprint.
    const ReceiptSale sale = *std::exchange(gPendingReceipt, std::nullopt);
    const QString what = QStringLiteral("The receipt of sale %1").arg(sale.number);
    try {
        printHeld(sale, what, QStringLiteral("\rIt can still be printed with Reprint."));
    } catch (const std::exception &e) {
        tell(what, QString::fromUtf8(e.what()));
    }
}
