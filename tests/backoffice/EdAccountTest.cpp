#include "backoffice/EdAccount.h"

#include "BackofficeTestSupport.h"

#include "platform/db/Error.h"
#include "support/WidgetDriving.h"

#include <QPushButton>
#include <QTableWidget>

namespace {

using test::stored;

class EdAccountTest : public test::PosFixture
{
protected:
    void SetUp() override
    {
        PosFixture::SetUp();
        QVariantMap full {{"ACCOUNTNO", "1000"}, {"ACCOUNT", "Budgeted"}, {"OP_BAL", 250.0}};
        for (int m = 1; m <= 12; ++m)
            full.insert(QString("BUDGET_%1").arg(m), 100.0);
        insert("RvAcCharts", full);
        insert("RvAcCharts", {{"ACCOUNTNO", "2000"}, {"ACCOUNT", "Empty"}});
        dmRivex->taAccCharts.refresh();
        w = std::make_unique<TfmEdAccount>();
        w->FormActivate();
    }
    void TearDown() override
    {
        w.reset();
        PosFixture::TearDown();
    }
    QString cell(int row, int column) const
    {
        const QTableWidgetItem *i = w->dgGrid->item(row, column);
        return i ? i->text() : QString();
    }
    QStringList budgetColumn() const
    {
        QStringList out;
        for (int r = TfmEdAccount::ForwardRow; r <= TfmEdAccount::TotalRow; ++r)
            out << cell(r, TfmEdAccount::BudgetCol);
        return out;
    }
    std::unique_ptr<TfmEdAccount> w;
};

TEST_F(EdAccountTest, TheGridShowsTheBudgetsAndTheirTotal)
{
    EXPECT_EQ(cell(0, 0), "Month");
    EXPECT_EQ(cell(0, 1), "Actual");
    EXPECT_EQ(cell(0, 2), "Budget");
    EXPECT_EQ(cell(0, 3), "Prior Year");
    EXPECT_EQ(cell(1, 0), "B/Forward");
    EXPECT_EQ(cell(2, 0), "January");
    EXPECT_EQ(cell(13, 0), "December");
    EXPECT_EQ(cell(14, 0), "Future");
    EXPECT_EQ(cell(15, 0), "Total");
    ASSERT_EQ(dmRivex->taAccCharts.fieldByName(u"ACCOUNTNO")->asString(), "1000");
    QStringList expected {"250.00"};
    for (int m = 1; m <= 12; ++m)
        expected << "100.00";
    expected << ""
             << "1200.00";
    EXPECT_EQ(budgetColumn(), expected);

    // Another account brings its own, empty, budgets.
    dmRivex->taAccCharts.next();
    expected = QStringList {"0.00"};
    for (int m = 1; m <= 12; ++m)
        expected << "0.00";
    expected << ""
             << "0.00";
    EXPECT_EQ(budgetColumn(), expected);
}

TEST_F(EdAccountTest, ClickingTheGridWritesTheBudgetsIntoTheAccount)
{
    w->dgGrid->item(TfmEdAccount::JanuaryRow, TfmEdAccount::BudgetCol)->setText("150");
    w->dgGrid->item(TfmEdAccount::JanuaryRow + 11, TfmEdAccount::BudgetCol)->setText("0.5");
    w->dgGridClick(TfmEdAccount::JanuaryRow, TfmEdAccount::MonthCol);
    EXPECT_EQ(w->dgGrid->currentColumn(), TfmEdAccount::BudgetCol);
    EXPECT_EQ(cell(TfmEdAccount::JanuaryRow, TfmEdAccount::BudgetCol), "150.00");
    EXPECT_EQ(cell(TfmEdAccount::TotalRow, TfmEdAccount::BudgetCol), "1150.50");
    EXPECT_TRUE(w->bbSave->isEnabled());
    w->bbSaveClick();
    EXPECT_DOUBLE_EQ(stored("RvAcCharts", "ACCOUNTNO", "1000", "BUDGET_1").toDouble(), 150);
    EXPECT_DOUBLE_EQ(stored("RvAcCharts", "ACCOUNTNO", "1000", "BUDGET_12").toDouble(), 0.5);
}

TEST_F(EdAccountTest, ACellThatIsNotANumberStopsWithTheConversionError)
{
    w->dgGrid->item(TfmEdAccount::JanuaryRow + 2, TfmEdAccount::BudgetCol)->setText("abc");
    EXPECT_THROW(w->dgGridClick(3, TfmEdAccount::BudgetCol), db::Error);
    dmRivex->taAccCharts.cancel();
    EXPECT_DOUBLE_EQ(stored("RvAcCharts", "ACCOUNTNO", "1000", "BUDGET_3").toDouble(), 100);
}

} // namespace

// The window opens wide enough for the whole budget grid, its "Budget" column included.
TEST_F(EdAccountTest, TheBudgetGridShowsEveryColumn)
{
    test::showActive(*w);
    test::expectAllColumnsShown(*w->dgGrid);
    w->hide();
}
