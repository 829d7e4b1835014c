#pragma once

#include <QDialog>

#include <array>

class QPushButton;
namespace ui {
class DbEdit;
} // namespace ui

// "VAT File Maintenance": the five VAT rates VATA to VATE of the company row, mirrored into the
// VAT rate rows "A" to "E" on Save (a letter without a row is skipped). Closing without Save
// drops what was typed, so a later post of the company row never writes abandoned rates.
//
// Invariant: the company row and the VAT rate rows are written together or not at all.
class TfmEdVat : public QDialog
{
    Q_OBJECT

public:
    explicit TfmEdVat(QWidget *parent = nullptr);

    std::array<ui::DbEdit *, 5> Rates {}; // "VAT CODE A" .. "VAT CODE E"
    QPushButton *bbSave;
    QPushButton *bbCancel;

    void FormActivate();
    void bbSaveClick();
    void bbCancelClick();
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
};

extern TfmEdVat *fmEdVat;
