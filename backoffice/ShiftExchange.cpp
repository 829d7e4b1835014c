#include "backoffice/ShiftExchange.h"

#include "data/Codes.h"
#include "data/Data.h"
#include "data/PostingRun.h"
#include "data/Routines.h"
#include "data/Schema.h"
#include "data/VarGlobal.h"
#include "platform/db/ClientConfig.h"
#include "platform/db/Connection.h"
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
#include <QScopedValueRollback>
#include <QSet>
#include <QTime>
#include <cmath>
#include <functional>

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

// A document of the pair: its rows, in the order read.
struct Document
{
    QVariantMap header;
    std::vector<QVariantMap> lines;
};

QVariantMap rowOf(const db::DataSet &ds)
{
    QVariantMap row;
    for (const db::Field *f : ds.fields())
        row.insert(f->fieldName().toUpper(), f->value());
    return row;
}

const db::FieldDef *pairField(const QString &name)
{
    for (const db::TableDef *table : {&data::exchangeSales(), &data::exchangeItems()})
        for (const db::FieldDef &f : table->fields)
            if (f.name.compare(name, Qt::CaseInsensitive) == 0)
                return &f;
    return nullptr;
}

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
    gSkipLinePosting = true;
    for (const QVariantMap &line : doc.lines) {
        dm.taItems.append();
        setFrom(dm.taItems, line, {"INV_NO", "LINENO", "RECNO", "COMMENTS"});
        // Booked here once, whatever the branch's file says.
        dm.taItems.fieldByName(u"UPDATED")->setValue(false);
        dm.taItems.post();
    }
    // The header's post numbers the document and books its lines: stock and ledger.
    gSkipLinePosting = false;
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
    if (!file.isFile())
        throw db::Error(QStringLiteral("The file %1 does not exist.").arg(path));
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

// Each row of one file of the pair as it stores it, with its number in the file (from 1); a
// value that is not what its column holds stops at that row.
void eachStoredRow(db::Connection &con, const db::TableDef &table,
    const std::function<void(int, const QVariantMap &)> &check)
{
    db::Database::Statement stored
        = con.database().prepare(QStringLiteral("Select * From %1").arg(inFile(con, table.name)));
    for (int rowNo = 1; stored.step(); ++rowNo) {
        QVariantMap row;
        for (int i = 0; i < stored.columnCount(); ++i)
            row.insert(stored.columnName(i).toUpper(), stored.column(i));
        check(rowNo, row);
    }
}

[[noreturn]] void refuseRow(
    const QString &path, int rowNo, const QString &document, const QString &fault)
{
    throw db::Error(QStringLiteral("Nothing was imported: row %1 of %2 (document %3): %4.")
                        .arg(rowNo)
                        .arg(QFileInfo(path).fileName(), document, fault));
}

