/*
 * Lists the chart of accounts through the shared listing report: every account ordered by number,
 * in four columns each given a caption, a field, a left edge and a width, so each column starts 10
 * points after the last one ends.
 */
#include "reports/RptAcChart.h"

TfmAcCharts *fmAcCharts = nullptr;

TfmAcCharts::TfmAcCharts()
    : ListingReport(QStringLiteral("Chart of Accounts"), QStringLiteral("CHART OF ACCOUNTS"),
        {QStringLiteral("Select * From RvAcCharts"), QStringLiteral("Order by AccountNo")},
        {{QStringLiteral("Code"), QStringLiteral("ACCOUNTNO"), 0, 70},
            {QStringLiteral("Account"), QStringLiteral("ACCOUNT"), 80, 220},
            {QStringLiteral("Category"), QStringLiteral("RPTFLG"), 310, 60},
            {QStringLiteral("Level"), QStringLiteral("LEVELCD"), 380, 60}})
{ }
