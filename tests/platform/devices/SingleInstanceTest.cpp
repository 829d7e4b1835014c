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

// Each test gets its own runtime folder, so no lock of a real session is touched.
class SingleInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid());
        m_previous = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_previous); }

    QTemporaryDir runtime;

private:
    QByteArray m_previous;
};

TEST_F(SingleInstanceTest, SecondGuardFailsWhileTheFirstLivesAndSucceedsAfter)
{
    SingleInstance second;
    {
        SingleInstance first;
        ASSERT_TRUE(first.tryAcquire("Vendra"));
        EXPECT_FALSE(second.tryAcquire("Vendra"));
        EXPECT_FALSE(second.isHeld());
        EXPECT_TRUE(first.tryAcquire("Vendra")) << "the holder asking again keeps its lock";
    }
    EXPECT_TRUE(second.tryAcquire("Vendra"));
    SingleInstance other;
    EXPECT_TRUE(other.tryAcquire("Vendrafix")) << "another name is another lock";
}

TEST_F(SingleInstanceTest, LockFileLivesInTheRuntimeFolderOrTmp)
{
    const QString uid = QString::number(::getuid());
    EXPECT_EQ(SingleInstance::lockFilePath("Vendra"), runtime.path() + "/Vendra-" + uid + ".lock");
    EXPECT_EQ(SingleInstance::lockFilePath("a/../b"), runtime.path() + "/a_.._b-" + uid + ".lock");
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(SingleInstance::lockFilePath("Vendra"), "/tmp/Vendra-" + uid + ".lock");
}

// Another process (a second copy of the program) sees the lock, and a program started while it
// is held does not inherit it.
TEST_F(SingleInstanceTest, LockIsSeenByOtherProcessesAndNotInherited)
{
    const QString flock = QStandardPaths::findExecutable("flock");
    if (flock.isEmpty())
        GTEST_SKIP() << "the flock program is not installed";
    const QString lockFile = SingleInstance::lockFilePath("Vendra");
    const QStringList tryLock {"--nonblock", "--conflict-exit-code", "7", lockFile, "true"};

    SingleInstance guard;
    ASSERT_TRUE(guard.tryAcquire("Vendra"));
    EXPECT_EQ(QProcess::execute(flock, tryLock), 7);

    QProcess child;
    child.start("/bin/sh", {"-c", "for f in /proc/$$/fd/*; do readlink \"$f\"; done"});
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_FALSE(QString::fromLocal8Bit(child.readAllStandardOutput()).contains(lockFile));

    guard.release();
    EXPECT_EQ(QProcess::execute(flock, tryLock), 0);
}

// A folder's lock is the folder's, whatever session takes it: its file lies there, hidden, and
// every user may read it (and so lock it) even when its maker's umask says otherwise.
TEST_F(SingleInstanceTest, AFoldersLockLiesInTheFolderAndIsReadableByAll)
{
    QTemporaryDir station;
    const QString file = SingleInstance::folderLockPath(station.path(), "vendra");
    EXPECT_EQ(file, station.path() + "/.vendra.lock");
    const mode_t was = ::umask(077);
    SingleInstance first;
    const bool got = first.tryAcquireIn(station.path(), "vendra");
    ::umask(was);
    ASSERT_TRUE(got);
    EXPECT_EQ(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther),
        QFile::ReadGroup | QFile::ReadOther);
    // Another session (its own runtime folder) on the same folder is refused.
    qputenv("XDG_RUNTIME_DIR", QTemporaryDir().path().toUtf8());
    SingleInstance second;
    EXPECT_FALSE(second.tryAcquireIn(station.path(), "vendra"));
    first.release();
    EXPECT_TRUE(second.tryAcquireIn(station.path(), "vendra"));
}

} // namespace
