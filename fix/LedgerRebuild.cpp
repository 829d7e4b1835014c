// The ledger rebuild: general-ledger rows appended from the cash book, the sales and the
// purchase documents, booked the way their postings book them, on the company's control
// accounts (the fixed ones where the company row leaves an account blank).
//
// Invariants: the caller runs it in one transaction, so the ledger gains every rebuilt row or
// none; each document gets the rows its posting wrote, so the rebuilt ledger holds, per account,
// the balances the postings wrote: a cash-book entry books its bank against its allocation
// lines; a receipt or payment books its control account by its full net, its bank by the net
// less the settlement discount and the discount to sales or purchases; a sale, credit note or
// goods document books its control account, VAT, levy and each line's income or purchases
// account; a debtor journal books debtors against sales; a creditor journal and a balance
// brought forward book nothing. Every amount keeps its sign (a void's reversing receipt is
// negative) and a row's side follows it: a credit is "CR" with a negative amount, a debit "DR"
// with a positive one; a row of 0 is not written. A cash-book line whose header is not found is
// left out and reported, never posted with another row's reference; a cash-book header without
// a known bank (or whose bank's account is not in the chart) posts to the cash-book control
// account, as the postings do. The rebuilt rows of each reference sum to 0 within half a cent,
// or the rebuild fails naming the references that do not.
#include "fix/LedgerRebuild.h"

#include "fix/Repairs.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <vector>

