/*
 * Builds the daily shift report as a list of text lines and sends it either to the receipt
 * printer's port or to a text file. ShiftReport::lines writes a header, then each section whose
 * flag is set on the station row, in a fixed order, then a trailer. Each section rebuilds the
 * shared QShiftSales query with its own ordering, copies the rows into SaleRow values, and walks
 * runs of equal keys to print product, group and section totals. Layout holds everything that
 * differs between the 40- and 32-column forms. The cashier reconciliation also sums the RvShifts
 * rows, setting the collected takings against the sales.
 */
#include "till/PosRoutines.h"

#include "data/Data.h"
#include "data/PosDevices.h"
#include "data/Querys.h"
#include "data/StartingRows.h"
#include "data/TextWriter.h"
#include "data/VarGlobal.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "pos/PrintDlg.h"

#include <QHash>
#include <QLabel>
#include <array>
#include <functional>
#include <vector>

namespace {

using textout::column;
using textout::fixed;
using textout::grouped;

// Printed after the double rule that closes each totalled section and the reconciliation's
// summaries.
const QString EndLine = QStringLiteral("           ******* END *******");

// One line of a sale of the shift, as the sections read it.
struct SaleRow
{
    QDate date;
    QString till, custNo, cashier, cashierName, prodCode, prodName, group, groupName;
    // payType is the sale's PAYTYPE: values 1 to 4 have their own labels and buckets, and every
    // other value is reported as On Account.
    int payType = 0;
    double quantity = 0;
    double total = 0;
};

// A quantity and an amount summed together.
struct Sums
{
    // add accepts either one row or another Sums, so totals are built from rows at the lowest
    // level and passed up to product, group and section sums.
    double quantity = 0;
    double amount = 0;
    void add(const SaleRow &r)
    {
        quantity += r.quantity;
        amount += r.total;
    }
    void add(const Sums &s)
    {
        quantity += s.quantity;
        amount += s.amount;
    }
};

// What differs between the 40- and 32-column reports.
class Layout
{
public:
    // Only Columns40 is wide; any other kind gets the 32-column formats.
    explicit Layout(ShiftLayout kind)
        : m_wide(kind == ShiftLayout::Columns40)
    { }

