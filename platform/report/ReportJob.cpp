/*
 * Joins several reports into one page source. ReportJob only keeps pointers to reports that live
 * elsewhere. layout() hands them to a JobLayout, which starts each report's Layout only after the
 * previous one has finished. It records every page as a pair of its layout and its index there, so
 * job page numbers run on across reports.
 */
#include "platform/report/ReportJob.h"

#include "platform/report/Preview.h"
#include "platform/report/Report.h"
#include "platform/ui/Application.h"

namespace report {

// Keeps only the pointer: the report must outlive every layout of this job.
void ReportJob::add(Report &report)
{
    m_reports.push_back(&report);
}

std::unique_ptr<PageSource> ReportJob::layout()
{
    QString name = title;
    if (name.isEmpty() && !m_reports.empty())
        name = m_reports.front()->title;
    return std::make_unique<JobLayout>(m_reports, name);
}

int ReportJob::preview()
{
    auto pages = layout();
    PreviewWindow window(*pages);
    return ui::dialogs().showModal(window);
}

int ReportJob::print()
{
    return printPages(*layout());
}

int ReportJob::print(const QString &printerName)
{
    return printPages(*layout(), printerName);
}

int ReportJob::print(QPrinter &printer)
{
    return printPages(*layout(), printer);
}

void ReportJob::exportTo(const QString &path, ExportFormat format)
{
    exportPages(*layout(), path, format);
}

JobLayout::JobLayout(std::vector<Report *> reports, QString title)
    : m_reports(std::move(reports))
    , m_title(std::move(title))
{ }

// Starts the next report's Layout only once the current one is finished, and resets m_taken
// because its pages start at 0. It then copies every page that is ready. Example: with report A of
// 2 pages and B of 1, m_pages ends as (A,0), (A,1), (B,0), so job page 2 is B's page 0. It returns
// false only when no reports are left to start.
bool JobLayout::layOutMore()
{
    if (m_layouts.empty() || m_layouts.back()->finished()) {
        if (m_next == m_reports.size())
            return false;
        m_layouts.push_back(std::make_unique<Layout>(*m_reports[m_next++]));
        m_taken = 0;
    }
    Layout &current = *m_layouts.back();
    current.ensurePage(m_taken);
    while (m_taken < current.pagesReady())
        m_pages.emplace_back(&current, m_taken++);
    return true;
}

// Returns false when the job ends before reaching that index.
bool JobLayout::ensurePage(int index)
{
    while (int(m_pages.size()) <= index)
        if (!layOutMore())
            return false;
    return true;
}

void JobLayout::finish()
{
    while (layOutMore()) { }
}

const Page &JobLayout::page(int index) const
{
    // at() throws for an index not yet laid out; ensurePage must come first.
    const auto &[layout, at] = m_pages.at(size_t(index));
    return layout->page(at);
}

bool JobLayout::finished() const
{
    return m_next == m_reports.size() && (m_layouts.empty() || m_layouts.back()->finished());
}

} // namespace report
