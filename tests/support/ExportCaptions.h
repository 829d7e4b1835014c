#pragma once
// A report's exported table read against its first page: each value stands under the caption the
// page prints above it.
#include "platform/report/Page.h"

#include <gtest/gtest.h>

#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace test {

// The captions the first page prints over its values (its detail lines, else, in a report of
// totals, every line below its headers), each value's by its frame. The line of captions is the
// one of two texts or more in a header band above the first value with the most texts each over
// values of one place, the highest of equals (a title or a group's name stands alone); a value is
// captioned by that line's text standing over it most, else by the lowest text a line above prints
// over it.
inline std::map<const report::Cell *, QString> captionsOver(const report::Page &page)
{
    using report::BandType;
    const auto header = [](BandType b) {
        return b == BandType::Title || b == BandType::PageHeader || b == BandType::ColumnHeader
            || b == BandType::GroupHeader;
    };
    const auto texted = [](const report::Row &row) {
        return std::any_of(row.cells.begin(), row.cells.end(),
            [](const report::Cell &c) { return !c.text.trimmed().isEmpty(); });
    };
    const bool detail = std::any_of(page.rows.begin(), page.rows.end(),
        [&](const report::Row &r) { return r.band == BandType::Detail && texted(r); });
    const auto isValue = [&](const report::Row &r) {
        return detail ? r.band == BandType::Detail
                      : !header(r.band) && r.band != BandType::PageFooter;
    };
    std::vector<const report::Cell *> values;
    std::vector<std::vector<const report::Cell *>> lines; // of the headers above the values
    bool below = false;
    for (const report::Row &row : page.rows) {
        below = below || (isValue(row) && texted(row));
        for (const report::Cell &c : row.cells) {
            if (c.text.trimmed().isEmpty())
                continue;
            if (isValue(row)) {
                values.push_back(&c);
                continue;
            }
            if (below || !header(row.band))
                continue;
            const auto same = std::find_if(lines.begin(), lines.end(), [&c](const auto &line) {
                return std::fabs(line.front()->rect.top() - c.rect.top()) <= 3;
            });
            if (same == lines.end())
                lines.push_back({&c});
            else
                same->push_back(&c);
        }
    }
    std::erase_if(lines, [](const auto &line) { return line.size() < 2; });
    std::stable_sort(lines.begin(), lines.end(), [](const auto &a, const auto &b) {
        return a.front()->rect.top() < b.front()->rect.top();
    });
    const auto over = [](const report::Cell *a, const report::Cell *b) {
        return std::min(a->rect.right(), b->rect.right())
            - std::max(a->rect.left(), b->rect.left());
    };
    // A text over the middles of values standing in two places spans columns: it captions none.
    std::set<long> middles;
    for (const report::Cell *v : values)
        middles.insert(std::lround(v->rect.center().x()));
    const auto captioning = [&](const report::Cell *c) {
        const auto within = std::count_if(middles.begin(), middles.end(),
            [c](long m) { return m >= c->rect.left() && m <= c->rect.right(); });
        return within <= 1
            && std::any_of(values.begin(), values.end(), [&](auto *v) { return over(c, v) > 0; });
    };
    int chosen = -1;
    long most = 1;
    for (size_t l = 0; l < lines.size(); ++l) {
        const long standing = std::count_if(lines[l].begin(), lines[l].end(), captioning);
        if (standing > most) {
            most = standing;
            chosen = int(l);
        }
    }
    std::map<const report::Cell *, QString> out;
    for (const report::Cell *v : values) {
        const report::Cell *best = nullptr;
        for (int l = chosen; l >= 0 && !best; --l)
            for (const report::Cell *c : lines[size_t(l)])
                if (over(c, v) > 0 && (!best || over(c, v) > over(best, v)))
                    best = c;
        out[v] = best ? best->text.trimmed() : QString();
    }
    return out;
}

// The table of a comma-separated export, read back, against the report's first page: the
// captions row is the first holding every caption the page prints over values, and each value of
// the page that the table holds once stands under the caption printed above it (none where none
// is printed: no item's or field's name).
inline void expectValuesUnderTheCaptionsPrintedAboveThem(
    const report::Page &page, const QList<QStringList> &records)
{
    QStringList dump;
    for (const QStringList &r : records)
        dump << r.join('|');
    SCOPED_TRACE(dump.join('\n').toStdString());
    // The captions row: the first holding every caption the page prints over values.
    const auto printed = captionsOver(page);
    QSet<QString> shown;
    for (const auto &[cell, caption] : printed)
        if (!caption.isEmpty())
            shown.insert(caption);
    int at = 0;
    const auto holdsAll = [&shown](QStringList r) {
        for (QString &field : r)
            field = field.trimmed();
        return r.filter(QRegularExpression("\\S")).size() > 1
            && std::all_of(shown.begin(), shown.end(),
                [&r](const QString &caption) { return r.contains(caption); });
    };
    while (at < records.size() && !holdsAll(records[at]))
        ++at;
    ASSERT_LT(at, records.size()) << "no captions row";
    const QStringList &head = records[at];
    // Where each text of the file stands, the captions row left out.
    QMap<QString, QList<int>> columns;
    for (int r = at + 1; r < records.size(); ++r)
        for (int col = 0; col < records[r].size(); ++col)
            columns[records[r][col]] << col;
    int checked = 0;
    QStringList pageDump;
    for (const report::Row &row : page.rows) {
        QStringList t;
        for (const report::Cell &cell : row.cells)
            t << QString("%1@%2-%3").arg(cell.text).arg(cell.rect.left()).arg(cell.rect.right());
        pageDump << report::bandTypeName(row.band) + ": " + t.join(" | ");
    }
    SCOPED_TRACE(pageDump.join('\n').toStdString());
    for (const auto &[cell, above] : printed) {
        if (columns.value(cell->text).size() != 1)
            continue;
        ++checked;
        const QString caption = head[columns.value(cell->text).front()].trimmed();
        EXPECT_EQ(caption, above) << "over " << cell->text.toStdString();
    }
    // A report without lines (no journals in the period) prints only its totals; lines all
    // alike (one date) cannot be told apart.
    QMap<QString, int> detailTexts;
    for (const report::Row &r : page.rows)
        if (r.band == report::BandType::Detail)
            for (const report::Cell &c : r.cells)
                ++detailTexts[c.text];
    const bool lines
        = std::any_of(detailTexts.begin(), detailTexts.end(), [](int n) { return n == 1; });
    EXPECT_TRUE(checked > 0 || !lines) << "no value of the first page checked";
}

} // namespace test
