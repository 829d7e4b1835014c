/*
 * Holds a report's bands, groups, sub-details and running totals, and runs its output. The Report
 * owns every part through unique_ptr, so the references handed out stay valid for the report's
 * life. Preview, each print and each export builds its own Layout over the report. That Layout
 * does the walk, and its pages then go to the preview window, the printer or the export filter.
 */
#include "platform/report/Report.h"

#include "platform/report/Layout.h"
#include "platform/report/Preview.h"
#include "platform/ui/Application.h"

#include <stdexcept>

namespace report {

Report::Report() = default;
Report::~Report() = default;

// Only the six page-level kinds are kept here; any other kind throws. The map slot starts empty
// and is filled on the first call, so later calls for a kind return that same Band.
Band &Report::band(BandType type)
{
    switch (type) {
    case BandType::Title:
    case BandType::PageHeader:
    case BandType::ColumnHeader:
    case BandType::Detail:
    case BandType::Summary:
    case BandType::PageFooter:
        break;
    default:
        throw std::invalid_argument(
            "Group and sub-detail bands belong to their group or sub-detail");
    }
    auto &slot = m_bands[type];
    if (!slot)
        slot = std::make_unique<Band>(type);
    return *slot;
}

// Never creates a band: a kind that band() was never asked for gives null.
Band *Report::findBand(BandType type) const
{
    const auto it = m_bands.find(type);
    return it == m_bands.end() ? nullptr : it->second.get();
}

// Each Group is its own allocation, so the returned reference survives later additions. Push order
// is the nesting order, outermost first.
Group &Report::addGroup(std::function<QVariant()> expression)
{
    m_groups.push_back(std::make_unique<Group>());
    m_groups.back()->expression = std::move(expression);
    return *m_groups.back();
}

SubDetail &Report::addSubDetail(db::DataSet &dataSet, Band *master)
{
    m_subDetails.push_back(std::make_unique<SubDetail>());
    SubDetail &sub = *m_subDetails.back();
    sub.dataSet = &dataSet;
    // With no master given, the detail band is used, and band() creates it if it is not there yet.
    sub.master = master ? master : &band(BandType::Detail);
    return sub;
}

Aggregate &Report::addAggregate(Aggregate::Kind kind, std::function<QVariant()> value,
    const Band &countOn, const Band *resetAt)
{
    m_aggregates.push_back(std::make_unique<Aggregate>(kind, std::move(value), &countOn, resetAt));
    return *m_aggregates.back();
}

// Page width less both margins, less the gaps between columns, shared out evenly. Example: width
// 210, margins 10 and 10, 3 columns, spacing 5 gives (190 - 2*5) / 3 = 60. A column count of zero
// or less counts as 1.
double Report::columnWidth() const
{
    const double width = page.size().width() - page.margins.left() - page.margins.right();
    const int n = std::max(1, columns);
    return (width - (n - 1) * columnSpacing) / n;
}

std::unique_ptr<Layout> Report::layout()
{
    return std::make_unique<Layout>(*this);
}

void Report::endPasses()
{
    if (dataSet)
        dataSet->endPass();
    for (const auto &sub : m_subDetails)
        if (sub->dataSet)
            sub->dataSet->endPass();
}

// The Layout lives only for this call. The window reads pages from it while the modal loop runs.
int Report::preview()
{
    Layout pages(*this);
    PreviewWindow window(pages);
    return ui::dialogs().showModal(window);
}

int Report::print()
{
    Layout pages(*this);
    return printPages(pages);
}

int Report::print(const QString &printerName)
{
    Layout pages(*this);
    return printPages(pages, printerName);
}

int Report::print(QPrinter &printer)
{
    Layout pages(*this);
    return printPages(pages, printer);
}

void Report::exportTo(const QString &path, ExportFormat format)
{
    Layout pages(*this);
    exportPages(pages, path, format);
}

// formatForFile gives an empty optional for an unknown suffix, and then the call throws with the
// path in its message.
void Report::exportTo(const QString &path)
{
    const auto format = formatForFile(path);
    if (!format)
        throw std::invalid_argument(
            QStringLiteral("No export filter for the file %1").arg(path).toStdString());
    exportTo(path, *format);
}

} // namespace report
