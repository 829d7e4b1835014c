#pragma once

#include "backoffice/EnteredDocument.h"
#include "backoffice/LaunchTarget.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"

#include <QDialog>

#include <memory>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
namespace pos {
class QuickGroups;
}
namespace ui {
class DbGrid;
}

// The stock documents of the back office, one touch-screen layout for three kinds: a transfer
// ("TRN") from one warehouse to another, an internal issue ("ISS") out of one warehouse and a
// goods received advice ("GRA") into one. The launcher hands it the document and sets the
// captions. While products are entered the document is a header in RvLocal being inserted with
// its working lines in RvOrders; Save asks the data module to post it (PostStockNote: the
// posted lines, stock rows and serial units, data/TransferPosting.cpp). A transfer may then be
// written to its exchange file; F9 reads such a file into the document being entered (both in
// TransferExchange).
//
// Invariants: a save is one transaction and its messages come after the commit; a failed save
// leaves the working lines as they were; a transfer is saved only with both its warehouses.
class TfmEdStockTransfer : public QDialog, public StockDocumentTarget
{
    Q_OBJECT

public:
    explicit TfmEdStockTransfer(QWidget *parent = nullptr);
    ~TfmEdStockTransfer() override;

    db::DataSource dsItems; // the working lines (taOrders)

    ui::DbGrid *dbItems;
    QLineEdit *txtItem; // "Stock Code/BarCode", upper case
    QFrame *ClearPanel;
    QPushButton *sbDelete1, *sbDeleteAll, *sbContinue;
    QPushButton *bb1, *bb2, *bb3, *bb4, *bbPrior, *bbNext;
    QLabel *Label2; // "From Warehouse" ("In Warehouse" for an advice)
    QComboBox *cbFrom;
    QLabel *Label3; // "To Warehouse"
    QComboBox *cbTo;
    QLabel *Last; // "Transfer No :"
    QLineEdit *txtLast, *txtSubTotal;
    QPushButton *bbSave, *bbCancel, *bbClose;
    QProgressBar *pbImport; // the lines of a received file written so far, shown while F9 runs

    QString FromWarehouse, ToWarehouse; // codes
    QString GroupCodes[4];

    void FormActivate();
    void StartLocalDocument();
    void txtItemEnter();
    void txtItemKeyPress(); // Enter: adds a line for the product typed
    void QuickGroupClick(int button); // bb1Click .. bb4Click, 1 to 4
    void bbPriorClick();
    void bbNextClick();
    void cbFromExit();
    void cbToEnter();
    void cbToExit();
    void dbItemsDblClick();
    void sbDelete1Click();
    void sbDeleteAllClick();
    void sbContinueClick();
    void bbSaveClick();
    void bbCancelClick();
    void bbCloseClick();
    void FormKeyDown(int key);
    void FormCloseQuery();
    void leaveDocument();

    // Index of a warehouse description among cbFrom's items (the item count when absent).
    int FindFromWarehouse(const QString &description) const;
    void SelectFromWarehouse(int index);

    // StockDocumentTarget
    // The document the launcher opened the window for.
    const PostingDocument &document() const { return *m_document; }
    void setDocument(const PostingDocument &document) override { m_document.set(document); }
    void setCaption(const QString &text) override { setWindowTitle(text); }
    void setNumberLabel(const QString &text) override; // Last
    void setWarehouseLabel(const QString &text) override; // Label2
    void showDestination(bool shown) override; // Label3 and cbTo
    int show() override;

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool transfer() const;
    void showSubTotal();
    void removeLine();

    EnteredDocument m_document;
    std::optional<db::ViewKept> m_headerView; // the headers' view found when shown
    std::unique_ptr<pos::QuickGroups> m_groups;
    QString m_employee; // the receiving employee's name of the last transfer
};

extern TfmEdStockTransfer *fmEdStockTransfer;
