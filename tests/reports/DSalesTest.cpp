#include "reports/DSales.h"

#include "ShiftFixture.h"

#include "support/WidgetDriving.h"

#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "support/GlobalWindows.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace {

// The cube window over the shift fixture's sales (three cashiers, pay types 1, 3 and 5).
class DSalesTest : public test::ShiftFixture
{
protected:
    void SetUp() override
    {
        ShiftFixture::SetUp();
        fmDsalesView = new TfmDsalesView;
        w = fmDsalesView;
    }
    void TearDown() override
    {
        test::dropGlobal(fmDsalesView);
        ShiftFixture::TearDown();
    }
    // The chart's sets by name with their values, and its categories.
    QStringList sets() const
    {
        QStringList out;
        auto *series = static_cast<QBarSeries *>(w->Chart()->series().at(0));
        for (QBarSet *s : series->barSets()) {
            QStringList values;
            for (int i = 0; i < s->count(); ++i)
                values << QString::number(s->at(i));
            out << s->label() + ":" + values.join(',');
        }
        return out;
    }
    QStringList categories() const
    {
        const auto axes = w->Chart()->axes(Qt::Horizontal);
        return static_cast<QBarCategoryAxis *>(axes.at(0))->categories();
    }
    // The grid's lines, each its cells' texts joined by "|", after its column headers.
    QStringList grid() const
    {
        const QAbstractItemModel *g = w->DecisionGrid1->model();
        QStringList out, line;
        for (int c = 0; c < g->columnCount(); ++c)
            line << g->headerData(c, Qt::Horizontal).toString();
        out << line.join('|');
        for (int r = 0; r < g->rowCount(); ++r) {
            line.clear();
            for (int c = 0; c < g->columnCount(); ++c)
                line << g->index(r, c).data().toString();
            out << line.join('|');
        }
        return out;
    }
    TfmDsalesView *w = nullptr;
};

// Clicks a pivot-bar button and, in the menu it drops down, the place with this text. The menu
// runs its own event loop: the place is clicked from there, once it is up.
void choosePlace(QToolButton *button, const QString &place)
{
    bool chosen = false;
    test::clickMenuItemOnceUp(button, place, chosen);
    test::click(button);
    QApplication::processEvents();
    EXPECT_TRUE(chosen) << button->text().toStdString() << " to " << place.toStdString();
}

// The grand totals are the sums of the query's two sums; a document's net counts once, however
// many lines it has. A purchase line with an invoice's number and another warehouse's row of a product stay
// out.
TEST_F(DSalesTest, TotalsAreTheSumsOfTheQuery)
{
    insert("Rvitems",
        {{"TRANSTYPE", "GRN"}, {"INV_NO", "501"}, {"LINENO", 13}, {"WHOUSE", "0001"},
            {"PROD_CODE", "P1"}, {"QUANTITY", 40.0}, {"UNIT_PRICE", 30.0}});
    insert("RvStocks",
        {{"WHOUSE", "0002"}, {"PROD_CODE", "P1"}, {"PROD_NAME", "Soda"}, {"GROUPA", "0002"}});
    w->OpenCube();
    double net = 0, quantity = 0;
    db::Query q(&dmRivex->dbRivex);
    q.setSql(w->DQuery.sql());
    for (q.open(); !q.eof(); q.next()) {
        net += q.fieldByName(u"EXPR")->asFloat();
        quantity += q.fieldByName(u"EXPR_1")->asFloat();
    }
    // Voided sales are in; shift 6's too: 2+1 +1 +1 +1+3+1 +4+1 +1 +9 lines' quantities.
    EXPECT_DOUBLE_EQ(quantity, 25);
    // Each sale's net once: 160 + 100 + 50 + 420 + 290 + 120 + 450.
    EXPECT_DOUBLE_EQ(net, 1590);
    const auto totals = [this](int summary) {
        const auto p = w->DecisionCube1.Build({}, {}, summary);
        return p.value(0, 0);
    };
    EXPECT_DOUBLE_EQ(totals(0), net);
    EXPECT_DOUBLE_EQ(totals(1), quantity);
    // The grid's last line and column: the grand total of the summary shown (quantity).
    const QAbstractItemModel *g = w->DecisionGrid1->model();
    EXPECT_EQ(g->index(g->rowCount() - 1, g->columnCount() - 1).data().toString(), "25.00");
    EXPECT_EQ(g->index(g->rowCount() - 1, 0).data().toString(), "Total");
    EXPECT_EQ(g->headerData(0, Qt::Horizontal).toString(), "CASHIER");
    EXPECT_EQ(g->headerData(g->columnCount() - 1, Qt::Horizontal).toString(), "Total");
}

