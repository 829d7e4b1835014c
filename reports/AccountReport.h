#pragma once

// The base of the debtor and creditor account reports (ageing, statements, ledger listing):
// Query1 returns one row per document, ordered by account and date, and carries the
// calculated fields Debit and Credit, of which only one is set, by the debit/credit rule. The
// launchers put the tables, conditions and parameters into Query1; the window relies only on
// its fields and on :mtodate, the date the ages are counted back from.
//
// Invariants: a report only reads; every row adds Debit - Credit to a balance and to exactly one
// age column, so an account's balance is the sum of its four columns.

#include "platform/db/FieldRef.h"
#include "reports/DebitCredit.h"
#include "reports/ReportWindow.h"

namespace db {
class Table;
}

class AccountReport : public ReportWindow
{
public:
    // Full: every document at its net amount. OpenInSummary: the same when gDetailedReport is
    // set, otherwise what is still open of each document.
    enum class Amounts { Full, OpenInSummary };

    // The values kept per account (and category, and in total).
    enum Value { Balance, Aged, Values = Aged + AgeColumns };

    AccountReport(const QString &title, Amounts amounts);

    // The heading the launchers set ("QRLabel2").
    report::Label *QRLabel2 = nullptr;

    // The date the ages are counted back from: Query1's :mtodate.
    QDate ReportDate() const;
    // The same as pages show it ("dd/mm/yyyy"), made once per run of the report.
    QString ReportDateText() const;

protected:
    // The current row's Debit and Credit.
    DebitCredit Row() const;
    // Adds the current row to the balance and to its age column of each set; gives the row's
    // Debit and Credit.
    DebitCredit AgeRow(std::initializer_list<RunningTotals *> sets) const;
    // The age column of the current row.
    AgeColumn RowAge() const;

    // Amount columns, right-aligned, in points from the left edge.
    static QRectF AmountFrame(double left, double top, double width = 72);

private:
    void Query1CalcFields(db::DataSet &ds) const;
    Amounts m_amounts;
    // The report date of the current run, read once per run.
    const QDate &RunDate() const;
    mutable int m_dateRun = -1; // the run m_date and m_dateText were made for
    mutable QDate m_date;
    mutable QString m_dateText;
    // The fields every row is read through.
    db::FieldRef m_transType {QStringLiteral("TransType")},
        m_transNet {QStringLiteral("TransNet")}, m_transSt {QStringLiteral("Transst")},
        m_amountPaid {QStringLiteral("AmountPaid")}, m_debit {QStringLiteral("Debit")},
        m_credit {QStringLiteral("Credit")}, m_transDate {QStringLiteral("TransDate")};
};

// A name found by its code in a table of the data module, or empty when no row has that code
// (never the name of the row the table stands on).
QString NameByCode(
    db::Table &table, const QString &codeField, const QString &code, const QString &nameField);
