// The ledger rebuild: general-ledger rows appended from the cash book, the sales and the
// purchase documents, each document's rows those the ledger rules (ledger/LedgerRules.h) give
// it, the rules its posting books by, on the control accounts of the company row.
//
// Invariants: the caller runs it in one transaction, so the ledger gains every rebuilt row or
// none; each document gets the rows its posting wrote: a cash-book entry books its bank against
// its allocation lines; a receipt or payment books its control account by its full net, its bank
// (the one its cash-book row names) by the net less the settlement discount and the discount to
// sales or purchases; a sale, credit note or goods document books its control account, VAT,
// levy and each line's income or purchases at the value its posting booked (the amounts the
// line stores, else its value by the one line rule), every row in whole cents; a debtor journal
// books debtors against sales; a creditor journal and a balance brought forward book nothing. A
// cash-book line whose header is not found is left out and reported, never posted with another
// row's reference; a cash-book header without a known bank (or whose bank's account is not in the
// chart) posts to the cash-book control account, as the postings do. The rebuilt rows of each
// reference sum to 0 within half a cent and every row names an account, or the rebuild fails
// naming the references that do not.
#include "fix/LedgerRebuild.h"

#include "fix/DataFiles.h"
#include "fix/Repairs.h"
#include "ledger/LedgerRules.h"
#include "ledger/LineValues.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>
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

// The company's control accounts, as the postings read them.
LedgerAccounts companyAccounts(const DataFiles &files)
{
    const TableEntry *company = files.find(QStringLiteral("RvSystemid"));
    if (!company)
        throw db::Error(QStringLiteral("RvSystemid"),
            QStringLiteral("Table not found in %1").arg(files.folder()));
    return LedgerAccounts::read(*company->connection);
}

// Writes the ledger rows of one source row.
class Ledger
{
public:
    explicit Ledger(const DataFiles &files)
        : m_general(openTable(files, QStringLiteral("RvGeneral")))
    { }

    // The rows of a source row under its reference, dated and commented as the source row is.
    void book(const db::DataSet &source, const QString &ref, const ledger::Rows &rows)
    {
        for (const ledger::Row &row : rows)
            post(source, ref, row);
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
    void post(const db::DataSet &source, const QString &ref, const ledger::Row &row)
    {
        // A control account the company row leaves blank.
        if (row.account.trimmed().isEmpty())
            throw db::Error(QStringLiteral("The rebuilt ledger names no account for reference "
                                           "%1; nothing was written.")
                                .arg(ref));
        db::Table &g = *m_general;
        g.append();
        g.fieldByName(u"TRANSNO")->setValue(ref);
        g.fieldByName(u"ACCOUNTNO")->setValue(row.account);
        g.fieldByName(u"DEPARTMENT")->setValue(QStringLiteral("0000"));
        g.fieldByName(u"TRANSDATE")->setValue(source.fieldByName(u"TRANSDATE")->value());
        g.fieldByName(u"TCURRENCY")->setValue(QStringLiteral("LOC"));
        g.fieldByName(u"TCURR_AMOUNT")->setValue(1);
        g.fieldByName(u"REF_1")->setValue(row.control);
        g.fieldByName(u"REF_2")->setValue(QStringLiteral("0"));
        g.fieldByName(u"TRNSAMOUNT")->setValue(row.amount);
        g.fieldByName(u"TRANSTYPE")->setValue(row.side);
        g.fieldByName(u"COMMENTS")->setValue(source.fieldByName(u"COMMENTS")->asString());
        g.post();
        ++m_rows;
        m_sums[ref] += row.amount;
    }

    std::unique_ptr<db::Table> m_general;
    int m_rows = 0;
    QMap<QString, double> m_sums; // by reference
};

// A line's key: its header's line number and type.
QString lineKey(const QVariant &lineNo, const QString &type)
{
    return QString::number(lineNo.toLongLong()) + u'\n' + type;
}

// The cash-book rows: the bank account each books, by reference, and the entries of the cash
// book itself (those of no receipt or payment document) with their allocation lines.
class Cashbook
{
public:
    Cashbook(const DataFiles &files, const LedgerAccounts &accounts, QStringList &leftOut)
        : m_headers(openTable(files, QStringLiteral("RvCashbook")))
        , m_bankRows(openTable(files, QStringLiteral("RvBanks")))
        , m_chart(openTable(files, QStringLiteral("RvAcCharts")))
    {
        for (m_headers->first(); !m_headers->eof(); m_headers->next())
            m_banks.insert(text(*m_headers, "REF_NO"), bankAccount(accounts));
        auto lines = openTable(files, QStringLiteral("RvGrlItems"));
        for (lines->first(); !lines->eof(); lines->next()) {
            if (!locateHeader(*m_headers, *lines)) {
                leftOut << QStringLiteral("cash-book line %1 %2 : no header")
                               .arg(text(*lines, "TRANSTYPE"), text(*lines, "TRANSNO"));
                continue;
            }
            m_lines[headerKey(*m_headers)].push_back(
                {text(*lines, "ACCOUNTNO"), number(*lines, "TRANSAMOUNT")});
        }
    }

