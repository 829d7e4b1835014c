// The backup and restore window over a real data directory: backup, archive information,
// restore in place and elsewhere, the disk rule, aborting, the exit's form and the gate.
#include "backoffice/Backupfm.h"

#include "BackOfficeFixture.h"
#include "backoffice/BackupArchiveBuilder.h"
#include "data/Schema.h"
#include "platform/db/ClientConfig.h"
#include "platform/db/DataFolder.h"
#include "platform/db/Query.h"
#include "pos/EdPassWord.h"
#include "pos/PasswordGate.h"
#include "support/FileSizeLimit.h"
#include "support/GlobalWindows.h"
#include "support/SharedTablesText.h"
#include "support/TestDatabase.h"
#include "support/WaitingFifo.h"
#include "support/WidgetDriving.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QtEndian>
#include <cstring>
#include <optional>
#include <sqlite3.h>

namespace {

using test::hashOf;

// Runs over the real data directory: creates the password and backup windows, an archives folder
// under the temporary directory, and one stock row P1 with 10 on hand, so every restore has known
// data to compare against.
class BackupfmTest : public test::PosFixture
{
protected:
    void SetUp() override
    {
        PosFixture::SetUp();
        fmPassword = new TfmPassword;
        // TearDown hands both windows to dropGlobals before the base fixture's own teardown runs.
        fmBackup = new TfmBackup;
        archives = tmp.path() + "/archives";
        QDir().mkpath(archives);
        // P1 is the row each test expects a restore to bring back. Rows added after a backup, P2
        // and on, are the ones a restore over the data directory must remove.
        addStock("P1", 10);
    }
    void TearDown() override
    {
        test::dropGlobals(fmBackup, fmPassword);
        PosFixture::TearDown();
    }

    // Posts the row through the data module's stock table in warehouse 0001, so it is in the
    // database that the next backup reads.
    static void addStock(const QString &code, double onHand)
    {
        set(dmRivex->taStocks, {{"WHOUSE", "0001"}, {"PROD_CODE", code}, {"ON_HAND", onHand}});
    }
    // Tests call this after a restore, only once they have asserted that the stock table is active
    // again.
    static bool hasStock(const QString &code)
    {
        return dmRivex->taStocks.locate("WHOUSE;PROD_CODE", {"0001", code});
    }
    // The save dialog answered with a file name.
    void saveAs(const QString &file)
    {
        // Queued before the call that shows the dialog. The lambda picks the file and the dialog
        // then closes with OK. dynamic_cast on a reference throws if the dialog shown is not a
        // QFileDialog.
        dialogs->answerModal(
            ui::mrOk, [file](QDialog &d) { dynamic_cast<QFileDialog &>(d).selectFile(file); });
    }
    // A backup of the data directory's databases into archives/name.
    void backup(const QString &name)
    {
        fmBackup->FileListBox->clear();
        // The list is reset to the single mask that covers the data directory's databases, so
        // entries left by an earlier step add no files.
        fmBackup->FileListBox->addItem(TfmBackup::DataMask());
        saveAs(archives + "/" + name);
        // Button2Click runs the backup, and the queued save answer gives the archive its name.
        fmBackup->Button2Click();
    }
    void choose(const QString &folder, const QString &archive)
    {
        // ChangeFolder fills the archive list from folder. The exact-match lookup must find one
        // entry, and the click handler then reads that archive into the information fields.
        fmBackup->ChangeFolder(folder);
        const auto items = fmBackup->FileListBox1->findItems(archive, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        fmBackup->FileListBox1->setCurrentItem(items[0]);
        fmBackup->FileListBox1Click();
    }

    // The folder under the test's temporary directory where the tests write their archives.
    QString archives;
};

TEST_F(BackupfmTest, ABackupOfTheDatabaseRestoresOverTheDataDirectory)
{
    // FormActivate fills the title field. Only its suffix is checked, since the start of the title
    // is not fixed here.
    fmBackup->FormActivate();
    EXPECT_TRUE(fmBackup->EdBackupTitle->text().endsWith(" Vendra Backup"));
    // A successful backup reports a compression rate ending in " %", hides the progress bar again
    // and blanks the file label.
    backup("shop.bck");
    ASSERT_TRUE(dialogs->lastMessage().startsWith("Backup sucessful. Compression rate = "))
        << dialogs->messages().join('\n').toStdString();
    EXPECT_TRUE(dialogs->lastMessage().endsWith(" %"));
    EXPECT_FALSE(fmBackup->ProgressBar1->isVisible());
    EXPECT_EQ(fmBackup->Label1->text(), "");

    addStock("P2", 5); // after the backup: gone once it is restored
    // Choosing the archive fills Edit2 with its title, Edit1 with a count-and-size summary, and
    // MeFiles with one line per stored file: path, date, then size in bytes.
    choose(archives, "shop.bck");
    EXPECT_TRUE(fmBackup->Edit2->text().endsWith(" Vendra Backup"));
    // The live file's size is only checked to be non-zero. The byte count on the info line is
    // checked only by its suffix.
    const qint64 size = QFileInfo(dataDir + "/rivex.db").size();
    EXPECT_TRUE(fmBackup->Edit1->text().startsWith("1 files, "))
        << fmBackup->Edit1->text().toStdString();
    const QStringList lines = fmBackup->MeFiles->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 1) << lines.join('|').toStdString();
    EXPECT_TRUE(lines[0].startsWith(
        dataDir + "/rivex.db from " + QDate::currentDate().toString("dd/MM/yyyy") + ", "))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(" bytes"));
    EXPECT_GT(size, 0);

    // Restores with the default choice, the original path. Afterwards the stock table must be open
    // again, with P1 back and P2 gone.
    fmBackup->Button3Click();
    EXPECT_EQ(dialogs->lastMessage(), "Restore successfully finished, 1 files of 1 restored");
    ASSERT_TRUE(dmRivex->taStocks.active()) << dialogs->messages().join("|").toStdString();
    EXPECT_TRUE(hasStock("P1"));
    EXPECT_FALSE(hasStock("P2"));
    const QStringList left = QDir(dataDir).entryList(QDir::Files);
    // filter matches substrings, so any name containing "rivex.db." counts. No side file of the
    // restore may be left beside the database.
    EXPECT_TRUE(left.filter("rivex.db.").isEmpty()) << left.join(' ').toStdString();
}

TEST_F(BackupfmTest, NothingToBackUpIsNeverASuccess)
{
    fmBackup->FileListBox->clear();
    // With an empty list the backup stops with a single message; no save dialog is answered.
    fmBackup->Button2Click();
    EXPECT_EQ(dialogs->lastMessage(), "No files added");

    fmBackup->FileListBox->addItem(dataDir + "/*.none");
    saveAs(archives + "/none.bck");
    fmBackup->Button2Click();
    // messages()[0] is the empty-list message. A mask that matches nothing then adds two more, the
    // read error and the failure, and leaves no archive file behind.
    EXPECT_EQ(dialogs->messages().mid(1),
        QStringList(
            {"Cannot read file\rNo file matches the backup list.", "Backup failed or aborted"}));
    EXPECT_FALSE(QFileInfo::exists(archives + "/none.bck"));

    dialogs->answerModal(ui::mrCancel); // the save dialog cancelled: nothing at all
    fmBackup->Button2Click();
    // Still three: cancelling the save dialog adds no message.
    EXPECT_EQ(dialogs->messages().size(), 3);
}

TEST_F(BackupfmTest, TheMaskIsAskedForAndTheListCleared)
{
    // The next text prompt is answered with this mask. The " /s" suffix is stored in the list
    // exactly as typed.
    dialogs->answerText(dataDir + "/*.* /s");
    fmBackup->Button4Click();
    EXPECT_EQ(dialogs->shown().back().caption, "Add files with wildcards");
    EXPECT_EQ(dialogs->shown().back().text, "Enter path + file mask");
    ASSERT_EQ(fmBackup->FileListBox->count(), 1);
    EXPECT_EQ(fmBackup->FileListBox->item(0)->text(), dataDir + "/*.* /s");
    // A cancelled prompt leaves the list at one entry. Button5 then empties it.
    dialogs->answerCancel();
    fmBackup->Button4Click();
    EXPECT_EQ(fmBackup->FileListBox->count(), 1);
    fmBackup->Button5Click();
    EXPECT_EQ(fmBackup->FileListBox->count(), 0);
    EXPECT_EQ(TfmBackup::DataMask(), dataDir + "/*.db");
}

