// The ledger rebuild: general-ledger rows appended from the cash book, the sales and the
// purchase documents, with fixed control accounts.
//
// Invariants: the caller runs it in one transaction, so the ledger gains every rebuilt row or
// none; a cash-book line whose header is not found is left out and reported, never posted with
// another row's reference; a cash-book header without a known bank (or whose bank's account is
// not in the chart) posts to the cash-book control account, as the posting of a receipt does;
// the rebuilt rows of each reference sum to 0 within half a cent, or the rebuild fails naming
// the references that do not; a credit is "CR" with a negative amount, a debit "DR" with a
// positive one; an amount within half a cent of 0 counts as 0.
#include "fix/LedgerRebuild.h"

#include "fix/Repairs.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QMap>

#include <cmath>

namespace fix {

namespace {

// The fixed control accounts.
const QString Debtors = QStringLiteral("1100");
const QString Cashbook = QStringLiteral("1200");
const QString Creditors = QStringLiteral("2100");
const QString Vat = QStringLiteral("2200");
const QString Sales = QStringLiteral("4000");
const QString Purchases = QStringLiteral("5000");

bool isZero(double amount)
{
    return std::fabs(amount) < 0.005;
}

QString text(const db::DataSet &t, const char *field)
{
    return t.fieldByName(QString::fromLatin1(field))->asString().trimmed();
}

double number(const db::DataSet &t, const char *field)
{
    return t.fieldByName(QString::fromLatin1(field))->asFloat();
}

// Writes the ledger rows of one source row.
class Ledger
{
public:
    explicit Ledger(const DataFiles &files)
        : m_general(openTable(files, QStringLiteral("RvGeneral")))
    { }

    // Where the rows of the current source row go.
    void from(const db::DataSet &source, const QString &ref, const QString &controlAccount)
    {
        m_source = &source;
        m_ref = ref;
        m_control = controlAccount;
    }
    void debit(const QString &account, double amount) { post(account, amount, "DR"); }
    void credit(const QString &account, double amount) { post(account, -amount, "CR"); }
    int rows() const { return m_rows; }

    // The references whose rebuilt rows do not sum to 0, in order.
    QStringList unbalanced() const
    {
        QStringList out;
        for (auto it = m_sums.cbegin(); it != m_sums.cend(); ++it)
            if (!isZero(it.value()))
                out << it.key();
        return out;
    }

private:
    void post(const QString &account, double amount, const char *type)
    {
        db::Table &g = *m_general;
        g.append();
        g.fieldByName(u"TRANSNO")->setValue(m_ref);
        g.fieldByName(u"ACCOUNTNO")->setValue(account);
        g.fieldByName(u"DEPARTMENT")->setValue(QStringLiteral("0000"));
        g.fieldByName(u"TRANSDATE")->setValue(m_source->fieldByName(u"TRANSDATE")->value());
        g.fieldByName(u"TCURRENCY")->setValue(QStringLiteral("LOC"));
        g.fieldByName(u"TCURR_AMOUNT")->setValue(1);
        g.fieldByName(u"REF_1")->setValue(m_control);
        g.fieldByName(u"REF_2")->setValue(QStringLiteral("0"));
        g.fieldByName(u"TRNSAMOUNT")->setValue(amount);
        g.fieldByName(u"TRANSTYPE")->setValue(QString::fromLatin1(type));
        g.fieldByName(u"COMMENTS")->setValue(m_source->fieldByName(u"COMMENTS")->asString());
        g.post();
        ++m_rows;
        m_sums[m_ref] += amount;
    }

