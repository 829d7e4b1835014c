#include "backoffice/TransferFile.h"

#include "backoffice/ExchangeRows.h"
#include "backoffice/ShiftExchange.h"
#include "data/Data.h"
#include "data/Routines.h"
#include "data/Schema.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/Table.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cmath>

namespace exchange {

namespace {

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

std::vector<QVariantMap> readTransferFile(const QString &path)
{
    QSet<QString> products;
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql(QStringLiteral("Select Distinct PROD_CODE From RvStocks"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            products.insert(q.fields().front()->asString().trimmed());
    }
    const ProductCheck known
        = [&](const QString &, const QString &product) { return products.contains(product); };
    const QString name = QFileInfo(path).fileName();
    db::Connection con;
    openFile(con, path);
    db::Table file(&con, TemplateName);
    try {
        con.open();
        file.open();
    } catch (const db::Error &e) {
        throw db::Error(QStringLiteral("%1 is not a transfer file: %2").arg(name, e.message()));
    }
    // Each value as the file stores it, before the typed fields convert it.
    {
        db::Database::Statement stored = con.database().prepare(
            QStringLiteral("Select * From %1").arg(con.database().qualified(TemplateName)));
        for (int rowNo = 1; stored.step(); ++rowNo)
            for (int i = 0; i < stored.columnCount(); ++i)
                if (const db::Field *f = file.findField(stored.columnName(i)))
                    if (const QString fault
                        = storedValueFault({f->fieldName(), f->dataType()}, stored.column(i));
                        !fault.isEmpty())
                        throw db::Error(QStringLiteral("Nothing was imported: row %1 of %2: %3.")
                                            .arg(rowNo)
                                            .arg(name, fault));
    }
    std::vector<QVariantMap> rows;
    for (file.first(); !file.eof(); file.next()) {
        QVariantMap row;
        for (const db::Field *f : file.fields())
            row.insert(f->fieldName().toUpper(), f->value());
        const QString fault = checkTransferRow(row, known);
        if (!fault.isEmpty())
            throw db::Error(QStringLiteral("Nothing was imported: row %1 of %2: %3.")
                                .arg(rows.size() + 1)
                                .arg(name, fault));
        rows.push_back(std::move(row));
    }
    file.close();
    return rows;
}

} // namespace exchange