    QString rule() const { return QString(width(), u'-'); }
    QString doubleRule() const { return QString(width(), u'='); }
    // "%-20.20s %6.2f %12.2n" or "%-13.13s %6.0f %11.2n".
    QString amountLine(const QString &label, double quantity, double amount) const
    {
        // The field widths add up to the line width: 20+1+6+1+12 = 40 and 13+1+6+1+11 = 32. A
        // narrow line shows the quantity with no decimals, a wide one with two, and both show the
        // amount with two.
        return m_wide
            ? column(label, 20) + u' ' + fixed(quantity, 6, 2) + u' ' + grouped(amount, 12, 2)
            : column(label, 13) + u' ' + fixed(quantity, 6, 0) + u' ' + grouped(amount, 11, 2);
    }
    QString amountLine(const QString &label, const Sums &s) const
    {
        return amountLine(label, s.quantity, s.amount);
    }
    // The label is padded to 22 or 15 characters so that "Items" and "Total" sit over the quantity
    // and amount columns of amountLine.
    QString heading(const char *first) const
    {
        const QString label = QLatin1String(first);
        return m_wide ? column(label, 22) + QStringLiteral("Items        Total")
                      : column(label, 15) + QStringLiteral("Items       Total");
    }
    // The cashier heading is padded to the full line width, 40 or 30 characters.
    QString cashierName(const QString &text) const { return column(text, m_wide ? 40 : 30); }
    // The label of a product line in the sections by product and by till.
    QString productLabel(const SaleRow &r) const { return m_wide ? productName(r) : r.prodCode; }
    // A line whose product has no stock row still shows what it sold.
    static QString productName(const SaleRow &r)
    {
        return r.prodName.isEmpty() ? r.prodCode : r.prodName;
    }

private:
    int width() const { return m_wide ? 40 : 32; }
    bool m_wide;
};

QString stars(int count)
{
    return QString(count, u'*');
}

// Any value outside 1 to 4, including 0 and 5, is labelled On Account.
QString payTypeLabel(int payType)
{
    switch (payType) {
    case 1:
        return QStringLiteral("Cash");
    case 2:
        return QStringLiteral("Cheques");
    case 3:
        return QStringLiteral("Credit Cards");
    case 4:
        return QStringLiteral("Vouchers");
    default:
        return QStringLiteral("On Account");
    }
}

// The station whose till number is "Z" reads every warehouse's sales and every till's shift rows;
// any other station reads only its own.
bool headOffice()
{
    return dmRivex->Station.tillNo == QLatin1String("Z");
}

// The shift sales statement: every line of every invoice and cash sale of the shift that is not
// void, with its product, group and cashier joined outer; lines of the station's warehouse only,
// except at the head office.
QString salesStatement(const QString &orderBy, bool onAccountOnly)
{
    // Only INV and CSL transactions are read, and a null Void counts as not void.
    QStringList sql {
        QStringLiteral("Select a.TRANSDATE, a.SHIFTNO, a.Tillno, a.CUSTNO, a.PAYTYPE, a.CASHIER,"),
        QStringLiteral(" c.PROD_CODE, c.WHOUSE, c.QUANTITY, c.UNIT_PRICE, c.DISC, c.VAT, c.LEVY,"),
        QStringLiteral(" c.AMOUNTEXCL, c.AMOUNTDISC, c.AMOUNTVAT, c.AMOUNTLEVY, c.AMOUNTINCL,"),
        QStringLiteral(" d.PROD_NAME, d.GROUPA, e.DESCRIPTION, b.NAME"),
        QStringLiteral("From RvSales a"),
        QStringLiteral("Join RvItems c On a.TransNo = c.Inv_no And a.Lineno = c.Lineno"
                       " And a.Transtype = c.Transtype"),
        QStringLiteral("Left Join RvUsers b On a.Cashier = b.\"User\""),
        QStringLiteral(
            "Left Join RvStocks d On c.Prod_code = d.Prod_code And c.Whouse = d.Whouse"),
        QStringLiteral("Left Join RvGroups e On d.GroupA = e.Code"),
        QStringLiteral("Where a.Shiftno = :mshiftno"),
        QStringLiteral("And ((a.TransType = 'INV') or (a.TransType = 'CSL'))"),
        QStringLiteral("And Coalesce(a.Void, 0) = 0"),
    };
    // Pay type 5 narrows the statement to sales on account, for the on-account section.
    if (onAccountOnly)
        sql << QStringLiteral("And a.paytype = 5");
    // The :mwhouse condition is added only away from the head office, and openSales binds the
    // parameter under the same test, so the two must stay in step.
    if (!headOffice())
        sql << QStringLiteral("And c.Whouse = :mwhouse");
    // The ORDER BY comes last, after every condition.
    sql << orderBy;
    return sql.join(u'\n');
}

// Rebuilds the shift sales query with the order, opens it and reads its rows; the query stays
// open.
std::vector<SaleRow> openSales(qint32 shift, const QString &orderBy, bool onAccountOnly = false)
{
    // All sections share this one query object, so it is closed and re-prepared each time; the
    // rows are copied into the vector so a section's data does not depend on the query staying
    // open.
    db::Query &q = dmQuery->QShiftSales;
    q.close();
    q.setSql(salesStatement(orderBy, onAccountOnly));
    q.setParam(QStringLiteral("mshiftno"), shift);
    if (!headOffice())
        q.setParam(QStringLiteral("mwhouse"), dmRivex->Station.warehouse);
    q.open();
    std::vector<SaleRow> rows;
    for (q.first(); !q.eof(); q.next()) {
        SaleRow r;
        r.date = q.fieldByName(u"TRANSDATE")->asDate();
        r.till = q.fieldByName(u"Tillno")->asString();
        r.custNo = q.fieldByName(u"CUSTNO")->asString();
        r.payType = int(q.fieldByName(u"PAYTYPE")->asInteger());
        r.cashier = q.fieldByName(u"CASHIER")->asString();
        r.cashierName = q.fieldByName(u"NAME")->asString();
        r.prodCode = q.fieldByName(u"PROD_CODE")->asString();
        r.prodName = q.fieldByName(u"PROD_NAME")->asString();
        r.group = q.fieldByName(u"GROUPA")->asString();
        r.groupName = q.fieldByName(u"DESCRIPTION")->asString();
        r.quantity = q.fieldByName(u"QUANTITY")->asFloat();
        r.total = q.fieldByName(u"Total")->asFloat();
        rows.push_back(std::move(r));
    }
    return rows;
}

using Key = std::function<QString(const SaleRow &)>;

// A section's walk: groups of rows with one group key, inside each the products, whose key
// holds while the group's does. A product or group ends at the first row where its key or an
// enclosing key differs, or at the end of the rows.
struct Walk
{
    Key groupKey;
    Key productKey;
    // The callbacks default to doing nothing, so a section sets only the ones it prints.
    std::function<void(const SaleRow &first)> groupBegins = [](const SaleRow &) {};
    std::function<void(const SaleRow &first, const Sums &)> productEnds
        = [](const SaleRow &, const Sums &) {};
    std::function<void(const SaleRow &first, const Sums &)> groupEnds
        = [](const SaleRow &, const Sums &) {};
};

// Rows must come sorted by the group key and then by the product key. walk only compares
// neighbouring rows, so a key that comes back after another run starts a new group or product. For
// example, rows (A,x), (A,y), (B,y) give three product lines, x and y under A and then y under B,
// and two group totals.
Sums walk(const std::vector<SaleRow> &rows, const Walk &w)
{
    Sums section;
    size_t i = 0;
    while (i < rows.size()) {
        const SaleRow &groupFirst = rows[i];
        const QString group = w.groupKey(groupFirst);
        w.groupBegins(groupFirst);
        Sums groupSums;
        while (i < rows.size() && w.groupKey(rows[i]) == group) {
            const SaleRow &productFirst = rows[i];
            const QString product = w.productKey(productFirst);
            Sums productSums;
            // The group test is repeated inside the product loop so a product run stops at a group
            // boundary even when the next group starts with the same product key.
            while (i < rows.size() && w.groupKey(rows[i]) == group
                && w.productKey(rows[i]) == product)
                productSums.add(rows[i++]);
            w.productEnds(productFirst, productSums);
            groupSums.add(productSums);
        }
        w.groupEnds(groupFirst, groupSums);
        // The section total is the sum of the group totals, which are in turn sums of the product
        // totals.
        section.add(groupSums);
    }
    return section;
}

const Key byGroup = [](const SaleRow &r) { return r.group; };
const Key byProduct = [](const SaleRow &r) { return r.prodCode; };
// The newline keeps till and product apart, so till "1" with product "23" and till "12" with
// product "3" remain different keys.
const Key byTillAndProduct = [](const SaleRow &r) { return r.till + u'\n' + r.prodCode; };

// Sorting by group and then by product code gives the order walk needs for byGroup and byProduct;
// the trailing columns only fix the order within a product.
const QString OrderByProduct = QStringLiteral(
    "Order by a.Shiftno, d.GroupA, c.Prod_Code, a.Transno, c.Inv_No, a.Transtype, c.Lineno");

// The report's text, section by section.
class ShiftReport
{
public:
    ShiftReport(ShiftLayout layout, qint32 shift)
        : l(layout)
        , m_shift(shift)
    { }

