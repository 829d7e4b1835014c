#include "reports/AccountReport.h"

#include "data/VarGlobal.h"
#include "platform/db/Table.h"

#include <cmath>

AccountReport::AccountReport(const QString &title, Amounts amounts)
    : ReportWindow(title, QPageLayout::Portrait)
    , m_amounts(amounts)
{
    for (const char *name : {"Debit", "Credit"})
        Query1.addCalcField(QLatin1String(name), db::FieldType::Double)->displayFormat = MoneyMask;
    Query1.onCalcFields = [this](db::DataSet &ds) { Query1CalcFields(ds); };
}

void AccountReport::Query1CalcFields(db::DataSet &ds) const
{
    const QString type = ds.fieldByName(u"TransType")->asString();
    const double net = ds.fieldByName(u"TransNet")->asFloat();
    double amount = std::fabs(net);
    if (m_amounts == Amounts::OpenInSummary && !gDetailedReport)
        amount = OpenAmount(
            ds.fieldByName(u"Transst")->asString(), net, ds.fieldByName(u"AmountPaid")->asFloat());
    const DebitCredit dc = SplitDebitCredit(type, net, amount);
    ds.fieldByName(u"Debit")->setValue(dc.debit);
    ds.fieldByName(u"Credit")->setValue(dc.credit);
}

QDate AccountReport::ReportDate() const
{
    return Query1.param(QStringLiteral("mtodate")).toDate();
}

DebitCredit AccountReport::Row() const
{
    return {number(u"Debit"), number(u"Credit")};
}

AgeColumn AccountReport::RowAge() const
{
    return AgeOf(ReportDate(), Query1.fieldByName(u"TransDate")->asDate());
}

void AccountReport::AgeRow(std::initializer_list<RunningTotals *> sets) const
{
    const double amount = Row().balance();
    const int column = Aged + RowAge();
    for (RunningTotals *set : sets) {
        (*set)[Balance] += amount;
        (*set)[column] += amount;
    }
}

QRectF AccountReport::AmountFrame(double left, double top, double width)
{
    return {left, top, width - 4, 12};
}

QString NameByCode(
    db::Table &table, const QString &codeField, const QString &code, const QString &nameField)
{
    if (!table.active() || code.trimmed().isEmpty())
        return {};
    return table.lookup(codeField, {code}, nameField).toString().trimmed();
}
