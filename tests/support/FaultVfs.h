#pragma once

#include <QString>

namespace test {

// A file layer under the engine that makes one chosen write fail, as a full disk or a failing
// device does. Once armed it counts the writes to files whose path contains `pathPart` (a data
// directory, a journal) and fails the one numbered `failAt` (from 1) with the engine's result
// code `rc`; every other call goes through to the real files. Installed once per process as the
// default file layer; disarmed it changes nothing but that files are not flushed to the device.
class FaultVfs
{
public:
    // The result code that kills the process instead, just before the chosen write.
    static constexpr int Die = -1;

    static void install();
    // With `after`, writes are counted only once a file whose path contains it was written.
    static void arm(const QString &pathPart, int failAt, int rc, const QString &after = {});
    // The next removal of a file whose path contains `pathPart` removes it, then fails as a
    // folder that could not be flushed does. With `thenFailARead`, the next read after it of a
    // database file (not a journal) whose path contains `readPart` fails as a failing device
    // does.
    static void armDelete(
        const QString &pathPart, bool thenFailARead = false, const QString &readPart = {});
    static void disarm();
    // Files whose path contains `pathPart` open read-only from now on, as a file without write
    // permission does (whoever runs the test); an empty part ends it.
    static void setReadOnly(const QString &pathPart);
    static int writes(); // counted since arm
    static bool fired(); // the chosen write has failed
};

} // namespace test