    // Sections appear in this fixed order whatever the order of the check boxes in the setup
    // window; the header and trailer are written even when no section is switched on.
    QStringList lines()
    {
        header();
        db::Table &station = dmRivex->taLastno;
        const auto on = [&station](const char16_t *field) {
            return station.fieldByName(field)->asBoolean();
        };
        if (on(u"SHFSUNREP"))
            byProductSection();
        if (on(u"SHFTOTREP"))
            byGroupSection();
        if (on(u"SHFATTNREP"))
            byTillSection();
        if (on(u"SHFBANKREP"))
            byPayTypeSection();
        if (on(u"SHFCARDREP"))
            byCustomerSection(false);
        if (on(u"SHFINVREP"))
            byCustomerSection(true);
        if (on(u"SHFCASHREP"))
            cashierReconciliation();
        trailer();
        return out;
    }

private:
    // The header opens the sales once more, in product order, only to find the earliest and latest
    // sale dates; rows without a valid date are skipped.
    void header()
    {
        out << textout::companyHeader(true);
        const std::vector<SaleRow> rows = openSales(m_shift, OrderByProduct);
        QDate from, to;
        for (const SaleRow &r : rows) {
            if (!r.date.isValid())
                continue;
            if (!from.isValid() || r.date < from)
                from = r.date;
            if (!to.isValid() || r.date > to)
                to = r.date;
        }
        out << QString() << QStringLiteral("      **********************")
            << QStringLiteral("      * DAILY SHIFT REPORT *")
            << QStringLiteral("      **********************") << QString();
        out << QStringLiteral("Shift No. : ") + QString::number(m_shift) << QString();
        out << QStringLiteral("From Date : ") + ui::Application::dateToStr(from)
            << QStringLiteral("To Date   : ") + ui::Application::dateToStr(to);
        out << QStringLiteral("Branch  : ") + textout::padded(dmRivex->Station.header.branch, 4)
                + QStringLiteral("Till No.: ") + dmRivex->Station.tillNo
            << QString();
    }

