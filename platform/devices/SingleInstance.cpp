#include "platform/devices/SingleInstance.h"

#include "platform/db/DataFolder.h"

#include <QFileInfo>

#include <unistd.h>

namespace devices {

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
    return db::takeFileLock(folderLockPath(folder, name), m_fd);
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
