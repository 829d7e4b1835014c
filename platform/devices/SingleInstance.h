#pragma once

// The single-instance guard: one copy of a program per folder (a station's working directory),
// whoever starts it. The guard holds an exclusive lock on a lock file hidden in the folder; the
// kernel drops the lock when the guard is destroyed or the process ends in any way, so a crash
// never leaves a stale lock behind. Invariant: at most one guard, in any process of any user,
// holds a given lock file.

#include <QString>

namespace devices {

class SingleInstance
{
public:
    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // Takes the lock of the folder for the name without waiting: true when this guard now
    // holds it (or held it already), false when another guard, here or in another process,
    // holds it. Its file, "<folder>/.<name>.lock", is readable by every user so that a copy
    // started by another user sees the lock too. A lock file that cannot be created raises
    // db::Error naming the file and the system's reason.
    bool tryAcquireIn(const QString &folder, const QString &name);
    bool isHeld() const { return m_fd >= 0; }
    // Lets the lock go before the guard is destroyed.
    void release();

    // The lock file of a name in a folder. A slash in the name is replaced so the file stays
    // in that folder.
    static QString folderLockPath(const QString &folder, const QString &name);

private:
    int m_fd = -1;
};

} // namespace devices
