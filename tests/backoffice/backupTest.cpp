// The backup archive: its format block by block, volumes, the restore rules and what the
// reader refuses.
#include "backoffice/backup.h"

#include "backoffice/BackupArchiveBuilder.h"
#include "platform/db/DataFolder.h"
#include "support/DialogsFixture.h"
#include "support/FileSizeLimit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <zlib.h>

namespace {

using test::ArchiveBuilder;
using test::FileSizeLimit;

// Keeps the low byte of each 32-bit draw from a generator seeded with seed, so equal arguments
// give equal data. Random bytes do not compress, which the tests use to get stored blocks and
// archives of a known size.
QByteArray randomBytes(qint64 n, quint32 seed = 7)
{
    QRandomGenerator gen(seed);
    QByteArray b(n, Qt::Uninitialized);
    for (qint64 i = 0; i < n; ++i)
        b[i] = char(gen.generate() & 0xff);
    return b;
}

// Creates the file's folders first. An invalid when keeps the time the write gave. A failed open
// is a fatal failure that returns from this helper only.
void writeFile(const QString &path, const QByteArray &data, const QDateTime &when = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
    f.flush(); // before the time is set, or the write would set it again
    if (when.isValid())
        f.setFileTime(when, QFileDevice::FileModificationTime);
}

// Returns an empty array when the file cannot be opened, so a missing file reads like an empty
// one.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads an archive volume back the way the format lays it out.
struct Reader
{
    // The whole volume, read at construction; pos is the offset of the next read.
    QByteArray bytes;
    qint64 pos = 0;
    explicit Reader(const QString &path)
        : bytes(readAll(path))
    { }
    bool atEnd() const { return pos >= bytes.size(); }
    // Every count, length, date and mark in the format is such a little-endian 32-bit int. Reading
    // past the end is reported as a test failure.
    qint32 int32()
    {
        EXPECT_LE(pos + 4, bytes.size());
        const qint32 v = qFromLittleEndian<qint32>(bytes.constData() + pos);
        pos += 4;
        return v;
    }
    // mid shortens the result at the end of the data, yet pos still moves by the full n, so atEnd
    // turns true.
    QByteArray take(qint64 n)
    {
        const QByteArray b = bytes.mid(pos, n);
        pos += n;
        return b;
    }
    // A string is its int32 length followed by that many bytes. A length of 0 gives the empty
    // record that ends an archive.
    QByteArray string() { return take(int32()); }
    // The negative numbers standing where a name's length would: the marks of a set of volumes.
    std::vector<qint32> marks()
    {
        std::vector<qint32> found;
        // Stops at the first value that is not negative, or when fewer than four bytes remain. The
        // values found are consumed.
        while (pos + 4 <= bytes.size() && qFromLittleEndian<qint32>(bytes.constData() + pos) < 0)
            found.push_back(int32());
        return found;
    }
    // One segment: the size each block expands to, negative for a stored block.
    std::vector<int> segment(std::vector<qint64> *starts = nullptr)
    {
        // A segment opens with the four bytes EC2 and a zero byte, then holds blocks, each an int
        // length and its bytes, and ends with a length of 0.
        EXPECT_EQ(take(4), QByteArray("EC2\0", 4));
        std::vector<int> blocks;
        for (;;) {
            const qint64 start = pos;
            const qint32 n = int32();
            if (n == 0)
                return blocks;
            // Each entry is the offset of a block's length field, so a caller can check where
            // blocks begin within the volume.
            if (starts)
                starts->push_back(start);
            const QByteArray data = take(qAbs(n));
            // A stored block's bytes are the data as it is, and it is recorded by its negative
            // length.
            if (n < 0) {
                blocks.push_back(n);
                continue;
            }
            // A compressed block must expand to no more than BlockSize. uncompress sets size to
            // the number of bytes written, and that is what gets recorded.
            QByteArray out(TBackupFile::BlockSize, 0);
            uLongf size = out.size();
            EXPECT_EQ(uncompress(reinterpret_cast<Bytef *>(out.data()), &size,
                          reinterpret_cast<const Bytef *>(data.constData()), data.size()),
                Z_OK);
            blocks.push_back(int(size));
        }
    }
};

// Each test gets a fresh temporary folder holding src, dst and the archive path backup.bck, plus
// one TBackupFile.
class BackupFileTest : public test::DialogsFixture
{
protected:
    void SetUp() override
    {
        DialogsFixture::SetUp();
        src = tmp.path() + "/src";
        dst = tmp.path() + "/dst";
        archive = tmp.path() + "/backup.bck";
        QDir().mkpath(src);
        QDir().mkpath(dst);
        // Every error is kept in order with its code and message, so tests can check them exactly.
        bf.OnError = [this](TBackupFile &, int code, const QString &message) {
            errors.push_back({code, message});
        };
    }

