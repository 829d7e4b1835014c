#include "platform/devices/Ports.h"

#include "platform/db/ClientConfig.h"
#include "platform/db/Error.h"

#include <QRegularExpression>
#include <QSettings>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace devices {

namespace {

const QString portsSection = QStringLiteral("Ports");

// The configured path of an already trimmed name, or empty. The configuration is written with
// upper-case names; a key spelled otherwise is still found by a scan of the section.
QString configuredPath(const QString &name)
{
    QString path = db::ClientConfig::value(portsSection, name.toUpper()).trimmed();
    if (!path.isEmpty())
        return path;
    QSettings ini(db::ClientConfig::filePath(), QSettings::IniFormat);
    ini.beginGroup(portsSection);
    const QStringList keys = ini.childKeys();
    for (const QString &key : keys) {
        if (key.trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return ini.value(key).toString().trimmed();
    }
    return {};
}

} // namespace

QString portPath(const QString &portName)
{
    const QString name = portName.trimmed();
    // A port name is a plain word. Anything else (a path, "..", a slash, which the settings
    // reader would take as a group separator) is refused before any lookup.
    static const QRegularExpression plainWord(QStringLiteral("^[A-Za-z0-9]+$"));
    const QString path = plainWord.match(name).hasMatch() ? configuredPath(name) : QString();
    if (path.isEmpty())
        throw db::Error(QStringLiteral("Port %1 is not configured in %2")
                            .arg(name, db::ClientConfig::filePath()));
    return path;
}

TextPort::TextPort(const QString &portName)
    : m_name(portName.trimmed().toUpper())
    , m_path(portPath(portName))
{
    // O_NOCTTY: a serial device must never become the program's controlling terminal.
    // O_CLOEXEC: a program the till starts (the calculator) must not keep the port open.
    const QByteArray native = m_path.toLocal8Bit();
    do {
        m_fd = ::open(
            native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0644);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0)
        fail(QStringLiteral("open"), errno);
}

TextPort::~TextPort()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void TextPort::writeLine(const QString &line)
{
    write(line.toLatin1() + QByteArrayLiteral("\r\n"));
}

void TextPort::write(const QByteArray &bytes)
{
    if (m_fd < 0)
        fail(QStringLiteral("write to"), EBADF);
    // Serial and parallel devices may accept fewer bytes than offered; go on until all are out.
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(QStringLiteral("write to"), errno);
        }
        data += n;
        left -= n;
    }
}

void TextPort::close()
{
    if (m_fd < 0)
        return;
    const int fd = m_fd;
    m_fd = -1;
    // After close() the descriptor is gone whatever it returns, so it is never retried.
    if (::close(fd) != 0 && errno != EINTR)
        fail(QStringLiteral("close"), errno);
}

void TextPort::fail(const QString &action, int error) const
{
    throw db::Error(
        QStringLiteral("Cannot %1 port %2 (%3): %4")
            .arg(action, m_name, m_path, QString::fromLocal8Bit(std::strerror(error))));
}

} // namespace devices
