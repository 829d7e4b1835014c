#pragma once

#include "platform/db/DataSource.h"

#include <QDialog>
#include <optional>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
namespace ui {
class DbEdit;
}

// Serial-number capture ("Serial Number Tracking") for a line of a serialised product. The user
// types the first number; the window takes as many consecutive numbers as the line's quantity,
// checks them against the units in RvBatch and against the numbers other open documents have
// captured (RvSerialno), and writes one RvSerialno row per number for this till.
//
// The caller sets gSerialFrom and gSerialTo to 0 while its document is the one entered, binds
// ActiveSource to its line table standing on the line (fields Prod_Code, Whouse, Quantity and,
// when it has one, AskQty) and shows the window modally. OK: the range gSerialFrom..gSerialTo
// passed the checks and its rows are in RvSerialno. Cancel: no row of this capture is left.
//
// Invariants: a range is checked and written in one transaction, so two tills cannot capture
// the same unit and a failed write leaves no row; a refusal writes nothing; the rows of a range
// undone (Cancel, Close) are removed, and only those.
class TfmEdSerialno : public QDialog
{
    Q_OBJECT

public:
    explicit TfmEdSerialno(QWidget *parent = nullptr);
    ~TfmEdSerialno() override;

    db::DataSource ActiveSource; // the caller's line table
    // Binds ActiveSource to the data set of the caller's data source; nullptr unbinds.
    void setActiveSource(db::DataSource *source)
    {
        ActiveSource.setDataSet(source ? source->dataSet() : nullptr);
    }
    ui::DbEdit *DBEdit1; // "Product Code"
    ui::DbEdit *DBEdit2; // "Product"
    ui::DbEdit *DBEdit3; // "Quantity"
    QGroupBox *gbSer1; // "Serial Number Range"
    QLineEdit *txtFrom; // the first serial number
    QLineEdit *txtTo; // disabled; the end of the range shows in the grid
    QPushButton *bbInsert; // takes the range
    QPushButton *bbManual; // "&Cancel" (Escape): undoes the range, the window stays open
    QTableWidget *RangeSerial; // row 0: titles; row 1: the range taken
    QPushButton *bbSave; // closes with OK
    QPushButton *bbClose; // undoes the range and closes with Cancel

    void FormActivate();
    // Digits and backspace are taken, Enter presses Insert; anything else becomes 0 (discarded).
    void txtFromKeyPress(QChar &key);
    void txtToKeyPress(QChar &key);
    void bbInsertClick();
    void bbManualClick();
    void bbCloseClick();
    void FormCloseQuery();
    // F6 opens the serial-number query.
    void FormKeyDown(int key);

    // Escape presses "&Cancel": the window stays open.
    void reject() override;
    // Every close runs FormCloseQuery; a close other than OK undoes the range taken.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The rows one Insert wrote: this till's numbers first..last of a product in a warehouse.
    struct Capture
    {
        QString prodCode, whouse, tillNo;
        qint64 first = 0, last = 0;
    };
    void undoCapture();
    void clearRangeRow();
    bool takeRange(qint64 first, qint64 last, qint64 quantity, const QString &prodCode,
        const QString &whouse);

    std::optional<Capture> m_capture;
};

extern TfmEdSerialno *fmEdSerialno;
