#pragma once

#include <QDialog>

#include <array>

class QPushButton;
namespace ui {
class DbEdit;
class DbNavigator;
} // namespace ui

// "Edit Receipt Message": the four lines MSG1 to MSG4 of the company row, printed centred at
// the foot of till receipts. OK saves them, Close drops what was typed.
class TfmEdMessage : public QDialog
{
    Q_OBJECT

public:
    explicit TfmEdMessage(QWidget *parent = nullptr);

    std::array<ui::DbEdit *, 4> Lines {}; // "Line 1" to "Line 4"
    ui::DbNavigator *Navigator; // Refresh only
    QPushButton *OKBtn;
    QPushButton *CloseBtn;

    void OKBtnClick();
    void CloseBtnClick();
    void reject() override;
};

extern TfmEdMessage *fmEdMessage;
