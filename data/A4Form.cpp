#include "data/A4Form.h"

#include "data/Data.h"

namespace a4form {

using namespace report;

std::function<QVariant()> company(const char *field)
{
    return [field] {
        return dmRivex ? dmRivex->taSystemId.fieldByName(QString::fromLatin1(field))->value()
                       : QVariant();
    };
}

std::function<QVariant()> companyText(const char *field, const QString &prefix)
{
    return [field, prefix] {
        const db::Table &s = dmRivex->taSystemId;
        return QVariant(prefix
            + (s.active() ? s.fieldByName(QString::fromLatin1(field))->asString().trimmed()
                          : QString()));
    };
}

QString text(const db::DataSet &ds, const char *field)
{
    const db::Field *f = ds.active() ? ds.findField(QString::fromLatin1(field)) : nullptr;
    return f ? f->asString() : QString();
}

QFont font(double size, bool bold, bool italic)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(size);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

Label &label(Band &band, const QRectF &frame, const QString &caption, const QFont &f)
{
    Label &l = band.addLabel(frame, caption);
    l.font = f;
    return l;
}

std::vector<Item *> addContactNumbers(Band &b, const QFont &f)
{
    std::vector<Item *> contact;
    const struct
    {
        const char *caption, *field;
        double y;
    } numbers[] = {
        {"Phone:", "TELEPHONE", 30},
        {"Fax     : ", "FAX", 41},
        {"Email :", "EMAIL", 52},
    };
    for (const auto &n : numbers) {
        contact.push_back(&label(b, {0, n.y, 45, 11}, QLatin1String(n.caption), f));
        ExprText &v = b.addExpression({45, n.y, 235, 11}, company(n.field));
        v.font = f;
        contact.push_back(&v);
    }
    return contact;
}

InvoiceTo addInvoiceTo(Band &b, db::DataSet &h)
{
    b.addShape({0, 76, 262, 92}, Shape::Rectangle);
    Label &title = label(b, {4, 78, 254, 13}, QStringLiteral("Invoice To"), font(9, true));
    Label &code = label(b, {4, 93, 80, 13}, QStringLiteral("Customer Code"));
    b.addField({88, 93, 170, 13}, h, QStringLiteral("CustNo")).font = font(9);
    Label &customer = label(b, {4, 106, 80, 13}, QStringLiteral("Customer"));
    b.addField({88, 106, 170, 13}, h, QStringLiteral("CustName")).font = font(9);
    label(b, {4, 119, 80, 13}, QStringLiteral("Address"));
    b.addField({88, 119, 170, 13}, h, QStringLiteral("Add1")).font = font(9);
    b.addField({88, 132, 170, 13}, h, QStringLiteral("Add2")).font = font(9);
    b.addField({88, 145, 170, 13}, h, QStringLiteral("Town")).font = font(9);
    return {title, code, customer};
}

void addDeliverTo(Band &b, db::DataSet &h)
{
    b.addShape({Width - 262, 76, 262, 92}, Shape::Rectangle);
    label(b, {Width - 258, 78, 254, 13}, QStringLiteral("Deliver To"), font(9, true));
    const char *deliver[] = {"DeliverTo", "DeliverAdd1", "DeliverAdd2", "DeliverCity"};
    for (int i = 0; i < 4; ++i)
        b.addField({Width - 258, 93.0 + 13 * i, 254, 13}, h, QLatin1String(deliver[i])).font
            = font(9);
}

} // namespace a4form