    // width sets the star rule above and below the title and matches the title's length; for
    // example, "* Sales by Group *" is 18 characters and "* Sales by Product *" is 20.
    void title(int width, const char *text, const char *heading)
    {
        out << stars(width) << QLatin1String(text) << stars(width) << l.rule()
            << l.heading(heading) << l.rule();
    }

    // Prints the section's total from walk's result, followed by the closing rules and EndLine.
    void closing(const Sums &section)
    {
        out << l.rule() << l.amountLine(QStringLiteral("Total : "), section) << l.doubleRule()
            << EndLine << QString();
    }

    void productLine(const SaleRow &r, const Sums &s)
    {
        out << l.amountLine(l.productLabel(r), s);
    }

    // Prints each group's name, then its product lines, then the group subtotal between rules.
    // This section closes QShiftSales itself, while the others leave it for the next openSales or
    // for the trailer.
    void byProductSection()
    {
        const std::vector<SaleRow> rows = openSales(m_shift, OrderByProduct);
        title(20, "* Sales by Product *", "Product");
        Walk w;
        w.groupKey = byGroup;
        w.productKey = byProduct;
        w.groupBegins = [this](const SaleRow &r) { out << r.groupName; };
        w.productEnds = [this](const SaleRow &r, const Sums &s) { productLine(r, s); };
        w.groupEnds = [this](const SaleRow &r, const Sums &s) {
            out << l.rule() << l.amountLine(r.groupName, s) << l.rule() << QString();
        };
        closing(walk(rows, w));
        dmQuery->QShiftSales.close();
        out << QString();
    }

    // Uses the same walk as the product section, but only groupEnds prints, so products are summed
    // yet appear only within one line per group.
    void byGroupSection()
    {
        const std::vector<SaleRow> rows = openSales(m_shift, OrderByProduct);
        title(18, "* Sales by Group *", "Group");
        Walk w;
        w.groupKey = byGroup;
        w.productKey = byProduct;
        w.groupEnds
            = [this](const SaleRow &r, const Sums &s) { out << l.amountLine(r.groupName, s); };
        closing(walk(rows, w));
    }

    // Groups are tills instead of product groups, so each till gets its own product lines and
    // subtotal; the SQL sorts by till first to match.
    void byTillSection()
    {
        const std::vector<SaleRow> rows = openSales(m_shift,
            QStringLiteral("Order by a.Shiftno, a.Tillno, d.GroupA, c.Prod_Code, a.Transno, "
                           "c.Inv_No, a.Transtype, c.Lineno"));
        title(17, "* Sales by Till *", "Product");
        Walk w;
        w.groupKey = [](const SaleRow &r) { return r.till; };
        w.productKey = byProduct;
        w.groupBegins
            = [this](const SaleRow &r) { out << QStringLiteral("Till No. : ") + r.till; };
        w.productEnds = [this](const SaleRow &r, const Sums &s) { productLine(r, s); };
        w.groupEnds = [this](const SaleRow &r, const Sums &s) {
            out << l.rule() << l.amountLine(QStringLiteral("Till No. : ") + r.till, s) << l.rule()
                << QString();
        };
        closing(walk(rows, w));
    }