    QTemporaryDir tmp;
    QString src, dst, archive;
    TBackupFile bf;
    std::vector<std::pair<int, QString>> errors;
};

// ---- format --------------------------------------------------------------------------------

TEST_F(BackupFileTest, AnEmptyFileIsItsNameDateTagAndEmptySegment)
{
    const QDateTime when(QDate(2024, 3, 14), QTime(10, 20, 31));
    writeFile(src + "/Empty.txt", {}, when);
    bf.BackupTitle = "Title";
    std::vector<int> percents;
    bf.OnProgress = [&](TBackupFile &, const QString &, int percent, bool &) {
        percents.push_back(percent);
    };
    ASSERT_TRUE(bf.Backup({src + "/*.*"}, archive));
    EXPECT_EQ(percents, (std::vector<int> {0, 100})); // no block, and done
    // A volume starts with the title, the total of all file sizes and the file count. Each file
    // follows as its name, its date as DateTimeToFileDate gives it, and its segment, and a zero
    // length ends the archive.
    Reader r(archive);
    EXPECT_EQ(r.string(), "Title");
    EXPECT_EQ(r.int32(), 0); // total size
    EXPECT_EQ(r.int32(), 1); // files
    EXPECT_EQ(r.string(), (src + "/Empty.txt").toUtf8()); // the name keeps its case
    EXPECT_EQ(r.int32(), DateTimeToFileDate(when));
    // An empty file's segment is the tag followed at once by the zero length that ends it.
    EXPECT_EQ(r.take(8), QByteArray("EC2\0\0\0\0\0", 8));
    EXPECT_EQ(r.int32(), 0); // end of archive
    EXPECT_TRUE(r.atEnd());
    EXPECT_TRUE(errors.empty());
}

TEST_F(BackupFileTest, PiecesOf16384BytesAreCompressedOrStoredAsTheyFit)
{
    // 16384 equal bytes, which zlib shrinks well.
    const QByteArray zeros(16384, 'a');
    // 16484 random bytes: a full piece that cannot shrink plus a 100-byte tail.
    const QByteArray noise = randomBytes(16384 + 100);
    struct Case
    {
        const char *what;
        QByteArray data;
        std::vector<int> blocks; // expanded sizes, negative for stored blocks
    };
    // Files are cut into pieces of 16384 bytes, and a piece is compressed when that is shorter,
    // otherwise stored. So 16385 bytes give a full piece and a piece of 1. The 100-byte random
    // tail is still written as a zlib block although that block is longer than 100 bytes, as the
    // check below shows.
    const std::vector<Case> cases = {
        {"16384 bytes: one block", zeros, {16384}},
        {"16385 bytes: two, the second of one byte", zeros + 'a', {16384, 1}},
        {"16384 random bytes are stored", noise.left(16384), {-16384}},
        {"a short random tail is a stream though longer", noise, {-16384, 100}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(src).removeRecursively();
        writeFile(src + "/f.bin", c.data);
        ASSERT_TRUE(bf.Backup({src + "/f.bin"}, archive));
        Reader r(archive);
        // Skips the title and checks the total and the count, then skips the name and the date,
        // leaving pos at the segment.
        r.string();
        EXPECT_EQ(r.int32(), c.data.size());
        EXPECT_EQ(r.int32(), 1);
        r.string();
        r.int32();
        const qint64 start = r.pos;
        EXPECT_EQ(r.segment(), c.blocks);
        if (c.blocks.back() == 100) { // stored as a stream longer than the piece
            // The tail's length field follows the tag (4 bytes), the stored block's length (4
            // bytes) and its 16384 bytes.
            const qint64 tail = start + 4 + 4 + 16384;
            EXPECT_GT(qFromLittleEndian<qint32>(r.bytes.constData() + tail), 100);
        }
        EXPECT_EQ(r.int32(), 0);
        EXPECT_TRUE(r.atEnd());
    }
}

TEST_F(BackupFileTest, CompressionLevelsAndRate)
{
    writeFile(src + "/text.txt", QByteArray(100000, 'x'));
    // Each level writes a whole archive, and a fresh TBackupFile restores it, so the output must
    // be readable whatever level wrote it.
    for (TCompressionLevel level : {clFastest, clNone, clDefault, clMax}) {
        bf.CompressionLevel = level;
        ASSERT_TRUE(bf.Backup({src + "/*.*"}, archive));
        // 100000 equal bytes must save over 90 at any compressing level. At clNone the blocks are
        // zlib blocks that only store, slightly longer than their input, so the rate is zero or
        // below.
        if (level == clNone)
            EXPECT_LE(bf.CompressionRate(), 0); // stored streams, a little longer
        else
            EXPECT_GT(bf.CompressionRate(), 90);
        // Shares the error handler, so a failed restore shows up in errors.
        TBackupFile other;
        other.OnError = bf.OnError;
        ASSERT_TRUE(other.Restore(archive, dst));
        EXPECT_EQ(readAll(dst + "/text.txt"), QByteArray(100000, 'x'));
    }
}

// ---- volumes -------------------------------------------------------------------------------

TEST_F(BackupFileTest, AVolumeSizeSplitsTheArchiveBelowItsLimit)
{
    // 3 MiB of random bytes cannot shrink, so at DiskSize per volume the archive needs three
    // volumes.
    const QByteArray data = randomBytes(3 * 1024 * 1024);
    writeFile(src + "/big.bin", data);
    std::vector<int> disks;
    bf.MaxSize = TBackupFile::DiskSize;
    // Asked once for each volume after the first, with its number.
    bf.OnNeedDisk = [&](TBackupFile &, quint16 disk, bool &) { disks.push_back(disk); };
    ASSERT_TRUE(bf.Backup({src + "/big.bin"}, archive));
    EXPECT_EQ(disks, (std::vector<int> {2, 3}));
    // Later volumes carry the archive's base name with the three-digit volume number as their
    // extension.
    const QStringList volumes = {archive, tmp.path() + "/backup.002", tmp.path() + "/backup.003"};
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/backup.004"));
    qint64 restored = 0;
    std::vector<qint32> marks;
    for (int v = 0; v < volumes.size(); ++v) {
        SCOPED_TRACE(volumes[v].toStdString());
        Reader r(volumes[v]);
        if (v == 0) {
            r.string();
            r.int32();
            r.int32();
            EXPECT_EQ(r.string(), (src + "/big.bin").toUtf8());
            r.int32();
        } else {
            // A further volume opens with the set's mark and its own number.
            marks.push_back(r.int32());
            EXPECT_EQ(r.int32(), v + 1);
        }
        std::vector<qint64> starts;
        // Adds up the expanded size of every block over all volumes. The total must equal the
        // file's size, so the file's data carries on from one volume into the next.
        for (int n : r.segment(&starts))
            restored += qAbs(n);
        // Each block's length field lies more than 16484 bytes (a full block plus 100) before
        // offset 1400000, so no block runs past that offset.
        for (qint64 s : starts)
            EXPECT_LT(s, 1400000 - 16484);
        // One mark before each volume record, one after a further volume's first segment.
        const std::vector<qint32> found = r.marks();
        EXPECT_EQ(found.size(), v == 1 ? 2u : 1u);
        marks.insert(marks.end(), found.begin(), found.end());
        // The first two volumes end with NEXT:DISK and the next number in three digits. The last
        // ends with the empty string instead.
        const QByteArray record = r.string();
        if (v < 2)
            EXPECT_EQ(
                record, QStringLiteral("NEXT:DISK%1").arg(v + 2, 3, 10, QChar('0')).toLatin1());
        else
            EXPECT_TRUE(record.isEmpty() && r.atEnd()); // the end marker
    }
    // Every mark read from the three volumes must be the same negative value, which ties the
    // volumes to one set.
    EXPECT_EQ(restored, data.size());
    ASSERT_FALSE(marks.empty());
    EXPECT_LT(marks[0], 0);
    EXPECT_EQ(std::count(marks.begin(), marks.end(), marks[0]), qsizetype(marks.size()));

    // Restoring from the first volume asks for disks 2 and 3 in order and joins the pieces back
    // into one file.
    std::vector<int> asked;
    TBackupFile reader;
    reader.OnNeedDisk = [&](TBackupFile &, quint16 disk, bool &) { asked.push_back(disk); };
    ASSERT_TRUE(reader.Restore(archive, dst));
    EXPECT_EQ(asked, (std::vector<int> {2, 3}));
    EXPECT_EQ(readAll(dst + "/big.bin"), data);
}

// An archive's volumes written without the set's mark (by an earlier version) still restore.
TEST_F(BackupFileTest, VolumesWithoutTheSetsMarkStillRestore)
{
    // The builder lays the format out by hand. The first volume holds 3000 stored bytes and the
    // record naming disk 2, and the second volume starts straight with the segment tag, with no
    // mark and no number.
    const QByteArray first(3000, 'a'), second(2000, 'b');
    ArchiveBuilder one, two;
    one.header("t", 5000, 1).entry("/d/f.bin").stored(first).endSegment();
    one.rawString("NEXT:DISK002").save(archive);
    two.raw(QByteArray("EC2\0", 4)).stored(second).endSegment().end();
    two.save(tmp.path() + "/backup.002");
    bf.OnNeedDisk = [](TBackupFile &, quint16, bool &) {};
    EXPECT_TRUE(bf.Restore(archive, dst));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(readAll(dst + "/f.bin"), first + second);
}

// Each volume on a disk of its own: the first is whole on its disk before the second is asked.
TEST_F(BackupFileTest, CancelAtTheDiskPromptFailsWithoutEndMarker)
{
    writeFile(src + "/big.bin", randomBytes(2 * 1024 * 1024));
    bf.MaxSize = TBackupFile::DiskSize;
    bf.SeparateDisks = true;
    bf.OnError = {};
    dialogs->answerNo(); // the prompt of the component itself
    // Refusing the prompt fails the backup. The first volume stays whole, with its mark and the
    // record naming disk 2 but no end marker, and no second volume is begun.
    EXPECT_FALSE(bf.Backup({src + "/big.bin"}, archive));
    EXPECT_EQ(dialogs->shown().back().text, "Please insert disk 2 and click OK to continue.");
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/backup.002"));
    Reader r(archive);
    r.string();
    r.int32();
    r.int32();
    r.string();
    r.int32();
    r.segment();
    EXPECT_EQ(r.marks().size(), 1u);
    EXPECT_EQ(r.string(), "NEXT:DISK002");
    EXPECT_TRUE(r.atEnd()); // no end marker
    // A cancel at the prompt is not recorded as an error.
    EXPECT_EQ(bf.LastError(), 0);
}

// ---- what is backed up ----------------------------------------------------------------------

TEST_F(BackupFileTest, TheArchiveInsideItsOwnMaskIsLeftOutAndSubFoldersFollowTheSwitch)
{
    writeFile(src + "/a.db", "a");
    writeFile(src + "/B.DB", "b");
    writeFile(src + "/sub/c.db", "c");
    writeFile(src + "/other.txt", "o");
    writeFile(src + "/self.bck", "old archive");
    const QString inside = src + "/self.bck";
    // Two masks: every file of src itself, and *.DB with /s, which reaches into sub-folders.
    // sub/c.db is picked by the second mask, so matching ignores case. The archive being written
    // lies inside the first mask and is skipped.
    ASSERT_TRUE(bf.Backup({src + "/*.*", src + "/*.DB /s"}, inside));
    EXPECT_EQ(bf.FileCount(), 4); // B, a, other, sub/c: itself left out, none twice
    EXPECT_EQ(bf.FilesProcessed(), 4);
    QStringList restored;
    TBackupFile reader;
    reader.RestoreFullPath = true;
    reader.OnRestoreFile = [&](TBackupFile &, QString &name, qint32, bool &) { restored << name; };
    ASSERT_TRUE(reader.Restore(inside, dst));
    // With RestoreFullPath, each stored absolute path is placed below dst without its leading
    // slash.
    const QString base = dst + "/" + src.mid(1);
    EXPECT_EQ(restored,
        QStringList({base + "/B.DB", base + "/a.db", base + "/other.txt", base + "/sub/c.db"}));
}

TEST_F(BackupFileTest, ADatabaseKeptElsewhereIsListedByItsMaskAndStoredFromItsCopy)
{
    writeFile(src + "/a.db", "file a");
    // tables.db is not on disk in src, yet it is offered because it lies in that folder and fits
    // the *.db pattern.
    bf.OnDatabaseFiles = [this] { return QStringList {src + "/tables.db"}; };
    QStringList copied;
    // Asked for a copy of each file; true means the copy was written and is archived in place of
    // the file. For a.db it answers false and the file itself is archived, but a listed database
    // file with no copy fails, as shown below.
    bf.OnSnapshot = [&](const QString &file, const QString &copy) {
        copied << file;
        if (!file.endsWith("tables.db"))
            return false;
        writeFile(copy, "the tables");
        return true;
    };
    bf.SaveFileID = true;
    ASSERT_TRUE(bf.Backup({src + "/*.db", src + "/*.txt"}, archive));
    // Asked in the order the files are taken, and no .txt file exists.
    EXPECT_EQ(copied, QStringList({src + "/a.db", src + "/tables.db"}));
    EXPECT_EQ(bf.FileCount(), 2);
    ASSERT_TRUE(bf.Restore(archive, dst));
    EXPECT_EQ(readAll(dst + "/tables.db"), "the tables");
    EXPECT_EQ(readAll(dst + "/a.db"), "file a");

    // A mask of another folder or pattern leaves it out; one that takes no copy fails.
    copied.clear();
    EXPECT_FALSE(bf.Backup({src + "/*.txt", tmp.path() + "/*.db"}, archive));
    EXPECT_TRUE(copied.isEmpty());
    errors.clear();
    bf.OnSnapshot = [](const QString &, const QString &) { return false; };
    EXPECT_FALSE(bf.Backup({src + "/tables.*"}, archive));
    ASSERT_EQ(errors.size(), 1u);
    // The message is the text for code 1, a carriage return, then the file and its cause.
    EXPECT_EQ(errors[0].second,
        TBackupFile::ErrorMessage(1) + '\r' + src + "/tables.db: no copy of it was taken.");
}

TEST_F(BackupFileTest, FailuresReachOnErrorWithTheirCode)
{
    // Checks that one run failed with exactly one error of the given code, whose message starts
    // with that code's standard text, then clears the list for the next step.
    auto expectError = [&](int code, bool result) {
        EXPECT_FALSE(result);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].first, code);
        EXPECT_TRUE(errors[0].second.startsWith(TBackupFile::ErrorMessage(code)))
            << errors[0].second.toStdString();
        errors.clear();
    };
    {
        SCOPED_TRACE("masks that match nothing write no archive");
        expectError(1, bf.Backup({src + "/*.none"}, archive));
        EXPECT_FALSE(QFileInfo::exists(archive));
    }
    writeFile(src + "/f.txt", "data");
    {
        SCOPED_TRACE("a file that cannot be read");
        // A snapshot handler that throws is reported as code 1, a file that cannot be read.
        bf.OnSnapshot
            = [](const QString &, const QString &) -> bool { throw std::runtime_error("locked"); };
        expectError(1, bf.Backup({src + "/f.txt"}, archive));
        bf.OnSnapshot = {};
    }
    {
        SCOPED_TRACE("an archive that cannot be created");
        // A path inside a folder that does not exist gives code 4.
        expectError(4, bf.Backup({src + "/f.txt"}, tmp.path() + "/no/such/folder/x.bck"));
    }
    {
        SCOPED_TRACE("a total beyond 32 bits refuses the backup and says why");
        // A sparse 3 GiB file takes almost no disk space, yet its size exceeds the signed 32-bit
        // total the header holds. The backup is refused before any archive is written.
        QFile big(src + "/sparse.bin");
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(qint64(3) << 30));
        big.close();
        expectError(4, bf.Backup({src + "/*.*"}, archive));
        EXPECT_FALSE(QFileInfo::exists(archive));
        QFile::remove(src + "/sparse.bin");
    }
    {
        SCOPED_TRACE("no temporary file for the file IDs");
        const QByteArray tmpdir = qgetenv("TMPDIR");
        // With TMPDIR naming a file, no temporary file can be made for the ID list, which gives
        // code 7. The old value is put back, or unset when it was empty.
        qputenv("TMPDIR", (src + "/f.txt").toUtf8()); // a file, no folder
        bf.SaveFileID = true;
        const bool ok = bf.Backup({src + "/f.txt"}, archive);
        qputenv("TMPDIR", tmpdir);
        if (tmpdir.isEmpty())
            qunsetenv("TMPDIR");
        bf.SaveFileID = false;
        expectError(7, ok);
    }
    QString title;
    {
        SCOPED_TRACE("an archive that cannot be opened");
        // GetArchiveInfo's failure is seen only through OnError. Opening a folder as an archive
        // gives code 3.
        bf.GetArchiveInfo(src, nullptr, title); // a folder
        expectError(3, false);
    }
    {
        SCOPED_TRACE("a header that cannot be read");
        // The title claims 5 bytes but only 2 follow. GetArchiveInfo reports that header as code
        // 5, while Restore reports the same archive as code 3.
        writeFile(archive, QByteArray("\x05\0\0\0ab", 6));
        bf.GetArchiveInfo(archive, nullptr, title);
        expectError(5, false);
        expectError(3, bf.Restore(archive, dst));
    }
    {
        SCOPED_TRACE("a block zlib refuses is a damaged file, named");
        ArchiveBuilder a;
        // Ten z bytes given as a compressed block cannot be expanded by zlib, so the restore names
        // the file as damaged.
        a.header("t", 10, 1).entry("/x/f.txt").block(QByteArray(10, 'z')).endSegment().end();
        a.save(archive);
        EXPECT_FALSE(bf.Restore(archive, dst));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].second,
            "Cannot read file\r/x/f.txt: damaged (a compressed block cannot be expanded)");
        errors.clear();
    }
}

