#include "backoffice/ShiftExchange.h"

#include "backoffice/RemovableDrive.h"
#include "data/Codes.h"
#include "data/Data.h"
#include "data/PostingHelpers.h"
#include "data/PostingRun.h"
#include "data/Routines.h"
#include "data/Schema.h"
#include "data/VarGlobal.h"
#include "platform/db/Connection.h"
#include "platform/db/DataFolder.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Application.h"
#include "pos/PostSale.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTime>
#include <algorithm>
#include <cmath>

namespace exchange {

namespace {

// The header's field names, upper case.
const QSet<QString> &headerFields()
{
    static const QSet<QString> names = [] {
        QSet<QString> fields;
        for (const db::FieldDef &f : data::exchangeSales().fields)
            fields.insert(f.name.toUpper());
        return fields;
    }();
    return names;
}

bool inHeader(const QString &field)
{
    return headerFields().contains(field.toUpper());
}

// The header's fields from alias a, the line's own from alias b: where both carry a field, the
// header's value is the one taken.
QString pairColumns(const QString &header, const QString &line)
{
    QStringList columns;
    for (const db::FieldDef &f : data::exchangeSales().fields)
        columns << header + '.' + f.name;
    for (const db::FieldDef &f : data::exchangeItems().fields)
        if (!inHeader(f.name))
            columns << line + '.' + f.name;
    return columns.join(QStringLiteral(", "));
}

QString transTitle(const QString &type)
{
    if (type == TransType::CashSale)
        return QStringLiteral("Sales Cash Sale");
    if (type == TransType::CreditNote)
        return QStringLiteral("Sales Credit Note");
    return QStringLiteral("Debtors Invoice");
}

// Whether a branch document was imported before: the same branch number, type and date, with
// a line in the branch's warehouse. One statement, prepared once and asked again for each
// document: a query component would rebuild its fields for every answer.
class ImportedBefore
{
public:
    explicit ImportedBefore(const QString &warehouse)
        : m_warehouse(warehouse)
        , m_statement(dmRivex->dbRivex.database().prepare(QStringLiteral(
              "Select Count(*) From RvSales a Where a.DNOTENO = :mno And a.TRANSTYPE = :mtype\n"
              "And a.TRANSDATE = :mdate And Exists (Select 1 From Rvitems c\n"
              "Where c.LINENO = a.LINENO And c.TRANSTYPE = a.TRANSTYPE And c.WHOUSE = "
              ":mwhouse)")))
    { }

    bool operator()(const QVariantMap &header)
    {
        db::Database::Statement &s = m_statement;
        s.reset();
        s.bind(
            QStringLiteral("mno"), header.value(QStringLiteral("TRANSNO")).toString().trimmed());
        s.bind(QStringLiteral("mtype"), header.value(QStringLiteral("TRANSTYPE")));
        s.bind(QStringLiteral("mdate"), header.value(QStringLiteral("TRANSDATE")));
        s.bind(QStringLiteral("mwhouse"), m_warehouse);
        const bool found = s.step() && s.column(0).toLongLong() > 0;
        s.reset();
        return found;
    }

private:
    QString m_warehouse;
    db::Database::Statement m_statement;
};

// The data fields of a table a posted row takes from the pair, in the table's order, with their
// names as the pair's rows spell them: named once for a whole import, and again should the
// table make its fields anew.
class FieldsFromPair
{
public:
    FieldsFromPair(db::Table &target, std::initializer_list<const char *> skip)
        : m_target(target)
        , m_skip(skip)
    { }

    // Sets each field from the row's value of its name, where the row has one.
    void set(const QVariantMap &row)
    {
        if (m_stamp != m_target.fieldsStamp() || m_fields.empty())
            name();
        for (const auto &[field, name] : m_fields)
            if (const auto it = row.constFind(name); it != row.constEnd())
                field->setValue(*it);
    }

private:
    void name()
    {
        m_fields.clear();
        m_stamp = m_target.fieldsStamp();
        for (db::Field *f : m_target.fields()) {
            if (f->kind() != db::Field::Kind::Data)
                continue;
            const QString name = f->fieldName().toUpper();
            bool skipped = false;
            for (const char *s : m_skip)
                skipped = skipped || name == QLatin1String(s);
            if (!skipped)
                m_fields.emplace_back(f, name);
        }
    }

