#pragma once

#include <QDialog>

class QPushButton;
namespace ui {
class DbMemo;
} // namespace ui

// "Serial No. Entry": the serial numbers of the open stock document's working line, typed
// into its memo. No command of the system opens it.
class TPopupSerial : public QDialog
{
public:
    explicit TPopupSerial(QWidget *parent = nullptr);

    ui::DbMemo *DBMemo1; // SERIALNO of the working lines (dsOrders)
    QPushButton *OK, *Cancel;
};

extern TPopupSerial *PopupSerial;
