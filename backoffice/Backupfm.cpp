#include "backoffice/Backupfm.h"

#include "backoffice/RemovableDrive.h"
#include "data/Data.h"
#include "data/Querys.h"
#include "data/Schema.h"
#include "platform/db/ClientConfig.h"
#include "platform/db/DataFolder.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseCopy.h"
#include "platform/ui/Application.h"
#include "pos/EdPassWord.h"
#include "pos/PasswordGate.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

TfmBackup *fmBackup = nullptr;

namespace {

TfmBackup::RadioGroup radioGroup(QWidget *parent, const char *name, const QString &caption,
    const QStringList &items, int columns)
{
    TfmBackup::RadioGroup rg = ui::makeRadioGroup(parent, name, caption, items, columns);
    rg.setItemIndex(0);
    return rg;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QString dataDirectory()
{
    return dmRivex->dbRivex.directory();
}

// The tables live on a database server rather than in the data directory's files.
bool tablesOnServer()
{
    return db::Database::isServerUri(db::ClientConfig::aliasPath(QStringLiteral("Rivex")));
}

// The tables of a server stand in the working directory as the file a data directory holds
// them in, so an archive is the same on both and restores onto either.
QString serverTablesFile()
{
    return dataDirectory() + QStringLiteral("/rivex.db");
}

bool isServerTablesFile(const QString &file)
{
    return tablesOnServer()
        && QFileInfo(file).absoluteFilePath().compare(serverTablesFile(), Qt::CaseInsensitive)
        == 0;
}

// A database file of the data directory (every one of ours ends in ".db") is read from a
// copy the engine takes while other workstations may go on writing; the server's tables from
// the engine's copy of them into such a file, encrypted with the table password.
bool snapshotDatabase(const QString &file, const QString &copy)
{
    if (!file.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
        return false;
    if (isServerTablesFile(file))
        db::copyToFile(dmRivex->dbRivex.database(), copy, db::ClientConfig::tablePassword());
    else
        db::Database::snapshot(file, copy);
    return true;
}

// A restore into target writes into the data directory: the target is that folder or one
// that holds it (a full path restored there reaches it).
bool holdsDataDirectory(const QString &target)
{
    const QString data = QFileInfo(dataDirectory()).canonicalFilePath();
    QString into = QFileInfo(target).canonicalFilePath();
    if (into.isEmpty())
        return false; // a folder still to be made holds nothing yet
    if (!into.endsWith('/'))
        into += '/';
    return (data + '/').startsWith(into);
}

// The server's tables as they come out of an archive, before they go onto the server.
const QLatin1String ServerStagedFile {".rivex-restore.db"};

// Only the kinds of file this program's backups hold are restored, each read as the program
// will read it before it replaces anything: the data directory's and the station's databases
// with this installation's table password and every table the program opens in them, the
// exchange files (the shift pair, the transfer files and their template, the price list)
// without one. Any other name refuses the archive; so does one that differs from a database's
// name in case alone, as the program would go on opening the file it has.
//
// A copy restored elsewhere is not opened by the program: there a database need only be a sound
// file made with the table password. What keeps the program from opening it as its data (the
// tables of an older version) goes into upgrade, to be said, as Vendrafix's Upgrade takes
// such a folder in. Without upgrade the full check refuses.
QString verifyRestored(
    const QString &target, const QString &staged, QStringList *upgrade = nullptr)
{
    const QString name = QFileInfo(target).fileName();
    const struct
    {
        QLatin1String name;
        const std::vector<db::TableDef> &tables;
    } databases[] = {{QLatin1String("rivex.db"), data::sharedTables()},
        {ServerStagedFile, data::sharedTables()},
        {QLatin1String("station.db"), data::stationTables()}};
    for (const auto &database : databases) {
        if (name == database.name && upgrade) {
            const QString key = db::ClientConfig::tablePassword();
            if (QString fault = db::checkDatabaseFile(staged, key); !fault.isEmpty())
                return fault;
            if (const QString fault = db::checkDatabaseFile(staged, key, database.tables);
                !fault.isEmpty())
                *upgrade << QStringLiteral("%1 cannot be opened as this version's data (it %2): "
                                           "take this copy in with Vendrafix's Upgrade.")
                                .arg(target, fault);
            return {};
        }
        if (name == database.name) {
            QString fault = db::checkDatabaseFile(
                staged, db::ClientConfig::tablePassword(), database.tables);
            // Tables of an older version lack fields the program reads: they are taken in
            // by the upgrade, which fills the current tables from them.
            if (fault.startsWith(QLatin1String("lacks the field"))
                || fault.startsWith(QLatin1String("keeps the field")))
                fault += QStringLiteral(" (a backup of an older version is restored to another "
                                        "path and taken in with Vendrafix's Upgrade)");
            return fault;
        }
        if (name.compare(database.name, Qt::CaseInsensitive) == 0)
            return QStringLiteral("not a file that a backup of Vendra holds (the program's is "
                                  "named %1)")
                .arg(database.name);
    }
    if (name.endsWith(QLatin1String(".db"), Qt::CaseInsensitive)
        || name.endsWith(QLatin1String(".adt"), Qt::CaseInsensitive))
        return db::checkDatabaseFile(staged, QString());
    return QStringLiteral("not a file that a backup of Vendra holds");
}

// Every table and query the program holds on the data directory closed, and their
// connections with them, so that the files can be replaced. The station database shares the
// data directory's handle (its transactions), so it is closed too. Gives the data sets that
// were open, to open again; released is true when nothing of this program holds the database
// any more.
std::vector<db::DataSet *> closeDataDirectory(bool &released)
{
    std::vector<db::DataSet *> reopen;
    if (dmQuery) {
        db::DataSet *const sets[] = {&dmQuery->taTemp, &dmQuery->QProducts, &dmQuery->QSales,
            &dmQuery->QShiftSales, &dmQuery->QPay};
        for (db::DataSet *q : sets) {
            if (q->active())
                reopen.push_back(q);
            q->close();
        }
        dmQuery->dbQuery.close();
        dmQuery->AdTemp.close();
    }
    dmRivex->CloseFiles();
    dmRivex->AdsCon.close();
    // Whatever else still reads the files (a report window's queries, a window's own tables)
    // lets go of them too, and reads them again once they are restored.
    if (dmRivex->dbRivex.connected())
        for (db::DataSet *ds : dmRivex->dbRivex.database().openDataSets()) {
            if (ds->active())
                reopen.push_back(ds);
            ds->close();
        }
    const QString file = dmRivex->dbRivex.databaseFile();
    dmRivex->dbRivex.close();
    released = file.isEmpty() || !db::Database::isOpen(file);
    return reopen;
}

} // namespace

TfmBackup::TfmBackup(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmBackup"));
    setWindowTitle(QStringLiteral("Backup/Restore"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(533, 418);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet1, QStringLiteral("Backup"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Restore"));

    // Backup page.
    FileListBox = new QListWidget(TabSheet1);
    FileListBox->setObjectName(QStringLiteral("FileListBox"));
    Button1 = button(TabSheet1, "Button1", QStringLiteral("add file(s)"));
    Button1->hide();
    Button4 = button(TabSheet1, "Button4", QStringLiteral("select files to backup"));
    Button5 = button(TabSheet1, "Button5", QStringLiteral("clear selected files"));
    Label2 = new QLabel(QStringLiteral("Backup title:"), TabSheet1);
    EdBackupTitle = new QLineEdit(QStringLiteral("My backup"), TabSheet1);
    EdBackupTitle->setObjectName(QStringLiteral("EdBackupTitle"));
    EdBackupTitle->setReadOnly(true);
    rgBackupMode = radioGroup(TabSheet1, "rgBackupMode", QStringLiteral("Backup mode"),
        {QStringLiteral("All files"), QStringLiteral("Incremental")}, 1);
    rgBackupMode.box->hide();
    rgCompressionLevel
        = radioGroup(TabSheet1, "rgCompressionLevel", QStringLiteral("Compression level"),
            {QStringLiteral("Fastest"), QStringLiteral("None"), QStringLiteral("Default"),
                QStringLiteral("Max")},
            1);
    rgCompressionLevel.box->hide();
    CbSaveFileID = new QCheckBox(QStringLiteral("SaveFileID"), TabSheet1);
    CbSaveFileID->setObjectName(QStringLiteral("CbSaveFileID"));
    CbSaveFileID->setChecked(true);
    CbSaveFileID->hide();
    Button2 = button(TabSheet1, "Button2", QStringLiteral("Start Backup !"));
    BtnCancel = button(TabSheet1, "BtnCancel", QStringLiteral("Close"));
    {
        auto *side = new QVBoxLayout;
        side->addWidget(Button1);
        side->addWidget(Button4);
        side->addWidget(Button5);
        side->addWidget(rgBackupMode.box);
        side->addWidget(rgCompressionLevel.box);
        side->addWidget(CbSaveFileID);
        side->addStretch(1);
        auto *title = new QHBoxLayout;
        title->addWidget(Label2);
        title->addWidget(EdBackupTitle, 1);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(Button2);
        buttons->addWidget(BtnCancel);
        auto *grid = new QGridLayout(TabSheet1);
        grid->addWidget(FileListBox, 0, 0);
        grid->addLayout(side, 0, 1);
        grid->addLayout(title, 1, 0, 1, 2);
        grid->addLayout(buttons, 2, 0, 1, 2);
    }

    // Restore page.
    DriveComboBox1 = new QComboBox(TabSheet2);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    DirectoryListBox1 = new QListWidget(TabSheet2);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    FileListBox1 = new QListWidget(TabSheet2);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    Label3 = new QLabel(QStringLiteral("Archive title:"), TabSheet2);
    Edit2 = new QLineEdit(TabSheet2);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setReadOnly(true);
    Label4 = new QLabel(QStringLiteral("Content:"), TabSheet2);
    Edit1 = new QLineEdit(TabSheet2);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    MeFiles = new QPlainTextEdit(TabSheet2);
    MeFiles->setObjectName(QStringLiteral("MeFiles"));
    MeFiles->setReadOnly(true);
    MeFiles->setLineWrapMode(QPlainTextEdit::NoWrap);
    MeFiles->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MeFiles->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    rgRestoreMode = radioGroup(TabSheet2, "rgRestoreMode", QStringLiteral("Restore mode"),
        {QStringLiteral("All"), QStringLiteral("No Overwrite"), QStringLiteral("Newer"),
            QStringLiteral("Existing"), QStringLiteral("Existing Newer")},
        2);
    gbRestorepath = new QGroupBox(QStringLiteral("Restore path"), TabSheet2);
    gbRestorepath->setObjectName(QStringLiteral("gbRestorepath"));
    rbOrigpath = new QRadioButton(
        QStringLiteral("Original path (overwrite original files)"), gbRestorepath);
    rbOrigpath->setObjectName(QStringLiteral("rbOrigpath"));
    rbOrigpath->setChecked(true);
    rbOtherPath = new QRadioButton(QStringLiteral("Other path:"), gbRestorepath);
    rbOtherPath->setObjectName(QStringLiteral("rbOtherPath"));
    EdPath = new QLineEdit(gbRestorepath);
    EdPath->setObjectName(QStringLiteral("EdPath"));
    EdPath->setEnabled(false);
    CbFullPath = new QCheckBox(QStringLiteral("Restore full path"), gbRestorepath);
    CbFullPath->setObjectName(QStringLiteral("CbFullPath"));
    CbFullPath->setEnabled(false);
    {
        auto *path = new QGridLayout(gbRestorepath);
        path->addWidget(rbOrigpath, 0, 0, 1, 2);
        path->addWidget(rbOtherPath, 1, 0);
        path->addWidget(EdPath, 1, 1);
        path->addWidget(CbFullPath, 2, 0, 1, 2);
    }
    Button3 = button(TabSheet2, "Button3", QStringLiteral("Restore !"));
    Button6 = button(TabSheet2, "Button6", QStringLiteral("Cancel"));
    {
        auto *browse = new QVBoxLayout;
        browse->addWidget(DriveComboBox1);
        browse->addWidget(DirectoryListBox1, 1);
        browse->addWidget(FileListBox1, 1);
        auto *info = new QGridLayout;
        info->addWidget(Label3, 0, 0);
        info->addWidget(Edit2, 0, 1);
        info->addWidget(Label4, 1, 0);
        info->addWidget(Edit1, 1, 1);
        info->addWidget(MeFiles, 2, 0, 1, 2);
        info->addWidget(rgRestoreMode.box, 3, 0, 1, 2);
        info->addWidget(gbRestorepath, 4, 0, 1, 2);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(Button3);
        buttons->addWidget(Button6);
        info->addLayout(buttons, 5, 0, 1, 2);
        auto *row = new QHBoxLayout(TabSheet2);
        row->addLayout(browse, 2);
        row->addLayout(info, 3);
    }

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    ProgressBar1 = new QProgressBar(Panel1);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->hide();
    Label1 = new QLabel(Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    {
        auto *bottom = new QHBoxLayout(Panel1);
        bottom->addWidget(ProgressBar1);
        bottom->addWidget(Label1, 1);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(Panel1);

    Backupfile1.setBackupMode(bmIncremental);
    Backupfile1.CompressionLevel = clFastest;
    Backupfile1.RestoreMode = rmAll;
    Backupfile1.MaxSize = 0;
    Backupfile1.SetArchiveFlag = true;
    Backupfile1.RestoreFullPath = false;
    Backupfile1.SaveFileID = false;
    Backupfile1.OnProgress = [this](TBackupFile &, const QString &file, TPercentage percent,
                                 bool &) { Backupfile1Progress(file, percent); };
    Backupfile1.OnSnapshot = snapshotDatabase;
    Backupfile1.OnVerifyFile
        = [](const QString &file, const QString &staged) { return verifyRestored(file, staged); };
    Backupfile1.OnDatabaseFiles
        = [] { return tablesOnServer() ? QStringList {serverTablesFile()} : QStringList(); };

    auto on = [this](QAbstractButton *b, void (TfmBackup::*handler)()) {
        connect(b, &QAbstractButton::clicked, this,
            [this, handler] { ui::handled([this, handler] { (this->*handler)(); }); });
    };
    on(Button1, &TfmBackup::Button1Click);
    on(Button2, &TfmBackup::Button2Click);
    on(Button3, &TfmBackup::Button3Click);
    on(Button4, &TfmBackup::Button4Click);
    on(Button5, &TfmBackup::Button5Click);
    on(BtnCancel, &TfmBackup::BtnCancelClick);
    on(Button6, &TfmBackup::BtnCancelClick);
    on(rbOrigpath, &TfmBackup::rbOrigpathClick);
    on(rbOtherPath, &TfmBackup::rbOrigpathClick);
    connect(FileListBox1, &QListWidget::itemClicked, this,
        [this] { ui::handled([this] { FileListBox1Click(); }); });
    connect(DirectoryListBox1, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        ui::handled([this, item] { ChangeFolder(QDir(m_folder).filePath(item->text())); });
    });
    connect(DriveComboBox1, &QComboBox::activated, this, [this](int index) {
        ui::handled([this, index] { ChangeFolder(DriveComboBox1->itemData(index).toString()); });
    });
}

TfmBackup::~TfmBackup() = default;

QString TfmBackup::DataMask()
{
    return dataDirectory() + QStringLiteral("/*.db");
}

QString TfmBackup::removableFolder() const
{
    return db::ClientConfig::removableFolder();
}

void TfmBackup::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui::handled([this] { FormActivate(); });
}

// Closing while the archive is being written or read only asks to stop it.
void TfmBackup::reject()
{
    if (Backupfile1.IsBusy())
        ui::handled([this] { BtnCancelClick(); });
    else
        QDialog::reject();
}

void TfmBackup::FormActivate()
{
    EdBackupTitle->setText(
        QLocale::c().toString(QDate::currentDate(), QStringLiteral("dd MMMM yyyy"))
        + QStringLiteral(" Vendra Backup"));
    DriveComboBox1->clear();
    DriveComboBox1->addItem(QStringLiteral("/"), QStringLiteral("/"));
    DriveComboBox1->addItem(QDir::homePath(), QDir::homePath());
    DriveComboBox1->addItem(dataDirectory(), dataDirectory());
    if (!removableFolder().isEmpty())
        DriveComboBox1->addItem(QStringLiteral("A: ") + removableFolder(), removableFolder());
    ChangeFolder(m_folder.isEmpty() ? dataDirectory() : m_folder);
}

void TfmBackup::ChangeFolder(const QString &folder)
{
    m_folder = QDir(folder).absolutePath();
    // The program learns an archive's folder only here: what a killed backup left in it (its
    // journal and half-written archive) is cleared before the folder is listed.
    db::finishInterruptedRestore(m_folder);
    const int drive = DriveComboBox1->findData(m_folder);
    if (drive >= 0)
        DriveComboBox1->setCurrentIndex(drive);
    DirectoryListBox1->clear();
    const QDir dir(m_folder);
    if (!dir.isRoot())
        DirectoryListBox1->addItem(QStringLiteral(".."));
    DirectoryListBox1->addItems(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name));
    FileListBox1->clear();
    FileListBox1->addItems(
        dir.entryList({QStringLiteral("*.bck")}, QDir::Files, QDir::Name | QDir::IgnoreCase));
}

QString TfmBackup::chosenArchive() const
{
    const QListWidgetItem *item = FileListBox1->currentItem();
    return item ? QDir(m_folder).filePath(item->text()) : QString();
}

void TfmBackup::Button4Click()
{
    const auto mask = ui::dialogs().inputBox(QStringLiteral("Add files with wildcards"),
        QStringLiteral("Enter path + file mask"), DataMask());
    if (mask)
        FileListBox->addItem(*mask);
}

void TfmBackup::Button5Click()
{
    FileListBox->clear();
}

// The file dialogs are made when first asked for: each one costs the program's start more than
// the rest of the window.
QFileDialog &TfmBackup::OpenDialog()
{
    if (!m_openDialog) {
        m_openDialog = new QFileDialog(this);
        m_openDialog->setOption(QFileDialog::DontUseNativeDialog);
        m_openDialog->setOption(QFileDialog::ReadOnly);
        m_openDialog->setFileMode(QFileDialog::ExistingFiles);
    }
    return *m_openDialog;
}

QFileDialog &TfmBackup::SaveDialog()
{
    if (!m_saveDialog) {
        m_saveDialog = new QFileDialog(this);
        m_saveDialog->setOption(QFileDialog::DontUseNativeDialog);
        m_saveDialog->setAcceptMode(QFileDialog::AcceptSave);
        m_saveDialog->setDefaultSuffix(QStringLiteral("bck"));
        m_saveDialog->setNameFilter(QStringLiteral("Backup archives (*.bck)"));
    }
    return *m_saveDialog;
}

void TfmBackup::Button1Click()
{
    if (ui::dialogs().showModal(OpenDialog()) != QDialog::Accepted)
        return;
    for (const QString &file : OpenDialog().selectedFiles())
        if (FileListBox->findItems(file, Qt::MatchFixedString).isEmpty())
            FileListBox->addItem(file);
}

void TfmBackup::Button2Click()
{
    if (FileListBox->count() == 0) {
        ui::dialogs().showMessage(QStringLiteral("No files added"));
        return;
    }
    if (ui::dialogs().showModal(SaveDialog()) != QDialog::Accepted)
        return;
    QString name = SaveDialog().selectedFiles().value(0);
    if (name.isEmpty())
        return;
    // Drive "A" is the removable-media folder; a backup there is split over disks. With no
    // folder standing for it nothing is written.
    const QString typed = SaveDialog().directory().relativeFilePath(name);
    if (drive::namesDriveA(typed)) {
        const QString onDisk = drive::resolve(typed);
        if (onDisk.isEmpty())
            return;
        name = QDir(removableFolder()).filePath(QFileInfo(onDisk).fileName());
    }
    const QString removable = removableFolder();
    if (!removable.isEmpty() && name.startsWith(QDir(removable).absolutePath() + '/')) {
        ui::dialogs().showMessage(
            QStringLiteral("Drive A indicates a floppy drive - please insert a new empty disk"));
        Backupfile1.MaxSize = TBackupFile::DiskSize;
    } else {
        Backupfile1.MaxSize = 0;
    }
    // A disk of its own for each volume: each is whole on its disk before the next is asked.
    Backupfile1.SeparateDisks = Backupfile1.MaxSize != 0;
    Backupfile1.BackupTitle = EdBackupTitle->text();
    Backupfile1.setBackupMode(TBackupMode(rgBackupMode.itemIndex()));
    Backupfile1.CompressionLevel = TCompressionLevel(rgCompressionLevel.itemIndex());
    Backupfile1.SaveFileID = CbSaveFileID->isChecked();
    QStringList masks;
    for (int i = 0; i < FileListBox->count(); ++i)
        masks << FileListBox->item(i)->text();
    if (Backupfile1.Backup(masks, name))
        ui::dialogs().showMessage(QStringLiteral("Backup sucessful. Compression rate = ")
            + QString::number(Backupfile1.CompressionRate()) + QStringLiteral(" %"));
    else
        ui::dialogs().showMessage(QStringLiteral("Backup failed or aborted"));
}

void TfmBackup::Backupfile1Progress(const QString &fileName, TPercentage percent)
{
    ProgressBar1->setVisible(percent < 100);
    ProgressBar1->setValue(percent);
    Label1->setText(percent < 100 ? fileName : QString());
}

void TfmBackup::BtnCancelClick()
{
    if (!Backupfile1.IsBusy()) {
        done(QDialog::Rejected);
        return;
    }
    if (ui::dialogs().confirm(QStringLiteral("Do you want to abort the operation")))
        Backupfile1.Abort();
}

void TfmBackup::FileListBox1Click()
{
    QStringList lines;
    QString title;
    MeFiles->clear();
    Backupfile1.GetArchiveInfo(chosenArchive(), &lines, title);
    Edit2->setText(title);
    if (title.isEmpty()) {
        Edit1->clear();
        return;
    }
    Edit1->setText(QStringLiteral("%1 files, %2 KB total")
                       .arg(Backupfile1.FileCount())
                       .arg(qRound64(Backupfile1.TotalSize() / 1024.0)));
    if (lines.isEmpty()) {
        MeFiles->appendPlainText(QStringLiteral("No extended file information in this archive"));
        return;
    }
    for (const QString &line : lines) {
        const int tab = line.indexOf('\t');
        const int eq = line.indexOf('=', tab);
        const QDateTime when = FileDateToDateTime(line.mid(tab + 1, eq - tab - 1).toInt());
        MeFiles->appendPlainText(line.left(tab) + QStringLiteral(" from ")
            + when.date().toString(ui::Application::shortDateFormat()) + QStringLiteral(", ")
            + line.mid(eq + 1) + QStringLiteral(" bytes"));
    }
}

void TfmBackup::Button3Click()
{
    Backupfile1.RestoreMode = TRestoreMode(rgRestoreMode.itemIndex());
    QString target;
    const bool toServer = rbOrigpath->isChecked() && tablesOnServer();
    if (toServer) {
        target = dataDirectory();
    } else if (rbOrigpath->isChecked()) {
        target = db::ClientConfig::aliasPath(QStringLiteral("Rivex"));
    } else {
        target = EdPath->text().trimmed();
        if (target.isEmpty()) {
            ui::dialogs().showMessage(QStringLiteral("Please enter a target path"));
            return;
        }
        target = drive::resolve(target);
        if (target.isEmpty())
            return;
    }
    Backupfile1.RestoreFullPath = CbFullPath->isEnabled() && CbFullPath->isChecked();
    const QString archive = chosenArchive();
    bool restored = false;
    QStringList upgrade; // restored elsewhere, for Vendrafix's Upgrade to take in
    // The server's tables come out of the archive as a file beside the working directory's
    // files, and go onto the server from there in one transaction: all of them, or none.
    const QString staged = QDir(target).filePath(ServerStagedFile);
    const TRestoreFileEvent before = Backupfile1.OnRestoreFile;
    if (toServer) {
        db::removeDatabaseFile(staged);
        Backupfile1.OnRestoreFile = [&](TBackupFile &, QString &name, qint32, bool &restore) {
            if (!isServerTablesFile(name))
                return;
            name = staged;
            // The tables are there, and older than any archive.
            restore = Backupfile1.RestoreMode != rmNoOverwrite;
        };
    }
    struct Undo
    {
        TBackupFile &file;
        const TRestoreFileEvent &before;
        ~Undo() { file.OnRestoreFile = before; }
    } undo {Backupfile1, before};
    if (archive.isEmpty()) {
        // nothing chosen: nothing restored
    } else if (!toServer && !holdsDataDirectory(target)) {
        // Elsewhere: the program's own files stay open and in use, and the copy is checked
        // only as files to write there.
        const TVerifyFileEvent full = std::exchange(
            Backupfile1.OnVerifyFile, [&upgrade](const QString &file, const QString &staged) {
                return verifyRestored(file, staged, &upgrade);
            });
        const auto back = qScopeGuard([&] { Backupfile1.OnVerifyFile = full; });
        restored = Backupfile1.Restore(archive, target);
    } else {
        // The tables let go of the files, and come back once they are restored; the folder
        // is first taken from every other workstation, or nothing is restored.
        bool released = false;
        const std::vector<db::DataSet *> reopen = closeDataDirectory(released);
        db::FolderLock lock;
        QString why;
        if (!toServer && !released)
            why = QStringLiteral("the data directory is still in use by this program.");
        if (toServer || (why.isEmpty() && lock.take(dataDirectory(), why)))
            restored = Backupfile1.Restore(archive, target);
        else
            ui::dialogs().showMessage(QStringLiteral("The files were not restored: ") + why);
        lock.release();
        dmRivex->dbRivex.open();
        // A server's tables need no file let go of: they are replaced while connected.
        if (toServer && restored && QFileInfo::exists(staged)) {
            try {
                db::replaceFromFile(
                    dmRivex->dbRivex.database(), staged, db::ClientConfig::tablePassword());
            } catch (const std::exception &e) {
                restored = false;
                ui::dialogs().showMessage(QString::fromUtf8(e.what()));
            }
        }
        dmRivex->Openfiles();
        for (db::DataSet *q : reopen)
            q->open();
    }
    if (toServer)
        db::removeDatabaseFile(staged);
    if (restored)
        ui::dialogs().showMessage(QStringLiteral("Restore successfully finished, ")
            + QString::number(Backupfile1.FilesProcessed()) + QStringLiteral(" files of ")
            + QString::number(Backupfile1.FileCount()) + QStringLiteral(" restored")
            + (upgrade.isEmpty() ? QString() : u'\r' + upgrade.join(u'\r')));
    else
        ui::dialogs().showMessage(QStringLiteral("Restore failed or user has canceled"));
}

void TfmBackup::rbOrigpathClick()
{
    EdPath->setEnabled(rbOtherPath->isChecked());
    CbFullPath->setEnabled(rbOtherPath->isChecked());
}

void TfmBackup::SetBackupOnly(bool on)
{
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet2), !on);
    Button1->setVisible(!on);
    Button4->setVisible(!on);
    Button5->setVisible(!on);
    EdBackupTitle->setReadOnly(on);
    rgBackupMode.box->setEnabled(!on);
    rgCompressionLevel.box->setEnabled(!on);
    CbSaveFileID->setEnabled(!on);
    if (on) {
        PageControl1->setCurrentWidget(TabSheet1);
        FileListBox->addItem(DataMask());
    }
}

void RunBackup()
{
    const bool accepted
        = PasswordGate(QStringLiteral("Backup Mode Entry"), {CompanyPassword("BPASSWORD")});
    fmPassword->setWindowTitle(QStringLiteral("Administrator Mode Entry"));
    if (accepted)
        ui::dialogs().showModal(*fmBackup);
}

void RunExitBackup()
{
    fmBackup->SetBackupOnly(true);
    struct Undo
    {
        ~Undo() { fmBackup->SetBackupOnly(false); }
    } undo;
    ui::dialogs().showModal(*fmBackup);
}
