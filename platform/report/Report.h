#pragma once

// The band report engine: the program's stand-in for the report components its windows were
// built on. A report is a page setup, an optional driving data set and bands (title, page
// header, column header, nested groups with headers and footers, detail, sub-details on
// second data sets, child bands, summary, page footer) holding labels, data fields,
// expressions, running totals, system data, shapes, pictures and rich text. It is laid out
// page by page into display lists (Layout), which the preview window, the printer, the PDF
// writer and the text-like export filters all read.
//
// Invariants: a report only reads. Laying it out moves the data sets' cursors and nothing
// else: no edit, no post; the driving data set is back on its record afterwards. Every page
// of one run comes from one walk, so previews, prints and exports of the same data agree.

#include "platform/report/Aggregate.h"
#include "platform/report/Band.h"
#include "platform/report/Output.h"
#include "platform/report/Page.h"

#include <memory>

class QPrinter;

namespace db {
class DataSet;
}

namespace report {

class Layout;

class Report
{
public:
    Report();
    ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    QString title; // system data, the PDF's title, the exports' sheet name
    PageSetup page;
    db::DataSet *dataSet = nullptr; // none: the detail prints once
    bool printFirstPageHeader = true;
    bool printLastPageFooter = true;
    // An empty data set gives no page (there is nothing to print or export), unless the report
    // asks for a page of headers and summary all the same.
    bool printIfEmpty = false;
    // The body bands (everything but the page header and footer, the column header and the
    // title) flow down the first column, then the next, then onto a new page; their items are
    // laid out for one column's width.
    int columns = 1;
    double columnSpacing = 0;
    double columnWidth() const;
    // When the report starts, with the data set on its first record; after its last page.
    std::function<void(Report &)> beforePrint;
    std::function<void(Report &)> afterPrint;

    // The one band of a kind: Title, PageHeader, ColumnHeader, Detail, Summary or PageFooter,
    // made on first use.
    Band &band(BandType type);
    Band *findBand(BandType type) const;
    // Groups nest in the order they are added, the first outermost.
    Group &addGroup(std::function<QVariant()> expression);
    const std::vector<std::unique_ptr<Group>> &groups() const { return m_groups; }
    // Rows of another data set after the master band (the detail when none is given).
    SubDetail &addSubDetail(db::DataSet &dataSet, Band *master = nullptr);
    const std::vector<std::unique_ptr<SubDetail>> &subDetails() const { return m_subDetails; }
    // A running total over the prints of countOn, started again at each turn of resetAt.
    Aggregate &addAggregate(Aggregate::Kind kind, std::function<QVariant()> value,
        const Band &countOn, const Band *resetAt = nullptr);
    const std::vector<std::unique_ptr<Aggregate>> &aggregates() const { return m_aggregates; }

    // False while a layout of this report is running.
    bool available() const { return !m_busy; }
    // Its data sets let go of any statement they hold open (see db::DataSet::endPass): a walk
    // is over, or a report opened for a walk waits for the user.
    void endPasses();

    // A fresh layout, which lays pages out as they are asked for.
    std::unique_ptr<Layout> layout();
    // The preview window, modal; gives its modal result.
    int preview();
    // Prints on the default printer, a printer by name, or a printer set up by the caller;
    // gives the number of pages printed. Throws when there is no such printer.
    int print();
    int print(const QString &printerName);
    int print(QPrinter &printer);
    void exportTo(const QString &path, ExportFormat format);
    void exportTo(const QString &path); // the format by the file's suffix

private:
    friend class Layout;
    std::map<BandType, std::unique_ptr<Band>> m_bands;
    std::vector<std::unique_ptr<Group>> m_groups;
    std::vector<std::unique_ptr<SubDetail>> m_subDetails;
    std::vector<std::unique_ptr<Aggregate>> m_aggregates;
    bool m_busy = false;
};

} // namespace report
