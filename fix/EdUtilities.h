#pragma once

#include "fix/DataFiles.h"

#include <QDialog>
#include <memory>

class QListWidget;
class QProgressBar;
class QPushButton;

namespace db {
class Table;
}

namespace fix {

// The maintenance window "Reindex DataFiles": the tables of the working directory (the data
// directory the utility is started in, or the database server's tables with the station's for
// this folder when the client configuration names a server), and the commands that re-index them,
// upgrade them from an older data directory, empty them and restart the counters, write their
// structure files, repair serial-number and stock records, rebuild the ledger, and open the table
// editor.
//
// Every table is opened exclusively while a command works on it, so a table a running Vendra
// holds stops the command with the engine's message naming it. Upgrade, Append and Zap ask
// first and run as one transaction over every database file: they change every table or none.
// The repairs and the ledger rebuild are one transaction each too; the repairs check the rows
// of their input tables before they write anything.
class TfmReindex : public QDialog
{
public:
    explicit TfmReindex(QWidget *parent = nullptr);
    ~TfmReindex() override;

    DataFiles AdsConnection; // the working directory's database files
    QListWidget *FileList; // the tables, by name
    QProgressBar *ProgressBar1;
    QPushButton *BitBtn1; // "Upgrade"
    QPushButton *bbReindex; // "&Reindex"
    QPushButton *BitBtn6; // "Lost"
    QPushButton *BitBtn3; // "Tables"
    QPushButton *bbClose; // "Close"
    QPushButton *BitBtn7; // "Test Print", disabled: the utility has no printer test
    QPushButton *BitBtn5; // "Recover"
    QPushButton *bbZap; // "Zap"
    QPushButton *BitBtn2; // "Append", not shown
    QPushButton *bbCopy; // "Copy", not shown
    QPushButton *SpeedButton2; // "Resync" of the stock, not shown
    QPushButton *SpeedButton1; // "Resync" of the ledger, not shown

    void FormCreate();
    void FileListClick();
    void bbReindexClick();
    void BitBtn1Click();
    void BitBtn2Click();
    void bbZapClick();
    void bbCopyClick();
    void BitBtn6Click();
    void BitBtn5Click();
    void SpeedButton2Click();
    void SpeedButton1Click();
    void BitBtn3Click();

private:
    void upgradeFrom(const QString &caption, bool emptyEnds);
    std::unique_ptr<db::Table> openExclusive(int entry);
    void startProgress();
    void advanceProgress();
    bool itemsRefused(const QString &problem);
};

extern TfmReindex *fmReindex;

} // namespace fix
