#include "data/StationSettings.h"

#include "data/Codes.h"
#include "platform/db/Query.h"

StationSettings StationSettings::read(db::Connection &station, db::Connection &company)
{
    db::Query c(&company);
    c.setSql(QStringLiteral("Select SHIFTNO, PRESTATE From RvSystemid"));
    c.open();
    const bool perTillShifts = !c.isEmpty() && c.fieldByName(u"PRESTATE")->asBoolean();
    StationSettings s;
    s.series = VspLetter;
    s.perTillShifts = perTillShifts;
    db::Query q(&station);
    q.setSql(QStringLiteral(
        "Select TILLNO, SHIFTNO, CASHIER, WHOUSE, CLOCKPRN, CSLCAT, GST From RvLastno"));
    q.open();
    if (!q.isEmpty()) {
        s.tillNo = q.fieldByName(u"TILLNO")->asString();
        s.cashier = q.fieldByName(u"CASHIER")->asString();
        s.warehouse = q.fieldByName(u"WHOUSE")->asString();
        s.roundsCash = q.fieldByName(u"CLOCKPRN")->asBoolean();
        s.cashSaleCategory = qint32(q.fieldByName(u"CSLCAT")->asInteger());
        s.bank = q.fieldByName(u"GST")->asString();
        if (perTillShifts)
            s.shiftNo = qint32(q.fieldByName(u"SHIFTNO")->asInteger());
    }
    if (!perTillShifts && !c.isEmpty())
        s.shiftNo = qint32(c.fieldByName(u"SHIFTNO")->asInteger());
    return s;
}
