/*
 * Implements the layout helpers the stock report windows build their bands with: rows of column
 * captions, a page header with company, heading, page number and an optional "As At" line, a
 * warehouse group keyed on a Query1 field, and row fields and computed amounts placed by Column.
 * Each helper adds items to a band and returns the item, band or group so that callers can adjust
 * it further.
 */
#include "reports/StockReport.h"

#include "platform/db/FieldRef.h"
#include "platform/ui/Application.h"

#include <memory>

using namespace report;

QString StockReport::LinesText(const std::vector<Line> &lines)
{
    QStringList text;
    for (const Line &l : lines)
        text << l.text;
    return text.join(u'\n');
}

void StockReport::addCaptions(Band &band, double y, std::initializer_list<Column> columns)
{
    for (const Column &c : columns)
        Styled(band.addLabel({c.x, y, c.width, 12}, QLatin1String(c.caption)),
            c.right ? Qt::AlignRight : Qt::AlignLeft, true);
}

ExprText &StockReport::addAsAtToday(Band &band, const QRectF &frame)
{
    // The day is asked once per run of the report, not on every page.
    struct Shown
    {
        int run = -1;
        QString text;
    };
    // The cache is held in a shared_ptr so every copy of the lambda shares it. It is rebuilt
    // whenever runNumber() changes, so each run shows the date of its first evaluation on every
    // page.
    ExprText &e = band.addExpression(frame, [this, shown = std::make_shared<Shown>()] {
        if (shown->run != runNumber())
            *shown = {runNumber(),
                QStringLiteral("As At : %1 ")
                    .arg(ui::Application::dateToStr(QDate::currentDate()))};
        return shown->text;
    });
    // Named "lblPeriod", the name SalesCostReport looks up in its standard header.
    e.name = QStringLiteral("lblPeriod");
    return Styled(e, Qt::AlignHCenter, false, 9);
}

Band &StockReport::addStockPageHeader(const QString &heading, bool asAt, const QString &pagePrefix)
{
    const double w = pageWidth();
    Band &head = Report.band(BandType::PageHeader);
    addCompanyName(head, {0, 0, w, 18});
    addHeading(head, {0, 20, w, 16}, heading);
    addPageNumber(head, {w - 120, 20, 120, 12}, pagePrefix);
    head.height = 38;
    if (asAt) {
        addAsAtToday(head, {0, 38, w, 14});
        // The header grows from 38 to 54 points to hold the 14-point line placed at 38.
        head.height = 54;
    }
    return head;
}

Group &StockReport::addWarehouseGroup(
    const QString &caption, const QString &field, const QString &nameField, bool newPage)
{
    // The FieldRef is built once from the field name, and the group breaks whenever the row's key
    // text changes.
    Group &g = Report.addGroup(
        [this, key = db::FieldRef(field)] { return key.in(Query1)->asString(); });
    g.header.forceNewPage = newPage;
    g.header.height = 16;
    Styled(g.header.addExpression({0, 2, pageWidth(), 12},
               [this, caption, nameField] {
                   return caption + Query1.fieldByName(nameField)->asString().trimmed();
               }),
        Qt::AlignLeft, true, 9);
    return g;
}

DataText &StockReport::addRowField(
    Band &band, const Column &at, const QString &field, const QString &mask, bool bold)
{
    return Styled(band.addField({at.x, 0, at.width, 12}, Query1, field, mask),
        mask.isEmpty() && !at.right ? Qt::AlignLeft : Qt::AlignRight, bold);
}

ExprText &StockReport::addAmount(
    Band &band, const Column &at, std::function<double()> value, bool bold)
{
    return Styled(band.addExpression({at.x, 0, at.width, 12},
                      [value = std::move(value)] { return FormatAmount(value()); }),
        Qt::AlignRight, bold);
}
