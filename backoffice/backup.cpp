// The backup archive. Layout, all integers int32 little-endian, a string an int32 byte count and
// its bytes: header (title, total size, file count); per file its name, its DOS date-time and
// data segments ("EC2\0", blocks of int32 n and |n| bytes: n > 0 a zlib stream expanding to at
// most 16384 bytes, n < 0 stored bytes, n = 0 the segment's end); a segment cut by the volume
// size is followed by the record "NEXT:DISKnnn" and goes on in the next volume; int32 0 ends
// the archive. Where a name's length is read a negative int32 is passed over: a set of volumes
// carries its mark so, once before each volume record and once after the first segment of each
// further volume, the same negative number throughout the set; each further volume also opens
// with it and its own number (older sets' volumes open with their segment's tag).
//
// Invariants: an operation that failed or was stopped never reports success; the reader
// checks every length before it allocates or seeks, expands no more than the archive declares
// and its size allows, and writes only below its target folder; temporary files are made
// afresh, never through a link at their names.
#include "backoffice/backup.h"

#include "platform/db/DataFolder.h"
#include "platform/ui/Application.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUuid>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

const QByteArray SegmentTag("EC2\0", 4);
const QByteArray NextDisk("NEXT:DISK");
constexpr int VolumeReserve = 16484; // a block and its length always fit below MaxSize

int zlibLevel(TCompressionLevel level)
{
    switch (level) {
    case clFastest:
        return 1;
    case clNone:
        return 0;
    case clDefault:
        return Z_DEFAULT_COMPRESSION;
    case clMax:
        return 9;
    }
    return 1;
}

// Masks match as they always did: without regard to case, and "*.*" takes every file.
QRegularExpression maskPattern(QString mask)
{
    if (mask == QLatin1String("*.*"))
        mask = QStringLiteral("*");
    return QRegularExpression(QRegularExpression::wildcardToRegularExpression(mask),
        QRegularExpression::CaseInsensitiveOption);
}

bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

} // namespace

// ---- DOS date-times ------------------------------------------------------------------------

qint32 DateTimeToFileDate(const QDateTime &local)
{
    QDateTime t = local.toLocalTime();
    const QDate d = t.date();
    if (d.year() < 1980)
        return qint32((1u << 21) | (1u << 16)); // 01/01/1980 00:00
    if (d.year() > 2107)
        t = QDateTime(QDate(2107, 12, 31), QTime(23, 59, 58));
    const QDate date = t.date();
    const QTime time = t.time();
    const quint32 v = (quint32(date.year() - 1980) << 25) | (quint32(date.month()) << 21)
        | (quint32(date.day()) << 16) | (quint32(time.hour()) << 11)
        | (quint32(time.minute()) << 5) | quint32(time.second() / 2);
    return qint32(v);
}

QDateTime FileDateToDateTime(qint32 fileDate)
{
    const quint32 v = quint32(fileDate);
    const QDate date(int(1980 + (v >> 25)), int((v >> 21) & 15), int((v >> 16) & 31));
    const QTime time(int((v >> 11) & 31), int((v >> 5) & 63), int(v & 31) * 2);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

qint32 FileDateOf(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? DateTimeToFileDate(info.lastModified()) : 0;
}

// ---- the codec: one zlib stream per block, state kept for the whole operation --------------

class TBackupFile::Codec
{
public:
    ~Codec()
    {
        if (m_deflating)
            deflateEnd(&m_deflate);
        if (m_inflating)
            inflateEnd(&m_inflate);
    }

    enum class Result { Ok, Damaged, Failed };

    // Compresses one piece in one call; false when zlib fails. stored is true when the stream
    // did not fit the output area, and the piece is to be stored as it is.
    bool compress(int level, const char *in, int n, QByteArray &out, bool &stored)
    {
        if (!m_deflating || m_level != level) {
            if (m_deflating)
                deflateEnd(&m_deflate);
            m_deflate = {};
            m_deflating
                = deflateInit2(&m_deflate, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
            m_level = level;
            if (!m_deflating)
                return false;
        } else if (deflateReset(&m_deflate) != Z_OK) {
            return false;
        }
        out.resize(BlockSize);
        m_deflate.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in));
        m_deflate.avail_in = uInt(n);
        m_deflate.next_out = reinterpret_cast<Bytef *>(out.data());
        m_deflate.avail_out = BlockSize;
        const int rc = deflate(&m_deflate, Z_FINISH);
        if (rc == Z_STREAM_END) {
            out.resize(int(m_deflate.total_out));
            stored = false;
            return true;
        }
        if (rc == Z_OK || rc == Z_BUF_ERROR) { // the stream does not fit
            stored = true;
            return true;
        }
        return false;
    }

    // Expands one block in one call into at most 16384 bytes. Damaged: the data is no zlib
    // stream, or it does not end inside the area or leaves bytes over; Failed: zlib fails.
    Result expand(const QByteArray &in, QByteArray &out)
    {
        if (!m_inflating) {
            m_inflate = {};
            m_inflating = inflateInit2(&m_inflate, 15) == Z_OK;
            if (!m_inflating)
                return Result::Failed;
        } else if (inflateReset(&m_inflate) != Z_OK) {
            return Result::Failed;
        }
        out.resize(BlockSize);
        m_inflate.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
        m_inflate.avail_in = uInt(in.size());
        m_inflate.next_out = reinterpret_cast<Bytef *>(out.data());
        m_inflate.avail_out = BlockSize;
        const int rc = inflate(&m_inflate, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) {
            out.resize(int(m_inflate.total_out));
            return m_inflate.avail_in == 0 ? Result::Ok : Result::Damaged;
        }
        // Data zlib cannot read is a damaged block; only zlib's own failure is not.
        if (rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR)
            return Result::Failed;
        return Result::Damaged;
    }

private:
    z_stream m_deflate {};
    z_stream m_inflate {};
    bool m_deflating = false;
    bool m_inflating = false;
    int m_level = 0;
};

