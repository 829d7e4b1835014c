#pragma once

// The Management tab of the reports dialog: the cost analyses by document and by group.
// The query builders of its items are TfmRepForm's members, defined in EdReportsManagement.cpp; an
// item is found by its design text, which the popup menus leave alone.

#include "reports/EdReports.h"

#include <QStringList>

namespace repform {

// The design texts of the tab's items, in order.
extern const QStringList ManagementDesign;

} // namespace repform
