#include "backoffice/ShiftExchange.h"

#include "data/Codes.h"
#include "data/Data.h"
#include "data/PostingRun.h"
#include "data/Routines.h"
#include "data/Schema.h"
#include "data/VarGlobal.h"
#include "platform/db/ClientConfig.h"
#include "platform/db/Connection.h"
#include "platform/db/DataFolder.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Application.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTime>
#include <algorithm>
#include <cmath>

namespace exchange {

namespace {

bool inHeader(const QString &field)
{
    for (const db::FieldDef &f : data::exchangeSales().fields)
        if (f.name.compare(field, Qt::CaseInsensitive) == 0)
            return true;
    return false;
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

// A document of the pair: its header and its lines, each line with the header's values of the
// fields both carry, as they will be posted.
struct Document
{
    QVariantMap header;
    std::vector<QVariantMap> lines;
    int rowNo = 0; // the header's row in its file
};

bool importedBefore(const QVariantMap &header, const QString &warehouse)
{
    db::Query q(&dmRivex->dbRivex);
    q.setSql(QStringLiteral(
        "Select Count(*) From RvSales a Where a.DNOTENO = :mno And a.TRANSTYPE = :mtype\n"
        "And a.TRANSDATE = :mdate And Exists (Select 1 From Rvitems c\n"
        "Where c.LINENO = a.LINENO And c.TRANSTYPE = a.TRANSTYPE And c.WHOUSE = :mwhouse)"));
    q.setParam(
        QStringLiteral("mno"), header.value(QStringLiteral("TRANSNO")).toString().trimmed());
    q.setParam(QStringLiteral("mtype"), header.value(QStringLiteral("TRANSTYPE")));
    q.setParam(QStringLiteral("mdate"), header.value(QStringLiteral("TRANSDATE")));
    q.setParam(QStringLiteral("mwhouse"), warehouse);
    q.open();
    return q.fields().front()->asInteger() > 0;
}

void setFrom(db::Table &target, const QVariantMap &row, std::initializer_list<const char *> skip)
{
    for (db::Field *f : target.fields()) {
        if (f->kind() != db::Field::Kind::Data)
            continue;
        const QString name = f->fieldName().toUpper();
        bool skipped = false;
        for (const char *s : skip)
            skipped = skipped || name == QLatin1String(s);
        const auto it = row.constFind(name);
        if (!skipped && it != row.constEnd())
            f->setValue(*it);
    }
}

// Posts one branch document as a head-office sale, inside the caller's transaction.
void postDocument(const Document &doc)
{
    TdmRivex &dm = *dmRivex;
    const QString type = doc.header.value(QStringLiteral("TRANSTYPE")).toString();
    // An office document of its own type and title, never the till's.
    PostingDocument imported;
    imported.transType = type;
    imported.title = transTitle(type);
    const PostingRun run(dm, imported);
    dm.taSales.append();
    setFrom(dm.taSales, doc.header, {"TRANSNO", "REF_NO", "COMMENTS", "LINENO"});
    dm.taSales.fieldByName(u"DNOTENO")
        ->setValue(doc.header.value(QStringLiteral("TRANSNO")).toString().trimmed());
    dm.taSales.fieldByName(u"PRINTED")->setValue(false);
    {
        // Entered under the header, as a window enters them; its post books them.
        const LinesRetotalled entered(dm);
        for (const QVariantMap &line : doc.lines) {
            dm.taItems.append();
            setFrom(dm.taItems, line, {"INV_NO", "LINENO", "RECNO", "COMMENTS"});
            // Booked here once, whatever the branch's file says.
            dm.taItems.fieldByName(u"UPDATED")->setValue(false);
            dm.taItems.post();
        }
    }
    // The header's post numbers the document and books its lines: stock and ledger.
    dm.taSales.post();
    for (const QVariantMap &line : doc.lines) {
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

// A row of one file of the pair in this program's terms, with its number in the file (from 1).
struct FileRow
{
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

// Every row of one file of the pair, each of the table's fields read as this program stores it
// (storedValue), whatever type or collation the file declares for its column: what is checked
// afterwards is what is posted. A column missing or a value the field cannot hold refuses the
// file at that row.
std::vector<FileRow> readFile(
    db::Connection &con, const db::TableDef &table, const QString &path, const char *numberField)
{
    db::Database::Statement stored
        = con.database().prepare(QStringLiteral("Select * From %1").arg(inFile(con, table.name)));
    std::vector<int> columnOf;
    int numberColumn = 0;
    for (const db::FieldDef &f : table.fields) {
        int column = -1;
        for (int i = 0; i < stored.columnCount() && column < 0; ++i)
            if (stored.columnName(i).compare(f.name, Qt::CaseInsensitive) == 0)
                column = i;
        if (column < 0)
            throw db::Error(QStringLiteral("Nothing was imported: %1 has no %2 column.")
                                .arg(QFileInfo(path).fileName(), f.name.toUpper()));
        if (f.name.compare(QLatin1String(numberField), Qt::CaseInsensitive) == 0)
            numberColumn = column;
        columnOf.push_back(column);
    }
    std::vector<FileRow> rows;
    for (int rowNo = 1; stored.step(); ++rowNo) {
        FileRow row {rowNo, {}};
        for (size_t i = 0; i < table.fields.size(); ++i) {
            const db::FieldDef &f = table.fields[i];
            const QVariant raw = stored.column(columnOf[i]);
            if (const QString fault = storedValueFault(f, raw); !fault.isEmpty())
                refuseRow(path, rowNo, stored.column(numberColumn).toString().trimmed(), fault);
            row.values.insert(f.name.toUpper(), storedValue(f, raw));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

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
    const QString currency = header.value(QStringLiteral("TCURRENCY")).toString();
    const QVariant rate = header.value(QStringLiteral("TCURR_RATE"));
    const bool local = currency.isEmpty() || currency == QLatin1String("LOC");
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

// Both files of the pair read whole into the documents of the key's shift, each with its lines
// as they will be posted, every row checked before anything is written: each document once, of
// a type these files carry, its customer on file (an invoice always has one), at least one
// line; every line linked to a document of the file, in the branch's warehouse with a product of
// it, its values present and in range. One fault refuses the whole pair, naming the file and
// the row.
std::vector<Document> readPairFiles(db::Connection &sales, db::Connection &items,
    const ShiftKey &key, const QString &salesPath, const QString &itemsPath,
    QStringList &otherShifts)
{
    const QSet<QString> products = codesOf(
        QStringLiteral("Select PROD_CODE From RvStocks Where WHOUSE = :mwhouse"), key.warehouse);
    const QSet<QString> customers = codesOf(QStringLiteral("Select CUSTNO From RvClients"));
    const QSet<QString> currencies = codesOf(QStringLiteral("Select CODE From RvCurrency"));
    const auto text = [](const QVariantMap &row, const char *field) {
        return row.value(QLatin1String(field)).toString();
    };
    std::vector<Document> documents;
    // Every header of the file by its link, with its document when it is one of the shift's.
    QHash<QString, int> headers;
    QSet<QString> numbers;
    for (const FileRow &row : readFile(sales, data::exchangeSales(), salesPath, "TRANSNO")) {
        const QString type = text(row.values, "TRANSTYPE");
        const QString number = text(row.values, "TRANSNO");
        QString fault = linkFault(row.values, "TRANSNO");
        if (fault.isEmpty() && numbers.contains(type + u' ' + number))
            fault = QStringLiteral("%1 %2 appears twice in the file").arg(type, number);
        const bool inShift = row.values.value(QStringLiteral("SHIFTNO")).toLongLong() == key.shift;
        const QString customer = text(row.values, "CUSTNO");
        if (fault.isEmpty() && inShift && (type == TransType::Invoice || !customer.isEmpty())
            && !customers.contains(customer))
            fault = QStringLiteral("customer %1 is not on file").arg(customer);
        if (fault.isEmpty() && inShift)
            fault = checkValues(row.values, false);
        if (fault.isEmpty() && inShift)
            fault = currencyFault(row.values, currencies);
        if (!fault.isEmpty())
            refuseRow(salesPath, row.rowNo, number, fault);
        numbers.insert(type + u' ' + number);
        headers.insert(linkOf(row.values, "TRANSNO"), inShift ? int(documents.size()) : -1);
        if (inShift)
            documents.push_back({row.values, {}, row.rowNo});
        else
            otherShifts << QStringLiteral("%1 %2 of shift %3")
                               .arg(type, number)
                               .arg(row.values.value(QStringLiteral("SHIFTNO")).toLongLong());
    }
    const ProductCheck known = [&](const QString &warehouse, const QString &product) {
        return warehouse == key.warehouse && products.contains(product);
    };
    for (const FileRow &row : readFile(items, data::exchangeItems(), itemsPath, "INV_NO")) {
        const QString number = text(row.values, "INV_NO");
        QString fault = linkFault(row.values, "INV_NO");
        const auto header = headers.constFind(linkOf(row.values, "INV_NO"));
        if (fault.isEmpty() && header == headers.constEnd())
            fault = QStringLiteral("the line belongs to no document of %1")
                        .arg(QFileInfo(salesPath).fileName());
        if (!fault.isEmpty())
            refuseRow(itemsPath, row.rowNo, number, fault);
        if (*header < 0)
            continue; // a line of another shift's document
        Document &doc = documents[size_t(*header)];
        // Posted with the header's values where both carry a field, as the branch sent it.
        QVariantMap line = doc.header;
        for (auto it = row.values.cbegin(); it != row.values.cend(); ++it)
            if (!inHeader(it.key()))
                line.insert(it.key(), it.value());
        const QString warehouse = text(line, "WHOUSE");
        if (warehouse != key.warehouse)
            fault = QStringLiteral("the line is in warehouse %1, not in %2")
                        .arg(warehouse, key.warehouse);
        if (fault.isEmpty())
            fault = checkRow(line, known);
        if (fault.isEmpty())
            fault = checkValues(line, true);
        if (!fault.isEmpty())
            refuseRow(itemsPath, row.rowNo, number, fault);
        doc.lines.push_back(std::move(line));
    }
    for (const Document &doc : documents)
        if (doc.lines.empty())
            refuseRow(salesPath, doc.rowNo, text(doc.header, "TRANSNO"),
                QStringLiteral("no line of %1 belongs to the document")
                    .arg(QFileInfo(itemsPath).fileName()));
    // Posted by type and number, each document's lines by product.
    std::sort(documents.begin(), documents.end(), [&text](const Document &a, const Document &b) {
        return std::pair(text(a.header, "TRANSTYPE"), text(a.header, "TRANSNO"))
            < std::pair(text(b.header, "TRANSTYPE"), text(b.header, "TRANSNO"));
    });
    for (Document &doc : documents)
        std::stable_sort(doc.lines.begin(), doc.lines.end(),
            [&text](const QVariantMap &a, const QVariantMap &b) {
                return text(a, "PROD_CODE") < text(b, "PROD_CODE");
            });
    return documents;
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
    const QString removable = db::ClientConfig::removableFolder();
    if (removable.isEmpty()) {
        ui::dialogs().showMessage(
            QStringLiteral("No folder stands for Drive A: the files were not copied !!!"));
        return false;
    }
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

    ImportResult result;
    const std::vector<Document> documents
        = readPairFiles(sales, items, key, salesPath, itemsPath, result.otherShifts);

    // The whole update is one posting: each document posts under its own run inside it.
    PostingDocument update;
    update.transType = TransType::CashSale;
    PostingRun run(dm, update);
    run.write([&] {
        for (const Document &doc : documents) {
            if (importedBefore(doc.header, key.warehouse)) {
                ++result.skipped;
                continue;
            }
            postDocument(doc);
            ++result.imported;
            result.lines += int(doc.lines.size());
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
