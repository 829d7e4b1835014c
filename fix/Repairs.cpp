// The serial-number and stock repairs, from the repair tables "Lost" and "LItems" that a
// technician puts in the data directory.
//
// Invariants: the rows of the repair tables are checked before anything is written (a caller
// runs the check first); each repair is run by its caller in one transaction, so it repairs
// everything or nothing; a record already in RvBatch is never replaced by "Lost"; "Recover"
// touches only the line's own product; adjustment numbers are drawn from their counters inside
// the writing transaction.
#include "fix/Repairs.h"

#include "fix/DataFiles.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <cassert>
#include <cmath>
#include <functional>
#include <optional>

namespace fix {

namespace {

// Reads a field by name, trimmed; a table without that field gives an empty text instead of an
// error, so a repair table may leave columns out.
QString text(const db::DataSet &t, const char *field)
{
    const db::Field *f = t.findField(QString::fromLatin1(field));
    return f ? f->asString().trimmed() : QString();
}

// A serial number as the repair tables give it, text or number: a whole number, leading
// zeros dropped; nullopt when it is none.
std::optional<double> serialNumber(const db::DataSet &t, const char *field)
{
    bool ok = false;
    const double n = text(t, field).toDouble(&ok);
    if (!ok || !std::isfinite(n) || n < 0 || n >= 1e15 || std::floor(n) != n)
        return std::nullopt;
    return n;
}

QString refused(const QString &table, int row, const QString &why)
{
    // The row number counts from 1 in the table's reading order, as checkRows counts it.
    return QStringLiteral("Row %1 of %2 is refused : %3\rNothing was changed !!!")
        .arg(row)
        .arg(table, why);
}

// Checks every row of a repair table; check gives a row's problem or an empty text.
QString checkRows(const DataFiles &files, const QString &name,
    const std::function<QString(const db::Table &)> &check)
{
    auto rows = openTable(files, name);
    // RvStocks is opened once and searched again for each row of the repair table.
    auto stocks = openTable(files, QStringLiteral("RvStocks"));
    int n = 0;
    for (rows->first(); !rows->eof(); rows->next()) {
        ++n;
        const QString product = text(*rows, "Prod_Code");
        const QString whouse = text(*rows, "Whouse");
        QString why = check(*rows);
        // The warehouse lookup runs only when the row's own check passed, so a row reports one
        // problem, its own check first.
        if (why.isEmpty()
            && !stocks->locate(QStringLiteral("WHOUSE;PROD_CODE"), {whouse, product}))
            why = QStringLiteral("product [%1] is not in warehouse [%2]").arg(product, whouse);
        // The first refused row ends the check, and later rows are not looked at.
        if (!why.isEmpty())
            return refused(name, n, why);
    }
    return {};
}

} // namespace

std::unique_ptr<db::Table> openTable(const DataFiles &files, const QString &name)
{
    const TableEntry *e = files.find(name);
    // A missing table is an error naming the table and the folder, not an empty result.
    if (!e)
        throw db::Error(name, QStringLiteral("Table not found in %1").arg(files.folder()));
    auto t = std::make_unique<db::Table>(e->connection, e->name);
    t->open();
    return t;
}

QString checkLost(const DataFiles &files)
{
    return checkRows(files, QStringLiteral("Lost"), [](const db::Table &row) {
        if (!serialNumber(row, "Serialno"))
            return QStringLiteral("the serial number [%1] is not a whole number")
                .arg(text(row, "Serialno"));
        return QString();
    });
}

QString checkLItems(const DataFiles &files)
{
    return checkRows(files, QStringLiteral("LItems"), [](const db::Table &row) {
        const auto from = serialNumber(row, "Serialno");
        const auto to = serialNumber(row, "ToSerialno");
        const QString range
            = QStringLiteral("%1 to %2").arg(text(row, "Serialno"), text(row, "ToSerialno"));
        if (!from || !to)
            return QStringLiteral("the serial range %1 is not of whole numbers").arg(range);
        if (*to < *from)
            return QStringLiteral("the serial range %1 ends before it starts").arg(range);
        // The range counts both ends: 1 to 100000 is 100000 numbers and passes, while 1 to 100001
        // is refused.
        if (*to - *from + 1 > MaxSerialRange)
            return QStringLiteral("the serial range %1 is longer than %2 numbers")
                .arg(range)
                .arg(MaxSerialRange, 0, 'f', 0);
        return QString();
    });
}

int appendLostSerials(const DataFiles &files)
{
    auto lost = openTable(files, QStringLiteral("Lost"));
    auto batch = openTable(files, QStringLiteral("RvBatch"));
    int added = 0;
    for (lost->first(); !lost->eof(); lost->next()) {
        const auto serial = serialNumber(*lost, "Serialno");
        // assert is compiled out when NDEBUG is defined, so this relies on checkLost having
        // refused bad rows first.
        assert(serial); // checked before
        const QString product = text(*lost, "Prod_Code");
        // A record matched on serial number and product is kept as it is, not updated from "Lost".
        if (batch->locate(QStringLiteral("Serialno;Prod_Code"), {*serial, product}))
            continue;
        batch->append();
        // Fields are copied by name only where both tables have them; a field missing from either
        // side is skipped and stays empty.
        for (const char *name : {"Transtype", "Serialno", "Whouse", "Status", "Prod_code",
                 "Supplier", "Date_Purchased", "Date_Sold"}) {
            db::Field *to = batch->findField(QString::fromLatin1(name));
            const db::Field *from = lost->findField(QString::fromLatin1(name));
            if (to && from)
                to->setValue(from->value());
        }
        // Serialno is written again as the parsed number, so "007" is stored as 7 whatever type
        // the "Lost" column has.
        batch->fieldByName(u"Serialno")->setValue(*serial);
        batch->post();
        ++added;
    }
    return added;
}

int recoverSoldSerials(const DataFiles &files)
{
    auto lines = openTable(files, QStringLiteral("LItems"));
    auto batch = openTable(files, QStringLiteral("RvBatch"));
    // The index on product then serial lets setRange pick one product's serial numbers between two
    // bounds.
    batch->setIndexFieldNames(QStringLiteral("Prod_Code;Serialno"));
    int marked = 0;
    for (lines->first(); !lines->eof(); lines->next()) {
        const auto from = serialNumber(*lines, "Serialno");
        const auto to = serialNumber(*lines, "ToSerialno");
        // Equivalent to a range length of at most MaxSerialRange, because *to - *from + 1 <=
        // MaxSerialRange.
        assert(from && to && *to - *from < MaxSerialRange); // checked before
        const QString product = text(*lines, "Prod_Code");
        const QVariant sold = lines->fieldByName(u"Inv_Date")->value();
        batch->setRange({product, *from}, {product, *to});
        // Each record in the range is marked sold with the line's Inv_Date, including records
        // already sold, so running it again rewrites the same values.
        for (batch->first(); !batch->eof(); batch->next()) {
            batch->edit();
            batch->fieldByName(u"Status")->setValue(QStringLiteral("S"));
            batch->fieldByName(u"Date_Sold")->setValue(sold);
            batch->post();
            ++marked;
        }
    }
    return marked;
}

int resyncStock(const DataFiles &files, const QDate &today)
{
    auto lines = openTable(files, QStringLiteral("LItems"));
    auto items = openTable(files, QStringLiteral("RvItems"));
    const TableEntry *adj = files.find(QStringLiteral("RvNextAdj"));
    const TableEntry *lineNo = files.find(QStringLiteral("RvLineno"));
    // When both counter tables are missing, the error names RvNextAdj.
    if (!adj || !lineNo)
        throw db::Error(adj ? QStringLiteral("RvLineno") : QStringLiteral("RvNextAdj"),
            QStringLiteral("Table not found in %1").arg(files.folder()));
    int written = 0;
    lines->first();
    // The outer loop advances only through the inner loop, which always takes at least the current
    // row because that row matches its own product.
    while (!lines->eof()) {
        const QString product = text(*lines, "Prod_Code");
        const QString whouse = text(*lines, "Whouse");
        int quantity = 0;
        // Counts consecutive rows of one product; the warehouse comes from the run's first row.
        // For rows A, A, B, A this writes three lines: A with 2, B with 1, A with 1.
        for (; !lines->eof() && text(*lines, "Prod_Code") == product; lines->next())
            ++quantity;
        // Both counters are drawn once per written line, so each adjustment gets its own number.
        const QString invNo = QString::number(adj->connection->nextCounter(adj->name, "NewKey"));
        const qint64 line = lineNo->connection->nextCounter(lineNo->name, "NewAdj");
        items->append();
        items->fieldByName(u"Transtype")->setValue(QStringLiteral("ADJ"));
        items->fieldByName(u"Inv_No")->setValue(invNo);
        items->fieldByName(u"Lineno")->setValue(line);
        items->fieldByName(u"Prod_Code")->setValue(product);
        items->fieldByName(u"Whouse")->setValue(whouse);
        items->fieldByName(u"CUSTNO")->setValue(QStringLiteral("CASH01"));
        items->fieldByName(u"VSP")->setValue(QStringLiteral("A"));
        items->fieldByName(u"Inv_Date")->setValue(today);
        items->fieldByName(u"Quantity")->setValue(quantity);
        // Every money field is zero, so the adjustment changes only quantity, not any value.
        for (const char *zero : {"Disc", "Vat", "Service", "Levy", "Cost_Price"})
            items->fieldByName(QString::fromLatin1(zero))->setValue(0);
        items->fieldByName(u"Comments")
            ->setValue(QStringLiteral("Stock Adjustment ADJ. No.") + invNo);
        items->post();
        ++written;
    }
    return written;
}

} // namespace fix