    db::Table &m_target;
    std::vector<const char *> m_skip;
    quint64 m_stamp = 0;
    std::vector<std::pair<db::Field *, QString>> m_fields;
};

// A branch document's currency: the one its header names, the local currency when it names
// none.
QString documentCurrency(const QVariantMap &header)
{
    const QString named = header.value(QStringLiteral("TCURRENCY")).toString();
    return named.isEmpty() ? QString(LocalCurrency) : named;
}

// Posts one branch document as a head-office sale, inside the caller's transaction. As the
// till posts a sale: the header first, given the totals of its lines' amounts, then each line
// written once under it, its own post booking it (stock and ledger).
void postDocument(const QVariantMap &header, const std::vector<QVariantMap> &lines,
    FieldsFromPair &headerFields, FieldsFromPair &lineFields)
{
    TdmRivex &dm = *dmRivex;
    const QString type = header.value(QStringLiteral("TRANSTYPE")).toString();
    // The amounts each line stores, by the document's own currency, and their totals.
    const QString currency = documentCurrency(header);
    std::vector<data::LineValues> amounts;
    amounts.reserve(lines.size());
    DocumentTotals totals;
    for (const QVariantMap &line : lines) {
        const auto value
            = [&line](const char *field) { return line.value(QLatin1String(field)).toDouble(); };
        amounts.push_back(SalesLineAmounts(
            {value("QUANTITY"), value("UNIT_PRICE"), value("DISC"), value("VAT"), value("LEVY")},
            currency, dm.Station.roundsCash));
        totals.add(amounts.back().gross, amounts.back().discount, amounts.back().vat,
            amounts.back().levy);
    }
    // An office document of its own type and title, never the till's.
    PostingDocument imported;
    imported.transType = type;
    imported.title = transTitle(type);
    imported.totals = totals.rounded();
    const PostingRun run(dm, imported);
    const LineCopy copy;
    dm.taSales.append();
    headerFields.set(header);
    dm.taSales.fieldByName(u"DNOTENO")
        ->setValue(header.value(QStringLiteral("TRANSNO")).toString().trimmed());
    dm.taSales.fieldByName(u"PRINTED")->setValue(false);
    // The header's post numbers the document and books its side of the ledger.
    dm.taSales.post();
    const QString documentNo = dm.taSales.fieldByName(u"TRANSNO")->asString();
    const QString comment = posting::numberedComment(imported.title, documentNo);
    for (size_t i = 0; i < lines.size(); ++i) {
        dm.taItems.append();
        lineFields.set(lines[i]);
        dm.taItems.fieldByName(u"INV_NO")->setValue(documentNo);
        dm.taItems.fieldByName(u"COMMENTS")->setValue(comment);
        // Booked here once, whatever the branch's file says.
        dm.taItems.fieldByName(u"UPDATED")->setValue(false);
        StoreLineAmounts(dm.taItems, amounts[i]);
        dm.taItems.post();
    }
    for (const QVariantMap &line : lines) {
        double from = 0, to = 0;
        readNumber(line.value(QStringLiteral("SERIALNO")), from);
        readNumber(line.value(QStringLiteral("TOSERIALNO")), to);
        if (from == 0 && to == 0)
            continue;
        dm.SetSerialUnits(line.value(QStringLiteral("PROD_CODE")).toString(), from, to,
            {type, type == TransType::CreditNote ? QStringLiteral("A") : QStringLiteral("S"),
                line.value(QStringLiteral("WHOUSE")).toString()});
    }
}

// Attaches an exchange file of the pair to the data directory's transactions.
void attachPairFile(db::Connection &con, const QString &path)
{
    const QFileInfo file(path);
    if (!file.exists())
        throw db::Error(QStringLiteral("The file %1 does not exist.").arg(path));
    // Bounded before a row is read: a view could make a small file stand for any number of
    // rows, a trigger run statements of its own.
    if (const QString fault = db::checkOutsideFile(path); !fault.isEmpty())
        throw db::Error(
            QStringLiteral("%1 is not a shift exchange file: it %2.").arg(path, fault));
    openExchangeFile(con, file.absolutePath(), file.fileName());
    con.setMainConnection(&dmRivex->dbRivex);
    try {
        con.open();
    } catch (const db::Error &e) {
        throw db::Error(
            QStringLiteral("%1 is not a shift exchange file: %2").arg(path, e.message()));
    }
}

// A fixed table name qualified by its attached file's schema name, both plain identifiers
// made by the engine, written unquoted as the query's name check expects.
QString inFile(const db::Connection &con, const QString &table)
{
    return con.database().qualified(table).remove(u'"');
}

// The trimmed values of a query's first column.
QSet<QString> codesOf(const QString &sql, const QString &warehouse = {})
{
    db::Query q(&dmRivex->dbRivex);
    q.setSql(sql);
    if (!warehouse.isNull())
        q.setParam(QStringLiteral("mwhouse"), warehouse);
    q.open();
    QSet<QString> codes;
    for (q.first(); !q.eof(); q.next())
        codes.insert(q.fields().front()->asString().trimmed());
    return codes;
}

// A row of one file of the pair in this program's terms, with its row id and its number in the
// file (from 1).
struct FileRow
{
    qint64 rowId = 0;
    int rowNo = 0;
    QVariantMap values;
};

[[noreturn]] void refuseRow(
    const QString &path, int rowNo, const QString &document, const QString &fault)
{
    throw db::Error(QStringLiteral("Nothing was imported: row %1 of %2 (document %3): %4.")
                        .arg(rowNo)
                        .arg(QFileInfo(path).fileName(), document, fault));
}

// The rows of one file of the pair, each of the table's fields read as this program stores it
// (storedValue), whatever type or collation the file declares for its column: what is checked
// is what is posted. A row at a time, in the file's order or by its row id: a shift of any size
// is read without holding its rows. A column missing, one that would stand in for the row id,
// or a value the field cannot hold refuses the file at that row.
class PairFileReader
{
public:
    PairFileReader(
        db::Connection &con, const db::TableDef &table, const QString &path, const char *number)
        : m_table(table)
        , m_path(path)
        , m_all(prepared(con, QString()))
        , m_one(prepared(con, QStringLiteral(" Where rowid = ?1")))
    {
        for (int i = 1; i < m_all.columnCount(); ++i)
            for (const char *id : {"rowid", "oid", "_rowid_"})
                if (m_all.columnName(i).compare(QLatin1String(id), Qt::CaseInsensitive) == 0)
                    throw db::Error(
                        QStringLiteral("Nothing was imported: a column of %1 is named %2, as "
                                       "its row numbers are.")
                            .arg(QFileInfo(path).fileName(), m_all.columnName(i)));
        for (const db::FieldDef &f : table.fields) {
            int column = -1;
            for (int i = 1; i < m_all.columnCount() && column < 0; ++i)
                if (m_all.columnName(i).compare(f.name, Qt::CaseInsensitive) == 0)
                    column = i;
            if (column < 0)
                throw db::Error(QStringLiteral("Nothing was imported: %1 has no %2 column.")
                                    .arg(QFileInfo(path).fileName(), f.name.toUpper()));
            if (f.name.compare(QLatin1String(number), Qt::CaseInsensitive) == 0)
                m_numberColumn = column;
            m_columnOf.push_back(column);
            m_names.push_back(f.name.toUpper());
            m_inKeyOrder.push_back(m_inKeyOrder.size());
        }
        std::sort(m_inKeyOrder.begin(), m_inKeyOrder.end(),
            [this](size_t a, size_t b) { return m_names[a] < m_names[b]; });
    }

