/*
 * Supplies the receipts report of the Pastel export for one shift. Query1 selects the shift's
 * receipt headers joined to their customer, in receipt-number order. Query1CalcFields gives each
 * row a negated amount and a fixed account, and DetailLine turns the current row into one batch
 * line through MakePastelLine. The count query leaves out the customer join, so it also counts
 * receipts whose customer is not on file.
 */
#include "reports/RptPastel2.h"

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
{
    Query1.addCalcField(QStringLiteral("Total"), db::FieldType::Double);
    Query1.addCalcField(QStringLiteral("DepGL"), db::FieldType::String, 15);
}

QString TfmPastelRpt2::RowsSql() const
{
    return QLatin1String(receipts);
}

QString TfmPastelRpt2::CountSql() const
{
    return QLatin1String(allReceipts);
}

void TfmPastelRpt2::Query1CalcFields(db::DataSet &ds)
{
    ds.fieldByName(u"DepGL")->setAsString(QStringLiteral("8450000"));
    // The amount is negated, so a receipt of 250 goes out as "-250".
    ds.fieldByName(u"Total")->setAsFloat(-ds.fieldByName(u"Transnet")->asFloat());
}

PastelLine TfmPastelRpt2::DetailLine() const
{
    const auto text
        = [this](const char16_t *name) { return Query1.fieldByName(name)->asString(); };
    // Side "D", the customer as code and the receipt number as reference; the VAT code and VAT
    // amount are "0".
    return MakePastelLine(
        {Query1.fieldByName(u"Transdate")->asDate(), QStringLiteral("D"), text(u"Custno"),
            text(u"Transno"), text(u"Comments"), Query1.fieldByName(u"Total")->asFloat(),
            QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("A"), text(u"DepGL")});
}
