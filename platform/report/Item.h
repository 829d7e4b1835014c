#pragma once

#include "platform/report/Page.h"

#include <QDateTime>
#include <QFont>
#include <functional>

namespace db {
class DataSet;
class Field;
} // namespace db

namespace report {

// What an item may read while its band prints.
struct RenderContext
{
    QString title;
    QDateTime started;
    int detailNumber = 0;
};

// An item's share of a printed band: drawing steps relative to the band's top left corner,
// the bottom it reached (more than its frame when it stretched) and its text for exports.
struct ItemOutput
{
    std::vector<PageOp> ops;
    double bottom = 0;
    std::vector<Cell> cells;
};

// Something a band prints, in a frame given in points from the band's top left corner.
// Its properties may change in a band's before-print handler: they are read when it prints.
class Item
{
public:
    virtual ~Item() = default;
    QString name;
    QRectF geometry;
    bool enabled = true; // a disabled item prints nothing

    virtual void render(const RenderContext &context, ItemOutput &out) const = 0;
};

// Text in a frame: one line, or wrapped to the frame's width; with autoStretch the frame
// grows downwards to hold every line, and its band with it.
class TextItem : public Item
{
public:
    QFont font {QStringLiteral("Arial"), 10};
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = false;
    bool autoStretch = false;
    QColor color = Qt::black;
    QString mask; // display mask of numbers ("###,###,##0.00")

    virtual QVariant value(const RenderContext &context) const = 0;
    // The printed text of a value the item gave.
    virtual QString text(const QVariant &value) const;
    virtual QString effectiveMask() const { return mask; }
    void render(const RenderContext &context, ItemOutput &out) const override;

protected:
    // What one printing shows: the value, its text and the mask it went through. A data
    // text finds its field once for the three.
    virtual void content(
        const RenderContext &context, QVariant &value, QString &text, QString &mask) const;
    // The name its printed text carries into exports: the item's own.
    virtual const QString &cellName() const { return name; }
    // The height of a line in the item's font, measured again only when the font changed.
    double lineHeight() const;
    // The number its steps hold for the item's font, looked up again only when it changed.
    quint32 stepFont() const;

private:
    void measure() const;
    mutable QFont m_measuredFont;
    mutable double m_lineHeight = -1;
    mutable quint32 m_fontNumber = NoFont;
};

class Label : public TextItem
{
public:
    QString caption;
    QVariant value(const RenderContext &) const override { return caption; }
    QString text(const QVariant &) const override { return caption; }

protected:
    // The caption is all of it, given without the round of calls.
    void content(const RenderContext &context, QVariant &value, QString &text,
        QString &mask) const override;
};

// A field of a data set's current record, found by name each time it prints, so it follows
// a data set that was closed and opened again. An inactive data set prints nothing.
class DataText : public TextItem
{
public:
    db::DataSet *dataSet = nullptr;
    QString fieldName;

    db::Field *field() const; // nullptr while the data set is closed
    QVariant value(const RenderContext &) const override;
    QString text(const QVariant &value) const override;
    // The item's mask, else the field's own display format.
    QString effectiveMask() const override;

protected:
    void content(const RenderContext &context, QVariant &value, QString &text,
        QString &mask) const override;
    // An unnamed item carries its field's name, so an export can name the column it fills.
    const QString &cellName() const override { return name.isEmpty() ? fieldName : name; }

private:
    // The field last found, for this data set, name and set of its fields.
    mutable db::Field *m_found = nullptr;
    mutable const db::DataSet *m_foundIn = nullptr;
    mutable quint64 m_foundStamp = 0;
    mutable QString m_foundName;
};

class ExprText : public TextItem
{
public:
    std::function<QVariant()> expression;
    QVariant value(const RenderContext &) const override;
};

class SystemText : public TextItem
{
public:
    SystemData kind = SystemData::PageNumber;
    QString prefix; // text before the value ("Page # ")
    QVariant value(const RenderContext &context) const override;
    QString text(const QVariant &value) const override;
    // Page numbers are only known when the page is drawn; they take no part in exports.
    void render(const RenderContext &context, ItemOutput &out) const override;
};

class Shape : public Item
{
public:
    enum Kind { HorizontalLine, VerticalLine, Rectangle, Ellipse };
    Kind kind = HorizontalLine;
    double penWidth = 0.75;
    QColor color = Qt::black;
    QColor fill; // none when invalid
    void render(const RenderContext &context, ItemOutput &out) const override;
};

// A picture: stretched into its frame (the logo), fitted keeping its shape, or at its own
// size; centred in the frame unless told otherwise. An empty picture prints nothing.
class Picture : public Item
{
public:
    QImage image;
    bool stretch = true;
    bool keepAspect = false;
    bool center = true;
    // Loads a JPEG through libjpeg; a missing or unreadable file leaves the frame empty.
    bool loadJpeg(const QString &path);
    void render(const RenderContext &context, ItemOutput &out) const override;

private:
    // The picture as its steps share it, made again when the picture changed.
    mutable std::shared_ptr<const QImage> m_shared;
};

// HTML (or plain text) laid out to the frame's width; the frame stretches to the text unless
// autoStretch is off. The text comes from the field when one is set.
class RichText : public Item
{
public:
    QString html;
    db::DataSet *dataSet = nullptr;
    QString fieldName;
    QFont font {QStringLiteral("Arial"), 10};
    bool autoStretch = true;
    QString source() const;
    void render(const RenderContext &context, ItemOutput &out) const override;
};

} // namespace report
