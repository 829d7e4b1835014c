#include "platform/devices/SingleInstance.h"

#include "platform/db/Error.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace devices {

namespace {

uid_t statOwner(int fd)
{
    struct stat st
    {
    };
    return ::fstat(fd, &st) == 0 ? st.st_uid : uid_t(-1);
}

} // namespace

SingleInstance::~SingleInstance()
{
    release();
}

QString SingleInstance::folderLockPath(const QString &folder, const QString &name)
{
    QString base = name;
    base.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QFileInfo(folder).absoluteFilePath() + QStringLiteral("/.") + base
        + QStringLiteral(".lock");
}

bool SingleInstance::tryAcquireIn(const QString &folder, const QString &name)
{
    if (m_fd >= 0)
        return true;
    // Each open() gives a new open file description, and flock() locks belong to it: two guards
    // of one process conflict just as two processes do. O_CLOEXEC keeps programs we start from
    // inheriting (and so prolonging) the lock; O_NOFOLLOW refuses a planted symbolic link.
    // A lock on a file opened for reading is a lock all the same: another user, who may only
    // read the file, takes it or is refused by it like its maker.
    const QString path = folderLockPath(folder, name);
    const QByteArray file = path.toLocal8Bit();
    int fd;
    do {
        fd = ::open(file.constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throw db::Error(QStringLiteral("Cannot create the lock file %1: %2")
                            .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    // Whatever the maker's umask, others may read a folder's lock file.
    if (::geteuid() == statOwner(fd))
        ::fchmod(fd, 0644);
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