    // The file's next row; null after the last. Valid until the next read.
    const FileRow *next()
    {
        if (!m_all.step()) {
            m_all.reset();
            return nullptr;
        }
        read(m_all, ++m_rowNo);
        return &m_row;
    }

    // The row of the row id, numbered rowNo; null when the file has none. Valid until the next
    // read.
    const FileRow *at(qint64 rowId, int rowNo)
    {
        m_one.reset();
        m_one.bind(1, rowId);
        if (!m_one.step())
            return nullptr;
        read(m_one, rowNo);
        m_one.reset();
        return &m_row;
    }

private:
    db::Database::Statement prepared(db::Connection &con, const QString &where)
    {
        // The row id asked for by its name; a table kept without one is no exchange file.
        try {
            return con.database().prepare(
                QStringLiteral("Select rowid, * From %1%2").arg(inFile(con, m_table.name), where));
        } catch (const db::Error &e) {
            throw db::Error(QStringLiteral("Nothing was imported: %1 is not a shift exchange "
                                           "file: %2")
                                .arg(QFileInfo(m_path).fileName(), e.message()));
        }
    }

    void read(const db::Database::Statement &stored, int rowNo)
    {
        FileRow &row = m_row;
        const std::vector<db::FieldDef> &fields = m_table.fields;
        row.rowId = stored.column(0).toLongLong();
        row.rowNo = rowNo;
        m_raw.resize(fields.size());
        for (size_t i = 0; i < fields.size(); ++i) {
            m_raw[i] = stored.column(m_columnOf[i]);
            if (const QString fault = storedValueFault(fields[i], m_raw[i]); !fault.isEmpty())
                refuseRow(
                    m_path, rowNo, stored.column(m_numberColumn).toString().trimmed(), fault);
        }
        // The values of the row read before are replaced where they stand: the same fields, in
        // the map's order of their names.
        if (size_t(row.values.size()) == fields.size()) {
            auto it = row.values.begin();
            for (const size_t i : m_inKeyOrder)
                (it++).value() = storedValue(fields[i], m_raw[i]);
            return;
        }
        row.values.clear();
        for (size_t i = 0; i < fields.size(); ++i)
            row.values.insert(m_names[i], storedValue(fields[i], m_raw[i]));
    }

