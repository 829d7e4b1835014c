#pragma once

// Text for the receipt printer: the fixed-width pieces every till print-out is made of (shift
// report, pay-out, pay-in and drop vouchers, text receipts), the printer's control sequences, the
// company block every voucher and report opens with, and the writer that sends the lines to the
// receipt printer's port or into a text file of the working directory.
//
// Invariants: every line written ends with carriage return and line feed; text goes out one byte
// per character (Latin-1), so control characters reach the printer unchanged; a file is only a
// plain name inside the working directory, never a path; a port is only a name of the client
// configuration's port map, written through gPortFile, which is set exactly while a writer holds
// the port open; every failure raises db::Error naming the port or file, and the lines written
// before it stay written. Numbers are formatted through ui::formatFloat only.

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <memory>

class QFile;

namespace textout {

// ---- Fixed-width pieces ------------------------------------------------------------------

// "%-Ws": the text padded with blanks on the right to at least `width` characters; never cut.
QString padded(const QString &text, int width);
// "%-W.Ws": the text cut to `width` characters, then padded as above.
QString column(const QString &text, int width);
// "%W.Df": `decimals` decimals, no thousands separators, right-aligned in at least `width`
// characters; a wider number is never cut. Halves round away from zero.
QString fixed(double value, int width, int decimals);
// "%W.Dn": the same with thousands separators.
QString grouped(double value, int width, int decimals);
// An amount as the vouchers print it: thousands separators, two decimals, no padding.
QString money(double value);

// ---- Control sequences -------------------------------------------------------------------

// The characters of the given byte values, one character per byte.
QString codes(std::initializer_list<int> bytes);
// 1B 21 00: the printer's normal character style.
QString normalStyle();
// The text between 1D 21 02 and 1D 21 00: printed in double height.
QString doubleHeight(const QString &text);
// `count` lines of 1B 0D, the feed at the end of a print-out; none when count is 0 or less.
QStringList feedLines(int count);

// ---- Lines every print-out shares --------------------------------------------------------

// The company block: the normal style first when `normalStyleFirst`, the trimmed company name in
// double height, the trimmed first two address lines, the third untrimmed, "Tel.: ", "Fax : " and
// "Email : " with the trimmed company values; then, only when the station has a name, the
// station's name in double height and 1B 0F "Tel. : " with the station's telephone.
QStringList companyHeader(bool normalStyleFirst);
// "Branch  : " + the branch padded to `width` + "Till No.: " + the till.
QString branchLine(int width);
// "PIN No. : " + the PIN padded to 13 + "VAT No.: " + the VAT number padded to 8.
QString pinVatLine();

// The receipt printer's type: the first character of the station's PRNTYPE read as a digit;
// above 0 the printer sits on the port PRNPORT. An empty setting or any other character raises
// the conversion error "'<c>' is not a valid integer value".
int receiptPrinterType();
// The station's receipt printer port (PRNPORT), trimmed.
QString receiptPrinterPort();

} // namespace textout

// Where a print-out goes: a port of the client configuration's map, or a text file of the
// working directory.
class TextTarget
{
public:
    static TextTarget port(const QString &portName);
    // A plain file name; a name with a folder part, "." or ".." is refused with db::Error.
    static TextTarget file(const QString &fileName);
    // The receipt printer: its port when receiptPrinterType() is above 0, else the file.
    static TextTarget receiptPrinter(const QString &fileName);

    bool isPort() const { return m_port; }
    QString name() const { return m_name; }

private:
    TextTarget(bool port, const QString &name)
        : m_port(port)
        , m_name(name)
    { }
    bool m_port;
    QString m_name;
};

// Writes lines to a target, created anew (an existing file is overwritten) when the writer is
// made. A port goes through gPortFile.
class TextWriter
{
public:
    explicit TextWriter(const TextTarget &target);
    // A writer not closed (after a failure) releases its port or file without a further error.
    ~TextWriter();
    TextWriter(const TextWriter &) = delete;
    TextWriter &operator=(const TextWriter &) = delete;

    // Writes the line followed by CR LF.
    void writeLine(const QString &line);
    void writeLines(const QStringList &lines);
    // Closes the target; raises when what was written could not be delivered.
    void close();

private:
    bool m_port;
    QString m_name;
    std::unique_ptr<QFile> m_file; // the file target; the port is gPortFile
};

// Opens the target, writes the lines and closes it.
void WriteTextLines(const TextTarget &target, const QStringList &lines);
