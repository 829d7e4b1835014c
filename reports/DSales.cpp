/*
 * The sales analysis dialog. A decision cube over the lines of invoices and cash sales is loaded
 * by one grouped query and pivoted by the dimensions placed in rows and columns. The result is
 * shown in a table and a bar chart. The pivot bar holds one button per dimension, whose menu
 * places it in rows, columns or inactive, and one button per summary. Each change rebuilds the
 * pivot from the loaded cube, then the grid and the chart. sbMR7Click loads the cube, shows the
 * dialog modally and drops the cube again when the dialog closes.
 */
#include "reports/DSales.h"

#include "data/Data.h"
#include "platform/ui/Application.h"
#include "reports/ReportWindow.h"

#include <QAbstractTableModel>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

TfmDsalesView *fmDsalesView = nullptr;

namespace {

using Dimension = TDecisionCube::Dimension;
using Summary = TDecisionCube::Summary;

// The lines of invoices and cash sales: a document's lines by its internal line number and type
// (never by its visible number alone), the product's row of the line's warehouse, joined outer
// so that a line without one still counts. The query groups them by every dimension and sums
// each line's share of its document's net (NETSHARE): the total the line stored, or for an
// older line that stored none an equal share, so a document's net counts once, however many
// lines it has.
const char *const CubeFrom
    = "FROM (SELECT a.TRANSTYPE, a.TRANSNO, a.TRANSDATE, a.TRANSTIME, a.CUSTNO, a.TRANSNET,"
      " a.SHIFTNO, a.VOID, a.CASHIER, a.PAYTYPE, a.DEPARTMENT, b.PROD_CODE, b.QUANTITY,"
      " b.UNIT_PRICE, b.COST_PRICE, c.GROUPA, b.WHOUSE,"
      " Coalesce(b.AMOUNTINCL, a.TRANSNET / n.LINES) AS NETSHARE\n"
      "FROM RvSales a\n"
      "JOIN RvItems b ON a.TRANSNO = b.Inv_no AND a.LINENO = b.LINENO"
      " AND a.TRANSTYPE = b.TRANSTYPE\n"
      "JOIN (SELECT INV_NO, LINENO, TRANSTYPE, Count(*) AS LINES FROM RvItems"
      " GROUP BY INV_NO, LINENO, TRANSTYPE) n ON n.INV_NO = b.INV_NO AND n.LINENO = b.LINENO"
      " AND n.TRANSTYPE = b.TRANSTYPE\n"
      "LEFT JOIN RvStocks c ON b.PROD_CODE = c.Prod_code AND b.WHOUSE = c.WHOUSE\n"
      "Where ((a.TransType = 'INV') or (a.TransType = 'CSL'))) s";

// Dimensions are numbered by their position in this table, so the enum below must follow its
// order. Five entries start active, which are exactly those of the initial rows and columns.
std::vector<Dimension> cubeDimensions()
{
    const struct
    {
        const char *column, *name;
        bool active;
    } table[] = {{"s.TRANSTYPE", "TYPE", false}, {"s.TRANSNO", "Number", false},
        {"s.TRANSDATE", "DATE", false}, {"s.TRANSTIME", "TIME", false},
        {"s.CUSTNO", "CODE", false}, {"s.TRANSNET", "TOTAL", false}, {"s.SHIFTNO", "SHIFT", false},
        {"s.VOID", "VOID", false}, {"s.CASHIER", "CASHIER", true}, {"s.PAYTYPE", "PAYTYPE", true},
        {"s.DEPARTMENT", "DEPARTMENT", true}, {"s.PROD_CODE", "PRODUCT", true},
        {"s.QUANTITY", "QUANTITY", true}, {"s.UNIT_PRICE", "PRICE", false},
        {"s.COST_PRICE", "COST", false}, {"s.GROUPA", "GROUP", false},
        {"s.WHOUSE", "WAREHOUSE", false}};
    std::vector<Dimension> out;
    for (const auto &d : table) {
        const QString column = QLatin1String(d.column);
        // The field name is the column without its alias: "s.TRANSNO" gives "TRANSNO".
        const QString field = column.mid(2);
        out.push_back({field, QLatin1String(d.name), d.active,
            field == QLatin1String("TRANSDATE") ? TDecisionCube::Grouping::Year
                                                : TDecisionCube::Grouping::None,
            column});
    }
    return out;
}

// Positions of the five initially active dimensions in cubeDimensions' table.
enum { CASHIER = 8, PAYTYPE = 9, DEPARTMENT = 10, PROD_CODE = 11, QUANTITY = 12 };

QString lineText(const TDecisionCube::Header &h)
{
    // A header with no members is the grand total. A subtotal gets " Total" appended, so {"CASH",
    // "Main"} reads "CASH / Main Total".
    if (h.members.isEmpty())
        return QStringLiteral("Total");
    return h.members.join(QStringLiteral(" / "))
        + (h.total ? QStringLiteral(" Total") : QString());
}

QString cellText(double v)
{
    // NaN marks a cell with no value, shown blank rather than as zero.
    return std::isnan(v) ? QString() : FormatAmount(v);
}

} // namespace

