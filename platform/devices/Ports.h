#pragma once

// The till's ports. Receipt printer, cash drawer, paper cutter and pole display are reached
// through the port names "COM1".."COM4" and "LPT1" (or "COM" followed by a station setting's
// number); the client configuration's [Ports] section maps each name to a device path or a plain
// file. Invariants: only a name present in that map is ever opened, so a name can never stand for
// an arbitrary path; names are matched without regard to case and surrounding blanks; a port is
// written as a text file is rewritten (created, truncated) and its terminal settings are left as
// the system has them.

#include <QByteArray>
#include <QString>

namespace devices {

// The path the client configuration maps a port name to. Raises db::Error ("Port COM7 is not
// configured in <client.ini>") when the name is not in the [Ports] section.
QString portPath(const QString &portName);

// One port opened for writing. Lines are ended by carriage return and line feed; text is
// written one byte per character (Latin-1), so control codes built from characters up to 255
// reach the device unchanged. Every failure raises db::Error naming the port and the system's
// reason.
class TextPort
{
public:
    // Opens the port; raises when it is not configured or cannot be opened.
    explicit TextPort(const QString &portName);
    ~TextPort();
    TextPort(const TextPort &) = delete;
    TextPort &operator=(const TextPort &) = delete;

    QString name() const { return m_name; }
    QString path() const { return m_path; }
    bool isOpen() const { return m_fd >= 0; }

    // Writes the line followed by CR LF.
    void writeLine(const QString &line);
    // Writes the bytes as they are.
    void write(const QByteArray &bytes);
    // Closes the port; a failure to close (data not delivered) raises. Closing twice is harmless.
    void close();

private:
    [[noreturn]] void fail(const QString &action, int error) const;

    QString m_name;
    QString m_path;
    int m_fd = -1;
};

} // namespace devices
