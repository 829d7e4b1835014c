#include "platform/devices/SingleInstance.h"

#include "platform/db/Error.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace devices {

SingleInstance::~SingleInstance()
{
    release();
}

QString SingleInstance::lockFilePath(const QString &name)
{
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty())
        dir = QStringLiteral("/tmp");
    QString base = name;
    base.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("%1/%2-%3.lock").arg(dir, base).arg(::getuid());
}

QString SingleInstance::perFolder(const QString &name, const QString &folder)
{
    const QByteArray id = QFileInfo(folder).absoluteFilePath().toUtf8();
    return name + QLatin1Char('-')
        + QString::fromLatin1(
            QCryptographicHash::hash(id, QCryptographicHash::Sha256).toHex().left(16));
}

bool SingleInstance::tryAcquire(const QString &name)
{
    if (m_fd >= 0)
        return true;
    const QString path = lockFilePath(name);
    // Each open() gives a new open file description, and flock() locks belong to it: two guards
    // of one process conflict just as two processes do. O_CLOEXEC keeps programs we start from
    // inheriting (and so prolonging) the lock; O_NOFOLLOW refuses a planted symbolic link in /tmp.
    int fd;
    do {
        fd = ::open(
            path.toLocal8Bit().constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throw db::Error(QStringLiteral("Cannot create the lock file %1: %2")
                            .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return false;
        throw db::Error(QStringLiteral("Cannot lock the file %1: %2")
                            .arg(path, QString::fromLocal8Bit(std::strerror(error))));
    }
    m_fd = fd;
    return true;
}

void SingleInstance::release()
{
    if (m_fd < 0)
        return;
    // The lock file stays: removing it would let a later guard lock a new file while an older
    // guard still holds the unlinked one.
    ::close(m_fd);
    m_fd = -1;
}

} // namespace devices
