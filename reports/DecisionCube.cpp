/*
 * Builds a cross-tabulation cube in memory from a query and turns it into pivots with subtotals.
 * Load keeps the query's connection, text and parameters and streams its rows once. Each active
 * dimension's values are coded into members, and every summary is summed per distinct combination
 * (a cell); the members are then sorted and the codes become ranks. Build merges cells over the
 * chosen row and column dimensions, adds every group total and the grand total, and lays them out
 * as header lines and a row-major grid. For a GroupedSql source the cube reads the ungrouped joins
 * and groups them itself.
 */
#include "reports/DecisionCube.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <set>
#include <unordered_map>

namespace {

// The members of a cross-tabulation line by their ranks; -1 stands for "every member".
struct Key
{
    // Slot i holds the rank for the i-th dimension in use. Unused slots stay -1, so keys of fewer
    // dimensions still compare and hash whole.
    std::array<qint32, TDecisionCube::MaxDimensions> v;
    bool operator==(const Key &o) const { return v == o.v; }
};
struct KeyHash
{
    // Mixes each slot in by xor then multiply, then folds the high bits down so that the bits the
    // table uses depend on every slot.
    size_t operator()(const Key &k) const
    {
        quint64 h = 1469598103934665603ull;
        for (qint32 x : k.v)
            h = (h ^ quint32(x)) * 1099511628211ull;
        return size_t(h ^ (h >> 29));
    }
};

// Null first, then numbers by value, then texts.
int kindOf(const QVariant &v)
{
    if (v.isNull())
        return 0;
    const int t = v.typeId();
    // Int, LongLong and Double sort together as numbers; every other non-null type sorts as text.
    return t == QMetaType::LongLong || t == QMetaType::Double || t == QMetaType::Int ? 1 : 2;
}
bool lessThan(const QVariant &a, const QVariant &b)
{
    const int ka = kindOf(a), kb = kindOf(b);
    if (ka != kb)
        return ka < kb;
    if (ka == 1)
        return a.toDouble() < b.toDouble();
    // Two nulls compare equal, since kind 0 falls through to false here. Texts follow QString's
    // case-sensitive ordering, so "B" comes before "a".
    return ka == 2 && a.toString() < b.toString();
}

// Codes the values of one dimension as they are read.
class Coder
{
public:
    // Returns v's index in members, adding v at the end the first time it is seen. Separate hashes
    // per type keep the number 5 and the text "5" as two members, and all nulls share one. For
    // example, "B", null, "A", "B" give codes 0, 1, 2, 0 with members B, null, A.
    qint32 code(const QVariant &v, std::vector<QVariant> &members)
    {
        if (v.isNull()) {
            if (m_null < 0) {
                m_null = qint32(members.size());
                members.push_back(v);
            }
            return m_null;
        }
        switch (v.typeId()) {
        case QMetaType::LongLong:
            return find(m_ints, v.toLongLong(), v, members);
        case QMetaType::Double:
            return find(m_doubles, v.toDouble(), v, members);
        default:
            return find(m_texts, v.toString(), v, members);
        }
    }

private:
    template<typename K>
    static qint32 find(
        QHash<K, qint32> &index, const K &key, const QVariant &v, std::vector<QVariant> &members)
    {
        auto it = index.find(key);
        if (it != index.end())
            return *it;
        const qint32 c = qint32(members.size());
        members.push_back(v);
        index.insert(key, c);
        return c;
    }
    QHash<qint64, qint32> m_ints;
    QHash<double, qint32> m_doubles;
    QHash<QString, qint32> m_texts;
    qint32 m_null = -1;
};

// A date read as ISO text, or a date, by its year.
QVariant yearOf(const QVariant &v)
{
    if (v.isNull())
        return v;
    const QString text = v.toString();
    bool ok = false;
    const qint64 year = text.left(4).toLongLong(&ok);
    // Any value whose first four characters parse as an integer becomes that integer. An ISO text
    // "YYYY-MM-DD" gives YYYY, and the text "12" gives 12; anything else is kept as it is.
    return ok ? QVariant(year) : v;
}

// The lines of one side of a cross-tabulation in display order: each group's lines, then its
// total; the grand total last.
struct Line
{
    std::vector<qint32> ranks;
    bool total;
};
// The set gives the leaves sorted. When the next leaf shares fewer leading ranks with the previous
// one, the totals of the groups being left come out, innermost first. For depth 2 with leaves
// (0,0), (0,1), (1,0) the lines are (0,0), (0,1), total (0), (1,0), total (1), grand total. Depth
// 1 gives the leaves then the grand total; depth 0 gives the grand total alone.
std::vector<Line> orderLines(const std::set<std::vector<qint32>> &leaves, size_t depth)
{
    std::vector<Line> lines;
    if (depth > 0) {
        const std::vector<qint32> *prev = nullptr;
        const auto closeGroups = [&](const std::vector<qint32> &last, size_t keep) {
            // Emits totals for levels depth-1 down to keep+1, each a prefix of the last leaf, so
            // the leaf level itself never gets a total line here.
            for (size_t level = depth - 1; level > keep; --level)
                lines.push_back({std::vector<qint32>(last.begin(), last.begin() + level), true});
        };
        for (const std::vector<qint32> &key : leaves) {
            if (prev) {
                size_t common = 0;
                while (common < depth && (*prev)[common] == key[common])
                    ++common;
                closeGroups(*prev, common);
            }
            lines.push_back({key, false});
            prev = &key;
        }
        if (prev)
            closeGroups(*prev, 0);
    }
    lines.push_back({{}, true});
    return lines;
}

} // namespace

