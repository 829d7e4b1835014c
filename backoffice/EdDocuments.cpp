/*
 * Reprints a stock document: the user picks one of four types in a radio group and types a number,
 * then Preview or Print calls reprint. reprint has the stock note window prepare its queries,
 * fills the warehouse and employee captions from those results, and then shows or prints the note.
 * The note window must already exist; otherwise an error is thrown.
 */
#include "backoffice/EdDocuments.h"

#include "data/Data.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/ui/Buttons.h"
#include "reports/RptTransfers.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

TfmEdDocuments *fmEdDocuments = nullptr;

namespace {

// The order matches the radio group, so an item index is also an index into this list.
const QStringList documentTypes {
    QStringLiteral("TRN"), QStringLiteral("GRN"), QStringLiteral("GRA"), QStringLiteral("ISS")};

// The warehouse's description; empty when the code is not on file.
QString warehouseName(const QVariant &code)
{
    db::Query q(&dmRivex->dbRivex);
    q.setSql(QStringLiteral("Select DESCRIPTION From RvWarehouse Where CODE = :mcode"));
    // The code goes in as a bound parameter rather than being pasted into the SQL.
    q.setParam(QStringLiteral("mcode"), code.toString());
    q.open();
    return q.isEmpty() ? QString() : q.fieldByName(u"DESCRIPTION")->asString();
}

QString field(const db::DataSet &ds, QStringView name)
{
    // A closed or empty set gives an empty string, so the captions come out blank instead of
    // reading a missing row.
    return ds.active() && !ds.isEmpty() ? ds.fieldByName(name)->asString() : QString();
}

} // namespace

TfmEdDocuments::TfmEdDocuments(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmEdDocuments"));
    setWindowTitle(QStringLiteral("Re-print Selected Document"));
    setMinimumWidth(320); // the caption stays readable
    auto *layout = new QVBoxLayout(this);
    rgDoc = ui::makeRadioGroup(this, "rgDoc", QStringLiteral("Selection"), documentTypes);
    layout->addWidget(rgDoc.box);
    auto *form = new QFormLayout;
    txtNumber = new QLineEdit(this);
    txtNumber->setObjectName(QStringLiteral("txtNumber"));
    form->addRow(QStringLiteral("Number"), txtNumber);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    bbPreview = ui::button(this, "bbPreview", QStringLiteral("Preview"));
    bbPrint = ui::button(this, "bbPrint", QStringLiteral("Print"));
    buttons->addWidget(bbPreview);
    buttons->addWidget(bbPrint);
    layout->addLayout(buttons);
    ui::onClick(bbPreview, [this] { bbPreviewClick(); });
    ui::onClick(bbPrint, [this] { bbPrintClick(); });
    rgDoc.setItemIndex(0);
}

void TfmEdDocuments::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui::handled([this] { FormActivate(); });
}

void TfmEdDocuments::FormActivate()
{
    txtNumber->clear();
    // Each time the dialog is shown it goes back to the first type with an empty number, ready for
    // typing.
    rgDoc.setItemIndex(0);
    txtNumber->setFocus();
}

void TfmEdDocuments::bbPreviewClick()
{
    reprint(false);
}

void TfmEdDocuments::bbPrintClick()
{
    reprint(true);
}

void TfmEdDocuments::reprint(bool print)
{
    const int index = rgDoc.itemIndex();
    // An index of -1, meaning nothing is selected, falls back to the first type, TRN.
    const QString type = documentTypes.value(index < 0 ? 0 : index);
    if (!fmRptTransfers)
        throw db::Error(QStringLiteral("The stock document note is not created"));
    TfmRptTransfers &note = *fmRptTransfers;
    // Prepare must run first, since the captions below read its Query1 and Query2.
    note.Prepare(type, txtNumber->text().trimmed());
    const db::Query &lines = note.Query2;
    note.QRLabel1->caption = warehouseName(field(lines, u"Whouse"));
    // Only a TRN fills the second warehouse from Whouse2; every other type blanks it so an earlier
    // note's name does not stay.
    note.QRLabel3->caption
        = type == QLatin1String("TRN") ? warehouseName(field(lines, u"Whouse2")) : QString();
    note.QRLabel4->caption = field(note.Query1, u"Employee");
    ShowStockNote(print);
}
