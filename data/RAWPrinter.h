#pragma once

// The raw printer component: sends a receipt printer's own control codes through the print
// spooler unchanged, as one raw document of one page per job. The main window carries one
// instance, dosprinter, titled "POS Printer", whose PrinterName the receipt layouts set.
//
// Invariants: the component walks the states 0 (closed), 1 (printer open), 2 (document started)
// and 3 (page started) one step at a time, and a step is taken only when the spooler carried it
// out; no operation raises: a refusal leaves the state where it was and shows only in the
// Boolean or count result (LastError() tells why). Bytes are written only in state 3. Lines end
// with line feed then carriage return. Destroying the component during a job aborts the job.

#include <QObject>
#include <QString>

#include <memory>

namespace devices {
class RawSpooler;
}

// Text with leading blanks and control characters removed, cut before its first comma (the
// whole left-trimmed text when there is none).
QString FirstCommaField(const QString &Text);

class TRAWPrinter : public QObject
{
public:
    // The component belongs to its owner and is destroyed with it. Both texts start empty and
    // the state 0.
    explicit TRAWPrinter(QObject *AOwner = nullptr);
    // Aborts a job in progress first.
    ~TRAWPrinter() override;
    TRAWPrinter(const TRAWPrinter &) = delete;
    TRAWPrinter &operator=(const TRAWPrinter &) = delete;

    // The queue to print to; empty = the default printer, looked up when a document begins.
    QString PrinterName;
    // The document name shown in the printer queue.
    QString DocumentTitle;

    // Reads the default printer into PrinterName (empty when there is none); true when a name
    // was found.
    bool GetDefaultPrinter();
    // Opens the printer, starts the document and the page, each from where the state stands;
    // true when the page is started.
    bool BeginDoc();
    // Ends the page and the document (which releases the job for printing) and closes the
    // printer; true when closed.
    bool EndDoc();
    // Aborts the document (the job is cancelled) and closes the printer; true when closed.
    bool AbortDoc();
    // Writes Count bytes; the number the spooler accepted, 0 when no page is started.
    qint32 WriteBuffer(const void *Buffer, qint32 Count);
    // Writes the text one byte per character (Latin-1); true when all bytes were accepted.
    bool WriteText(const QString &Text);
    // Writes the text followed by line feed and carriage return, in that order.
    bool WriteLine(const QString &Text);
    // Writes the form feed byte 0C.
    bool FormFeed();

    // 0 closed, 1 printer open, 2 document started, 3 page started.
    qint32 State() const { return m_state; }
    // The spooler's message for the most recent refusal; BeginDoc starts it empty.
    QString LastError() const { return m_lastError; }

private:
    template<typename Step> bool attempt(Step &&step);

    std::unique_ptr<devices::RawSpooler> m_printer; // the printer handle: set in states 1 to 3
    qint32 m_state = 0;
    QString m_lastError;
};