// Holds one coded record per dimension and one value column per summary, indexed like their
// definitions.
TDecisionCube::TDecisionCube(std::vector<Dimension> dimensions, std::vector<Summary> summaries)
    : m_dimensions(std::move(dimensions))
    , m_summaries(std::move(summaries))
    , m_coded(m_dimensions.size())
    , m_values(m_summaries.size())
{ }

int TDecisionCube::ActiveDimensions() const
{
    return int(std::count_if(
        m_dimensions.begin(), m_dimensions.end(), [](const Dimension &d) { return d.active; }));
}

int TDecisionCube::ActiveSummaries() const
{
    return int(std::count_if(
        m_summaries.begin(), m_summaries.end(), [](const Summary &s) { return s.active; }));
}

bool TDecisionCube::SetDimensionActive(int dimension, bool active)
{
    Dimension &d = m_dimensions.at(size_t(dimension));
    // Only activating beyond MaxDimensions is refused; deactivating, or activating one already
    // active, succeeds. Nothing is read here: Build reads again when a dimension it needs was not
    // loaded.
    if (active && !d.active && ActiveDimensions() >= MaxDimensions)
        return false;
    d.active = active;
    return true;
}

bool TDecisionCube::SetSummaryActive(int summary, bool active)
{
    Summary &s = m_summaries.at(size_t(summary));
    if (active && !s.active && ActiveSummaries() >= MaxSummaries)
        return false;
    s.active = active;
    return true;
}

void TDecisionCube::Clear()
{
    // Clear also forgets the source, unlike clearCells, which keeps it for a re-read.
    m_source = Source {};
    clearCells();
}

void TDecisionCube::clearCells()
{
    for (Coded &c : m_coded)
        c = Coded {};
    for (std::vector<double> &v : m_values)
        v = {};
    m_cells = 0;
    m_rows = 0;
}

void TDecisionCube::SetGroupedSource(const QString &from)
{
    m_groupedFrom = from;
}

