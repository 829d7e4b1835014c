/*
 * Exports one shift's document lines as comma-separated ledger lines. gExportPurchases picks the
 * sales or the purchases batch, which sets the tables and document types in both queries.
 * OpenShift opens Query1 on a shift's lines; Lines then walks it, turning each row into a
 * PastelLine through DetailLine, while LeftOut, called after OpenShift for the same shift, counts
 * the shift's lines the joins dropped. The calc hook fills each row's account code and signed
 * amounts before DetailLine reads them. WritePastelFile quotes every value, ends each line with CR
 * LF and writes the file whole or throws.
 */
#include "reports/RptPastel.h"

#include "data/Data.h"
#include "data/LineValues.h"
#include "data/VarGlobal.h"
#include "platform/db/Error.h"
#include "platform/ui/DbFormat.h"

#include <QSaveFile>

// 0 exports the sales batch; any other value exports the purchases batch.
qint16 gExportPurchases = 0;
TfmPastelRpt *fmPastelRpt = nullptr;

namespace {

// The batch's own lines; the header's table, the party's table and the document types differ.
struct Batch
{
    const char *headers, *parties, *types;
};
const Batch batches[] = {
    {"RvSales", "RvClients",
        "(a.TransType = 'INV' or a.TransType = 'CSL' or a.TransType = 'CRN')"},
    {"RvPurchases", "RvSuppliers", "((a.TransType = 'GRN') or (a.TransType = 'SRN'))"},
};

const Batch &batch()
{
    return batches[gExportPurchases == 0 ? 0 : 1];
}

// The lines of the batch's documents of the shift that are not void, with the rows the layout
// needs; a line whose row is missing from one of the joined tables is left out.
QString lineQuery(const Batch &b)
{
    return QStringLiteral(
        "Select a.TransType, a.TransNo, a.TransDate, a.Custno, c.Quantity, c.Unit_Price,"
        " c.Disc, c.Vat, c.Levy, c.AmountExcl, c.AmountDisc, c.AmountVat, c.AmountLevy,"
        " c.AmountIncl, d.Prod_Name, d.Vat_Code, g.GLCat,"
        " h.Department As Department_1\n"
        "From %1 a, RvUsers b, RvItems c, RvStocks d, RvGroups e, %2 f, RvSubGroups g,"
        " RvWarehouse h\n"
        "Where a.Shiftno = :mshiftno\n"
        "And %3\n"
        "And a.Cashier = b.\"User\"\n"
        "And a.Void = 0\n"
        "And a.Lineno = c.Lineno\n"
        "And a.Transtype = c.Transtype\n"
        "And a.Custno = f.Custno\n"
        "And c.Prod_code = d.Prod_code\n"
        "And c.Whouse = d.Whouse\n"
        "And d.Whouse = h.Code\n"
        "And d.GroupA = e.Code\n"
        "And d.GroupB = g.Code\n"
        "Order by a.Shiftno, a.Transno, c.Prod_Code")
        .arg(QLatin1String(b.headers), QLatin1String(b.parties), QLatin1String(b.types));
}

// Every line of the batch's documents of the shift, whatever the other tables hold.
QString allLinesQuery(const Batch &b)
{
    // Only the header and item joins are applied, so the difference from Query1's row count is
    // what the other joins dropped.
    return QStringLiteral("Select Count(*) From %1 a, RvItems c\n"
                          "Where a.Shiftno = :mshiftno\n"
                          "And %2\n"
                          "And a.Void = 0\n"
                          "And a.Lineno = c.Lineno\n"
                          "And a.Transtype = c.Transtype")
        .arg(QLatin1String(b.headers), QLatin1String(b.types));
}

// CR and LF become spaces so a value stays on one line, and quotes are doubled: a"b becomes
// "a""b".
QString oneLineValue(QString value)
{
    value.replace(u'\r', u' ');
    value.replace(u'\n', u' ');
    value.replace(u'"', QLatin1String("\"\""));
    return u'"' + value + u'"';
}

// These types give a D line; the purchase types GRN and SRN give C.
bool isDebit(const QString &type)
{
    return type == QLatin1String("CSL") || type == QLatin1String("INV")
        || type == QLatin1String("CRN");
}

} // namespace

QString PastelNumber(double value)
{
    // Zero is written as 0; any other value goes through ui::formatFloat with an empty format.
    if (value == 0)
        return QStringLiteral("0");
    return ui::formatFloat(value, QString());
}

QString PastelDate(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// The period is the two-digit month, so month 3 gives 03; an invalid date gives an empty field, as
// PastelDate does.
QString PastelPeriod(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("MM")) : QString();
}

PastelLine MakePastelLine(const PastelEntry &e)
{
    const QString amount = PastelNumber(e.amount);
    // The 18 values in output order; the amount appears both seventh and last, and the constant
    // fields are the same on every line.
    return {PastelPeriod(e.date), PastelDate(e.date), e.side, e.code, e.ref, e.description, amount,
        e.vatCode, e.vatAmount, e.firstBlank, QStringLiteral(" "), e.account, QStringLiteral("1"),
        QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
        amount};
}