TEST_F(BackupfmTest, DriveAIsTheRemovableFolderAndSplitsIntoDisks)
{
    const QString removable = tmp.path() + "/removable";
    QDir().mkpath(removable);
    QFile ini(tmp.path() + "/config/vendra/client.ini");
    ASSERT_TRUE(ini.open(QIODevice::Append));
    // Appends a [Paths] Removable entry to the client ini. The loop below shows that both a name
    // on drive A and a name inside that folder are written there.
    ini.write(QStringLiteral("\n[Paths]\nRemovable=%1\n").arg(removable).toUtf8());
    ini.close();

    // Both spellings are handled alike: each first asks for a new empty disk, then succeeds, and
    // leaves the split size at 1400000 bytes per disk.
    for (const QString &name : {QString("A:\\floppy.bck"), removable + "/usb.bck"}) {
        SCOPED_TRACE(name.toStdString());
        dialogs->clear();
        fmBackup->FileListBox->clear();
        fmBackup->FileListBox->addItem(TfmBackup::DataMask());
        saveAs(name);
        fmBackup->Button2Click();
        EXPECT_EQ(dialogs->messages().value(0),
            "Drive A indicates a floppy drive - please insert a new empty disk");
        EXPECT_TRUE(dialogs->lastMessage().startsWith("Backup sucessful."));
        EXPECT_EQ(fmBackup->Backupfile1.MaxSize, 1400000);
    }
    // The A: name ended up as floppy.bck inside the removable folder.
    EXPECT_TRUE(QFileInfo::exists(removable + "/floppy.bck"));
    backup("disk.bck");
    // A backup to an ordinary folder resets MaxSize to 0.
    EXPECT_EQ(fmBackup->Backupfile1.MaxSize, 0);
}

TEST_F(BackupfmTest, CloseDuringABackupAsksAndAborts)
{
    // A large enough file that the backup runs over several blocks.
    QFile big(dataDir + "/Big.db");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(QByteArray(200000, 'b'));
    big.close();
    fmBackup->FileListBox->clear();
    fmBackup->FileListBox->addItem(dataDir + "/Big.*");
    fmBackup->Backupfile1.OnSnapshot = {}; // not a database: read as it stands
    // The window's own progress handler is kept and called first, so the bar and the label are
    // updated as usual before the test steps in.
    auto shown = fmBackup->Backupfile1.OnProgress;
    bool asked = false;
    fmBackup->Backupfile1.OnProgress
        = [&](TBackupFile &self, const QString &file, int percent, bool &go) {
              shown(self, file, percent, go);
              // Only the first report for Big.db presses Cancel. The asked flag keeps later
              // reports from pressing it again.
              if (file == dataDir + "/Big.db" && !asked) {
                  asked = true;
                  EXPECT_TRUE(fmBackup->ProgressBar1->isVisibleTo(fmBackup));
                  EXPECT_EQ(fmBackup->Label1->text(), dataDir + "/Big.db");
                  fmBackup->BtnCancel->click(); // as the message loop would run it
              }
          };
    saveAs(archives + "/stopped.bck");
    // The abort question is answered Yes in advance. The second dialog shown during the run must
    // be that question.
    dialogs->answerYes();
    fmBackup->Button2Click();
    EXPECT_EQ(dialogs->shown()[1].text, "Do you want to abort the operation");
    EXPECT_EQ(dialogs->lastMessage(), "Backup failed or aborted");
}

TEST_F(BackupfmTest, ArchiveInformationWithoutAFileList)
{
    // With the file list left out of the archive, the file count is still shown, but MeFiles
    // reports that there is no extended information.
    fmBackup->CbSaveFileID->setChecked(false);
    backup("plain.bck");
    choose(archives, "plain.bck");
    EXPECT_TRUE(fmBackup->Edit1->text().startsWith("1 files, "));
    EXPECT_EQ(fmBackup->MeFiles->toPlainText(), "No extended file information in this archive");

    QFile bad(archives + "/bad.bck");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Four junk bytes are refused as an archive type, and both information fields are cleared
    // rather than left showing plain.bck.
    bad.write("junk");
    bad.close();
    choose(archives, "bad.bck");
    EXPECT_EQ(dialogs->lastMessage(), "Invalid archive type");
    EXPECT_EQ(fmBackup->Edit2->text(), "");
    EXPECT_EQ(fmBackup->Edit1->text(), "");

    // A file list of zeros declaring the largest sizes is read no further than an archive of
    // its size could hold one.
    const qint32 most = std::numeric_limits<qint32>::max();
    test::ArchiveBuilder bomb;
    // The header declares the largest total and count, followed by a single FILE:LIST entry.
    bomb.header("t", most, most).entry("FILE:LIST");
    const QByteArray zeros = test::ArchiveBuilder::deflate(QByteArray(TBackupFile::BlockSize, 0));
    // 2000 packed blocks, each one BlockSize of zeros. Packed zeros are small, so the file is far
    // shorter than the data it would expand to.
    for (int i = 0; i < 2000; ++i)
        bomb.block(zeros);
    bomb.endSegment().end().save(archives + "/bomb.bck");
    choose(archives, "bomb.bck");
    EXPECT_EQ(dialogs->lastMessage(),
        "Invalid archive type\rFILE:LIST: longer than an archive of this size holds.");
    // All three fields are cleared when the list is refused.
    EXPECT_EQ(fmBackup->Edit2->text(), "");
    EXPECT_EQ(fmBackup->Edit1->text(), "");
    EXPECT_EQ(fmBackup->MeFiles->toPlainText(), "");
}

TEST_F(BackupfmTest, RestoreToAnotherPathWithOrWithoutItsFolders)
{
    backup("shop.bck");
    choose(archives, "shop.bck");
    fmBackup->rbOtherPath->setChecked(true);
    // The handler is called directly because setChecked does not emit clicked. The fields it
    // enables are checked next.
    fmBackup->rbOrigpathClick();
    EXPECT_TRUE(fmBackup->EdPath->isEnabled());
    EXPECT_TRUE(fmBackup->CbFullPath->isEnabled());

    // A path made only of blanks counts as none: the restore is refused before anything is read.
    fmBackup->EdPath->setText("   ");
    fmBackup->Button3Click();
    EXPECT_EQ(dialogs->lastMessage(), "Please enter a target path");

    const QString other = tmp.path() + "/other";
    fmBackup->EdPath->setText(other);
    // With CbFullPath the stored absolute path is kept under the target. For example, a data
    // directory /t/data lands at other/t/data/rivex.db; without the box, only other/rivex.db is
    // written.
    fmBackup->CbFullPath->setChecked(true);
    fmBackup->Button3Click();
    EXPECT_EQ(dialogs->lastMessage(), "Restore successfully finished, 1 files of 1 restored")
        << dialogs->messages().join('|').toStdString();
    EXPECT_TRUE(QFileInfo::exists(other + dataDir + "/rivex.db"));
    fmBackup->CbFullPath->setChecked(false);
    fmBackup->Button3Click();
    EXPECT_TRUE(QFileInfo::exists(other + "/rivex.db"));

    fmBackup->rbOrigpath->setChecked(true);
    fmBackup->rbOrigpathClick();
    EXPECT_FALSE(fmBackup->EdPath->isEnabled());
    EXPECT_FALSE(fmBackup->CbFullPath->isEnabled());
    // With no archive selected and the folder changed, the restore can only report failure.
    fmBackup->FileListBox1->setCurrentItem(nullptr);
    fmBackup->ChangeFolder(tmp.path()); // no archive chosen
    fmBackup->Button3Click();
    EXPECT_EQ(dialogs->lastMessage(), "Restore failed or user has canceled");
}

TEST_F(BackupfmTest, TheExitShowsABackupOnlyFormAndUndoesIt)
{
    fmBackup->FileListBox->clear();
    // The checks run inside the modal answer, while RunExitBackup shows the window. The list was
    // cleared just above, yet it holds DataMask again, so the exit form refills it.
    dialogs->answerModal(ui::mrCancel, [](QDialog &) {
        EXPECT_FALSE(fmBackup->PageControl1->isTabVisible(1));
        EXPECT_TRUE(fmBackup->Button1->isHidden());
        EXPECT_TRUE(fmBackup->Button4->isHidden());
        EXPECT_TRUE(fmBackup->Button5->isHidden());
        EXPECT_TRUE(fmBackup->EdBackupTitle->isReadOnly());
        EXPECT_FALSE(fmBackup->rgBackupMode.box->isEnabled());
        EXPECT_FALSE(fmBackup->rgCompressionLevel.box->isEnabled());
        EXPECT_FALSE(fmBackup->CbSaveFileID->isEnabled());
        ASSERT_EQ(fmBackup->FileListBox->count(), 1);
        EXPECT_EQ(fmBackup->FileListBox->item(0)->text(), TfmBackup::DataMask());
    });
    RunExitBackup();
    // Once the window closes, the restore tab, the buttons, the title and the options are usable
    // again.
    EXPECT_TRUE(fmBackup->PageControl1->isTabVisible(1));
    EXPECT_FALSE(fmBackup->Button4->isHidden());
    EXPECT_FALSE(fmBackup->EdBackupTitle->isReadOnly());
    EXPECT_TRUE(fmBackup->rgCompressionLevel.box->isEnabled());
    EXPECT_TRUE(fmBackup->CbSaveFileID->isEnabled());
}

