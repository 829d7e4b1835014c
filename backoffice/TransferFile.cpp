#include "backoffice/TransferFile.h"

#include "backoffice/ExchangeRows.h"
#include "backoffice/ShiftExchange.h"
#include "data/Data.h"
#include "data/Routines.h"
#include "data/Schema.h"
#include "platform/db/Connection.h"
#include "platform/db/DataFolder.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/Table.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <cmath>
#include <sqlite3.h>

namespace exchange {

namespace {

// A text column of the file as its sender meant it: a branch whose program wrote Latin-1
// rather than UTF-8 loses no letter to the replacement character.
QVariant textAsMeant(const db::Database::Statement &stored, int i)
{
    sqlite3_stmt *raw = stored.raw();
    // Read as stored bytes before anything converts them (a conversion loses what it cannot
    // decode).
    if (!raw || sqlite3_column_type(raw, i) != SQLITE_TEXT)
        return stored.column(i);
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(raw, i));
    const QByteArray text(bytes ? bytes : "", sqlite3_column_bytes(raw, i));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8(text);
    if (utf8.hasError())
        decoded = QString::fromLatin1(text);
    return decoded;
}

const QLatin1String TemplateName {"TempItems"};

// The fields an outgoing line gives the file under the same name.
const char16_t *const CopiedFields[]
    = {u"TRANSTYPE", u"INV_NO", u"VSP", u"INV_DATE", u"ITEM_MEMO", u"SERIALNO", u"TOSERIALNO",
        u"UNIT_PRICE", u"DISC", u"VAT", u"SERVICE", u"COST_PRICE", u"COMMENTS", u"ORDER_NO"};

void openFile(db::Connection &con, const QString &path)
{
    const QFileInfo file(path);
    openExchangeFile(con, file.absolutePath(), file.fileName());
}

} // namespace

const db::TableDef &transferTable()
{
    // A line's fields up to UPDATED, as the shift exchange sends them, numbered by the file.
    static const db::TableDef table = [] {
        db::TableDef t = data::exchangeItems();
        t.name = TemplateName;
        for (db::FieldDef &f : t.fields)
            if (f.name == QLatin1String("RECNO"))
                f = db::autoInc("RECNO");
        return t;
    }();
    return table;
}

QString transferBaseName(const QString &destination, const QString &type, const QString &number)
{
    return destination.trimmed() + type.trimmed() + number.trimmed();
}

bool plainBaseName(const QString &name)
{
    return !name.trimmed().isEmpty() && !name.contains(u'/') && !name.contains(u'\\')
        && !name.contains(QStringLiteral("..")) && name != QLatin1String(".");
}

QString writeTransferFile(const QString &dataDirectory, const QString &destination,
    const QString &baseName, db::DataSet &lines)
{
    if (!plainBaseName(baseName))
        throw db::Error(QStringLiteral("%1 is not a plain file name.").arg(baseName));
    const QDir data(dataDirectory);
    const QString folder = data.filePath(ShiftFolder);
    if (!QDir().mkpath(folder))
        throw db::Error(QStringLiteral("Cannot create %1 !!!").arg(folder));
    const QString templatePath = data.filePath(TemplateName + TransferExtension);
    if (!QFileInfo::exists(templatePath)) {
        db::Connection con;
        openFile(con, templatePath);
        con.createMissingTables({transferTable()});
    }
    const QString path = QDir(folder).filePath(baseName + TransferExtension);
    if (!CopyFileChecked(templatePath, path))
        throw db::Error(QStringLiteral("Cannot copy %1 to %2 !!!").arg(templatePath, path));
    db::Connection con;
    openFile(con, path);
    db::Table file(&con, TemplateName);
    file.open();
    con.database().atomically([&] {
        for (lines.first(); !lines.eof(); lines.next()) {
            file.append();
            for (const char16_t *name : CopiedFields)
                if (const db::Field *from = lines.findField(name))
                    file.fieldByName(name)->setValue(from->value());
            file.fieldByName(u"WHOUSE")->setValue(destination.trimmed());
            // The sending warehouse: with the number and the date it names the transfer at the
            // receiving branch, as branches number their transfers each on their own.
            file.fieldByName(u"WHOUSE2")
                ->setValue(lines.fieldByName(u"WHOUSE")->asString().trimmed());
            file.fieldByName(u"PROD_CODE")
                ->setValue(lines.fieldByName(u"PROD_CODE")->asString().trimmed());
            file.fieldByName(u"CUSTNO")->setValue(
                lines.fieldByName(u"CUSTNO")->asString().trimmed());
            file.fieldByName(u"QUANTITY")
                ->setValue(std::fabs(lines.fieldByName(u"QUANTITY")->asFloat()));
            file.post();
        }
    });
    file.close();
    return path;
}

