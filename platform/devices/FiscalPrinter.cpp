/*
 * Turns each fiscal printer call into one text line and routes the till's calls either to an
 * installed driver or to the built-in journal. FiscalCallLog's methods format the call's name and
 * arguments with join, n and amount, then hand the line to record. FiscalJournal's record appends
 * that line to its file and raises db::Error when it cannot. Every logging call returns 0 and
 * leaves its reference arguments unchanged.
 */
#include "platform/devices/FiscalPrinter.h"

#include "platform/db/Error.h"

#include <QFile>
#include <QStringList>

namespace devices {

namespace {

// The driver set by setFiscalPrinter, which this file does not own; while it is null,
// fiscalPrinter falls back to the journal.
FiscalPrinter *installed = nullptr;

QString join(std::initializer_list<QString> parts)
{
    // For example, the parts "FiscalPrintText" and "Total" become "FiscalPrintText|Total".
    return QStringList(parts).join(u'|');
}

QString n(qint64 v)
{
    return QString::number(v);
}

} // namespace

QString FiscalCallLog::amount(double value)
{
    // Formats in 'g' with 15 significant digits: 12.5 gives "12.5", 0.1 gives "0.1" and 1e20 gives
    // "1e+20".
    return QString::number(value, 'g', 15);
}

void FiscalCallLog::FiscalOpenPort(
    qint32 port, qint32 baud, quint8 parity, quint8 stopBits, quint8 dataBits)
{
    record(join({QStringLiteral("FiscalOpenPort"), n(port), n(baud), n(parity), n(stopBits),
        n(dataBits)}));
}

qint16 FiscalCallLog::FiscalOpenReceipt(
    qint32 kind, const QString &operatorCode, qint32 copies, qint32 &s5, qint32 &s6)
{
    record(join(
        {QStringLiteral("FiscalOpenReceipt"), n(kind), operatorCode, n(copies), n(s5), n(s6)}));
    return 0;
}

qint16 FiscalCallLog::FiscalPrintText(const QString &line)
{
    record(join({QStringLiteral("FiscalPrintText"), line}));
    return 0;
}

qint16 FiscalCallLog::FiscalPayment(
    qint32 a, qint32 b, quint8 letter, double value, quint8 &flag, qint64 &s1)
{
    record(join(
        {QStringLiteral("FiscalPayment"), n(a), n(b), n(letter), amount(value), n(flag), n(s1)}));
    return 0;
}

qint16 FiscalCallLog::FiscalCloseReceipt(qint32 &s5, qint32 &s6)
{
    record(join({QStringLiteral("FiscalCloseReceipt"), n(s5), n(s6)}));
    return 0;
}

qint16 FiscalCallLog::FiscalSellItem(const QString &code, const QString &name, quint8 kind,
    double unitPrice, double quantity, double vatPercent)
{
    record(join({QStringLiteral("FiscalSellItem"), code, name, n(kind), amount(unitPrice),
        amount(quantity), amount(vatPercent)}));
    return 0;
}

qint16 FiscalCallLog::FiscalSubtotal(qint32 a, qint32 b, double zero, double &total, double &netA,
    double &netB, double &netC, double &netD, double &netE)
{
    record(join({QStringLiteral("FiscalSubtotal"), n(a), n(b), amount(zero), amount(total),
        amount(netA), amount(netB), amount(netC), amount(netD), amount(netE)}));
    return 0;
}

qint16 FiscalCallLog::FiscalAfterItems(qint32 a, quint8 b)
{
    record(join({QStringLiteral("FiscalAfterItems"), n(a), n(b)}));
    return 0;
}

qint16 FiscalCallLog::FiscalGetStatus(
    qint64 &s1, qint64 &s2, qint64 &s3, qint64 &s4, qint32 &s5, qint32 &s6)
{
    record(join({QStringLiteral("FiscalGetStatus"), n(s1), n(s2), n(s3), n(s4), n(s5), n(s6)}));
    return 0;
}

void FiscalJournal::record(const QString &line)
{
    QFile f(fileName());
    // The file is opened in append mode for each line and flushed before the call returns, so an
    // open, write or flush failure is raised by the very call that caused it.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)
        || f.write((line + QStringLiteral("\r\n")).toUtf8()) < 0 || !f.flush())
        throw db::Error(QStringLiteral("Fiscal printer: the journal %1 cannot be written: %2")
                            .arg(fileName(), f.errorString()));
}

FiscalPrinter &fiscalPrinter()
{
    // Created on first use and kept for the life of the program, so the fallback reference stays
    // valid.
    static FiscalJournal journal;
    return installed ? *installed : journal;
}

void setFiscalPrinter(FiscalPrinter *driver)
{
    installed = driver;
}

} // namespace devices
