/*
 * Moves a raw spooler job through the states 0 to 3: BeginDoc climbs from wherever the state
 * stands, while EndDoc and AbortDoc climb back down to closed. A spooler step changes the state
 * only when it succeeds. Every spooler call goes through attempt, so a refusal is kept as
 * LastError and shows only as a false or zero result.
 */
#include "data/RAWPrinter.h"

#include "platform/devices/RawSpooler.h"

#include <exception>

QString FirstCommaField(const QString &Text)
{
    qsizetype start = 0;
    // Skips every character at or below the space code, so tabs and line ends count as blanks too;
    // " \tPOS,80" gives "POS".
    while (start < Text.size() && Text.at(start).unicode() <= 0x20)
        ++start;
    const QString trimmed = Text.mid(start);
    const qsizetype comma = trimmed.indexOf(QLatin1Char(','));
    return comma < 0 ? trimmed : trimmed.left(comma);
}

TRAWPrinter::TRAWPrinter(QObject *AOwner)
    : QObject(AOwner)
{ }

TRAWPrinter::~TRAWPrinter()
{
    if (m_state > 0)
        AbortDoc();
}

// Runs one spooler step; a refusal is kept as the last error instead of escaping, so that every
// operation answers with its result alone.
template<typename Step> bool TRAWPrinter::attempt(Step &&step)
{
    try {
        step();
        return true;
    } catch (const std::exception &e) {
        m_lastError = QString::fromUtf8(e.what());
        return false;
    }
}

bool TRAWPrinter::GetDefaultPrinter()
{
    QString name;
    // A failed lookup leaves name empty, so PrinterName is cleared and the result is false.
    attempt([&name] { name = devices::defaultRawPrinter(); });
    PrinterName = name;
    return !PrinterName.isEmpty();
}

bool TRAWPrinter::BeginDoc()
{
    m_lastError.clear();
    if (m_state == 0) {
        if (PrinterName.isEmpty())
            GetDefaultPrinter();
        if (!PrinterName.isEmpty()) {
            auto printer = std::make_unique<devices::RawSpooler>();
            // The spooler is kept only once it has opened, so a refused open leaves m_printer
            // empty and the state at 0.
            if (attempt([&] { printer->open(PrinterName); })) {
                m_printer = std::move(printer);
                m_state = 1;
            }
        }
    }
    // These steps also run when the state is already above 0, so a later call resumes from the
    // step that was refused.
    if (m_state == 1 && attempt([this] { m_printer->startDoc(DocumentTitle); }))
        m_state = 2;
    if (m_state == 2 && attempt([this] { m_printer->startPage(); }))
        m_state = 3;
    return m_state == 3;
}

bool TRAWPrinter::EndDoc()
{
    if (m_state == 3 && attempt([this] { m_printer->endPage(); }))
        m_state = 2;
    if (m_state == 2 && attempt([this] { m_printer->endDoc(); }))
        m_state = 1;
    if (m_state == 1) {
        m_printer.reset(); // closing the connection cannot be refused
        m_state = 0;
    }
    return m_state == 0;
}

bool TRAWPrinter::AbortDoc()
{
    // In state 1 there is no document to abort, so only the close below runs.
    if ((m_state == 2 || m_state == 3) && attempt([this] { m_printer->abort(); }))
        m_state = 1;
    if (m_state == 1) {
        m_printer.reset();
        m_state = 0;
    }
    return m_state == 0;
}

qint32 TRAWPrinter::WriteBuffer(const void *Buffer, qint32 Count)
{
    if (m_state != 3)
        return 0;
    qint32 written = 0;
    // A refused write leaves written at 0.
    attempt([&] { written = qint32(m_printer->write(static_cast<const char *>(Buffer), Count)); });
    return written;
}

bool TRAWPrinter::WriteText(const QString &Text)
{
    const QByteArray bytes = Text.toLatin1();
    // A partial write reports false, even though the bytes the spooler accepted stay in the job.
    return WriteBuffer(bytes.constData(), qint32(bytes.size())) == bytes.size();
}

bool TRAWPrinter::WriteLine(const QString &Text)
{
    return WriteText(Text + QStringLiteral("\n\r"));
}

bool TRAWPrinter::FormFeed()
{
    return WriteText(QStringLiteral("\f"));
}