namespace {

// The trimmed values of a query's first column.
QSet<QString> codesOf(const QString &sql)
{
    db::Query q(&dmRivex->dbRivex);
    q.setSql(sql);
    q.open();
    QSet<QString> codes;
    for (q.first(); !q.eof(); q.next())
        codes.insert(q.fields().front()->asString().trimmed());
    return codes;
}

// The fields the import reads from each row: a file without one of them is not a transfer file
// (a missing price would be read as 0).
const char *const ReadFields[] = {"INV_NO", "VSP", "INV_DATE", "WHOUSE", "PROD_CODE", "ITEM_MEMO",
    "SERIALNO", "TOSERIALNO", "CUSTNO", "QUANTITY", "UNIT_PRICE", "DISC", "VAT", "SERVICE"};

// The rows of a transfer file read so far, by the values the import reads: to refuse a line
// repeated, a serial number twice, and a file beyond what a transfer carries.
struct SeenRows
{
    struct Range
    {
        double from = 0, to = 0;
        int rowNo = 0;
    };
    QHash<QString, int> lines; // the read values joined, to their row
    QHash<QString, std::vector<Range>> ranges; // by product
    int count = 0;
    double serials = 0;
};

// Checks one stored row of a transfer file against what this branch knows and against the rows
// before it, in the values the import reads (row: each field of the file's table as this program
// stores it, whatever the file declares): gives the fault, empty when none.
QString transferRowFault(const QVariantMap &stored, const ProductCheck &known,
    const QSet<QString> &serialised, const QSet<QString> &warehouses, SeenRows &seen,
    QVariantMap &row)
{
    if (++seen.count > MaxTransferLines)
        return QStringLiteral("the file carries more than %1 lines").arg(MaxTransferLines);
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        if (const db::FieldDef *def = transferTable().field(it.key())) {
            if (QString fault = storedValueFault(*def, *it); !fault.isEmpty())
                return fault;
            row.insert(it.key(), storedValue(*def, *it));
        }
    // A transfer is received once, known by its number: a line without one could come again.
    if (row.value(QStringLiteral("INV_NO")).toString().trimmed().isEmpty())
        return QStringLiteral("the line carries no transfer number");
    const QString warehouse = row.value(QStringLiteral("WHOUSE")).toString().trimmed();
    if (!warehouses.contains(warehouse))
        return QStringLiteral("warehouse %1 is not on file").arg(warehouse);
    if (QString fault = checkTransferRow(row, known); !fault.isEmpty())
        return fault;
    if (serialised.contains(
            warehouse + u'\x1f' + row.value(QStringLiteral("PROD_CODE")).toString().trimmed()))
        if (QString fault = serialCountFault(row); !fault.isEmpty())
            return fault;
    if (QString fault = checkValues(row, true); !fault.isEmpty())
        return fault;
    // The same line twice would be received twice, its serial numbers captured twice.
    QStringList read;
    for (const char *field : ReadFields)
        read << row.value(QLatin1String(field)).toString();
    const QString line = read.join(u'\x1f');
    if (const auto before = seen.lines.constFind(line); before != seen.lines.constEnd())
        return QStringLiteral("the line repeats row %1").arg(*before);
    seen.lines.insert(line, seen.count);
    double from = 0, to = 0;
    readNumber(row.value(QStringLiteral("SERIALNO")), from);
    readNumber(row.value(QStringLiteral("TOSERIALNO")), to);
    if (from <= 0)
        return {};
    std::vector<SeenRows::Range> &ranges
        = seen.ranges[row.value(QStringLiteral("PROD_CODE")).toString().trimmed()];
    for (const SeenRows::Range &other : ranges)
        if (from <= other.to && other.from <= to)
            return QStringLiteral("its serial numbers repeat those of row %1").arg(other.rowNo);
    ranges.push_back({from, to, seen.count});
    seen.serials += to - from + 1;
    if (seen.serials > MaxTransferSerials)
        return QStringLiteral("the file carries more than %1 serial numbers")
            .arg(MaxTransferSerials);
    return {};
}

} // namespace