    const db::TableDef &m_table;
    QString m_path;
    db::Database::Statement m_all, m_one;
    std::vector<int> m_columnOf;
    std::vector<QString> m_names; // the fields' names, upper case
    std::vector<size_t> m_inKeyOrder; // the fields in the order of their names
    std::vector<QVariant> m_raw; // the row being read, as the file stores it
    FileRow m_row; // the row read last
    int m_numberColumn = 1;
    int m_rowNo = 0;
};

bool shiftDocumentType(const QString &type)
{
    return type == TransType::Invoice || type == TransType::CashSale
        || type == TransType::CreditNote;
}

// The fault of a row's link fields (type, number, line number), empty when none: only the
// documents of a shift travel in these files, and every row names one.
QString linkFault(const QVariantMap &row, const char *number)
{
    const QString type = row.value(QStringLiteral("TRANSTYPE")).toString();
    if (!shiftDocumentType(type))
        return QStringLiteral("TRANSTYPE '%1' is not a cash sale, invoice or credit note")
            .arg(type);
    for (const QLatin1String field : {QLatin1String(number), QLatin1String("LINENO")})
        if (row.value(field).isNull() || row.value(field).toString().isEmpty())
            return QStringLiteral("%1 is missing").arg(field);
    return {};
}

// The fault of a header's currency, empty when none: the local currency ("LOC", or none
// named), whatever its rate, or a currency on file with a rate above 0 (amounts are divided by
// it). A negative rate is no rate for any currency.
QString currencyFault(const QVariantMap &header, const QSet<QString> &currencies)
{
    const QString currency = documentCurrency(header);
    const QVariant rate = header.value(QStringLiteral("TCURR_RATE"));
    const bool local = currency == LocalCurrency;
    if (!local && !currencies.contains(currency))
        return QStringLiteral("currency %1 is not on file").arg(currency);
    if ((!local || !rate.isNull()) && (local ? rate.toDouble() < 0 : rate.toDouble() <= 0))
        return QStringLiteral("TCURR_RATE %1 is no exchange rate")
            .arg(QString::number(rate.toDouble(), 'g', 17));
    return {};
}

// The link a line joins its document on: type, number and line number, compared as stored.
QString linkOf(const QVariantMap &row, const char *number)
{
    return row.value(QStringLiteral("TRANSTYPE")).toString() + u'\x1f'
        + row.value(QLatin1String(number)).toString() + u'\x1f'
        + QString::number(row.value(QStringLiteral("LINENO")).toLongLong());
}

// The fields a line carries that its header carries too: the header's value is the one posted.
const QStringList &sharedFields()
{
    static const QStringList fields = [] {
        QStringList names;
        for (const db::FieldDef &f : data::exchangeItems().fields)
            if (inHeader(f.name))
                names << f.name.toUpper();
        return names;
    }();
    return fields;
}

QString textOf(const QVariantMap &row, const char *field)
{
    return row.value(QLatin1String(field)).toString();
}

// The checks of the rows of a pair against the data directory, for the key's shift: a header's
// customer on file (an invoice always has one), its values and currency; a line in the branch's
// warehouse with a product of it, its values present and in range.
class PairCheck
{
public:
    explicit PairCheck(const ShiftKey &key)
        : m_key(key)
        , m_products(
              codesOf(QStringLiteral("Select PROD_CODE From RvStocks Where WHOUSE = :mwhouse"),
                  key.warehouse))
        , m_customers(codesOf(QStringLiteral("Select CUSTNO From RvClients")))
        , m_currencies(codesOf(QStringLiteral("Select CODE From RvCurrency")))
    { }

