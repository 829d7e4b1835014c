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
#include <utility>
#include <vector>

namespace exchange {

namespace {

// The place of a field in a row of the table (the table's order), -1 when it has none.
int placeOf(const db::TableDef &table, QStringView name)
{
    for (size_t i = 0; i < table.fields.size(); ++i)
        if (table.fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

bool inHeader(const QString &field)
{
    return placeOf(data::exchangeSales(), field) >= 0;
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

// A row of one file of the pair: each field of its table, in the table's order, as this
// program stores it.
using Values = std::vector<QVariant>;

// A field of a line as it is posted: the header's value where the header carries the field
// (the branch sent them so), the line's own otherwise.
struct LinePlace
{
    int place = -1;
    bool fromHeader = false;
};

LinePlace linePlaceOf(QStringView name)
{
    if (const int h = placeOf(data::exchangeSales(), name); h >= 0)
        return {h, true};
    return {placeOf(data::exchangeItems(), name), false};
}

// Where the values the download reads lie in the rows of the pair: found once, from the tables'
// fields, for every row of every file.
struct PairLayout
{
    int type = 0, number = 0, lineNo = 0, shift = 0, customer = 0, currency = 0, rate = 0,
        date = 0; // of a header
    int lineType = 0, lineNumber = 0, lineLineNo = 0; // of a line
    std::array<int, size_t(RowField::Count)> header {}; // each checked field of a header
    std::array<LinePlace, size_t(RowField::Count)> line {}; // each of a posted line
    LinePlace product, warehouse, quantity, price, disc, vat, levy;

    PairLayout()
    {
        const db::TableDef &h = data::exchangeSales(), &l = data::exchangeItems();
        type = placeOf(h, u"TRANSTYPE");
        number = placeOf(h, u"TRANSNO");
        lineNo = placeOf(h, u"LINENO");
        shift = placeOf(h, u"SHIFTNO");
        customer = placeOf(h, u"CUSTNO");
        currency = placeOf(h, u"TCURRENCY");
        rate = placeOf(h, u"TCURR_RATE");
        date = placeOf(h, u"TRANSDATE");
        lineType = placeOf(l, u"TRANSTYPE");
        lineNumber = placeOf(l, u"INV_NO");
        lineLineNo = placeOf(l, u"LINENO");
        for (size_t f = 0; f < size_t(RowField::Count); ++f) {
            header[f] = placeOf(h, fieldName(RowField(f)));
            line[f] = linePlaceOf(fieldName(RowField(f)));
        }
        product = line[size_t(RowField::ProdCode)];
        warehouse = line[size_t(RowField::Whouse)];
        quantity = line[size_t(RowField::Quantity)];
        price = line[size_t(RowField::UnitPrice)];
        disc = line[size_t(RowField::Disc)];
        vat = line[size_t(RowField::Vat)];
        levy = line[size_t(RowField::Levy)];
        for (const int place : {type, number, lineNo, shift, customer, currency, rate, date,
                 lineType, lineNumber, lineLineNo})
            if (place < 0)
                throw db::Error(QStringLiteral("The shift exchange tables lack a field."));
    }
};

const PairLayout &layout()
{
    static const PairLayout pair;
    return pair;
}

// A header's values as its checks read them.
class HeaderValues final : public RowValues
{
public:
    explicit HeaderValues(const Values &header)
        : m_header(header)
    { }

    const QVariant *value(RowField field) const override
    {
        const int place = layout().header[size_t(field)];
        return place < 0 ? nullptr : &m_header[size_t(place)];
    }

private:
    const Values &m_header;
};

// A line as it is posted: the line of the file with its header's values where both carry a
// field (and the header's other fields, for the line's own table).
class PostedLine final : public RowValues
{
public:
    PostedLine(const Values &header, const Values &line)
        : m_header(header)
        , m_line(line)
    { }

    const QVariant *value(RowField field) const override
    {
        const LinePlace at = layout().line[size_t(field)];
        return at.place < 0 ? nullptr : &of(at);
    }

    const QVariant &of(LinePlace at) const
    {
        return (at.fromHeader ? m_header : m_line)[size_t(at.place)];
    }

private:
    const Values &m_header;
    const Values &m_line;
};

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

    bool operator()(const Values &header)
    {
        const PairLayout &at = layout();
        db::Database::Statement &s = m_statement;
        s.reset();
        s.bind(QStringLiteral("mno"), header[size_t(at.number)].toString().trimmed());
        s.bind(QStringLiteral("mtype"), header[size_t(at.type)]);
        s.bind(QStringLiteral("mdate"), header[size_t(at.date)]);
        s.bind(QStringLiteral("mwhouse"), m_warehouse);
        const bool found = s.step() && s.column(0).toLongLong() > 0;
        s.reset();
        return found;
    }

private:
    QString m_warehouse;
    db::Database::Statement m_statement;
};

// The data fields of a table a posted row takes from the pair, in the table's order, each with
// where its value lies in the pair's rows (a header's fields from the header; a line's from its
// header where both carry one, else from the line): found once for a whole import, and again
// should the table make its fields anew.
class FieldsFromPair
{
public:
    FieldsFromPair(db::Table &target, bool line, std::initializer_list<const char *> skip)
        : m_target(target)
        , m_line(line)
        , m_skip(skip)
    { }

    // Sets each field from the pair's value of its name, where the pair has one. A value the
    // field holds already (empty on an empty field, or the same value of the same type, as the
    // new row's defaults often are) on a field watched by nothing changes nothing, and is
    // passed by.
    void set(const Values &header, const Values &line = {})
    {
        if (m_stamp != m_target.fieldsStamp() || m_fields.empty())
            name();
        for (const auto &[field, at] : m_fields) {
            const QVariant &value = (at.fromHeader ? header : line)[size_t(at.place)];
            if (field->onChange) {
                field->setValue(value);
                continue;
            }
            const QVariant held = field->value();
            const bool same = value.isNull()
                ? held.isNull()
                : !held.isNull() && held.typeId() == value.typeId() && held == value;
            if (!same)
                field->setValue(value);
        }
    }

private:
    void name()
    {
        m_fields.clear();
        m_stamp = m_target.fieldsStamp();
        for (db::Field *f : m_target.fields()) {
            if (f->kind() != db::Field::Kind::Data)
                continue;
            const QString name = f->fieldName();
            bool skipped = false;
            for (const char *s : m_skip)
                skipped = skipped || name.compare(QLatin1String(s), Qt::CaseInsensitive) == 0;
            const LinePlace at = m_line ? linePlaceOf(name)
                                        : LinePlace {placeOf(data::exchangeSales(), name), true};
            if (!skipped && at.place >= 0)
                m_fields.emplace_back(f, at);
        }
    }

    db::Table &m_target;
    bool m_line;
    std::vector<const char *> m_skip;
    quint64 m_stamp = 0;
    std::vector<std::pair<db::Field *, LinePlace>> m_fields;
};

// A branch document's currency: the one its header names, the local currency when it names
// none.
QString documentCurrency(const Values &header)
{
    const QString named = header[size_t(layout().currency)].toString();
    return named.isEmpty() ? QString(LocalCurrency) : named;
}

// A line of a branch document as it is read, with its row in the items file.
struct BranchLine
{
    Values values;
    int rowNo = 0;
};

// Posts one branch document as a head-office sale, inside the caller's transaction. As the
// till posts a sale: the header first, given the totals of its lines' amounts, then each line
// written once under it, its own post booking it (stock and ledger).
void postDocument(const Values &header, const std::vector<BranchLine> &lines,
    FieldsFromPair &headerFields, FieldsFromPair &lineFields, const QDateTime &clock)
{
    TdmRivex &dm = *dmRivex;
    const PairLayout &at = layout();
    const QString type = header[size_t(at.type)].toString();
    // The amounts each line stores, by the document's own currency, and their totals.
    const QString currency = documentCurrency(header);
    std::vector<data::LineValues> amounts;
    amounts.reserve(lines.size());
    DocumentTotals totals;
    for (const BranchLine &line : lines) {
        const PostedLine posted(header, line.values);
        amounts.push_back(
            SalesLineAmounts({posted.of(at.quantity).toDouble(), posted.of(at.price).toDouble(),
                                 posted.of(at.disc).toDouble(), posted.of(at.vat).toDouble(),
                                 posted.of(at.levy).toDouble()},
                currency, dm.Station.roundsCash));
        totals.add(amounts.back().gross, amounts.back().discount, amounts.back().vat,
            amounts.back().levy);
    }
    // An office document of its own type and title, never the till's.
    PostingDocument imported;
    imported.transType = type;
    imported.title = transTitle(type);
    imported.totals = totals.rounded();
    imported.clock = clock;
    const PostingRun run(dm, imported);
    const LineCopy copy;
    dm.taSales.append();
    headerFields.set(header);
    dm.taSales.fieldByName(u"DNOTENO")->setValue(header[size_t(at.number)].toString().trimmed());
    dm.taSales.fieldByName(u"PRINTED")->setValue(false);
    // The header's post numbers the document and books its side of the ledger.
    dm.taSales.post();
    const QString documentNo = dm.taSales.fieldByName(u"TRANSNO")->asString();
    const QString comment = posting::numberedComment(imported.title, documentNo);
    for (size_t i = 0; i < lines.size(); ++i) {
        dm.taItems.append();
        lineFields.set(header, lines[i].values);
        dm.taItems.fieldByName(u"INV_NO")->setValue(documentNo);
        dm.taItems.fieldByName(u"COMMENTS")->setValue(comment);
        // Booked here once, whatever the branch's file says.
        dm.taItems.fieldByName(u"UPDATED")->setValue(false);
        StoreLineAmounts(dm.taItems, amounts[i]);
        dm.taItems.post();
    }
}

// The serial units of a branch document's lines: a credit note returns sold units to stock, a
// sale takes units in stock. Each unit of a serialised product must be in the state the move
// starts from, asked before the document is posted (so a unit sold by an earlier document of
// the file is sold) and moved by no other line of the document.
class UnitMoves
{
public:
    UnitMoves()
        : m_inState(dmRivex->dbRivex.database().prepare(
            QStringLiteral("Select Count(*) From RvBatch Where Prod_Code = :mprod\n"
                           "And Serialno Between :mfrom And :mto And Status = :mstatus\n"
                           "And (:mstatus = 'S' Or WHOUSE = :mwhouse)")))
    { }

    struct Range
    {
        QString product;
        double from = 0, to = 0;
    };

    static Range rangeOf(const RowValues &line)
    {
        const auto number = [&line](RowField field) {
            double value = 0;
            if (const QVariant *v = line.value(field))
                readNumber(*v, value);
            return value;
        };
        return {line.value(RowField::ProdCode)->toString(), number(RowField::SerialNo),
            number(RowField::ToSerialNo)};
    }

    // The fault of a serialised line's units, checked in the order of the document's lines
    // (each checked line added to moved); empty when every unit may move.
    QString fault(const QString &type, const RowValues &line, std::vector<Range> &moved)
    {
        const Range range = rangeOf(line);
        if (range.from == 0 && range.to == 0)
            return {};
        const QString number = QStringLiteral("the serial numbers %1 to %2 of %3")
                                   .arg(QString::number(range.from, 'g', 17),
                                       QString::number(range.to, 'g', 17), range.product);
        for (const Range &other : moved)
            if (other.product == range.product && range.from <= other.to && other.from <= range.to)
                return number + QStringLiteral(" are moved by another line of the document");
        moved.push_back(range);
        const bool returned = type == TransType::CreditNote;
        const QString warehouse = line.value(RowField::Whouse)->toString();
        db::Database::Statement &s = m_inState;
        s.reset();
        s.bind(QStringLiteral("mprod"), range.product);
        s.bind(QStringLiteral("mfrom"), range.from);
        s.bind(QStringLiteral("mto"), range.to);
        s.bind(QStringLiteral("mstatus"), returned ? QStringLiteral("S") : QStringLiteral("A"));
        s.bind(QStringLiteral("mwhouse"), warehouse);
        const double units = s.step() ? s.column(0).toDouble() : 0;
        s.reset();
        if (units == range.to - range.from + 1)
            return {};
        return number + QStringLiteral(" are not all ")
            + (returned ? QStringLiteral("sold")
                        : QStringLiteral("in stock in warehouse ") + warehouse);
    }

    // Moves the units of a posted line into the document's state, in the line's warehouse.
    static void move(const QString &type, const RowValues &line)
    {
        const Range range = rangeOf(line);
        if (range.from == 0 && range.to == 0)
            return;
        dmRivex->SetSerialUnits(range.product, range.from, range.to,
            {type, type == TransType::CreditNote ? QStringLiteral("A") : QStringLiteral("S"),
                line.value(RowField::Whouse)->toString(), {}, {}});
    }

private:
    db::Database::Statement m_inState;
};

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

// The trimmed values of a statement's first column, read once for a whole pair straight from
// the engine.
QSet<QString> codesOf(const QString &sql)
{
    db::Database::Statement s = dmRivex->dbRivex.database().prepare(sql);
    QSet<QString> codes;
    while (s.step())
        codes.insert(s.column(0).toString().trimmed());
    return codes;
}

// A row of one file of the pair in this program's terms, with its row id and its number in the
// file (from 1).
struct FileRow
{
    qint64 rowId = 0;
    int rowNo = 0;
    Values values;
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
// is what is posted. The columns are found once per file; each value is checked and kept where
// its field lies in the table. A row at a time, in the file's order or by its row id: a shift
// of any size is read without holding its rows. A column missing, one that would stand in for
// the row id, or a value the field cannot hold refuses the file at that row.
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
        }
        m_row.values.resize(table.fields.size());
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

    // Hands the values of the row read last to the caller, whose vector is kept for the next
    // read (every value of a row is read anew): what is posted is not copied again.
    void takeValues(Values &into)
    {
        std::swap(into, m_row.values);
        m_row.values.resize(m_table.fields.size());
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
        const std::vector<db::FieldDef> &fields = m_table.fields;
        m_row.rowId = stored.column(0).toLongLong();
        m_row.rowNo = rowNo;
        for (size_t i = 0; i < fields.size(); ++i) {
            const QVariant raw = stored.column(m_columnOf[i]);
            if (const QString fault = storedValueFault(fields[i], raw); !fault.isEmpty())
                refuseRow(
                    m_path, rowNo, stored.column(m_numberColumn).toString().trimmed(), fault);
            m_row.values[i] = storedValue(fields[i], raw);
        }
    }

    const db::TableDef &m_table;
    QString m_path;
    db::Database::Statement m_all, m_one;
    std::vector<int> m_columnOf; // each field's column
    FileRow m_row; // the row read last
    int m_numberColumn = 1;
    int m_rowNo = 0;
};

bool shiftDocumentType(const QString &type)
{
    return type == TransType::Invoice || type == TransType::CashSale
        || type == TransType::CreditNote;
}

// Where a file's rows keep the fields they are linked by: type, number and line number.
struct LinkPlaces
{
    int type, number, lineNo;
    const char *numberName;
};

LinkPlaces headerLink()
{
    return {layout().type, layout().number, layout().lineNo, "TRANSNO"};
}

LinkPlaces lineLink()
{
    return {layout().lineType, layout().lineNumber, layout().lineLineNo, "INV_NO"};
}

// The fault of a row's link fields (type, number, line number), empty when none: only the
// documents of a shift travel in these files, and every row names one.
QString linkFault(const Values &row, const LinkPlaces &at)
{
    const QString type = row[size_t(at.type)].toString();
    if (!shiftDocumentType(type))
        return QStringLiteral("TRANSTYPE '%1' is not a cash sale, invoice or credit note")
            .arg(type);
    for (const auto &[place, name] : {std::pair {at.number, at.numberName}, {at.lineNo, "LINENO"}})
        if (row[size_t(place)].isNull() || row[size_t(place)].toString().isEmpty())
            return QStringLiteral("%1 is missing").arg(QLatin1String(name));
    return {};
}

// The link a line joins its document on: type, number and line number, compared as stored.
QString linkOf(const Values &row, const LinkPlaces &at)
{
    // Made for every row of each pass: spelled into one string.
    const QString type = row[size_t(at.type)].toString();
    const QString number = row[size_t(at.number)].toString();
    const QString lineNo = QString::number(row[size_t(at.lineNo)].toLongLong());
    QString link;
    link.reserve(type.size() + number.size() + lineNo.size() + 2);
    link.append(type).append(u'\x1f').append(number).append(u'\x1f').append(lineNo);
    return link;
}

// The fault of a header's currency, empty when none: the local currency ("LOC", or none
// named), whatever its rate, or a currency on file with a rate above 0 (amounts are divided by
// it). A negative rate is no rate for any currency.
QString currencyFault(const Values &header, const QSet<QString> &currencies)
{
    const QString currency = documentCurrency(header);
    const QVariant &rate = header[size_t(layout().rate)];
    const bool local = currency == LocalCurrency;
    if (!local && !currencies.contains(currency))
        return QStringLiteral("currency %1 is not on file").arg(currency);
    if ((!local || !rate.isNull()) && (local ? rate.toDouble() < 0 : rate.toDouble() <= 0))
        return QStringLiteral("TCURR_RATE %1 is no exchange rate")
            .arg(QString::number(rate.toDouble(), 'g', 17));
    return {};
}

// The checks of the rows of a pair against the data directory, for the key's shift: a header's
// customer on file (an invoice always has one), its values and currency; a line in the branch's
// warehouse with a product of it, its values present and in range, and a serialised product's
// units counting its quantity.
class PairCheck
{
public:
    explicit PairCheck(const ShiftKey &key)
        : m_key(key)
        , m_products(productsOf(key.warehouse))
        , m_customers(codesOf(QStringLiteral("Select CUSTNO From RvClients")))
        , m_currencies(codesOf(QStringLiteral("Select CODE From RvCurrency")))
    { }

    bool inShift(const Values &header) const
    {
        return header[size_t(layout().shift)].toLongLong() == m_key.shift;
    }

    // The fault of a header of the shift, empty when none.
    QString headerFault(const Values &header) const
    {
        const QString type = header[size_t(layout().type)].toString();
        const QString customer = header[size_t(layout().customer)].toString();
        if ((type == TransType::Invoice || !customer.isEmpty()) && !m_customers.contains(customer))
            return QStringLiteral("customer %1 is not on file").arg(customer);
        if (QString fault = checkValues(HeaderValues(header), false); !fault.isEmpty())
            return fault;
        return currencyFault(header, m_currencies);
    }

    // The fault of a line as it is posted, empty when none.
    QString lineFault(const PostedLine &line) const
    {
        const QString warehouse = line.of(layout().warehouse).toString();
        if (warehouse != m_key.warehouse)
            return QStringLiteral("the line is in warehouse %1, not in %2")
                .arg(warehouse, m_key.warehouse);
        // Every line is checked twice: its product is looked up once each time, and only a
        // serialised one is asked again as serialised() asks it.
        bool serial = false;
        const ProductCheck known
            = [this, &serial](const QString &warehouse, const QString &product) {
                  if (warehouse != m_key.warehouse)
                      return false;
                  const auto found = m_products.constFind(product);
                  if (found == m_products.cend())
                      return false;
                  serial = *found;
                  return true;
              };
        if (QString fault = checkRow(line, known); !fault.isEmpty())
            return fault;
        if (QString fault = checkValues(line, true); !fault.isEmpty())
            return fault;
        return serial && serialised(line) ? serialCountFault(line) : QString();
    }

    // Whether the line's product is serialised in the branch's warehouse: each unit it moves
    // is named.
    bool serialised(const PostedLine &line) const
    {
        return m_products.value(line.of(layout().product).toString());
    }

private:
    // The warehouse's products, each with whether it is serialised: read once for a whole
    // pair straight from the engine, the flag as its field reads it.
    static QHash<QString, bool> productsOf(const QString &warehouse)
    {
        db::Database::Statement s = dmRivex->dbRivex.database().prepare(
            QStringLiteral("Select PROD_CODE, Serialised From RvStocks Where WHOUSE = :mwhouse"));
        s.bind(QStringLiteral("mwhouse"), warehouse);
        // Gathered first, so the hash is made at its size at once, not grown step by step.
        std::vector<std::pair<QString, bool>> rows;
        while (s.step())
            rows.emplace_back(s.column(0).toString().trimmed(),
                db::fromStorage(db::FieldType::Boolean, s.column(1)).toBool());
        QHash<QString, bool> products;
        products.reserve(qsizetype(rows.size()));
        for (auto &[code, flag] : rows)
            products.insert(std::move(code), flag);
        return products;
    }

    const ShiftKey &m_key;
    const QHash<QString, bool> m_products;
    const QSet<QString> m_customers, m_currencies;
};

// A document of the shift in the pair: where its header and its lines stand in their files, and
// its header's values, which its lines are checked with. Its rows are read again when it is
// posted.
struct DocumentRef
{
    QString type, number;
    QString link;
    qint64 rowId = 0;
    int rowNo = 0;
    Values header;
    std::vector<std::pair<qint64, int>> lines; // row id and number in the items file
};

// The first pass over both files of the pair, every row checked before anything is written:
// each document once, of a type these files carry, checked by PairCheck when it is one of the
// key's shift, with at least one line; every line linked to a document of the file, checked as
// it is posted. One fault refuses the whole pair, naming the file and the row. Gives the
// documents of the shift in the order they are found in the file, and every header of the file
// by its link, with its document's place when it is one of the shift's (-1 when not); holds the
// header of each document of the shift, none of its lines.
std::vector<DocumentRef> checkPair(const PairCheck &check, PairFileReader &sales,
    PairFileReader &items, const QString &salesPath, const QString &itemsPath,
    QStringList &otherShifts, QHash<QString, int> &headers)
{
    const PairLayout &at = layout();
    std::vector<DocumentRef> documents;
    QSet<QString> numbers;
    while (const FileRow *read = sales.next()) {
        const FileRow &row = *read;
        const QString type = row.values[size_t(at.type)].toString();
        const QString number = row.values[size_t(at.number)].toString();
        QString fault = linkFault(row.values, headerLink());
        if (fault.isEmpty() && numbers.contains(type + u' ' + number))
            fault = QStringLiteral("%1 %2 appears twice in the file").arg(type, number);
        const bool inShift = check.inShift(row.values);
        if (fault.isEmpty() && inShift)
            fault = check.headerFault(row.values);
        if (!fault.isEmpty())
            refuseRow(salesPath, row.rowNo, number, fault);
        numbers.insert(type + u' ' + number);
        const QString link = linkOf(row.values, headerLink());
        headers.insert(link, inShift ? int(documents.size()) : -1);
        if (inShift) {
            documents.push_back({type, number, link, row.rowId, row.rowNo, row.values, {}});
        } else {
            otherShifts << QStringLiteral("%1 %2 of shift %3")
                               .arg(type, number)
                               .arg(row.values[size_t(at.shift)].toLongLong());
        }
    }
    while (const FileRow *read = items.next()) {
        const FileRow &row = *read;
        const QString number = row.values[size_t(at.lineNumber)].toString();
        QString fault = linkFault(row.values, lineLink());
        const auto header = headers.constFind(linkOf(row.values, lineLink()));
        if (fault.isEmpty() && header == headers.constEnd())
            fault = QStringLiteral("the line belongs to no document of %1")
                        .arg(QFileInfo(salesPath).fileName());
        if (!fault.isEmpty())
            refuseRow(itemsPath, row.rowNo, number, fault);
        if (*header < 0)
            continue; // a line of another shift's document
        DocumentRef &doc = documents[size_t(*header)];
        if (fault = check.lineFault(PostedLine(doc.header, row.values)); !fault.isEmpty())
            refuseRow(itemsPath, row.rowNo, number, fault);
        doc.lines.emplace_back(row.rowId, row.rowNo);
    }
    for (const DocumentRef &doc : documents)
        if (doc.lines.empty())
            refuseRow(salesPath, doc.rowNo, doc.number,
                QStringLiteral("no line of %1 belongs to the document")
                    .arg(QFileInfo(itemsPath).fileName()));
    return documents;
}

// The documents in the order they are posted, by type and number.
std::vector<const DocumentRef *> postingOrder(const std::vector<DocumentRef> &documents)
{
    std::vector<const DocumentRef *> order;
    order.reserve(documents.size());
    for (const DocumentRef &doc : documents)
        order.push_back(&doc);
    std::sort(order.begin(), order.end(), [](const DocumentRef *a, const DocumentRef *b) {
        return std::pair(a->type, a->number) < std::pair(b->type, b->number);
    });
    return order;
}

// A branch document the posting refused, named as the branch numbered it; the head office's
// number it was given goes with the rollback, so the posting's naming of it is left out.
[[noreturn]] void refuseDocument(
    const QString &salesPath, const DocumentRef &doc, const QString &reason)
{
    static const QString notPosted = QStringLiteral(" was not posted: ");
    QString fault = reason;
    if (const qsizetype at = fault.indexOf(notPosted);
        at >= 0 && fault.startsWith(transTitle(doc.type) + QStringLiteral(" No : ")))
        fault = fault.mid(at + notPosted.size());
    while (fault.endsWith(u'.'))
        fault.chop(1);
    throw db::Error(QStringLiteral("Nothing was imported: %1 %2 (row %3 of %4) was not posted: "
                                   "%5.")
                        .arg(doc.type, doc.number)
                        .arg(doc.rowNo)
                        .arg(QFileInfo(salesPath).fileName(), fault));
}

// The link of each row of one file of the pair (and, for headers, whether it is one of the
// shift's), read as the first pass reads them, from only the fields that link a row.
void eachLink(db::Connection &con, const db::TableDef &table, const LinkPlaces &at, int shift,
    const std::function<void(const QString &link, const Values &row)> &row)
{
    std::vector<int> places {at.type, at.number, at.lineNo};
    if (shift >= 0)
        places.push_back(shift);
    QStringList columns;
    for (const int place : places)
        columns << table.fields[size_t(place)].name;
    db::Database::Statement s = con.database().prepare(
        QStringLiteral("Select %1 From %2")
            .arg(columns.join(QStringLiteral(", ")), inFile(con, table.name)));
    Values values(table.fields.size());
    while (s.step()) {
        for (size_t i = 0; i < places.size(); ++i)
            values[size_t(places[i])]
                = storedValue(table.fields[size_t(places[i])], s.column(int(i)));
        row(linkOf(values, at), values);
    }
}

// The rows of the pair counted again once every document is posted: a row added to a document
// of the shift, a header added, or a line moved to another document since the first pass would
// go unposted, and refuses the pair as a changed value does. Reads only the fields that link a
// row; a row removed was already missed when its document was read again.
void recountPair(const PairCheck &check, db::Connection &sales, db::Connection &items,
    const std::vector<DocumentRef> &documents, const QHash<QString, int> &headers,
    const QString &salesPath, const QString &itemsPath)
{
    const auto changed = [](const QString &path, const QString &type, const QString &number,
                             const QString &what) {
        throw db::Error(QStringLiteral("Nothing was imported: %1 changed while it was read: "
                                       "%2 %3 %4.")
                            .arg(QFileInfo(path).fileName(), type, number, what));
    };
    const PairLayout &at = layout();
    QSet<QString> seen;
    eachLink(sales, data::exchangeSales(), headerLink(), at.shift,
        [&](const QString &link, const Values &row) {
            const auto header = headers.constFind(link);
            if (header == headers.constEnd() || seen.contains(link)
                || (*header >= 0) != check.inShift(row))
                changed(salesPath, row[size_t(at.type)].toString(),
                    row[size_t(at.number)].toString(),
                    QStringLiteral("is a document it did not hold when it was checked"));
            seen.insert(link);
        });
    std::vector<size_t> lines(documents.size());
    eachLink(
        items, data::exchangeItems(), lineLink(), -1, [&](const QString &link, const Values &row) {
            const auto header = headers.constFind(link);
            if (header == headers.constEnd())
                changed(itemsPath, row[size_t(at.lineType)].toString(),
                    row[size_t(at.lineNumber)].toString(),
                    QStringLiteral("has a line of no document of ")
                        + QFileInfo(salesPath).fileName());
            if (*header >= 0)
                ++lines[size_t(*header)];
        });
    for (size_t i = 0; i < documents.size(); ++i)
        if (lines[i] != documents[i].lines.size())
            changed(itemsPath, documents[i].type, documents[i].number,
                QStringLiteral("has %1 line(s), %2 when it was checked")
                    .arg(lines[i])
                    .arg(documents[i].lines.size()));
}

// A document of the shift read again from the pair as checkPair found it, its lines by product
// as they are posted. The rows are checked again as they are read now: a file changed since the
// first pass refuses the pair, and what is posted is always what was checked. The vectors given
// are reused from one document to the next.
void readDocument(const PairCheck &check, PairFileReader &sales, PairFileReader &items,
    const DocumentRef &doc, const QString &salesPath, const QString &itemsPath, Values &header,
    std::vector<BranchLine> &lines)
{
    const QString changed = QStringLiteral("the file changed while it was read");
    const FileRow *row = sales.at(doc.rowId, doc.rowNo);
    if (!row || linkOf(row->values, headerLink()) != doc.link || !check.inShift(row->values))
        refuseRow(salesPath, doc.rowNo, doc.number, changed);
    if (const QString fault = check.headerFault(row->values); !fault.isEmpty())
        refuseRow(salesPath, doc.rowNo, doc.number, fault);
    sales.takeValues(header);
    lines.resize(doc.lines.size());
    for (size_t i = 0; i < doc.lines.size(); ++i) {
        const auto [rowId, rowNo] = doc.lines[i];
        row = items.at(rowId, rowNo);
        if (!row || linkOf(row->values, lineLink()) != doc.link)
            refuseRow(itemsPath, rowNo, doc.number, changed);
        if (const QString fault = check.lineFault(PostedLine(header, row->values));
            !fault.isEmpty())
            refuseRow(itemsPath, rowNo, doc.number, fault);
        items.takeValues(lines[i].values);
        lines[i].rowNo = rowNo;
    }
    const LinePlace product = layout().product;
    std::stable_sort(
        lines.begin(), lines.end(), [&header, product](const BranchLine &a, const BranchLine &b) {
            return PostedLine(header, a.values).of(product).toString()
                < PostedLine(header, b.values).of(product).toString();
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
    QHash<QString, int> headers;
    const std::vector<DocumentRef> documents = checkPair(
        check, salesRows, itemsRows, salesPath, itemsPath, result.otherShifts, headers);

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
        // The download edits no product: the warehouse's accounts are read once, in the
        // transaction that posts with them.
        const SaleAccountsKept accounts(dm, key.warehouse);
        ImportedBefore importedBefore(key.warehouse);
        FieldsFromPair headerFields(
            dm.taSales, false, {"TRANSNO", "REF_NO", "COMMENTS", "LINENO"});
        FieldsFromPair lineFields(dm.taItems, true, {"INV_NO", "LINENO", "RECNO", "COMMENTS"});
        UnitMoves units;
        std::vector<UnitMoves::Range> moved;
        // A header takes the date and time of its file's own row, whatever it begins with: the
        // clock it begins with is read once for the whole update.
        const QDateTime clock = QDateTime::currentDateTime();
        Values header;
        std::vector<BranchLine> lines;
        for (const DocumentRef *doc : postingOrder(documents)) {
            readDocument(check, salesRows, itemsRows, *doc, salesPath, itemsPath, header, lines);
            if (importedBefore(header)) {
                ++result.skipped;
                continue;
            }
            moved.clear();
            for (const BranchLine &line : lines)
                if (const PostedLine posted(header, line.values); check.serialised(posted))
                    if (const QString fault = units.fault(doc->type, posted, moved);
                        !fault.isEmpty())
                        refuseRow(itemsPath, line.rowNo, doc->number, fault);
            try {
                postDocument(header, lines, headerFields, lineFields, clock);
            } catch (const db::StorageError &) {
                throw; // the storage's own message, told as such
            } catch (const std::runtime_error &e) {
                refuseDocument(salesPath, *doc, QString::fromUtf8(e.what()));
            }
            for (const BranchLine &line : lines)
                UnitMoves::move(doc->type, PostedLine(header, line.values));
            ++result.imported;
            result.lines += int(lines.size());
            if (progress)
                progress(result.imported + result.skipped, int(documents.size()));
        }
        recountPair(check, sales, items, documents, headers, salesPath, itemsPath);
    });
    return result;
}

QString storedValueFault(const db::FieldDef &field, const QVariant &raw)
{
    if (raw.isNull())
        return {};
    // Named only in a fault: a value that holds needs no name.
    const auto name = [&field] { return field.name.toUpper(); };
    const bool stringOrNumber = raw.typeId() == QMetaType::QString
        || raw.typeId() == QMetaType::LongLong || raw.typeId() == QMetaType::Double;
    double number = 0;
    switch (field.type) {
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::AutoInc: {
        if (!readNumber(raw, number) || number != std::floor(number))
            return QStringLiteral("%1 is not a whole number").arg(name());
        const double limit = field.type == db::FieldType::SmallInt ? 32767 : 2147483647;
        if (std::fabs(number) > limit)
            return QStringLiteral("%1 %2 is beyond %3")
                .arg(name(), QString::number(number, 'g', 17), QString::number(limit, 'g', 17));
        return {};
    }
    case db::FieldType::Double:
        if (!readNumber(raw, number))
            return QStringLiteral("%1 is not a number").arg(name());
        return {};
    case db::FieldType::Boolean:
        if (raw.typeId() == QMetaType::QString || !readNumber(raw, number)
            || (number != 0 && number != 1))
            return QStringLiteral("%1 is not true or false").arg(name());
        return {};
    case db::FieldType::Date:
    case db::FieldType::Time:
    case db::FieldType::DateTime: {
        const QVariant read = db::fromStorage(field.type, raw);
        const bool valid = raw.typeId() == QMetaType::QString
            && (raw.toString().isEmpty() || read.toDate().isValid() || read.toTime().isValid()
                || read.toDateTime().isValid());
        if (!valid)
            return QStringLiteral("%1 is not a date or time").arg(name());
        return {};
    }
    case db::FieldType::String: {
        if (!stringOrNumber)
            return QStringLiteral("%1 is not text").arg(name());
        // Stored trimmed: a line break or tab at either end goes, one inside stays and would
        // make a code no search finds.
        const QString text = raw.toString().trimmed();
        if (field.size > 0 && text.size() > field.size)
            return QStringLiteral("%1 is longer than %2 characters").arg(name()).arg(field.size);
        for (const QChar c : text)
            if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
                return QStringLiteral("%1 holds a control character").arg(name());
        return {};
    }
    case db::FieldType::Memo:
        if (!stringOrNumber)
            return QStringLiteral("%1 is not text").arg(name());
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
