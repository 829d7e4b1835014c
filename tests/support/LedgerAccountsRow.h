#pragma once

// The company's ledger accounts written into its setup row as the setup window saves them; the
// data module reads its accounts from there.
#include "data/Data.h"

#include <initializer_list>
#include <utility>

namespace test {

inline void setLedgerAccounts(
    TdmRivex &dm, std::initializer_list<std::pair<const char *, const char *>> accounts)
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
    for (const auto &[field, account] : accounts)
        company.fieldByName(QString::fromLatin1(field))->setValue(QString::fromLatin1(account));
    company.post();
}

} // namespace test
