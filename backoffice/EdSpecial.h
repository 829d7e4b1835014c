#pragma once

#include "platform/db/Query.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Upload/Download Data": copies a warehouse's stock documents and products into the diskette
// set for a branch (Tbatch, TItems, TOrders, TStocks), or the branch's unbooked sales lines
// into RvBatchmove for the head office, and puts the files on the removable-media folder. No
// command shows it.
//
// Invariants: each table of a copy is emptied and refilled in one transaction; the files are
// copied in-process and each copy is checked, and a failed or missing copy is reported as one.
class TfmSpecialdlg : public QDialog
{
public:
    explicit TfmSpecialdlg(QWidget *parent = nullptr);
    ~TfmSpecialdlg() override;

    QGroupBox *gbtoBranch, *gbtoHeadoffice, *gbfromHeadoffice, *gbfromBranch;
    QComboBox *cbto, *cbfrom;
    QPushButton *bbCopytoBranch, *bbcopytoHO, *bbBranch, *bbDownload, *bbClose;
    QLabel *lblShiftno;
    QLineEdit *txtShiftno;

    db::Query Query1;

    void gbtoBranchEnter();
    void gbfromBranchEnter();
    void cbtoExit();
    void cbfromExit();
    void bbCopytoBranchClick();
    void bbcopytoHOClick();
    void bbDownloadClick();

    QString destination() const { return m_destination; }
    QString source() const { return m_source; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Empties the data directory's table file and fills it with the rows of Query1 by field
    // name, showing the notices; false when the query has no rows.
    bool copyQuery(const QString &table);
    // Copies the data directory's files to the removable-media folder, each checked.
    bool copyToDisk(const QStringList &files);
    // The end of a copy: its notice and message, then its files onto the disk, checked.
    void finishCopy(const QString &done, const QStringList &files);
    QString warehouseCode(const QString &description) const;

    QString m_destination, m_source;
};

extern TfmSpecialdlg *fmSpecialdlg;