    // The bank account of the cash-book row of a reference; none when it has none.
    std::optional<QString> bankOf(const QString &ref) const
    {
        const auto it = m_banks.constFind(ref);
        return it == m_banks.cend() ? std::nullopt : std::optional<QString>(*it);
    }

    // The entries of the cash book itself: a receipt's or payment's row (and any lines under
    // it) is booked with its document.
    void book(const LedgerAccounts &accounts, const QSet<QString> &documentRefs, Ledger &ledger)
    {
        for (m_headers->first(); !m_headers->eof(); m_headers->next()) {
            const QString ref = text(*m_headers, "REF_NO");
            if (documentRefs.contains(ref))
                continue;
            ledger.book(*m_headers, ref,
                ledger::cashbookRows(accounts, text(*m_headers, "TRANSTYPE"),
                    number(*m_headers, "TRANSNET"), bankAccount(accounts),
                    m_lines.value(headerKey(*m_headers))));
        }
    }

private:
    // A cash-book line's header: by its line number and type, as the posting walks them; a line
    // without a line number by its type and number.
    static bool locateHeader(db::Table &headers, const db::DataSet &line)
    {
        const QVariant lineNo = line.fieldByName(u"LINENO")->value();
        const QString type = text(line, "TRANSTYPE");
        if (!lineNo.isNull() && lineNo.toLongLong() != 0)
            return headers.locate(QStringLiteral("LINENO;TRANSTYPE"), {lineNo, type});
        return headers.locate(QStringLiteral("TRANSTYPE;TRANSNO"), {type, text(line, "TRANSNO")});
    }
    static QString headerKey(const db::DataSet &header)
    {
        return lineKey(header.fieldByName(u"LINENO")->value(), text(header, "TRANSTYPE")) + u'\n'
            + text(header, "TRANSNO");
    }
    // The ledger account of the current row's bank, as a receipt's posting finds it.
    QString bankAccount(const LedgerAccounts &a)
    {
        QString account;
        if (m_bankRows->locate(QStringLiteral("CODE"), {text(*m_headers, "BANK")}))
            account = text(*m_bankRows, "NACC");
        if (!account.isEmpty() && !m_chart->locate(QStringLiteral("ACCOUNTNO"), {account}))
            account.clear();
        return ledger::bankLedgerAccount(a, account);
    }

    std::unique_ptr<db::Table> m_headers, m_bankRows, m_chart;
    QHash<QString, QString> m_banks; // by reference
    QHash<QString, std::vector<ledger::LineValue>> m_lines; // by header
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

// Whether the folder's station rounds local money to the cash step ("Enable Rounding"): the
// switch lines that store no amounts are first valued with. A folder without a station row (the
// data directory of files) has none.
bool stationRoundsCash(const DataFiles &files)
{
    const TableEntry *station = files.find(QStringLiteral("RvLastno"));
    if (!station)
        return false;
    db::Table t(station->connection, station->name);
    t.open();
    t.first();
    return !t.eof() && t.fieldByName(u"CLOCKPRN")->asBoolean();
}

// The lines of the documents, each with its product's account (SL_NLCAT or PL_NLCAT of the
// product's row in the line's own warehouse, as the posting's line finds it; none without that
// row) and the value its posting booked: the amounts stored on it, else its value by the one line
// rule (ledger/LineValues.h) in the document's currency with the rounding its posting had.
class DocumentLines
{
public:
    DocumentLines(const DataFiles &files, const char *productAccount)
        : m_roundsCash(stationRoundsCash(files))
    {
        QHash<QString, QString> accounts; // by product and warehouse
        auto stocks = openTable(files, QStringLiteral("RvStocks"));
        for (stocks->first(); !stocks->eof(); stocks->next())
            accounts.insert(text(*stocks, "PROD_CODE") + u'\n' + text(*stocks, "WHOUSE"),
                text(*stocks, productAccount));
        auto lines = openTable(files, QStringLiteral("Rvitems"));
        for (lines->first(); !lines->eof(); lines->next()) {
            Line line {accounts.value(text(*lines, "PROD_CODE") + u'\n' + text(*lines, "WHOUSE")),
                std::nullopt,
                {number(*lines, "QUANTITY"), number(*lines, "UNIT_PRICE"), number(*lines, "DISC"),
                    number(*lines, "VAT"), number(*lines, "LEVY")}};
            if (!lines->fieldByName(u"AMOUNTEXCL")->isNull())
                line.booked = number(*lines, "AMOUNTEXCL") - number(*lines, "AMOUNTDISC");
            m_lines[lineKey(lines->fieldByName(u"LINENO")->value(), text(*lines, "TRANSTYPE"))]
                .push_back(line);
        }
    }