    bool inShift(const QVariantMap &header) const
    {
        return header.value(QStringLiteral("SHIFTNO")).toLongLong() == m_key.shift;
    }

    // The fault of a header of the shift, empty when none.
    QString headerFault(const QVariantMap &header) const
    {
        const QString type = textOf(header, "TRANSTYPE");
        const QString customer = textOf(header, "CUSTNO");
        if ((type == TransType::Invoice || !customer.isEmpty()) && !m_customers.contains(customer))
            return QStringLiteral("customer %1 is not on file").arg(customer);
        if (QString fault = checkValues(header, false); !fault.isEmpty())
            return fault;
        return currencyFault(header, m_currencies);
    }

    // The line as it is posted: the file's line with the header's values where both carry a
    // field, as the branch sent it (and the header's other fields, for the line's own table).
    // The fields of the header its checks read are those both carry.
    static QVariantMap posted(const QVariantMap &header, const QVariantMap &line)
    {
        // Both maps are in the order of their names: merged in that order, each value is put
        // at the end, with no search.
        QVariantMap merged;
        auto h = header.cbegin(), l = line.cbegin();
        while (h != header.cend() || l != line.cend()) {
            if (l == line.cend() || (h != header.cend() && h.key() <= l.key())) {
                if (l != line.cend() && h.key() == l.key())
                    ++l; // the header's value is the one posted
                merged.insert(merged.cend(), h.key(), h.value());
                ++h;
            } else {
                if (!headerFields().contains(l.key()))
                    merged.insert(merged.cend(), l.key(), l.value());
                ++l;
            }
        }
        return merged;
    }

