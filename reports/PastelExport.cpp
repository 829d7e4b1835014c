/*
 * Runs the shift export. The parameterless bbPastelClick reads the selector while it is shown; the
 * other overload fixes the shift and offers the three files in turn through one save dialog, made
 * on first use. For sales and purchases, gExportPurchases picks which documents fmPastelRpt reads
 * before OpenShift, while the cashbook uses fmPastelRpt2. finish writes a file only when it has
 * lines, and adds the count of lines the queries left out.
 */
#include "reports/PastelExport.h"

#include "data/Data.h"
#include "data/PostingHelpers.h"
#include "data/VarGlobal.h"
#include "platform/ui/Application.h"
#include "pos/ReportSelector.h"
#include "reports/RptPastel.h"
#include "reports/RptPastel2.h"

#include <QFileDialog>
#include <QLineEdit>

TPastelExport *PastelExport = nullptr;

namespace {

// The words of one file: its name, its messages' first word and what its left-out note says.
struct FileWords
{
    // Plain Latin-1 literals; leftOut takes the left-out count as %1.
    const char *name, *title, *leftOut;
};
const FileWords sales {"PLSales", "Sales",
    "%1 line(s) of the shift were left out: their cashier, product, group, sub-group, warehouse "
    "or customer is not on file."};
const FileWords purchases {"PLPurchases", "Purchases",
    "%1 line(s) of the shift were left out: their cashier, product, group, sub-group, warehouse "
    "or supplier is not on file."};
const FileWords cashbook {"PLCashbook", "Cashbook",
    "%1 receipt(s) of the shift were left out: their customer is not on file."};

// Writes the file when there is a line to write, and says how it went.
void finish(
    const FileWords &words, const QString &path, const std::vector<PastelLine> &lines, int leftOut)
{
    QString text = QLatin1String(words.title);
    if (lines.empty()) {
        text += QLatin1String(" File Not Created!! No Records Found !!");
    } else {
        WritePastelFile(path, lines);
        text += QLatin1String(" File Created Successfully !!");
    }
    // The left-out note is added whether or not the file was written: no lines and 3 left out
    // shows both messages.
    if (leftOut > 0)
        text += u'\n' + QString::fromLatin1(words.leftOut).arg(leftOut);
    ui::dialogs().showMessage(text);
}

} // namespace

TPastelExport::TPastelExport() = default;

TPastelExport::~TPastelExport()
{
    delete m_saveDialog;
}

// A file dialog costs more to make than the rest of the export: it is made when first used.
QFileDialog &TPastelExport::SaveDialog()
{
    if (!m_saveDialog) {
        m_saveDialog = new QFileDialog;
        m_saveDialog->setOption(QFileDialog::DontUseNativeDialog);
        m_saveDialog->setOption(QFileDialog::DontConfirmOverwrite);
        m_saveDialog->setAcceptMode(QFileDialog::AcceptSave);
        m_saveDialog->setDefaultSuffix(QStringLiteral("csv"));
        m_saveDialog->setNameFilter(QStringLiteral("Pastel Export Format (*.csv)"));
    }
    return *m_saveDialog;
}

QString TPastelExport::chooseFile(const QString &name)
{
    QFileDialog &dialog = SaveDialog();
    // The suggested name is the file word plus the shift, for example PLSales42 for shift 42; the
    // dialog adds csv when no suffix is typed.
    dialog.selectFile(name);
    if (ui::dialogs().showModal(dialog) != QDialog::Accepted)
        return {};
    // value(0) gives an empty string when no file came back, which the callers treat as a cancel.
    return dialog.selectedFiles().value(0);
}

void TPastelExport::bbPastelClick(ShiftSelection &selector)
{
    Q_ASSERT(fmPastelRpt && fmPastelRpt2);
    const qint32 current = dmRivex->Station.shiftNo;
    if (selector.fromText.isEmpty())
        selector.fromText = QString::number(current);
    // In date mode the typed text is ignored and the current shift is used; in shift mode a
    // non-numeric text raises before any dialog opens.
    const qint32 shift = selector.byDate ? current : posting::wholeNumber(selector.fromText);
    const QString number = QString::number(shift);

    for (const FileWords *words : {&sales, &purchases}) {
        // Set before the dialog and the query so OpenShift reads the right kind of document; after
        // the loop it is left at 1.
        gExportPurchases = words == &purchases ? 1 : 0;
        const QString path = chooseFile(QLatin1String(words->name) + number);
        // A cancelled dialog skips only this file, and the loop goes on to the next.
        if (path.isEmpty())
            continue;
        fmPastelRpt->OpenShift(shift);
        finish(*words, path, fmPastelRpt->Lines(), fmPastelRpt->LeftOut(shift));
    }
    const QString path = chooseFile(QLatin1String(cashbook.name) + number);
    // Cancelling the cashbook file ends the export there.
    if (path.isEmpty())
        return;
    fmPastelRpt2->OpenShift(shift);
    finish(cashbook, path, fmPastelRpt2->Lines(), fmPastelRpt2->LeftOut(shift));
}

void TPastelExport::bbPastelClick()
{
    ShiftSelection selector;
    // Without a shown selector, the defaults stand: byDate is false and the text is empty, so the
    // current shift is exported.
    const bool shown = ReportSelector && ReportSelector->Shown();
    if (shown) {
        selector.byDate = ReportSelector->ItemIndex() == 1;
        selector.fromText = ReportSelector->txtFromDate->text();
    }
    bbPastelClick(selector);
    // Writes the shift text back to the selector, filled with the current shift when it was empty.
    if (shown)
        ReportSelector->txtFromDate->setText(selector.fromText);
}