    std::unique_ptr<db::Table> m_general;
    const db::DataSet *m_source = nullptr;
    QString m_ref, m_control;
    int m_rows = 0;
    QMap<QString, double> m_sums; // by reference
};

void cashbookLines(const DataFiles &files, Ledger &ledger, QStringList &leftOut)
{
    auto lines = openTable(files, QStringLiteral("RvGrlItems"));
    auto headers = openTable(files, QStringLiteral("RvCashbook"));
    for (lines->first(); !lines->eof(); lines->next()) {
        const QString type = text(*lines, "TRANSTYPE");
        const QString no = text(*lines, "TRANSNO");
        if (!headers->locate(QStringLiteral("TRANSTYPE;TRANSNO"), {type, no})) {
            leftOut << QStringLiteral("cash-book line %1 %2 : no header").arg(type, no);
            continue;
        }
        ledger.from(*lines, text(*headers, "REF_NO"), Cashbook);
        const double amount = number(*lines, "TRANSAMOUNT");
        if (type == QLatin1String("RCT"))
            ledger.credit(text(*lines, "ACCOUNTNO"), amount);
        else
            ledger.debit(text(*lines, "ACCOUNTNO"), amount);
    }
}

// The bank's ledger account when the bank is on file with an account of the chart, else the
// cash-book control account: the account a receipt's posting gives the same row.
QString bankAccount(db::Table &banks, db::Table &chart, const QString &bank)
{
    if (!banks.locate(QStringLiteral("CODE"), {bank}))
        return Cashbook;
    const QString account = text(banks, "NACC");
    if (account.isEmpty() || !chart.locate(QStringLiteral("ACCOUNTNO"), {account}))
        return Cashbook;
    return account;
}

void cashbookHeaders(const DataFiles &files, Ledger &ledger)
{
    auto headers = openTable(files, QStringLiteral("RvCashbook"));
    auto banks = openTable(files, QStringLiteral("RvBanks"));
    auto chart = openTable(files, QStringLiteral("RvAcCharts"));
    for (headers->first(); !headers->eof(); headers->next()) {
        const QString type = text(*headers, "TRANSTYPE");
        const QString account = bankAccount(*banks, *chart, text(*headers, "BANK"));
        ledger.from(*headers, text(*headers, "REF_NO"), Cashbook);
        const double net = number(*headers, "TRANSNET");
        if (type == QLatin1String("PMT"))
            ledger.credit(account, net);
        else
            ledger.debit(account, net);
    }
}

// The sales or purchase documents: the control account's row, the VAT row and the sales or
// purchases row, each on the side the document's direction gives.
void documents(const DataFiles &files, Ledger &ledger, bool sales)
{
    auto docs
        = openTable(files, sales ? QStringLiteral("RvSales") : QStringLiteral("RvPurchases"));
    const QString control = sales ? Debtors : Creditors;
    const QString goods = sales ? Sales : Purchases;
    for (docs->first(); !docs->eof(); docs->next()) {
        const QString type = text(*docs, "TRANSTYPE");
        const double net = number(*docs, "TRANSNET");
        const double vat = number(*docs, "TRANSVAT");
        const double goodsAmount = number(*docs, "TRNSAMOUNT") - number(*docs, "TRANSDISC");
        const bool reversing = sales ? type == QLatin1String("CRN") || type == QLatin1String("RCT")
                || (type == QLatin1String("JRN") && net < 0)
                                     : type == QLatin1String("SRN") || type == QLatin1String("PMT")
                || (type == QLatin1String("JRV") && net < 0);
        // A sales document debits the debtor on its way out; a purchase credits the creditor.
        const bool controlDebit = sales != reversing;
        const auto side = [&](bool debit, const QString &account, double amount) {
            debit ? ledger.debit(account, std::fabs(amount))
                  : ledger.credit(account, std::fabs(amount));
        };
        ledger.from(*docs, text(*docs, "REF_NO"), control);
        side(controlDebit, control, net);
        if (!isZero(vat))
            side(!controlDebit, Vat, vat);
        const bool payment = type == QLatin1String(sales ? "RCT" : "PMT");
        if (!payment && !isZero(number(*docs, "TRNSAMOUNT")))
            side(!controlDebit, goods, goodsAmount);
    }
}

} // namespace

LedgerRebuilt rebuildLedger(const DataFiles &files)
{
    Ledger ledger(files);
    LedgerRebuilt done;
    cashbookLines(files, ledger, done.leftOut);
    cashbookHeaders(files, ledger);
    documents(files, ledger, true);
    documents(files, ledger, false);
    // A ledger that does not balance is worse than none: the caller's transaction is undone.
    const QStringList unbalanced = ledger.unbalanced();
    if (!unbalanced.isEmpty())
        throw db::Error(QStringLiteral("The rebuilt ledger does not balance for reference %1; "
                                       "nothing was written.")
                            .arg(unbalanced.join(QStringLiteral(", "))));
    done.rows = ledger.rows();
    return done;
}

} // namespace fix