// ---- restore -------------------------------------------------------------------------------

TEST_F(BackupFileTest, RestoreModesDecideByExistenceAndAge)
{
    const QDateTime stored(QDate(2024, 5, 1), QTime(12, 0));
    writeFile(src + "/f.txt", "archived", stored);
    ASSERT_TRUE(bf.Backup({src + "/f.txt"}, archive));
    // Older and Newer targets carry a time 60 seconds before or after the archived one.
    enum Target { Absent, Older, Newer };
    struct Case
    {
        TRestoreMode mode;
        bool absent, older, newer; // restored when the target is so
    };
    // rmAll always restores. rmNoOverwrite restores only where the target is absent, and rmNewer
    // also over an older target. rmExisting restores only over a present target, and
    // rmExistingNewer only over an older present one.
    const std::vector<Case> cases = {
        {rmAll, true, true, true},
        {rmNoOverwrite, true, false, false},
        {rmNewer, true, true, false},
        {rmExisting, false, true, true},
        {rmExistingNewer, false, true, false},
    };
    for (const Case &c : cases) {
        for (Target t : {Absent, Older, Newer}) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " target " << t);
            QFile::remove(dst + "/f.txt");
            if (t != Absent)
                writeFile(dst + "/f.txt", "present", stored.addSecs(t == Older ? -60 : 60));
            bf.RestoreMode = c.mode;
            ASSERT_TRUE(bf.Restore(archive, dst));
            const bool expected = t == Absent ? c.absent : t == Older ? c.older : c.newer;
            EXPECT_EQ(readAll(dst + "/f.txt"),
                expected          ? QByteArray("archived")
                    : t == Absent ? QByteArray()
                                  : "present");
            // FilesProcessed counts only the files actually written.
            EXPECT_EQ(bf.FilesProcessed(), expected ? 1 : 0);
        }
    }
}

