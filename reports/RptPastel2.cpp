#include "reports/RptPastel2.h"

#include "data/Data.h"

TfmPastelRpt2 *fmPastelRpt2 = nullptr;

namespace {

const char *const receipts = "Select a.Transdate, a.Custno, a.Comments, a.Transtype, a.Transnet,"
                             " a.Transno\n"
                             "From RvSales a, RvClients b\n"
                             "Where a.Shiftno = :mshiftno\n"
                             "And (a.TransType = 'RCT')\n"
                             "And a.Custno = b.Custno\n"
                             "Order by a.Shiftno, a.Transno";

const char *const allReceipts = "Select Count(*) From RvSales a\n"
                                "Where a.Shiftno = :mshiftno\n"
                                "And (a.TransType = 'RCT')";

} // namespace

TfmPastelRpt2::TfmPastelRpt2()
    : Query1(&dmRivex->dbRivex)
{
    Query1.name = QStringLiteral("Query1");
    Query1.addCalcField(QStringLiteral("Total"), db::FieldType::Double);
    Query1.addCalcField(QStringLiteral("DepGL"), db::FieldType::String, 15);
    Query1.onCalcFields = [this](db::DataSet &ds) { Query1CalcFields(ds); };
}

void TfmPastelRpt2::OpenShift(qint32 shiftNo)
{
    Query1.close();
    Query1.setSql(QLatin1String(receipts));
    Query1.setParam(QStringLiteral("mshiftno"), shiftNo);
    Query1.open();
}

int TfmPastelRpt2::LeftOut(qint32 shiftNo)
{
    return PastelLeftOut(Query1, QLatin1String(allReceipts), shiftNo);
}

void TfmPastelRpt2::Query1CalcFields(db::DataSet &ds)
{
    ds.fieldByName(u"DepGL")->setAsString(QStringLiteral("8450000"));
    ds.fieldByName(u"Total")->setAsFloat(-ds.fieldByName(u"Transnet")->asFloat());
}

PastelLine TfmPastelRpt2::DetailLine() const
{
    const auto field = [this](const char16_t *name) { return Query1.fieldByName(name); };
    const QDate date = field(u"Transdate")->asDate();
    const QString total = PastelNumber(field(u"Total")->asFloat());
    return {PastelPeriod(date), PastelDate(date), QStringLiteral("D"),
        field(u"Custno")->asString(), field(u"Transno")->asString(),
        field(u"Comments")->asString(), total, QStringLiteral("0"), QStringLiteral("0"),
        QStringLiteral("A"), QStringLiteral(" "), field(u"DepGL")->asString(), QStringLiteral("1"),
        QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), total};
}

std::vector<PastelLine> TfmPastelRpt2::Lines()
{
    return PastelLines(Query1, [this] { return DetailLine(); });
}