    void byPayTypeSection()
    {
        const std::vector<SaleRow> rows = openSales(m_shift,
            QStringLiteral("Order by a.Shiftno, a.paytype, d.GroupA, c.Prod_Code, a.Transno, "
                           "c.Inv_No, a.Transtype, c.Lineno"));
        title(25, "* Sales by Payment Type *", "Payment Type");
        Walk w;
        // Grouping on the number as text keeps 0, 5 and other values in separate runs, and each
        // run is labelled by payTypeLabel.
        w.groupKey = [](const SaleRow &r) { return QString::number(r.payType); };
        w.productKey = byProduct;
        w.groupEnds = [this](const SaleRow &r, const Sums &s) {
            out << l.amountLine(payTypeLabel(r.payType), s);
        };
        closing(walk(rows, w));
    }

    // Sales by customer, or (onAccount) only the sales on account. A customer's products are
    // summed per till: the same product bought at two tills prints once for each.
    void byCustomerSection(bool onAccount)
    {
        // The on-account variant filters on pay type 5 and sorts by paytype first; since only one
        // pay type remains, the rows still run by customer.
        const std::vector<SaleRow> rows = onAccount
            ? openSales(m_shift,
                QStringLiteral("Order by a.Shiftno, a.paytype, a.Custno, a.Tillno, "
                               "d.GroupA, c.Prod_Code, a.Transno, c.Inv_No, "
                               "a.Transtype, c.Lineno"),
                true)
            : openSales(m_shift,
                QStringLiteral("Order by a.Shiftno, a.Custno, a.Tillno, d.GroupA, "
                               "c.Prod_Code, a.Transno, c.Inv_No, a.Transtype, "
                               "c.Lineno"));
        out << QString();
        if (onAccount)
            title(21, "* Sales on Account  *", "Product");
        else
            title(21, "* Sales by Customer *", "Product");
        Walk w;
        w.groupKey = [](const SaleRow &r) { return r.custNo; };
        w.productKey = byTillAndProduct;
        // The customer name is padded to 30 characters in both layouts.
        w.groupBegins = [this](const SaleRow &r) { out << column(customerName(r.custNo), 30); };
        // Product lines here always use the product name, in both layouts, unlike productLabel.
        w.productEnds = [this](const SaleRow &r, const Sums &s) {
            out << l.amountLine(Layout::productName(r), s);
        };
        w.groupEnds = [this](const SaleRow &r, const Sums &s) {
            out << l.rule() << l.amountLine(QStringLiteral("Cust No. : ") + r.custNo, s)
                << l.rule() << QString();
        };
        closing(walk(rows, w));
    }

    // A customer number without a customer row has no name.
    QString customerName(const QString &custNo)
    {
        // Each customer number is looked up in taClients once per report and then cached, so
        // repeat lookups within the report cost only a hash search.
        auto it = m_customers.constFind(custNo);
        if (it != m_customers.constEnd())
            return *it;
        const QString name
            = dmRivex->taClients
                  .lookup(QStringLiteral("CUSTNO"), {custNo}, QStringLiteral("CUSTNAME"))
                  .toString();
        m_customers.insert(custNo, name);
        return name;
    }

    // The five pay-type buckets: cash, cheques, cards, vouchers, and every other pay type.
    using Buckets = std::array<Sums, 5>;
    // For example, pay type 3 goes to bucket 2 (cards), while 5 or 0 goes to bucket 4.
    static size_t bucketOf(int payType) { return payType >= 1 && payType <= 4 ? payType - 1 : 4; }

    void bucketLines(const Buckets &b)
    {
        static const char *const labels[] = {"Total Cash ", "Total Cheques ", "Total C/Cards ",
            "Total Vouchers ", "Total On Account "};
        for (size_t i = 0; i < b.size(); ++i)
            out << l.amountLine(QLatin1String(labels[i]), b[i]);
    }

    static Sums sumOf(const Buckets &b)
    {
        Sums s;
        for (const Sums &x : b)
            s.add(x);
        return s;
    }

