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

void importTransfer(db::Table &line, const std::function<void()> &startDocument)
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
                put(line, u"TRANSTYPE", gTransType);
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
                        {gTransType, textOf(row, "PROD_CODE"), double(n), textOf(row, "WHOUSE"),
                            gTillNo});
        }
    });
    posting::refreshIfBrowsing(rv.taSerialno);
}

} // namespace exchange