namespace fix {

namespace {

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

// The control accounts the postings book to: the company row's, or the fixed account where it
// leaves one blank.
struct Accounts
{
    QString debtors = QStringLiteral("1100");
    QString cashbook = QStringLiteral("1200");
    QString creditors = QStringLiteral("2100");
    QString vat = QStringLiteral("2200");
    QString sales = QStringLiteral("4000");
    QString cashSales = QStringLiteral("4000");
    QString purchases = QStringLiteral("5000");
    QString levy; // no fixed account: blank as the company row leaves it
};

Accounts companyAccounts(const DataFiles &files)
{
    Accounts a;
    auto company = openTable(files, QStringLiteral("RvSystemid"));
    company->first();
    if (company->eof())
        return a;
    const auto take = [&](QString &account, const char *field) {
        const QString set = text(*company, field);
        if (!set.isEmpty())
            account = set;
    };
    take(a.debtors, "DEBTORS");
    take(a.cashbook, "CASHBOOK");
    take(a.creditors, "CREDITORS");
    take(a.vat, "VAT");
    take(a.sales, "SALES");
    take(a.cashSales, "CASHSALES");
    take(a.purchases, "PURCHASES");
    take(a.levy, "CLEVY");
    return a;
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
    // A signed amount: positive is a debit, negative a credit; 0 writes nothing.
    void book(const QString &account, double amount)
    {
        if (!isZero(amount))
            post(account, amount, amount > 0 ? "DR" : "CR");
    }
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

// The references of the receipts and payments: their cash-book rows are theirs, booked with
// them, and any lines under such a row are no ledger lines.
QSet<QString> documentReferences(const DataFiles &files)
{
    QSet<QString> refs;
    for (const auto &[table, type] :
        {std::pair {"RvSales", "RCT"}, std::pair {"RvPurchases", "PMT"}}) {
        auto docs = openTable(files, QString::fromLatin1(table));
        for (docs->first(); !docs->eof(); docs->next())
            if (text(*docs, "TRANSTYPE") == QLatin1String(type))
                refs.insert(text(*docs, "REF_NO"));
    }
    return refs;
}

// A cash-book line's header: by its line number and type, as the posting walks them; a line
// without a line number by its type and number.
bool locateHeader(db::Table &headers, const db::DataSet &line)
{
    const QVariant lineNo = line.fieldByName(u"LINENO")->value();
    const QString type = text(line, "TRANSTYPE");
    if (!lineNo.isNull() && lineNo.toLongLong() != 0)
        return headers.locate(QStringLiteral("LINENO;TRANSTYPE"), {lineNo, type});
    return headers.locate(QStringLiteral("TRANSTYPE;TRANSNO"), {type, text(line, "TRANSNO")});
}

// A cash-book entry's allocation lines: a payment's lines are debits, a receipt's and a
// journal's credits, each of its own account.
void cashbookLines(const DataFiles &files, const Accounts &accounts,
    const QSet<QString> &documentRefs, Ledger &ledger, QStringList &leftOut)
{
    auto lines = openTable(files, QStringLiteral("RvGrlItems"));
    auto headers = openTable(files, QStringLiteral("RvCashbook"));
    for (lines->first(); !lines->eof(); lines->next()) {
        const QString type = text(*lines, "TRANSTYPE");
        if (!locateHeader(*headers, *lines)) {
            leftOut << QStringLiteral("cash-book line %1 %2 : no header")
                           .arg(type, text(*lines, "TRANSNO"));
            continue;
        }
        const QString ref = text(*headers, "REF_NO");
        if (documentRefs.contains(ref) || isZero(number(*headers, "TRANSNET")))
            continue; // not booked: the row is a receipt's or payment's, or of nothing
        ledger.from(*lines, ref, accounts.cashbook);
        const double amount = number(*lines, "TRANSAMOUNT");
        ledger.book(text(*lines, "ACCOUNTNO"), type == QLatin1String("PMT") ? amount : -amount);
    }
}

// The bank's ledger account when the bank is on file with an account of the chart, else the
// cash-book control account: the account a receipt's posting gives the same row.
QString bankAccount(db::Table &banks, db::Table &chart, const QString &bank, const Accounts &a)
{
    if (!banks.locate(QStringLiteral("CODE"), {bank}))
        return a.cashbook;
    const QString account = text(banks, "NACC");
    if (account.isEmpty() || !chart.locate(QStringLiteral("ACCOUNTNO"), {account}))
        return a.cashbook;
    return account;
}

// The bank side of every cash-book row: a payment's bank is credited, a receipt's and a
// journal's debited, each by its signed amount; a receipt's or payment's bank moves by what
// changed hands, the net less the settlement discount.
void cashbookHeaders(const DataFiles &files, const Accounts &accounts,
    const QSet<QString> &documentRefs, Ledger &ledger)
{
    auto headers = openTable(files, QStringLiteral("RvCashbook"));
    auto banks = openTable(files, QStringLiteral("RvBanks"));
    auto chart = openTable(files, QStringLiteral("RvAcCharts"));
    for (headers->first(); !headers->eof(); headers->next()) {
        const double net = number(*headers, "TRANSNET");
        if (isZero(net))
            continue;
        const QString ref = text(*headers, "REF_NO");
        const double moved
            = documentRefs.contains(ref) ? net - number(*headers, "TRANSDISC") : net;
        ledger.from(*headers, ref, accounts.cashbook);
        ledger.book(bankAccount(*banks, *chart, text(*headers, "BANK"), accounts),
            text(*headers, "TRANSTYPE") == QLatin1String("PMT") ? -moved : moved);
    }
}

// The income or purchases side of a document, split over its lines' accounts (the product's
// own account, else the document's default) by what each line is worth without VAT and levy:
// its stored value when the till stored one, else its value from price, quantity, discount and
// VAT. The whole amount is booked, so the document balances.
class LineAccounts
{
public:
    LineAccounts(const DataFiles &files, const char *productAccount)
    {
        QHash<QString, QString> accounts; // by product and warehouse, and by product alone
        auto stocks = openTable(files, QStringLiteral("RvStocks"));
        for (stocks->first(); !stocks->eof(); stocks->next()) {
            const QString account = text(*stocks, productAccount);
            const QString product = text(*stocks, "PROD_CODE");
            accounts.insert(product + u'\n' + text(*stocks, "WHOUSE"), account);
            if (!accounts.contains(product))
                accounts.insert(product, account);
        }
        auto lines = openTable(files, QStringLiteral("Rvitems"));
        for (lines->first(); !lines->eof(); lines->next()) {
            const QString product = text(*lines, "PROD_CODE");
            m_lines[key(lines->fieldByName(u"LINENO")->asInteger(), text(*lines, "TRANSTYPE"))]
                .push_back({accounts.value(
                                product + u'\n' + text(*lines, "WHOUSE"), accounts.value(product)),
                    lineWorth(*lines)});
        }
    }

    // The accounts and their shares of `amount`, in the order the lines first name them.
    std::vector<std::pair<QString, double>> split(
        const db::DataSet &header, const QString &fallback, double amount) const
    {
        std::vector<std::pair<QString, double>> shares;
        double worth = 0;
        for (const Line &line : m_lines.value(
                 key(header.fieldByName(u"LINENO")->asInteger(), text(header, "TRANSTYPE")))) {
            const QString account = line.account.isEmpty() ? fallback : line.account;
            worth += line.worth;
            auto it = std::find_if(shares.begin(), shares.end(),
                [&](const auto &share) { return share.first == account; });
            if (it == shares.end())
                shares.emplace_back(account, line.worth);
            else
                it->second += line.worth;
        }
        if (shares.size() <= 1 || isZero(worth))
            return {{shares.empty() ? fallback : shares.front().first, amount}};
        double left = amount;
        for (auto &share : shares) {
            share.second = &share == &shares.back() ? left : amount * share.second / worth;
            left -= share.second;
        }
        return shares;
    }

private:
    struct Line
    {
        QString account; // the product's own, or empty
        double worth = 0;
    };

    static QString key(qint64 lineNo, const QString &type)
    {
        return QString::number(lineNo) + u'\n' + type;
    }

    static double lineWorth(const db::DataSet &line)
    {
        if (!line.fieldByName(u"AMOUNTEXCL")->isNull())
            return number(line, "AMOUNTEXCL") - number(line, "AMOUNTDISC");
        const double disc = std::max(number(line, "DISC"), 0.0);
        const double vat = std::max(number(line, "VAT"), 0.0);
        return number(line, "QUANTITY") * number(line, "UNIT_PRICE") * (1 - disc / 100)
            / (1 + vat / 100);
    }

    QHash<QString, std::vector<Line>> m_lines; // by line number and type
};

// The sales documents. A sale or invoice debits debtors and credits VAT, levy and its lines'
// income; a credit note the reverse. A receipt credits debtors by its net and debits the
// settlement discount to sales (its bank is the cash-book row's). A debtor journal debits
// debtors against sales by its signed net.
void salesDocuments(const DataFiles &files, const Accounts &a, Ledger &ledger)
{
    auto docs = openTable(files, QStringLiteral("RvSales"));
    LineAccounts lines(files, "SL_NLCAT");
    for (docs->first(); !docs->eof(); docs->next()) {
        const QString type = text(*docs, "TRANSTYPE");
        const double net = number(*docs, "TRANSNET");
        ledger.from(*docs, text(*docs, "REF_NO"), a.debtors);
        if (type == QLatin1String("INV") || type == QLatin1String("CSL")
            || type == QLatin1String("CRN")) {
            const double sign = type == QLatin1String("CRN") ? -1 : 1;
            const double vat = number(*docs, "TRANSVAT");
            const double levy = number(*docs, "TRANSLEVY");
            ledger.book(a.debtors, sign * net);
            ledger.book(a.vat, -sign * vat);
            ledger.book(a.levy, -sign * levy);
            const QString income = type == QLatin1String("CSL") ? a.cashSales : a.sales;
            for (const auto &[account, amount] : lines.split(*docs, income, net - vat - levy))
                ledger.book(account, -sign * amount);
        } else if (type == QLatin1String("RCT")) {
            if (isZero(net))
                continue;
            ledger.book(a.debtors, -net);
            ledger.book(a.sales, number(*docs, "TRANSDISC"));
        } else if (type == QLatin1String("JRN")) {
            // A balance brought forward by a statement cut-off is no journal of the ledger.
            if (text(*docs, "COMMENTS").startsWith(QLatin1String("Balance B/F")))
                continue;
            ledger.book(a.debtors, net);
            ledger.book(a.sales, -net);
        }
    }
}

// The purchase documents. Goods received credit creditors and debit VAT, levy and their lines'
// purchases accounts; a return the reverse; a document of net 0 books nothing. A payment debits
// creditors by its net and credits the settlement discount to purchases (its bank is the
// cash-book row's). A creditor journal books nothing.
void purchaseDocuments(const DataFiles &files, const Accounts &a, Ledger &ledger)
{
    auto docs = openTable(files, QStringLiteral("RvPurchases"));
    LineAccounts lines(files, "PL_NLCAT");
    for (docs->first(); !docs->eof(); docs->next()) {
        const QString type = text(*docs, "TRANSTYPE");
        const double net = number(*docs, "TRANSNET");
        if (isZero(net))
            continue;
        ledger.from(*docs, text(*docs, "REF_NO"), a.creditors);
        if (type == QLatin1String("GRN") || type == QLatin1String("SRN")) {
            const double sign = type == QLatin1String("SRN") ? -1 : 1;
            const double vat = number(*docs, "TRANSVAT");
            const double levy = number(*docs, "TRANSLEVY");
            ledger.book(a.creditors, -sign * net);
            ledger.book(a.vat, sign * vat);
            ledger.book(a.levy, sign * levy);
            for (const auto &[account, amount] : lines.split(*docs, a.purchases, net - vat - levy))
                ledger.book(account, sign * amount);
        } else if (type == QLatin1String("PMT")) {
            ledger.book(a.creditors, net);
            ledger.book(a.purchases, -number(*docs, "TRANSDISC"));
        }
    }
}

} // namespace

LedgerRebuilt rebuildLedger(const DataFiles &files)
{
    const Accounts accounts = companyAccounts(files);
    const QSet<QString> documentRefs = documentReferences(files);
    Ledger ledger(files);
    LedgerRebuilt done;
    cashbookLines(files, accounts, documentRefs, ledger, done.leftOut);
    cashbookHeaders(files, accounts, documentRefs, ledger);
    salesDocuments(files, accounts, ledger);
    purchaseDocuments(files, accounts, ledger);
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
