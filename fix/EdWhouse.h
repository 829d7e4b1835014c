#pragma once

#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace fix {

// The warehouse purge "Purge Data From Warehouse". No command shows it; it is created at
// start-up in its place in the order, and its connection on the alias "Rivex" connects then,
// so the utility does not start where the alias is not defined. "&Purge" asks first, then zeroes
// the warehouse's stock quantities and total cost and removes its item, order, serial-number and
// removed-line rows, in one transaction: every table is purged, or none.
class TfmEdWhouse : public QDialog
{
public:
    explicit TfmEdWhouse(QWidget *parent = nullptr);
    ~TfmEdWhouse() override;

    db::Connection CnQuery1; // alias "Rivex"
    db::Query Query1 {&CnQuery1}; // the warehouses by description
    db::DataSource dsQuery {&Query1};

    QLabel *Label1; // "Warehouse"
    QLineEdit *txtCode; // upper case
    QLineEdit *txtWhouse; // the warehouse's name
    QLabel *Label2; // "Till No"
    QLineEdit *txtTillno; // not used
    QPushButton *bbUpdate; // "&Purge"
    QPushButton *bbClose; // "Close"

    void FormActivate();
    void FormCloseQuery();
    void txtCodeChange();
    void bbUpdateClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
};

extern TfmEdWhouse *fmEdWhouse;

} // namespace fix
