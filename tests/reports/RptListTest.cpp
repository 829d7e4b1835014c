#include "reports/RptList.h"

#include "AccountsFixture.h"

namespace {

class RptListTest : public test::AccountsFixture
{
};

TEST_F(RptListTest, WarehousesFillTheFirstColumnThenTheSecond)
{
    for (int i = 2; i <= 121; ++i) // 0001 is the station's
        insert("RvWarehouse",
            {{"CODE", QString::asprintf("%04d", i)},
                {"DESCRIPTION", QStringLiteral("Store %1").arg(i)}});
    TfmListRpt r;
    r.Query1.open();
    auto pages = r.Report.layout();
    pages->finish();
    ASSERT_EQ(pages->pagesReady(), 2);
    // The left edge of each code on the first page, in the order printed.
    std::vector<std::pair<QString, double>> codes;
    for (const report::Row &row : pages->page(0).rows)
        if (row.band == report::BandType::Detail)
            codes.emplace_back(row.cells.front().text, row.cells.front().rect.left());
    ASSERT_GT(codes.size(), 60u);
    const double left = codes.front().second;
    size_t firstColumn = 0;
    while (firstColumn < codes.size() && codes[firstColumn].second == left)
        ++firstColumn;
    // Two equal columns: the second starts where the first ended and takes as many rows.
    EXPECT_EQ(codes.size(), 2 * firstColumn);
    EXPECT_EQ(codes[firstColumn].first, QString::asprintf("%04d", int(firstColumn) + 1));
    EXPECT_GT(codes[firstColumn].second, left + 200);
    for (size_t i = firstColumn; i < codes.size(); ++i)
        EXPECT_EQ(codes[i].second, codes[firstColumn].second);
}

} // namespace