QString PastelCsvLine(const PastelLine &values)
{
    QStringList quoted;
    for (const QString &v : values)
        quoted << oneLineValue(v);
    return quoted.join(u',');
}

void WritePastelFile(const QString &path, const std::vector<PastelLine> &lines)
{
    // QSaveFile replaces the target only on commit, so a throw before it leaves any existing file
    // untouched.
    QSaveFile file(path);
    const auto failed = [&] {
        return db::Error(
            QStringLiteral("The file %1 could not be written: %2").arg(path, file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly))
        throw failed();
    for (const PastelLine &line : lines) {
        // toLatin1 turns any character outside Latin-1 into a question mark; a short write counts
        // as a failure.
        const QByteArray bytes = (PastelCsvLine(line) + QLatin1String("\r\n")).toLatin1();
        if (file.write(bytes) != bytes.size())
            throw failed();
    }
    if (!file.commit())
        throw failed();
}

PastelReport::PastelReport()
    : Query1(&dmRivex->dbRivex)
{
    Query1.name = QStringLiteral("Query1");
    Query1.onCalcFields = [this](db::DataSet &ds) { Query1CalcFields(ds); };
}

void PastelReport::OpenShift(qint32 shiftNo)
{
    // RowsSql is read at each open, so a change of gExportPurchases takes effect on the next shift
    // opened.
    Query1.close();
    Query1.setSql(RowsSql());
    Query1.setParam(QStringLiteral("mshiftno"), shiftNo);
    Query1.open();
}

// If Query1 is not open every counted line is taken as left out; the result never drops below
// zero, and 10 counted with 8 exported gives 2.
int PastelReport::LeftOut(qint32 shiftNo)
{
    db::Query all(&dmRivex->dbRivex);
    all.setSql(CountSql());
    all.setParam(QStringLiteral("mshiftno"), shiftNo);
    all.open();
    const int exported = Query1.active() ? Query1.recordCount() : 0;
    return std::max(0, int(all.fields().front()->asInteger()) - exported);
}

std::vector<PastelLine> PastelReport::Lines()
{
    std::vector<PastelLine> lines;
    for (Query1.first(); !Query1.eof(); Query1.next())
        lines.push_back(DetailLine());
    return lines;
}

TfmPastelRpt::TfmPastelRpt()
{
    for (const char *name : {"GrossValue", "DiscValue", "VatValue", "LevyValue", "Total"})
        Query1.addCalcField(QLatin1String(name), db::FieldType::Double);
    Query1.addCalcField(QStringLiteral("DepGL"), db::FieldType::String, 8);
}

QString TfmPastelRpt::RowsSql() const
{
    return lineQuery(batch());
}

QString TfmPastelRpt::CountSql() const
{
    return allLinesQuery(batch());
}

// The amounts the line stored (computed by the line value rule where it stored none), signed:
// credit notes and goods received count negative.
void TfmPastelRpt::Query1CalcFields(db::DataSet &ds)
{
    const auto text = [&ds](const char16_t *name) { return ds.fieldByName(name)->asString(); };
    // Sales take the warehouse's department as the account and purchases the fixed 2000; the
    // subgroup's GL category follows, so 2000 and 15 give 200015.
    const QString account
        = gExportPurchases == 0 ? text(u"Department_1").trimmed() : QStringLiteral("2000");
    ds.fieldByName(u"DepGL")->setAsString(account + text(u"GLCat").trimmed());

    CalcLineFields(ds, LineRule::Stored);
    const QString type = text(u"TRANSTYPE");
    // Only CRN and GRN are negated; an SRN keeps the sign CalcLineFields gave it, and a CRN Total
    // of 115 becomes -115.
    if (type != QLatin1String("CRN") && type != QLatin1String("GRN"))
        return;
    for (const char16_t *name :
        {u"GrossValue", u"DiscValue", u"VatValue", u"LevyValue", u"Total"}) {
        db::Field *f = ds.fieldByName(name);
        f->setAsFloat(-f->asFloat());
    }
}

PastelLine TfmPastelRpt::DetailLine() const
{
    const auto text
        = [this](const char16_t *name) { return Query1.fieldByName(name)->asString(); };
    const auto number
        = [this](const char16_t *name) { return Query1.fieldByName(name)->asFloat(); };
    // VAT code E is written as 0 and any other code as 1; the VAT amount is passed already
    // formatted.
    return MakePastelLine({Query1.fieldByName(u"TRANSDATE")->asDate(),
        isDebit(text(u"TRANSTYPE")) ? QStringLiteral("D") : QStringLiteral("C"), text(u"CUSTNO"),
        text(u"TRANSNO"), text(u"PROD_NAME"), number(u"Total"),
        text(u"VAT_CODE") == QLatin1String("E") ? QStringLiteral("0") : QStringLiteral("1"),
        PastelNumber(number(u"VatValue")), QStringLiteral(" "), text(u"DepGL")});
}
