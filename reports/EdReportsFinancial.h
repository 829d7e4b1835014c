#pragma once

// The Financial tab of the reports dialog: trial balance, account analysis, journal audit trail,
// profit and loss, balance sheet and budget. The query builders of its items are TfmRepForm's
// members, defined in EdReportsFinancial.cpp; an item is found by its design text, which the popup
// menus leave alone.

#include "reports/EdReports.h"

#include <QStringList>

namespace repform {

// The design texts of the tab's items, in order.
extern const QStringList FinancialDesign;

} // namespace repform
