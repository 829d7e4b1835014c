#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QFile;
class QFileDevice;
class QIODevice;

enum TBackupMode { bmAll, bmIncremental };
enum TCompressionLevel { clFastest, clNone, clDefault, clMax };
enum TRestoreMode { rmAll, rmNoOverwrite, rmNewer, rmExisting, rmExistingNewer };
using TPercentage = int;

class TBackupFile;
using TProgressEvent = std::function<void(
    TBackupFile &sender, const QString &fileName, TPercentage percent, bool &Continue)>;
using TNeedDiskEvent = std::function<void(TBackupFile &sender, quint16 disk, bool &Continue)>;
using TRestoreFileEvent
    = std::function<void(TBackupFile &sender, QString &fileName, qint32 dateTime, bool &restore)>;
using TFileRestoredEvent
    = std::function<void(TBackupFile &sender, QString &fileName, QFileDevice &target)>;
using TBackupErrorEvent
    = std::function<void(TBackupFile &sender, int code, const QString &message)>;
// Checks a restored file, written under staged, before it replaces target: gives the fault as
// said after the file's name ("damaged (...)"), empty when the file may replace it.
using TVerifyFileEvent = std::function<QString(const QString &target, const QString &staged)>;
// Fills copy (a fresh temporary name) with a consistent copy of file and returns true, or
// returns false when the file is to be read as it stands.
using TSnapshotEvent = std::function<bool(const QString &file, const QString &copy)>;
// The database files that stand in a folder without being files there (the tables of a
// database server stand as the data directory's "rivex.db"), as absolute paths: a mask lists
// them as if they were there, and their bytes come through OnSnapshot.
using TDatabaseFilesEvent = std::function<QStringList()>;

// The backup archive: the files of a list of masks in one compressed archive, split over
// volumes when a volume size is set, and restored from it. It knows nothing of the database;
// it reports progress, disk changes and errors through its events.
//
// Invariants: a backup or restore that failed, was stopped or found nothing to do never
// returns True. The reader bounds everything it reads (names, blocks, the file-ID list) and
// expands no more than the header's total (the file-ID list no more than the archive's size
// can hold); it writes only below the target folder it was given, each name once (without
// regard to case) and only a name stored as UTF-8. Files are replaced only once every file
// was read whole and passed OnVerifyFile, all together through a journal (see
// db::StagedFiles), so a damaged archive or a kill leaves the files as they were. An archive
// takes its name only once written whole and flushed, its volumes in one folder all together,
// so a failed or cancelled backup keeps the earlier set; a restore's file count must match the
// entries found, and every volume must carry its set's mark. Temporary files are made afresh
// and never written through a link at their names. Archives and restored files are for their
// owner alone (mode 0600). Memory does not grow with a file's size: each block is one stream of
// its own, at most 16384 bytes.
class TBackupFile
{
public:
    TBackupFile();
    ~TBackupFile();
    TBackupFile(const TBackupFile &) = delete;
    TBackupFile &operator=(const TBackupFile &) = delete;

    static constexpr int BlockSize = 16384;
    static constexpr int MaxNameLength = 4096;
    static constexpr qint32 DiskSize = 1400000; // one diskette
    static inline const QString FileListName = QStringLiteral("FILE:LIST");

    QString Version() const { return QStringLiteral("5.00"); }
    void setVersion(const QString &) { } // read-only, as it always was
    QString BackupTitle;
    TBackupMode BackupMode() const { return m_backupMode; }
    void setBackupMode(TBackupMode mode);
    TCompressionLevel CompressionLevel = clFastest;
    TRestoreMode RestoreMode = rmAll;
    qint32 MaxSize = 0; // bytes per volume; 0 = one volume of any size
    bool SetArchiveFlag = false;
    bool RestoreFullPath = false;
    bool SaveFileID = false;
    // Each volume goes to a disk of its own (the user changes the disk at each prompt), so it
    // takes its name before the next disk is asked for. Otherwise the volumes share one folder
    // and replace the earlier set together once the last one is written.
    bool SeparateDisks = false;

