#include "backoffice/TransferExchange.h"

#include "backoffice/ExchangeRows.h"
#include "backoffice/ShiftExchange.h"
#include "backoffice/TransferFile.h"
#include "data/Data.h"
#include "data/PostingHelpers.h"
#include "data/VarGlobal.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <utility>

using posting::put;
using posting::run;
using posting::text;

namespace exchange {

namespace {

qint64 serialOf(double value)
{
    return std::llround(value);
}

QString textOf(const QVariantMap &row, const char *field)
{
    return row.value(QLatin1String(field)).toString().trimmed();
}

// A transfer as the receiving branch knows it: the warehouse that sent it (empty in a file
// written before files named it), its number and its date. Branches number their transfers each
// on their own, so the number alone names none.
struct TransferId
{
    QString sender, number;
    QDate date;
    bool operator==(const TransferId &) const = default;
};

TransferId transferOf(const QVariantMap &row)
{
    return {textOf(row, "WHOUSE2"), textOf(row, "INV_NO"),
        row.value(QStringLiteral("INV_DATE")).toDate()};
}

// Whether the product is serialised in any warehouse, as its posting asks.
bool serialisedProduct(const QString &prodCode)
{
    db::Query q(&dmRivex->dbRivex);
    q.setSql(QStringLiteral(
        "Select Count(*) From RvStocks Where PROD_CODE = :mprod And Serialised = :myes"));
    q.setParam(QStringLiteral("mprod"), prodCode);
    q.setParam(QStringLiteral("myes"), true);
    q.open();
    return q.fields().front()->asInteger() > 0;
}

// Why the rows of a transfer file cannot go into the document being entered, empty when they
// can: a transfer is received once, so a file whose transfer is among the lines of any document
// of this type (this one, one being entered, one posted) is refused; so is a serial number
// already captured, or a unit already on hand in any warehouse.
QString alreadyTaken(
    const QString &type, const QString &name, const std::vector<QVariantMap> &rows)
{
    TdmRivex &rv = *dmRivex;
    std::vector<TransferId> transfers;
    for (const QVariantMap &row : rows)
        if (const TransferId id = transferOf(row);
            std::find(transfers.cbegin(), transfers.cend(), id) == transfers.cend())
            transfers.push_back(id);
    const qint64 current = rv.taLocal.fieldByName(u"LINENO")->asInteger();
    for (const TransferId &id : transfers) {
        // The received lines keep the transfer's number, its date and (in SERIALNO, which a
        // stock note's line does not otherwise use) the warehouse that sent it.
        db::Query received(&rv.dbRivex);
        received.setSql(
            QStringLiteral("Select o.LINENO, o.INV_DATE, o.SERIALNO, l.TRANSNO From RvOrders o\n"
                           "Left Join RvLocal l On l.LINENO = o.LINENO And l.TRANSTYPE = "
                           "o.TRANSTYPE\n"
                           "Where o.TRANSTYPE = :mtype And o.ORDER_NO = :mno"));
        received.setParam(QStringLiteral("mtype"), type);
        received.setParam(QStringLiteral("mno"), id.number);
        received.open();
        for (received.first(); !received.eof(); received.next()) {
            const QString sender = received.fieldByName(u"SERIALNO")->asString().trimmed();
            if (received.fieldByName(u"INV_DATE")->asDate() != id.date
                || (!sender.isEmpty() && !id.sender.isEmpty() && sender != id.sender))
                continue;
            if (received.fieldByName(u"LINENO")->asInteger() == current)
                return QStringLiteral("File [%1] is already in this document !!!").arg(name);
            return QStringLiteral("File [%1] was received before: %2 %3 !!!")
                .arg(name, type, received.fieldByName(u"TRANSNO")->asString().trimmed());
        }
        // A saved document whose working lines are gone still has its posted lines, which keep
        // the transfer's number (not its sender or date: any such line refuses the file).
        db::Query posted(&rv.dbRivex);
        posted.setSql(QStringLiteral(
            "Select l.TRANSNO From Rvitems i\n"
            "Left Join RvLocal l On l.LINENO = i.LINENO And l.TRANSTYPE = i.TRANSTYPE\n"
            "Where i.TRANSTYPE = :mtype And i.ORDER_NO = :mno And Not Exists (Select 1 From "
            "RvOrders o\nWhere o.LINENO = i.LINENO And o.TRANSTYPE = i.TRANSTYPE And o.ORDER_NO "
            "= i.ORDER_NO)"));
        posted.setParam(QStringLiteral("mtype"), type);
        posted.setParam(QStringLiteral("mno"), id.number);
        posted.open();
        if (!posted.isEmpty())
            return QStringLiteral("File [%1] was received before: %2 %3 !!!")
                .arg(name, type, posted.fieldByName(u"TRANSNO")->asString().trimmed());
    }
    for (const QVariantMap &row : rows) {
        double from = 0, to = 0;
        readNumber(row.value(QStringLiteral("SERIALNO")), from);
        readNumber(row.value(QStringLiteral("TOSERIALNO")), to);
        if (from <= 0 || to <= 0)
            continue;
        if (!serialisedProduct(textOf(row, "PROD_CODE")))
            return QStringLiteral("File [%1]: %2 is not serialised; its serial numbers are not "
                                  "taken !!!")
                .arg(name, textOf(row, "PROD_CODE"));
        // The units of this line's product and range, as one query of the tables asks.
        const auto unitsOfRange = [&](db::Query &query, const QString &sql) {
            query.setSql(sql);
            query.setParam(QStringLiteral("mprod"), textOf(row, "PROD_CODE"));
            query.setParam(QStringLiteral("mfrom"), from);
            query.setParam(QStringLiteral("mto"), to);
            query.open();
        };
        db::Query captured(&rv.dbRivex);
        unitsOfRange(captured,
            QStringLiteral("Select Min(Serialno) From RvSerialno\n"
                           "Where Prod_Code = :mprod And Serialno Between :mfrom And :mto"));
        if (const QVariant first = captured.fields().front()->value(); !first.isNull())
            return QStringLiteral("File [%1]: serial number %2 of %3 is already captured !!!")
                .arg(name, QString::number(first.toDouble(), 'f', 0), textOf(row, "PROD_CODE"));
        // A unit on hand here cannot come in a second time.
        db::Query onHand(&rv.dbRivex);
        unitsOfRange(onHand,
            QStringLiteral("Select Serialno, WHOUSE From RvBatch\n"
                           "Where Prod_Code = :mprod And Serialno Between :mfrom And :mto And "
                           "Status = 'A' Order by Serialno"));
        QStringList units;
        int count = 0;
        for (onHand.first(); !onHand.eof(); onHand.next())
            if (++count <= 10)
                units << QStringLiteral("%1 at %2")
                             .arg(QString::number(onHand.fields()[0]->asFloat(), 'f', 0),
                                 onHand.fields()[1]->asString().trimmed());
        if (count > 10)
            units << QStringLiteral("%1 more").arg(count - 10);
        if (!units.isEmpty())
            return QStringLiteral("File [%1]: serial numbers of %2 already on hand: %3 !!!")
                .arg(name, textOf(row, "PROD_CODE"), units.join(QStringLiteral(", ")));
    }
    return {};
}

// Why the file's rows cannot come into the document's warehouse, empty when they can: a transfer
// is received only where it was sent, so a file addressed to another warehouse is refused,
// naming both, and the document can be started again on the right one.
QString addressedElsewhere(
    const QString &warehouse, const QString &name, const std::vector<QVariantMap> &rows)
{
    const QString here = warehouse.trimmed();
    for (const QVariantMap &row : rows)
        if (const QString to = textOf(row, "WHOUSE"); to != here)
            return QStringLiteral("File [%1] is addressed to warehouse %2, not to %3 !!!")
                .arg(name, to,
                    here.isEmpty() ? QStringLiteral("a document without a warehouse")
                                   : QStringLiteral("warehouse ") + here);
    return {};
}

// The working lines of the file's rows and their pending captures, in one transaction.
void writeLines(const QString &type, db::Table &line, const std::vector<QVariantMap> &rows,
    const std::function<void(int done, int total)> &progress)
{
    TdmRivex &rv = *dmRivex;
    const auto numberOf = [](const QVariantMap &row, const char *field) {
        double value = 0;
        readNumber(row.value(QLatin1String(field)), value);
        return value;
    };
    const int total = int(rows.size());
    // Told in steps: a bar redrawn at each of many thousand lines would cost more than the lines.
    const int step = std::max(1, total / 100);
    int done = 0;
    rv.dbRivex.database().atomically([&] {
        for (const QVariantMap &row : rows) {
            const double from = numberOf(row, "SERIALNO"), to = numberOf(row, "TOSERIALNO");
            posting::writeRow(line, true, [&] {
                put(line, u"TRANSTYPE", type);
                put(line, u"ORDER_NO", textOf(row, "INV_NO"));
                put(line, u"SERIALNO", textOf(row, "WHOUSE2"));
                put(line, u"VSP", row.value(QStringLiteral("VSP")));
                put(line, u"INV_DATE", row.value(QStringLiteral("INV_DATE")));
                put(line, u"WHOUSE", textOf(row, "WHOUSE"));
                put(line, u"PROD_CODE", textOf(row, "PROD_CODE"));
                put(line, u"ITEM_MEMO", row.value(QStringLiteral("ITEM_MEMO")));
                put(line, u"FRSERIALNO", from);
                put(line, u"TOSERIALNO", to);
                put(line, u"CUSTNO", textOf(row, "CUSTNO"));
                put(line, u"QUANTITY", std::fabs(numberOf(row, "QUANTITY")));
                for (const char *f : {"UNIT_PRICE", "DISC", "VAT", "SERVICE"})
                    put(line, QString::fromLatin1(f), numberOf(row, f));
            });
            gSerialTo = 0;
            if (from > 0 && to > 0)
                for (qint64 n = serialOf(from); n <= serialOf(to); ++n)
                    run(rv.dbRivex,
                        QStringLiteral("Insert Into RvSerialno (Transtype, Prod_Code, Serialno,\n"
                                       "WHOUSE, TILLNO) Values (:mtype, :mprod, :mserial,\n"
                                       ":mwhouse, :mtill)"),
                        {type, textOf(row, "PROD_CODE"), double(n), textOf(row, "WHOUSE"),
                            dmRivex->Station.tillNo});
            if (progress && (++done % step == 0 || done == total))
                progress(done, total);
        }
    });
}

} // namespace

bool uploadTransfer(const db::DataSet &header, const QString &destination)
{
    TdmRivex &rv = *dmRivex;
    // The saved transfer's outgoing lines, in the order they were written.
    db::Query outgoing(&rv.dbRivex);
    outgoing.setSql(
        QStringLiteral("Select * From Rvitems Where LINENO = :mlineno And TRANSTYPE = :mtype\n"
                       "And WHOUSE2 = :mto Order by RECNO"));
    outgoing.setParam(QStringLiteral("mlineno"), header.fieldByName(u"LINENO")->value());
    outgoing.setParam(QStringLiteral("mtype"), text(header, u"TRANSTYPE"));
    outgoing.setParam(QStringLiteral("mto"), destination);
    outgoing.open();
    const QString base
        = transferBaseName(destination, text(header, u"TRANSTYPE"), text(header, u"TRANSNO"));
    QString path;
    try {
        path = writeTransferFile(rv.dbRivex.directory(), destination, base, outgoing);
    } catch (const db::Error &e) {
        ui::dialogs().showMessage(e.message());
        return false;
    }
    if (ui::dialogs().confirm(QStringLiteral("Have you Inserted a Formated Disk in Drive A ??"))
        && !copyToRemovable({{path, QFileInfo(path).fileName()}}))
        return false;
    ui::dialogs().showMessage(QStringLiteral("Upload of data to Disk Completed !!!"));
    return true;
}

void importTransfer(const QString &type, const QString &warehouse, db::Table &line,
    const std::function<void()> &startDocument,
    const std::function<void(int done, int total)> &progress)
{
    const auto typed = ui::dialogs().inputBox(
        QStringLiteral("File Selection "), QStringLiteral("Enter File to Read "));
    if (!typed)
        return;
    const QString name = typed->trimmed() + TransferExtension;
    if (!plainBaseName(*typed)) {
        ui::dialogs().showMessage(
            QStringLiteral("File [%1] is not a file name of ShiftFiles !!!").arg(name));
        return;
    }
    TdmRivex &rv = *dmRivex;
    const QString path = QDir(rv.dbRivex.directory()).filePath(ShiftFolder + u'/' + name);
    // Anything standing at the name reaches the file's own check, which says what it is.
    if (!QFileInfo::exists(path)) {
        ui::dialogs().showMessage(QStringLiteral("File [%1] does not exist !!!").arg(name));
        return;
    }
    const std::vector<QVariantMap> rows = readTransferFile(path);
    if (const QString elsewhere = addressedElsewhere(warehouse, name, rows);
        !elsewhere.isEmpty()) {
        ui::dialogs().showMessage(elsewhere);
        return;
    }
    startDocument();
    if (const QString taken = alreadyTaken(type, name, rows); !taken.isEmpty()) {
        ui::dialogs().showMessage(taken);
        return;
    }
    // The window's totals follow each stored line; summed at every line they would grow with
    // the square of the lines, so they are summed once, when the controls come back.
    {
        const db::ControlsOff quiet(line);
        const auto afterPost = std::exchange(line.afterPost, nullptr);
        const auto back = qScopeGuard([&] { line.afterPost = afterPost; });
        writeLines(type, line, rows, progress);
    }
    posting::refreshIfBrowsing(rv.taSerialno);
}

} // namespace exchange
