/*
 * Drives CUPS raw print jobs: each document is one job whose bytes are streamed over a connection
 * of its own. startDoc creates the job and opens the stream, write feeds it, and endDoc either
 * finishes it or withdraws it when it is empty. abort, close and the destructor give the job up
 * instead. The state lives in m_jobId (nonzero while a document is started), m_stream, m_brokenBy
 * and m_cancelError. breakDocument moves a document into the given-up state, and forgetDocument
 * clears that state. The calls must come in the order open, startDoc, write, endDoc, and require
 * raises on any other order.
 */
#include "platform/devices/RawSpooler.h"

#include "platform/db/Error.h"

#include <cups/cups.h>

#include <cstring>
#include <sys/socket.h>

namespace devices {

namespace {

QString server()
{
    return QString::fromLocal8Bit(cupsServer());
}

QString cupsMessage()
{
    const char *text = cupsLastErrorString();
    // When cupsLastErrorString is null or empty, the generic text for the last IPP status is used
    // instead.
    return text && *text ? QString::fromUtf8(text)
                         : QString::fromUtf8(ippErrorString(cupsLastError()));
}

// A short-lived connection of our own for each use: a document stream must not share its
// connection with other requests, libcups's default connection is shared by the whole thread,
// and an idle connection kept between receipts would be dropped by the server.
http_t *connectToServer(QString *reason)
{
    // Created unconnected first, so that a refused connection still tells its reason.
    http_t *http = httpConnect2(
        cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 0, nullptr);
    if (!http) {
        *reason = cupsMessage();
        return nullptr;
    }
    // Waits up to 30 seconds to connect. httpError gives the system error when the socket failed;
    // otherwise CUPS's last message explains the failure.
    if (httpReconnect2(http, 30000, nullptr) != 0) {
        const int error = httpError(http);
        *reason = error ? QString::fromLocal8Bit(std::strerror(error)) : cupsMessage();
        // Closed here, so a null return never leaves a connection for the caller to free.
        httpClose(http);
        return nullptr;
    }
    return http;
}

} // namespace

QString defaultRawPrinter()
{
    QString reason;
    http_t *http = connectToServer(&reason);
    if (!http)
        throw db::Error(QStringLiteral("Cannot reach the print server %1 to find the default "
                                       "printer: %2")
                            .arg(server(), reason));
    const char *name = cupsGetDefault2(http);
    const QString found = name ? QString::fromUtf8(name) : QString();
    // Read before httpClose, so the message still describes this lookup.
    const QString message = cupsMessage();
    httpClose(http);
    if (found.isEmpty())
        throw db::Error(QStringLiteral("No default printer is set on the print server %1: %2")
                            .arg(server(), message));
    return found;
}

RawSpooler::~RawSpooler()
{
    close();
}

void RawSpooler::open(const QString &printerName)
{
    // Only one printer is open at a time; to switch printers, close the current one first.
    require(!isOpen(), "open", "a closed printer");
    if (printerName.trimmed().isEmpty())
        throw db::Error(QStringLiteral("No printer name was given to open"));
    QString reason;
    http_t *http = connectToServer(&reason);
    if (!http)
        throw db::Error(QStringLiteral("Cannot reach the print server %1 for printer \"%2\": %3")
                            .arg(server(), printerName, reason));
    const QByteArray name = printerName.toUtf8();
    // This only checks that the queue exists: the destination is freed at once, only the name is
    // kept, and the job's own connection is made later in startDoc.
    cups_dest_t *dest = cupsGetNamedDest(http, name.constData(), nullptr);
    if (!dest) {
        const QString message = cupsMessage();
        httpClose(http);
        throw db::Error(QStringLiteral("Printer \"%1\" is not known to the print server %2: %3")
                            .arg(printerName, server(), message));
    }
    cupsFreeDests(1, dest);
    httpClose(http);
    m_printer = printerName;
    m_open = true;
}

void RawSpooler::startDoc(const QString &documentName)
{
    require(isOpen(), "start a document on", "an open printer");
    // One document at a time: m_jobId must still be 0.
    require(!docStarted(), "start a document on", "no document already started");
    const QByteArray name = m_printer.toUtf8();
    const QByteArray title = documentName.toUtf8();
    QString reason;
    m_stream = connectToServer(&reason);
    if (!m_stream)
        fail(QStringLiteral("Cannot reach the print server %1 for").arg(server()), reason);
    // cupsCreateJob returns 0 on failure. No job exists then, so only the stream is dropped and
    // nothing is cancelled.
    const int job = cupsCreateJob(m_stream, name.constData(), title.constData(), 0, nullptr);
    if (job == 0) {
        const QString message = cupsMessage();
        dropStream();
        fail(QStringLiteral("Cannot start a print job on"), message);
    }
    // Set before cupsStartDocument, so that a failure there leaves a job id for breakDocument to
    // cancel.
    m_jobId = job;
    // The whole job is this one document, so it is the last one.
    if (cupsStartDocument(m_stream, name.constData(), job, title.constData(), CUPS_FORMAT_RAW, 1)
        != HTTP_STATUS_CONTINUE) {
        breakDocument(cupsMessage());
        // The reason is taken before forgetDocument clears m_brokenBy and m_cancelError.
        const QString why = brokenReason();
        forgetDocument();
        fail(QStringLiteral("Cannot start the document on"), why);
    }
}

void RawSpooler::startPage()
{
    require(docStarted(), "start a page on", "a started document");
    m_pageStarted = true;
}

qsizetype RawSpooler::write(const char *data, qsizetype count)
{
    require(docStarted(), "write to", "a started document");
    // Once a document has been given up it takes no more bytes, and each later write repeats the
    // reason.
    if (!m_brokenBy.isEmpty())
        fail(QStringLiteral("Cannot write to"), brokenReason());
    // A count of zero or less sends nothing and returns 0, though only after the state checks
    // above have passed.
    if (count <= 0)
        return 0;
    if (cupsWriteRequestData(m_stream, data, size_t(count)) != HTTP_STATUS_CONTINUE) {
        breakDocument(cupsMessage());
        fail(QStringLiteral("Cannot write to"), brokenReason());
    }
    // m_written lets endDoc tell an empty document from one with data; for example, writes of 10
    // and 5 bytes leave 15.
    m_written += count;
    return count;
}

void RawSpooler::endPage()
{
    require(m_pageStarted, "end a page on", "a started page");
    m_pageStarted = false;
}

void RawSpooler::endDoc()
{
    require(docStarted(), "end the document on", "a started document");
    if (!m_brokenBy.isEmpty())
        fail(QStringLiteral("Cannot print the document on"), brokenReason());
    if (m_written == 0) {
        // CUPS refuses an empty document ("No file in print request"); with nothing to print,
        // the job is withdrawn instead.
        breakDocument(QStringLiteral("the document is empty"));
        // When the withdrawal cannot be cancelled, the document stays started and given up, so a
        // later abort or close can try again.
        if (!m_cancelError.isEmpty())
            fail(
                QStringLiteral("Cannot withdraw the empty job %1 on").arg(m_jobId), m_cancelError);
        forgetDocument();
        return;
    }
    const QByteArray name = m_printer.toUtf8();
    // Any IPP status above the successful range counts as a refusal: the job is cancelled and the
    // call raises.
    if (cupsFinishDocument(m_stream, name.constData()) > IPP_STATUS_OK_EVENTS_COMPLETE) {
        breakDocument(cupsMessage());
        fail(QStringLiteral("Cannot print the document on"), brokenReason());
    }
    // The job is now released for printing; the connection is closed and the state cleared, so
    // docStarted() becomes false.
    dropStream();
    forgetDocument();
}

void RawSpooler::abort()
{
    if (!docStarted())
        return;
    // A sound document is given up now. A document already given up is sent to the server again
    // only when its earlier cancellation failed, and its first reason is kept.
    if (m_brokenBy.isEmpty())
        breakDocument(QStringLiteral("the job was aborted"));
    else if (!m_cancelError.isEmpty())
        breakDocument(m_brokenBy); // tell the server again
    // When the cancellation fails again, this raises with the job still started, so a later abort
    // or close can retry.
    if (!m_cancelError.isEmpty())
        fail(QStringLiteral("Cannot cancel job %1 on").arg(m_jobId), m_cancelError);
    forgetDocument();
}

void RawSpooler::close()
{
    if (docStarted()) {
        // Nothing may print of a document nobody ended. A failed cancellation is not raised
        // here: the dropped stream already keeps the job from printing.
        if (m_brokenBy.isEmpty() || !m_cancelError.isEmpty())
            breakDocument(QStringLiteral("the printer was closed"));
        forgetDocument();
    }
    // Nothing in close raises, which lets the destructor call it; the printer is forgotten even
    // after a failed cancellation.
    m_open = false;
    m_printer.clear();
}

void RawSpooler::breakDocument(const QString &reason)
{
    // The stream is dropped first, so the server throws the unfinished document away even when the
    // cancel request below fails.
    dropStream();
    m_brokenBy = reason;
    // An empty result means the job was cancelled; a non-empty one makes abort and close send the
    // cancellation again.
    m_cancelError = cancelJob();
}

QString RawSpooler::brokenReason() const
{
    // For example: "the job was aborted (cancelling job 42 failed too: <CUPS message>)".
    return m_cancelError.isEmpty() ? m_brokenBy
                                   : QStringLiteral("%1 (cancelling job %2 failed too: %3)")
                                         .arg(m_brokenBy, QString::number(m_jobId), m_cancelError);
}

void RawSpooler::dropStream()
{
    if (!m_stream)
        return;
    // Closing the connection before the request's last chunk leaves the server an incomplete
    // document, which it throws away.
    httpShutdown(m_stream);
    httpClose(m_stream);
    m_stream = nullptr;
}

QString RawSpooler::cancelJob()
{
    QString reason;
    // A separate connection is used, since m_stream may already be dropped; when the server cannot
    // be reached, the connection's reason becomes the cancel error.
    http_t *http = connectToServer(&reason);
    if (!http)
        return reason;
    const QByteArray name = m_printer.toUtf8();
    const bool cancelled
        = cupsCancelJob2(http, name.constData(), m_jobId, 0) <= IPP_STATUS_OK_EVENTS_COMPLETE;
    const QString message = cancelled ? QString() : cupsMessage();
    httpClose(http);
    return message;
}

void RawSpooler::forgetDocument()
{
    // Clearing m_jobId ends docStarted(). The stream is not touched here; each caller has dropped
    // it before calling.
    m_jobId = 0;
    m_brokenBy.clear();
    m_cancelError.clear();
    m_written = 0;
    m_pageStarted = false;
}

QString RawSpooler::printerText() const
{
    return m_printer.isEmpty() ? QStringLiteral("a printer")
                               : QStringLiteral("printer \"%1\"").arg(m_printer);
}

void RawSpooler::fail(const QString &what, const QString &reason) const
{
    // For example: Cannot write to printer "X": <reason>.
    throw db::Error(QStringLiteral("%1 %2: %3").arg(what, printerText(), reason));
}

void RawSpooler::require(bool condition, const char *call, const char *needs) const
{
    // For example, a write before startDoc raises "Cannot write to printer "X": the call needs a
    // started document".
    if (!condition)
        throw db::Error(QStringLiteral("Cannot %1 %2: the call needs %3")
                            .arg(QLatin1String(call), printerText(), QLatin1String(needs)));
}

} // namespace devices
