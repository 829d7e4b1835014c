#include "reports/DecisionCube.h"

#include "SalesFixture.h"

#include "platform/db/Error.h"
#include "platform/db/Query.h"

#include <cmath>

namespace {

// The cube over the sales fixture's lines (INV 101 P1 x2, INV 102 P2 x1, INV 103 P3 x1 and
// P9 x1, CSL 101 P2 x1), by type and product.
class DecisionCubeTest : public test::SalesFixture
{
protected:
    void SetUp() override
    {
        SalesFixture::SetUp();
        query = std::make_unique<db::Query>(&dmRivex->dbRivex);
        query->setSql("Select a.TRANSTYPE, b.PROD_CODE, a.TRANSDATE, b.QUANTITY,"
                      " b.QUANTITY * b.UNIT_PRICE As AMOUNT"
                      " From RvSales a Join RvItems b On b.LINENO = a.LINENO"
                      " And b.TRANSTYPE = a.TRANSTYPE Where a.SHIFTNO = :mshiftno");
        query->setParam("mshiftno", 7);
    }
    static std::vector<TDecisionCube::Dimension> dimensions(int active)
    {
        std::vector<TDecisionCube::Dimension> out
            = {{"TRANSTYPE", "TYPE", true}, {"PROD_CODE", "PRODUCT", true},
                {"TRANSDATE", "DATE", false, TDecisionCube::Grouping::Year}};
        for (int i = 2; i < active; ++i)
            out.push_back({"QUANTITY", QString("Q%1").arg(i), true});
        return out;
    }
    std::unique_ptr<db::Query> query;
};

QStringList lines(const std::vector<TDecisionCube::Header> &headers)
{
    QStringList out;
    for (const auto &h : headers)
        out << h.members.join('/') + (h.total ? " Total" : "");
    return out;
}

// Rows by type and product with the type's subtotals and the grand total; the query's bound
// parameter selects the shift.
TEST_F(DecisionCubeTest, PivotOnTwoDimensionsWithSubtotals)
{
    TDecisionCube cube(dimensions(2), {{"QUANTITY", "Sum of Quantity"}, {"AMOUNT", "Amount"}});
    cube.Load(*query);
    EXPECT_EQ(cube.RowCount(), 5);
    EXPECT_FALSE(query->active());
    const auto p = cube.Build({0, 1}, {}, 0);
    EXPECT_EQ(lines(p.rows),
        QStringList({"CSL/P2", "CSL Total", "INV/P1", "INV/P2", "INV/P3", "INV/P9", "INV Total",
            " Total"}));
    const double expected[] = {1, 1, 2, 1, 1, 1, 5, 6};
    for (size_t r = 0; r < p.rows.size(); ++r)
        EXPECT_DOUBLE_EQ(p.value(r, 0), expected[r]) << r;

    // Types across, products down: a product never sold as a cash sale has an empty cell.
    const auto x = cube.Build({1}, {0}, 1);
    EXPECT_EQ(lines(x.columns), QStringList({"CSL", "INV", " Total"}));
    EXPECT_EQ(lines(x.rows), QStringList({"P1", "P2", "P3", "P9", " Total"}));
    EXPECT_TRUE(std::isnan(x.value(0, 0)));
    EXPECT_DOUBLE_EQ(x.value(1, 0), 10);
    EXPECT_DOUBLE_EQ(x.value(1, 2), 160);
    EXPECT_NEAR(x.value(4, 2), 461.6, 1e-9);
    EXPECT_EQ(x.TopRows().size(), 4u);
    EXPECT_EQ(x.TopColumns(), std::vector<size_t>({0, 1}));

    query->setParam("mshiftno", 8);
    cube.Load(*query);
    EXPECT_EQ(cube.RowCount(), 0);
    EXPECT_EQ(lines(cube.Build({0}, {}, 0).rows), QStringList({" Total"}));
}

// At most 5 dimensions and 10 summaries are active; a change beyond is refused and changes
// nothing, and a pivot takes only active ones.
TEST_F(DecisionCubeTest, TheLimitsAreRefused)
{
    std::vector<TDecisionCube::Summary> summaries;
    for (int i = 0; i < 11; ++i)
        summaries.push_back({"QUANTITY", QString("S%1").arg(i), i < 10});
    TDecisionCube cube(dimensions(5), summaries);
    EXPECT_EQ(cube.ActiveDimensions(), 5);
    EXPECT_FALSE(cube.SetDimensionActive(2, true));
    EXPECT_FALSE(cube.SetSummaryActive(10, true));
    EXPECT_EQ(cube.ActiveDimensions(), 5);
    EXPECT_EQ(cube.ActiveSummaries(), 10);
    cube.Load(*query);
    EXPECT_THROW(cube.Build({2}, {}, 0), db::Error);
    EXPECT_THROW(cube.Build({0}, {}, 10), db::Error);
    EXPECT_TRUE(cube.SetDimensionActive(1, false));
    EXPECT_TRUE(cube.SetDimensionActive(2, true));
    EXPECT_TRUE(cube.SetSummaryActive(0, false));
    EXPECT_TRUE(cube.SetSummaryActive(10, true));
    // Dates by year.
    EXPECT_EQ(lines(cube.Build({2}, {}, 10).rows), QStringList({"2026", " Total"}));
}

// A grouped source read per cell of the active dimensions gives the cross-tabulations of its
// whole query read as it is, also for dimensions activated after loading; a document with two
// equal lines is one row of the query, two of the source.
TEST_F(DecisionCubeTest, AGroupedSourceGivesTheSameCellsAsItsQuery)
{
    insert("Rvitems",
        {{"TRANSTYPE", "INV"}, {"INV_NO", "101"}, {"LINENO", 21}, {"WHOUSE", "0001"},
            {"PROD_CODE", "P1"}, {"QUANTITY", 2.0}, {"UNIT_PRICE", 116.0}});
    const auto cube = [] {
        TDecisionCube c(
            {{"TRANSTYPE", "TYPE", true, {}, "a.TRANSTYPE"},
                {"PROD_CODE", "PRODUCT", true, {}, "b.PROD_CODE"},
                {"TRANSDATE", "DATE", false, TDecisionCube::Grouping::Year, "a.TRANSDATE"},
                {"DEPARTMENT", "DEPARTMENT", false, {}, "a.DEPARTMENT"},
                {"UNIT_PRICE", "PRICE", false, {}, "b.UNIT_PRICE"}},
            {{"EXPR", "Sum of TransNet", true, "a.TRANSNET"},
                {"EXPR_1", "Sum of Quantity", true, "b.QUANTITY"}});
        c.SetGroupedSource("FROM RvSales a JOIN RvItems b ON b.INV_NO = a.TRANSNO"
                           " AND b.LINENO = a.LINENO AND b.TRANSTYPE = a.TRANSTYPE"
                           " WHERE a.SHIFTNO = :mshiftno");
        return c;
    };
    TDecisionCube grouped = cube(), asRead = cube();
    asRead.SetGroupedSource({});
    query->setSql(grouped.GroupedSql());
    grouped.Load(*query);
    asRead.Load(*query);
    EXPECT_EQ(grouped.RowCount(), 6);
    EXPECT_EQ(asRead.RowCount(), 5);

    const struct
    {
        std::vector<int> activate, deactivate, rows, columns;
        int summary;
    } pivots[] = {{{}, {}, {0, 1}, {}, 1}, {{}, {}, {1}, {0}, 0}, {{2, 3}, {1}, {3}, {2, 0}, 0},
        {{4}, {0}, {2, 3, 4}, {}, 1}, {{}, {2, 3, 4}, {}, {}, 0}};
    for (const auto &c : pivots) {
        for (TDecisionCube *each : {&grouped, &asRead}) {
            for (int d : c.deactivate)
                each->SetDimensionActive(d, false);
            for (int d : c.activate)
                each->SetDimensionActive(d, true);
        }
        const auto a = grouped.Build(c.rows, c.columns, c.summary);
        const auto b = asRead.Build(c.rows, c.columns, c.summary);
        SCOPED_TRACE(lines(b.rows).join(',').toStdString());
        EXPECT_EQ(lines(a.rows), lines(b.rows));
        EXPECT_EQ(lines(a.columns), lines(b.columns));
        ASSERT_EQ(a.cells.size(), b.cells.size());
        for (size_t i = 0; i < a.cells.size(); ++i)
            if (std::isnan(b.cells[i]))
                EXPECT_TRUE(std::isnan(a.cells[i])) << i;
            else
                EXPECT_DOUBLE_EQ(a.cells[i], b.cells[i]) << i;
    }
    // The grand totals: each document's net once per line, the quantities of every line.
    EXPECT_DOUBLE_EQ(grouped.Build({}, {}, 1).value(0, 0), 8);
}

} // namespace
