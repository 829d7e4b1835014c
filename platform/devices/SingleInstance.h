#pragma once

// The single-instance guard: one copy of a program per user session, or per folder whoever
// starts it. The guard holds an exclusive lock on a lock file (in the user's runtime folder, or
// in the folder itself); the kernel drops the lock when the guard is destroyed or the process
// ends in any way, so a crash never leaves a stale lock behind. Invariant: at most one guard, in
// any process of any user, holds a given lock file.

#include <QString>

namespace devices {

class SingleInstance
{
public:
    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // Takes the lock for the name without waiting: true when this guard now holds it (or held
    // it already), false when another guard, here or in another process, holds it. A lock file
    // that cannot be created raises db::Error naming the file and the system's reason.
    bool tryAcquire(const QString &name);
    // The same on the lock file of a folder (a station's working directory), hidden there:
    // "<folder>/.<name>.lock", readable by every user so that a copy started by another user
    // sees the lock too.
    bool tryAcquireIn(const QString &folder, const QString &name);
    bool isHeld() const { return m_fd >= 0; }
    // Lets the lock go before the guard is destroyed.
    void release();

    // The lock file of a name: "<name>-<uid>.lock" in $XDG_RUNTIME_DIR, or in /tmp when the
    // variable is unset. A slash in the name is replaced so the file stays in that folder.
    static QString lockFilePath(const QString &name);
    // The lock file of a name in a folder.
    static QString folderLockPath(const QString &folder, const QString &name);

private:
    bool tryAcquireFile(const QString &path, bool shared);

    int m_fd = -1;
};

} // namespace devices
