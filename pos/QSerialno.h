#pragma once

#include "platform/db/Query.h"

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;

// The serial-number query ("Query Serial Numbers"): looks up one serial number in RvBatch and
// shows the unit's warehouse, status and product. The caller shows it modally; it hands nothing
// back and changes no table, and no shared table's filter or position.
class TfmQSerialno : public QDialog
{
    Q_OBJECT

public:
    explicit TfmQSerialno(QWidget *parent = nullptr);
    ~TfmQSerialno() override;

    QLineEdit *txtSerialno; // "Serial No. "
    QToolButton *sbSearch;
    QGroupBox *GroupBox1; // "Search Results"
    QLineEdit *txtWhouse; // "Warehouse"
    QLineEdit *txtStatus; // "Status": "Sold" or "Available"
    QLineEdit *txtItem; // "Product"
    QLineEdit *txtSupplier; // "Supplier": always empty
    QPushButton *bbClose;

    // The units with the number :mserialno, in RvBatch.
    db::Query Query1;

    void FormActivate();
    // Digits and backspace are taken, Enter searches; anything else becomes 0 (discarded).
    void txtSerialnoKeyPress(QChar &key);
    void sbSearchClick();

    void reject() override; // Escape closes with Cancel

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

extern TfmQSerialno *fmQSerialno;
