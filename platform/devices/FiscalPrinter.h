#pragma once

// The fiscal printer as the till drives it: the calls of its driver, declared in the driver's
// own order. Each call returns the driver's 16-bit result, which the till does not examine;
// the values passed by reference are the driver's to change. A call that fails raises db::Error
// with the driver's reason, and the caller makes no further call.
//
// The default driver keeps an electronic journal: one line per call, appended to the file
// "FiscalJournal.txt" of the working directory; a journal that cannot be written fails the call.

#include <QString>
#include <QtGlobal>

namespace devices {

class FiscalPrinter
{
public:
    virtual ~FiscalPrinter() = default;

    virtual void FiscalOpenPort(
        qint32 port, qint32 baud, quint8 parity, quint8 stopBits, quint8 dataBits)
        = 0;
    virtual qint16 FiscalOpenReceipt(
        qint32 kind, const QString &operatorCode, qint32 copies, qint32 &s5, qint32 &s6)
        = 0;
    virtual qint16 FiscalPrintText(const QString &line) = 0;
    virtual qint16 FiscalPayment(
        qint32 a, qint32 b, quint8 letter, double amount, quint8 &flag, qint64 &s1)
        = 0;
    virtual qint16 FiscalCloseReceipt(qint32 &s5, qint32 &s6) = 0;
    virtual qint16 FiscalSellItem(const QString &code, const QString &name, quint8 kind,
        double unitPrice, double quantity, double vatPercent)
        = 0;
    virtual qint16 FiscalSubtotal(qint32 a, qint32 b, double zero, double &total, double &netA,
        double &netB, double &netC, double &netD, double &netE)
        = 0;
    virtual qint16 FiscalAfterItems(qint32 a, quint8 b) = 0;
    virtual qint16 FiscalGetStatus(
        qint64 &s1, qint64 &s2, qint64 &s3, qint64 &s4, qint32 &s5, qint32 &s6)
        = 0;
};

// A driver that writes each call as one line: its name and its arguments, separated by "|".
// Texts are given as they are, bytes and whole numbers in decimal, amounts with up to 15
// significant digits.
class FiscalCallLog : public FiscalPrinter
{
public:
    void FiscalOpenPort(
        qint32 port, qint32 baud, quint8 parity, quint8 stopBits, quint8 dataBits) override;
    qint16 FiscalOpenReceipt(
        qint32 kind, const QString &operatorCode, qint32 copies, qint32 &s5, qint32 &s6) override;
    qint16 FiscalPrintText(const QString &line) override;
    qint16 FiscalPayment(
        qint32 a, qint32 b, quint8 letter, double amount, quint8 &flag, qint64 &s1) override;
    qint16 FiscalCloseReceipt(qint32 &s5, qint32 &s6) override;
    qint16 FiscalSellItem(const QString &code, const QString &name, quint8 kind, double unitPrice,
        double quantity, double vatPercent) override;
    qint16 FiscalSubtotal(qint32 a, qint32 b, double zero, double &total, double &netA,
        double &netB, double &netC, double &netD, double &netE) override;
    qint16 FiscalAfterItems(qint32 a, quint8 b) override;
    qint16 FiscalGetStatus(
        qint64 &s1, qint64 &s2, qint64 &s3, qint64 &s4, qint32 &s5, qint32 &s6) override;

    static QString amount(double value);

protected:
    // Takes one call's line; raises db::Error when the call fails.
    virtual void record(const QString &line) = 0;
};

// The electronic journal of the default driver.
class FiscalJournal : public FiscalCallLog
{
public:
    static QString fileName() { return QStringLiteral("FiscalJournal.txt"); }

protected:
    void record(const QString &line) override;
};

// The driver the till uses: the journal, unless another was installed (a test's).
FiscalPrinter &fiscalPrinter();
// Installs a driver; null puts the journal back. The caller keeps ownership.
void setFiscalPrinter(FiscalPrinter *driver);

} // namespace devices
