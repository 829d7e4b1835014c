/*
 * Lays out the maintenance dialog and runs its commands over the tables AdsConnection lists for
 * the working directory. The table-wide commands walk AdsConnection.tables() by index. They open
 * each table through openExclusive, which also selects that table's row in FileList, and step the
 * progress bar that startProgress sized to the table count. Upgrade and Append check the older
 * folder, attach its files to the current ones, then empty and refill tables inside one
 * AdsConnection.atomically call. Zap empties tables and reseeds the counters the same way. The
 * repairs first pass their check through itemsRefused, and every button but Close runs its handler
 * through ui::handled.
 */
#include "fix/EdUtilities.h"

#include "fix/EdTables.h"
#include "fix/LedgerRebuild.h"
#include "fix/Repairs.h"
#include "fix/StructureFile.h"
#include "fix/TableCopy.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/StoredCopy.h"
#include "platform/db/Table.h"
#include "platform/ui/Application.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

namespace fix {

// Starts null; nothing in this file sets it.
TfmReindex *fmReindex = nullptr;

namespace {

// Tables an upgrade never touches: the company record and the station record.
bool keptByUpgrade(const QString &table)
{
    return sameTable(table, QStringLiteral("RvLastNo.ADT"))
        || sameTable(table, QStringLiteral("RvSystemID.ADT"));
}

// The set-up tables "Zap" keeps.
bool keptByZap(const QString &table)
{
    // Each name is matched through sameTable against the name the opened table reports; a table
    // listed here keeps its rows under Zap, and every other table is emptied.
    static const char *const kept[] = {"RvAccharts.Adt", "RvBCategory.Adt", "RvCatAccounts.Adt",
        "RvLastno.Adt", "RvLineno.Adt", "RvPaytypes.adt", "RvSystemid.adt", "RvUsers.adt"};
    for (const char *k : kept)
        if (sameTable(table, QLatin1String(k)))
            return true;
    return false;
}

// The document counters, as the data layer names its counter tables.
const char *const counterTables[]
    = {"RvNextAdj", "RvNextCrn", "RvNextCsl", "RvNextDel", "RvNextGJrn", "RvNextGrlNo",
        "RvNextGrn", "RvNextInv", "RvNextIss", "RvNextJrn", "RvNextOrd", "RvNextRct"};

// The company row's control accounts, by the captions the company setup shows them under,
// that the chart of accounts does not hold: the postings book to them all the same, and their
// rows then fall outside every account of the ledger.
QStringList controlsMissingFromChart(const DataFiles &files)
{
    // Each pair holds the caption the message shows and the company-row field read for it; for
    // example, a VAT field holding 2100 with no chart row 2100 gives "VAT (2100)".
    static const std::pair<const char *, const char *> controls[]
        = {{"Debtors", "DEBTORS"}, {"Creditors", "CREDITORS"}, {"Sales", "SALES"},
            {"Purchases", "PURCHASES"}, {"Credit Sales", "CREDIT"}, {"Cash Sales", "CASHSALES"},
            {"CashBook", "CASHBOOK"}, {"Cash-in-Hand", "PETTYCASH"}, {"Stocks", "STOCKS"},
            {"VAT", "VAT"}, {"Stds. Levy", "CLEVY"}, {"S/Charge", "SCHG"}};
    // Without the company table or the chart table nothing can be compared, so the check reports
    // no account rather than opening a table that is not there.
    if (!files.find(QStringLiteral("RvSystemid")) || !files.find(QStringLiteral("RvAccharts")))
        return {};
    const auto company = openTable(files, QStringLiteral("RvSystemid"));
    // Only the first company row is read; an empty company table reports nothing.
    company->first();
    if (company->eof())
        return {};
    const auto chart = openTable(files, QStringLiteral("RvAccharts"));
    QStringList missing;
    for (const auto &[caption, field] : controls) {
        const QString account
            = company->fieldByName(QString::fromLatin1(field))->asString().trimmed();
        // A blank field names no account and is not reported; a field is reported only when its
        // trimmed value has no ACCOUNTNO row in the chart.
        if (!account.isEmpty() && !chart->locate(QStringLiteral("ACCOUNTNO"), {account}))
            missing << QStringLiteral("%1 (%2)").arg(QLatin1String(caption), account);
    }
    return missing;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Without auto-default, a focused button does not become the dialog's default, so pressing
    // Enter does not run a command.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TfmReindex::TfmReindex(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , AdsConnection(QStringLiteral("."), true)
{
    setObjectName(QStringLiteral("fmReindex"));
    setWindowTitle(QStringLiteral("Reindex DataFiles"));
    FileList = new QListWidget(this);
    FileList->setObjectName(QStringLiteral("FileList"));
    FileList->setStyleSheet(QStringLiteral("QListWidget { background: #ffffe1; }"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);

    BitBtn1 = button(this, "BitBtn1", QStringLiteral("Upgrade"));
    bbReindex = button(this, "bbReindex", QStringLiteral("&Reindex"));
    BitBtn6 = button(this, "BitBtn6", QStringLiteral("Lost"));
    BitBtn3 = button(this, "BitBtn3", QStringLiteral("Tables"));
    bbClose = button(this, "bbClose", QStringLiteral("Close"));
    BitBtn7 = button(this, "BitBtn7", QStringLiteral("Test Print"));
    BitBtn5 = button(this, "BitBtn5", QStringLiteral("Recover"));
    bbZap = button(this, "bbZap", QStringLiteral("Zap"));
    BitBtn2 = button(this, "BitBtn2", QStringLiteral("Append"));
    bbCopy = button(this, "bbCopy", QStringLiteral("Copy"));
    SpeedButton2 = button(this, "SpeedButton2", QStringLiteral("Resync"));
    SpeedButton1 = button(this, "SpeedButton1", QStringLiteral("Resync"));
    // These four are connected below like the rest but start hidden.
    for (QPushButton *b : {BitBtn2, bbCopy, SpeedButton2, SpeedButton1})
        b->hide();
    // The utility has no printer test.
    BitBtn7->setEnabled(false);

    auto *buttons = new QGridLayout;
    // Two rows of four: row 0 runs from Upgrade to Tables, row 1 from Close to Zap.
    QPushButton *const rows[2][4]
        = {{BitBtn1, bbReindex, BitBtn6, BitBtn3}, {bbClose, BitBtn7, BitBtn5, bbZap}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            buttons->addWidget(rows[r][c], r, c);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FileList, 1);
    layout->addWidget(ProgressBar1);
    layout->addLayout(buttons);
    resize(441, 270);

    // Connects a button to a member handler through a pointer to member and wraps the call in
    // ui::handled; Close below is connected directly to done instead.
    auto on = [this](QPushButton *b, void (TfmReindex::*handler)()) {
        connect(b, &QPushButton::clicked, this,
            [this, handler] { ui::handled([this, handler] { (this->*handler)(); }); });
    };
    on(BitBtn1, &TfmReindex::BitBtn1Click);
    on(bbReindex, &TfmReindex::bbReindexClick);
    on(bbZap, &TfmReindex::bbZapClick);
    on(BitBtn2, &TfmReindex::BitBtn2Click);
    on(bbCopy, &TfmReindex::bbCopyClick);
    on(BitBtn6, &TfmReindex::BitBtn6Click);
    on(BitBtn5, &TfmReindex::BitBtn5Click);
    on(SpeedButton2, &TfmReindex::SpeedButton2Click);
    on(SpeedButton1, &TfmReindex::SpeedButton1Click);
    on(BitBtn3, &TfmReindex::BitBtn3Click);
    connect(bbClose, &QPushButton::clicked, this, [this] { done(ui::mrCancel); });
    connect(FileList, &QListWidget::itemClicked, this,
        [this] { ui::handled([this] { FileListClick(); }); });

    // Runs last so the list is filled from the opened connection before the dialog is first shown.
    FormCreate();
}

TfmReindex::~TfmReindex() = default;

void TfmReindex::FormCreate()
{
    // The connection is opened before tables() is read; the list is cleared first so a second call
    // does not add the names twice.
    AdsConnection.open();
    FileList->clear();
    for (const TableEntry &e : AdsConnection.tables())
        FileList->addItem(e.name);
}

void TfmReindex::startProgress()
{
    ProgressBar1->setMinimum(0);
    // The bar's maximum is one below the table count and advanceProgress clamps to it. With 5
    // tables the bar runs from 0 to 4, and the fifth step stays at 4. With no tables std::max
    // keeps the maximum at 0 instead of -1.
    ProgressBar1->setMaximum(std::max(0, int(AdsConnection.tables().size()) - 1));
    ProgressBar1->setValue(0);
}

void TfmReindex::advanceProgress()
{
    ProgressBar1->setValue(std::min(ProgressBar1->value() + 1, ProgressBar1->maximum()));
}

std::unique_ptr<db::Table> TfmReindex::openExclusive(int entry)
{
    // entry must be a valid index of tables(); FileListClick checks it, and the loops stay inside
    // the count.
    const TableEntry &e = AdsConnection.tables()[size_t(entry)];
    auto table = std::make_unique<db::Table>(e.connection, e.name);
    table->setExclusive(true);
    table->open();
    // Selecting the row shows which table is being worked on.
    FileList->setCurrentRow(entry);
    // The caller owns the table.
    return table;
}

void TfmReindex::FileListClick()
{
    const int entry = FileList->currentRow();
    // currentRow is -1 when no row is selected; a row beyond the table list is ignored too.
    if (entry < 0 || entry >= int(AdsConnection.tables().size()))
        return;
    // The table object is destroyed at the end of this statement, right after its reindex.
    openExclusive(entry)->reindex();
}

void TfmReindex::bbReindexClick()
{
    // With no tables the message is shown and the progress bar is left as it was.
    if (AdsConnection.tables().empty()) {
        ui::dialogs().showMessage(QStringLiteral("No Tables found to Reindex !!!!."));
        return;
    }
    startProgress();
    for (int i = 0; i < int(AdsConnection.tables().size()); ++i) {
        openExclusive(i)->reindex();
        advanceProgress();
    }
    ui::dialogs().showMessage(QStringLiteral("Reindex completed Successfully !!!!."));
}

void TfmReindex::BitBtn1Click()
{
    // Upgrade and Append differ only by emptyEnds. An empty path is silent for Append. Append also
    // shows the copied RvItems lines' Inv_No on the Reindex button.
    upgradeFrom(QStringLiteral("Select Upgrade Path"), false);
}

void TfmReindex::BitBtn2Click()
{
    upgradeFrom(QStringLiteral("Select Append Path"), true);
}

// The older folder is checked before anything is touched: it must be given, exist, not be the
// current data directory, and hold tables. Then the user confirms, and every current table but
// the kept two is emptied and refilled from the older table of its name, in one transaction.
void TfmReindex::upgradeFrom(const QString &caption, bool emptyEnds)
{
    const std::optional<QString> answer
        = ui::dialogs().inputBox(caption, QStringLiteral("Enter Old Database Location"));
    // A cancelled input box returns nothing and ends the command without a message.
    if (!answer)
        return;
    const QString path = *answer;
    // A path of only spaces counts as empty; Upgrade explains why it stops, Append returns
    // silently.
    if (path.trimmed().isEmpty()) {
        if (!emptyEnds)
            ui::dialogs().showMessage(
                QStringLiteral("Please enter the old Database Location !!!"));
        return;
    }
    const QFileInfo folder(path);
    if (!folder.isDir()) {
        ui::dialogs().showMessage(
            QStringLiteral("The old Database Location [%1] does not exist !!!").arg(path));
        return;
    }
    // Canonical paths resolve relative names and links, so both "." and the full path of the
    // working directory are refused.
    if (folder.canonicalFilePath() == QFileInfo(AdsConnection.folder()).canonicalFilePath()) {
        ui::dialogs().showMessage(
            QStringLiteral("[%1] is the current Database Location, not an old one !!!").arg(path));
        return;
    }
    // An upgrade fills the tables the current folder holds; with none it would copy nothing.
    if (AdsConnection.tables().empty()) {
        ui::dialogs().showMessage(
            QStringLiteral("The current folder [%1] holds no tables: there is nothing to "
                           "upgrade. Start Vendrafix in the data directory !!!")
                .arg(QDir::toNativeSeparators(AdsConnection.folder())));
        return;
    }
    DataFiles old(folder.absoluteFilePath());
    // openOlderFolder decides whether the older folder can be used; on false the command stops
    // before any table is touched.
    if (!openOlderFolder(old))
        return;
    if (old.tables().empty()) {
        ui::dialogs().showMessage(
            QStringLiteral("The old Database Location [%1] holds no tables !!!").arg(path));
        return;
    }
    ui::dialogs().showMessage(
        QStringLiteral("You have Chosen : [%1] as your old Database Location").arg(path));
    if (!ui::dialogs().confirmDestructive(QStringLiteral(
            "Every table but the company and station records will be emptied and filled "
            "from the old Database Location. Continue ?")))
        return;

    // Each older file attached to the current file its tables go to, before the transaction
    // begins (the engine attaches nothing inside one), so that a table whose values need no
    // converting is copied by one statement. Let go when the upgrade has ended either way.
    std::vector<std::unique_ptr<db::AttachedFile>> attached;
    // Returns the one attachment for this pair of current database and older file, creating it on
    // first use. Two tables copied from the same older file into the same current database share
    // one attachment.
    const auto attachedFor = [&](const TableEntry &to, const TableEntry &from) {
        db::Database &current = to.connection->database();
        const QString file = from.connection->databaseFile();
        for (const auto &a : attached)
            if (&a->database() == &current && a->filePath() == file)
                return a.get();
        attached.push_back(
            std::make_unique<db::AttachedFile>(current, file, from.connection->key()));
        return attached.back().get();
    };
    // Attaches every pair the copy loop will need before atomically starts, skipping the two kept
    // tables and any table the older folder lacks.
    for (const TableEntry &e : AdsConnection.tables())
        if (const TableEntry *source = old.find(e.name); source && !keptByUpgrade(e.name))
            attachedFor(e, *source);

    QStringList notInOld;
    startProgress();
    // Append shows each copied line's number on the "&Reindex" button; it gets its caption
    // back however the command ends.
    struct CaptionBack
    {
        QPushButton *button;
        // Runs when captionBack goes out of scope, also when atomically throws, so the button does
        // not keep an invoice number as its caption.
        ~CaptionBack() { button->setText(QStringLiteral("&Reindex")); }
    } captionBack {bbReindex};
    AdsConnection.atomically([&] {
        for (int i = 0; i < int(AdsConnection.tables().size()); ++i) {
            const TableEntry &e = AdsConnection.tables()[size_t(i)];
            // Kept tables are opened exclusively too, so a program holding one still stops the
            // upgrade, and every table advances the bar.
            auto current = openExclusive(i);
            if (!keptByUpgrade(e.name)) {
                // The table is emptied before the older table is looked for, so a table the older
                // folder lacks ends empty and is reported in notInOld.
                current->emptyTable();
                if (const TableEntry *source = old.find(e.name)) {
                    CopiedRow showInvNo;
                    if (emptyEnds && sameTable(e.name, QStringLiteral("RvItems.Adt")))
                        showInvNo = [this](const db::TableInfo &from, const QVariantList &row) {
                            // Looked up for each copied row in the older table's layout; an older
                            // table without Inv_No gives -1 and leaves the caption alone.
                            const int f = from.fieldIndex(QStringLiteral("Inv_No"));
                            if (f >= 0)
                                bbReindex->setText(row[f].toString());
                        };
                    // attachedFor finds the attachment made before the transaction and makes no
                    // new one here.
                    copyRows(source->connection->database(), source->name,
                        e.connection->database(), e.name, showInvNo, attachedFor(e, *source));
                } else if (const LeftOutFile *file = old.leftOutFileOf(e.name)) {
                    // The older table is there but cannot be read: the upgrade stops.
                    throw db::Error(e.name,
                        QStringLiteral("The old Database Location's file %1 cannot be read: %2.")
                            .arg(QDir::toNativeSeparators(old.folder() + '/' + file->file),
                                file->reason));
                } else {
                    notInOld << e.name;
                }
            }
            current->close();
            advanceProgress();
        }
    });
    // This local named done hides QDialog::done, hence this->done below.
    QString done = QStringLiteral("Upgrade completed Successfully !!!!.");
    if (!notInOld.isEmpty())
        done += QStringLiteral("\rNot in the old Database Location, left empty : ")
            + notInOld.join(QStringLiteral(", "));
    for (const LeftOutFile &file : old.leftOut())
        done += QStringLiteral("\rNot a table of the system, left alone : %1 (%2)")
                    .arg(file.file, file.reason);
    // The company row stays as it was, its chart is now the older one's.
    const QStringList missing = controlsMissingFromChart(AdsConnection);
    if (!missing.isEmpty())
        done += QStringLiteral("\rControl accounts of the company not in the copied chart of "
                               "accounts (set them in Company Setup before posting) : ")
            + missing.join(QStringLiteral(", "));
    ui::dialogs().showMessage(done);
    this->done(ui::mrOk);
}

void TfmReindex::bbZapClick()
{
    if (!ui::dialogs().confirmDestructive(QStringLiteral(
            "Every table but the set-up tables will be emptied and the counters restarted. "
            "Continue ?")))
        return;
    QStringList missing;
    startProgress();
    AdsConnection.atomically([&] {
        for (int i = 0; i < int(AdsConnection.tables().size()); ++i) {
            auto table = openExclusive(i);
            // The name the opened table reports is the one matched against the kept set.
            if (!keptByZap(table->tableName()))
                table->emptyTable();
            table->close();
            advanceProgress();
        }
        // Each counter table found gets one appended row with every field set to 1. A counter
        // table that is not found is listed, and the others still restart.
        for (const char *name : counterTables) {
            const TableEntry *e = AdsConnection.find(QLatin1String(name));
            if (!e) {
                missing << QLatin1String(name);
                continue;
            }
            db::Table counter(e->connection, e->name);
            counter.open();
            counter.append();
            for (db::Field *f : counter.fields())
                f->setValue(1);
            counter.post();
        }
    });
    ui::dialogs().showMessage(missing.isEmpty()
            ? QStringLiteral("Files Zapped Successfully !!!!.")
            : QStringLiteral("Files Zapped !!!!.\rThese counter tables were not found and "
                             "could not restart : ")
                + missing.join(QStringLiteral(", ")));
    done(ui::mrOk);
}

void TfmReindex::bbCopyClick()
{
    startProgress();
    for (int i = 0; i < int(AdsConnection.tables().size()); ++i) {
        auto table = openExclusive(i);
        // Writes one structure file per table into the working directory, from the opened table's
        // field layout.
        writeStructureFile(AdsConnection.folder(), *table->info());
        table->close();
        advanceProgress();
    }
    ui::dialogs().showMessage(QStringLiteral("File Structures Copy completed Successfully !!!!."));
    done(ui::mrOk);
}

bool TfmReindex::itemsRefused(const QString &problem)
{
    // An empty problem text means the check found nothing to refuse.
    if (problem.isEmpty())
        return false;
    ui::dialogs().showMessage(problem);
    return true;
}

void TfmReindex::BitBtn6Click()
{
    // checkLost returns either the reason the Lost rows cannot be appended or an empty text;
    // nothing is written when the text is not empty.
    if (itemsRefused(checkLost(AdsConnection)))
        return;
    int added = 0;
    // added is set inside the transaction and read after it to choose between the two messages.
    AdsConnection.atomically([&] { added = appendLostSerials(AdsConnection); });
    ui::dialogs().showMessage(added > 0
            ? QStringLiteral("Items Appended Successfully")
            : QStringLiteral(
                "No Items Appended: every serial number of Lost is already there !!!"));
}

void TfmReindex::BitBtn5Click()
{
    if (itemsRefused(checkLItems(AdsConnection)))
        return;
    // Recover and the stock resync both run the checkLItems check first.
    AdsConnection.atomically([&] { recoverSoldSerials(AdsConnection); });
    ui::dialogs().showMessage(QStringLiteral("Recover Procedure Completed !!!!"));
}

void TfmReindex::SpeedButton2Click()
{
    if (itemsRefused(checkLItems(AdsConnection)))
        return;
    // The resync takes today's date from the system clock.
    AdsConnection.atomically([&] { resyncStock(AdsConnection, QDate::currentDate()); });
    ui::dialogs().showMessage(QStringLiteral("Resync Procedure Completed !!!!"));
}

void TfmReindex::SpeedButton1Click()
{
    if (!ui::dialogs().confirmDestructive(QStringLiteral(
            "The ledger rebuild APPENDS rows made from the cash book, sales and purchases to the "
            "general ledger; it does not empty it first, so running it again doubles every row. "
            "Continue ?")))
        return;
    LedgerRebuilt rebuilt;
    // rebuilt is assigned inside the transaction; when rebuildLedger throws, neither the
    // assignment nor the message below happens.
    AdsConnection.atomically([&] { rebuilt = rebuildLedger(AdsConnection); });
    QString done = QStringLiteral("FINISHED Processing !!!");
    // The count of cash-book lines left out comes first, then each line on its own line.
    if (!rebuilt.leftOut.isEmpty())
        done += QStringLiteral("\r%1 cash-book rows were left out :\r").arg(rebuilt.leftOut.size())
            + rebuilt.leftOut.join(QStringLiteral("\r"));
    ui::dialogs().showMessage(done);
    this->done(ui::mrOk);
}

void TfmReindex::BitBtn3Click()
{
    // When no table editor has been created, the button does nothing.
    if (fmEditTable)
        ui::dialogs().showModal(*fmEditTable);
}

} // namespace fix