// The dimensions start as designed, and a sixth is refused with a message.
TEST_F(DSalesTest, FiveDimensionsAtMost)
{
    w->OpenCube();
    const char *active[] = {"CASHIER", "PAYTYPE", "DEPARTMENT", "PRODUCT", "QUANTITY"};
    for (size_t d = 0; d < w->DecisionCube1.Dimensions().size(); ++d) {
        const auto &dim = w->DecisionCube1.Dimensions()[d];
        EXPECT_EQ(dim.active, std::count(std::begin(active), std::end(active), dim.name) == 1)
            << dim.name.toStdString();
        EXPECT_EQ(w->DimensionButtons[d]->isChecked(), dim.active);
    }
    EXPECT_FALSE(w->MoveDimension(15, TfmDsalesView::Place::Rows));
    EXPECT_EQ(dialogs->lastMessage(), "At most 5 dimensions can be active");
    EXPECT_EQ(w->PlaceOf(15), TfmDsalesView::Place::Inactive);
    EXPECT_TRUE(w->MoveDimension(12, TfmDsalesView::Place::Inactive));
    EXPECT_TRUE(w->MoveDimension(15, TfmDsalesView::Place::Rows));
}

// The chart shows the first row dimension's members as bars, one set per member of the first
// column dimension, and follows each change of the pivot.
TEST_F(DSalesTest, TheChartFollowsThePivot)
{
    w->OpenCube();
    EXPECT_EQ(w->Chart()->title(), "Sales Analysis");
    EXPECT_EQ(categories(), QStringList({"ANNE", "CLERK", "MARY"}));
    // Quantities: ANNE cash 1; CLERK cash 4; MARY cash 1+9, card 5, account 5.
    EXPECT_EQ(sets(), QStringList({"1:1,4,10", "3:0,0,5", "5:0,0,5"}));
    w->MoveDimension(9, TfmDsalesView::Place::Rows);
    EXPECT_EQ(sets(), QStringList({"Sum of Quantity:1,4,20"}));
    w->ShowSummary(0);
    w->MoveDimension(8, TfmDsalesView::Place::Columns);
    // No sale has a department: one bar; each cashier's nets, each once.
    EXPECT_EQ(categories(), QStringList({"(none)"}));
    EXPECT_EQ(sets(), QStringList({"ANNE:50", "CLERK:260", "MARY:1280"}));
}

// "Sales Analysis" reads the cube for the window's showing and lets it go afterwards, also when
// the showing fails.
TEST_F(DSalesTest, SalesAnalysisHoldsTheCubeWhileShown)
{
    qsizetype held = 0;
    dialogs->answerModal(ui::mrCancel, [&](QDialog &) { held = w->DecisionCube1.RowCount(); });
    sbMR7Click();
    EXPECT_EQ(held, 11);
    EXPECT_EQ(dialogs->shown().back().text, "TfmDsalesView");
    EXPECT_EQ(w->DecisionCube1.RowCount(), 0);
    dialogs->answerModal(ui::mrCancel, [](QDialog &) { throw db::Error("lost"); });
    EXPECT_THROW(sbMR7Click(), db::Error);
    EXPECT_EQ(w->DecisionCube1.RowCount(), 0);
}

// Dimensions taken off the pivot bar and one brought in that was not shown before: the grid
// shows the new dimension's members (a product without a stock row under a blank group) with
// the same totals.
TEST_F(DSalesTest, ADimensionBroughtInShowsItsMembersWithTheSameTotals)
{
    w->OpenCube();
    test::showActive(*w);
    for (int d : {8, 10, 11, 12}) // cashier, department, product, quantity
        choosePlace(w->DimensionButtons[size_t(d)], "Inactive");
    choosePlace(w->DimensionButtons[15], "Rows"); // group
    EXPECT_EQ(grid(),
        QStringList({"GROUP|1|3|5|Total", "||1.00||1.00", "0001|13.00|4.00|1.00|18.00",
            "0002|2.00||4.00|6.00", "Total|15.00|5.00|5.00|25.00"}));
    EXPECT_EQ(categories(), QStringList({"(none)", "0001", "0002"}));
    choosePlace(w->DimensionButtons[9], "Inactive"); // pay type
    choosePlace(w->DimensionButtons[12], "Columns"); // quantity again
    EXPECT_EQ(grid().first(), "GROUP|1.00|2.00|3.00|4.00|9.00|Total");
    EXPECT_EQ(grid().last(), "Total|7.00|2.00|3.00|4.00|9.00|25.00");
    w->hide();
}

} // namespace
