#pragma once

// The "Pastel Link" command of the manager reports: the documents of one shift as the three
// comma-separated batch files of the outside accounting package, "PLSales", "PLPurchases" and
// "PLCashbook" followed by the shift number. Each file is offered in the save dialog in turn; a
// cancelled dialog skips that file only. A file with no rows is not written and its "Not
// Created" message is shown; a written file ends with its "Created Successfully" message. When
// the inner joins leave lines or receipts of the shift out, that message says how many.
//
// Every tills' documents of the shift go out: neither the user's level nor the station's till
// narrows them. A shift text that is no whole number raises the conversion error before anything
// is offered; a query or file failure raises its error and ends the export there. The export
// only reads the station's shift, never changes it.

#include <QString>

class QFileDialog;

// What the manager reports' selector gives the command: its mode and its first edit's text.
struct ShiftSelection
{
    bool byDate = false;
    QString fromText; // the shift number in shift mode
};

class TPastelExport
{
public:
    TPastelExport();
    ~TPastelExport();
    TPastelExport(const TPastelExport &) = delete;
    TPastelExport &operator=(const TPastelExport &) = delete;

    // The save dialog: default extension "csv", filter "Pastel Export Format (*.csv)"; an
    // existing file of the chosen name is replaced. Made when first asked for.
    QFileDialog &SaveDialog();

    // The export. An empty selector text is filled with the current shift first; the shift is
    // the typed number in shift mode, the current shift in date mode.
    void bbPastelClick(ShiftSelection &selector);
    // The "Pastel Link" button: the export of the manager reports' selector while the main
    // window shows it (the shift it fills in goes back to the selector), else of the current
    // shift.
    void bbPastelClick();

private:
    // Offers the file name; the chosen path, or empty when the dialog was cancelled.
    QString chooseFile(const QString &name);

    QFileDialog *m_saveDialog = nullptr;
};

extern TPastelExport *PastelExport;
