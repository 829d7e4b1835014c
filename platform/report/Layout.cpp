#include "platform/report/Layout.h"

#include "platform/db/Error.h"
#include "platform/report/Report.h"

#include <optional>
#include <stdexcept>

namespace report {

namespace {

// Bands that belong to the page rather than to the data: they never push to a new page.
bool isPageBand(BandType t)
{
    return t == BandType::PageHeader || t == BandType::PageFooter || t == BandType::ColumnHeader;
}

bool isBody(BandType t)
{
    return !isPageBand(t) && t != BandType::Title;
}

// The room on a roll, which has no page end.
constexpr double Unbounded = 1e12;
// Rounding room when a band is measured against what is left of the page.
constexpr double Slack = 0.01;

void refuseEditing(const db::DataSet &ds)
{
    if (ds.state() == db::DataSetState::Edit || ds.state() == db::DataSetState::Insert)
        throw db::Error(
            ds.name, QStringLiteral("Cannot print a report while the data set is being edited"));
}

using db::ControlsOff;

} // namespace

Layout::Layout(Report &report)
    : m_report(report)
{
    if (report.m_busy)
        throw std::runtime_error("Report not available: it is already being prepared");
    report.m_busy = true;
    m_holdsReport = true;
    m_context.title = report.title;
    m_context.started = QDateTime::currentDateTime();
}

Layout::~Layout()
{
    if (m_walking) {
        try {
            endWalk();
        } catch (...) {
            // A destructor cannot report: the position stays wherever the walk left it.
        }
    }
    // A layout given up before its walk began leaves no statement open either.
    if (m_holdsReport)
        m_report.endPasses();
    releaseReport();
}

void Layout::releaseReport()
{
    // Only the layout that made the report busy frees it: a later layout may be running.
    if (m_holdsReport)
        m_report.m_busy = false;
    m_holdsReport = false;
}

const Page &Layout::page(int index) const
{
    Page &page = m_pages.at(size_t(index));
    if (PageSpool::Place &at = m_parkedAt[size_t(index)]; at.offset >= 0) {
        m_spool.read(at, page);
        at = {};
    }
    return page;
}

QString Layout::title() const
{
    return m_report.title;
}

bool Layout::ensurePage(int index)
{
    while (int(m_pages.size()) <= index && m_phase != Phase::Done)
        step();
    return index < int(m_pages.size());
}

void Layout::finish()
{
    while (m_phase != Phase::Done)
        step();
}

void Layout::step()
{
    try {
        switch (m_phase) {
        case Phase::Start:
            start();
            break;
        case Phase::Records:
            record();
            break;
        case Phase::End:
            end();
            break;
        case Phase::Done:
            break;
        }
    } catch (...) {
        // A failed layout ends here; the pages made so far stay readable.
        m_phase = Phase::Done;
        releaseReport();
        if (m_walking) {
            try {
                endWalk();
            } catch (...) { }
        }
        throw;
    }
}

void Layout::start()
{
    for (const auto &a : m_report.aggregates())
        a->reset();
    beginWalk();
    if (m_report.beforePrint)
        m_report.beforePrint(m_report);
    // A sub-detail read beside the master starts at its first row with it.
    for (const auto &sub : m_report.subDetails())
        if (sub->belongs && sub->dataSet && sub->dataSet->active())
            sub->dataSet->first();
    if (m_dataSet && m_dataSet->isEmpty() && !m_report.printIfEmpty) {
        endWalk();
        m_phase = Phase::Done;
        releaseReport();
        return;
    }
    openPage();
    if (!m_dataSet) {
        printDetail();
        m_phase = Phase::End;
    } else if (m_dataSet->eof()) {
        m_phase = Phase::End;
    } else {
        groupKeys(m_keys);
        printGroupHeaders(0);
        m_phase = Phase::Records;
    }
}

void Layout::record()
{
    printDetail();
    m_dataSet->next();
    const bool atEnd = m_dataSet->eof();
    const int groups = int(m_report.groups().size());
    int broken = groups;
    if (atEnd) {
        broken = 0;
    } else {
        groupKeys(m_nextKeys);
        for (int i = 0; i < groups && broken == groups; ++i)
            if (m_nextKeys[size_t(i)] != m_keys[size_t(i)])
                broken = i;
    }
    if (broken < groups) {
        // Footers print on the group's last record; at the end the cursor is still on it.
        if (!atEnd)
            m_dataSet->prior();
        printGroupFooters(broken);
        if (!atEnd)
            m_dataSet->next();
    }
    if (atEnd) {
        m_phase = Phase::End;
        return;
    }
    m_keys.swap(m_nextKeys);
    if (broken < groups)
        printGroupHeaders(broken);
}

void Layout::end()
{
    if (Band *summary = m_report.findBand(BandType::Summary))
        printBand(*summary);
    closePage(true);
    if (m_report.afterPrint)
        m_report.afterPrint(m_report);
    endWalk();
    for (Page &p : m_pages)
        p.count = int(m_pages.size());
    m_phase = Phase::Done;
    releaseReport();
}

void Layout::beginWalk()
{
    m_dataSet = m_report.dataSet;
    if (!m_dataSet)
        return;
    refuseEditing(*m_dataSet);
    m_openedHere = !m_dataSet->active();
    if (m_openedHere)
        m_dataSet->open();
    m_saved = m_dataSet->bookmark();
    m_dataSet->disableControls();
    m_walking = true;
    m_dataSet->first();
}

void Layout::endWalk()
{
    if (!m_walking)
        return;
    m_walking = false;
    // The position comes back while the controls are still off, so they see one move.
    ControlsOff off(*m_dataSet, true);
    if (m_openedHere)
        m_dataSet->close();
    else if (m_saved.isValid())
        m_dataSet->gotoBookmark(m_saved);
    // No statement stays open once the walk is over, whether it ended or failed: an open one
    // would keep other workstations from writing while the report window stays open.
    m_report.endPasses();
}

void Layout::groupKeys(std::vector<QVariant> &keys) const
{
    keys.clear();
    for (const auto &g : m_report.groups())
        keys.push_back(g->expression ? g->expression() : QVariant());
}

void Layout::openPage()
{
    const PageSetup &setup = m_report.page;
    // The lists keep the room of a page parked before: pages of one report hold about as
    // much as each other, so their room is made once.
    m_page.ops.clear();
    m_page.rows.clear();
    m_page.count = 0;
    m_page.ops.reserve(m_opsLastPage);
    m_page.rows.reserve(m_rowsLastPage);
    m_page.size = setup.size();
    m_page.number = int(m_pages.size()) + 1;
    m_y = setup.margins.top();
    m_pageFresh = true;
    m_bodyPrinted = false;
    const Band *footer = m_report.findBand(BandType::PageFooter);
    m_bottom = setup.isRoll()
        ? Unbounded
        : m_page.size.height() - setup.margins.bottom() - (footer ? footer->nominalHeight() : 0);

    if (Band *header = m_report.findBand(BandType::PageHeader);
        header && (m_page.number > 1 || m_report.printFirstPageHeader))
        printBand(*header);
    if (Band *title = m_report.findBand(BandType::Title); title && m_page.number == 1)
        printBand(*title);
    if (Band *columns = m_report.findBand(BandType::ColumnHeader))
        printBand(*columns);
    m_column = 0;
    m_columnTop = m_y;
}

void Layout::closePage(bool last)
{
    const PageSetup &setup = m_report.page;
    std::vector<Rendered> block;
    Band *footer = m_report.findBand(BandType::PageFooter);
    if (footer && (!last || m_report.printLastPageFooter)) {
        m_collect = &block;
        try {
            printBand(*footer);
        } catch (...) {
            m_collect = nullptr;
            throw;
        }
        m_collect = nullptr;
    }
    double height = 0;
    for (const Rendered &r : block)
        height += r.height;
    double y = setup.isRoll() ? m_y : m_page.size.height() - setup.margins.bottom() - height;
    for (Rendered &r : block) {
        place(r, y);
        y += r.height;
    }
    if (setup.isRoll())
        m_page.size.setHeight(y + setup.margins.bottom());
    m_opsLastPage = m_page.ops.size();
    m_rowsLastPage = m_page.rows.size();
    PageSpool::Place parkedAt;
    if (int(m_pages.size()) >= pagesInMemory) {
        parkedAt = m_spool.write(m_page);
        Page parked;
        parked.size = m_page.size;
        parked.number = m_page.number;
        m_pages.push_back(std::move(parked));
        // The page's lists are filled again by the next page.
        m_page.ops.clear();
        for (Row &row : m_page.rows) {
            row.cells.clear();
            m_spareCells.push_back(std::move(row.cells));
        }
        m_page.rows.clear();
    } else {
        m_pages.push_back(std::move(m_page));
    }
    m_parkedAt.push_back(parkedAt);
}

void Layout::newPage()
{
    closePage(false);
    openPage();
}

void Layout::keepTogether(double height, Rendered *pending)
{
    if (m_collect)
        return; // the page footer's own bands: the page is closing
    if (m_pageFresh || m_y + height <= m_bottom + Slack)
        return;
    if (m_column + 1 < m_report.columns) {
        ++m_column;
        m_y = m_columnTop;
        m_pageFresh = true;
        return;
    }
    if (!pending) {
        newPage();
        return;
    }
    // The band's steps are the page's last: they leave it before its footer prints.
    const auto from = m_page.ops.begin() + qsizetype(pending->from);
    std::vector<PageOp> steps(
        std::make_move_iterator(from), std::make_move_iterator(m_page.ops.end()));
    m_page.ops.erase(from, m_page.ops.end());
    newPage();
    pending->from = m_page.ops.size();
    m_page.ops.insert(m_page.ops.end(), std::make_move_iterator(steps.begin()),
        std::make_move_iterator(steps.end()));
    pending->to = m_page.ops.size();
}

void Layout::printBand(Band &band)
{
    for (const auto &a : m_report.aggregates())
        if (a->resetAt() == &band)
            a->reset();
    bool print = band.enabled;
    if (print && band.beforePrint)
        band.beforePrint(band, print);
    if (print) {
        const BandType type = band.type();
        if (band.forceNewPage && m_bodyPrinted && isBody(type))
            newPage();
        Rendered r {&band, 0, m_page.ops.size(), 0, {}};
        if (!m_spareCells.empty()) {
            r.out.cells = std::move(m_spareCells.back());
            m_spareCells.pop_back();
        }
        r.out.cells.reserve(band.items().size());
        // The items add their steps to the page's list, lent to them while they print.
        r.out.ops.swap(m_page.ops);
        try {
            for (const auto &item : band.items())
                if (item->enabled)
                    item->render(m_context, r.out);
        } catch (...) {
            r.out.ops.swap(m_page.ops);
            throw;
        }
        r.out.ops.swap(m_page.ops);
        r.to = m_page.ops.size();
        r.height = std::max(band.height, r.out.bottom);
        if (m_collect) {
            m_collect->push_back(std::move(r));
        } else {
            if (!isPageBand(type))
                keepTogether(r.height, &r);
            place(r, m_y);
            m_y += r.height;
            m_pageFresh = m_pageFresh && isPageBand(type);
            m_bodyPrinted = m_bodyPrinted || isBody(type);
        }
        for (const auto &a : m_report.aggregates())
            if (a->countOn() == &band)
                a->add();
        if (band.afterPrint)
            band.afterPrint(band);
    }
    for (const auto &child : band.children())
        printBand(*child);
    for (const auto &sub : m_report.subDetails())
        if (sub->master == &band)
            printSubDetail(*sub);
}

void Layout::place(Rendered &rendered, double y)
{
    double x = m_report.page.margins.left();
    if (m_column > 0 && isBody(rendered.band->type()))
        x += m_column * (m_report.columnWidth() + m_report.columnSpacing);
    for (size_t i = rendered.from; i < rendered.to; ++i)
        m_page.ops[i].rect.translate(x, y);
    if (rendered.out.cells.empty())
        return;
    Row row;
    row.band = rendered.band->type();
    row.cells = std::move(rendered.out.cells);
    for (Cell &c : row.cells)
        c.rect.translate(x, y);
    m_page.rows.push_back(std::move(row));
}

void Layout::printDetail()
{
    ++m_context.detailNumber;
    if (Band *detail = m_report.findBand(BandType::Detail))
        printBand(*detail);
}

void Layout::printGroupHeaders(int from)
{
    const auto &groups = m_report.groups();
    double height = 0;
    bool force = false;
    for (size_t i = size_t(from); i < groups.size(); ++i) {
        height += groups[i]->header.nominalHeight();
        force = force || (groups[i]->header.enabled && groups[i]->header.forceNewPage);
    }
    if (force && m_bodyPrinted)
        newPage();
    // A header never stands alone at the foot of a page: it keeps its first detail with it.
    if (const Band *detail = m_report.findBand(BandType::Detail))
        height += detail->nominalHeight();
    keepTogether(height);
    for (size_t i = size_t(from); i < groups.size(); ++i)
        printBand(groups[i]->header);
}

void Layout::printGroupFooters(int from)
{
    const auto &groups = m_report.groups();
    for (int i = int(groups.size()) - 1; i >= from; --i)
        printBand(groups[size_t(i)]->footer);
}

void Layout::printSubDetail(SubDetail &sub)
{
    if (sub.belongs) {
        printBelonging(sub);
        return;
    }
    db::DataSet *ds = sub.dataSet;
    const bool active = ds && ds->active();
    std::optional<ControlsOff> off;
    db::Bookmark saved;
    if (active) {
        refuseEditing(*ds);
        off.emplace(*ds);
        saved = ds->bookmark();
        ds->first();
    }
    const bool rows = active && !ds->eof();
    if (rows || sub.printIfEmpty) {
        keepTogether(sub.header.nominalHeight() + (rows ? sub.band.nominalHeight() : 0));
        printBand(sub.header);
        for (; rows && !ds->eof(); ds->next())
            printBand(sub.band);
        printBand(sub.footer);
    }
    if (active && saved.isValid() && ds->active()) {
        try {
            ds->gotoBookmark(saved);
        } catch (const db::Error &) {
            // The record left the detail's view (its master moved): nothing to go back to.
        }
    }
}

void Layout::printBelonging(SubDetail &sub)
{
    db::DataSet *ds = sub.dataSet;
    const bool active = ds && ds->active();
    std::optional<ControlsOff> off;
    if (active) {
        refuseEditing(*ds);
        off.emplace(*ds);
    }
    const bool rows = active && !ds->eof() && sub.belongs();
    if (rows || sub.printIfEmpty) {
        keepTogether(sub.header.nominalHeight() + (rows ? sub.band.nominalHeight() : 0));
        printBand(sub.header);
        for (; rows && !ds->eof() && sub.belongs(); ds->next())
            printBand(sub.band);
        printBand(sub.footer);
    }
}

} // namespace report