// Both files of the pair read whole, each row that belongs to one of the shift's documents
// checked before anything is written: each document once, its customer on file (an invoice
// always has one), every one of its lines in the branch's warehouse with a product of it, its
// values present and in range. One fault refuses the whole pair, naming the file and the row.
void checkPairFiles(db::Connection &sales, db::Connection &items, const ShiftKey &key,
    const QString &salesPath, const QString &itemsPath)
{
    const QSet<QString> products = codesOf(
        QStringLiteral("Select PROD_CODE From RvStocks Where WHOUSE = :mwhouse"), key.warehouse);
    const QSet<QString> customers = codesOf(QStringLiteral("Select CUSTNO From RvClients"));
    const auto text = [](const QVariantMap &row, const char *field) {
        return row.value(QLatin1String(field)).toString();
    };
    const auto storedFault = [](const db::TableDef &table, const QVariantMap &row) {
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            if (const db::FieldDef *def = table.field(it.key()))
                if (QString fault = storedValueFault(*def, *it); !fault.isEmpty())
                    return fault;
        return QString();
    };
    // The documents of the shift, by the link their lines join them on.
    QHash<QString, QVariantMap> headers;
    QSet<QString> documents;
    const auto link = [&text](const QVariantMap &row, const char *number) {
        return text(row, "TRANSTYPE") + u'\x1f' + text(row, number) + u'\x1f'
            + text(row, "LINENO");
    };
    eachStoredRow(sales, data::exchangeSales(), [&](int rowNo, const QVariantMap &row) {
        const QString type = text(row, "TRANSTYPE").trimmed();
        double shift = 0;
        const bool inShift = readNumber(row.value(QStringLiteral("SHIFTNO")), shift)
            && shift == key.shift
            && (type == TransType::Invoice || type == TransType::CashSale
                || type == TransType::CreditNote);
        if (!inShift)
            return;
        const QString number = text(row, "TRANSNO").trimmed();
        QString fault = storedFault(data::exchangeSales(), row);
        if (fault.isEmpty() && documents.contains(type + u' ' + number))
            fault = QStringLiteral("%1 %2 appears twice in the file").arg(type, number);
        const QString customer = text(row, "CUSTNO").trimmed();
        if (fault.isEmpty() && (type == TransType::Invoice || !customer.isEmpty())
            && !customers.contains(customer))
            fault = QStringLiteral("customer %1 is not on file").arg(customer);
        if (fault.isEmpty())
            fault = checkValues(row, false);
        if (!fault.isEmpty())
            refuseRow(salesPath, rowNo, number, fault);
        documents.insert(type + u' ' + number);
        headers.insert(link(row, "TRANSNO"), row);
    });
    const ProductCheck known = [&](const QString &warehouse, const QString &product) {
        return warehouse == key.warehouse && products.contains(product);
    };
    eachStoredRow(items, data::exchangeItems(), [&](int rowNo, const QVariantMap &row) {
        const auto header = headers.constFind(link(row, "INV_NO"));
        if (header == headers.constEnd())
            return; // a line of no document of the shift: never read
        QString fault = storedFault(data::exchangeItems(), row);
        const QString warehouse = text(row, "WHOUSE").trimmed();
        if (fault.isEmpty() && warehouse != key.warehouse)
            fault = QStringLiteral("the line is in warehouse %1, not in %2")
                        .arg(warehouse, key.warehouse);
        if (fault.isEmpty())
            fault = checkRow(row, known);
        if (fault.isEmpty())
            fault = checkValues(row, true);
        if (!fault.isEmpty())
            refuseRow(itemsPath, rowNo, text(*header, "TRANSNO").trimmed(), fault);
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

ImportResult importPair(const QString &salesPath, const QString &itemsPath, const ShiftKey &key)
{
    TdmRivex &dm = *dmRivex;
    db::Connection sales, items;
    attachPairFile(sales, salesPath);
    attachPairFile(items, itemsPath);

    // The pair under its fixed table names, each in its own attached file.
    db::Query pair(&sales);
    pair.setSql(QStringLiteral(
        "Select %1\n"
        "From %2 a Join %3 b On a.TRANSNO = b.INV_NO And a.LINENO = b.LINENO\n"
        "And a.TRANSTYPE = b.TRANSTYPE\n"
        "Where a.SHIFTNO = :mshiftno\n"
        "And ((a.TRANSTYPE = 'INV') or (a.TRANSTYPE = 'CSL') or (a.TRANSTYPE = 'CRN'))\n"
        "And b.WHOUSE = :mwhouse\n"
        "Order by a.SHIFTNO, a.TRANSTYPE, a.TRANSNO, b.INV_NO, b.LINENO, b.PROD_CODE")
                    .arg(pairColumns(QStringLiteral("a"), QStringLiteral("b")),
                        inFile(sales, data::exchangeSales().name),
                        inFile(items, data::exchangeItems().name)));
    pair.setParam(QStringLiteral("mshiftno"), key.shift);
    pair.setParam(QStringLiteral("mwhouse"), key.warehouse);
    checkPairFiles(sales, items, key, salesPath, itemsPath);
    pair.open();

    // The warehouse's products, to check every line before anything is written.
    QSet<QString> products;
    {
        db::Query q(&dm.dbRivex);
        q.setSql(QStringLiteral("Select PROD_CODE From RvStocks Where WHOUSE = :mwhouse"));
        q.setParam(QStringLiteral("mwhouse"), key.warehouse);
        q.open();
        for (q.first(); !q.eof(); q.next())
            products.insert(q.fields().front()->asString().trimmed());
    }
    const ProductCheck known = [&](const QString &warehouse, const QString &product) {
        return warehouse == key.warehouse && products.contains(product);
    };
    // Every row is checked as the files store it before anything is written.
    {
        db::Database::Statement stored = sales.database().prepare(pair.sql());
        stored.bind(QStringLiteral("mshiftno"), key.shift);
        stored.bind(QStringLiteral("mwhouse"), key.warehouse);
        for (int rowNo = 1; stored.step(); ++rowNo) {
            QVariantMap row;
            QString fault;
            for (int i = 0; i < stored.columnCount(); ++i) {
                const QString column = stored.columnName(i).toUpper();
                row.insert(column, stored.column(i));
                if (const db::FieldDef *def = pairField(column); def && fault.isEmpty())
                    fault = storedValueFault(*def, stored.column(i));
            }
            if (fault.isEmpty())
                fault = checkRow(row, known);
            if (!fault.isEmpty())
                throw db::Error(
                    QStringLiteral("Nothing was imported: row %1 of %2 (document %3): %4.")
                        .arg(rowNo)
                        .arg(QFileInfo(itemsPath).fileName(),
                            row.value(QStringLiteral("TRANSNO")).toString().trimmed(), fault));
        }
    }
    std::vector<Document> documents;
    for (pair.first(); !pair.eof(); pair.next()) {
        const QVariantMap row = rowOf(pair);
        const auto same = [&row](const QVariantMap &other) {
            return other.value(QStringLiteral("TRANSTYPE"))
                == row.value(QStringLiteral("TRANSTYPE"))
                && other.value(QStringLiteral("TRANSNO")) == row.value(QStringLiteral("TRANSNO"));
        };
        if (documents.empty() || !same(documents.back().header))
            documents.push_back({row, {}});
        documents.back().lines.push_back(row);
    }

    ImportResult result;
    const QScopedValueRollback<bool> skip(gSkipLinePosting);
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
        }
    });
    return result;
}

QString storedValueFault(const db::FieldDef &field, const QVariant &raw)
{
    if (raw.isNull())
        return {};
    double number = 0;
    switch (field.type) {
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::AutoInc:
        if (!readNumber(raw, number) || number != std::floor(number))
            return QStringLiteral("%1 is not a whole number").arg(field.name.toUpper());
        return {};
    case db::FieldType::Double:
        if (!readNumber(raw, number))
            return QStringLiteral("%1 is not a number").arg(field.name.toUpper());
        return {};
    case db::FieldType::Date:
    case db::FieldType::Time:
    case db::FieldType::DateTime: {
        const QVariant read = db::fromStorage(field.type, raw);
        const bool valid = raw.typeId() == QMetaType::QString
            && (raw.toString().isEmpty() || read.toDate().isValid() || read.toTime().isValid()
                || read.toDateTime().isValid());
        if (!valid)
            return QStringLiteral("%1 is not a date or time").arg(field.name.toUpper());
        return {};
    }
    case db::FieldType::String:
        if (field.size > 0 && raw.toString().size() > field.size)
            return QStringLiteral("%1 is longer than %2 characters")
                .arg(field.name.toUpper())
                .arg(field.size);
        return {};
    default:
        return {};
    }
}

} // namespace exchange