TEST_F(BackupfmTest, TheBackupPasswordGatesTheWindow)
{
    dmRivex->taSystemId.edit();
    // Stores the hash of BACKUP as the system's backup password.
    dmRivex->taSystemId.fieldByName(u"BPASSWORD")->setValue(hashOf("BACKUP"));
    dmRivex->taSystemId.post();
    // Builds an answer that types text into the password window's field before its dialog is
    // closed with OK.
    auto typed = [](const QString &text) {
        return [text](QDialog &) { fmPassword->Password->setText(text); };
    };
    // A wrong password refuses access. The password window's caption is then set back to the
    // administrator caption.
    dialogs->answerModal(ui::mrOk, typed("WRONG"));
    RunBackup();
    EXPECT_EQ(dialogs->lastMessage(), "You do not have Enough Access Rights for this Option !!");
    EXPECT_EQ(fmPassword->windowTitle(), "Administrator Mode Entry");

    QString caption;
    // The caption is read while the dialog is up: during the backup gate it reads Backup Mode
    // Entry.
    dialogs->answerModal(ui::mrOk, [&](QDialog &) {
        caption = fmPassword->windowTitle();
        fmPassword->Password->setText("BACKUP");
    });
    // The second queued answer closes the backup window itself with Cancel. Its recorded text is
    // the window's class name.
    dialogs->answerModal(ui::mrCancel);
    RunBackup();
    EXPECT_EQ(caption, "Backup Mode Entry");
    EXPECT_EQ(dialogs->shown().back().text, "TfmBackup");
    EXPECT_EQ(fmPassword->windowTitle(), "Administrator Mode Entry");
    // The first row of RvLogFile records CLERK as the user name.
    EXPECT_EQ(test::stored("RvLogFile", {}, {}, "UserName").toString(), "CLERK");
}

// The offset of the first stored block of the archive's entry whose name ends in name.
qint64 firstStoredBlock(const QByteArray &a, const QString &name)
{
    // Walks the layout ArchiveBuilder writes: four-byte little-endian lengths; a title, total and
    // count; then entries until a zero name length.
    qint64 pos = 0;
    auto int32 = [&] {
        const qint32 v = qFromLittleEndian<qint32>(a.constData() + pos);
        pos += 4;
        return v;
    };
    pos += int32(); // the title
    pos += 8; // total and count
    // n is each entry's name length. A zero ends the list, and the loop also stops once pos
    // reaches the end of the bytes.
    for (qint32 n = int32(); n > 0 && pos < a.size(); n = int32()) {
        const QString entry = QString::fromUtf8(a.mid(pos, n));
        pos += n + 4 + 4; // the name, its date-time, the segment tag
        // An entry's block lengths run up to its zero segment end. A negative length marks -length
        // stored bytes, so the first such block of the matching entry is returned as the offset of
        // its length field, pos - 4.
        for (qint32 block = int32(); block != 0; block = int32()) {
            if (block < 0 && entry.endsWith(name))
                return pos - 4;
            pos += qAbs(block);
        }
    }
    // -1 when no entry's name ends in name, or when none of its blocks is stored.
    return -1;
}

TEST_F(BackupfmTest, ADamagedArchiveIsNeverRestoredOverGoodData)
{
    backup("shop.bck");
    addStock("P2", 5); // after the backup: it stays, as the restore fails
    {
        QFile f(archives + "/shop.bck");
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        // The database is stored uncompressed, so one bit can be flipped at a known place: 4 +
        // 8192 + 100 from the block start, which is byte 8292 of the stored file.
        const qint64 block = firstStoredBlock(bytes, "/rivex.db");
        ASSERT_GT(block, 0);
        bytes[block + 4 + 8192 + 100] = char(bytes[block + 4 + 8192 + 100] ^ 0x10);
        f.seek(0);
        // The bytes are written back at the same length, so the file needs no truncation.
        f.write(bytes);
    }
    choose(archives, "shop.bck");
    fmBackup->rbOrigpath->click();
    dialogs->clear();
    // click() is used rather than the handler methods, so the buttons' own signal connections run.
    fmBackup->Button3->click();
    // Exactly two messages: the damage reason with the file's path, then the general failure.
    ASSERT_EQ(dialogs->messages().size(), 2) << dialogs->messages().join('|').toStdString();
    EXPECT_TRUE(
        dialogs->messages()[0].startsWith("Cannot read file\r" + dataDir + "/rivex.db: damaged ("))
        << dialogs->messages()[0].toStdString();
    EXPECT_EQ(dialogs->messages()[1], "Restore failed or user has canceled");
    ASSERT_TRUE(dmRivex->taStocks.active());
    EXPECT_TRUE(hasStock("P1"));
    EXPECT_TRUE(hasStock("P2"));
    // The live database still passes the check with the table password, and no name containing
    // "restor" is left in the data directory.
    EXPECT_EQ(db::checkDatabaseFile(dataDir + "/rivex.db", "K3Y9Z"), "");
    EXPECT_EQ(QDir(dataDir).entryList(QDir::Files | QDir::Hidden).filter("restor"), QStringList());
}

// The data directory as the program reads it: its files' names (the engine's lock side files
// aside) and every row of every shared table.
QStringList dataDirectoryAsText(const QString &folder)
{
    // Hidden files are included, so a leftover staged or journal file changes the result. The rows
    // come from sharedTablesAsText, so a changed row changes it too.
    QStringList out = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    out.removeIf([](const QString &name) { return name.endsWith("-locks"); });
    out << test::sharedTablesAsText(*dmRivex);
    return out;
}

// A database file made by the engine with key (none when empty): by default one table.
void makeDatabase(const QString &path, const QByteArray &key,
    const char *sql = "CREATE TABLE RvStocks(WHOUSE, PROD_CODE); "
                      "INSERT INTO RvStocks VALUES ('0001', 'ODD')")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Any earlier file is removed first, so the engine creates a new database rather than opening
    // the old one.
    QFile::remove(path);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    // The key is set before the first statement, as the engine needs it before the database is
    // read or written. With no key the file is plain.
    if (!key.isEmpty())
        sqlite3_key(db, key.constData(), int(key.size()));
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// The first bytes of a file, or as many zero bytes as it holds.
void copyCut(const QString &from, const QString &to, qint64 keep, bool zeros = false)
{
    QFile in(from);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // With zeros the whole length is kept but every byte is zero, so a 40960-byte database becomes
    // 40960 zero bytes. Otherwise only the first keep bytes are copied.
    const QByteArray bytes = zeros ? QByteArray(in.size(), 0) : in.read(keep);
    QDir().mkpath(QFileInfo(to).absolutePath());
    QFile out(to);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
}