    // Four nested runs over rows sorted by till, cashier and pay type: each pay-type run prints a
    // line, each cashier a total, and each till its five buckets and a till total, while the
    // report's buckets add up every till. Run boundaries are found by comparing neighbouring rows,
    // so the SQL order is what keeps them correct.
    void cashierReconciliation()
    {
        const std::vector<SaleRow> rows = openSales(m_shift,
            QStringLiteral("Order by a.Shiftno, a.Tillno, a.Cashier, a.paytype, d.GroupA, "
                           "c.Prod_Code, a.Transno, c.Inv_No, a.Transtype, c.Lineno"));
        out << stars(27) << QStringLiteral("* Cashier Reconcilliation *") << stars(27);
        // The report buckets start at zero and receive each till's buckets once that till's rows
        // are done.
        Buckets report {};
        size_t i = 0;
        while (i < rows.size()) {
            const QString till = rows[i].till;
            Buckets tillBuckets {};
            out << QString() << QStringLiteral("** Till No. : ") + till + QStringLiteral(" **");
            while (i < rows.size() && rows[i].till == till) {
                const SaleRow &cashierFirst = rows[i];
                const QString cashier = cashierFirst.cashier;
                out << QString()
                    << l.cashierName(
                           QStringLiteral("* ") + cashierFirst.cashierName + QStringLiteral(" *"))
                    << l.rule() << l.heading("Sales by") << l.rule();
                Sums cashierSums;
                while (i < rows.size() && rows[i].till == till && rows[i].cashier == cashier) {
                    const int payType = rows[i].payType;
                    Sums payTypeSums;
                    while (i < rows.size() && rows[i].till == till && rows[i].cashier == cashier
                        && rows[i].payType == payType) {
                        payTypeSums.add(rows[i]);
                        // Rows go into the till's bucket one at a time; bucketOf folds every pay
                        // type outside 1 to 4 into the last bucket.
                        tillBuckets[bucketOf(rows[i].payType)].add(rows[i]);
                        ++i;
                    }
                    out << l.amountLine(payTypeLabel(payType), payTypeSums);
                    cashierSums.add(payTypeSums);
                }
                out << l.rule()
                    << l.amountLine(
                           QStringLiteral("* Cashier : ") + cashier + QStringLiteral(" *"),
                           cashierSums);
            }
            out << QString() << QStringLiteral("** Till ") + till + QStringLiteral(" Summary **")
                << l.rule();
            bucketLines(tillBuckets);
            out << l.rule()
                << l.amountLine(QStringLiteral("Total Till Sales "), sumOf(tillBuckets))
                << l.rule();
            for (size_t b = 0; b < report.size(); ++b)
                report[b].add(tillBuckets[b]);
        }
        out << QString() << QStringLiteral("*** Daily Sales Summary ***") << l.rule();
        bucketLines(report);
        out << l.doubleRule() << l.amountLine(QStringLiteral("Total Sales "), sumOf(report))
            << l.doubleRule() << EndLine;

        // What the shift rows recorded as taken, against what the sales above add up to.
        out << QString();
        // collectedTakings reads only slots 1 to 4, so only cash, cheques, cards and vouchers are
        // compared, and On Account is left out of the collection summary.
        const std::array<double, 4> collected = collectedTakings();
        out << QStringLiteral("*** Daily Collection Summary ***") << l.rule();
        static const char *const labels[]
            = {"Total Cash ", "Total Cheques ", "Total C/Cards ", "Total Vouchers "};
        double receipts = 0;
        for (size_t n = 0; n < collected.size(); ++n) {
            // Each line shows collected minus sold, not either figure. For example, with 1,000 of
            // cash taken less voids and 950 of cash sales, the cash line reads 50 and adds 50 to
            // Total Receipts. Its quantity column is always 0.
            const double difference = collected[n] - report[n].amount;
            receipts += difference;
            out << l.amountLine(QLatin1String(labels[n]), 0, difference);
        }
        out << l.doubleRule() << l.amountLine(QStringLiteral("Total Receipts "), 0, receipts)
            << l.doubleRule() << EndLine;
    }