    // The fault of a line as it is posted, empty when none.
    QString lineFault(const QVariantMap &line) const
    {
        const QString warehouse = textOf(line, "WHOUSE");
        if (warehouse != m_key.warehouse)
            return QStringLiteral("the line is in warehouse %1, not in %2")
                .arg(warehouse, m_key.warehouse);
        const ProductCheck known = [this](const QString &warehouse, const QString &product) {
            return warehouse == m_key.warehouse && m_products.contains(product);
        };
        if (QString fault = checkRow(line, known); !fault.isEmpty())
            return fault;
        return checkValues(line, true);
    }

private:
    const ShiftKey &m_key;
    const QSet<QString> m_products, m_customers, m_currencies;
};

// A document of the shift in the pair: where its header and its lines stand in their files, and
// the header's values its lines are posted with. Its rows are read again when it is posted.
struct DocumentRef
{
    QString type, number;
    QString link;
    qint64 rowId = 0;
    int rowNo = 0;
    QVariantMap shared;
    std::vector<std::pair<qint64, int>> lines; // row id and number in the items file
};

// The first pass over both files of the pair, every row checked before anything is written:
// each document once, of a type these files carry, checked by PairCheck when it is one of the
// key's shift, with at least one line; every line linked to a document of the file, checked as
// it is posted. One fault refuses the whole pair, naming the file and the row. Gives the
// documents of the shift in the order they are posted, by type and number; holds a few values
// of each document, none of its lines'.
std::vector<DocumentRef> checkPair(const PairCheck &check, PairFileReader &sales,
    PairFileReader &items, const QString &salesPath, const QString &itemsPath,
    QStringList &otherShifts)
{
    std::vector<DocumentRef> documents;
    // Every header of the file by its link, with its document when it is one of the shift's.
    QHash<QString, int> headers;
    QSet<QString> numbers;
    while (const FileRow *read = sales.next()) {
        const FileRow &row = *read;
        const QString type = textOf(row.values, "TRANSTYPE");
        const QString number = textOf(row.values, "TRANSNO");
        QString fault = linkFault(row.values, "TRANSNO");
        if (fault.isEmpty() && numbers.contains(type + u' ' + number))
            fault = QStringLiteral("%1 %2 appears twice in the file").arg(type, number);
        const bool inShift = check.inShift(row.values);
        if (fault.isEmpty() && inShift)
            fault = check.headerFault(row.values);
        if (!fault.isEmpty())
            refuseRow(salesPath, row.rowNo, number, fault);
        numbers.insert(type + u' ' + number);
        const QString link = linkOf(row.values, "TRANSNO");
        headers.insert(link, inShift ? int(documents.size()) : -1);
        if (inShift) {
            DocumentRef doc {type, number, link, row.rowId, row.rowNo, {}, {}};
            for (const QString &field : sharedFields())
                doc.shared.insert(field, row.values.value(field));
            documents.push_back(std::move(doc));
        } else {
            otherShifts << QStringLiteral("%1 %2 of shift %3")
                               .arg(type, number)
                               .arg(row.values.value(QStringLiteral("SHIFTNO")).toLongLong());
        }
    }
    while (const FileRow *read = items.next()) {
        const FileRow &row = *read;
        const QString number = textOf(row.values, "INV_NO");
        QString fault = linkFault(row.values, "INV_NO");
        const auto header = headers.constFind(linkOf(row.values, "INV_NO"));
        if (fault.isEmpty() && header == headers.constEnd())
            fault = QStringLiteral("the line belongs to no document of %1")
                        .arg(QFileInfo(salesPath).fileName());
        if (!fault.isEmpty())
            refuseRow(itemsPath, row.rowNo, number, fault);
        if (*header < 0)
            continue; // a line of another shift's document
        DocumentRef &doc = documents[size_t(*header)];
        if (fault = check.lineFault(PairCheck::posted(doc.shared, row.values)); !fault.isEmpty())
            refuseRow(itemsPath, row.rowNo, number, fault);
        doc.lines.emplace_back(row.rowId, row.rowNo);
    }
    for (const DocumentRef &doc : documents)
        if (doc.lines.empty())
            refuseRow(salesPath, doc.rowNo, doc.number,
                QStringLiteral("no line of %1 belongs to the document")
                    .arg(QFileInfo(itemsPath).fileName()));
    std::sort(documents.begin(), documents.end(), [](const DocumentRef &a, const DocumentRef &b) {
        return std::pair(a.type, a.number) < std::pair(b.type, b.number);
    });
    return documents;
}

// A document of the shift read again from the pair as checkPair found it, its lines by product
// as they are posted. The rows are checked again as they are read now: a file changed since the
// first pass refuses the pair, and what is posted is always what was checked.
void readDocument(const PairCheck &check, PairFileReader &sales, PairFileReader &items,
    const DocumentRef &doc, const QString &salesPath, const QString &itemsPath,
    QVariantMap &header, std::vector<QVariantMap> &lines)
{
    const QString changed = QStringLiteral("the file changed while it was read");
    const FileRow *row = sales.at(doc.rowId, doc.rowNo);
    if (!row || linkOf(row->values, "TRANSNO") != doc.link || !check.inShift(row->values))
        refuseRow(salesPath, doc.rowNo, doc.number, changed);
    if (const QString fault = check.headerFault(row->values); !fault.isEmpty())
        refuseRow(salesPath, doc.rowNo, doc.number, fault);
    header = row->values;
    lines.clear();
    for (const auto &[rowId, rowNo] : doc.lines) {
        row = items.at(rowId, rowNo);
        if (!row || linkOf(row->values, "INV_NO") != doc.link)
            refuseRow(itemsPath, rowNo, doc.number, changed);
        QVariantMap line = PairCheck::posted(header, row->values);
        if (const QString fault = check.lineFault(line); !fault.isEmpty())
            refuseRow(itemsPath, rowNo, doc.number, fault);
        lines.push_back(std::move(line));
    }
    std::stable_sort(lines.begin(), lines.end(), [](const QVariantMap &a, const QVariantMap &b) {
        return textOf(a, "PROD_CODE") < textOf(b, "PROD_CODE");
    });
}

} // namespace

void openExchangeFile(db::Connection &con, const QString &folder, const QString &file)
{
    con.name = file;
    con.setConnectPath(folder);
    con.setFileName(file);
    con.setEncrypted(false);
}

bool copyOrReport(const QString &source, const QString &destination)
{
    if (CopyFileChecked(source, destination))
        return true;
    ui::dialogs().showMessage(QStringLiteral("Cannot copy %1 to %2 !!!").arg(source, destination));
    return false;
}

bool copyToRemovable(const std::vector<std::pair<QString, QString>> &sourceAndName)
{
    const QString removable = drive::folderOrRefuse();
    if (removable.isEmpty())
        return false;
    const QDir disk(removable);
    for (const auto &[source, name] : sourceAndName)
        if (!copyOrReport(source, disk.filePath(name)))
            return false;
    return true;
}

void copyByName(const db::DataSet &source, db::Table &target)
{
    for (db::Field *f : target.fields())
        if (f->kind() == db::Field::Kind::Data)
            if (const db::Field *from = source.findField(f->fieldName()))
                f->setValue(from->value());
}

QString ShiftKey::salesFile() const
{
    return warehouse + QStringLiteral("Sales") + QString::number(shift) + QStringLiteral(".db");
}

QString ShiftKey::itemsFile() const
{
    return warehouse + QStringLiteral("Items") + QString::number(shift) + QStringLiteral(".db");
}

std::optional<ShiftKey> checkedKey(const QString &warehouse, const QString &shift, QString &error)
{
    static const QRegularExpression wholeNumber(QStringLiteral("^[0-9]{1,9}$"));
    const QString code = warehouse.trimmed();
    const QString number = shift.trimmed();
    if (!wholeNumber.match(number).hasMatch()) {
        error = QStringLiteral("The shift number %1 is not a whole number.").arg(number);
        return std::nullopt;
    }
    // The code becomes part of a file name: a plain name inside the folder, and a warehouse
    // of the company.
    bool known = !code.isEmpty() && !code.contains(u'/') && !code.contains(u'\\')
        && !code.startsWith(u'.');
    if (known) {
        db::Query q(&dmRivex->dbRivex);
        q.setSql(QStringLiteral("Select Count(*) From RvWarehouse Where CODE = :mcode"));
        q.setParam(QStringLiteral("mcode"), code);
        q.open();
        known = q.fields().front()->asInteger() > 0;
    }
    if (!known) {
        error = QStringLiteral("The warehouse %1 is not on file.").arg(code);
        return std::nullopt;
    }
    return ShiftKey {code, number.toInt()};
}

QString branchQuerySql()
{
    // Every line of the documents goes: a cashier or a product group missing at the branch
    // drops nothing. A document's lines follow it by line number and type.
    return QStringLiteral(
        "Select %1\n"
        "From RvSales a Join Rvitems c On c.LINENO = a.LINENO And c.TRANSTYPE = a.TRANSTYPE\n"
        "Left Join RvStocks d On d.PROD_CODE = c.PROD_CODE And d.WHOUSE = c.WHOUSE\n"
        "Where a.SHIFTNO = :mshiftno\n"
        "And ((a.TRANSTYPE = 'INV') or (a.TRANSTYPE = 'CSL') or (a.TRANSTYPE = 'CRN'))\n"
        "And c.WHOUSE = :mwhouse\n"
        "Order by a.SHIFTNO, a.TRANSTYPE, a.TRANSNO, c.INV_NO, c.LINENO, d.GROUPA, "
        "c.PROD_CODE")
        .arg(pairColumns(QStringLiteral("a"), QStringLiteral("c")));
}

void writeExchangePair(const QString &folder, db::DataSet &rows)
{
    db::Connection sales, items;
    openExchangeFile(sales, folder, SalesFile);
    openExchangeFile(items, folder, ItemsFile);
    sales.createMissingTables({data::exchangeSales()});
    items.createMissingTables({data::exchangeItems()});
    const auto fill = [&rows](db::Connection &con, const QString &table, bool perDocument) {
        db::Table t(&con, table);
        t.open();
        con.database().atomically([&] {
            t.emptyTable();
            QString document;
            for (rows.first(); !rows.eof(); rows.next()) {
                const QString no = rows.fieldByName(u"TRANSTYPE")->asString() + u'\x1f'
                    + rows.fieldByName(u"TRANSNO")->asString();
                if (perDocument && no == document)
                    continue;
                document = no;
                t.append();
                copyByName(rows, t);
                t.post();
            }
        });
        t.close();
    };
    fill(sales, data::exchangeSales().name, true);
    fill(items, data::exchangeItems().name, false);
}

ImportResult importPair(const QString &salesPath, const QString &itemsPath, const ShiftKey &key,
    const std::function<void(int done, int total)> &progress)
{
    TdmRivex &dm = *dmRivex;
    db::Connection sales, items;
    attachPairFile(sales, salesPath);
    attachPairFile(items, itemsPath);
    PairFileReader salesRows(sales, data::exchangeSales(), salesPath, "TRANSNO");
    PairFileReader itemsRows(items, data::exchangeItems(), itemsPath, "INV_NO");
    const PairCheck check(key);

    ImportResult result;
    const std::vector<DocumentRef> documents
        = checkPair(check, salesRows, itemsRows, salesPath, itemsPath, result.otherShifts);

    // Each line's values are set one by one and read by the posting only once they are all
    // there: its calculated values are computed when they are read, not at every value set.
    const bool whenRead = dm.taItems.calcFieldsWhenRead();
    dm.taItems.setCalcFieldsWhenRead(true);
    const auto restore = qScopeGuard([&] { dm.taItems.setCalcFieldsWhenRead(whenRead); });
    // The whole update is one posting: each document posts under its own run inside it.
    PostingDocument update;
    update.transType = TransType::CashSale;
    PostingRun run(dm, update);
    run.write([&] {
        ImportedBefore importedBefore(key.warehouse);
        FieldsFromPair headerFields(dm.taSales, {"TRANSNO", "REF_NO", "COMMENTS", "LINENO"});
        FieldsFromPair lineFields(dm.taItems, {"INV_NO", "LINENO", "RECNO", "COMMENTS"});
        QVariantMap header;
        std::vector<QVariantMap> lines;
        for (const DocumentRef &doc : documents) {
            readDocument(check, salesRows, itemsRows, doc, salesPath, itemsPath, header, lines);
            if (importedBefore(header)) {
                ++result.skipped;
                continue;
            }
            postDocument(header, lines, headerFields, lineFields);
            ++result.imported;
            result.lines += int(lines.size());
            if (progress)
                progress(result.imported + result.skipped, int(documents.size()));
        }
    });
    return result;
}

QString storedValueFault(const db::FieldDef &field, const QVariant &raw)
{
    if (raw.isNull())
        return {};
    const QString name = field.name.toUpper();
    const bool stringOrNumber = raw.typeId() == QMetaType::QString
        || raw.typeId() == QMetaType::LongLong || raw.typeId() == QMetaType::Double;
    double number = 0;
    switch (field.type) {
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::AutoInc: {
        if (!readNumber(raw, number) || number != std::floor(number))
            return QStringLiteral("%1 is not a whole number").arg(name);
        const double limit = field.type == db::FieldType::SmallInt ? 32767 : 2147483647;
        if (std::fabs(number) > limit)
            return QStringLiteral("%1 %2 is beyond %3")
                .arg(name, QString::number(number, 'g', 17), QString::number(limit, 'g', 17));
        return {};
    }
    case db::FieldType::Double:
        if (!readNumber(raw, number))
            return QStringLiteral("%1 is not a number").arg(name);
        return {};
    case db::FieldType::Boolean:
        if (raw.typeId() == QMetaType::QString || !readNumber(raw, number)
            || (number != 0 && number != 1))
            return QStringLiteral("%1 is not true or false").arg(name);
        return {};
    case db::FieldType::Date:
    case db::FieldType::Time:
    case db::FieldType::DateTime: {
        const QVariant read = db::fromStorage(field.type, raw);
        const bool valid = raw.typeId() == QMetaType::QString
            && (raw.toString().isEmpty() || read.toDate().isValid() || read.toTime().isValid()
                || read.toDateTime().isValid());
        if (!valid)
            return QStringLiteral("%1 is not a date or time").arg(name);
        return {};
    }
    case db::FieldType::String: {
        if (!stringOrNumber)
            return QStringLiteral("%1 is not text").arg(name);
        // Stored trimmed: a line break or tab at either end goes, one inside stays and would
        // make a code no search finds.
        const QString text = raw.toString().trimmed();
        if (field.size > 0 && text.size() > field.size)
            return QStringLiteral("%1 is longer than %2 characters").arg(name).arg(field.size);
        for (const QChar c : text)
            if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
                return QStringLiteral("%1 holds a control character").arg(name);
        return {};
    }
    case db::FieldType::Memo:
        if (!stringOrNumber)
            return QStringLiteral("%1 is not text").arg(name);
        return {};
    default:
        return {};
    }
}

QVariant storedValue(const db::FieldDef &field, const QVariant &raw)
{
    if (raw.isNull())
        return {};
    double number = 0;
    switch (field.type) {
    case db::FieldType::String:
        return raw.toString().trimmed();
    case db::FieldType::Memo:
        return raw.toString();
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::AutoInc:
        readNumber(raw, number);
        return qint64(number);
    case db::FieldType::Double:
        readNumber(raw, number);
        return number;
    case db::FieldType::Boolean:
        readNumber(raw, number);
        return number != 0;
    default:
        return db::fromStorage(field.type, raw);
    }
}

} // namespace exchange
