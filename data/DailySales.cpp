/*
 * Writes one day's sales document lines to a fixed-width, comma-separated file and mails that file
 * to the head office. ExportDailySales runs dmRivex->Query1 for the day and deletes any earlier
 * file of that day. It then appends one line per sales row through AppendSalesUploadLine, which
 * opens, appends and flushes the file for each line. SalesUploadFile gives the path and also
 * records the bare file name in gUploadFileName. Any failure to replace or write the file throws
 * db::Error.
 */
#include "data/DailySales.h"

#include "data/Data.h"
#include "data/VarGlobal.h"
#include "platform/db/Error.h"
#include "platform/devices/Mail.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The document types whose lines are sales: everything the sales header table holds.
const QStringList salesTypes = {QStringLiteral("CSL"), QStringLiteral("INV"),
    QStringLiteral("CRN"), QStringLiteral("RCT"), QStringLiteral("JRN"), QStringLiteral("DNO")};

// Fifteen significant digits with no trailing zeros: 12.5 gives "12.5" and 0.1 gives "0.1".
QString number(double v)
{
    return QString::number(v, 'g', 15);
}

} // namespace

QString SalesUploadFile(const QDate &day)
{
    // Side effect: the global gUploadFileName keeps the bare file name, without its folder or the
    // "SC" prefix.
    gUploadFileName = day.toString(QStringLiteral("ddMMyyyy")) + QStringLiteral(".csv");
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Uploads/SC")
        + gUploadFileName;
}

void AppendSalesUploadLine(const QDate &day, const QStringList &t)
{
    Q_ASSERT(t.size() == 15);
    // Pads each text on the right to its width. leftJustified does not cut longer texts, so a
    // longer text widens its column.
    auto left
        = [&](int i, int width) { return t.value(i).leftJustified(width, QLatin1Char(' ')); };
    // Zero-based, texts 8 to 9, 9 to 10, 11 to 12 and 12 to 13 are split by a bare comma; the
    // others by a comma and a space. The last text, the customer name, is right-aligned in 30.
    const QString line = left(0, 3) + ", " + left(1, 10) + ", " + left(2, 10) + ", " + left(3, 10)
        + ", " + left(4, 4) + ", " + left(5, 15) + ", " + left(6, 10) + ", " + left(7, 10) + ", "
        + left(8, 10) + "," + left(9, 10) + "," + left(10, 15) + ", " + left(11, 15) + ","
        + left(12, 20) + "," + left(13, 20) + ", "
        + t.value(14).rightJustified(30, QLatin1Char(' '));
    const QString name = SalesUploadFile(day);
    QDir().mkpath(QFileInfo(name).absolutePath()); // a new installation has no folder yet
    QFile file(name);
    // The file is opened in append mode for every line and flushed before returning. An open,
    // write or flush failure throws with the path and the file's error text.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)
        || file.write((line + QStringLiteral("\r\n")).toUtf8()) < 0 || !file.flush())
        throw db::Error(QStringLiteral("Cannot write %1: %2").arg(name, file.errorString()));
}

void SendOutlookMail(
    const QString &mailTo, const QString &subject, const QString &body, const QString &attachment)
{
    devices::mailer().send({mailTo, subject, body, attachment});
}

void ExportDailySales(const QDate &day)
{
    db::Query &q = dmRivex->Query1;
    q.close();
    q.setParam(QStringLiteral("mfrom"), day);
    q.open();
    const QString file = SalesUploadFile(day);
    // Removing the old file first makes the appends below rebuild it, so a second export of the
    // same day does not repeat lines.
    if (QFile::exists(file) && !QFile::remove(file))
        throw db::Error(QStringLiteral("Cannot replace %1").arg(file));
    for (q.first(); !q.eof(); q.next()) {
        auto text
            = [&](const char *f) { return q.fieldByName(QString::fromLatin1(f))->asString(); };
        auto value
            = [&](const char *f) { return q.fieldByName(QString::fromLatin1(f))->asFloat(); };
        if (!salesTypes.contains(text("TRANSTYPE").trimmed().toUpper()))
            continue;
        const double price = value("UNIT_PRICE");
        // The twelfth text is the price divided by VAT plus 100. A price of 116 with VAT 16 gives
        // 1, and a VAT of -100 gives 0 instead of dividing by zero.
        AppendSalesUploadLine(day,
            {text("TRANSTYPE"), text("Transno"),
                QString::number(q.fieldByName(u"LINENO")->asInteger()),
                q.fieldByName(u"INV_DATE")->asDate().toString(QStringLiteral("dd/MM/yyyy")),
                text("WHOUSE"), text("PROD_CODE"), text("CUSTNO"), number(value("QUANTITY")),
                number(value("DISC")), number(value("VAT")), number(price),
                number(value("VAT") + 100 == 0 ? 0 : price / (value("VAT") + 100)),
                number(value("SERIALNO")), number(value("TOSERIALNO")),
                text("Custname").trimmed()});
    }
    q.close();
    // The mail goes to the station's sales address, with the branch in its subject and the day's
    // file attached.
    const StationSettings &station = dmRivex->Station;
    SendOutlookMail(station.salesMailTo,
        QStringLiteral("Daily Branch Transactions - ") + station.header.branch,
        QStringLiteral("Daily Transactions in Branch"), file);
}
