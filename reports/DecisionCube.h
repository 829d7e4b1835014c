#pragma once

// The sales analysis cube: the rows of a query read once into a compact store (each dimension's
// values coded by member, each summary's values as numbers), and cross-tabulations of its
// active dimensions with subtotals and totals. At most 5 dimensions and 10 summaries are
// active at a time; a change beyond that is refused.
//
// Invariants: a cross-tabulation's grand total of a summary is the sum of that summary over
// every row read; each subtotal is the sum of the cells it closes; members are in ascending
// order of their values (numbers as numbers, dates by year where the dimension groups so).

#include <QString>
#include <QVariant>

#include <vector>

namespace db {
class Query;
}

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
    };
    struct Summary
    {
        QString field;
        QString name;
        bool active = true;
    };

    TDecisionCube(std::vector<Dimension> dimensions, std::vector<Summary> summaries);

    const std::vector<Dimension> &Dimensions() const { return m_dimensions; }
    const std::vector<Summary> &Summaries() const { return m_summaries; }
    int ActiveDimensions() const;
    int ActiveSummaries() const;
    // False, and nothing changed, when the change would pass a limit.
    bool SetDimensionActive(int dimension, bool active);
    bool SetSummaryActive(int summary, bool active);

    // Reads every row of the query's text with its parameters; the query itself stays closed.
    void Load(const db::Query &query);
    void Clear();
    qsizetype RowCount() const { return m_rows; }
    // The members of a dimension in their order, as shown.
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
    // summary. Throws for a dimension or summary that is not active.
    Pivot Build(const std::vector<int> &rows, const std::vector<int> &columns, int summary) const;

private:
    struct Coded
    {
        std::vector<QVariant> members; // by code, in the order first read
        std::vector<qint32> codes; // one per row
    };
    void rankMembers(Coded &coded);
    QString memberText(int dimension, int code) const;

    std::vector<Dimension> m_dimensions;
    std::vector<Summary> m_summaries;
    std::vector<Coded> m_coded; // per dimension
    std::vector<std::vector<double>> m_values; // per summary, one per row
    qsizetype m_rows = 0;
};
