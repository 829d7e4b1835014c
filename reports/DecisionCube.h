#pragma once

// The sales analysis cube: the rows of a query read once and added up per cell of the active
// dimensions as they pass (each dimension's values coded by member, each summary's sum as a
// number), and cross-tabulations of those dimensions with subtotals and totals. The cube keeps
// one entry per distinct cell, not per row, so what it holds does not grow with the rows; a
// dimension activated after loading is read by asking the query again when a cross-tabulation
// needs it. At most 5 dimensions and 10 summaries are active at a time; a change beyond that
// is refused.
//
// Invariants: a cross-tabulation's grand total of a summary is the sum of that summary over
// every row of the query; each subtotal is the sum of the cells it closes; members are in
// ascending order of their values (numbers as numbers, dates by year where the dimension
// groups so).

#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

namespace db {
class Connection;
class Query;
} // namespace db

class TDecisionCube
{
public:
    static constexpr int MaxDimensions = 5;
    static constexpr int MaxSummaries = 10;

    enum class Grouping { None, Year };
    struct Dimension
    {
        QString field;
        QString name;
        bool active = false;
        Grouping grouping = Grouping::None;
        QString column = {}; // as a grouped source's joins name it
    };
    struct Summary
    {
        QString field;
        QString name;
        bool active = true;
        QString summed = {}; // the column a grouped source sums
    };

    TDecisionCube(std::vector<Dimension> dimensions, std::vector<Summary> summaries);

    const std::vector<Dimension> &Dimensions() const { return m_dimensions; }
    const std::vector<Summary> &Summaries() const { return m_summaries; }
    int ActiveDimensions() const;
    int ActiveSummaries() const;
    // False, and nothing changed, when the change would pass a limit.
    bool SetDimensionActive(int dimension, bool active);
    bool SetSummaryActive(int summary, bool active);

    // A grouped source: its rows (joins and conditions, from the FROM clause on) added up by
    // every dimension's column, each summary the sum of its column. GroupedSql is that query's
    // text; a query of that text is read as the source's rows with the active dimensions'
    // columns alone, which add up to the same sums without the grouping by every dimension.
    void SetGroupedSource(const QString &from);
    QString GroupedSql() const;

    // Reads the query's rows with its parameters, added up per cell of the active dimensions;
    // the query itself stays closed. The cube keeps the text and parameters to read other
    // dimensions later, until Clear.
    void Load(const db::Query &query);
    void Clear();
    // The rows the cells add up: the query's, or the grouped source's before its grouping.
    qsizetype RowCount() const { return m_rows; }
    // The members of a loaded dimension in their order, as shown.
    QStringList Members(int dimension) const;

    // A line of a cross-tabulation's rows or columns: the members of the first `level`
    // dimensions; a total line closes the group of its members (level 0: the grand total).
    struct Header
    {
        QStringList members;
        bool total = false;
        int level() const { return int(members.size()); }
    };
    struct Pivot
    {
        std::vector<int> rowDimensions, columnDimensions;
        int summary = 0;
        std::vector<Header> rows, columns; // in display order, each group followed by its total
        std::vector<double> cells; // rows x columns; NaN where no row of the cube falls
        double value(size_t row, size_t column) const
        {
            return cells[row * columns.size() + column];
        }
        // The first-level lines: the groups of the first dimension (its members), or, without
        // such a dimension, the grand total alone.
        std::vector<size_t> TopRows() const;
        std::vector<size_t> TopColumns() const;
    };
    // The cross-tabulation of active dimensions on the rows and the columns, for an active
    // summary. Throws for a dimension or summary that is not active; reads the query again
    // when a dimension it needs was not active at the last reading.
    Pivot Build(const std::vector<int> &rows, const std::vector<int> &columns, int summary);

private:
    struct Coded
    {
        bool loaded = false;
        std::vector<QVariant> members; // by code, in the order first read
        std::vector<qint32> codes; // one per cell
    };
    struct Source
    {
        db::Connection *connection = nullptr;
        QString sql;
        std::vector<std::pair<QString, QVariant>> params;
        bool grouped = false; // the text is GroupedSql()
    };
    void read();
    void readCells();
    void clearCells();
    void rankMembers(Coded &coded);
    QString memberText(int dimension, int code) const;

    std::vector<Dimension> m_dimensions;
    std::vector<Summary> m_summaries;
    QString m_groupedFrom;
    Source m_source; // no connection: nothing loaded
    std::vector<Coded> m_coded; // per dimension
    std::vector<std::vector<double>> m_values; // per summary, one sum per cell
    size_t m_cells = 0;
    qsizetype m_rows = 0;
};
