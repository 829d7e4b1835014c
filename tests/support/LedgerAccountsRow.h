#pragma once

// The company's ledger accounts written into its setup row as the setup window saves them; the
// data module reads its accounts from there. A posting books only to accounts the chart holds,
// so a world that names its accounts gives each its row in the chart.
#include "data/Data.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace test {

// Values of the company's setup row, saved as the setup window saves them.
inline void setCompanyValues(
    TdmRivex &dm, const std::vector<std::pair<const char *, QVariant>> &values)
{
    db::Table &company = dm.taSystemId;
    if (!company.active())
        company.open();
    if (company.isEmpty()) {
        company.append();
    } else {
        company.first();
        company.edit();
    }
    for (const auto &[field, value] : values)
        company.fieldByName(QString::fromLatin1(field))->setValue(value);
    company.post();
}

inline void setLedgerAccounts(
    TdmRivex &dm, std::initializer_list<std::pair<const char *, const char *>> accounts)
{
    std::vector<std::pair<const char *, QVariant>> values;
    for (const auto &[field, account] : accounts)
        values.emplace_back(field, QString::fromLatin1(account));
    setCompanyValues(dm, values);
}

// The account in the chart of accounts under that name: added, or renamed when the chart has it.
inline void setChartAccount(TdmRivex &dm, const QString &number, const QString &name)
{
    db::Table &chart = dm.taAccCharts;
    if (!chart.active())
        chart.open();
    if (chart.locate("ACCOUNTNO", {number}))
        chart.edit();
    else {
        chart.append();
        chart.fieldByName(u"ACCOUNTNO")->setValue(number);
    }
    chart.fieldByName(u"ACCOUNT")->setValue(name);
    chart.post();
}

// The control accounts saved in the company's setup row, each with its row in the chart (named
// by its number when the chart has no row for it yet).
inline void setChartedLedgerAccounts(
    TdmRivex &dm, std::initializer_list<std::pair<const char *, const char *>> accounts)
{
    setLedgerAccounts(dm, accounts);
    db::Table &chart = dm.taAccCharts;
    if (!chart.active())
        chart.open();
    for (const auto &[field, account] : accounts) {
        const QString number = QString::fromLatin1(account);
        if (!number.trimmed().isEmpty() && !chart.locate("ACCOUNTNO", {number}))
            setChartAccount(dm, number, number);
    }
}

} // namespace test