// Whether a file-ID list can be the list of an archive of count files: a line a file, each as
// long as a name and its date and size.
bool fileListFits(const QByteArray &text, qint32 count)
{
    const QStringList lines
        = QString::fromUtf8(text).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    constexpr int MaxLine = TBackupFile::MaxNameLength + 40;
    return lines.size() <= count
        && std::all_of(lines.cbegin(), lines.cend(),
            [](const QString &line) { return line.size() <= MaxLine; });
}

// ---- one volume of the archive -------------------------------------------------------------

// The cause of a failed file operation: the file's own error, or the system's when the file
// has none to give.
QString causeOf(const QFileDevice &file, int systemError)
{
    const QString own = file.error() != QFileDevice::NoError ? file.errorString() : QString();
    if (!own.isEmpty() && own != QLatin1String("Unknown error"))
        return own;
    return systemError != 0 ? QString::fromLocal8Bit(std::strerror(systemError))
                            : QStringLiteral("the file could not be written");
}

constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

struct TBackupFile::Volume
{
    QFile file;
    QString name;
    QString part; // the temporary name a volume is written under
    bool writing = false; // file is the temporary of a volume being written
    bool markDue = false; // a further volume: the set's mark follows its first segment
    // The volumes of one folder, put in place together once the last is written; none when
    // each volume goes to a disk of its own and takes its name before the disk is changed.
    db::StagedFiles *set = nullptr;
    QString cause; // why the last write, flush or rename failed

    ~Volume() { abandon(); }
    // A volume is written under a temporary name in its folder and takes its own name only
    // once it is whole and on the disk: a failure or a stop keeps the earlier archive.
    static QString partName(const QString &volume) { return volume + QStringLiteral(".writing"); }
    bool create(const QString &volume)
    {
        abandon();
        name = volume;
        cause.clear();
        // Made afresh, never through a link standing at the temporary name.
        int fd = -1;
        if (set) {
            part = set->stage(volume, cause, fd);
        } else {
            part = partName(volume);
            fd = db::createExclusive(part, cause);
        }
        if (fd < 0)
            return false;
        writing = file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
        if (!writing) {
            cause = causeOf(file, errno);
            ::close(fd);
            QFile::remove(part);
        }
        return writing;
    }
    // Writes the volume through to the disk; on its own disk it then takes its name.
    bool finish()
    {
        if (!file.flush()) {
            cause = causeOf(file, errno);
            return false;
        }
        if (!db::syncToDisk(file.handle())) {
            cause = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        file.close();
        writing = false;
        if (set)
            return true;
        if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(name).constData())
            != 0) {
            cause = QString::fromLocal8Bit(std::strerror(errno));
            QFile::remove(part);
            return false;
        }
        return true;
    }
    void abandon()
    {
        if (!writing)
            return;
        file.close();
        QFile::remove(part);
        writing = false;
    }
    // The volume and why writing it failed.
    QString fault() const
    {
        return QStringLiteral("%1: %2").arg(name, cause.isEmpty() ? causeOf(file, errno) : cause);
    }

    bool writeInt(qint32 v)
    {
        const qint32 le = qToLittleEndian(v);
        return file.write(reinterpret_cast<const char *>(&le), 4) == 4;
    }
    bool writeBytes(const QByteArray &b) { return file.write(b) == b.size(); }
    bool writeString(const QByteArray &b) { return writeInt(qint32(b.size())) && writeBytes(b); }

    bool readInt(qint32 &v)
    {
        char b[4];
        if (file.read(b, 4) != 4)
            return false;
        v = qFromLittleEndian<qint32>(b);
        return true;
    }
    // n bytes, only when the volume holds them: a damaged length never allocates more.
    bool readBytes(qint64 n, QByteArray &out)
    {
        if (n < 0 || n > file.size() - file.pos())
            return false;
        out = file.read(n);
        return out.size() == n;
    }
    bool skip(qint64 n)
    {
        if (n < 0 || n > file.size() - file.pos())
            return false;
        return file.seek(file.pos() + n);
    }
    bool readString(QByteArray &out)
    {
        qint32 n = 0;
        return readInt(n) && n >= 0 && n <= MaxNameLength && readBytes(n, out);
    }
};

// The busy flag, cleared however the operation ends, an exception of a handler included.
struct Busy
{
    bool &flag;
    explicit Busy(bool &f)
        : flag(f)
    {
        flag = true;
    }
    ~Busy() { flag = false; }
};

// A listed file: the name it is stored under, the file its bytes come from (a snapshot of a
// database, the file itself or the temporary file of the file-ID list), its date-time.
struct TBackupFile::Item
{
    QString name;
    QString source;
    qint32 fileDate = 0;
    qint64 size = 0; // as counted in the header's total: no more is written
};

// ---- the backup's working folder -----------------------------------------------------------