// The grid's rows and columns: one key column per row dimension, then one column per line of
// the pivot's columns.
class TfmDsalesView::GridModel : public QAbstractTableModel
{
public:
    GridModel(const TDecisionCube &cube, QObject *parent)
        : QAbstractTableModel(parent)
        , m_cube(cube)
    { }
    void show(const TDecisionCube::Pivot *pivot)
    {
        // The reset brackets the pointer change, so the view never reads a pivot it has not been
        // told about.
        beginResetModel();
        m_pivot = pivot;
        endResetModel();
    }
    int keyColumns() const
    {
        // With no row dimensions there is still one key column for the single total row. There are
        // none without a pivot.
        return m_pivot ? std::max<int>(1, int(m_pivot->rowDimensions.size())) : 0;
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return m_pivot && !parent.isValid() ? int(m_pivot->rows.size()) : 0;
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return m_pivot && !parent.isValid() ? keyColumns() + int(m_pivot->columns.size()) : 0;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal || !m_pivot)
            return {};
        if (section < keyColumns())
            return m_pivot->rowDimensions.empty()
                ? QString()
                : m_cube.Dimensions()[size_t(m_pivot->rowDimensions[size_t(section)])].name;
        return lineText(m_pivot->columns[size_t(section - keyColumns())]);
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!m_pivot || !index.isValid())
            return {};
        const int keys = keyColumns();
        if (role == Qt::TextAlignmentRole && index.column() >= keys)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        const TDecisionCube::Header &h = m_pivot->rows[size_t(index.row())];
        if (index.column() < keys) {
            // A row header shows its members up to its level. A total row writes "Total" in the
            // next key column, and the rest stay blank.
            if (index.column() < h.level())
                return h.members[index.column()];
            return h.total && index.column() == h.level() ? QStringLiteral("Total") : QString();
        }
        // Value columns start after the key columns, so column keys + c reads the pivot's column
        // c.
        return cellText(m_pivot->value(size_t(index.row()), size_t(index.column() - keys)));
    }

private:
    const TDecisionCube &m_cube;
    const TDecisionCube::Pivot *m_pivot = nullptr;
};

