#pragma once

// The Audit Trails tab of the reports dialog: the audit trails of the documents (invoices, credit
// notes, journals, receipts, payments, cash sales) and of the transactions. The query builders of
// its items are TfmRepForm's members, defined in EdReportsAudit.cpp; an item is found by its
// design text, which the popup menus leave alone.

#include "reports/EdReports.h"

#include <QStringList>

namespace repform {

// The design texts of the tab's items, in order.
extern const QStringList AuditDesign;

} // namespace repform
