/*
 * Advances the station's shift and keeps the company, till and station rows agreeing on which
 * shift is open. EnsureTillRow gives the station's till its row before any close. CloseShift
 * raises the counter and writes the new shift's row through openShiftRow in one transaction, then
 * reloads dm.Station whether it succeeds or throws. perTillShifts decides where the counter lives:
 * the company row for one shared number, else the till row mirrored into the station row.
 */
#include "data/ShiftClose.h"

#include "data/Data.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"

#include <QDate>

namespace data {

namespace {

// The new shift starts with no takings: Cash, Void, Payout, Drop and Amount for pay types 1 to 10,
// fifty columns from Cash1 to Amount10, are all set to 0.
void openShiftRow(db::Table &shifts, qint64 shiftNo, const StationSettings &station)
{
    shifts.append();
    shifts.fieldByName(u"Shiftno")->setValue(shiftNo);
    shifts.fieldByName(u"Till")->setValue(station.tillNo);
    shifts.fieldByName(u"Cashier")->setValue(station.cashier);
    for (int payType = 1; payType <= 10; ++payType)
        for (const char *column : {"Cash", "Void", "Payout", "Drop", "Amount"})
            shifts.fieldByName(QLatin1String(column) + QString::number(payType))->setValue(0.0);
    shifts.post();
}

} // namespace

void EnsureTillRow(TdmRivex &dm)
{
    const bool perTillShifts = dm.Station.perTillShifts;
    db::Table &tills = dm.taTills;
    db::Table &station = dm.taLastno;
    const QString till = station.fieldByName(u"TILLNO")->asString();
    if (!tills.locate(QStringLiteral("Code"), {till})) {
        tills.append();
        tills.fieldByName(u"Code")->setValue(till);
        tills.fieldByName(u"Shiftno")
            ->setValue(perTillShifts ? station.fieldByName(u"SHIFTNO")->asInteger()
                                     : dm.taSystemId.fieldByName(u"SHIFTNO")->asInteger());
        tills.fieldByName(u"Startdate")->setValue(QDate::currentDate());
        tills.fieldByName(u"Active")->setValue(true);
        tills.post();
    }
    const qint64 tillShift = tills.fieldByName(u"Shiftno")->asInteger();
    // Only under per-till numbering does the till row lead: a station row on shift 3 whose till is
    // on shift 5 is set to 5.
    if (perTillShifts && station.fieldByName(u"SHIFTNO")->asInteger() != tillShift) {
        station.edit();
        station.fieldByName(u"SHIFTNO")->setValue(tillShift);
        station.post();
    }
}

qint64 CloseShift(TdmRivex &dm)
{
    const bool perTillShifts = dm.Station.perTillShifts;
    db::Table &company = dm.taSystemId;
    db::Table &tills = dm.taTills;
    db::Table &station = dm.taLastno;
    const StationSettings settings = dm.Station;
    qint64 next = 0;
    try {
        dm.dbRivex.database().atomically([&] {
            // Shared numbering raises the company counter and the till copies it, so 7 gives 8;
            // per-till numbering raises the till's own number instead, so 3 gives 4.
            if (!perTillShifts) {
                company.edit();
                company.fieldByName(u"SHIFTNO")
                    ->setValue(company.fieldByName(u"SHIFTNO")->asInteger() + 1);
                company.post();
            }
            if (!tills.locate(QStringLiteral("Code"), {settings.tillNo}))
                throw db::Error(QStringLiteral("RvTills"),
                    QStringLiteral("Till %1 has no row.").arg(settings.tillNo));
            tills.edit();
            tills.fieldByName(u"Shiftno")
                ->setValue(perTillShifts ? tills.fieldByName(u"Shiftno")->asInteger() + 1
                                         : company.fieldByName(u"SHIFTNO")->asInteger());
            tills.post();
            next = tills.fieldByName(u"Shiftno")->asInteger();
            openShiftRow(dm.taShifts, next, settings);
            // Each till keeping its own shift numbers keeps the open one in its station row.
            if (perTillShifts && station.fieldByName(u"SHIFTNO")->asInteger() != next) {
                station.edit();
                station.fieldByName(u"SHIFTNO")->setValue(next);
                station.post();
            }
        });
    } catch (...) {
        // A failed step can leave the station row in edit; cancelling it and reloading keeps
        // memory matching the stored rows before the error reaches the caller.
        if (station.state() != db::DataSetState::Browse)
            station.cancel();
        dm.LoadStationSettings();
        throw;
    }
    dm.LoadStationSettings();
    return next;
}

} // namespace data
