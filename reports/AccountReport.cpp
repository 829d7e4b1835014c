/*
 * The base of the account reports. It adds calculated Debit and Credit fields to Query1 and fills
 * each row's fields from its type and net, or, in a summary of open amounts, from its open part.
 * It also ages each row against the report date into running totals. The date and its text are
 * read once per run number.
 */
#include "reports/AccountReport.h"

#include "data/VarGlobal.h"
#include "platform/db/Table.h"
#include "platform/ui/Application.h"

#include <cmath>

AccountReport::AccountReport(const QString &title, Amounts amounts)
    : ReportWindow(title, QPageLayout::Portrait)
    , m_amounts(amounts)
{
    for (const char *name : {"Debit", "Credit"})
        Query1.addCalcField(QLatin1String(name), db::FieldType::Double)->displayFormat = MoneyMask;
    Query1.onCalcFields = [this](db::DataSet &ds) { Query1CalcFields(ds); };
    // The split only sets its two fields, so it waits until a row's amounts are read: the
    // layout steps back and forth over every group break without reading them.
    Query1.setCalcFieldsWhenRead(true);
}

void AccountReport::Query1CalcFields(db::DataSet &ds) const
{
    const QString type = m_transType.in(ds)->asString();
    const double net = m_transNet.in(ds)->asFloat();
    double amount = std::fabs(net);
    // The open part replaces the amount only in a summary of open amounts. Otherwise the amount is
    // the net without its sign, and SplitDebitCredit puts it on one side.
    if (m_amounts == Amounts::OpenInSummary && !gDetailedReport)
        amount = OpenAmount(m_transSt.in(ds)->asString(), net, m_amountPaid.in(ds)->asFloat());
    const DebitCredit dc = SplitDebitCredit(type, net, amount);
    m_debit.in(ds)->setValue(dc.debit);
    m_credit.in(ds)->setValue(dc.credit);
}

QDate AccountReport::ReportDate() const
{
    return Query1.param(QStringLiteral("mtodate")).toDate();
}

DebitCredit AccountReport::Row() const
{
    return {m_debit.in(Query1)->asFloat(), m_credit.in(Query1)->asFloat()};
}

const QDate &AccountReport::RunDate() const
{
    // A new run may bring a new :mtodate, so the cache is keyed on runNumber.
    if (m_dateRun != runNumber()) {
        m_date = ReportDate();
        m_dateText = ui::Application::dateToStr(m_date);
        m_dateRun = runNumber();
    }
    return m_date;
}

QString AccountReport::ReportDateText() const
{
    RunDate();
    return m_dateText;
}

AgeColumn AccountReport::RowAge() const
{
    // Every row is aged from the same date: it is read once per run.
    return AgeOf(RunDate(), m_transDate.in(Query1)->asDate());
}

DebitCredit AccountReport::AgeRow(std::initializer_list<RunningTotals *> sets) const
{
    const DebitCredit row = Row();
    const double amount = row.balance();
    // Age columns are counted from Aged. With Balance 0 and Aged 1, a row in age column 2 adds to
    // slot 3 as well as to Balance.
    const int column = Aged + RowAge();
    for (RunningTotals *set : sets) {
        (*set)[Balance] += amount;
        (*set)[column] += amount;
    }
    return row;
}

QRectF AccountReport::AmountFrame(double left, double top, double width)
{
    return {left, top, width - 4, 12};
}

QString NameByCode(
    db::Table &table, const QString &codeField, const QString &code, const QString &nameField)
{
    // An inactive table or a blank code gives an empty name without any lookup.
    if (!table.active() || code.trimmed().isEmpty())
        return {};
    return table.lookup(codeField, {code}, nameField).toString().trimmed();
}