// Archives the program cannot use, chosen and restored over the data directory as the user
// does: each is refused, says which file and why in a few lines, and leaves the data directory
// as it was, its files and every row of its tables.
TEST_F(BackupfmTest, AnArchiveTheProgramCannotUseReplacesNothing)
{
    backup("shop.bck");
    ASSERT_TRUE(dialogs->lastMessage().startsWith("Backup sucessful"));
    // atBackup is the data directory as it stood at the backup: the state the final good restore
    // must give back.
    const QStringList atBackup = dataDirectoryAsText(dataDir);
    QFile good(archives + "/shop.bck");
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray shop = good.readAll();
    good.close();
    // The entry's stored name is the database's absolute path in UTF-8. Several cases replace it
    // inside the archive's bytes.
    const QByteArray storedName = (dataDir + "/rivex.db").toUtf8();
    ASSERT_TRUE(shop.contains(storedName));
    // An archive of a file named rivex.db made elsewhere, as this program's backup writes it.
    const auto archiveOf = [&](const QString &file) {
        // A fresh component writes the file to crafted.bck the way the window's backup would, so
        // the bad content reaches the reader inside a well-formed archive.
        TBackupFile writer;
        ASSERT_TRUE(writer.Backup({file}, archives + "/crafted.bck"));
    };
    // Each case builds crafted.bck, gives the start of the message the restore must show, and, for
    // the disk case, a byte limit on file size.
    struct Case
    {
        const char *what;
        std::function<void()> make;
        QString said; // the start of the component's message
        rlim_t diskRoom = 0; // the size a file may reach while the archive is read, when full
    };
    const QString other = tmp.path() + "/elsewhere/rivex.db";
    // The table password from the client configuration. Changed copies are reopened with it, so
    // they stay encrypted as the program's are.
    const QByteArray key = db::ClientConfig::tablePassword().toUtf8();
    // The archive's header: its title, total and count, and the entries after it.
    const qint64 headerEnd = 4 + qFromLittleEndian<qint32>(shop.constData()) + 8;
    // entries drops the header and the closing four-byte zero, so it can be repeated or placed
    // under another header.
    const QByteArray entries = shop.mid(headerEnd, shop.size() - headerEnd - 4);
    const auto withHeader = [&](qint32 total, qint32 count, const QByteArray &body) {
        test::ArchiveBuilder()
            .rawString(shop.mid(4, headerEnd - 12))
            .rawInt(total)
            .rawInt(count)
            .raw(body)
            .end()
            .save(archives + "/crafted.bck");
    };
    // total sits in the four bytes just before count, at headerEnd - 8.
    const qint32 total = qFromLittleEndian<qint32>(shop.constData() + headerEnd - 8);
    QString firstTable;
    // The first shared table other than RvStocks. makeDatabase's default file has only RvStocks,
    // so this is the table the expected message names as missing.
    for (const db::TableDef &t : data::sharedTables())
        if (firstTable.isEmpty() && t.name != "RvStocks")
            firstTable = t.name;
    // The program's own database with its tables changed as sql says, archived.
    const auto changedCopy = [&](const QString &sql) {
        QFile::remove(other);
        QDir().mkpath(QFileInfo(other).absolutePath());
        // Starts from a snapshot of the program's own encrypted database, so the only difference
        // is the one sql makes.
        db::Database::snapshot(dataDir + "/rivex.db", other);
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(other).constData(), &db), SQLITE_OK);
        sqlite3_key(db, key.constData(), int(key.size()));
        char *error = nullptr;
        // The engine's error text is kept before it is freed, so a failed statement's reason shows
        // in the assertion.
        const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
        const QString said = QString::fromUtf8(error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << said.toStdString();
        archiveOf(other);
    };
    // RvStocks made again with its fields as the program declares them, one of them changed.
    const auto stocksWith = [&](const QString &field, const QString &declared) {
        // Rebuilds RvStocks from the program's definition. field is dropped when declared is
        // empty, or given declared as its type: stocksWith("ON_HAND", "TEXT") keeps every column
        // but declares ON_HAND TEXT.
        QStringList columns;
        for (const db::TableDef &t : data::sharedTables())
            if (t.name == "RvStocks")
                for (const db::FieldDef &f : t.fields)
                    if (f.name != field)
                        columns << f.name + ' ' + db::declaredType(f);
                    else if (!declared.isEmpty())
                        columns << f.name + ' ' + declared;
        // The column set is changed by renaming the old table, creating the new one and dropping
        // the old.
        return "ALTER TABLE RvStocks RENAME TO Gone; CREATE TABLE RvStocks(" + columns.join(", ")
            + "); DROP TABLE Gone";
    };
    // The advice that the refusals for a missing or retyped field end with.
    const QString olderVersion = " (a backup of an older version is restored to another path and "
                                 "taken in with Vendrafix's Upgrade)";
    const std::vector<Case> cases = {
        {"a table without a field the program reads",
            [&] { changedCopy(stocksWith("ON_HAND", "")); },
            "Cannot read file\r" + dataDir
                + "/rivex.db: lacks the field ON_HAND of the table RvStocks" + olderVersion},
        {"a field kept as text where the program reads a number",
            [&] { changedCopy(stocksWith("ON_HAND", "TEXT")); },
            "Cannot read file\r" + dataDir
                + "/rivex.db: keeps the field ON_HAND of the table RvStocks as TEXT, not DOUBLE"
                + olderVersion},
        {"a table replaced by a view of it",
            [&] {
                // The name Rvusers stays, but it now names a view over the renamed table.
                changedCopy("ALTER TABLE Rvusers RENAME TO Kept; "
                            "CREATE VIEW Rvusers AS SELECT * FROM Kept");
            },
            "Cannot read file\r" + dataDir + "/rivex.db: holds Rvusers as a view, not a table"},
        {"a trigger on one of the program's tables",
            [&] {
                // A trigger that would change stock whenever an item row is added is refused by
                // its name and table.
                changedCopy("CREATE TRIGGER bump AFTER INSERT ON Rvitems BEGIN "
                            "UPDATE RvStocks SET ON_HAND = ON_HAND + 1000; END");
            },
            "Cannot read file\r" + dataDir
                + "/rivex.db: holds the trigger bump on the table Rvitems"},
        {"a view beside the program's tables",
            [&] { changedCopy("CREATE VIEW Stocked AS SELECT * FROM RvStocks"); },
            "Cannot read file\r" + dataDir + "/rivex.db: holds the view Stocked"},
        {"a database kept without the table password",
            [&] {
                // No key, so the file is a plain database, refused as kept without the table
                // password.
                makeDatabase(other, "");
                archiveOf(other);
            },
            "Cannot read file\r" + dataDir + "/rivex.db: kept without the table password"},
        {"a database of another installation",
            [&] {
                // Encrypted with another key, so it is refused as another installation's file.
                makeDatabase(other, "OTHER");
                archiveOf(other);
            },
            "Cannot read file\r" + dataDir + "/rivex.db: made with another table password"},
        {"a stored name with a bit flipped",
            [&] {
                QByteArray bytes = shop;
                // Only one letter of the name changes, so the archive's length fields stay
                // correct.
                bytes.replace(storedName, (dataDir + "/rivex.dc").toUtf8());
                test::ArchiveBuilder().raw(bytes).save(archives + "/crafted.bck");
            },
            "Cannot read file\r" + dataDir
                + "/rivex.dc: not a file that a backup of Vendra holds"},
        {"a header's file count with a bit flipped",
            [&] {
                // count sits after the title's length field, the title and total. It holds 1.
                QByteArray bytes = shop;
                const qint32 title = qFromLittleEndian<qint32>(bytes.constData());
                const qint64 count = 4 + title + 4;
                ASSERT_EQ(qFromLittleEndian<qint32>(bytes.constData() + count), 1);
                // Flipping bit 0 of its third byte adds 0x10000: 1 + 65536 = 65537. The reader
                // compares this with the entries it finds.
                bytes[count + 2] = char(bytes[count + 2] ^ 0x01); // 65537
                test::ArchiveBuilder().raw(bytes).save(archives + "/crafted.bck");
            },
            "Invalid archive type\rThe archive holds 1 files where its header says 65537."},
        {"pages damaged all over",
            [&] {
                QByteArray bytes = shop;
                const qint64 block = firstStoredBlock(bytes, "/rivex.db");
                ASSERT_GT(block, 0);
                for (int page = 1; page < 4; ++page)
                    bytes[block + 4 + page * 4096 + 100] ^= 0x10;
                test::ArchiveBuilder().raw(bytes).save(archives + "/crafted.bck");
            },
            "Cannot read file\r" + dataDir + "/rivex.db: damaged ("},
        {"a database with the table password and none of the program's tables",
            [&] {
                // Creating and dropping a table makes the engine write an encrypted file that
                // holds no tables.
                makeDatabase(other, key, "CREATE TABLE x(a); DROP TABLE x");
                archiveOf(other);
            },
            "Cannot read file\r" + dataDir + "/rivex.db: holds none of the program's tables"},
        {"a database with the table password and one of the program's tables",
            [&] {
                // The default SQL gives RvStocks with an ODD row. The later check that ODD never
                // appears shows nothing from such a file reached the live data.
                makeDatabase(other, key);
                archiveOf(other);
            },
            "Cannot read file\r" + dataDir + "/rivex.db: lacks the table " + firstTable},
        {"a database cut short",
            [&] {
                // Only the first 8192 bytes, so the engine reports the database as malformed.
                copyCut(dataDir + "/rivex.db", other, 8192);
                archiveOf(other);
            },
            "Cannot read file\r" + dataDir
                + "/rivex.db: damaged (database disk image is malformed)"},
        {"a database of zero bytes",
            [&] {
                // Zero bytes of the database's full length.
                copyCut(dataDir + "/rivex.db", other, 0, true);
                archiveOf(other);
            },
            "Cannot read file\r" + dataDir + "/rivex.db: damaged (it begins with 512 zero bytes)"},
        {"an entry named in capitals",
            [&] {
                QByteArray bytes = shop;
                // Same length, in capitals. Refused, with the program's lower-case name quoted.
                bytes.replace(storedName, (dataDir + "/RIVEX.DB").toUtf8());
                test::ArchiveBuilder().raw(bytes).save(archives + "/crafted.bck");
            },
            "Cannot read file\r" + dataDir
                + "/RIVEX.DB: not a file that a backup of Vendra holds (the program's is named "
                  "rivex.db)"},
        {"two entries of one name", [&] { withHeader(total, 2, entries + entries); },
            "Cannot read file\r" + dataDir + "/rivex.db: stored twice in the archive."},
        {"a name that is not UTF-8",
            [&] {
                QByteArray bytes = shop;
                // "x" becomes the single byte 0xff, so the length is unchanged. 0xff never appears
                // in UTF-8, and the message shows U+FFFD in its place.
                bytes.replace(storedName, (dataDir + "/rive").toUtf8() + "\xff.db");
                test::ArchiveBuilder().raw(bytes).save(archives + "/crafted.bck");
            },
            "Cannot read file\r" + dataDir + "/rive\uFFFD.db: not a name that can be restored."},
        {"the disk fills up",
            [&] {
                QFile::remove(archives + "/crafted.bck");
                // A byte-for-byte copy of the good archive. Only the file-size limit below makes
                // it fail, with EFBIG's text.
                ASSERT_TRUE(QFile::copy(archives + "/shop.bck", archives + "/crafted.bck"));
            },
            "Overwriting file failed\r" + dataDir
                + "/rivex.db: cannot be written: " + QString::fromLocal8Bit(std::strerror(EFBIG)),
            32768},
        {"a database expanding beyond the header's total", [&] { withHeader(20000, 1, entries); },
            "Cannot read file\r" + dataDir
                + "/rivex.db: expands beyond the 20000 bytes the archive's header declares."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        // before is taken per case, after that case has built its archive, so only the restore
        // itself may not change the data directory.
        const QStringList before = dataDirectoryAsText(dataDir);
        choose(archives, "crafted.bck");
        fmBackup->rbOrigpath->click();
        dialogs->clear();
        // The disk full while the archive is read, and no longer once the tables open again.
        std::optional<test::FileSizeLimit> full;
        const TProgressEvent shown = fmBackup->Backupfile1.OnProgress;
        // Only for the disk case: the first report of a file below 100% sets a size limit of
        // diskRoom bytes (32768 here), and the 100% report lifts it so that reopening the tables
        // can write again.
        if (c.diskRoom != 0)
            fmBackup->Backupfile1.OnProgress
                = [&](TBackupFile &self, const QString &file, int percent, bool &go) {
                      shown(self, file, percent, go);
                      if (percent < 100 && !file.isEmpty() && !full)
                          full.emplace(c.diskRoom);
                      if (percent == 100)
                          full.reset();
                  };
        fmBackup->Button3->click();
        fmBackup->Backupfile1.OnProgress = shown;
        // Lifted again after the click, whatever the reports were, before the checks touch the
        // tables.
        full.reset();
        ASSERT_EQ(dialogs->messages().size(), 2) << dialogs->messages().join('|').toStdString();
        const QString said = dialogs->messages()[0];
        EXPECT_TRUE(said.startsWith(c.said)) << said.toStdString();
        // The reason must fit a message box: at most three lines when split on CR or LF, and 400
        // characters.
        EXPECT_LE(said.split(QRegularExpression("[\r\n]")).size(), 3) << said.toStdString();
        EXPECT_LE(said.size(), 400);
        EXPECT_EQ(dialogs->messages()[1], "Restore failed or user has canceled");
        ASSERT_TRUE(dmRivex->taStocks.active());
        EXPECT_TRUE(hasStock("P1"));
        // ODD exists only in the crafted databases, so its absence shows none of them replaced the
        // live one.
        EXPECT_FALSE(hasStock("ODD"));
        EXPECT_EQ(dataDirectoryAsText(dataDir), before);
    }
    // The program's own archive is taken, and gives the data as it was backed up.
    addStock("P2", 5);
    // A row added after the backup, then the untouched shop.bck: P2 goes, and the directory's text
    // equals atBackup.
    choose(archives, "shop.bck");
    dialogs->clear();
    fmBackup->Button3->click();
    EXPECT_EQ(
        dialogs->messages(), QStringList {"Restore successfully finished, 1 files of 1 restored"});
    ASSERT_TRUE(dmRivex->taStocks.active());
    EXPECT_FALSE(hasStock("P2"));
    EXPECT_EQ(dataDirectoryAsText(dataDir), atBackup);
}

