/*
 * Builds a StationSettings value from two reads: the company row over `company` first, then the
 * station row over `station`. The company's PRESTATE decides which of the two supplies shiftNo, so
 * it is known before either shift number is taken. A missing row leaves that side's fields at
 * their defaults, while series is set to VspLetter in every case.
 */
#include "data/StationSettings.h"

#include "data/Codes.h"
#include "platform/db/Query.h"

namespace {

QString text(db::Query &q, const char16_t *name)
{
    return q.fieldByName(name)->asString();
}

bool flag(db::Query &q, const char16_t *name)
{
    return q.fieldByName(name)->asBoolean();
}

} // namespace

StationSettings StationSettings::read(db::Connection &station, db::Connection &company)
{
    db::Query c(&company);
    c.setSql(QStringLiteral("Select SHIFTNO, PRESTATE, SCHANGE, EMAIL2, COMPANY, ADDRESS1, "
                            "ADDRESS2, TELEPHONE, FAX, EMAIL, PINNO, VATNO, MSG1, MSG2, MSG3, "
                            "MSG4 From RvSystemid"));
    c.open();
    // Per-till numbering needs a company row: with none the flag is false, and since the company
    // branch at the end is skipped too, shiftNo stays 0.
    const bool perTillShifts = !c.isEmpty() && flag(c, u"PRESTATE");
    StationSettings s;
    s.series = VspLetter;
    s.perTillShifts = perTillShifts;
    if (!c.isEmpty()) {
        s.showChange = flag(c, u"SCHANGE");
        s.salesMailTo = text(c, u"EMAIL2");
        ReceiptHeader &h = s.header;
        h.company = text(c, u"COMPANY");
        h.address1 = text(c, u"ADDRESS1");
        h.address2 = text(c, u"ADDRESS2");
        h.phone = text(c, u"TELEPHONE");
        h.fax = text(c, u"FAX");
        h.email = text(c, u"EMAIL");
        h.pinNo = text(c, u"PINNO");
        h.vatNo = text(c, u"VATNO");
        h.messages[0] = text(c, u"MSG1");
        h.messages[1] = text(c, u"MSG2");
        h.messages[2] = text(c, u"MSG3");
        h.messages[3] = text(c, u"MSG4");
    }
    db::Query q(&station);
    q.setSql(QStringLiteral(
        "Select TILLNO, SHIFTNO, CASHIER, WHOUSE, CLOCKPRN, CSLCAT, GST, POS, BOffice, ASKPRICE, "
        "AUTOAUTH, AUTOMODE, RECDET, AUTOPRN, FCourt, PRNNAME, STACK, DRAWCODE, POLETYPE, "
        "BRANCH, SYS_NAME, SYS_TEL, PRNTYPE, PRNPORT, POLEPORT, DRAWTYPE, PRNSIZE From RvLastno"));
    q.open();
    if (!q.isEmpty()) {
        s.tillNo = text(q, u"TILLNO");
        s.cashier = text(q, u"CASHIER");
        s.warehouse = text(q, u"WHOUSE");
        s.roundsCash = flag(q, u"CLOCKPRN");
        s.cashSaleCategory = qint32(q.fieldByName(u"CSLCAT")->asInteger());
        s.bank = text(q, u"GST");
        // The station's SHIFTNO counts only under per-till numbering; otherwise it is ignored and
        // the company's is taken at the end.
        if (perTillShifts)
            s.shiftNo = qint32(q.fieldByName(u"SHIFTNO")->asInteger());
        s.posPage = flag(q, u"POS");
        s.officePage = flag(q, u"BOffice");
        s.askPrice = flag(q, u"ASKPRICE");
        s.priceOverride = flag(q, u"AUTOAUTH");
        s.priceModeWindow = flag(q, u"AUTOMODE");
        StationPrinting &p = s.printing;
        p.receipts = flag(q, u"RECDET");
        p.autoPrint = flag(q, u"AUTOPRN");
        p.fiscalPrinter = flag(q, u"FCourt");
        p.printerName = text(q, u"PRNNAME");
        p.feedLines = int(q.fieldByName(u"STACK")->asInteger());
        p.paperCutCode = text(q, u"DRAWCODE");
        // A display type not starting with a digit (a new station has none) is no display; the
        // till's activation refuses a type it cannot read.
        p.poleDisplay = text(q, u"POLETYPE").left(1).toInt() > 0;
        p.printerType = text(q, u"PRNTYPE");
        p.printerPort = text(q, u"PRNPORT");
        p.polePort = text(q, u"POLEPORT");
        p.drawerType = text(q, u"DRAWTYPE");
        p.columns = int(q.fieldByName(u"PRNSIZE")->asInteger());
        s.header.branch = text(q, u"BRANCH");
        s.header.stationName = text(q, u"SYS_NAME");
        s.header.stationPhone = text(q, u"SYS_TEL");
    }
    // With per-till numbering, or with no company row, shiftNo keeps what the station branch gave
    // it, or 0 when that branch did not set it.
    if (!perTillShifts && !c.isEmpty())
        s.shiftNo = qint32(c.fieldByName(u"SHIFTNO")->asInteger());
    return s;
}