TEST_F(BackupFileTest, RestoreTargetStripsTheRootAndRefusesUnsafeNames)
{
    // Without the full path only the last name is kept under the target. With it, a drive letter
    // and the leading separator are dropped, backslashes become folders and . parts go. A .. part,
    // a doubled separator, a control character, a trailing separator or an empty name gives the
    // empty result that means refused.
    const QString t = "/target/";
    struct Case
    {
        QString stored;
        QString plain, full; // empty: refused
    };
    const std::vector<Case> cases = {
        {R"(c:\data\rvsales.adt)", "/target/rvsales.adt", "/target/data/rvsales.adt"},
        {R"(A:\RvSales.ADT)", "/target/RvSales.ADT", "/target/RvSales.ADT"},
        {"/srv/shop/data/rivex.db", "/target/rivex.db", "/target/srv/shop/data/rivex.db"},
        {"relative/f.db", "/target/f.db", "/target/relative/f.db"},
        {"/a/./b.db", "/target/b.db", "/target/a/b.db"},
        {"../evil", "", ""},
        {"/data/../../etc/passwd", "", ""},
        {R"(c:\..\x)", "", ""},
        {"//etc/passwd", "", ""},
        {R"(c:\\x)", "", ""},
        {"/data/na\nme", "", ""},
        {QString("/data/a") + QChar(0x7f), "", ""},
        {"/data/", "", ""},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        EXPECT_EQ(TBackupFile::RestoreTarget(c.stored, t, false), c.plain);
        EXPECT_EQ(TBackupFile::RestoreTarget(c.stored, t, true), c.full);
    }
}