    // Takings less voids of pay types 1 to 4 over the shift rows of the shift: this till's rows,
    // or every till's at the head office.
    std::array<double, 4> collectedTakings() const
    {
        // A separate query, so QShiftSales is left as the sections had it.
        db::Query q(&dmRivex->dbRivex);
        QString sql = QStringLiteral("Select * From RvShifts Where Shiftno = :mshiftno");
        if (!headOffice())
            sql += QStringLiteral(" And Till = :mtill");
        q.setSql(sql);
        q.setParam(QStringLiteral("mshiftno"), m_shift);
        if (!headOffice())
            q.setParam(QStringLiteral("mtill"), dmRivex->Station.tillNo);
        q.open();
        std::array<double, 4> collected {};
        for (q.first(); !q.eof(); q.next())
            for (size_t n = 0; n < collected.size(); ++n) {
                // Index n reads slot n+1, pairing CashN with VoidN; for example, index 1 reads
                // Cash2 less Void2, which is compared with the cheques bucket.
                const QString slot = QString::number(n + 1);
                collected[n] += q.fieldByName(QStringLiteral("Cash") + slot)->asFloat()
                    - q.fieldByName(QStringLiteral("Void") + slot)->asFloat();
            }
        return collected;
    }

    // Closes the shared sales query and adds the station's feed lines before the closing printer
    // codes.
    void trailer()
    {
        dmQuery->QShiftSales.close();
        out << textout::feedLines(dmRivex->Station.printing.feedLines);
        out << textout::codes({0x1b, 0x40}) << textout::codes({0x1b, 0x40})
            << textout::codes({0x1b, 0x21});
    }

    Layout l;
    qint32 m_shift;
    QStringList out;
    // Customer number to name, filled by customerName during one report.
    QHash<QString, QString> m_customers;
};

// Throws when the print question window does not exist, before anything is written. A Yes prints
// to the port only when the receipt printer type is above 0; any other answer, or no printer,
// writes SHIFT<n>.txt, for example SHIFT42.txt for shift 42.
void printShiftReport(ShiftLayout layout, qint32 shift)
{
    if (!fmPrintDlg)
        throw db::Error(QStringLiteral("The print question window is not created"));
    const int answer = fmPrintDlg->Ask(QStringLiteral("Print Shift Report ?"));
    const QString fileName
        = QStringLiteral("SHIFT") + QString::number(shift) + QStringLiteral(".txt");
    const TextTarget target = answer == ui::mrYes && textout::receiptPrinterType() > 0
        ? TextTarget::port(textout::receiptPrinterPort())
        : TextTarget::file(fileName);
    WriteTextLines(target, ShiftReportLines(layout, shift));
    // The paper cut follows either target.
    CutReceiptPaper();
    // A report of its header alone is not what was asked for: the reason is told.
    if (!AnyShiftReportSection())
        ui::dialogs().showMessage(QStringLiteral(
            "The shift report printed its header only: none of its sections is switched on. "
            "Choose them under Shift Report Setup."));
}

} // namespace

// Returns false without the data module; otherwise returns true at the first field of
// data::ShiftReportSections that is switched on in the station row.
bool AnyShiftReportSection()
{
    if (!dmRivex)
        return false;
    db::Table &station = dmRivex->taLastno;
    for (const char16_t *field : data::ShiftReportSections)
        if (station.fieldByName(field)->asBoolean())
            return true;
    return false;
}

QStringList ShiftReportLines(ShiftLayout layout, qint32 shift)
{
    // Both data modules are checked before any section opens QShiftSales or reads the station row.
    if (!dmRivex || !dmQuery)
        throw db::Error(QStringLiteral("The data modules are not open"));
    return ShiftReport(layout, shift).lines();
}

void PrintShiftReport40(qint32 shift)
{
    printShiftReport(ShiftLayout::Columns40, shift);
}

void PrintShiftReport32(qint32 shift)
{
    printShiftReport(ShiftLayout::Columns32, shift);
}

// Any columns value other than 40 gives the 32-column layout. restore's destructor runs both on
// return and when a report throws, so the print question's caption is set back to "Print Receipt
// ?" either way, as long as fmPrintDlg exists.
void PrintShiftReport(int columns, qint32 shift)
{
    struct RestoreQuestion
    {
        ~RestoreQuestion()
        {
            if (fmPrintDlg)
                fmPrintDlg->Label1->setText(QStringLiteral("Print Receipt ?"));
        }
    } restore;
    if (columns == 40)
        PrintShiftReport40(shift);
    else
        PrintShiftReport32(shift);
}