    TProgressEvent OnProgress;
    TNeedDiskEvent OnNeedDisk;
    TRestoreFileEvent OnRestoreFile;
    TFileRestoredEvent OnFileRestored;
    TBackupErrorEvent OnError;
    TSnapshotEvent OnSnapshot;
    TDatabaseFilesEvent OnDatabaseFiles;
    TVerifyFileEvent OnVerifyFile;

    // True when every file was written and the end marker stands.
    bool Backup(const QStringList &fileList, const QString &archiveName);
    // True when no error occurred and the operation was not stopped. Files are written only
    // below targetPath; an empty target path restores nothing.
    bool Restore(const QString &archiveName, QString targetPath);
    // Title, total size and file count; the file-ID lines into list when given and stored.
    void GetArchiveInfo(const QString &archiveName, QStringList *list, QString &title);
    int CompressionRate() const;
    bool IsBusy() const { return m_busy; }
    void Abort() { m_continue = false; }
    void ReportError(int code);

    qint32 FileCount() const { return m_fileCount; }
    qint32 FilesProcessed() const { return m_filesProcessed; }
    qint32 TotalSize() const { return m_totalSize; }
    int LastError() const { return m_error; }

    static QString ErrorMessage(int code);
    // The name of volume n (2, 3, ...): the archive name with the extension ".002", ".003".
    static QString VolumeName(const QString &archiveName, int volume);
    // Where a stored name is restored below target (ending in "/"), or an empty string when
    // the name is not safe to write: absolute once its root ("/" or "x:\") is stripped, with
    // a ".." part, a control character or no file part.
    static QString RestoreTarget(const QString &stored, const QString &target, bool fullPath);

private:
    struct Item;
    struct Volume;
    class Codec;

    void fail(int code, const QString &detail = {});
    void progress(const QString &fileName, qint64 done); // by the bytes done of the total
    void report(const QString &fileName, TPercentage percent);
    void letMessagesRun();
    bool askDisk(int volume);

    void ExpandFileMask(const QString &entry, QStringList &list, const QString &archive);
    bool collect(const QStringList &files, std::vector<Item> &items, QByteArray &idText,
        const QString &workError);
    // One segment of at most left bytes of source; left is what remains of the file after it.
    bool WriteFileBlocks(QFile &source, qint64 &left, Volume &out);
    bool writeEntries(const std::vector<Item> &items, Volume &out);
    // Reads one segment into target, or passes it over when target is null; more than room
    // bytes refuse it. A restored file's bytes count for the progress and against the total.
    bool ExtractFileData(Volume &in, QIODevice *target, qint64 room, bool restoring = true);
    bool restoreEntries(Volume &in, const QString &target);
    qint64 totalRoom() const; // what the header's total leaves for the files still to come
    qint64 fileListRoom(const QString &archiveName) const;

    TBackupMode m_backupMode = bmAll;
    qint32 m_fileCount = 0;
    qint32 m_filesProcessed = 0;
    qint32 m_totalSize = 0;
    qint64 m_bytesProcessed = 0;
    qint64 m_bytesWritten = 0;
    QString m_currentFile;
    QString m_targetFile; // where the file being restored goes
    QString m_archiveName;
    bool m_busy = false;
    bool m_continue = true;
    int m_error = 0;
    QString m_errorDetail;
    int m_volume = 1;
    // Negative, random for each backup: written where a reader passes a name's length over, in
    // each volume of a set, so that a volume of another backup is told from the set's own.
    qint32 m_setMark = 0;
    std::unique_ptr<Codec> m_codec;
    class WorkFolder;
    std::unique_ptr<WorkFolder> m_work; // consistent copies of the databases, the file IDs
    QStringList m_databaseFiles; // of the running backup: OnDatabaseFiles' answer
};

// The MS-DOS packed date-time of local time: date in the high 16 bits, time in the low.
qint32 DateTimeToFileDate(const QDateTime &local);
QDateTime FileDateToDateTime(qint32 fileDate); // invalid when the value is no date
qint32 FileDateOf(const QString &path); // a file's last write, 0 when it does not exist