TEST_F(BackupFileTest, ARoundTripIsByteIdenticalWithItsTimesAndTheFileListStaysInTheArchive)
{
    const QDateTime when(QDate(2023, 11, 2), QTime(9, 41, 17));
    // The first file is 70000 random bytes followed by 50000 repeated ones, so it has both stored
    // and compressed blocks. An empty file and a file of exactly three pieces cover the edges.
    const std::vector<std::pair<QString, QByteArray>> files = {
        {"/rivex.db", randomBytes(70000, 1) + QByteArray(50000, 'x')},
        {"/Tr_Sales.db", QByteArray()},
        {"/sub/deeper/Notes.TXT", QByteArray(16384 * 3, 'n')},
    };
    // The files' times lie an hour apart, so a time restored from the wrong entry would fail the
    // check.
    for (int i = 0; i < int(files.size()); ++i)
        writeFile(src + files[i].first, files[i].second, when.addSecs(i * 3600));
    // SaveFileID adds a FILE:LIST entry. GetArchiveInfo reads its lines, and a restore does not
    // write it out as a file.
    bf.SaveFileID = true;
    bf.BackupTitle = "Round trip";
    ASSERT_TRUE(bf.Backup({src + "/*.* /s"}, archive));
    EXPECT_EQ(bf.FileCount(), 3);

    QStringList lines;
    QString title;
    bf.GetArchiveInfo(archive, &lines, title);
    EXPECT_EQ(title, "Round trip");
    EXPECT_EQ(bf.FileCount(), 3);
    ASSERT_EQ(lines.size(), 3);
    // Each line is the name, a tab, the date number, an equals sign and the size.
    EXPECT_EQ(lines[2],
        QStringLiteral("%1\t%2=%3")
            .arg(src + "/rivex.db")
            .arg(DateTimeToFileDate(when))
            .arg(files[0].second.size()));

    for (bool fullPath : {false, true}) {
        SCOPED_TRACE(fullPath ? "full path" : "file part");
        QDir(dst).removeRecursively();
        QDir().mkpath(dst);
        bf.RestoreFullPath = fullPath;
        ASSERT_TRUE(bf.Restore(archive, dst));
        EXPECT_EQ(bf.FilesProcessed(), 3);
        const QString base = fullPath ? dst + src : dst;
        for (int i = 0; i < int(files.size()); ++i) {
            const QString path
                = base + (fullPath ? files[i].first : "/" + QFileInfo(files[i].first).fileName());
            EXPECT_EQ(readAll(path), files[i].second) << path.toStdString();
            // Each restored time must be within 2 seconds of the time written.
            EXPECT_LE(qAbs(QFileInfo(path).lastModified().secsTo(when.addSecs(i * 3600))), 2);
        }
        const QStringList all = QDir(dst).entryList(QDir::Files);
        // Neither the FILE:LIST entry nor a temporary FID file ends up in the target.
        EXPECT_FALSE(all.contains("FILE:LIST"));
        EXPECT_EQ(all.filter("FID").size(), 0);
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(BackupFileTest, AbortStopsAfterTheCurrentBlockAndIsNoSuccess)
{
    writeFile(src + "/f.bin", QByteArray(16384 * 5, 'q'));
    int blocks = 0;
    // Abort is called from inside the progress report for the second block. The backup ends that
    // block and then stops.
    bf.OnProgress = [&](TBackupFile &self, const QString &file, int, bool &) {
        if (!file.isEmpty() && ++blocks == 2)
            self.Abort();
    };
    EXPECT_FALSE(bf.Backup({src + "/f.bin"}, archive));
    EXPECT_EQ(blocks, 2);
    // An abort is not reported as an error.
    EXPECT_FALSE(bf.IsBusy());
    EXPECT_TRUE(errors.empty());
    // A stopped backup leaves no archive, whole or cut short.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList());
    EXPECT_FALSE(bf.Restore(archive, dst));
    EXPECT_FALSE(QFileInfo::exists(dst + "/f.bin"));
}

// ---- crafted archives ---------------------------------------------------------------------

TEST_F(BackupFileTest, CraftedArchivesAreRefusedAndWriteNothingOutsideTheTarget)
{
    // one is a valid compressed block of one byte, and zeros expands to a whole BlockSize of zero
    // bytes.
    const QByteArray one = ArchiveBuilder::deflate("x");
    const QByteArray zeros = ArchiveBuilder::deflate(QByteArray(TBackupFile::BlockSize, 0));
    struct Case
    {
        const char *what;
        std::function<void(ArchiveBuilder &)> body;
        int code;
        QString said = {}; // the start of the message, when it matters
    };
    const std::vector<Case> cases = {
        {"a name with ..",
            [&](ArchiveBuilder &a) { a.entry("/data/../../escape.txt").block(one).endSegment(); },
            1},
        {"an absolute name",
            [&](ArchiveBuilder &a) { a.entry("//tmp/escape.txt").block(one).endSegment(); }, 1},
        {"a control character",
            [&](ArchiveBuilder &a) { a.entry("/data/esc\x01.txt").block(one).endSegment(); }, 1},
        {"a name longer than 4 KiB",
            [&](ArchiveBuilder &a) { a.entry(QByteArray(5000, 'n')).block(one).endSegment(); }, 5},
        {"a stored block longer than 16384",
            [&](ArchiveBuilder &a) { a.entry("/d/f").rawInt(-20000).raw(QByteArray(20000, 0)); },
            1},
        {"a compressed block longer than 16384",
            [&](ArchiveBuilder &a) { a.entry("/d/f").rawInt(20000).raw(QByteArray(20000, 0)); },
            1},
        {"the smallest int as a length",
            [&](ArchiveBuilder &a) { a.entry("/d/f").rawInt(std::numeric_limits<qint32>::min()); },
            1},
        {"a block expanding beyond 16384",
            [&](ArchiveBuilder &a) {
                // 20000 zero bytes deflate to a short block that expands past the 16384 bytes a
                // block may hold.
                a.entry("/d/f").block(ArchiveBuilder::deflate(QByteArray(20000, 0))).endSegment();
            },
            1},
        {"a length beyond the file",
            [&](ArchiveBuilder &a) { a.entry("/d/f").rawInt(-100).raw("short"); }, 1},
        {"a wrong segment tag",
            [&](ArchiveBuilder &a) { a.rawString("/d/f").rawInt(0).raw("ZIP\0").rawInt(0); }, 1},
        {"no end marker", [&](ArchiveBuilder &a) { a.entry("/d/f").block(one).endSegment(); }, 5},
        {"a damaged volume record", [&](ArchiveBuilder &a) { a.rawString("NEXT:DISKabc"); }, 5},
        {"a volume skipped",
            [&](ArchiveBuilder &a) {
                // Naming volume 3 right after the first volume skips volume 2, and the record is
                // refused as damaged.
                a.entry("/d/f").block(one).endSegment().rawString("NEXT:DISK003");
            },
            5, "Invalid archive type\rA volume record in the archive is damaged."},
        {"more files than the header counts",
            [&](ArchiveBuilder &a) {
                a.entry("/d/f").block(one).endSegment().entry("/d/g").block(one).endSegment();
            },
            5},
        {"a file expanding beyond the header's total",
            [&](ArchiveBuilder &a) {
                // 64 blocks of 16384 zeros expand far past the 2 bytes the header declares, and
                // the restore is refused.
                a.entry("/d/f");
                for (int i = 0; i < 64; ++i)
                    a.block(zeros);
                a.endSegment();
            },
            1,
            "Cannot read file\r/d/f: expands beyond the 2 bytes the archive's header declares."},
        {"a name that is not UTF-8",
            [&](ArchiveBuilder &a) { a.entry("/d/f\xff\xfe").block(one).endSegment(); }, 1,
            "Cannot read file\r/d/f\uFFFD\uFFFD: not a name that can be restored."},
        {"two entries of one name",
            [&](ArchiveBuilder &a) {
                // Names are compared ignoring case. Files of one name in two folders are refused
                // too, because without the full path both would go to dst/in/f.
                a.entry("/d/f").block(one).endSegment().entry("/d/f").block(one).endSegment();
            },
            1, "Cannot read file\r/d/f: stored twice in the archive."},
        {"two names differing in case alone",
            [&](ArchiveBuilder &a) {
                a.entry("/d/f").block(one).endSegment().entry("/d/F").block(one).endSegment();
            },
            1, "Cannot read file\r/d/F: stored twice in the archive."},
        {"two files of one name in two folders",
            [&](ArchiveBuilder &a) {
                a.entry("/d/f").block(one).endSegment().entry("/e/f").block(one).endSegment();
            },
            1, "Cannot read file\r/e/f: restored to the same file as /d/f."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ArchiveBuilder a;
        // Every crafted archive declares a total of 2 bytes and one file.
        a.header("t", 2, 1);
        c.body(a);
        // All cases but one get the end marker, so only that one tests its absence.
        if (std::string(c.what) != "no end marker")
            a.end();
        a.save(archive);
        errors.clear();
        // The target is a folder below dst, so the checks below would see anything written beside
        // it or in the test folder.
        EXPECT_FALSE(bf.Restore(archive, dst + "/in"));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].first, c.code) << errors[0].second.toStdString();
        EXPECT_TRUE(errors[0].second.startsWith(c.said)) << errors[0].second.toStdString();
        // Nothing is left in the target, not even a hidden temporary file.
        EXPECT_EQ(QDir(dst + "/in").entryList(QDir::Files | QDir::Hidden), QStringList());
        EXPECT_FALSE(QFileInfo::exists(dst + "/escape.txt"));
        EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/escape.txt"));
        EXPECT_FALSE(QFileInfo::exists("/tmp/escape.txt"));
        EXPECT_FALSE(QFileInfo::exists(dst + "/in/f"));
        EXPECT_FALSE(QFileInfo::exists(dst + "/in/g"));
    }
}

// The file-ID list expands no further than a real backup of the archive's size could hold it:
// not beyond the header's total, twice the archive's bytes, a line a file.
TEST_F(BackupFileTest, AFileListLongerThanARealOneIsRefused)
{
    const qint32 most = std::numeric_limits<qint32>::max();
    const QByteArray zeros = ArchiveBuilder::deflate(QByteArray(TBackupFile::BlockSize, 0));
    struct Case
    {
        const char *what;
        qint32 total, count;
        std::function<void(ArchiveBuilder &)> list;
        QString said;
    };
    // 100 bytes exceed a total of 10. 2000 blocks of zeros expand to 32768000 bytes, within the
    // largest total but far beyond twice this small archive. Two lines exceed a count of one file.
    const Case cases[] = {
        {"longer than the total", 10, 0,
            [](ArchiveBuilder &a) { a.block(ArchiveBuilder::deflate(QByteArray(100, 'l'))); },
            "Invalid archive type\rFILE:LIST: longer than an archive of this size holds."},
        {"blocks of zeros declaring the largest total", most, most,
            [&](ArchiveBuilder &a) {
                for (int i = 0; i < 2000; ++i)
                    a.block(zeros);
            },
            "Invalid archive type\rFILE:LIST: longer than an archive of this size holds."},
        {"more lines than files", most, 1,
            [](ArchiveBuilder &a) {
                a.block(ArchiveBuilder::deflate("/d/f\t0=1\r\n/d/g\t0=1\r\n"));
            },
            "Invalid archive type\rFILE:LIST: its lines do not match the files of the archive."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ArchiveBuilder a;
        // The list is the entry named FILE:LIST, and each case writes its content.
        a.header("t", c.total, c.count).entry("FILE:LIST");
        c.list(a);
        a.endSegment().end().save(archive);
        errors.clear();
        QStringList lines;
        QString title;
        bf.GetArchiveInfo(archive, &lines, title);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].first, 5);
        EXPECT_EQ(errors[0].second, c.said);
        EXPECT_TRUE(lines.isEmpty());
        // Nothing of an archive that cannot be read whole is told.
        EXPECT_EQ(title, "");
        EXPECT_EQ(bf.FileCount(), 0);
        EXPECT_EQ(bf.TotalSize(), 0);
    }
}

