#pragma once

// Raw printing through the print spooler. Receipt printers take their own control codes, so the
// bytes must reach the queue unchanged: each document is sent to CUPS as a raw job
// (application/vnd.cups-raw), which the server hands to the printer without any filter.
//
// The class mirrors the spooler calls the till was written against: open a printer, start a
// document, start a page, write, end the page, end the document, abort, close. A document is
// one CUPS job holding one streamed document; pages are only bookkeeping, since a raw stream
// has none. Invariants: a job is only ever released for printing by endDoc(); a job that was
// started and is abandoned (abort, a failed write, close or destruction before endDoc) is
// cancelled on the server and its stream dropped unfinished, so no partial receipt prints;
// every failure raises db::Error naming the printer and giving CUPS's own message.

#include <QString>

struct _http_s; // CUPS's http_t, kept out of this header

namespace devices {

// The name of the default printer, as CUPS resolves it (the user's own choice first, then the
// server's default). Raises when none is set or the print server cannot be reached.
QString defaultRawPrinter();

class RawSpooler
{
public:
    RawSpooler() = default;
    // Cancels a job left unfinished; never raises.
    ~RawSpooler();
    RawSpooler(const RawSpooler &) = delete;
    RawSpooler &operator=(const RawSpooler &) = delete;

    // Checks with the print server that the queue exists.
    void open(const QString &printerName);
    // Creates the job, shown as documentName in the queue, and opens its raw document stream.
    void startDoc(const QString &documentName);
    void startPage();
    // Hands the bytes to the job; returns the number accepted (all of them, or it raises).
    qsizetype write(const char *data, qsizetype count);
    void endPage();
    // Ends the document stream and releases the job for printing; raises when the server does
    // not take it, and the job is then cancelled. A document without a byte has nothing to
    // print: its job is withdrawn (cancelled) and the call succeeds.
    void endDoc();
    // Cancels the job. Raises only when the server cannot be told; the dropped stream still
    // keeps the job from printing.
    void abort();
    // Closes the printer, cancelling a job that was never ended; never raises.
    void close();

    bool isOpen() const { return m_open; }
    bool docStarted() const { return m_jobId != 0; }
    bool pageStarted() const { return m_pageStarted; }
    QString printerName() const { return m_printer; }
    // The CUPS job id of the document being written, 0 when none is started.
    int jobId() const { return m_jobId; }

private:
    QString printerText() const;
    [[noreturn]] void fail(const QString &what, const QString &reason) const;
    void require(bool condition, const char *call, const char *needs) const;
    // Gives the document up after a failure: drops the stream, cancels the job.
    void breakDocument(const QString &reason);
    // Why the document was given up, with the failed cancellation when there was one.
    QString brokenReason() const;
    void dropStream();
    // Cancels the job on the server; returns CUPS's message on failure, empty on success.
    QString cancelJob();
    void forgetDocument();

    QString m_printer;
    bool m_open = false;
    _http_s *m_stream = nullptr; // the connection carrying the job being written
    int m_jobId = 0;
    QString m_brokenBy; // why the document was given up; empty while it is sound
    QString m_cancelError; // CUPS's refusal to cancel the given-up job; empty once cancelled
    qint64 m_written = 0; // bytes of the document handed to the stream
    bool m_pageStarted = false;
};

} // namespace devices
