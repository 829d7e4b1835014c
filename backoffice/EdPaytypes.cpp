/*
 * Edits the payment types through the shared dsPaytypes source. The bound editors show the current
 * row, but the code sits in a plain edit that is refilled from the row on show and on navigation.
 * Leaving the code box looks the typed code up and, if the user agrees, inserts and posts a new
 * row holding only that code. A listener on the source reruns ActiveSourceStateChange on each
 * event except field changes, so the four bound editors stay read-only while the current row's
 * code is below 6. Save puts the row into edit and posts it; Close cancels any pending edit before
 * closing.
 */
#include "backoffice/EdPaytypes.h"

#include "backoffice/EntryForm.h"
#include "data/Data.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbCheckBox.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupComboBox.h"
#include "platform/ui/DbNavigator.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Starts null; nothing in this file assigns it.
TfmEdPaytypes *fmEdPaytypes = nullptr;

namespace {

// Codes below this are the fixed payment types.
constexpr qint64 FirstOwnCode = 6;

} // namespace

TfmEdPaytypes::TfmEdPaytypes(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmEdPaytypes"));
    setWindowTitle(QStringLiteral("Pay Types Defination"));
    TdmRivex &dm = *dmRivex;
    // Every bound editor and the navigator share this source, so moving or editing in one is seen
    // by all.
    db::DataSource *s = &dm.dsPaytypes;
    auto *form = new QFormLayout;
    txtCode = new QLineEdit(this);
    txtCode->setObjectName(QStringLiteral("txtCode"));
    // Routes the code box's key presses and focus loss through eventFilter to txtCodeKeyPress and
    // txtCodeExit.
    txtCode->installEventFilter(this);
    form->addRow(QStringLiteral("Code"), txtCode);
    dbDescription
        = entry::addEdit(form, QStringLiteral("Description"), s, QStringLiteral("DESCRIPTION"));
    dbPayGroup = entry::addEdit(form, QStringLiteral("Pay Group"), s, QStringLiteral("PAYGROUP"));
    dbCustno = entry::addLookup(form, QStringLiteral("Debtors Ledger Customer Account"), s,
        QStringLiteral("CUSTNO"), &dm.dsClients, QStringLiteral("CUSTNO"),
        QStringLiteral("CUSTNAME"));
    cbDirect
        = entry::addCheck(form, QStringLiteral("Direct Banking"), s, QStringLiteral("DRCTBANK"));
    nbNavigate = new ui::DbNavigator(this);
    nbNavigate->setObjectName(QStringLiteral("nbNavigate"));
    nbNavigate->setDataSource(s);
    nbNavigate->setVisibleButtons({ui::DbNavigator::First, ui::DbNavigator::Prior,
        ui::DbNavigator::Next, ui::DbNavigator::Last});
    // Any navigator button refills the code box from the row now current, because txtCode is not
    // bound to the CODE field.
    nbNavigate->onClick = [this](ui::DbNavigator::Button) { nbNavigateClick(); };
    bbSave = new QPushButton(QStringLiteral("&Yes"), this);
    bbSave->setObjectName(QStringLiteral("bbSave"));
    bbClose = new QPushButton(QStringLiteral("&Close"), this);
    bbClose->setObjectName(QStringLiteral("bbClose"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(nbNavigate);
    buttons->addStretch(1);
    buttons->addWidget(bbSave);
    buttons->addWidget(bbClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(
        bbSave, &QPushButton::clicked, this, [this] { ui::handled([this] { bbSaveClick(); }); });
    connect(
        bbClose, &QPushButton::clicked, this, [this] { ui::handled([this] { bbCloseClick(); }); });
    // The id is kept for the destructor; a Destroyed event zeroes it so the destructor does not
    // detach from a source that is gone.
    m_listener = s->addListener([this](db::DataSource::Event e, db::Field *) {
        if (e == db::DataSource::Event::Destroyed)
            m_listener = 0;
        else if (e != db::DataSource::Event::FieldChanged)
            ActiveSourceStateChange();
    });
    // Sets the read-only state for whatever row is current when the window is built, before any
    // source event arrives.
    ActiveSourceStateChange();
}

TfmEdPaytypes::~TfmEdPaytypes()
{
    // Detaches only while the listener is still registered and the data module still exists.
    if (m_listener && dmRivex)
        dmRivex->dsPaytypes.removeListener(m_listener);
}

void TfmEdPaytypes::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TfmEdPaytypes::FormActivate()
{
    nbNavigateClick();
}

void TfmEdPaytypes::nbNavigateClick()
{
    const db::Table &t = dmRivex->taPaytypes;
    // With the table closed or empty the box is cleared rather than left showing a stale code.
    txtCode->setText(t.active() && t.hasRecord() ? t.fieldByName(u"CODE")->asString() : QString());
}

bool TfmEdPaytypes::txtCodeKeyPress(QChar key)
{
    // Digits, backspace (character 8) and any non-printable character pass; typing "A" is refused
    // with the message "A Is an Invalid Character !!!".
    if (key.isDigit() || key == QChar(8) || !key.isPrint())
        return true;
    ui::dialogs().showMessage(QString(key) + QStringLiteral(" Is an Invalid Character !!!"));
    return false;
}

void TfmEdPaytypes::txtCodeExit()
{
    bool ok = false;
    const int code = txtCode->text().toInt(&ok);
    // Text that is not a whole number, such as an empty box, or a code above 32767 ends the check
    // silently.
    if (!ok || code > 32767)
        return;
    db::Table &t = dmRivex->taPaytypes;
    // A code already on file needs nothing more.
    if (t.locate(QStringLiteral("CODE"), {code}))
        return;
    // Declining sends focus back to the code box so another code can be typed.
    if (!ui::dialogs().confirm(QStringLiteral("Pay Type Not Found !!!\r\rCreate Pay Type ?"))) {
        txtCode->setFocus();
        return;
    }
    // The new row is posted at once with only its code; its description and other fields are
    // filled in and saved afterwards.
    t.insert();
    t.fieldByName(u"CODE")->setValue(code);
    t.post();
}

void TfmEdPaytypes::ActiveSourceStateChange()
{
    const db::Table &t = dmRivex->taPaytypes;
    // Rows whose code is below FirstOwnCode (6) are locked: code 5 is read-only, code 6 editable.
    // With the table closed or empty nothing is locked.
    const bool fixed
        = t.active() && t.hasRecord() && t.fieldByName(u"CODE")->asInteger() < FirstOwnCode;
    dbDescription->setReadOnly(fixed);
    dbCustno->setReadOnly(fixed);
    dbPayGroup->setReadOnly(fixed);
    cbDirect->setReadOnly(fixed);
}

void TfmEdPaytypes::bbSaveClick()
{
    // Post is pressed only when the navigator accepts Edit.
    if (nbNavigate->click(ui::DbNavigator::Edit))
        nbNavigate->click(ui::DbNavigator::Post);
}

void TfmEdPaytypes::bbCloseClick()
{
    // What was typed and not saved is not left pending for another window to post.
    nbNavigate->click(ui::DbNavigator::Cancel);
    // Runs after the cancel, so the window closes with no edit left pending on the shared source.
    done(ui::mrCancel);
}

void TfmEdPaytypes::reject()
{
    // Escape and the window's close box take the same path as Close, so they too cancel a pending
    // edit.
    ui::handled([this] { bbCloseClick(); });
}

bool TfmEdPaytypes::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtCode) {
        if (event->type() == QEvent::KeyPress) {
            const QString text = static_cast<QKeyEvent *>(event)->text();
            // Only keys that produce exactly one character are checked; arrows and other keys with
            // empty text pass untouched.
            if (text.size() == 1) {
                bool accepted = true;
                ui::handled([&] { accepted = txtCodeKeyPress(text.at(0)); });
                // Returning true swallows the refused key, so it never reaches the edit.
                if (!accepted)
                    return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Losing focus runs the lookup, which may create a payment type.
            ui::handled([this] { txtCodeExit(); });
        }
    }
    // Accepted keys and every other event continue to the edit as usual.
    return QDialog::eventFilter(watched, event);
}