TfmDsalesView::TfmDsalesView(QWidget *parent)
    : QDialog(parent)
    , DQuery(&dmRivex->dbRivex)
    , DecisionCube1(cubeDimensions(),
          {{QStringLiteral("EXPR"), QStringLiteral("Sum of TransNet"), true,
               QStringLiteral("s.NETSHARE")},
              {QStringLiteral("EXPR_1"), QStringLiteral("Sum of Quantity"), true,
                  QStringLiteral("s.QUANTITY")}})
    , m_rows {CASHIER, DEPARTMENT, PROD_CODE, QUANTITY}
    , m_columns {PAYTYPE}
{
    setObjectName(QStringLiteral("fmDsalesView"));
    setWindowTitle(QStringLiteral("Sales Analysis"));
    // The grouped source is set before GroupedSql is read, so DQuery's statement is built on
    // CubeFrom.
    DecisionCube1.SetGroupedSource(QLatin1String(CubeFrom));
    DQuery.setSql(DecisionCube1.GroupedSql());
    auto *layout = new QVBoxLayout(this);

    DecisionPivot1 = new QWidget(this);
    DecisionPivot1->setObjectName(QStringLiteral("DecisionPivot1"));
    auto *bar = new QHBoxLayout(DecisionPivot1);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(2);
    const auto &dims = DecisionCube1.Dimensions();
    // One button per dimension. The index d is captured so that each menu action moves that
    // dimension. The checked state is set by refreshButtons to show whether the dimension is
    // active.
    for (int d = 0; d < int(dims.size()); ++d) {
        auto *b = new QToolButton(DecisionPivot1);
        b->setText(dims[size_t(d)].name);
        b->setFixedSize(64, 24);
        b->setCheckable(true);
        b->setPopupMode(QToolButton::InstantPopup);
        auto *menu = new QMenu(b);
        const std::pair<const char *, Place> places[]
            = {{"Rows", Place::Rows}, {"Columns", Place::Columns}, {"Inactive", Place::Inactive}};
        for (const auto &entry : places) {
            const Place place = entry.second;
            connect(menu->addAction(QLatin1String(entry.first)), &QAction::triggered, this,
                [this, d, place] { ui::handled([&] { MoveDimension(d, place); }); });
        }
        b->setMenu(menu);
        bar->addWidget(b);
        DimensionButtons.push_back(b);
    }
    // The summary buttons behave as a radio group: a click selects the summary, and refreshButtons
    // checks only the current one.
    for (int s = 0; s < int(DecisionCube1.Summaries().size()); ++s) {
        auto *b = new QToolButton(DecisionPivot1);
        b->setText(DecisionCube1.Summaries()[size_t(s)].name);
        // The summary's whole name shows ("Sum of TransNet"), however narrow the bar.
        b->setMinimumSize(b->sizeHint().expandedTo(QSize(64, 24)));
        b->setCheckable(true);
        connect(
            b, &QToolButton::clicked, this, [this, s] { ui::handled([&] { ShowSummary(s); }); });
        bar->addWidget(b);
        SummaryButtons.push_back(b);
    }
    bar->addStretch(1);
    // The pivot bar scrolls sideways so that the window fits a small screen.
    auto *barScroll = new QScrollArea(this);
    barScroll->setWidget(DecisionPivot1);
    barScroll->setWidgetResizable(true);
    barScroll->setFrameShape(QFrame::NoFrame);
    barScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The fixed height covers the bar plus its horizontal scroll bar, so the scroll bar never
    // hides the buttons.
    barScroll->setFixedHeight(DecisionPivot1->sizeHint().height()
        + barScroll->horizontalScrollBar()->sizeHint().height());
    layout->addWidget(barScroll);

    DecisionGrid1 = new QTableView(this);
    DecisionGrid1->setObjectName(QStringLiteral("DecisionGrid1"));
    m_grid = new GridModel(DecisionCube1, this);
    DecisionGrid1->setModel(m_grid);
    DecisionGrid1->horizontalHeader()->setDefaultSectionSize(100);
    DecisionGrid1->verticalHeader()->setDefaultSectionSize(20);
    DecisionGrid1->verticalHeader()->hide();
    // The stretch factors give the grid three fifths of the spare height and the chart two.
    layout->addWidget(DecisionGrid1, 3);

    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("Sales Analysis"));
    DecisionGraph1 = new QChartView(chart, this);
    DecisionGraph1->setObjectName(QStringLiteral("DecisionGraph1"));
    layout->addWidget(DecisionGraph1, 2);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    Close = new QPushButton(QStringLiteral("Close"), this);
    Close->setObjectName(QStringLiteral("Close"));
    connect(Close, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(Close);
    layout->addLayout(bottom);
    // Wide enough for the whole pivot bar, yet whole on a 1024 x 768 screen with its frame,
    // where the bar scrolls.
    const int barWidth = DecisionPivot1->sizeHint().width() + 2 * layout->contentsMargins().left();
    // For example, a bar hint of 1150 gives a width of 1000 and the bar scrolls, while 700 gives
    // 800.
    resize(std::clamp(barWidth, 800, 1000), 600);
    // The buttons show the initial placement before any cube is loaded.
    refreshButtons();
}

TfmDsalesView::~TfmDsalesView() = default;

QChart *TfmDsalesView::Chart() const
{
    return DecisionGraph1->chart();
}

TfmDsalesView::Place TfmDsalesView::PlaceOf(int dimension) const
{
    // MoveDimension takes a dimension out of both lists before adding it, so it is never in both.
    if (std::find(m_rows.begin(), m_rows.end(), dimension) != m_rows.end())
        return Place::Rows;
    if (std::find(m_columns.begin(), m_columns.end(), dimension) != m_columns.end())
        return Place::Columns;
    return Place::Inactive;
}

