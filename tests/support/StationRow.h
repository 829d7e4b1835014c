#pragma once

// This station's row written as the local setup window saves it, and the shift number as a
// shift close leaves it; the data module's station settings follow the rows saved.
#include "data/Data.h"
#include "support/LedgerAccountsRow.h"

#include <utility>
#include <vector>

namespace test {

// Values of the station row (appended as the local setup of a new station does when there is
// none), saved as the local setup window saves them.
inline void setStationValues(
    TdmRivex &dm, const std::vector<std::pair<const char *, QVariant>> &values)
{
    db::Table &station = dm.taLastno;
    if (!station.active())
        station.open();
    if (station.isEmpty()) {
        station.append();
    } else {
        station.first();
        station.edit();
    }
    for (const auto &[field, value] : values)
        station.fieldByName(QString::fromLatin1(field))->setValue(value);
    station.post();
}

inline void setTill(TdmRivex &dm, const QString &till)
{
    setStationValues(dm, {{"TILLNO", till}});
}

inline void setWarehouse(TdmRivex &dm, const QString &warehouse)
{
    setStationValues(dm, {{"WHOUSE", warehouse}});
}

// The cashier a sign-on leaves in the station row.
inline void setCashier(TdmRivex &dm, const QString &cashier)
{
    setStationValues(dm, {{"CASHIER", cashier}});
}

inline void setRounding(TdmRivex &dm, bool roundsCash)
{
    setStationValues(dm, {{"CLOCKPRN", roundsCash}});
}

// The open shift as the shift close leaves it: in the company row, and in the station row for a
// company whose tills keep their own shift numbers.
inline void setShift(TdmRivex &dm, qint32 shift)
{
    // Tills sharing the data directory write the company row only when its shift changes.
    db::Table &company = dm.taSystemId;
    if (!company.active())
        company.open();
    company.refresh();
    if (company.isEmpty() || company.fieldByName(u"SHIFTNO")->asInteger() != shift)
        setCompanyValues(dm, {{"SHIFTNO", shift}});
    setStationValues(dm, {{"SHIFTNO", shift}});
}

} // namespace test
