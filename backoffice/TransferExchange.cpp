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

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cmath>

using posting::put;
using posting::run;
using posting::text;

namespace exchange {

namespace {

qint64 serialOf(double value)
{
    return std::llround(value);
}

// Why the rows of a transfer file cannot go into the document being entered, empty when they
// can: a transfer is received once, so a file whose transfer is among the document's lines or
// the posted lines of this type is refused, and so is a serial number already captured.
QString alreadyTaken(
    const QString &type, const QString &name, const std::vector<QVariantMap> &rows)
{
    TdmRivex &rv = *dmRivex;
    const auto textOf = [](const QVariantMap &row, const char *field) {
        return row.value(QLatin1String(field)).toString().trimmed();
    };
    // The sending transfers' numbers, each with the products the file brings of it.
    QHash<QString, QSet<QString>> transfers;
    for (const QVariantMap &row : rows)
        if (const QString number = textOf(row, "INV_NO"); !number.isEmpty())
            transfers[number].insert(textOf(row, "PROD_CODE"));
    for (auto it = transfers.cbegin(); it != transfers.cend(); ++it) {
        db::Query working(&rv.dbRivex);
        working.setSql(QStringLiteral("Select Count(*) From RvOrders Where LINENO = :mlineno\n"
                                      "And TRANSTYPE = :mtype And ORDER_NO = :mno"));
        working.setParam(QStringLiteral("mlineno"), rv.taLocal.fieldByName(u"LINENO")->value());
        working.setParam(QStringLiteral("mtype"), type);
        working.setParam(QStringLiteral("mno"), it.key());
        working.open();
        if (working.fields().front()->asInteger() > 0)
            return QStringLiteral("File [%1] is already in this document !!!").arg(name);
        db::Query posted(&rv.dbRivex);
        posted.setSql(QStringLiteral("Select INV_NO, PROD_CODE From Rvitems\n"
                                     "Where TRANSTYPE = :mtype And ORDER_NO = :mno"));
        posted.setParam(QStringLiteral("mtype"), type);
        posted.setParam(QStringLiteral("mno"), it.key());
        posted.open();
        for (posted.first(); !posted.eof(); posted.next())
            if (it.value().contains(posted.fieldByName(u"PROD_CODE")->asString().trimmed()))
                return QStringLiteral("File [%1] was received before: %2 %3 !!!")
                    .arg(name, type, posted.fieldByName(u"INV_NO")->asString().trimmed());
    }
    for (const QVariantMap &row : rows) {
        double from = 0, to = 0;
        readNumber(row.value(QStringLiteral("SERIALNO")), from);
        readNumber(row.value(QStringLiteral("TOSERIALNO")), to);
        if (from <= 0 || to <= 0)
            continue;
        db::Query captured(&rv.dbRivex);
        captured.setSql(QStringLiteral("Select Min(Serialno) From RvSerialno\n"
                                       "Where Prod_Code = :mprod And Serialno Between :mfrom And "
                                       ":mto"));
        captured.setParam(QStringLiteral("mprod"), textOf(row, "PROD_CODE"));
        captured.setParam(QStringLiteral("mfrom"), from);
        captured.setParam(QStringLiteral("mto"), to);
        captured.open();
        if (const QVariant first = captured.fields().front()->value(); !first.isNull())
            return QStringLiteral("File [%1]: serial number %2 of %3 is already captured !!!")
                .arg(name, QString::number(first.toDouble(), 'f', 0), textOf(row, "PROD_CODE"));
    }
    return {};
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

void importTransfer(
    const QString &type, db::Table &line, const std::function<void()> &startDocument)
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
    if (!QFileInfo(path).isFile()) {
        ui::dialogs().showMessage(QStringLiteral("File [%1] does not exist !!!").arg(name));
        return;
    }
    const std::vector<QVariantMap> rows = readTransferFile(path);
    startDocument();
    if (const QString taken = alreadyTaken(type, name, rows); !taken.isEmpty()) {
        ui::dialogs().showMessage(taken);
        return;
    }
    const auto numberOf = [](const QVariantMap &row, const char *field) {
        double value = 0;
        readNumber(row.value(QLatin1String(field)), value);
        return value;
    };
    const auto textOf = [](const QVariantMap &row, const char *field) {
        return row.value(QLatin1String(field)).toString().trimmed();
    };
    rv.dbRivex.database().atomically([&] {
        for (const QVariantMap &row : rows) {
            const double from = numberOf(row, "SERIALNO"), to = numberOf(row, "TOSERIALNO");
            posting::writeRow(line, true, [&] {
                put(line, u"TRANSTYPE", type);
                put(line, u"ORDER_NO", textOf(row, "INV_NO"));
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
        }
    });
    posting::refreshIfBrowsing(rv.taSerialno);
}

} // namespace exchange
