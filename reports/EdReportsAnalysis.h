#pragma once

// The Analysis tab of the reports dialog: ageing, statements, ledgers, daily sales and the sales
// analyses.
// The query builders of its items are TfmRepForm's members, defined in EdReportsAnalysis.cpp; an
// item is found by its design text, which the popup menus leave alone.

#include "reports/EdReports.h"

#include <QStringList>

namespace repform {

// The design texts of the tab's items, in order.
extern const QStringList AnalysisDesign;

} // namespace repform
