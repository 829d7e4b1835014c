#pragma once

// "Re-print Selected Document" (TfmEdDocuments): previews or prints again one stock document
// (transfer, goods received note, goods received advice or issue) by its type and number,
// through the printed stock document note. The Back Office page's "Document Reprint" opens it
// behind the supervisor password.
//
// Invariants: it only reads. The warehouse captions come from the document's first line; the
// receiver is the document's own employee, so nothing of an earlier print carries over. A
// number not on file says so and shows nothing.

#include "platform/ui/RadioGroup.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

class TfmEdDocuments : public QDialog
{
public:
    explicit TfmEdDocuments(QWidget *parent = nullptr);

    ui::RadioGroup rgDoc; // "TRN", "GRN", "GRA", "ISS"
    QLineEdit *txtNumber;
    QPushButton *bbPreview, *bbPrint;

    // Each opening starts again at "TRN" with an empty number.
    void FormActivate();
    void bbPreviewClick();
    void bbPrintClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Prepares the note for the chosen document and shows or prints it.
    void reprint(bool print);
};

extern TfmEdDocuments *fmEdDocuments;