// A backup of an older version (its stock table without a field the program has since added) is
// refused over the data directory with the advice to restore it to another path; there it is
// written as it is, and the message says that Vendrafix's Upgrade takes it in. Neither restore
// changes the program's data.
TEST_F(BackupfmTest, AnOlderVersionsBackupIsRestoredWhereItsRefusalSays)
{
    const QString older = tmp.path() + "/older/rivex.db";
    QDir().mkpath(QFileInfo(older).absolutePath());
    // A snapshot of the live database, with RvStocks then rebuilt without ON_HAND, just as
    // stocksWith does in the test above.
    db::Database::snapshot(dataDir + "/rivex.db", older);
    QStringList columns;
    for (const db::TableDef &t : data::sharedTables())
        if (t.name == "RvStocks")
            for (const db::FieldDef &f : t.fields)
                if (f.name != "ON_HAND")
                    columns << f.name + ' ' + db::declaredType(f);
    {
        const QByteArray key = db::ClientConfig::tablePassword().toUtf8();
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(older).constData(), &db), SQLITE_OK);
        sqlite3_key(db, key.constData(), int(key.size()));
        const QByteArray sql = ("ALTER TABLE RvStocks RENAME TO Gone; CREATE TABLE RvStocks("
            + columns.join(", ") + "); DROP TABLE Gone")
                                   .toUtf8();
        EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        TBackupFile writer;
        ASSERT_TRUE(writer.Backup({older}, archives + "/older.bck"));
    }
    const QStringList before = dataDirectoryAsText(dataDir);
    // The window is shown and the restore tab made current, so the clicks below land on visible
    // widgets.
    test::showActive(*fmBackup);
    fmBackup->PageControl1->setCurrentWidget(fmBackup->TabSheet2);
    choose(archives, "older.bck");

    test::click(fmBackup->rbOrigpath);
    dialogs->clear();
    test::click(fmBackup->Button3);
    ASSERT_EQ(dialogs->messages().size(), 2) << dialogs->messages().join('|').toStdString();
    EXPECT_EQ(dialogs->messages()[0],
        "Cannot read file\r" + dataDir
            + "/rivex.db: lacks the field ON_HAND of the table RvStocks (a backup of an older "
              "version is restored to another path and taken in with Vendrafix's Upgrade)");
    EXPECT_EQ(dialogs->messages()[1], "Restore failed or user has canceled");
    EXPECT_EQ(dataDirectoryAsText(dataDir), before);

    // The same archive restored elsewhere succeeds, with a note that the file cannot be opened as
    // this version's data.
    const QString folder = tmp.path() + "/taken";
    test::click(fmBackup->rbOtherPath);
    test::typeInto(fmBackup->EdPath, folder);
    dialogs->clear();
    test::click(fmBackup->Button3);
    EXPECT_EQ(dialogs->messages(),
        QStringList {"Restore successfully finished, 1 files of 1 restored\r" + folder
            + "/rivex.db cannot be opened as this version's data (it lacks the field ON_HAND of "
              "the table RvStocks): take this copy in with Vendrafix's Upgrade."});
    // The restored file passes the check with the table password and matches the source byte for
    // byte, so it is written as it is.
    EXPECT_EQ(db::checkDatabaseFile(folder + "/rivex.db", db::ClientConfig::tablePassword()), "");
    const auto bytes = [](const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_EQ(bytes(folder + "/rivex.db"), bytes(older));
    ASSERT_TRUE(dmRivex->taStocks.active());
    EXPECT_EQ(dataDirectoryAsText(dataDir), before);

    // A database that is no sound file of this installation is refused there too.
    makeDatabase(older, "OTHER");
    {
        TBackupFile writer;
        ASSERT_TRUE(writer.Backup({older}, archives + "/older.bck"));
    }
    choose(archives, "older.bck");
    const QString other = tmp.path() + "/other";
    // rbOtherPath is still chosen from above, so only the path changes.
    fmBackup->EdPath->setText(other);
    dialogs->clear();
    test::click(fmBackup->Button3);
    EXPECT_EQ(dialogs->messages(),
        (QStringList {"Cannot read file\r" + other + "/rivex.db: made with another table password",
            "Restore failed or user has canceled"}));
    EXPECT_FALSE(QFileInfo::exists(other + "/rivex.db"));
    EXPECT_EQ(dataDirectoryAsText(dataDir), before);
}

