#pragma once

#include "platform/report/Band.h"
#include "platform/report/Page.h"

#include <QFont>
#include <QVariant>

#include <functional>
#include <vector>

namespace db {
class DataSet;
class Query;
} // namespace db
namespace report {
class Report;
} // namespace report

// The pieces the A4 document forms (the invoice family, the delivery note and the purchase
// advice) build alike, so that they print the company, the party, the lines and the totals the
// same way.
namespace a4form {

// The statement of a document's lines in Rvitems (sales and purchase lines), by :mType,
// :mLineNo and :mVsp: the document's own lines by internal line number and type, their products
// joined outer so that no line is lost.
extern const QString DocumentLines;

// A4 content width between the margins.
constexpr double Width = report::mm(190);

// One field of the company row, read when the item prints.
std::function<QVariant()> company(const char *field);

// A field of the company row as trimmed text after a prefix, read when the item prints; only the
// prefix while the row is closed.
std::function<QVariant()> companyText(const char *field, const QString &prefix = {});

// A field of the data set's current row as text; empty while the set is closed or lacks it.
QString text(const db::DataSet &ds, const char *field);

QFont font(double size, bool bold = false, bool italic = false);

report::Label &label(
    report::Band &band, const QRectF &frame, const QString &caption, const QFont &f = font(9));

// The company's phone, fax and e-mail, small at the top left of the group header, in the
// given font; their captions and values in print order.
std::vector<report::Item *> addContactNumbers(report::Band &band, const QFont &f);

// The "Invoice To" box of the group header: the customer's code, name and address.
struct InvoiceTo
{
    report::Label &title, &code, &customer;
    std::vector<report::Item *> all; // every item of the box, its frame included
};
InvoiceTo addInvoiceTo(report::Band &band, db::DataSet &header);

// The "Deliver To" box of the group header, beside the "Invoice To" one.
void addDeliverTo(report::Band &band, db::DataSet &header);

// A field of the data set's current row as a number (0 while the set is closed or lacks it)
// or a flag (false then).
double number(const db::DataSet &ds, const char *field);
bool flag(const db::DataSet &ds, const char *field);

// The company block of the page header: name, two address lines, phone, fax and e-mail; and
// the address pair printed instead on pre-printed stationery (the company's PREINV).
struct CompanyBlock
{
    std::vector<report::Item *> plain, preprinted;
    // Shows the one or the other by PREINV; called before the band prints.
    void follow() const;
};
// The stock notes print the contact lines without captions and the stationery address smaller.
struct CompanyBlockStyle
{
    bool captions = true;
    QFont preprintedFont = font(10, true, true);
};
CompanyBlock addCompanyBlock(report::Band &band, const CompanyBlockStyle &style = {});
// True when the company prints on pre-printed stationery (PREINV).
bool preprintedStationery();

// The boxed column titles of a document's lines: CODE, DESCRIPTION ... VAT.
void addColumnHeads(report::Band &band);

// The unit price a line prints: without its VAT when it carries VAT; with roundNet the line's
// value without VAT is put on the 0.05 grid first (when the station rounds). A quantity of 0
// divides nothing: 0. The value is quantity x that price, on the 0.05 grid when the station
// rounds.
double unitPriceExVat(const db::DataSet &line, bool roundNet);
double valueExVat(const db::DataSet &line, bool roundNet);

// The items of one printed line: code, name, the memo printed instead of them for a
// described item, quantity, unit price (with its mask), value and VAT code.
struct LineItems
{
    report::DataText &code, &name;
    report::RichText &memo;
};
LineItems addLineItems(report::Band &line, db::DataSet &lines, bool roundNet,
    const QString &priceMask = QStringLiteral("###,###,##0.00"));

// The column titles of the stock notes' lines: CODE, DESCRIPTION, QUANTITY, SERIAL NO.
void addQuantityColumnHeads(report::Band &band);

// Fits a boxed title to its caption, right-aligned in the band with its box's top at top.
void fitTitleBox(report::Label &title, report::Shape &box, double top);

// The line's memo (its serial ranges) in the child band under it.
report::RichText &addLineMemo(report::Band &below, db::DataSet &lines);

// The lines part of a document form: the column titles as the detail band, which reads the
// lines of the header's internal line number again for each document, and the sub-detail of
// the lines, a described item printing its memo in place of its code and name, with the memo
// child band under a line when printMemo says so.
void addDocumentLines(report::Report &report, db::DataSet &header, db::Query &lines, bool roundNet,
    const QString &priceMask, std::function<bool(const db::DataSet &)> printMemo);

// The totals of the group footer (Sub Total, Discount, Stds. Levy, VAT, NETT Due), the VAT
// coding of the company's rates A to E and the amount in words of the net; gives the net.
report::ExprText &addTotals(report::Band &band, db::DataSet &header);

// The mask of the net: plain for local money, with the currency's sign in front otherwise.
QString netMask(const QString &currency);

// The four signature items at the foot: the first caption ("Authorised by:___..."), a line,
// "Name" and "Signature & Stamp".
std::vector<report::Item *> addSignatures(report::Band &band, const QString &first);

// The page footer: a note (its caption set by the form) over the company's fine print.
report::Label &addPageFooter(report::Band &foot);

} // namespace a4form