// Where a running backup keeps its database snapshots and its file-ID list: a folder of its
// own below the temporary folder, held by a lock while the backup runs. A backup that was
// killed leaves its folder unlocked, and the next backup removes it.
class TBackupFile::WorkFolder
{
public:
    static std::unique_ptr<WorkFolder> make(QString &why)
    {
        RemoveStale();
        auto work = std::unique_ptr<WorkFolder>(new WorkFolder);
        const QString root = rootPath();
        const QString id = QUuid::createUuid().toString(QUuid::Id128).left(16);
        work->m_path = root + '/' + id;
        // The temporary folder may be shared: this user's own folder there, no link, for
        // nobody else; and a fresh folder of its own for each backup.
        const QByteArray rootName = QFile::encodeName(root);
        struct stat st = {};
        if ((::mkdir(rootName.constData(), 0700) != 0 && errno != EEXIST)
            || ::lstat(rootName.constData(), &st) != 0 || !S_ISDIR(st.st_mode)
            || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
            why = QStringLiteral("%1 cannot be used.").arg(root);
            return {};
        }
        work->m_lock = ::open(QFile::encodeName(lockName(work->m_path)).constData(),
            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (work->m_lock < 0 || ::flock(work->m_lock, LOCK_EX | LOCK_NB) != 0
            || ::mkdir(QFile::encodeName(work->m_path).constData(), 0700) != 0) {
            why = QStringLiteral("%1 cannot be made.").arg(work->m_path);
            return {};
        }
        return work;
    }
    ~WorkFolder()
    {
        if (m_lock < 0)
            return;
        QDir(m_path).removeRecursively();
        QFile::remove(lockName(m_path));
        ::close(m_lock);
    }
    QString filePath(const QString &name) const { return m_path + '/' + name; }

    // Removes the folders of backups that no longer run.
    static void RemoveStale()
    {
        const QDir root(rootPath());
        for (const QString &lock : root.entryList({QStringLiteral("*.lock")}, QDir::Files)) {
            const QString path = root.filePath(lock);
            const int fd
                = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0)
                continue;
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                QDir(path.chopped(5)).removeRecursively();
                QFile::remove(path);
            }
            ::close(fd);
        }
    }

private:
    WorkFolder() = default;
    static QString rootPath()
    {
        return QDir::tempPath() + QStringLiteral("/vendra-backup-%1").arg(::getuid());
    }
    static QString lockName(const QString &folder) { return folder + QStringLiteral(".lock"); }

    QString m_path;
    int m_lock = -1;
};

// ---- common --------------------------------------------------------------------------------

TBackupFile::TBackupFile() = default;
TBackupFile::~TBackupFile() = default;

void TBackupFile::setBackupMode(TBackupMode mode)
{
    if (mode == bmIncremental && m_backupMode != bmIncremental)
        SetArchiveFlag = true;
    m_backupMode = mode;
}

QString TBackupFile::ErrorMessage(int code)
{
    switch (code) {
    case 1:
        return QStringLiteral("Cannot read file");
    case 2:
        return QStringLiteral("Overwriting file failed");
    case 3:
        return QStringLiteral("Cannot read archive");
    case 4:
        return QStringLiteral("Cannot write to archive");
    case 5:
        return QStringLiteral("Invalid archive type");
    case 6:
        return QStringLiteral("Compression error");
    case 7:
        return QStringLiteral("Cannot create temporary file to save the file IDs");
    }
    return {};
}

// The first error of an operation is the one reported; every error stops the operation.
void TBackupFile::fail(int code, const QString &detail)
{
    if (m_error == 0) {
        m_error = code;
        // A few short lines, so that the message box fits the screen.
        constexpr int MaxLines = 3, MaxLine = 300;
        QStringList lines = detail.split(u'\n', Qt::SkipEmptyParts).mid(0, MaxLines);
        for (QString &line : lines)
            if (line.size() > MaxLine)
                line = line.left(MaxLine - 3) + QStringLiteral("...");
        m_errorDetail = lines.join(u'\n');
    }
    m_continue = false;
}

void TBackupFile::ReportError(int code)
{
    QString message = ErrorMessage(code);
    if (code == m_error && !m_errorDetail.isEmpty())
        message += '\r' + m_errorDetail;
    if (OnError)
        OnError(*this, code, message);
    else
        ui::dialogs().showMessage(message);
}

int TBackupFile::CompressionRate() const
{
    if (m_totalSize <= 0)
        return 0;
    return int(100 - m_bytesWritten * 100 / m_totalSize);
}

void TBackupFile::letMessagesRun()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

void TBackupFile::progress(const QString &fileName, qint64 done)
{
    const qint64 percent = m_totalSize > 0 ? done * 100 / m_totalSize : 0;
    report(fileName, TPercentage(std::clamp<qint64>(percent, 0, 100)));
}

void TBackupFile::report(const QString &fileName, TPercentage percent)
{
    if (!OnProgress)
        return;
    bool go = m_continue;
    OnProgress(*this, fileName, percent, go);
    if (!go)
        m_continue = false;
}

bool TBackupFile::askDisk(int volume)
{
    bool go = true;
    if (OnNeedDisk)
        OnNeedDisk(*this, quint16(volume), go);
    else
        go = ui::dialogs().askOkCancel(
            QStringLiteral("Please insert disk %1 and click OK to continue.").arg(volume));
    if (!go)
        m_continue = false;
    return m_continue;
}

QString TBackupFile::VolumeName(const QString &archiveName, int volume)
{
    const QFileInfo info(archiveName);
    QString base = info.fileName();
    const int dot = base.lastIndexOf('.');
    if (dot > 0)
        base.truncate(dot);
    const QString digits = QStringLiteral("%1").arg(volume % 1000, 3, 10, QLatin1Char('0'));
    const QString dir = info.path();
    return (dir == QLatin1String(".") && !archiveName.startsWith(QLatin1String("./")) ? QString()
                                                                                      : dir + '/')
        + base + '.' + digits;
}