// A file-ID list that the archive information calls invalid refuses the restore too, which
// replaces nothing; the same archive with a list that fits restores.
TEST_F(BackupFileTest, AnArchiveWhoseFileListIsInvalidIsNotRestored)
{
    // An older f.txt in the target shows whether a refused restore left it alone.
    writeFile(dst + "/f.txt", "old");
    for (const QByteArray list :
        {QByteArray("/d/f.txt\t0=5\r\n/d/g.txt\t0=1\r\n"), QByteArray("/d/f.txt\t0=5\r\n")}) {
        SCOPED_TRACE(list.toStdString());
        // Two lines for one counted file is invalid, and one line fits.
        const bool fits = list.count('\n') == 1;
        ArchiveBuilder()
            .header("t", 100, 1)
            .entry("FILE:LIST")
            .block(ArchiveBuilder::deflate(list))
            .endSegment()
            .entry("/d/f.txt")
            .block(ArchiveBuilder::deflate("fresh"))
            .endSegment()
            .end()
            .save(archive);
        errors.clear();
        QStringList lines;
        QString title;
        bf.GetArchiveInfo(archive, &lines, title);
        EXPECT_EQ(errors.size(), fits ? 0u : 1u);
        errors.clear();
        // Restore checks the list the same way before it writes anything.
        EXPECT_EQ(bf.Restore(archive, dst), fits);
        if (fits) {
            EXPECT_TRUE(errors.empty());
            EXPECT_EQ(readAll(dst + "/f.txt"), "fresh");
        } else {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0].first, 5);
            EXPECT_EQ(errors[0].second,
                "Invalid archive type\rFILE:LIST: its lines do not match the files of the "
                "archive.");
            EXPECT_EQ(readAll(dst + "/f.txt"), "old");
        }
        // Either way, no temporary or extra file is left behind.
        EXPECT_EQ(QDir(dst).entryList(QDir::Files | QDir::Hidden), QStringList {"f.txt"});
    }
}

TEST_F(BackupFileTest, ALinkInsideTheTargetLeadsNowhereOutside)
{
    QDir().mkpath(tmp.path() + "/outside");
    // dst/data is a link to a folder outside the target, and with the full path kept, /data/...
    // would lead through it.
    ASSERT_TRUE(QFile::link(tmp.path() + "/outside", dst + "/data"));
    bf.RestoreFullPath = true;
    // Both a file beside the link's target and one needing a new folder below it are refused with
    // code 1.
    for (const char *stored : {"/data/f.txt", "/data/new/f.txt"}) {
        SCOPED_TRACE(stored);
        ArchiveBuilder a;
        a.header("t", 1, 1).entry(stored).block(ArchiveBuilder::deflate("x")).endSegment();
        a.end().save(archive);
        errors.clear();
        EXPECT_FALSE(bf.Restore(archive, dst));
        EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/outside/f.txt"));
        EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/outside/new")); // no folder made there
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].first, 1);
    }
}

// ---- failures and kills ------------------------------------------------------------------

TEST_F(BackupFileTest, AFailedOrStoppedBackupKeepsTheEarlierArchive)
{
    // 200000 random bytes make the earlier archive. The file then becomes 400000 other bytes, so
    // any new archive would differ from it.
    writeFile(src + "/f.bin", randomBytes(200000));
    ASSERT_TRUE(bf.Backup({src + "/f.bin"}, archive));
    const QByteArray earlier = readAll(archive);
    writeFile(src + "/f.bin", randomBytes(400000, 9));
    const QString outside = tmp.path() + "/elsewhere/outside.txt";
    writeFile(outside, "outside");
    struct Case
    {
        const char *what;
        std::function<bool()> run;
        int code;
    };
    const Case cases[] = {
        {"the disk fills up",
            [&] {
                // While full lives, writes past 100000 bytes fail with EFBIG, as the check at the
                // end shows.
                const FileSizeLimit full(100000);
                return bf.Backup({src + "/f.bin"}, archive);
            },
            4},
        {"the user stops it",
            [&] {
                bf.OnProgress = [](TBackupFile &self, const QString &file, int, bool &) {
                    if (!file.isEmpty())
                        self.Abort();
                };
                const bool ok = bf.Backup({src + "/f.bin"}, archive);
                bf.OnProgress = {};
                return ok;
            },
            0},
        // Nothing is written through a link standing at a temporary name, and the link stays.
        {"a link stands at the archive's temporary name",
            [&] {
                // A link placed at the archive's temporary name must make the backup fail rather
                // than write to the file it points at.
                EXPECT_TRUE(QFile::link(outside, archive + ".restoring"));
                const bool ok = bf.Backup({src + "/f.bin"}, archive);
                EXPECT_TRUE(QFileInfo(archive + ".restoring").isSymLink());
                QFile::remove(archive + ".restoring");
                return ok;
            },
            4},
        {"a link stands at a disk's temporary name",
            [&] {
                // With SeparateDisks a volume is written first under the archive name plus
                // .writing.
                EXPECT_TRUE(QFile::link(outside, archive + ".writing"));
                bf.SeparateDisks = true;
                const bool ok = bf.Backup({src + "/f.bin"}, archive);
                bf.SeparateDisks = false;
                EXPECT_TRUE(QFileInfo(archive + ".writing").isSymLink());
                QFile::remove(archive + ".writing");
                return ok;
            },
            4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        EXPECT_FALSE(c.run());
        // Code 0 means no error, as for the user's stop.
        EXPECT_EQ(errors.empty() ? 0 : errors[0].first, c.code);
        EXPECT_EQ(readAll(archive), earlier);
        // Only the earlier archive remains in the folder; no temporary file stays.
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList {"backup.bck"});
        EXPECT_EQ(readAll(outside), "outside");
    }
    errors.clear();
    // The earlier archive still restores the first 200000 bytes.
    EXPECT_TRUE(bf.Restore(archive, dst));
    EXPECT_EQ(readAll(dst + "/f.bin"), randomBytes(200000));

    // The disk's failure is told with the file and its cause.
    {
        const FileSizeLimit full(100000);
        EXPECT_FALSE(bf.Backup({src + "/f.bin"}, archive));
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].second.startsWith("Cannot write to archive\r" + archive + ": "))
        << errors[0].second.toStdString();
    EXPECT_FALSE(errors[0].second.contains("Unknown error"));
    // The message carries the system's text for EFBIG, the error the size limit gives, rather than
    // a generic one.
    EXPECT_TRUE(errors[0].second.contains(QString::fromLocal8Bit(std::strerror(EFBIG))))
        << errors[0].second.toStdString();
}

// Volumes in one folder: the earlier set stays as it was until the last new volume is written,
// whether the new backup is cancelled at a disk prompt or fails on a full disk; a complete new
// set replaces it whole, the earlier set's further volumes included.
TEST_F(BackupFileTest, VolumesInOneFolderReplaceTheEarlierSetOnlyWhenAllAreWritten)
{
    const QString v2 = tmp.path() + "/backup.002", v3 = tmp.path() + "/backup.003";
    writeFile(src + "/big.bin", randomBytes(3 * 1024 * 1024, 1));
    bf.MaxSize = TBackupFile::DiskSize;
    bf.OnNeedDisk = [](TBackupFile &, quint16, bool &) {};
    // A first complete set of three volumes.
    ASSERT_TRUE(bf.Backup({src + "/big.bin"}, archive));
    const QByteArray old1 = readAll(archive), old2 = readAll(v2), old3 = readAll(v3);
    ASSERT_FALSE(old3.isEmpty());

    writeFile(src + "/big.bin", randomBytes(3 * 1024 * 1024, 2));
    struct Case
    {
        const char *what;
        std::function<bool()> run;
    };
    const Case cases[] = {
        {"cancelled at the prompt for disk 3",
            [&] {
                // Answering go as false at disk 3 cancels after the new set's first two volumes
                // were written.
                bf.OnNeedDisk = [](TBackupFile &, quint16 disk, bool &go) { go = disk < 3; };
                return bf.Backup({src + "/big.bin"}, archive);
            }},
        {"the disk fills up in volume 3",
            [&] {
                std::optional<FileSizeLimit> full;
                // The limit is set only when disk 3 is asked for, so the first two new volumes are
                // written and the third fails.
                bf.OnNeedDisk = [&full](TBackupFile &, quint16 disk, bool &) {
                    if (disk == 3)
                        full.emplace(100000);
                };
                return bf.Backup({src + "/big.bin"}, archive);
            }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        EXPECT_FALSE(c.run());
        EXPECT_EQ(readAll(archive), old1);
        EXPECT_EQ(readAll(v2), old2);
        EXPECT_EQ(readAll(v3), old3);
        // The new set's volumes, though written, do not replace the old files, and no temporary
        // file stays.
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList({"backup.002", "backup.003", "backup.bck"}));
    }

    // A smaller new set replaces the whole earlier one.
    writeFile(src + "/big.bin", randomBytes(1024 * 1024, 3));
    errors.clear();
    ASSERT_TRUE(bf.Backup({src + "/big.bin"}, archive));
    // 1 MiB needs one volume, so the old set's backup.002 and backup.003 are removed along with
    // the old archive.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"backup.bck"}));
    ASSERT_TRUE(bf.Restore(archive, dst));
    EXPECT_EQ(readAll(dst + "/big.bin"), randomBytes(1024 * 1024, 3));
}

