/*
 * Wraps the process's default SQLite file layer so tests can make chosen file operations fail.
 * install() registers a copy of the real layer as the new default, with its own xOpen and xDelete.
 * xOpen puts each real file's structure just after a FaultFile wrapper and points SQLite at
 * faultMethods. Those methods forward to the real file, except xWrite, xRead and xSync. One
 * process-wide State, set by arm, armDelete, setReadOnly and disarm, is read by the file methods
 * and reported back by writes() and fired().
 */
#include "support/FaultVfs.h"

#include <QByteArray>
#include <csignal>
#include <cstring>
#include <sqlite3.h>

namespace test {

namespace {

// Settings and counters shared by every open file; a failAt of 0 means no write is made to fail,
// and empty path parts match nothing.
struct State
{
    QByteArray pathPart;
    QByteArray after; // counting starts once a file whose path contains it is written
    int failAt = 0;
    int rc = SQLITE_FULL;
    int writes = 0;
    bool fired = false;
    QByteArray readOnlyPart;
    QByteArray deletePart;
    bool failReadAfterDelete = false;
    bool failNextRead = false; // of a database file whose path contains readPart
    QByteArray readPart;
};

State &state()
{
    // One instance for the whole process, built on first use.
    static State s;
    return s;
}

// Set by install(); once it is non-null, a later install() does nothing.
sqlite3_vfs *realVfs = nullptr;

// The wrapped file; the real file's own structure follows it in the same allocation.
struct FaultFile
{
    sqlite3_file base;
    sqlite3_file *real;
    const char *name; // valid until the file is closed
    bool database; // the database file itself, not a journal
};

// The cast holds because base is FaultFile's first member, so SQLite's file pointer is the wrapper
// itself.
sqlite3_file *real(sqlite3_file *f)
{
    return reinterpret_cast<FaultFile *>(f)->real;
}

int xClose(sqlite3_file *f)
{
    return real(f)->pMethods->xClose(real(f));
}

int xRead(sqlite3_file *f, void *buf, int n, sqlite3_int64 off)
{
    State &s = state();
    const FaultFile *file = reinterpret_cast<FaultFile *>(f);
    // Only main database files whose name holds readPart fail, and only once: the flag is cleared
    // before returning the error.
    if (s.failNextRead && file->database && file->name
        && std::strstr(file->name, s.readPart.constData())) {
        s.failNextRead = false;
        return SQLITE_IOERR_READ;
    }
    return real(f)->pMethods->xRead(real(f), buf, n, off);
}

int xWrite(sqlite3_file *f, const void *buf, int n, sqlite3_int64 off)
{
    State &s = state();
    const char *name = reinterpret_cast<FaultFile *>(f)->name;
    // The write that clears `after` is itself counted when its name also holds pathPart, so with
    // arm("data", 1, SQLITE_FULL, "data") the first write to any data file fails.
    if (!s.after.isEmpty() && name && std::strstr(name, s.after.constData()))
        s.after.clear();
    if (s.failAt > 0 && s.after.isEmpty() && name && std::strstr(name, s.pathPart.constData())) {
        // Only the write numbered exactly failAt fails; the counter keeps rising, so every later
        // write passes and fired stays set until the next arm or armDelete.
        if (++s.writes == s.failAt) {
            // SIGKILL cannot be caught, so the process ends before this write reaches the file.
            if (s.rc == FaultVfs::Die)
                ::raise(SIGKILL);
            s.fired = true;
            return s.rc;
        }
    }
    return real(f)->pMethods->xWrite(real(f), buf, n, off);
}

int xTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    return real(f)->pMethods->xTruncate(real(f), size);
}

// Tests lose no power: the files are not flushed to the device, which keeps them fast.
int xSync(sqlite3_file *, int)
{
    return SQLITE_OK;
}

int xFileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    return real(f)->pMethods->xFileSize(real(f), size);
}

int xLock(sqlite3_file *f, int lock)
{
    return real(f)->pMethods->xLock(real(f), lock);
}

int xUnlock(sqlite3_file *f, int lock)
{
    return real(f)->pMethods->xUnlock(real(f), lock);
}

int xCheckReservedLock(sqlite3_file *f, int *out)
{
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}

int xFileControl(sqlite3_file *f, int op, void *arg)
{
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}

int xSectorSize(sqlite3_file *f)
{
    return real(f)->pMethods->xSectorSize(real(f));
}

int xDeviceCharacteristics(sqlite3_file *f)
{
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}