// ---- backup --------------------------------------------------------------------------------

// One entry of the list: a mask, optionally followed by the switch " /s" for its sub-folders,
// whose files are taken depth first. Names keep their case; a name already listed (compared
// without regard to case) and the archive itself are left out.
void TBackupFile::ExpandFileMask(const QString &entry, QStringList &list, const QString &archive)
{
    QString mask = entry.trimmed();
    const bool subFolders = mask.endsWith(QLatin1String(" /s"), Qt::CaseInsensitive);
    if (subFolders)
        mask = mask.chopped(3).trimmed();
    const QFileInfo maskInfo(mask);
    const QDir dir = maskInfo.absoluteDir();
    if (subFolders) {
        const QStringList folders = dir.entryList(
            QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
        for (const QString &folder : folders)
            ExpandFileMask(
                dir.filePath(folder) + '/' + maskInfo.fileName() + QStringLiteral(" /s"), list,
                archive);
    }
    const QRegularExpression pattern = maskPattern(maskInfo.fileName());
    const QFileInfoList files
        = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &f : files) {
        if (!pattern.match(f.fileName()).hasMatch())
            continue;
        const QString path = f.absoluteFilePath();
        if (path == archive)
            continue;
        if (list.contains(path, Qt::CaseInsensitive))
            continue;
        // No archive attribute on this system: an incremental backup takes every file.
        list << path;
    }
    for (const QString &path : m_databaseFiles) {
        const QFileInfo f(path);
        if (f.absoluteDir() == dir && pattern.match(f.fileName()).hasMatch()
            && !list.contains(path, Qt::CaseInsensitive))
            list << path;
    }
}

// The total size, the snapshots of databases and the file-ID lines, before anything is
// written: a total the header cannot hold refuses the backup.
bool TBackupFile::collect(const QStringList &files, std::vector<Item> &items, QByteArray &idText,
    const QString &workError)
{
    qint64 total = 0;
    for (const QString &path : files) {
        const QFileInfo info(path);
        const bool elsewhere = m_databaseFiles.contains(path, Qt::CaseInsensitive);
        if (!info.exists() && !elsewhere)
            continue;
        Item item {path, path,
            DateTimeToFileDate(elsewhere ? QDateTime::currentDateTime() : info.lastModified())};
        qint64 size = info.size();
        if (OnSnapshot) {
            if (!m_work) {
                fail(1, QStringLiteral("%1: no folder for its copy: %2").arg(path, workError));
                return false;
            }
            const QString copy = m_work->filePath(QString::number(items.size()));
            try {
                if (OnSnapshot(path, copy)) {
                    item.source = copy;
                    size = QFileInfo(copy).size();
                }
            } catch (const std::exception &e) {
                fail(1, QStringLiteral("%1: %2").arg(path, QString::fromUtf8(e.what())));
                return false;
            }
        }
        if (elsewhere && item.source == path) {
            fail(1, QStringLiteral("%1: no copy of it was taken.").arg(path));
            return false;
        }
        total += size;
        item.size = size;
        if (SaveFileID)
            idText
                += QStringLiteral("%1\t%2=%3\r\n").arg(path).arg(item.fileDate).arg(size).toUtf8();
        items.push_back(item);
    }
    if (items.empty()) {
        fail(1, QStringLiteral("No file matches the backup list."));
        return false;
    }
    if (SaveFileID)
        total += idText.size();
    if (total > std::numeric_limits<qint32>::max()) {
        fail(4,
            QStringLiteral("The files come to %1 bytes; one archive holds at most %2 bytes.")
                .arg(total)
                .arg(std::numeric_limits<qint32>::max()));
        return false;
    }
    m_totalSize = qint32(total);
    return true;
}

bool TBackupFile::Backup(const QStringList &fileList, const QString &archiveName)
{
    m_error = 0;
    m_errorDetail.clear();
    const Busy busy(m_busy);
    m_fileCount = m_filesProcessed = 0;
    m_totalSize = 0;
    m_bytesProcessed = m_bytesWritten = 0;
    m_archiveName = archiveName;
    const QString archive = QFileInfo(archiveName).absoluteFilePath();
    m_databaseFiles = OnDatabaseFiles ? OnDatabaseFiles() : QStringList();
    QStringList files;
    for (const QString &entry : fileList)
        ExpandFileMask(entry, files, archive);

    m_continue = true;
    report({}, 0);
    std::vector<Item> items;
    QByteArray idText;
    QString workError;
    if (OnSnapshot || SaveFileID)
        m_work = WorkFolder::make(workError);
    bool ok = collect(files, items, idText, workError);
    if (ok && SaveFileID) {
        QFile idFile(m_work ? m_work->filePath(QStringLiteral("FID")) : QString());
        if (!m_work || !idFile.open(QIODevice::WriteOnly) || idFile.write(idText) != idText.size()
            || !idFile.flush()) {
            fail(7, m_work ? idFile.errorString() : workError);
            ok = false;
        } else {
            idFile.close();
            items.insert(items.begin(),
                Item {FileListName, idFile.fileName(), FileDateOf(idFile.fileName()),
                    idText.size()});
        }
    }

    bool result = false;
    // Volumes of one folder replace the earlier set together, once the last is written; a
    // failure, a stop or a kill before that leaves the earlier set as it was.
    std::unique_ptr<db::StagedFiles> set;
    if (ok && !SeparateDisks)
        set = std::make_unique<db::StagedFiles>(QFileInfo(archive).absolutePath());
    Volume out;
    out.set = set.get();
    if (ok) {
        m_fileCount = qint32(items.size()) - (SaveFileID ? 1 : 0);
        m_volume = 1;
        m_setMark
            = -qint32(QRandomGenerator::global()->bounded(1, std::numeric_limits<qint32>::max()));
        if (!out.create(archiveName) || !out.writeString(BackupTitle.toUtf8())
            || !out.writeInt(m_totalSize) || !out.writeInt(m_fileCount))
            fail(4, out.fault());
        else if (writeEntries(items, out) && m_continue) {
            QString why;
            if (!out.writeInt(0) || !out.finish())
                fail(4, out.fault());
            else if (set && !set->commit(why))
                fail(4, why);
            else
                result = m_error == 0;
        }
        out.abandon();
    }
    if (result && set) {
        // Further volumes of the earlier set belong to no set any more.
        for (int v = m_volume + 1; QFileInfo::exists(VolumeName(archiveName, v)); ++v)
            QFile::remove(VolumeName(archiveName, v));
    }
    set.reset();
    m_work.reset();
    m_currentFile.clear();
    report({}, 100);
    m_busy = false;
    if (m_error != 0)
        ReportError(m_error);
    return result && m_error == 0;
}

