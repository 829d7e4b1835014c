#pragma once

#include "platform/db/DataSet.h"
#include "platform/report/Item.h"
#include "platform/report/Page.h"
#include "platform/report/PageSpool.h"

#include <deque>

namespace report {

class Band;
class Report;
struct SubDetail;

// Lays a report out into pages, one record at a time and only as far as asked, so a preview
// shows its first page while the rest is still to come.
//
// While it walks, the driving data set's controls are disabled; when the walk ends (or the
// layout is dropped half way) the data set stands again on the record it stood on, or is
// closed again when the layout had to open it. The layout never edits or posts: it refuses
// to start on a data set that is being edited, since a move would post the edit.
class Layout : public PageSource
{
public:
    explicit Layout(Report &report); // throws when the report is already being laid out
    ~Layout() override;

    bool ensurePage(int index) override;
    void finish() override;
    bool finished() const override { return m_phase == Phase::Done; }
    int pagesReady() const override { return int(m_pages.size()); }
    // A page parked in the spool is read back on the first ask and stays in memory after.
    const Page &page(int index) const override;
    QString title() const override;

    // Pages kept in memory from the start; the pages after them are parked in a temporary
    // file as they close, so a long report's memory does not grow with its length.
    int pagesInMemory = 32;

private:
    enum class Phase { Start, Records, End, Done };
    // A band printed and not yet placed. Its items add their steps straight onto the page
    // being filled, from `from` to `to`, in the band's own coordinates until it is placed:
    // a step moved from list to list would copy its font each time.
    struct Rendered
    {
        const Band *band;
        double height;
        size_t from, to;
        ItemOutput out; // its cells and the bottom it reached
    };

    void step();
    void start();
    void record();
    void end();

    void beginWalk();
    void endWalk();
    void releaseReport();

    void openPage();
    void closePage(bool last);
    void newPage();
    void printBand(Band &band);
    void printSubDetail(SubDetail &sub);
    void printBelonging(SubDetail &sub);
    void printDetail();
    void printGroupHeaders(int from);
    void printGroupFooters(int from);
    void place(Rendered &rendered, double y);
    // Starts a new page when the bands about to print would not fit on this one; a band
    // printed and waiting to be placed goes over to the new page with its steps.
    void keepTogether(double height, Rendered *pending = nullptr);
    // The groups' values on the current record, into keys.
    void groupKeys(std::vector<QVariant> &keys) const;

    Report &m_report;
    bool m_holdsReport = false; // this layout made the report busy
    Phase m_phase = Phase::Start;
    RenderContext m_context;
    mutable std::deque<Page> m_pages;
    mutable PageSpool m_spool;
    // Per page, where the spool holds it; no offset once it is in memory.
    mutable std::vector<PageSpool::Place> m_parkedAt;

    // The page being filled.
    Page m_page;
    size_t m_opsLastPage = 0;
    size_t m_rowsLastPage = 0;
    double m_y = 0;
    double m_bottom = 0;
    bool m_pageFresh = true; // nothing yet below the page and column headers in this column
    int m_column = 0; // the column being filled
    double m_columnTop = 0; // where the body starts on this page
    bool m_bodyPrinted = false; // a band other than headers and title printed
    std::vector<Rendered> *m_collect = nullptr; // page footer bands, placed at the bottom
    std::vector<std::vector<Cell>> m_spareCells; // cell lists of parked pages, their room kept

    // The walk.
    db::DataSet *m_dataSet = nullptr;
    bool m_walking = false;
    bool m_openedHere = false;
    db::Bookmark m_saved;
    // The groups' values on the record printed last, and on the next: their room is kept.
    std::vector<QVariant> m_keys, m_nextKeys;
};

} // namespace report