int xShmMap(sqlite3_file *f, int page, int size, int extend, void volatile **out)
{
    return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
}

int xShmLock(sqlite3_file *f, int offset, int n, int flags)
{
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}

void xShmBarrier(sqlite3_file *f)
{
    real(f)->pMethods->xShmBarrier(real(f));
}

int xShmUnmap(sqlite3_file *f, int deleteFlag)
{
    return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
}

// Version 2: no memory-mapped pages, so every write goes through xWrite.
const sqlite3_io_methods faultMethods = {2, xClose, xRead, xWrite, xTruncate, xSync, xFileSize,
    xLock, xUnlock, xCheckReservedLock, xFileControl, xSectorSize, xDeviceCharacteristics, xShmMap,
    xShmLock, xShmBarrier, xShmUnmap, nullptr, nullptr};

// SQLite hands over szOsFile bytes, set in install() to hold both structures, so f + 1 is the real
// file's space; name can be null, which every strstr check guards against.
int xOpen(sqlite3_vfs *vfs, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    auto *f = reinterpret_cast<FaultFile *>(file);
    f->real = reinterpret_cast<sqlite3_file *>(f + 1);
    f->name = name;
    f->database = flags & SQLITE_OPEN_MAIN_DB;
    const QByteArray &readOnly = state().readOnlyPart;
    if (name && !readOnly.isEmpty() && std::strstr(name, readOnly.constData())
        && (flags & SQLITE_OPEN_MAIN_DB)) {
        // The real layer then opens the database read-only, whatever the engine asked for.
        flags &= ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        flags |= SQLITE_OPEN_READONLY;
    }
    const int rc = realVfs->xOpen(realVfs, name, f->real, flags, outFlags);
    // With pMethods left null, SQLite does not call xClose on a file that never opened.
    if (rc != SQLITE_OK || !f->real->pMethods) {
        file->pMethods = nullptr;
        return rc;
    }
    file->pMethods = &faultMethods;
    (void)vfs;
    return rc;
}

// The file is really removed before the error is returned, and only the first matching removal
// fails, since deletePart is cleared.
int xDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    State &s = state();
    const int rc = realVfs->xDelete(realVfs, name, syncDir);
    if (rc != SQLITE_OK || s.deletePart.isEmpty() || !std::strstr(name, s.deletePart.constData()))
        return rc;
    s.deletePart.clear();
    s.fired = true;
    s.failNextRead = s.failReadAfterDelete;
    return SQLITE_IOERR_DIR_FSYNC;
}

} // namespace

// The static vfs must outlive its registration; copying realVfs keeps every method not replaced
// here, and the final 1 makes this layer the default.
void FaultVfs::install()
{
    static sqlite3_vfs vfs;
    if (realVfs)
        return;
    sqlite3_initialize();
    realVfs = sqlite3_vfs_find(nullptr);
    vfs = *realVfs;
    vfs.zName = "vendra-faults";
    vfs.szOsFile = int(sizeof(FaultFile)) + realVfs->szOsFile;
    vfs.xOpen = xOpen;
    vfs.xDelete = xDelete;
    vfs.pAppData = nullptr;
    sqlite3_vfs_register(&vfs, 1);
}

// Resets the write counter and fired, but leaves the delete, read and read-only settings as they
// are.
void FaultVfs::arm(const QString &pathPart, int failAt, int rc, const QString &after)
{
    State &s = state();
    s.pathPart = pathPart.toUtf8();
    s.after = after.toUtf8();
    s.failAt = failAt;
    s.rc = rc;
    s.writes = 0;
    s.fired = false;
}

void FaultVfs::setReadOnly(const QString &pathPart)
{
    state().readOnlyPart = pathPart.toUtf8();
}

// Leaves the write settings and counter untouched; the read fault is armed only when the delete
// fires.
void FaultVfs::armDelete(const QString &pathPart, bool thenFailARead, const QString &readPart)
{
    State &s = state();
    s.readPart = readPart.toUtf8();
    s.deletePart = pathPart.toUtf8();
    s.failReadAfterDelete = thenFailARead;
    s.failNextRead = false;
    s.fired = false;
}

// Stops further faults but keeps the counter, fired and the read-only part, which only
// setReadOnly({}) ends.
void FaultVfs::disarm()
{
    State &s = state();
    s.failAt = 0;
    s.deletePart.clear();
    s.failNextRead = false;
}

int FaultVfs::writes()
{
    return state().writes;
}

bool FaultVfs::fired()
{
    return state().fired;
}

} // namespace test