bool TBackupFile::writeEntries(const std::vector<Item> &items, Volume &out)
{
    for (const Item &item : items) {
        if (!m_continue)
            break;
        m_currentFile = item.name;
        QFile source;
        if (!out.writeString(item.name.toUtf8())) {
            fail(4, out.fault());
            return false;
        }
        if (QString why; !db::openRegularFile(source, item.source, why)) {
            fail(1, why);
            return false;
        }
        if (!out.writeInt(item.fileDate)) {
            fail(4, out.fault());
            return false;
        }
        // No more than the header counted: a file that grew since is taken as it was then.
        qint64 left = item.size;
        do {
            if (!WriteFileBlocks(source, left, out))
                return false;
        } while (left > 0 && m_continue);
        if (m_continue && item.name != FileListName)
            ++m_filesProcessed;
    }
    return true;
}

bool TBackupFile::WriteFileBlocks(QFile &source, qint64 &left, Volume &out)
{
    if (!out.writeBytes(SegmentTag)) {
        fail(4, out.fault());
        return false;
    }
    m_bytesWritten += 4;
    QByteArray piece(BlockSize, Qt::Uninitialized);
    QByteArray packed;
    while (left > 0 && m_continue) {
        // A fresh volume always takes a block, so a small volume size still makes progress.
        if (MaxSize != 0 && out.file.pos() > 0
            && out.file.pos() >= qint64(MaxSize) - VolumeReserve)
            break;
        const qint64 n = source.read(piece.data(), std::min<qint64>(left, BlockSize));
        if (n == 0 && source.atEnd()) {
            left = 0; // the file shrank since it was counted
            break;
        }
        if (n <= 0) {
            fail(1, QStringLiteral("%1: %2").arg(m_currentFile, source.errorString()));
            return false;
        }
        left -= n;
        m_bytesProcessed += n;
        bool stored = false;
        if (!m_codec)
            m_codec = std::make_unique<Codec>();
        if (!m_codec->compress(
                zlibLevel(CompressionLevel), piece.constData(), int(n), packed, stored)) {
            fail(6);
            return false;
        }
        const bool written = stored
            ? out.writeInt(-qint32(n)) && out.file.write(piece.constData(), n) == n
            : out.writeInt(qint32(packed.size())) && out.writeBytes(packed);
        if (!written) {
            fail(4, out.fault());
            return false;
        }
        m_bytesWritten += (stored ? n : packed.size()) + 4;
        letMessagesRun();
        progress(m_currentFile, m_bytesProcessed);
    }
    if (!out.writeInt(0)) {
        fail(4, out.fault());
        return false;
    }
    // A further volume carries the set's mark after its first segment, where a reader looks
    // for a name.
    if (out.markDue) {
        if (!out.writeInt(m_setMark)) {
            fail(4, out.fault());
            return false;
        }
        out.markDue = false;
    }
    if (left == 0 || !m_continue)
        return true;

    // The volume is full: mark it, name the next one, close it and ask for the next disk.
    const int volume = ++m_volume;
    const QString digits = QStringLiteral("%1").arg(volume % 1000, 3, 10, QLatin1Char('0'));
    if (!out.writeInt(m_setMark) || !out.writeString(NextDisk + digits.toLatin1())
        || !out.finish()) {
        fail(4, out.fault());
        return false;
    }
    if (!askDisk(volume))
        return true;
    // A further volume opens with the set's mark and its own number, so that a reader tells a
    // volume of another backup, or one out of its place, before it reads any of its data.
    if (!out.create(VolumeName(m_archiveName, volume)) || !out.writeInt(m_setMark)
        || !out.writeInt(volume % 1000)) {
        fail(4, out.fault());
        return false;
    }
    out.markDue = true;
    return true;
}

// ---- restore -------------------------------------------------------------------------------

QString TBackupFile::RestoreTarget(const QString &stored, const QString &target, bool fullPath)
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    QString relative = stored;
    if (drive.match(relative).hasMatch())
        relative = relative.mid(3);
    else if (relative.startsWith('/') || relative.startsWith('\\'))
        relative = relative.mid(1);
    relative.replace('\\', '/');
    if (relative.isEmpty() || relative.startsWith('/') || relative.endsWith('/'))
        return {};
    if (std::any_of(relative.cbegin(), relative.cend(), isControl))
        return {};
    const QStringList parts = relative.split('/');
    if (parts.contains(QStringLiteral("..")))
        return {};
    return target + (fullPath ? QDir::cleanPath(relative) : parts.last());
}

