/*
 * Builds the VAT dialog with five edits bound to the company row's VATA to VATE fields, and puts
 * that row into edit each time the dialog is shown. Save checks each rate, then inside
 * SaveTogether posts the company row and copies each rate onto the VAT rate row with the same
 * letter. The done override cancels the company edit whenever the dialog closes without mrOk, so
 * it depends on FormActivate having opened that edit.
 */
#include "backoffice/EdVat.h"

#include "backoffice/EntryForm.h"
#include "data/Data.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLink.h"
#include "platform/ui/Dialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfmEdVat *fmEdVat = nullptr;

TfmEdVat::TfmEdVat(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmEdVat"));
    setWindowTitle(QStringLiteral("VAT File Maintenance"));
    auto *form = new QFormLayout;
    for (int i = 0; i < 5; ++i) {
        // The letter comes from adding i to 'A': for i = 2 it gives 'C', and that edit is bound to
        // field "VATC" with the caption "VAT CODE C".
        const QChar letter(u'A' + i);
        Rates[size_t(i)] = entry::addEdit(form, QStringLiteral("VAT CODE ") + letter,
            &dmRivex->dsSystemId, QStringLiteral("VAT") + letter);
    }
    bbSave = new QPushButton(QStringLiteral("&Save"), this);
    bbSave->setObjectName(QStringLiteral("bbSave"));
    bbCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    bbCancel->setObjectName(QStringLiteral("bbCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bbSave);
    buttons->addWidget(bbCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(
        bbSave, &QPushButton::clicked, this, [this] { ui::handled([this] { bbSaveClick(); }); });
    connect(bbCancel, &QPushButton::clicked, this,
        [this] { ui::handled([this] { bbCancelClick(); }); });
}

void TfmEdVat::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui::handled([this] { FormActivate(); });
}

void TfmEdVat::FormActivate()
{
    // Opening the edit on every show lets the bound edits take typing without a separate Edit
    // button.
    dmRivex->taSystemId.edit();
}

void TfmEdVat::bbSaveClick()
{
    if (!ui::updateFocusedControl())
        return;
    TdmRivex &dm = *dmRivex;
    db::Table &company = dm.taSystemId;
    // A rate is a percentage of the price: below 0 or above 100 it is refused, and nothing is
    // saved.
    for (int i = 0; i < 5; ++i) {
        const QChar letter(u'A' + i);
        // The rates are checked from A to E and the first bad one stops the save. For example,
        // 17.5 passes, while 150 or -1 shows the message, moves focus to that edit and returns
        // before anything is written.
        const double rate = company.fieldByName(QStringLiteral("VAT") + letter)->asFloat();
        if (rate >= 0 && rate <= 100)
            continue;
        ui::dialogs().showMessage(
            QStringLiteral("The VAT rate of code %1 must be from 0 to 100 %.").arg(letter));
        Rates[size_t(i)]->setFocus();
        return;
    }
    db::Table &vat = dm.taVatRates;
    SaveTogether(
        dm.dbRivex,
        [&] {
            company.edit();
            company.post();
            for (int i = 0; i < 5; ++i) {
                const QChar letter(u'A' + i);
                // A code row is found by its single letter, such as "B"; a letter with no row is
                // skipped.
                if (!vat.locate(QStringLiteral("Code"), {QString(letter)}))
                    continue;
                vat.edit();
                vat.fieldByName(u"Rate")->setValue(
                    company.fieldByName(QStringLiteral("VAT") + letter)->asFloat());
                vat.post();
            }
        },
        [&] {
            if (vat.state() != db::DataSetState::Browse)
                vat.cancel();
            vat.refresh();
            // The company table is refreshed only when it is back in browse, so a row still left
            // in edit keeps the rates that were typed.
            if (company.state() == db::DataSetState::Browse)
                company.refresh();
        });
    // Calls the base class directly, which skips the override's cancel step.
    QDialog::done(ui::mrOk);
}

void TfmEdVat::bbCancelClick()
{
    done(ui::mrCancel);
}

void TfmEdVat::done(int result)
{
    // Rates typed and not saved are dropped with the window.
    db::Table &company = dmRivex->taSystemId;
    // Any result other than mrOk, including Cancel and Escape, drops an open edit. The active()
    // check keeps a closed table from being touched.
    if (result != ui::mrOk && company.active() && company.state() != db::DataSetState::Browse)
        company.cancel();
    QDialog::done(result);
}
