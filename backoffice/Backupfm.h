#pragma once

#include "backoffice/backup.h"

#include "platform/ui/RadioGroup.h"

#include <QDialog>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

// "Backup/Restore": backs the data directory's files up into an archive, on disk or over
// several removable disks, and restores them.
//
// Invariants: a database file is archived from a consistent copy taken by the engine; a
// restore into the data directory first closes every table of this program and takes the
// folder from every other workstation (or restores nothing and says why), and opens the
// tables again afterwards; a restore elsewhere leaves them open. A restored database replaces
// nothing unless the engine reads it as sound with this installation's table password and it
// holds every table the program opens in it, and only the kinds of file a backup holds are
// restored, under the very names the program opens. A restore writes only inside the chosen
// folder ("Original path" is the data directory). A failed, aborted or empty backup or restore
// is never shown as a success.
class TfmBackup : public QDialog
{
    Q_OBJECT

public:
    explicit TfmBackup(QWidget *parent = nullptr);
    ~TfmBackup() override;

    using RadioGroup = ui::RadioGroup;

    QTabWidget *PageControl1;
    QWidget *TabSheet1, *TabSheet2; // "Backup", "Restore"

    // Backup page.
    QListWidget *FileListBox; // one mask per line, optionally followed by " /s"
    QPushButton *Button1, *Button4, *Button5; // add file(s), select files, clear
    QLabel *Label2;
    QLineEdit *EdBackupTitle;
    RadioGroup rgBackupMode, rgCompressionLevel;
    QCheckBox *CbSaveFileID;
    QPushButton *Button2; // "Start Backup !"
    QPushButton *BtnCancel; // "Close"

    // Restore page.
    QComboBox *DriveComboBox1; // the file system, home, the data directory, drive "A"
    QListWidget *DirectoryListBox1; // ".." and the sub-folders of the current folder
    QListWidget *FileListBox1; // the archives ("*.bck") of the current folder
    QLabel *Label3, *Label4;
    QLineEdit *Edit2, *Edit1; // archive title, content
    QPlainTextEdit *MeFiles;
    RadioGroup rgRestoreMode;
    QGroupBox *gbRestorepath;
    QRadioButton *rbOrigpath, *rbOtherPath;
    QLineEdit *EdPath;
    QCheckBox *CbFullPath;
    QPushButton *Button3; // "Restore !"
    QPushButton *Button6; // "Cancel"

    QFrame *Panel1;
    QProgressBar *ProgressBar1;
    QLabel *Label1; // the current file

    TBackupFile Backupfile1;

    void FormActivate();
    void Button4Click();
    void Button5Click();
    void Button1Click();
    void Button2Click();
    void Backupfile1Progress(const QString &fileName, TPercentage percent);
    void BtnCancelClick();
    void FileListBox1Click();
    void Button3Click();
    void rbOrigpathClick();

    // The restore page's folder: its sub-folders and archives are listed.
    void ChangeFolder(const QString &folder);
    QString folder() const { return m_folder; }
    // The backup-only form of the exit: no restore page, only the data directory's files.
    void SetBackupOnly(bool on);

    // The mask of the data directory's database files.
    static QString DataMask();

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    QString chosenArchive() const;
    QString removableFolder() const;
    QFileDialog &OpenDialog();
    QFileDialog &SaveDialog();

    QString m_folder;
    QFileDialog *m_openDialog = nullptr;
    QFileDialog *m_saveDialog = nullptr;
};

extern TfmBackup *fmBackup;

// The back office's "Backup": the backup password's gate, then the window as designed.
void RunBackup();
// The backup offered at the program's exit: the window in its backup-only form.
void RunExitBackup();
