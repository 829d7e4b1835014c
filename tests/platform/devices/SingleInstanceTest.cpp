#include "platform/devices/SingleInstance.h"

#include "support/QtPrinters.h"
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using devices::SingleInstance;

// Another process (a second copy of the program) sees the lock, and a program started while it
// is held does not inherit it.
TEST(SingleInstanceTest, LockIsSeenByOtherProcessesAndNotInherited)
{
    const QString flock = QStandardPaths::findExecutable("flock");
    if (flock.isEmpty())
        GTEST_SKIP() << "the flock program is not installed";
    QTemporaryDir station;
    const QString lockFile = SingleInstance::folderLockPath(station.path(), "vendra");
    const QStringList tryLock {"--nonblock", "--conflict-exit-code", "7", lockFile, "true"};

    SingleInstance guard;
    ASSERT_TRUE(guard.tryAcquireIn(station.path(), "vendra"));
    EXPECT_EQ(QProcess::execute(flock, tryLock), 7);

    QProcess child;
    child.start("/bin/sh", {"-c", "for f in /proc/$$/fd/*; do readlink \"$f\"; done"});
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_FALSE(QString::fromLocal8Bit(child.readAllStandardOutput()).contains(lockFile));

    guard.release();
    EXPECT_EQ(QProcess::execute(flock, tryLock), 0);
}

// A folder's lock is the folder's, whatever session takes it: its file lies there, hidden, and
// every user may read it (and so lock it) even when its maker's umask says otherwise. A second
// guard is refused while the first holds it; the holder asking again keeps it.
TEST(SingleInstanceTest, AFoldersLockLiesInTheFolderAndIsReadableByAll)
{
    QTemporaryDir station;
    const QString file = SingleInstance::folderLockPath(station.path(), "vendra");
    EXPECT_EQ(file, station.path() + "/.vendra.lock");
    EXPECT_EQ(SingleInstance::folderLockPath(station.path(), "a/../b"),
        station.path() + "/.a_.._b.lock");
    const mode_t was = ::umask(077);
    SingleInstance first;
    const bool got = first.tryAcquireIn(station.path(), "vendra");
    ::umask(was);
    ASSERT_TRUE(got);
    EXPECT_EQ(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther),
        QFile::ReadGroup | QFile::ReadOther);
    SingleInstance second;
    EXPECT_FALSE(second.tryAcquireIn(station.path(), "vendra"));
    EXPECT_FALSE(second.isHeld());
    EXPECT_TRUE(first.tryAcquireIn(station.path(), "vendra"));
    first.release();
    EXPECT_TRUE(second.tryAcquireIn(station.path(), "vendra"));
}

} // namespace
