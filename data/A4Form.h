#pragma once

#include "platform/report/Band.h"
#include "platform/report/Page.h"

#include <QFont>
#include <QVariant>

#include <functional>
#include <vector>

namespace db {
class DataSet;
} // namespace db

// The pieces the two A4 document forms (the invoice family and the delivery note) build alike,
// so that both print the company and the customer the same way.
namespace a4form {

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
};
InvoiceTo addInvoiceTo(report::Band &band, db::DataSet &header);

// The "Deliver To" box of the group header, beside the "Invoice To" one.
void addDeliverTo(report::Band &band, db::DataSet &header);

} // namespace a4form