// A file being restored: written under a staged name beside its target; every file of the
// archive is put in place together once all are read and checked.
struct PendingFile
{
    QFile file;
    QString name;
    QString staged;
    qint32 fileDate = 0;
    PendingFile(const QString &target, const QString &stagedName)
        : name(target)
        , staged(stagedName)
    { }
};

bool TBackupFile::Restore(const QString &archiveName, QString targetPath)
{
    if (!targetPath.isEmpty() && !targetPath.endsWith('/'))
        targetPath += '/';
    m_error = 0;
    m_errorDetail.clear();
    m_filesProcessed = 0;
    m_continue = true;
    if (!QFileInfo::exists(archiveName) || targetPath.isEmpty())
        return false;
    m_archiveName = archiveName;
    m_bytesProcessed = 0;
    const Busy busy(m_busy);
    Volume in;
    in.name = archiveName;
    QByteArray title;
    QString why;
    if (!db::openRegularFile(in.file, archiveName, why))
        fail(3, why);
    else if (!in.readString(title) || !in.readInt(m_totalSize) || !in.readInt(m_fileCount))
        fail(3);
    else
        restoreEntries(in, targetPath);
    in.file.close();
    m_currentFile.clear();
    m_targetFile.clear();
    report({}, 100);
    m_busy = false;
    if (m_error != 0)
        ReportError(m_error);
    return m_error == 0 && m_continue;
}

