#pragma once

#include "backoffice/ShiftExchange.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"

#include <QDialog>

class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
namespace ui {
class DbGrid;
}

// "Branch Update Module": a branch (any till but "Z") uploads a shift's sales into the shift
// exchange pair and copies it to "ShiftFiles" and, on request, to the removable-media folder;
// the head office (till "Z") downloads such a pair and posts its documents as its own sales.
//
// Invariants: nothing is written or copied before the warehouse and shift are checked; every
// copy is checked and a failed one is reported, never followed by the upload's success
// message; the download reads the pair from the folder it found it in, is one transaction, and
// imports a document once however often it runs, each as a posting of its own.
class TfmEdTrans : public QDialog
{
public:
    explicit TfmEdTrans(QWidget *parent = nullptr);
    ~TfmEdTrans() override;

    QLineEdit *txtShiftno, *txtWhouse, *txtPath;
    QStackedWidget *gridPanel;
    ui::DbGrid *dbUpload, *dbDownload;
    QPushButton *bbUpload, *bbDownload, *bbPreview, *bbClose;
    QProgressBar *pbDownload; // the documents posted so far, shown while a download runs

    db::Query Query3; // the branch's shift lines with their documents' header fields
    db::DataSource dsQuery3;

    void FormActivate();
    void sb1Click();
    void txtShiftnoExit();
    void txtWhouseExit();
    void bbUploadClick();
    void bbDownloadClick();
    void bbCloseClick();

    bool headOffice() const;
    // The pair the head office reads: the branch's named files when the folder has them, else
    // Tr_Sales and Tr_Items of the folder.
    QString salesPath() const { return m_salesPath; }
    QString itemsPath() const { return m_itemsPath; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    // The typed inputs, checked; a refusal is shown and gives false.
    bool inputsGiven();
    bool copyOrReport(const QString &source, const QString &destination);
    QString m_salesPath, m_itemsPath;
    exchange::ShiftKey m_key;
};

extern TfmEdTrans *fmEdTrans;
