#pragma once

// The company's ledger accounts written into its setup row as the setup window saves them; the
// data module reads its accounts from there.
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

} // namespace test
