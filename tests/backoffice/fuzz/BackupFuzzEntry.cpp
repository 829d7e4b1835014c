/*
 * Writes the fuzz input as an archive and as a second volume beside it, reads the archive
 * information, then restores into a target folder that is emptied first. A walk of the temporary
 * folder afterwards aborts on any entry outside the two volumes and the target, as does a reader
 * still busy after the restore.
 */
#include "BackupFuzzEntry.h"

#include "backoffice/backup.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

namespace {

void writeBytes(const QString &path, const uint8_t *data, size_t size)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(reinterpret_cast<const char *>(data), qint64(size));
}

} // namespace

int BackupFuzzOne(const uint8_t *data, size_t size)
{
    // Static, so one folder serves every input; the target is removed and remade on each run.
    static QTemporaryDir dir;
    const QString root = dir.path();
    const QString archive = root + "/a.bck";
    const QString target = root + "/out";
    QDir(target).removeRecursively();
    QDir().mkpath(target);
    writeBytes(archive, data, size);
    writeBytes(root + "/a.002", data, size);

    TBackupFile bf;
    bf.OnError = [](TBackupFile &, int, const QString &) {};
    int disks = 0;
    // The fourth disk request answers no, so a chain of volumes cannot keep asking forever.
    bf.OnNeedDisk = [&disks](TBackupFile &, quint16, bool &go) { go = ++disks < 4; };
    QStringList lines;
    QString title;
    bf.GetArchiveInfo(archive, &lines, title);
    bf.RestoreFullPath = size % 2 == 1;
    bf.Restore(archive, target);
    if (bf.IsBusy())
        abort();

    // Nothing but the two volumes and the target folder's contents.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path != archive && path != root + "/a.002" && path != target
            && !path.startsWith(target + '/'))
            abort();
    }
    return 0;
}
