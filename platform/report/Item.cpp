#include "platform/report/Item.h"

#include "platform/db/DataSet.h"
#include "platform/report/Jpeg.h"
#include "platform/ui/DbFormat.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTextDocument>
#include <QTextLayout>

namespace report {

namespace {

using db::held;

const QString *heldText(const QVariant &value)
{
    return held<QString>(value);
}

// Whether a value is null, as QVariant::isNull has it: a number or a date is known without the
// library's call.
bool isNull(const QVariant &value)
{
    return !held<double>(value) && !held<QDate>(value) && value.isNull();
}

// Copies a text unless the target holds those very characters already: most masks copied into
// a fresh cell are empty, and so is the cell's.
void assign(QString &to, const QString &from)
{
    if (to.constData() != from.constData() || to.size() != from.size())
        to = from;
}

// Puts a value made for the cell in its place: a move would free the cell's empty value and
// the moved one with a call each.
void place(QVariant &to, QVariant made)
{
    to.swap(made);
}

// What an expression gives, shown as a field of its type would be: through the program's one
// formatting routine, the mask applied to numbers, dates and times.
QString formatVariant(const QVariant &value, const QString &mask)
{
    // Most expressions give a text, which shows as it is.
    if (const QString *text = heldText(value))
        return *text;
    // Amounts next.
    if (const double *number = held<double>(value))
        return ui::formatFloat(*number, mask);
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return ui::formatFloat(value.toDouble(), mask);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return mask.isEmpty() ? value.toString() : ui::formatFloat(value.toDouble(), mask);
    case QMetaType::Bool:
        if (mask.contains(';'))
            return mask.section(';', value.toBool() ? 0 : 1, value.toBool() ? 0 : 1);
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return ui::formatDateTime(value.toDate().startOfDay(), mask);
    case QMetaType::QTime:
        return ui::formatDateTime(QDateTime(QDate(1899, 12, 30), value.toTime()),
            mask.isEmpty() ? QStringLiteral("hh:nn:ss") : mask);
    case QMetaType::QDateTime:
        return ui::formatDateTime(
            value.toDateTime(), mask.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:nn:ss") : mask);
    default:
        return value.toString();
    }
}

// The lines a text wraps into at a width. Wrapping depends on the text, the font and the
// width alone, and a heading wraps the same on every page: the lines of the texts met lately
// are kept.
QStringList wrapLines(const QString &text, const QFont &font, double width)
{
    thread_local QHash<QString, QStringList> wrapped;
    const QString key = font.key() + u'|' + QString::number(width, 'g', 17) + u'|' + text;
    if (const auto found = wrapped.constFind(key); found != wrapped.cend())
        return *found;
    QStringList lines;
    QString paragraph = text;
    paragraph.replace('\n', QChar::LineSeparator);
    QTextLayout layout(paragraph, font, layoutDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        QString piece = paragraph.mid(line.textStart(), line.textLength());
        while (!piece.isEmpty() && piece.back().isSpace())
            piece.chop(1);
        lines << piece;
    }
    layout.endLayout();
    if (lines.isEmpty())
        lines << QString();
    if (wrapped.size() >= 256)
        wrapped.clear();
    wrapped.insert(key, lines);
    return lines;
}

// Most texts are a few characters: looking at each costs less than a library call.
bool hasLineBreak(const QString &text)
{
    for (const QChar c : text)
        if (c == u'\n')
            return true;
    return false;
}

} // namespace

QString TextItem::text(const QVariant &value) const
{
    return formatVariant(value, effectiveMask());
}

void TextItem::measure() const
{
    // Mostly the very font measured before, known without comparing it whole.
    if (m_lineHeight >= 0 && m_measuredFont.isCopyOf(font))
        return;
    if (m_lineHeight < 0 || !(m_measuredFont == font)) {
        m_lineHeight = layoutMetrics(font).height();
        m_fontNumber = fontNumber(font);
    }
    // An equal font given anew is kept, so it is known by its copy next time.
    m_measuredFont = font;
}

double TextItem::lineHeight() const
{
    measure();
    return m_lineHeight;
}

quint32 TextItem::stepFont() const
{
    measure();
    return m_fontNumber;
}

void TextItem::content(
    const RenderContext &context, QVariant &value, QString &text, QString &mask) const
{
    place(value, this->value(context));
    text = this->text(value);
    mask = effectiveMask();
}

void Label::content(
    const RenderContext &, QVariant &value, QString &text, QString &shownMask) const
{
    place(value, caption);
    text = caption;
    assign(shownMask, mask);
}

void TextItem::render(const RenderContext &context, ItemOutput &out) const
{
    // The item's value, text and mask are made straight into its cell: no copy of them is made
    // and freed again for every item printed.
    Cell &cell = out.cells.emplace_back();
    try {
        content(context, cell.value, cell.text, cell.mask);
    } catch (...) {
        out.cells.pop_back();
        throw;
    }
    const QString &t = cell.text;
    const double lineHeight = this->lineHeight();
    const quint32 stepFont = m_fontNumber;
    QStringList lines; // empty for one line, the common case: no list made for it
    if (wordWrap) {
        lines = wrapLines(t, font, geometry.width());
    } else if (hasLineBreak(t)) {
        lines = t.split('\n');
    }
    const QString *const lineAt = lines.isEmpty() ? &t : lines.constData();
    const qsizetype lineCount = lines.isEmpty() ? 1 : lines.size();

    double height = geometry.height();
    const double needed = lineCount * lineHeight;
    if (autoStretch && needed > height) {
        height = needed;
        out.bottom = std::max(out.bottom, geometry.top() + height);
    }
    // A frame too low for its text keeps the lines that fit, and always the first.
    const int shown = autoStretch || lineCount == 1
        ? int(lineCount)
        : std::clamp(int((height + 0.01) / lineHeight), 1, int(lineCount));
    double top = geometry.top();
    if (alignment & Qt::AlignVCenter)
        top += std::max(0.0, (height - shown * lineHeight) / 2);
    else if (alignment & Qt::AlignBottom)
        top += std::max(0.0, height - shown * lineHeight);
    for (int i = 0; i < shown; ++i) {
        if (lineAt[i].isEmpty())
            continue;
        out.ops.emplace_back(PageOp::Text,
            QRectF(geometry.left(), top + i * lineHeight, geometry.width(), lineHeight), lineAt[i],
            stepFont, color, QColor(), 0.5,
            int(alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop, SystemData::PageNumber,
            nullptr);
    }
    // Most items have no name: the cell's stays empty without a copy.
    if (const QString &named = cellName(); !named.isNull())
        cell.name = named;
    cell.rect = QRectF(geometry.left(), geometry.top(), geometry.width(), height);
    cell.alignment = int(alignment & Qt::AlignHorizontal_Mask);
}

db::Field *DataText::field() const
{
    if (!dataSet || !dataSet->active())
        return nullptr;
    // Found by name once per opening of the data set, not once per line.
    // The name kept is mostly a copy of the item's, sharing its characters.
    if (m_found && m_foundIn == dataSet && m_foundStamp == dataSet->fieldsStamp()
        && ((m_foundName.constData() == fieldName.constData()
                && m_foundName.size() == fieldName.size())
            || m_foundName == fieldName))
        return m_found;
    db::Field *f = dataSet->fieldByName(fieldName);
    m_found = f;
    m_foundIn = dataSet;
    m_foundStamp = dataSet->fieldsStamp();
    m_foundName = fieldName;
    return f;
}

QVariant DataText::value(const RenderContext &) const
{
    const db::Field *f = field();
    return f && !f->isNull() ? f->value() : QVariant();
}

QString DataText::text(const QVariant &value) const
{
    // Without a mask of its own the field shows as every control shows it.
    const db::Field *f = mask.isEmpty() ? field() : nullptr;
    return f ? ui::formatValue(*f) : formatVariant(value, mask);
}

void DataText::content(
    const RenderContext &, QVariant &value, QString &text, QString &shownMask) const
{
    const db::Field *f = field();
    place(value, f ? f->value() : QVariant());
    // An empty text reads as null, as Field::isNull has it.
    if (const QString *text = heldText(value); text ? text->isEmpty() : isNull(value))
        value = QVariant();
    text = f && mask.isEmpty() ? ui::formatValue(*f, value) : formatVariant(value, mask);
    static const QString none;
    assign(shownMask, !mask.isEmpty() ? mask : f ? f->displayFormat : none);
}

QString DataText::effectiveMask() const
{
    if (!mask.isEmpty())
        return mask;
    const db::Field *f = field();
    return f ? f->displayFormat : QString();
}

QVariant ExprText::value(const RenderContext &) const
{
    return expression ? expression() : QVariant();
}

QVariant SystemText::value(const RenderContext &context) const
{
    switch (kind) {
    case SystemData::Date:
        return context.started.date();
    case SystemData::Time:
        return context.started.time();
    case SystemData::DateTime:
        return context.started;
    case SystemData::ReportTitle:
        return context.title;
    case SystemData::DetailNumber:
        return context.detailNumber;
    default:
        return {};
    }
}

QString SystemText::text(const QVariant &value) const
{
    return prefix + formatVariant(value, mask);
}

void SystemText::render(const RenderContext &context, ItemOutput &out) const
{
    if (kind != SystemData::PageNumber && kind != SystemData::PageCount
        && kind != SystemData::PageOfPages) {
        TextItem::render(context, out);
        return;
    }
    PageOp op;
    op.kind = PageOp::PageText;
    op.rect = geometry;
    op.text = prefix;
    op.fontNumber = stepFont();
    op.color = color;
    op.alignment = int(alignment);
    op.system = kind;
    out.ops.push_back(std::move(op));
}

void Shape::render(const RenderContext &, ItemOutput &out) const
{
    PageOp op;
    op.color = color;
    op.fill = fill;
    op.penWidth = penWidth;
    const QRectF &g = geometry;
    switch (kind) {
    case HorizontalLine:
        op.kind = PageOp::Line;
        op.rect = QRectF(QPointF(g.left(), g.center().y()), QPointF(g.right(), g.center().y()));
        break;
    case VerticalLine:
        op.kind = PageOp::Line;
        op.rect = QRectF(QPointF(g.center().x(), g.top()), QPointF(g.center().x(), g.bottom()));
        break;
    case Rectangle:
        op.kind = PageOp::Rect;
        op.rect = g;
        break;
    case Ellipse:
        op.kind = PageOp::Ellipse;
        op.rect = g;
        break;
    }
    out.ops.push_back(std::move(op));
}

bool Picture::loadJpeg(const QString &path)
{
    image = report::loadJpeg(path);
    return !image.isNull();
}

void Picture::render(const RenderContext &, ItemOutput &out) const
{
    if (image.isNull())
        return;
    QRectF target = geometry;
    if (!stretch || keepAspect) {
        QSizeF size(px(image.width()), px(image.height()));
        if (stretch || size.width() > geometry.width() || size.height() > geometry.height())
            size.scale(geometry.size(), Qt::KeepAspectRatio);
        target = QRectF(geometry.topLeft(), size);
        if (center)
            target.moveCenter(geometry.center());
    }
    PageOp op;
    op.kind = PageOp::Image;
    op.rect = target;
    if (!m_shared || m_shared->cacheKey() != image.cacheKey())
        m_shared = std::make_shared<const QImage>(image);
    op.picture = m_shared;
    out.ops.push_back(std::move(op));
}

QString RichText::source() const
{
    if (dataSet && !fieldName.isEmpty())
        return dataSet->active() ? dataSet->fieldByName(fieldName)->asString() : QString();
    return html;
}

void RichText::render(const RenderContext &, ItemOutput &out) const
{
    const QString src = source();
    if (src.trimmed().isEmpty())
        return;
    const QString markup = Qt::mightBeRichText(src) ? src : Qt::convertFromPlainText(src);
    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(layoutDevice());
    doc.setDefaultFont(font);
    doc.setDocumentMargin(0);
    doc.setHtml(markup);
    doc.setTextWidth(geometry.width());
    double height = geometry.height();
    if (autoStretch && doc.size().height() > height) {
        height = doc.size().height();
        out.bottom = std::max(out.bottom, geometry.top() + height);
    }
    PageOp op;
    op.kind = PageOp::RichText;
    op.rect = QRectF(geometry.left(), geometry.top(), geometry.width(), height);
    op.text = markup;
    op.setFont(font);
    out.ops.push_back(std::move(op));
    out.cells.push_back(
        {name, doc.toPlainText(), doc.toPlainText(), {}, op.rect, int(Qt::AlignLeft)});
}

} // namespace report