QString TDecisionCube::GroupedSql() const
{
    QStringList columns, sums;
    for (const Dimension &d : m_dimensions)
        columns << d.column;
    for (const Summary &sum : m_summaries)
        sums << QStringLiteral("SUM( %1 ) AS %2").arg(sum.summed, sum.field);
    const QString list = columns.join(QStringLiteral(", "));
    // Dimension columns a.X and b.Y with one summary summing c.Q as Q give "SELECT a.X, b.Y, SUM(
    // c.Q ) AS Q", the grouped source's text, then "GROUP BY a.X, b.Y", each on its own line.
    return QStringLiteral("SELECT %1, %2\n%3\nGROUP BY %1")
        .arg(list, sums.join(QStringLiteral(", ")), m_groupedFrom);
}

void TDecisionCube::Load(const db::Query &query)
{
    Clear();
    db::Connection *connection = query.connection();
    if (!connection)
        throw db::Error(QStringLiteral("No connection."));
    Source source {connection, query.sql(), {}};
    // The source counts as grouped only when its text equals exactly what GroupedSql yields now.
    // Any other text, or no grouped source set, is read as it stands.
    source.grouped = !m_groupedFrom.isEmpty() && source.sql == GroupedSql();
    for (const QString &name : query.paramNames())
        source.params.emplace_back(name, query.param(name));
    m_source = std::move(source);
    read();
}

void TDecisionCube::read()
{
    // A reading that fails keeps no cells, so that the next cross-tabulation reads again.
    try {
        readCells();
    } catch (...) {
        clearCells();
        throw;
    }
}

