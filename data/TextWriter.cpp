/*
 * Builds the fixed-width text of till print-outs and sends it, line by line, to the receipt
 * printer's port or to a file in the working directory. The textout helpers format numbers through
 * ui::formatFloat and read company and station values from dmRivex. TextTarget picks the
 * destination. TextWriter opens it when constructed, writes Latin-1 lines ending in CR LF, and
 * must be closed for delivery failures to be reported. A port writer works through the shared
 * gPortFile, so opening one replaces whatever port gPortFile held.
 */
#include "data/TextWriter.h"

#include "data/Data.h"
#include "data/VarGlobal.h"
#include "platform/db/Error.h"
#include "platform/devices/Ports.h"
#include "platform/ui/DbFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace textout {

namespace {

// The number format of ui::formatFloat for the given decimals, with or without separators.
QString numberFormat(int decimals, bool separators)
{
    // Example: two decimals with separators gives "#,##0.00"; zero decimals without separators
    // gives "0".
    QString f = separators ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (decimals > 0)
        f += u'.' + QString(decimals, u'0');
    return f;
}

// The receipt printer's settings: a printer is never chosen without the station's own.
const StationPrinting &printing()
{
    // Unlike station(), a missing data module is an error here rather than a blank default.
    if (!dmRivex)
        throw db::Error(QStringLiteral("The main data module is not open"));
    return dmRivex->Station.printing;
}

// Without a data module nothing is known of the company or the station: its lines are blank.
const StationSettings &station()
{
    static const StationSettings none;
    // The static empty settings live for the whole program, so the returned reference stays valid
    // after the call.
    return dmRivex ? dmRivex->Station : none;
}

} // namespace

QString padded(const QString &text, int width)
{
    return text.leftJustified(width);
}

QString column(const QString &text, int width)
{
    // The third argument truncates: column("Sugar", 3) gives "Sug", where padded would keep
    // "Sugar".
    return text.leftJustified(width, u' ', true);
}

QString fixed(double value, int width, int decimals)
{
    // rightJustified without truncation never cuts: fixed(3.5, 6, 1) formats "3.5" as "   3.5",
    // and a seven-character number stays seven.
    return ui::formatFloat(value, numberFormat(decimals, false)).rightJustified(width);
}

QString grouped(double value, int width, int decimals)
{
    return ui::formatFloat(value, numberFormat(decimals, true)).rightJustified(width);
}

QString money(double value)
{
    return ui::formatFloat(value, numberFormat(2, true));
}

QString codes(std::initializer_list<int> bytes)
{
    QString s;
    for (int b : bytes)
        s += QChar(char16_t(b & 0xff));
    return s;
}

QString normalStyle()
{
    return codes({0x1b, 0x21, 0x00});
}

QString doubleHeight(const QString &text)
{
    return codes({0x1d, 0x21, 0x02}) + text + codes({0x1d, 0x21, 0x00});
}

QStringList feedLines(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << codes({0x1b, 0x0d});
    return lines;
}

QStringList companyHeader(bool normalStyleFirst)
{
    QStringList lines;
    if (normalStyleFirst)
        lines << normalStyle();
    const ReceiptHeader &h = station().header;
    lines << doubleHeight(h.company.trimmed()) << h.address1.trimmed() << h.address2.trimmed()
          << gCompanyAddress3 << QStringLiteral("Tel.: ") + h.phone.trimmed()
          << QStringLiteral("Fax : ") + h.fax.trimmed()
          << QStringLiteral("Email : ") + h.email.trimmed();
    // The test uses the untrimmed name, so a name of blanks alone still adds the station lines.
    if (!h.stationName.isEmpty())
        lines << doubleHeight(h.stationName.trimmed())
              << codes({0x1b, 0x0f}) + QStringLiteral("Tel. : ") + h.stationPhone;
    return lines;
}

QString branchLine(int width)
{
    return QStringLiteral("Branch  : ") + padded(station().header.branch, width)
        + QStringLiteral("Till No.: ") + station().tillNo;
}