// With no folder standing for drive A, a backup to "A:\x.bck" and a restore to "A:\" are
// refused with the message the uploads and downloads give, before anything is written.
TEST_F(BackupfmTest, ADriveThatNoFolderStandsForIsRefusedBeforeAnythingIsWritten)
{
    const QString noFolder = "No folder stands for Drive A: the files were not copied !!!";
    backup("shop.bck");
    ASSERT_TRUE(dialogs->lastMessage().startsWith("Backup sucessful"));
    const QStringList before = dataDirectoryAsText(dataDir);
    // The working directory is listed because, on a system without drive letters, "A:\" is an
    // ordinary relative name. It must stay unchanged.
    const QStringList here = QDir::current().entryList(QDir::AllEntries | QDir::Hidden);
    test::showActive(*fmBackup);
    QString folder;
    dialogs->clear();
    // The save dialog's folder is noted, so the test can check that no x.bck, or anything named
    // around it, appeared there.
    dialogs->answerModal(ui::mrOk, [&folder](QDialog &d) {
        auto &save = dynamic_cast<QFileDialog &>(d);
        folder = save.directory().absolutePath();
        save.selectFile("A:\\x.bck");
    });
    test::click(fmBackup->Button2);
    EXPECT_EQ(dialogs->messages(), QStringList {noFolder});
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(QDir(folder).entryList({"*x.bck*"}, QDir::AllEntries | QDir::Hidden), QStringList());

    fmBackup->PageControl1->setCurrentWidget(fmBackup->TabSheet2);
    choose(archives, "shop.bck");
    test::click(fmBackup->rbOtherPath);
    test::typeInto(fmBackup->EdPath, "A:\\");
    dialogs->clear();
    test::click(fmBackup->Button3);
    EXPECT_EQ(dialogs->messages(), QStringList {noFolder});
    EXPECT_EQ(QDir::current().entryList(QDir::AllEntries | QDir::Hidden), here);
    EXPECT_EQ(dataDirectoryAsText(dataDir), before);
}

// A folder of archives is the user's: what stands there at the name of a restore's journal is
// read only when it is a regular file. A FIFO there is neither waited on nor taken for a
// journal, so the folder is listed and nothing in it is removed.
TEST_F(BackupfmTest, AJournalThatIsNoRegularFileIsNeitherReadNorRemoved)
{
    const QString theirs = tmp.path() + "/theirs";
    QDir().mkpath(theirs);
    QFile kept(theirs + "/notes.txt.restoring");
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("theirs");
    kept.close();
    // Opening a FIFO for reading blocks until a writer opens it. Reading it as a journal would
    // block, or would take its line as a staged file to clear.
    test::WaitingFifo fifo(theirs + "/.vendra-restore", "notes.txt\n");
    ASSERT_TRUE(fifo.made());
    test::showActive(*fmBackup);
    fmBackup->PageControl1->setCurrentWidget(fmBackup->TabSheet2);
    fmBackup->ChangeFolder(tmp.path());
    const auto items = fmBackup->DirectoryListBox1->findItems("theirs", Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    // The folder is entered the way a user does, a click and then Return, so the window's own
    // folder change runs on it.
    QTest::mouseClick(fmBackup->DirectoryListBox1->viewport(), Qt::LeftButton, {},
        fmBackup->DirectoryListBox1->visualItemRect(items[0]).center());
    QTest::keyClick(fmBackup->DirectoryListBox1, Qt::Key_Return);
    EXPECT_EQ(fmBackup->folder(), theirs);
    // Both entries remain: the FIFO and the file named like a staged notes.txt.
    EXPECT_EQ(
        QDir(theirs).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
        QStringList({".vendra-restore", "notes.txt.restoring"}));
}

// A restored database and the archive written are for their owner alone, like the data files.
TEST_F(BackupfmTest, TheArchiveAndTheRestoredDatabaseAreTheOwnersAlone)
{
    backup("shop.bck");
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Only the nine permission bits are compared. Owner read and write with nothing for group or
    // others corresponds to mode 0600.
    const auto mask = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFile(archives + "/shop.bck").permissions() & mask, ownerOnly);
    choose(archives, "shop.bck");
    fmBackup->rbOrigpath->click();
    fmBackup->Button3->click();
    ASSERT_EQ(dialogs->lastMessage(), "Restore successfully finished, 1 files of 1 restored");
    EXPECT_EQ(QFile(dataDir + "/rivex.db").permissions() & mask, ownerOnly);
}

TEST_F(BackupfmTest, ARestoreElsewhereLeavesTheProgramsDataOpenAndInUse)
{
    backup("shop.bck");
    // A window's query on the data directory, open across the restore.
    db::Query products(&dmRivex->dbRivex);
    products.setSql("Select PROD_CODE From RvStocks");
    products.open();
    choose(archives, "shop.bck");
    fmBackup->rbOtherPath->click();
    fmBackup->EdPath->setText(tmp.path() + "/other");
    dialogs->clear();
    fmBackup->Button3->click();
    EXPECT_EQ(
        dialogs->messages(), QStringList {"Restore successfully finished, 1 files of 1 restored"});
    EXPECT_TRUE(QFileInfo::exists(tmp.path() + "/other/rivex.db"));
    // The query stays open across the restore and still reads P1. A new row then posts and is
    // found again by a separate table on the file.
    ASSERT_TRUE(products.active());
    products.first();
    EXPECT_EQ(products.fields()[0]->asString(), "P1");
    addStock("P3", 2); // a posting after it
    EXPECT_TRUE(hasStock("P3"));
    EXPECT_EQ(test::stored("RvStocks", "PROD_CODE", "P3", "ON_HAND").toDouble(), 2.0);
}