bool TfmDsalesView::MoveDimension(int dimension, Place place)
{
    // Only a dimension moving out of Inactive needs the cube's consent. On refusal the buttons are
    // reset, undoing the click's toggle, and the lists stay as they were.
    if (place != Place::Inactive && PlaceOf(dimension) == Place::Inactive
        && !DecisionCube1.SetDimensionActive(dimension, true)) {
        ui::dialogs().showMessage(QStringLiteral("At most %1 dimensions can be active")
                                      .arg(TDecisionCube::MaxDimensions));
        refreshButtons();
        return false;
    }
    // The moved dimension goes to the end of its list, so it becomes the innermost level of rows
    // or columns.
    std::erase(m_rows, dimension);
    std::erase(m_columns, dimension);
    if (place == Place::Rows)
        m_rows.push_back(dimension);
    else if (place == Place::Columns)
        m_columns.push_back(dimension);
    else
        DecisionCube1.SetDimensionActive(dimension, false);
    rebuild();
    return true;
}

void TfmDsalesView::ShowSummary(int summary)
{
    // Only the summary buttons call this, with an index within Summaries().
    m_summary = summary;
    rebuild();
}

void TfmDsalesView::OpenCube()
{
    // The cube is loaded from DQuery's grouped query, and the pivot is then built from the loaded
    // cube.
    DecisionCube1.Load(DQuery);
    rebuild();
}

void TfmDsalesView::DropCube()
{
    DecisionCube1.Clear();
    // The grid lets go of m_pivot before it is emptied.
    m_grid->show(nullptr);
    m_pivot = {};
    Chart()->removeAllSeries();
}

void TfmDsalesView::rebuild()
{
    // The model holds a pointer to m_pivot, so it is detached before m_pivot is overwritten and
    // attached again to the new pivot.
    m_grid->show(nullptr);
    m_pivot = DecisionCube1.Build(m_rows, m_columns, m_summary);
    refreshButtons();
    m_grid->show(&m_pivot);
    fillChart();
}

void TfmDsalesView::refreshButtons()
{
    for (size_t d = 0; d < DimensionButtons.size(); ++d)
        DimensionButtons[d]->setChecked(PlaceOf(int(d)) != Place::Inactive);
    for (size_t s = 0; s < SummaryButtons.size(); ++s)
        SummaryButtons[s]->setChecked(int(s) == m_summary);
}

void TfmDsalesView::fillChart()
{
    QChart *chart = Chart();
    chart->removeAllSeries();
    // The axes are removed as well, so the new axes of each rebuild do not pile up on the chart.
    for (QAbstractAxis *axis : chart->axes())
        chart->removeAxis(axis);
    const TDecisionCube::Pivot &p = m_pivot;
    const std::vector<size_t> rows = p.TopRows(), columns = p.TopColumns();
    auto *series = new QBarSeries;
    // One bar set per top column. It is named after the column's first member, or after the
    // summary when there is no column dimension.
    for (size_t c : columns) {
        const TDecisionCube::Header &h = p.columns[c];
        auto *set
            = new QBarSet(h.members.isEmpty() ? DecisionCube1.Summaries()[size_t(p.summary)].name
                                              : h.members.first());
        for (size_t r : rows) {
            const double v = p.value(r, c);
            *set << (std::isnan(v) ? 0.0 : v);
        }
        series->append(set);
    }
    chart->addSeries(series);
    QStringList categories;
    // The axis takes no empty category: a blank member shows as "(none)".
    for (size_t r : rows) {
        const QString member
            = p.rows[r].members.isEmpty() ? QStringLiteral("Total") : p.rows[r].members.first();
        // An empty category string is shown as "(none)".
        categories << (member.isEmpty() ? QStringLiteral("(none)") : member);
    }
    auto *x = new QBarCategoryAxis;
    x->append(categories);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto *y = new QValueAxis;
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
}

void sbMR7Click()
{
    Q_ASSERT(fmDsalesView);
    // The destructor drops the cube once the dialog closes, and also when OpenCube or showModal
    // throws, so no loaded data stays between uses.
    struct Drop
    {
        ~Drop() { fmDsalesView->DropCube(); }
    } drop;
    fmDsalesView->OpenCube();
    ui::dialogs().showModal(*fmDsalesView);
}