bool TBackupFile::restoreEntries(Volume &in, const QString &target)
{
    db::StagedFiles staged(target);
    std::unique_ptr<PendingFile> pending;
    qint32 entries = 0; // the files the archive holds, restored or not
    QHash<QString, QString> names; // the targets met (lower case) and the names stored for them
    int volumeNumber = 1;
    // The mark of the set (none in an archive written without one) and whether the volume
    // just opened has yet to show it.
    qint32 setMark = 0;
    bool markDue = false;
    // The file whose segments are all read is closed, its date-time set, checked and counted.
    auto finish = [&] {
        if (!pending)
            return;
        if (OnFileRestored)
            OnFileRestored(*this, pending->name, pending->file);
        // Flushed first: a write after the date-time is set would set it again.
        const bool written = pending->file.flush();
        const QString cause = written ? QString() : causeOf(pending->file, errno);
        if (written)
            pending->file.setFileTime(
                FileDateToDateTime(pending->fileDate), QFileDevice::FileModificationTime);
        pending->file.close();
        const QString fault
            = written && OnVerifyFile ? OnVerifyFile(pending->name, pending->staged) : QString();
        // The archive was read: what failed is the writing of the file it holds.
        if (!written)
            fail(2, QStringLiteral("%1: cannot be written: %2").arg(pending->name, cause));
        else if (!fault.isEmpty())
            fail(1, QStringLiteral("%1: %2").arg(pending->name, fault));
        else
            ++m_filesProcessed;
        pending.reset();
        m_targetFile.clear();
    };
    const auto otherBackup = [&] {
        fail(5,
            QStringLiteral("%1 is a volume of another backup than %2.")
                .arg(in.name, m_archiveName));
    };

    while (m_continue) {
        qint32 length = 0;
        if (!in.readInt(length)) {
            fail(5, QStringLiteral("The archive ends without its end marker."));
            break;
        }
        if (length < 0) {
            if (volumeNumber == 1)
                setMark = length;
            else if (markDue && length != setMark) {
                otherBackup();
                break;
            }
            markDue = false;
            continue;
        }
        if (markDue) {
            otherBackup();
            break;
        }
        if (length == 0) {
            finish();
            break;
        }
        QByteArray rawName;
        if (length > MaxNameLength || !in.readBytes(length, rawName)) {
            fail(5, QStringLiteral("A name in the archive is damaged."));
            break;
        }
        if (rawName.startsWith(NextDisk)) {
            const QByteArray digits = rawName.mid(NextDisk.size());
            bool isNumber = false;
            const int volume = digits.toInt(&isNumber);
            if (digits.size() != 3 || !isNumber || volume != (volumeNumber + 1) % 1000) {
                fail(5, QStringLiteral("A volume record in the archive is damaged."));
                break;
            }
            in.file.close();
            QString next;
            while (askDisk(volume)) {
                next = VolumeName(in.name, volume);
                if (QFileInfo::exists(next))
                    break;
            }
            if (!m_continue)
                break;
            in.name = next;
            if (QString why; !db::openRegularFile(in.file, next, why)) {
                fail(3, why);
                break;
            }
            volumeNumber = volume;
            markDue = setMark != 0;
            // The set's mark first, where this program writes it; a volume that begins with
            // its data segment carries its mark after that segment only.
            QByteArray head;
            if (!in.readBytes(4, head)) {
                fail(5, QStringLiteral("%1 is cut short.").arg(in.name));
                break;
            }
            if (head != SegmentTag) {
                if (qFromLittleEndian<qint32>(head.constData()) != setMark || setMark == 0) {
                    otherBackup();
                    break;
                }
                qint32 number = 0;
                if (!in.readInt(number)) {
                    fail(5, QStringLiteral("%1 is cut short.").arg(in.name));
                    break;
                }
                if (number != volume) {
                    fail(5,
                        QStringLiteral("%1 is volume %2 of the backup, not volume %3.")
                            .arg(in.name)
                            .arg(number)
                            .arg(volume));
                    break;
                }
                markDue = false;
            } else if (!in.file.seek(in.file.pos() - 4)) {
                fail(3, in.file.errorString());
                break;
            }
            if (!ExtractFileData(in, pending ? &pending->file : nullptr, totalRoom()))
                break;
            continue;
        }

        finish();
        if (!m_continue)
            break;
        // Names are written as UTF-8: any other bytes are no name this program wrote.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString stored = utf8(rawName);
        if (utf8.hasError()) {
            fail(1, QStringLiteral("%1: not a name that can be restored.").arg(stored));
            break;
        }
        if (stored != FileListName)
            ++entries;
        qint32 fileDate = 0;
        if (!in.readInt(fileDate)) {
            fail(5, QStringLiteral("The archive ends without its end marker."));
            break;
        }
        m_currentFile = stored;
        bool restore = false;
        QString name;
        if (stored != FileListName) {
            name = RestoreTarget(stored, target, RestoreFullPath);
            if (name.isEmpty()) {
                fail(1, QStringLiteral("%1: not a name that can be restored.").arg(stored));
                break;
            }
            // One file of a name: the last one would silently win, and a name differing in
            // case alone is the same file where the archive was written.
            const QString key = QDir::cleanPath(name).toLower();
            if (const auto met = names.constFind(key); met != names.cend()) {
                fail(1,
                    met->compare(stored, Qt::CaseInsensitive) == 0
                        ? QStringLiteral("%1: stored twice in the archive.").arg(stored)
                        : QStringLiteral("%1: restored to the same file as %2.")
                              .arg(stored, *met));
                break;
            }
            names.insert(key, stored);
            const QFileInfo existing(name);
            const bool exists = existing.exists();
            const qint32 age = exists ? DateTimeToFileDate(existing.lastModified()) : 0;
            switch (RestoreMode) {
            case rmAll:
                restore = true;
                break;
            case rmNoOverwrite:
                restore = !exists;
                break;
            case rmNewer:
                restore = !exists || age < fileDate;
                break;
            case rmExisting:
                restore = exists;
                break;
            case rmExistingNewer:
                restore = exists && age < fileDate;
                break;
            }
            if (OnRestoreFile)
                OnRestoreFile(*this, name, fileDate, restore);
        }
        if (restore) {
            // Only below the target: no folder reached through a link, no link replaced. The
            // nearest folder that exists is checked before any missing one is made.
            const QFileInfo info(name);
            QDir().mkpath(target);
            const QString canonicalTarget = QFileInfo(target).canonicalFilePath();
            auto inside = [&](const QString &path) {
                const QString real = QFileInfo(path).canonicalFilePath();
                return !canonicalTarget.isEmpty()
                    && (real == canonicalTarget || real.startsWith(canonicalTarget + '/'));
            };
            QString existing = info.absolutePath();
            while (!QFileInfo::exists(existing) && QFileInfo(existing).path() != existing)
                existing = QFileInfo(existing).path();
            if (!inside(existing) || !QDir().mkpath(info.absolutePath())
                || !inside(info.absolutePath()) || info.isSymLink()) {
                fail(1, QStringLiteral("%1: the folder lies outside the target.").arg(name));
                break;
            }
            QString why;
            int fd = -1;
            const QString stagedName = staged.stage(name, why, fd);
            if (stagedName.isEmpty()) {
                fail(2, QStringLiteral("%1: %2").arg(name, why));
                break;
            }
            pending = std::make_unique<PendingFile>(name, stagedName);
            pending->fileDate = fileDate;
            m_targetFile = name;
            // Unbuffered: a write that fails says why at once (a full disk, a size limit).
            if (!pending->file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered,
                    QFileDevice::AutoCloseHandle)) {
                ::close(fd);
                fail(2, QStringLiteral("%1: %2").arg(name, causeOf(pending->file, errno)));
                break;
            }
        }
        // The file-ID list is read as the archive information reads it: a list that
        // information calls invalid does not restore either.
        QBuffer listText;
        const bool isList = stored == FileListName;
        if (isList)
            listText.open(QIODevice::WriteOnly);
        if (!ExtractFileData(in,
                restore      ? &pending->file
                    : isList ? static_cast<QIODevice *>(&listText)
                             : nullptr,
                isList ? fileListRoom(m_archiveName) : totalRoom(), !isList))
            break;
        if (isList && !fileListFits(listText.data(), m_fileCount)) {
            fail(5,
                QStringLiteral("%1: its lines do not match the files of the archive.")
                    .arg(FileListName));
            break;
        }
    }
    pending.reset();
    m_targetFile.clear();
    // An archive that holds other files than its header counts is not the one written.
    if (m_error == 0 && m_continue && entries != m_fileCount)
        fail(5,
            QStringLiteral("The archive holds %1 files where its header says %2.")
                .arg(entries)
                .arg(m_fileCount));
    // All of them or none: a failure or a stop anywhere leaves every file as it was.
    QString why;
    // Once the files are being put in place there is nothing left to stop.
    const auto placed = [this](const QString &name) {
        report(name, 100);
        m_continue = true;
    };
    if (m_error == 0 && m_continue && !staged.commit(why, placed))
        fail(2, why);
    return m_error == 0;
}

qint64 TBackupFile::totalRoom() const
{
    return std::max<qint64>(0, qint64(m_totalSize) - m_bytesProcessed);
}