std::vector<QVariantMap> readTransferFile(const QString &path)
{
    QSet<QString> stock, serialised; // warehouse and product
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql(QStringLiteral("Select WHOUSE, PROD_CODE, Serialised From RvStocks"));
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            const QString key = q.fields()[0]->asString().trimmed() + u'\x1f'
                + q.fields()[1]->asString().trimmed();
            stock.insert(key);
            if (q.fields()[2]->asBoolean())
                serialised.insert(key);
        }
    }
    const ProductCheck known = [&](const QString &warehouse, const QString &product) {
        return stock.contains(warehouse + u'\x1f' + product);
    };
    const QSet<QString> warehouses = codesOf(QStringLiteral("Select CODE From RvWarehouse"));
    const QString name = QFileInfo(path).fileName();
    // Bounded before a row is read: a view could make a small file stand for any number of
    // rows, and a transfer carries no more lines than MaxTransferLines.
    if (const QString fault = db::checkOutsideFile(path); !fault.isEmpty())
        throw db::Error(QStringLiteral("Nothing was imported: %1 %2.").arg(name, fault));
    if (!db::checkOutsideFile(path, TemplateName, MaxTransferLines).isEmpty())
        throw db::Error(QStringLiteral("Nothing was imported: row %1 of %2: the file carries "
                                       "more than %3 lines.")
                            .arg(MaxTransferLines + 1)
                            .arg(name)
                            .arg(MaxTransferLines));
    db::Connection con;
    openFile(con, path);
    db::Table file(&con, TemplateName);
    try {
        con.open();
        file.open();
    } catch (const db::Error &e) {
        throw db::Error(QStringLiteral("%1 is not a transfer file: %2").arg(name, e.message()));
    }
    const auto refuse = [&name](int rowNo, const QString &fault) {
        return db::Error(
            QStringLiteral("Nothing was imported: row %1 of %2: %3.").arg(rowNo).arg(name, fault));
    };
    // Every row read once as the file stores it, checked and given in the values this program
    // reads from it, all of them before anything is written.
    std::vector<QVariantMap> rows;
    {
        db::Database::Statement stored = con.database().prepare(
            QStringLiteral("Select * From %1").arg(con.database().qualified(TemplateName)));
        QSet<QString> columns;
        for (int i = 0; i < stored.columnCount(); ++i)
            columns.insert(stored.columnName(i).toUpper());
        for (const char *field : ReadFields)
            if (!columns.contains(QLatin1String(field)))
                throw db::Error(QStringLiteral("Nothing was imported: %1 has no %2 column.")
                                    .arg(name, QLatin1String(field)));
        SeenRows seen;
        for (int rowNo = 1; stored.step(); ++rowNo) {
            QVariantMap raw, row;
            for (int i = 0; i < stored.columnCount(); ++i)
                raw.insert(stored.columnName(i).toUpper(), textAsMeant(stored, i));
            if (const QString fault
                = transferRowFault(raw, known, serialised, warehouses, seen, row);
                !fault.isEmpty())
                throw refuse(rowNo, fault);
            rows.push_back(std::move(row));
        }
    }
    file.close();
    return rows;
}

} // namespace exchange