// A restore writes nothing over its target until every file of the archive was read whole and
// checked; a check that fails names the file and keeps the one there.
TEST_F(BackupFileTest, AFileThatFailsItsCheckReplacesNothing)
{
    writeFile(src + "/a.txt", "new a");
    writeFile(src + "/b.txt", "new b");
    ASSERT_TRUE(bf.Backup({src + "/*.txt"}, archive));
    writeFile(dst + "/a.txt", "old a");
    writeFile(dst + "/b.txt", "old b");
    // Sees each restored file at its staged copy before anything is put in place, and a non-empty
    // answer is the cause of failure. Here a.txt passes and b.txt fails, yet a.txt is still not
    // replaced.
    bf.OnVerifyFile = [](const QString &target, const QString &staged) {
        EXPECT_EQ(readAll(staged), "new " + QFileInfo(target).baseName().toUtf8());
        return target.endsWith("b.txt") ? QString("damaged (unreadable)") : QString();
    };
    EXPECT_FALSE(bf.Restore(archive, dst));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].second, "Cannot read file\r" + dst + "/b.txt: damaged (unreadable)");
    EXPECT_EQ(readAll(dst + "/a.txt"), "old a");
    EXPECT_EQ(readAll(dst + "/b.txt"), "old b");
    EXPECT_EQ(QDir(dst).entryList(QDir::Files | QDir::Hidden), QStringList({"a.txt", "b.txt"}));
}

// A restore that cannot be completed replaces nothing, writes nothing outside its target, and
// names the file and the true cause; a sound archive then restores exactly.
TEST_F(BackupFileTest, ARestoreThatCannotBeCompletedReplacesNothingAndSaysWhy)
{
    const QByteArray data = randomBytes(200000);
    writeFile(src + "/f.bin", data);
    ASSERT_TRUE(bf.Backup({src + "/f.bin"}, archive));
    writeFile(dst + "/f.bin", "old");
    const QString outside = tmp.path() + "/elsewhere/outside.txt";
    writeFile(outside, "outside");
    // Two sets of three volumes, of different files of one name.
    const QString setA = tmp.path() + "/a/backup.bck", setB = tmp.path() + "/b/backup.bck";
    bf.MaxSize = TBackupFile::DiskSize;
    bf.OnNeedDisk = [](TBackupFile &, quint16, bool &) {};
    // Sets A and B are three volumes each, holding different 3 MiB files under one name, for the
    // volume cases below.
    for (const QString &set : {setA, setB}) {
        QDir().mkpath(QFileInfo(set).path());
        writeFile(src + "/big.bin", randomBytes(3 * 1024 * 1024, set == setA ? 1 : 2));
        ASSERT_TRUE(bf.Backup({src + "/big.bin"}, set));
    }
    bf.MaxSize = 0;
    struct Case
    {
        const char *what;
        std::function<bool()> run;
        int code;
        QString said;
    };
    const Case cases[] = {
        {"the disk fills up",
            [&] {
                // The staged copy of f.bin cannot grow past 100000 bytes, so the restore fails
                // with code 2 and EFBIG's text.
                const FileSizeLimit full(100000);
                return bf.Restore(archive, dst);
            },
            2,
            "Overwriting file failed\r" + dst
                + "/f.bin: cannot be written: " + QString::fromLocal8Bit(std::strerror(EFBIG))},
        {"a link stands at the temporary name",
            [&] {
                // A link at f.bin.restoring, the staged name, is not followed, and the message
                // names it.
                EXPECT_TRUE(QFile::link(outside, dst + "/f.bin.restoring"));
                const bool ok = bf.Restore(archive, dst);
                EXPECT_TRUE(QFileInfo(dst + "/f.bin.restoring").isSymLink());
                QFile::remove(dst + "/f.bin.restoring");
                return ok;
            },
            2,
            "Overwriting file failed\r" + dst + "/f.bin: " + dst
                + "/f.bin.restoring: something other than a file stands at this name."},
        {"two volumes swapped",
            [&] {
                // Copies set A with volumes 2 and 3 swapped. Each volume carries its own number,
                // so the one read second says it is volume 3.
                const QString d = tmp.path() + "/d";
                QDir().mkpath(d);
                for (const auto &[from, to] : {std::pair {"backup.bck", "backup.bck"},
                         {"backup.002", "backup.003"}, {"backup.003", "backup.002"}})
                    EXPECT_TRUE(QFile::copy(tmp.path() + "/a/" + from, d + "/" + to));
                return bf.Restore(d + "/backup.bck", dst);
            },
            5,
            "Invalid archive type\r" + tmp.path()
                + "/d/backup.002 is volume 3 of the backup, not volume 2."},
        // Read, a FIFO would wait for a writer for ever.
        {"a FIFO given as a later volume",
            [&] {
                const QString set = tmp.path() + "/c/backup.bck";
                QDir().mkpath(tmp.path() + "/c");
                for (const char *name : {"backup.bck", "backup.003"})
                    EXPECT_TRUE(QFile::copy(tmp.path() + "/a/" + name, tmp.path() + "/c/" + name));
                // Each volume must be a regular file before it is read, so the FIFO gives code 3.
                EXPECT_EQ(::mkfifo(QFile::encodeName(tmp.path() + "/c/backup.002"), 0600), 0);
                return bf.Restore(set, dst);
            },
            3, "Cannot read archive\r" + tmp.path() + "/c/backup.002: not a regular file"},
        {"a FIFO given as the archive",
            [&] {
                const QString fifo = tmp.path() + "/fifo.bck";
                EXPECT_EQ(::mkfifo(QFile::encodeName(fifo), 0600), 0);
                return bf.Restore(fifo, dst);
            },
            3, "Cannot read archive\r" + tmp.path() + "/fifo.bck: not a regular file"},
        {"a volume of another backup in the set",
            [&] {
                // Set A's third volume is replaced by set B's, whose set mark differs, which gives
                // code 5.
                QFile::remove(tmp.path() + "/a/backup.003");
                EXPECT_TRUE(
                    QFile::copy(tmp.path() + "/b/backup.003", tmp.path() + "/a/backup.003"));
                return bf.Restore(setA, dst);
            },
            5,
            "Invalid archive type\r" + tmp.path()
                + "/a/backup.003 is a volume of another backup than " + setA + "."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        EXPECT_FALSE(c.run());
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].first, c.code);
        EXPECT_EQ(errors[0].second, c.said);
        // Across all cases only the old f.bin remains in dst, unchanged.
        EXPECT_EQ(QDir(dst).entryList(QDir::Files | QDir::Hidden), QStringList {"f.bin"});
        EXPECT_EQ(readAll(dst + "/f.bin"), "old");
        EXPECT_EQ(readAll(outside), "outside");
    }
    errors.clear();
    // The same bf then restores a sound archive and a whole volume set, so nothing from the
    // failures carries over.
    EXPECT_TRUE(bf.Restore(archive, dst));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(QDir(dst).entryList(QDir::Files | QDir::Hidden), QStringList {"f.bin"});
    EXPECT_EQ(readAll(dst + "/f.bin"), data);
    EXPECT_TRUE(bf.Restore(setB, dst));
    EXPECT_EQ(readAll(dst + "/big.bin"), randomBytes(3 * 1024 * 1024, 2));
}