void TDecisionCube::readCells()
{
    clearCells();
    db::Connection *connection = m_source.connection;
    // The connection kept by Load serves every re-read and is opened here if it is closed.
    if (!connection->connected())
        connection->open();
    // The rows stream past once and are added up per cell of the active dimensions as they
    // pass, so that the cube holds its cells alone, however many rows there are. A grouped
    // source is read straight from its joins, without its grouping by every dimension.
    const bool grouped = m_source.grouped;
    std::vector<int> dimensions;
    for (size_t d = 0; d < m_dimensions.size(); ++d)
        if (m_dimensions[d].active)
            dimensions.push_back(int(d));
    if (dimensions.size() > size_t(MaxDimensions))
        throw db::Error(QStringLiteral("Too many dimensions"));
    QString sql = m_source.sql;
    QStringList columns; // of a grouped source: each once, and only names go into the text
    // Accepts only a plain name or table.name, so nothing else reaches the SQL text. Returns the
    // column's select position, reusing it when a dimension and a summary name the same column,
    // ignoring case.
    const auto columnOf = [&columns](const QString &column) {
        static const QRegularExpression name(
            QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
        if (!name.match(column).hasMatch())
            throw db::Error(QStringLiteral("Field not found: %1").arg(column));
        for (qsizetype i = 0; i < columns.size(); ++i)
            if (columns[i].compare(column, Qt::CaseInsensitive) == 0)
                return int(i);
        columns << column;
        return int(columns.size() - 1);
    };
    std::vector<int> dimensionColumns, summaryColumns;
    if (grouped) {
        for (int d : dimensions)
            dimensionColumns.push_back(columnOf(m_dimensions[size_t(d)].column));
        for (const Summary &sum : m_summaries)
            summaryColumns.push_back(columnOf(sum.summed));
        // Selects just those columns over the grouped source's text, so each result row is one
        // ungrouped row and the cube does the summing.
        sql = QStringLiteral("SELECT %1 %2")
                  .arg(columns.join(QStringLiteral(", ")), m_groupedFrom);
    }
    db::Database::Statement s = connection->database().prepare(sql);
    for (const auto &[name, value] : m_source.params)
        s.bind(name, value);
    if (!grouped) {
        // A plain source is matched by result column name, ignoring case, and a missing field
        // fails the whole reading.
        const auto fieldOf = [&s](const QString &field) {
            for (int i = 0; i < s.columnCount(); ++i)
                if (s.columnName(i).compare(field, Qt::CaseInsensitive) == 0)
                    return i;
            throw db::Error(QStringLiteral("Field not found: %1").arg(field));
        };
        for (int d : dimensions)
            dimensionColumns.push_back(fieldOf(m_dimensions[size_t(d)].field));
        for (const Summary &sum : m_summaries)
            summaryColumns.push_back(fieldOf(sum.field));
    }

    std::vector<Coder> coders(m_dimensions.size());
    // Set before the rows are read; if reading fails, clearCells resets these marks.
    for (int d : dimensions)
        m_coded[size_t(d)].loaded = true;
    std::unordered_map<Key, size_t, KeyHash> cellOf;
    while (s.step()) {
        Key k;
        k.v.fill(-1);
        // Key slots follow the order of the active dimensions, not their indices among all
        // dimensions.
        for (size_t i = 0; i < dimensions.size(); ++i) {
            const size_t d = size_t(dimensions[i]);
            QVariant v = s.column(dimensionColumns[i]);
            if (m_dimensions[d].grouping == Grouping::Year)
                v = yearOf(v);
            k.v[i] = coders[d].code(v, m_coded[d].members);
        }
        // A new combination becomes cell m_cells. Codes and values each grow by one entry, so cell
        // r's code in every active dimension and its values all sit at index r.
        const auto [cell, added] = cellOf.try_emplace(k, m_cells);
        if (added) {
            for (size_t i = 0; i < dimensions.size(); ++i)
                m_coded[size_t(dimensions[i])].codes.push_back(k.v[i]);
            for (std::vector<double> &values : m_values)
                values.push_back(0);
            ++m_cells;
        }
        for (size_t i = 0; i < m_summaries.size(); ++i)
            m_values[i][cell->second] += s.column(summaryColumns[i]).toDouble();
        ++m_rows;
    }
    for (int d : dimensions)
        rankMembers(m_coded[size_t(d)]);
}

void TDecisionCube::rankMembers(Coded &coded)
{
    // For example, members B, null, A with codes 0, 1, 2, 0 sort as order 1, 2, 0. Their ranks
    // become B 2, null 0, A 1, the codes become 2, 0, 1, 2, and the members become null, A, B.
    std::vector<qint32> order(coded.members.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
        [&coded](qint32 a, qint32 b) { return lessThan(coded.members[a], coded.members[b]); });
    // Members are kept in their order from here on: codes become ranks.
    std::vector<qint32> rank(order.size());
    std::vector<QVariant> sorted;
    sorted.reserve(order.size());
    for (size_t r = 0; r < order.size(); ++r) {
        rank[size_t(order[r])] = qint32(r);
        sorted.push_back(coded.members[size_t(order[r])]);
    }
    for (qint32 &c : coded.codes)
        c = rank[size_t(c)];
    coded.members = std::move(sorted);
}

QString TDecisionCube::memberText(int dimension, int code) const
{
    const QVariant &v = m_coded[size_t(dimension)].members[size_t(code)];
    // Double members show with two decimals, so 3.5 shows as "3.50".
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'f', 2);
    return v.toString();
}

QStringList TDecisionCube::Members(int dimension) const
{
    QStringList out;
    for (size_t c = 0; c < m_coded[size_t(dimension)].members.size(); ++c)
        out << memberText(dimension, int(c));
    return out;
}

std::vector<size_t> TDecisionCube::Pivot::TopRows() const
{
    std::vector<size_t> out;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].level() == (rowDimensions.empty() ? 0 : 1))
            out.push_back(i);
    return out;
}

std::vector<size_t> TDecisionCube::Pivot::TopColumns() const
{
    std::vector<size_t> out;
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].level() == (columnDimensions.empty() ? 0 : 1))
            out.push_back(i);
    return out;
}

