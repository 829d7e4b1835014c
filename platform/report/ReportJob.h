#pragma once

#include "platform/report/Layout.h"
#include "platform/report/Output.h"

#include <memory>
#include <vector>

class QPrinter;

namespace report {

class Report;

// Several reports printed as one job: one printer job, one PDF, one preview. Each report
// keeps its own page numbers ("Page 1 of 2" of an invoice stays its own) and is laid out
// only when the one before it is finished, so reports over the same data set never walk it
// at the same time.
class ReportJob
{
public:
    QString title; // the job's name; the first report's title when empty
    void add(Report &report);
    const std::vector<Report *> &reports() const { return m_reports; }

    std::unique_ptr<PageSource> layout();
    int preview();
    int print();
    int print(const QString &printerName);
    int print(QPrinter &printer);
    void exportTo(const QString &path, ExportFormat format);

private:
    std::vector<Report *> m_reports;
};

// The pages of a job's reports, one after the other.
class JobLayout : public PageSource
{
public:
    JobLayout(std::vector<Report *> reports, QString title);
    bool ensurePage(int index) override;
    void finish() override;
    bool finished() const override;
    int pagesReady() const override { return int(m_pages.size()); }
    const Page &page(int index) const override;
    QString title() const override { return m_title; }

private:
    bool layOutMore();
    std::vector<Report *> m_reports;
    QString m_title;
    size_t m_next = 0;
    std::vector<std::unique_ptr<Layout>> m_layouts;
    int m_taken = 0; // pages of the last layout already in m_pages
    // Each page as its layout and its index there: a layout reads a parked page back only
    // when it is asked for.
    std::vector<std::pair<const Layout *, int>> m_pages;
};

} // namespace report