QString pinVatLine()
{
    const ReceiptHeader &h = station().header;
    return QStringLiteral("PIN No. : ") + padded(h.pinNo, 13) + QStringLiteral("VAT No.: ")
        + padded(h.vatNo, 8);
}

int receiptPrinterType()
{
    const QString first = printing().printerType.left(1);
    // Only the first character is read: "12" gives type 1, while "" or "A" raises.
    if (first.isEmpty() || first[0] < u'0' || first[0] > u'9')
        throw db::Error(QStringLiteral("'%1' is not a valid integer value").arg(first));
    return first[0].digitValue();
}

QString receiptPrinterPort()
{
    return printing().printerPort.trimmed();
}

} // namespace textout

TextTarget TextTarget::port(const QString &portName)
{
    return TextTarget(true, portName.trimmed());
}

TextTarget TextTarget::file(const QString &fileName)
{
    // A print-out's file lies in the working directory and nowhere else.
    if (fileName.isEmpty() || QFileInfo(fileName).fileName() != fileName || fileName.contains(u'/')
        || fileName == QLatin1String(".") || fileName == QLatin1String(".."))
        throw db::Error(QStringLiteral("'%1' is not a valid file name").arg(fileName));
    return TextTarget(false, fileName);
}

TextTarget TextTarget::receiptPrinter(const QString &fileName)
{
    // Type 0 sends the print-out to the file; any type above 0 sends it to the port.
    if (textout::receiptPrinterType() > 0)
        return port(textout::receiptPrinterPort());
    return file(fileName);
}

TextWriter::TextWriter(const TextTarget &target)
    : m_port(target.isPort())
    , m_name(target.name())
{
    if (m_port) {
        // The previous port object is released before the new one is created, so two never exist
        // at once.
        gPortFile.reset();
        gPortFile = std::make_unique<devices::TextPort>(m_name);
        return;
    }
    // Unbuffered, so that a failing line raises where it fails.
    m_file = std::make_unique<QFile>(QDir::current().filePath(m_name));
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw db::Error(QStringLiteral("Cannot create file %1: %2")
                            .arg(m_file->fileName(), m_file->errorString()));
}

TextWriter::~TextWriter()
{
    // The port is released without close(), so nothing raises from the destructor. After close()
    // has run, gPortFile is already empty.
    if (m_port)
        gPortFile.reset();
}

void TextWriter::writeLine(const QString &line)
{
    if (m_port) {
        if (!gPortFile)
            throw db::Error(QStringLiteral("Port %1 is not open").arg(m_name));
        gPortFile->writeLine(line);
        return;
    }
    if (!m_file || !m_file->isOpen())
        throw db::Error(QStringLiteral("File %1 is not open").arg(m_name));
    // Each character becomes one byte, so control sequences reach the printer as written.
    const QByteArray bytes = line.toLatin1() + QByteArrayLiteral("\r\n");
    // A short write raises at once, and the lines written before it stay in the file.
    if (m_file->write(bytes) != bytes.size())
        throw db::Error(QStringLiteral("Cannot write to file %1: %2")
                            .arg(m_file->fileName(), m_file->errorString()));
}

void TextWriter::writeLines(const QStringList &lines)
{
    for (const QString &line : lines)
        writeLine(line);
}

void TextWriter::close()
{
    if (m_port) {
        if (!gPortFile)
            return;
        // gPortFile is emptied before close runs, so even if close throws, the port is released
        // when the local pointer goes out of scope.
        std::unique_ptr<devices::TextPort> port = std::move(gPortFile);
        port->close();
        return;
    }
    if (!m_file || !m_file->isOpen())
        return;
    // The flush result is kept, so a failure is reported only after the file has been closed.
    const bool flushed = m_file->flush();
    m_file->close();
    if (!flushed || m_file->error() != QFileDevice::NoError)
        throw db::Error(QStringLiteral("Cannot write to file %1: %2")
                            .arg(m_file->fileName(), m_file->errorString()));
}

void WriteTextLines(const TextTarget &target, const QStringList &lines)
{
    // If writing throws, the writer's destructor releases the target without calling close.
    TextWriter writer(target);
    writer.writeLines(lines);
    writer.close();
}
