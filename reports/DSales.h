#pragma once

// The "Sales Analysis" window: the invoice and cash-sale lines of DQuery in a cube, a pivot bar
// (each dimension's place: rows, columns or inactive; the summary shown), a grid of the
// cross-tabulation with subtotals and totals, and a bar chart that follows it: one bar per
// member of the first row dimension, one set per member of the first column dimension.
//
// Invariants: it only reads; a document's lines are its own by internal line number and type,
// and a product's row is the one of the line's warehouse, so lines of other documents that
// share a number, and other warehouses' rows of a product, stay out.

#include "platform/db/Query.h"
#include "reports/DecisionCube.h"

#include <QDialog>

class QChart;
class QChartView;
class QPushButton;
class QTableView;
class QToolButton;
class QWidget;

class TfmDsalesView : public QDialog
{
    Q_OBJECT

public:
    explicit TfmDsalesView(QWidget *parent = nullptr);
    ~TfmDsalesView() override;

    db::Query DQuery;
    TDecisionCube DecisionCube1;
    QWidget *DecisionPivot1; // the pivot bar
    std::vector<QToolButton *> DimensionButtons; // one per dimension
    std::vector<QToolButton *> SummaryButtons;
    QTableView *DecisionGrid1; // over a model of the current pivot
    QChartView *DecisionGraph1;
    QPushButton *Close;

    // Where a dimension stands in the pivot.
    enum class Place { Rows, Columns, Inactive };
    Place PlaceOf(int dimension) const;
    // Moves a dimension; activating one beyond the cube's limit is refused with a message and
    // changes nothing. True when it moved.
    bool MoveDimension(int dimension, Place place);
    // Shows another active summary.
    void ShowSummary(int summary);
    const TDecisionCube::Pivot &CurrentPivot() const { return m_pivot; }
    QChart *Chart() const;

    // The cube reads DQuery's rows and the pivot is shown; DropCube lets them go.
    void OpenCube();
    void DropCube();

private:
    class GridModel;
    void rebuild();
    void fillChart();
    void refreshButtons();

    std::vector<int> m_rows, m_columns;
    int m_summary = 1;
    TDecisionCube::Pivot m_pivot;
    GridModel *m_grid;
};

extern TfmDsalesView *fmDsalesView;

// "Sales Analysis": the cube reads its query, the window is shown modally, and the cube lets
// its rows go when the window closes. No print question.
void sbMR7Click();