TEST_F(BackupfmTest, ARestoreOverTheDataDirectoryWaitsForTheOtherWorkstations)
{
    backup("shop.bck");
    addStock("P2", 5);
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VENDRA_WORKER_HOME", tmp.path() + "/worker");
    env.insert("VENDRA_WORKER_DATA", dataDir);
    other.setProcessEnvironment(env);
    other.setProcessChannelMode(QProcess::SeparateChannels);
    // Runs this same test binary as a second process that executes only
    // BackupHolder.DISABLED_Hold, with its own home and the same data directory.
    other.start(QCoreApplication::applicationFilePath(),
        {"--gtest_filter=BackupHolder.DISABLED_Hold", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(other.waitForStarted());
    QByteArray said;
    // Reads the child's stdout until it says holding, meaning its table is open. A 60-second wait
    // with no output ends the loop.
    while (!said.contains("holding") && other.waitForReadyRead(60000))
        said += other.readAllStandardOutput();
    ASSERT_TRUE(said.contains("holding")) << said.toStdString();

    choose(archives, "shop.bck");
    fmBackup->rbOrigpath->click();
    dialogs->clear();
    fmBackup->Button3->click();
    // While the other process holds a table open, the restore is refused, naming rivex.db, and P2
    // is still there.
    EXPECT_EQ(dialogs->messages(),
        QStringList({"The files were not restored: rivex.db is open on another workstation.",
            "Restore failed or user has canceled"}));
    ASSERT_TRUE(dmRivex->taStocks.active());
    EXPECT_TRUE(hasStock("P2"));

    // A line on stdin releases the child. Once it has exited with 0, the same restore succeeds and
    // the data module can post again.
    other.write("done\n");
    other.closeWriteChannel();
    ASSERT_TRUE(other.waitForFinished(60000));
    EXPECT_EQ(other.exitCode(), 0);
    dialogs->clear();
    fmBackup->Button3->click();
    EXPECT_EQ(
        dialogs->messages(), QStringList {"Restore successfully finished, 1 files of 1 restored"});
    ASSERT_TRUE(dmRivex->taStocks.active());
    EXPECT_FALSE(hasStock("P2"));
    addStock("P4", 1);
    EXPECT_TRUE(hasStock("P4"));
}

// The other workstation of the test above: its tables open on the data directory until told.
TEST(BackupHolder, DISABLED_Hold)
{
    // Runs only when the test above launches it: the environment gives it a home for its own
    // client config and the shared data directory.
    const QString home = qEnvironmentVariable("VENDRA_WORKER_HOME");
    ASSERT_FALSE(home.isEmpty());
    test::writeClientConfig(home, qEnvironmentVariable("VENDRA_WORKER_DATA"));
    db::Connection c;
    c.setAliasName("Rivex");
    // A connection by alias, using the config just written, with RvClients opened so the database
    // is in use.
    db::Table customers(&c, "RvClients");
    customers.open();
    QFile out;
    ASSERT_TRUE(out.open(stdout, QIODevice::WriteOnly));
    // Flushed at once, so the parent's read loop sees holding without waiting for a buffer to
    // fill.
    out.write("holding\n");
    out.flush();
    QFile in;
    ASSERT_TRUE(in.open(stdin, QIODevice::ReadOnly));
    // Blocks on one line of stdin. The test ends, and its connection closes, when the parent
    // writes done or closes the channel.
    in.readLine();
}

// The window with the tables on a database server (whatever VENDRA_TEST_DB says): the archive
// holds them as the data directory's "rivex.db" would, and restores onto the server or a folder.
class BackupOnServerTest : public BackupfmTest
{
protected:
    void SetUp() override
    {
        // Skips when no server is available. started stays false, so TearDown then does nothing.
        if (const QString missing = test::serverMissing(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        // The former value is kept, and the variable is set to postgres before the base SetUp, so
        // its tables come up on the server.
        was = qgetenv("VENDRA_TEST_DB");
        qputenv("VENDRA_TEST_DB", "postgres");
        started = true;
        BackupfmTest::SetUp();
    }
    void TearDown() override
    {
        if (!started)
            return;
        BackupfmTest::TearDown();
        // Put back as it was: unset when it had been empty, otherwise restored.
        if (was.isEmpty())
            qunsetenv("VENDRA_TEST_DB");
        else
            qputenv("VENDRA_TEST_DB", was);
    }
    static qint64 stockRows()
    {
        // Counts RvStocks rows with a query. 1 after the restore means P1 alone.
        db::Query q(&dmRivex->dbRivex);
        q.setSql("SELECT count(*) FROM RvStocks");
        q.open();
        return q.fields()[0]->asInteger();
    }

    QByteArray was;
    bool started = false;
};

TEST_F(BackupOnServerTest, TheServersTablesRoundTripAsTheDataDirectorysFile)
{
    ASSERT_TRUE(dmRivex->dbRivex.database().onServer());
    const QString station = QDir::currentPath();
    backup("server.bck");
    ASSERT_TRUE(dialogs->lastMessage().startsWith("Backup sucessful"))
        << dialogs->messages().join('\n').toStdString();
    choose(archives, "server.bck");
    const QStringList lines = fmBackup->MeFiles->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 1) << lines.join('|').toStdString();
    // On the server, the archive names the file rivex.db in the working directory, where a data
    // directory's file would stand.
    EXPECT_TRUE(lines[0].startsWith(station + "/rivex.db from ")) << lines[0].toStdString();

    // Onto the server: what was added after the backup is gone, nothing is left in the folder.
    addStock("P2", 5);
    fmBackup->Button3Click();
    EXPECT_EQ(dialogs->lastMessage(), "Restore successfully finished, 1 files of 1 restored")
        << dialogs->messages().join('|').toStdString();
    ASSERT_TRUE(dmRivex->taStocks.active());
    EXPECT_TRUE(dmRivex->dbRivex.database().onServer());
    EXPECT_TRUE(hasStock("P1"));
    EXPECT_FALSE(hasStock("P2"));
    EXPECT_EQ(stockRows(), 1);
    // The restore onto the server leaves no .db file in the working directory.
    EXPECT_EQ(QDir(station).entryList(QDir::Files | QDir::Hidden).filter(".db"), QStringList());

    // Into a folder: the file a data directory holds, encrypted with the table password.
    const QString folder = tmp.path() + "/files";
    fmBackup->rbOtherPath->setChecked(true);
    fmBackup->rbOrigpathClick();
    fmBackup->EdPath->setText(folder);
    fmBackup->Button3Click();
    ASSERT_EQ(dialogs->lastMessage(), "Restore successfully finished, 1 files of 1 restored");
    {
        // Opened directly as a file with the table key: exactly one row in warehouse 0001, and it
        // is P1.
        const auto file = db::Database::open(folder + "/rivex.db", "K3Y9Z");
        EXPECT_FALSE(file->onServer());
        db::Database::Statement s
            = file->prepare("SELECT PROD_CODE FROM RvStocks WHERE WHOUSE = '0001'");
        ASSERT_TRUE(s.step());
        EXPECT_EQ(s.column(0).toString(), "P1");
        EXPECT_FALSE(s.step());
    }

    // An archive of a data directory's file restores onto the server alike.
    fmBackup->FileListBox->clear();
    // An archive of that folder's file restores onto the server the same way: P3, added after it,
    // is gone, and no rivex.db appears in the working directory.
    fmBackup->FileListBox->addItem(folder + "/*.db");
    saveAs(archives + "/files.bck");
    fmBackup->Button2Click();
    ASSERT_TRUE(dialogs->lastMessage().startsWith("Backup sucessful"));
    addStock("P3", 1);
    choose(archives, "files.bck");
    fmBackup->rbOrigpath->setChecked(true);
    fmBackup->rbOrigpathClick();
    fmBackup->Button3Click();
    EXPECT_EQ(dialogs->lastMessage(), "Restore successfully finished, 1 files of 1 restored");
    EXPECT_TRUE(hasStock("P1"));
    EXPECT_FALSE(hasStock("P3"));
    EXPECT_FALSE(QFileInfo::exists(station + "/rivex.db"));
}

// A backup taken while another workstation posts: every sale takes one unit of stock in one
// transaction, so a consistent copy holds as many sales as the stock went down.
constexpr int kWorkerSales = 400;

TEST_F(BackupfmTest, ABackupWhileAnotherProcessPostsRestoresAConsistentDatabase)
{
    ASSERT_TRUE(hasStock("P1"));
    dmRivex->taStocks.edit();
    // 10000 on hand, so the worker's sales never reach zero. Each copy must show 10000 minus its
    // own sale count.
    dmRivex->taStocks.fieldByName(u"ON_HAND")->setValue(10000.0);
    dmRivex->taStocks.post();
    dmRivex->CloseFiles(); // no cursor of this process stands in the worker's way
    QProcess worker;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VENDRA_WORKER_HOME", tmp.path() + "/worker");
    env.insert("VENDRA_WORKER_DATA", dataDir);
    worker.setProcessEnvironment(env);
    // The worker's output goes straight to this test's output.
    worker.setProcessChannelMode(QProcess::ForwardedChannels);
    worker.start(QCoreApplication::applicationFilePath(),
        {"--gtest_filter=BackupWorker.DISABLED_Post", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(worker.waitForStarted());
    // Backups until the worker is done, at least one while it posts.
    int taken = 0;
    // Backs up repeatedly, waiting 50 ms for the worker between backups, up to 40 archives. The do
    // loop always makes at least one.
    do {
        backup(QStringLiteral("live%1.bck").arg(taken));
        ASSERT_TRUE(dialogs->lastMessage().startsWith("Backup sucessful"))
            << dialogs->lastMessage().toStdString();
        ++taken;
    } while (!worker.waitForFinished(50) && taken < 40);
    // If 40 backups ran first, waits up to two minutes more for the worker to finish.
    ASSERT_TRUE(worker.state() == QProcess::NotRunning || worker.waitForFinished(120000));
    EXPECT_EQ(worker.exitCode(), 0);

    for (int i = 0; i < taken; ++i) {
        SCOPED_TRACE(i);
        const QString into = tmp.path() + QStringLiteral("/restored%1").arg(i);
        // Each archive is restored into its own folder by a fresh component, then opened with the
        // engine directly.
        TBackupFile reader;
        ASSERT_TRUE(reader.Restore(archives + QStringLiteral("/live%1.bck").arg(i), into));
        sqlite3 *copy = nullptr;
        ASSERT_EQ(sqlite3_open((into + "/rivex.db").toUtf8().constData(), &copy), SQLITE_OK);
        sqlite3_key(copy, "K3Y9Z", 5);
        // Runs a statement that returns one row and gives its first column as text.
        auto one = [&](const char *sql) {
            sqlite3_stmt *s = nullptr;
            EXPECT_EQ(sqlite3_prepare_v2(copy, sql, -1, &s, nullptr), SQLITE_OK) << sql;
            EXPECT_EQ(sqlite3_step(s), SQLITE_ROW) << sql;
            const QString v
                = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
            sqlite3_finalize(s);
            return v;
        };
        EXPECT_EQ(one("PRAGMA integrity_check"), "ok");
        // A sale and its stock decrement share one transaction, so every copy must satisfy ON_HAND
        // = 10000 - sales: for example, 137 sales and 9863 on hand.
        const int sold = one("SELECT count(*) FROM RvSales WHERE TRANSTYPE = 'BKT'").toInt();
        EXPECT_EQ(
            one("SELECT ON_HAND FROM RvStocks WHERE PROD_CODE = 'P1'").toDouble(), 10000.0 - sold);
        sqlite3_close(copy);
    }
}

// The other workstation of the test above.
TEST(BackupWorker, DISABLED_Post)
{
    const QString home = qEnvironmentVariable("VENDRA_WORKER_HOME");
    ASSERT_FALSE(home.isEmpty());
    test::writeClientConfig(home, qEnvironmentVariable("VENDRA_WORKER_DATA"));
    db::Connection c;
    c.setAliasName("Rivex");
    db::Table stock(&c, "RvStocks"), sales(&c, "RvSales");
    stock.open();
    sales.open();
    for (int i = 0; i < kWorkerSales; ++i) {
        // Each of the 400 iterations takes one unit from P1 and appends one BKT sale numbered i +
        // 1, committed together.
        c.startTransaction();
        ASSERT_TRUE(stock.locate("WHOUSE;PROD_CODE", {"0001", "P1"}));
        stock.edit();
        stock.fieldByName(u"ON_HAND")->setValue(stock.fieldByName(u"ON_HAND")->asFloat() - 1);
        stock.post();
        sales.append();
        sales.fieldByName(u"TRANSTYPE")->setValue("BKT");
        sales.fieldByName(u"TRANSNO")->setValue(QString::number(i + 1));
        sales.post();
        c.commit();
    }
}

} // namespace

namespace {

using BackupPageTest = test::BackOfficeFixture;

// "Backup" of the setup menu, behind its two passwords, driven with the mouse and keys: the
// data directory's files are backed up into an archive, then the archive is found by walking
// the restore page's folders and restored over the data directory, which loses what was
// written after the backup.
TEST_F(BackupPageTest, ABackupIsMadeAndRestoredFromTheBackOfficePage)
{
    TfmBackup w;
    // The window is created here and registered under its class name, so the page's button opens
    // it modally.
    RegisterBackOfficeWindow("TfmBackup", [&w] { ui::dialogs().showModal(w); });
    rights({5, 38});
    const QString archives = tmp.path() + "/archives";
    QDir().mkpath(archives);
    // Opens a folder of the restore page's list by its name, as Enter does.
    const auto enter = [&w](const QString &name) {
        const auto items = w.DirectoryListBox1->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        QWidget *list = w.DirectoryListBox1->viewport();
        QTest::mouseClick(
            list, Qt::LeftButton, {}, w.DirectoryListBox1->visualItemRect(items[0]).center());
        QTest::keyClick(w.DirectoryListBox1, Qt::Key_Return);
    };
    // Both password prompts are answered in advance: the setup one for the setup button, then the
    // backup one for the page's backup button.
    typePassword(SetupPassword);
    QTest::mouseClick(page->sbSetup, Qt::LeftButton);
    typePassword(BackupPassword);
    QStringList backedUp, restored;
    // All of this runs inside the modal answer, while the window is shown. The queued Cancel
    // applies only if it is still open.
    dialogs->answerModal(ui::mrCancel, [&](QDialog &) {
        test::showActive(w);
        dialogs->answerText(TfmBackup::DataMask());
        QTest::mouseClick(w.Button4, Qt::LeftButton);
        dialogs->answerModal(ui::mrOk, [&archives](QDialog &d) {
            dynamic_cast<QFileDialog &>(d).selectFile(archives + "/shop.bck");
        });
        QTest::mouseClick(w.Button2, Qt::LeftButton);
        // The backup's messages are kept, so the restore's messages are the ones after them.
        backedUp = dialogs->messages();
        set(dmRivex->taStocks, {{"WHOUSE", "0001"}, {"PROD_CODE", "SOAP"}});

        QTabBar *tabs = w.PageControl1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        ASSERT_EQ(w.PageControl1->currentWidget(), w.TabSheet2);
        // The restore page starts in a folder whose parent holds archives, so the walk goes up one
        // level and then in.
        enter("..");
        enter("archives");
        const auto archive = w.FileListBox1->findItems("shop.bck", Qt::MatchExactly);
        ASSERT_EQ(archive.size(), 1);
        QTest::mouseClick(w.FileListBox1->viewport(), Qt::LeftButton, {},
            w.FileListBox1->visualItemRect(archive[0]).center());
        EXPECT_TRUE(w.Edit1->text().startsWith("1 files, ")) << w.Edit1->text().toStdString();
        ASSERT_TRUE(w.rbOrigpath->isChecked());
        QTest::mouseClick(w.Button3, Qt::LeftButton);
        restored = dialogs->messages().mid(backedUp.size());
        QTest::mouseClick(w.Button6, Qt::LeftButton);
        EXPECT_FALSE(w.isVisible());
    });
    // The setup page's sbS5 button opens the registered window behind the backup password.
    QTest::mouseClick(page->button("sbS5"), Qt::LeftButton);
    ASSERT_EQ(backedUp.size(), 1);
    EXPECT_TRUE(backedUp[0].startsWith("Backup sucessful. Compression rate = "))
        << backedUp[0].toStdString();
    EXPECT_EQ(restored, QStringList {"Restore successfully finished, 1 files of 1 restored"});
    ASSERT_TRUE(dmRivex->taStocks.active());
    EXPECT_FALSE(dmRivex->taStocks.locate("PROD_CODE", {"SOAP"}));
    // BREAD is present after the restore, while SOAP, added after the backup, is gone.
    EXPECT_TRUE(dmRivex->taStocks.locate("PROD_CODE", {"BREAD"}));
}

} // namespace

namespace {

// A backup of from into to by a child process killed at its n-th progress report.
void killBackupAt(int at, const QString &from, const QString &to)
{
    QProcess worker;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VENDRA_KILL_MODE", "backup");
    env.insert("VENDRA_KILL_AT", QString::number(at));
    env.insert("VENDRA_KILL_FROM", from);
    env.insert("VENDRA_KILL_TO", to);
    worker.setProcessEnvironment(env);
    worker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The child runs only BackupKillWorker.DISABLED_Run. The environment tells it what to back up,
    // where, and at which progress report to die.
    worker.start(QCoreApplication::applicationFilePath(),
        {"--gtest_filter=BackupKillWorker.DISABLED_Run", "--gtest_also_run_disabled_tests"});
    // Waits up to two minutes for the child to end.
    EXPECT_TRUE(worker.waitForFinished(120000));
}

TEST_F(BackupfmTest, WhatAKilledBackupLeftIsClearedWhenTheWindowOpensItsFolder)
{
    const QString src = tmp.path() + "/src";
    QDir().mkpath(src);
    QFile a(src + "/a.db"), b(src + "/b.db");
    ASSERT_TRUE(a.open(QIODevice::WriteOnly) && b.open(QIODevice::WriteOnly));
    // Two 60000-byte files give the killed backup several progress reports to stop at.
    a.write(QByteArray(60000, 'a'));
    b.write(QByteArray(60000, 'b'));
    a.close();
    b.close();
    fmBackup->FormActivate();
    backup("shop.bck");
    const QString archive = archives + "/shop.bck";
    QFile f(archive);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // earlier is the archive as the completed backup left it. A killed backup to the same name
    // must not change it.
    const QByteArray earlier = f.readAll();
    f.close();
    // Files of others in the folder, one of them named like a staged file.
    QFile other(archives + "/notes.bck.restoring"), notes(archives + "/notes.txt");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly) && notes.open(QIODevice::WriteOnly));
    other.write("theirs");
    notes.write("notes");
    other.close();
    notes.close();

    // Killed at each report in turn until one kill leaves the journal and the staged archive.
    const QString journal = archives + "/.vendra-restore", staged = archive + ".restoring";
    int at = 1;
    // at counts up from 1 until a kill leaves both the journal and shop.bck.restoring, with 50
    // tries at most.
    for (; at < 50; ++at) {
        killBackupAt(at, src, archive);
        if (QFileInfo::exists(journal) && QFileInfo::exists(staged))
            break;
    }
    ASSERT_LT(at, 50);

    fmBackup->ChangeFolder(archives);
    // Opening the folder clears the journal and the staged archive, while the files of others,
    // including one named like a staged file, stay.
    EXPECT_EQ(QDir(archives).entryList(QDir::Files | QDir::Hidden, QDir::Name),
        QStringList({"notes.bck.restoring", "notes.txt", "shop.bck"}));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), earlier);
    f.close();
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), "theirs");
    // Only shop.bck is listed as an archive.
    EXPECT_EQ(fmBackup->FileListBox1->count(), 1);
}

} // namespace
