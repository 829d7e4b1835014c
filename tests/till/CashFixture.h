#pragma once

#include "data/TextWriter.h"
#include "data/VarGlobal.h"
#include "platform/db/Table.h"
#include "platform/devices/Ports.h"
#include "pos/PrintDlg.h"
#include "pos/pnCashDrop.h"

#include "pos/KeypadBase.h"
#include "pos/PosFixture.h"
#include "support/GlobalWindows.h"
#include "support/StationRow.h"

#include <QFile>
#include <QLabel>

namespace test {

// A till for the cash-control tests: the till world of PosFixture with its station and company
// rows as the setup windows save them (shift 7, till "02", warehouse "0001", the company's and
// the station's receipt lines, 2 feed lines after a print-out), the ports LPT1, LPT2 and COM1
// mapped to files of a ports folder, and the alert and print question windows. PRNTYPE "0":
// print-outs go to files of the working directory.
class CashFixture : public PosFixture
{
protected:
    void SetUp() override
    {
        PosFixture::SetUp();
        portsDir = tmp.path() + "/ports";
        QDir().mkpath(portsDir);
        QFile config(tmp.path() + "/config/vendra/client.ini");
        ASSERT_TRUE(config.open(QIODevice::Append));
        config.write(QStringLiteral("\n[Ports]\nLPT1=%1\nLPT2=%2\nCOM1=%3\n")
                         .arg(portFile("LPT1"), portFile("LPT2"), portFile("COM1"))
                         .toUtf8());
        config.close();

        setStation({{"PRNTYPE", "0"}, {"PRNPORT", "LPT1"}, {"PRNSIZE", 40}, {"DRAWTYPE", "0"},
            {"DRAWCODE", "0"}, {"BRANCH", "01"}, {"SYS_NAME", "Front Counter"},
            {"SYS_TEL", "0722 000 111"}, {"STACK", 2}});
        test::setCompanyValues(*dmRivex,
            {{"COMPANY", "  Test Stores Ltd "}, {"ADDRESS1", "P.O. Box 100 "},
                {"ADDRESS2", " Nairobi"}, {"TELEPHONE", "020 555 100 "}, {"FAX", "020 555 101"},
                {"EMAIL", "info@teststores.example "}, {"PINNO", "P051234567X"},
                {"VATNO", "0123456V"}});
        test::setShift(*dmRivex, 7);
        test::setTill(*dmRivex, "02");
        test::setWarehouse(*dmRivex, "0001");
        test::setCashier(*dmRivex, "MARY");
        gCurrencyCode = "LOC";
        test::setRounding(*dmRivex, false);
        gTenderEntry = false;

        windows.make(fmpnDropCash);
        windows.make(fmPrintDlg);
    }
    void TearDown() override
    {
        windows.dropAll();
        gPortFile.reset();
        gCurrencyCode.clear();
        gTenderEntry = false;
        gPayIn = false;
        gPayoutAmount = 0;
        PosFixture::TearDown();
    }

    // Sets fields of the station row.
    static void setStation(const QVariantMap &values)
    {
        db::Table &s = dmRivex->taLastno;
        s.first();
        s.edit();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            s.fieldByName(it.key())->setValue(it.value());
        s.post();
    }

    // Writes one row straight into a table, past the data module's events.
    static void insertRow(const QString &table, const QVariantMap &values)
    {
        db::Table t(&dmRivex->dbRivex, table);
        t.open();
        t.append();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            t.fieldByName(it.key())->setValue(it.value());
        t.post();
    }

    // A shift row with every takings field 0 but those given.
    static void shiftRow(
        qint32 shift, const QString &cashier, const QString &till, const QVariantMap &values = {})
    {
        QVariantMap row {{"Shiftno", shift}, {"Cashier", cashier}, {"Till", till}};
        for (const char *column : {"Cash", "Void", "Payout", "Drop", "Amount"})
            for (int n = 1; n <= 10; ++n)
                row.insert(QLatin1String(column) + QString::number(n), 0);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            row.insert(it.key(), it.value());
        insertRow("RvShifts", row);
    }

    // One value of the shift row of (shift, cashier, till), read afresh.
    static double shiftValue(
        qint32 shift, const QString &cashier, const QString &till, const QString &field)
    {
        db::Table t(&dmRivex->dbRivex, "RvShifts");
        t.open();
        if (!t.locate("Shiftno;Cashier;Till", {shift, cashier, till}))
            return -1;
        return t.fieldByName(field)->asFloat();
    }

    static int rowCount(const QString &table)
    {
        db::Table t(&dmRivex->dbRivex, table);
        t.open();
        return t.recordCount();
    }

    QString portFile(const QString &name) const { return portsDir + '/' + name + ".txt"; }

    // What a file holds, or "<none>" when nothing created it.
    static QByteArray fileBytes(const QString &path)
    {
        QFile f(path);
        if (!f.exists())
            return "<none>";
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    // A file of the working directory.
    QByteArray workFile(const QString &name) const
    {
        return fileBytes(tmp.path() + "/station/" + name);
    }

    // The lines as a print-out's bytes: Latin-1, each ended by CR LF.
    static QByteArray bytesOf(const QStringList &lines)
    {
        QByteArray out;
        for (const QString &l : lines)
            out += l.toLatin1() + "\r\n";
        return out;
    }

    QString portsDir;
    GlobalWindows windows; // dropped by TearDown
};

} // namespace test