bool TBackupFile::ExtractFileData(Volume &in, QIODevice *target, qint64 room, bool restoring)
{
    // Damage inside a file being restored counts as a file that cannot be read; damage
    // elsewhere means the archive is not one this program reads.
    const int damaged = target ? 1 : 5;
    QByteArray tag;
    if (!in.readBytes(4, tag) || tag.left(tag.indexOf('\0')) != "EC2") {
        fail(damaged, QStringLiteral("%1: the data segment is damaged.").arg(m_currentFile));
        return false;
    }
    QByteArray block;
    QByteArray expanded;
    qint64 written = 0;
    while (m_continue) {
        qint32 n = 0;
        if (!in.readInt(n)) {
            fail(damaged, QStringLiteral("%1: the data segment is cut short.").arg(m_currentFile));
            return false;
        }
        if (n == 0)
            break;
        const qint64 size = qAbs(qint64(n));
        if (size > BlockSize) {
            fail(damaged, QStringLiteral("%1: a block is too long.").arg(m_currentFile));
            return false;
        }
        if (!target) {
            if (!in.skip(size)) {
                fail(damaged, QStringLiteral("%1: the data is cut short.").arg(m_currentFile));
                return false;
            }
            letMessagesRun();
            continue;
        }
        if (!in.readBytes(size, block)) {
            fail(damaged, QStringLiteral("%1: the data is cut short.").arg(m_currentFile));
            return false;
        }
        const QByteArray *data = &block;
        if (n > 0) {
            if (!m_codec)
                m_codec = std::make_unique<Codec>();
            switch (m_codec->expand(block, expanded)) {
            case Codec::Result::Ok:
                data = &expanded;
                break;
            case Codec::Result::Damaged:
                fail(1,
                    QStringLiteral("%1: damaged (a compressed block cannot be expanded)")
                        .arg(m_currentFile));
                return false;
            case Codec::Result::Failed:
                fail(6);
                return false;
            }
        }
        // Never more than a backup of the size the archive declares could hold.
        if (written + data->size() > room) {
            fail(1,
                restoring ? QStringLiteral("%1: expands beyond the %2 bytes the archive's header "
                                           "declares.")
                                .arg(m_currentFile)
                                .arg(m_totalSize)
                          : QStringLiteral("%1: longer than an archive of this size holds.")
                                .arg(m_currentFile));
            return false;
        }
        if (target->write(*data) != data->size()) {
            const auto *file = qobject_cast<QFileDevice *>(target);
            // The archive was read: what failed is the writing of the file it holds.
            fail(2,
                QStringLiteral("%1: cannot be written: %2")
                    .arg(m_targetFile.isEmpty() ? m_currentFile : m_targetFile,
                        file ? causeOf(*file, errno) : target->errorString()));
            return false;
        }
        written += data->size();
        letMessagesRun();
        if (restoring) {
            m_bytesProcessed += data->size();
            progress(m_currentFile, m_bytesProcessed);
        }
    }
    return true;
}

// ---- archive information -------------------------------------------------------------------

// The most a real file-ID list of this archive can expand to: no more than the total the
// header declares, and each of its lines names a file whose entry stores that name again, with
// at least as many bytes beside it as the line's date and size take, so no more than twice the
// bytes of the set's volumes found beside the first.
qint64 TBackupFile::fileListRoom(const QString &archiveName) const
{
    qint64 volumes = QFileInfo(archiveName).size();
    for (int v = 2; v < 1000 && QFileInfo::exists(VolumeName(archiveName, v)); ++v)
        volumes += QFileInfo(VolumeName(archiveName, v)).size();
    return std::min<qint64>(std::max<qint32>(m_totalSize, 0), 2 * volumes);
}

void TBackupFile::GetArchiveInfo(const QString &archiveName, QStringList *list, QString &title)
{
    m_totalSize = m_fileCount = m_filesProcessed = 0;
    m_error = 0;
    m_errorDetail.clear();
    title.clear();
    if (!QFileInfo::exists(archiveName))
        return;
    Volume in;
    in.name = archiveName;
    if (QString why; !db::openRegularFile(in.file, archiveName, why)) {
        fail(3, why);
        ReportError(3);
        return;
    }
    const bool savedContinue = m_continue;
    m_continue = true;
    QByteArray rawTitle;
    qint32 length = 0;
    bool ok = in.readString(rawTitle) && in.readInt(m_totalSize) && in.readInt(m_fileCount)
        && m_totalSize >= 0 && m_fileCount >= 0 && in.readInt(length);
    if (ok)
        title = QString::fromUtf8(rawTitle);
    if (ok && length > 0 && list) {
        QByteArray name;
        ok = length <= MaxNameLength && in.readBytes(length, name);
        qint32 fileDate = 0;
        if (ok && name == FileListName.toLatin1()) {
            QBuffer text;
            text.open(QIODevice::WriteOnly);
            m_currentFile = FileListName;
            ok = in.readInt(fileDate)
                && ExtractFileData(in, &text, fileListRoom(archiveName), false);
            if (ok) {
                ok = fileListFits(text.data(), m_fileCount);
                if (ok)
                    *list = QString::fromUtf8(text.data())
                                .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
                else
                    fail(5,
                        QStringLiteral("%1: its lines do not match the files of the archive.")
                            .arg(FileListName));
            }
            m_currentFile.clear();
        }
    }
    in.file.close();
    m_continue = savedContinue;
    if (!ok || m_error != 0) {
        // An archive that cannot be read whole tells nothing of its content.
        title.clear();
        m_totalSize = m_fileCount = 0;
        if (list)
            list->clear();
        const int code = m_error == 6 ? 6 : 5;
        m_error = 0;
        fail(code, m_errorDetail);
        m_continue = savedContinue;
        ReportError(code);
    }
}
