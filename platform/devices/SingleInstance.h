#pragma once

// The desktop-wide single-instance guard: one copy of the program per user session. The guard
// holds an exclusive lock on a lock file in the user's runtime folder; the kernel drops the lock
// when the guard is destroyed or the process ends in any way, so a crash never leaves a stale
// lock behind. Invariant: at most one guard, in any process of the user, holds a given name.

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
    bool isHeld() const { return m_fd >= 0; }
    // Lets the lock go before the guard is destroyed.
    void release();

    // The lock file of a name: "<name>-<uid>.lock" in $XDG_RUNTIME_DIR, or in /tmp when the
    // variable is unset. A slash in the name is replaced so the file stays in that folder.
    static QString lockFilePath(const QString &name);
    // The name of a program's lock for one working directory (a station): copies of the
    // program in different working directories run side by side.
    static QString perFolder(const QString &name, const QString &folder);

private:
    int m_fd = -1;
};

} // namespace devices