// A child process killed at its n-th progress report, backing up or restoring (the test below).
TEST(BackupKillWorker, DISABLED_Run)
{
    // The worker reads its job from the environment: backup or restore, the report at which to
    // kill itself, and the source and destination.
    const QString mode = qEnvironmentVariable("VENDRA_KILL_MODE");
    const int at = qEnvironmentVariableIntValue("VENDRA_KILL_AT");
    const QString from = qEnvironmentVariable("VENDRA_KILL_FROM");
    const QString to = qEnvironmentVariable("VENDRA_KILL_TO");
    ASSERT_FALSE(mode.isEmpty());
    TBackupFile bf;
    bf.OnError = [](TBackupFile &, int, const QString &) {};
    int reports = 0;
    bf.OnProgress = [&](TBackupFile &, const QString &file, int, bool &) {
        // SIGKILL cannot be caught, so the process ends at once in the middle of its work, with no
        // cleanup.
        if (!file.isEmpty() && ++reports == at)
            std::raise(SIGKILL);
    };
    if (mode == "backup") {
        bf.SaveFileID = true;
        // Plain copies as snapshots, so the backup holds temporary files that a kill leaves
        // behind.
        bf.OnSnapshot
            = [](const QString &file, const QString &copy) { return QFile::copy(file, copy); };
        ASSERT_TRUE(bf.Backup({from + "/*.*"}, to));
    } else {
        ASSERT_TRUE(bf.Restore(from, to));
    }
}

class KilledBackupTest : public BackupFileTest
{
protected:
    // Runs the worker; false when it ran to its end before its n-th report.
    bool killedAt(const QString &mode, int at, const QString &from, const QString &to,
        const QString &tempFolder = {})
    {
        QProcess worker;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VENDRA_KILL_MODE", mode);
        env.insert("VENDRA_KILL_AT", QString::number(at));
        env.insert("VENDRA_KILL_FROM", from);
        env.insert("VENDRA_KILL_TO", to);
        if (!tempFolder.isEmpty())
            env.insert("TMPDIR", tempFolder);
        worker.setProcessEnvironment(env);
        worker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The worker is this test program itself, run with a filter that selects only the disabled
        // worker test.
        worker.start(QCoreApplication::applicationFilePath(),
            {"--gtest_filter=BackupKillWorker.DISABLED_Run", "--gtest_also_run_disabled_tests"});
        EXPECT_TRUE(worker.waitForFinished(120000));
        // A SIGKILL shows as a crash exit. A normal exit must have code 0, meaning the worker
        // reached its end before the n-th report.
        const bool killed = worker.exitStatus() == QProcess::CrashExit;
        EXPECT_TRUE(killed || worker.exitCode() == 0) << worker.readAll().toStdString();
        return killed;
    }
};

TEST_F(KilledBackupTest, ARestoreKilledAnywhereLeavesTheOldFilesOrTheNewOnes)
{
    // Each file several blocks long, so that kills fall inside files, between them and while
    // they are put in place.
    const QString older = tmp.path() + "/older.bck", newer = tmp.path() + "/newer.bck";
    // Every old file begins with old and every new one with new, so the first three bytes tell a
    // file's generation.
    for (const char *name : {"/a.bin", "/b.bin", "/c.bin"})
        writeFile(src + name, "old" + randomBytes(40000, name[1]));
    ASSERT_TRUE(bf.Backup({src + "/*.bin"}, older));
    for (const char *name : {"/a.bin", "/b.bin", "/c.bin"})
        writeFile(src + name, "new" + randomBytes(50000, name[1] + 10));
    ASSERT_TRUE(bf.Backup({src + "/*.bin"}, newer));

    int oldSeen = 0, newSeen = 0, at = 1;
    // at grows until the worker finishes before its at-th report, which must happen before 100.
    for (; at < 100; ++at) {
        SCOPED_TRACE(at);
        // Each round starts from the old files, restored whole.
        ASSERT_TRUE(bf.Restore(older, dst));
        if (!killedAt("restore", at, newer, dst))
            break;
        // Completes or undoes whatever the kill left, so that the files are one generation again.
        db::finishInterruptedRestore(dst); // as the next start does
        QSet<QByteArray> generations;
        for (const char *name : {"/a.bin", "/b.bin", "/c.bin"})
            generations.insert(readAll(dst + name).left(3));
        ASSERT_EQ(generations.size(), 1) << "a mix of old and new files";
        (generations.contains("old") ? oldSeen : newSeen)++;
        EXPECT_EQ(QDir(dst).entryList(QDir::Files | QDir::Hidden),
            QStringList({"a.bin", "b.bin", "c.bin"}));
    }
    EXPECT_GT(oldSeen, 0);
    EXPECT_GT(newSeen, 0); // killed while the files were put in place
    EXPECT_LT(at, 100);
}

TEST_F(KilledBackupTest, ABackupKilledAnywhereKeepsTheArchiveAndTheNextOneLeavesNoLitter)
{
    const QString temp = tmp.path() + "/temp";
    QDir().mkpath(temp);
    writeFile(src + "/a.db", randomBytes(60000, 1));
    writeFile(src + "/b.db", randomBytes(60000, 2));
    ASSERT_TRUE(bf.Backup({src + "/*.db"}, archive));
    const QByteArray earlier = readAll(archive);
    // Each kill must leave the earlier archive as it was. Needing at above 2 proves at least two
    // runs were in fact killed.
    int at = 1;
    for (; at < 50; ++at) {
        SCOPED_TRACE(at);
        if (!killedAt("backup", at, src, archive, temp))
            break;
        EXPECT_EQ(readAll(archive), earlier);
    }
    EXPECT_GT(at, 2);
    EXPECT_LT(at, 50);
    EXPECT_NE(readAll(archive), earlier); // the last run went through

    // A backup killed while it held its snapshots, then the next backup.
    ASSERT_TRUE(killedAt("backup", 1, src, archive, temp));
    EXPECT_FALSE(QDir(temp).isEmpty());
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.toUtf8());
    bf.SaveFileID = true;
    bf.OnSnapshot
        = [](const QString &file, const QString &copy) { return QFile::copy(file, copy); };
    // Runs in this process with the same TMPDIR, and must clear what the killed run left there.
    const bool ok = bf.Backup({src + "/*.db"}, archive);
    qputenv("TMPDIR", tmpdir);
    if (tmpdir.isEmpty())
        qunsetenv("TMPDIR");
    EXPECT_TRUE(ok);
    // The child's own runtime folder aside, nothing of a backup is left in the temporary folder.
    const QStringList work
        = QDir(temp).entryList({"vendra-backup*"}, QDir::AllEntries | QDir::Hidden);
    // The one vendra-backup entry left must be empty, and no FID file may remain.
    ASSERT_EQ(work.size(), 1);
    EXPECT_EQ(QDir(temp + "/" + work[0])
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList());
    EXPECT_EQ(QDir(temp).entryList({"FID*"}, QDir::AllEntries | QDir::Hidden), QStringList());
    // No temporary archive name remains beside backup.bck.
    EXPECT_EQ(
        QDir(tmp.path()).entryList({"backup.bck*"}, QDir::Files), QStringList {"backup.bck"});
}

} // namespace