    // A document's lines. Together they are worth the document's income (`income`): a
    // document without lines books it on the document's default account, and a difference
    // the lines leave (a document of older data) goes with its last line.
    std::vector<ledger::LineValue> of(const db::DataSet &header, double income) const
    {
        const auto found = m_lines.constFind(
            lineKey(header.fieldByName(u"LINENO")->value(), text(header, "TRANSTYPE")));
        if (found == m_lines.cend())
            return {{QString(), income}};
        // Lines that store no amounts are valued with the rounding switch their posting had:
        // the one by which they add up to the income its header stored, else the station's.
        const QString currency = text(header, "TCURRENCY");
        std::vector<ledger::LineValue> lines = valued(*found, currency, m_roundsCash);
        if (!isZero(worth(lines) - income)) {
            std::vector<ledger::LineValue> other = valued(*found, currency, !m_roundsCash);
            if (isZero(worth(other) - income))
                lines = std::move(other);
        }
        lines.back().value = ledger::roundToCents(lines.back().value + (income - worth(lines)));
        return lines;
    }

private:
    struct Line
    {
        QString account;
        std::optional<double> booked; // the amounts the line stores, when it stores them
        ledger::LineInputs in;
    };

    // A line's value without VAT and levy, after its discount; a line of quantity 0 has none.
    static double valueOf(const ledger::LineInputs &in, bool round)
    {
        if (in.quantity == 0)
            return 0;
        const ledger::LineValues v = ledger::lineValues(in, round);
        return ledger::roundToCents((long double)v.gross - v.discount);
    }
    static std::vector<ledger::LineValue> valued(
        const std::vector<Line> &lines, const QString &currency, bool roundSwitch)
    {
        const bool round = ledger::roundsToCashStep(currency, roundSwitch);
        std::vector<ledger::LineValue> out;
        for (const Line &line : lines)
            out.push_back({line.account, line.booked ? *line.booked : valueOf(line.in, round)});
        return out;
    }
    static long double worth(const std::vector<ledger::LineValue> &lines)
    {
        long double sum = 0;
        for (const ledger::LineValue &line : lines)
            sum += line.value;
        return sum;
    }

    bool m_roundsCash = false;
    QHash<QString, std::vector<Line>> m_lines; // by line number and type
};

ledger::Totals totalsOf(const db::DataSet &doc)
{
    return {number(doc, "TRANSNET"), number(doc, "TRANSVAT"), number(doc, "TRANSLEVY"),
        number(doc, "TRANSDISC")};
}

// The sales documents: a sale, invoice or credit note with its lines, a receipt with the bank
// of its cash-book row, a debtor journal (but a balance brought forward by a statement cut-off,
// which is no journal of the ledger).
void salesDocuments(
    const DataFiles &files, const LedgerAccounts &a, const Cashbook &cashbook, Ledger &ledger)
{
    auto docs = openTable(files, QStringLiteral("RvSales"));
    const DocumentLines lines(files, "SL_NLCAT");
    for (docs->first(); !docs->eof(); docs->next()) {
        const QString type = text(*docs, "TRANSTYPE");
        const QString ref = text(*docs, "REF_NO");
        const ledger::Totals totals = totalsOf(*docs);
        if (type == QLatin1String("INV") || type == QLatin1String("CSL")
            || type == QLatin1String("CRN")) {
            ledger::Rows rows = ledger::saleHeaderRows(a, type, totals, true);
            for (const ledger::LineValue &line :
                lines.of(*docs, totals.net - totals.vat - totals.levy))
                rows.push_back(ledger::saleLineRow(a, type, line));
            ledger.book(*docs, ref, rows);
        } else if (type == QLatin1String("RCT")) {
            ledger.book(*docs, ref, ledger::settlementRows(a, true, totals, cashbook.bankOf(ref)));
        } else if (type == QLatin1String("JRN")
            && !text(*docs, "COMMENTS").startsWith(QLatin1String("Balance B/F"))) {
            ledger.book(*docs, ref, ledger::debtorJournalRows(a, totals.net));
        }
    }
}

// The purchase documents: goods received or returned with their lines, a payment with the bank
// of its cash-book row; a creditor journal books nothing.
void purchaseDocuments(
    const DataFiles &files, const LedgerAccounts &a, const Cashbook &cashbook, Ledger &ledger)
{
    auto docs = openTable(files, QStringLiteral("RvPurchases"));
    const DocumentLines lines(files, "PL_NLCAT");
    for (docs->first(); !docs->eof(); docs->next()) {
        const QString type = text(*docs, "TRANSTYPE");
        const QString ref = text(*docs, "REF_NO");
        const ledger::Totals totals = totalsOf(*docs);
        if (type == QLatin1String("GRN") || type == QLatin1String("SRN"))
            ledger.book(*docs, ref,
                ledger::goodsRows(a, type, totals,
                    lines.of(*docs, totals.net - totals.vat - totals.levy), true));
        else if (type == QLatin1String("PMT"))
            ledger.book(
                *docs, ref, ledger::settlementRows(a, false, totals, cashbook.bankOf(ref)));
    }
}

} // namespace

LedgerRebuilt rebuildLedger(const DataFiles &files)
{
    const LedgerAccounts accounts = companyAccounts(files);
    LedgerRebuilt done;
    Cashbook cashbook(files, accounts, done.leftOut);
    Ledger ledger(files);
    cashbook.book(accounts, documentReferences(files), ledger);
    salesDocuments(files, accounts, cashbook, ledger);
    purchaseDocuments(files, accounts, cashbook, ledger);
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
