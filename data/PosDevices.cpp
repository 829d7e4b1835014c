#include "data/PosDevices.h"

#include "data/Data.h"
#include "data/LineValues.h"
#include "data/VarGlobal.h"
#include "platform/db/Error.h"
#include "platform/devices/Ports.h"
#include "platform/ui/DbFormat.h"

#include <QDateTime>
#include <QStringList>

namespace {

// The main data module, whose rows the routines read.
TdmRivex &module()
{
    if (!dmRivex)
        throw db::Error(QStringLiteral("The main data module is not open"));
    return *dmRivex;
}

// Without a data module (at exit) no display is open or opened.
bool poleFitted()
{
    return dmRivex && dmRivex->Station.printing.poleDisplay;
}

const StationPrinting &devicesOf()
{
    return module().Station.printing;
}

double valueOf(const db::DataSet &ds, const char16_t *field)
{
    return ds.fieldByName(field)->asFloat();
}

// The first character of a device setting read as a whole number. A station that never set it
// has no such device (0); any character but a digit is a setting error, never taken as 0.
int firstDigit(const QString &setting)
{
    const QString first = setting.left(1);
    if (first.isEmpty())
        return 0;
    if (first[0] < u'0' || first[0] > u'9')
        throw db::Error(QStringLiteral("'%1' is not a valid integer value").arg(first));
    return first[0].digitValue();
}

// Two decimals with thousands separators, at least `width` characters: right-aligned for a
// positive width, left-aligned for a negative one; a longer number is never cut.
QString money(double value, int width)
{
    const QString text = ui::formatFloat(value, QStringLiteral("#,##0.00"));
    return width < 0 ? text.leftJustified(-width) : text.rightJustified(width);
}

void writeLines(devices::TextPort &port, const QStringList &lines)
{
    for (const QString &line : lines)
        port.writeLine(line);
}

// Writes the lines to the open display. A failure drops the stream, so that gPoleFile is set
// only while the display can be written; the next sale opens it afresh.
void writeToPole(const QStringList &lines)
{
    if (!gPoleFile)
        throw db::Error(QStringLiteral("The pole display is not open"));
    try {
        writeLines(*gPoleFile, lines);
    } catch (...) {
        gPoleFile.reset();
        throw;
    }
}

// One command on the receipt printer's port: opened (created, truncated), written and closed.
void writeToPort(const QString &portName, const QStringList &lines)
{
    gPortFile = std::make_unique<devices::TextPort>(portName);
    try {
        writeLines(*gPortFile, lines);
        gPortFile->close();
    } catch (...) {
        gPortFile.reset();
        throw;
    }
    gPortFile.reset();
}

// The message of a display mode; mode 2 reads `line`.
QStringList poleMessage(const db::DataSet &line)
{
    switch (gDisplayMode) {
    case 1: {
        const QString name = module().taStocks.fieldByName(u"PROD_NAME")->asString().trimmed();
        return {name.leftJustified(20, u' ', true)};
    }
    case 2: {
        const data::LineInputs in {valueOf(line, u"QUANTITY"), valueOf(line, u"UNIT_PRICE"),
            valueOf(line, u"DISC"), valueOf(line, u"VAT"), valueOf(line, u"LEVY")};
        const double total = data::lineValues(
            in, data::roundsToCashStep(gCurrencyCode, module().Station.roundsCash))
                                 .total;
        // A line of quantity 0 shows its unit value as 0 rather than dividing by 0.
        const double each = in.quantity == 0 ? 0 : total / in.quantity;
        return {money(in.quantity, -10) + QStringLiteral(" @") + money(each, -10)};
    }
    case 3:
        return {
            QStringLiteral("Total Due : ") + money(valueOf(module().taSales, u"TRANSNET"), 10)};
    case 4: {
        const db::Table &sale = module().taSales;
        const double paid = valueOf(sale, u"AMOUNTPAID");
        const double net = valueOf(sale, u"TRANSNET");
        return {QStringLiteral("Amount Tendered : ") + money(paid, 10),
            QStringLiteral("Change Due : ") + money(paid - net, 15)};
    }
    default:
        return {};
    }
}

} // namespace

void OpenPoleDisplay()
{
    if (!poleFitted())
        return;
    const QString portName = QStringLiteral("COM") + devicesOf().polePort.trimmed();
    gPoleFile.reset();
    gPoleFile = std::make_unique<devices::TextPort>(portName);
    const QString now
        = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    writeToPole({QStringLiteral("*** ") + now + QStringLiteral(" ***"),
        QStringLiteral("*** Till Open ***")});
}

void ShowPoleDisplayLine()
{
    if (!poleFitted() || !gPoleFile)
        return;
    ShowPoleDisplayLine(module().taItems);
}

void ShowPoleDisplayLine(const db::DataSet &line)
{
    // A closed display (after a refused exit, or with a sale left from an earlier run) shows
    // nothing until the next sale opens it; the till sells on regardless.
    if (!poleFitted() || !gPoleFile)
        return;
    const QStringList lines = poleMessage(line);
    if (!lines.isEmpty())
        writeToPole(lines);
}

void ClosePoleDisplay()
{
    // Closing what is not open is harmless, so that the exit is never blocked by a display
    // that failed to open.
    if (!poleFitted() || !gPoleFile)
        return;
    QStringList lines;
    if (gDisplayMode == 5)
        lines << QStringLiteral("*** Till Closed *** ")
              << QStringLiteral("*** Try next Till Please ***");
    lines << QStringLiteral("\f");
    writeToPole(lines);
    std::unique_ptr<devices::TextPort> port = std::move(gPoleFile);
    port->close();
}

void OpenCashDrawer()
{
    const int drawType = firstDigit(devicesOf().drawerType);
    if (drawType <= 0)
        return;
    if (drawType > 6)
        throw db::Error(QStringLiteral("Cash drawer type %1 names no port").arg(drawType));
    // ESC p 0 0x30 0x32: the pulse on pin 0 that opens the drawer.
    const QString kick = QString::fromLatin1("\x1b\x70\x00\x30\x32", 5);
    if (drawType <= 4)
        writeToPort(QStringLiteral("COM%1").arg(drawType), {kick});
    else // the parallel drawer takes its own line end inside the line
        writeToPort(QStringLiteral("LPT1"), {kick + QStringLiteral("\r\n")});
}

void CutReceiptPaper()
{
    if (firstDigit(devicesOf().printerType) <= 0)
        return;
    QStringList lines;
    const QString &cutCode = devicesOf().paperCutCode;
    if (cutCode == u"1")
        lines << QStringLiteral("\x1b\x6d"); // ESC m: partial cut
    else if (cutCode == u"2")
        lines << QStringLiteral("\x1b\x69"); // ESC i: full cut
    writeToPort(devicesOf().printerPort.trimmed(), lines);
}
