/*
 * Builds a band's content: each add call makes an item of its type through the add template, sets
 * its frame and given properties, and returns a reference the band keeps owning. Lookup and height
 * then walk what was built.
 */
#include "platform/report/Band.h"

#include "platform/db/Field.h"
#include "platform/report/Barcode.h"

namespace report {

Band::Band(BandType type)
    : m_type(type)
{ }

Band::~Band() = default;

// The reference stays valid as items are added, since the vector moves only the pointers.
template<class T> T &Band::add(const QRectF &frame)
{
    auto item = std::make_unique<T>();
    item->geometry = frame;
    T &ref = *item;
    m_items.push_back(std::move(item));
    return ref;
}

Label &Band::addLabel(const QRectF &frame, const QString &caption)
{
    Label &l = add<Label>(frame);
    l.caption = caption;
    return l;
}

DataText &Band::addField(
    const QRectF &frame, db::DataSet &dataSet, const QString &field, const QString &mask)
{
    DataText &d = add<DataText>(frame);
    d.dataSet = &dataSet;
    d.fieldName = field;
    d.mask = mask;
    return d;
}

DataText &Band::addField(const QRectF &frame, const db::Field &field, const QString &mask)
{
    // The field's data set is dereferenced, so the field must belong to one.
    return addField(frame, *field.dataSet(), field.fieldName(), mask);
}

ExprText &Band::addExpression(
    const QRectF &frame, std::function<QVariant()> expression, const QString &mask)
{
    ExprText &e = add<ExprText>(frame);
    e.expression = std::move(expression);
    e.mask = mask;
    return e;
}

SystemText &Band::addSystemData(const QRectF &frame, SystemData kind, const QString &prefix)
{
    SystemText &s = add<SystemText>(frame);
    s.kind = kind;
    s.prefix = prefix;
    return s;
}

Shape &Band::addShape(const QRectF &frame, Shape::Kind kind)
{
    Shape &s = add<Shape>(frame);
    s.kind = kind;
    return s;
}

Picture &Band::addPicture(const QRectF &frame)
{
    return add<Picture>(frame);
}

Barcode &Band::addBarcode(const QRectF &frame, std::function<QString()> expression)
{
    Barcode &b = add<Barcode>(frame);
    b.expression = std::move(expression);
    return b;
}

RichText &Band::addRichText(const QRectF &frame, const QString &html)
{
    RichText &r = add<RichText>(frame);
    r.html = html;
    return r;
}

Band &Band::addChild()
{
    m_children.push_back(std::make_unique<Band>(m_type));
    return *m_children.back();
}

Item *Band::item(QStringView name) const
{
    // Names match without regard to case; with duplicates the first added wins.
    for (const auto &i : m_items)
        if (i->name.compare(name, Qt::CaseInsensitive) == 0)
            return i.get();
    return nullptr;
}

double Band::nominalHeight() const
{
    // A disabled band adds nothing itself but its children still count: disabled at 20 with an
    // enabled child of 15 gives 15.
    double h = enabled ? height : 0;
    for (const auto &c : m_children)
        h += c->nominalHeight();
    return h;
}

} // namespace report