TDecisionCube::Pivot TDecisionCube::Build(
    const std::vector<int> &rows, const std::vector<int> &columns, int summary)
{
    const size_t nr = rows.size(), nc = columns.size();
    // The row and column dimensions together must fit in one Key, and each must be active so that
    // it is coded.
    if (nr + nc > size_t(MaxDimensions))
        throw db::Error(QStringLiteral("Too many dimensions"));
    for (int d : rows)
        if (!m_dimensions.at(size_t(d)).active)
            throw db::Error(QStringLiteral("The dimension is not active"));
    for (int d : columns)
        if (!m_dimensions.at(size_t(d)).active)
            throw db::Error(QStringLiteral("The dimension is not active"));
    if (!m_summaries.at(size_t(summary)).active)
        throw db::Error(QStringLiteral("The summary is not active"));
    std::vector<int> dims = rows;
    dims.insert(dims.end(), columns.begin(), columns.end());
    // A dimension activated after the last reading has no codes, so the source is read again with
    // every dimension now active. After Clear there is no source and nothing is read.
    if (m_source.connection && std::any_of(dims.begin(), dims.end(), [this](int d) {
            return !m_coded[size_t(d)].loaded;
        }))
        read();

    // The sums of the finest cells, then of every group and total of them.
    std::unordered_map<Key, double, KeyHash> leaves;
    const std::vector<double> &values = m_values[size_t(summary)];
    // Cells that differ only in active dimensions left out of this pivot merge into one leaf here.
    for (size_t r = 0; r < m_cells; ++r) {
        Key k;
        k.v.fill(-1);
        for (size_t i = 0; i < dims.size(); ++i)
            k.v[i] = m_coded[size_t(dims[i])].codes[r];
        leaves[k] += values[r];
    }
    std::unordered_map<Key, double, KeyHash> sums;
    std::set<std::vector<qint32>> rowLeaves, columnLeaves;
    for (const auto &[key, value] : leaves) {
        rowLeaves.insert(std::vector<qint32>(key.v.begin(), key.v.begin() + qsizetype(nr)));
        columnLeaves.insert(std::vector<qint32>(
            key.v.begin() + qsizetype(nr), key.v.begin() + qsizetype(nr + nc)));
        // Each leaf is added to (nr + 1) × (nc + 1) sums, blanking the row ranks from i on and the
        // column ranks from j on. With 2 row dimensions and 1 column dimension that is 6 sums,
        // from the leaf itself to the all -1 grand total. These are the prefixes orderLines emits
        // as lines.
        for (size_t i = 0; i <= nr; ++i)
            for (size_t j = 0; j <= nc; ++j) {
                Key m = key;
                for (size_t a = i; a < nr; ++a)
                    m.v[a] = -1;
                for (size_t b = j; b < nc; ++b)
                    m.v[nr + b] = -1;
                sums[m] += value;
            }
    }

    Pivot p;
    p.rowDimensions = rows;
    p.columnDimensions = columns;
    p.summary = summary;
    const std::vector<Line> rowLines = orderLines(rowLeaves, nr);
    const std::vector<Line> columnLines = orderLines(columnLeaves, nc);
    const auto header = [this](const Line &l, const std::vector<int> &side) {
        Header h;
        h.total = l.total;
        for (size_t i = 0; i < l.ranks.size(); ++i)
            h.members << memberText(side[i], l.ranks[i]);
        return h;
    };
    for (const Line &l : rowLines)
        p.rows.push_back(header(l, rows));
    for (const Line &l : columnLines)
        p.columns.push_back(header(l, columns));
    // Cells run row by row: row line r and column line c sit at r × columns.size() + c.
    p.cells.reserve(rowLines.size() * columnLines.size());
    for (const Line &r : rowLines)
        for (const Line &c : columnLines) {
            Key k;
            k.v.fill(-1);
            std::copy(r.ranks.begin(), r.ranks.end(), k.v.begin());
            std::copy(c.ranks.begin(), c.ranks.end(), k.v.begin() + qsizetype(nr));
            const auto it = sums.find(k);
            // A row line and a column line that never meet in the data get NaN, not 0. With no
            // data at all the pivot is one grand-total row and column holding a NaN cell.
            p.cells.push_back(
                it == sums.end() ? std::numeric_limits<double>::quiet_NaN() : it->second);
        }
    return p;
}
