#pragma once

// The Lists tab of the reports dialog: the account, chart, warehouse and stock lists.
// The query builders of its items are TfmRepForm's members, defined in EdReportsLists.cpp; an item
// is found by its design text, which the popup menus leave alone.

#include "reports/EdReports.h"

#include <QStringList>

namespace repform {

// The design texts of the tab's items, in order.
extern const QStringList ListsDesign;

} // namespace repform
