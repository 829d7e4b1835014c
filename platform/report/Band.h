#pragma once

#include "platform/report/Item.h"

#include <memory>

namespace report {

class Barcode;

// A strip of the page printed whole: its items in frames relative to its top left corner,
// as high as its height or as its stretched items need. Children print right below it, on
// its turn, whether or not it printed itself; sub-details attached to it print after them.
class Band
{
public:
    explicit Band(BandType type);
    ~Band();
    Band(const Band &) = delete;
    Band &operator=(const Band &) = delete;

    BandType type() const { return m_type; }
    QString name;
    double height = 0;
    bool enabled = true; // a disabled band takes no turn (its children still do)
    bool forceNewPage = false; // starts on a fresh page
    // Runs before the band prints, on the record it prints; may change captions, item
    // visibility and the height, or set printBand to false to leave the band out.
    std::function<void(Band &band, bool &printBand)> beforePrint;
    std::function<void(Band &band)> afterPrint; // after it printed

    Label &addLabel(const QRectF &frame, const QString &caption);
    DataText &addField(
        const QRectF &frame, db::DataSet &dataSet, const QString &field, const QString &mask = {});
    DataText &addField(const QRectF &frame, const db::Field &field, const QString &mask = {});
    ExprText &addExpression(
        const QRectF &frame, std::function<QVariant()> expression, const QString &mask = {});
    SystemText &addSystemData(const QRectF &frame, SystemData kind, const QString &prefix = {});
    Shape &addShape(const QRectF &frame, Shape::Kind kind);
    Picture &addPicture(const QRectF &frame);
    RichText &addRichText(const QRectF &frame, const QString &html = {});
    // A barcode of the text the expression gives (platform/report/Barcode.h).
    Barcode &addBarcode(const QRectF &frame, std::function<QString()> expression);
    // A band attached below this one.
    Band &addChild();

    Item *item(QStringView name) const; // nullptr when none has that name
    const std::vector<std::unique_ptr<Item>> &items() const { return m_items; }
    const std::vector<std::unique_ptr<Band>> &children() const { return m_children; }
    // The height it takes before stretching, with its enabled children.
    double nominalHeight() const;

private:
    template<class T> T &add(const QRectF &frame);
    BandType m_type;
    std::vector<std::unique_ptr<Item>> m_items;
    std::vector<std::unique_ptr<Band>> m_children;
};

// A group: its header prints when the expression's value changes from one record to the
// next (and at the first), its footer on the group's last record.
struct Group
{
    std::function<QVariant()> expression;
    Band header {BandType::GroupHeader};
    Band footer {BandType::GroupFooter};
};

// Rows of a second data set printed after its master band, from first to last, with a
// header before the first row and a footer after the last.
struct SubDetail
{
    db::DataSet *dataSet = nullptr;
    Band *master = nullptr;
    Band header {BandType::SubDetailHeader};
    Band band {BandType::SubDetail};
    Band footer {BandType::SubDetailFooter};
    bool printIfEmpty = false; // header and footer print even without rows
    // Set: a second data set in the master's order, read once. Its rows print from where it
    // stands while they belong to the master's row, and it is left on the first that does not.
    std::function<bool()> belongs;
};

} // namespace report
