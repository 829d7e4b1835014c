/*
 * Builds the "Debtor Suspend" entry form over dsSuspend, with a customer lookup on dsClients, two
 * dates, a note memo and a Suspend check box. The form's controls are unlocked only while the
 * active source is editing. Save checks that the row's customer exists, then hands SaveTogether
 * two steps: the customer's SUSPENDED flag and the suspension row are posted in the first, and the
 * clients table is reset in the second.
 */
#include "backoffice/EdSuspend.h"

#include "data/Data.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbCheckBox.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLink.h"
#include "platform/ui/DbLookupComboBox.h"
#include "platform/ui/DbMemo.h"
#include "platform/ui/DbNavigator.h"

#include <QFormLayout>
#include <QVBoxLayout>

TfmSuspend *fmSuspend = nullptr;

TfmSuspend::TfmSuspend(QWidget *parent)
    : TEntryForm(parent)
{
    setObjectName(QStringLiteral("fmSuspend"));
    setWindowTitle(QStringLiteral("Debtor Suspend"));
    TdmRivex &dm = *dmRivex;
    db::DataSource *s = &dm.dsSuspend;
    Panel1 = new QWidget(Body);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *form = new QFormLayout(Panel1);
    dbCustno = entry::addLookup(form, QStringLiteral("Customer"), s, QStringLiteral("Custno"),
        &dm.dsClients, QStringLiteral("CUSTNO"), QStringLiteral("CUSTNAME"));
    dbDateSuspended = entry::addEdit(
        form, QStringLiteral("Date Suspended"), s, QStringLiteral("DateSuspended"));
    dbDateReadmited = entry::addEdit(
        form, QStringLiteral("Date Readmitted"), s, QStringLiteral("DateReadmited"));
    dbNote = new ui::DbMemo(Panel1);
    dbNote->setObjectName(QStringLiteral("dbNote"));
    dbNote->setDataSource(s);
    dbNote->setDataField(QStringLiteral("Note"));
    form->addRow(QStringLiteral("Note"), dbNote);
    cbSuspend = entry::addCheck(form, QStringLiteral("Suspend"), s, QStringLiteral("Suspend"));
    auto *layout = new QVBoxLayout(Body);
    layout->addWidget(Panel1);
    Navigator->setVisibleButtons({ui::DbNavigator::Refresh});
    setActiveSource(s);
}

void TfmSuspend::ActiveSourceStateChange()
{
    TEntryForm::ActiveSourceStateChange();
    // Runs after the base form has handled the state change, so browsing locks every control of
    // the row and inserting or editing unlocks them.
    Panel1->setEnabled(Editing());
}

void TfmSuspend::bbSaveClick()
{
    // Pushes the focused control's pending text into its field first, so the check below sees what
    // was typed; if that push fails, nothing is saved.
    if (!Editing() || !ui::updateFocusedControl())
        return;
    TdmRivex &dm = *dmRivex;
    db::Table &clients = dm.taClients;
    db::Table &suspend = dm.taSuspend;
    const QString custno = suspend.fieldByName(u"Custno")->asString();
    // A blank or spaces-only code is refused before the lookup. A successful locate also moves the
    // clients cursor onto that customer, and the edit below relies on that cursor position.
    if (custno.trimmed().isEmpty() || !clients.locate(QStringLiteral("CUSTNO"), {custno})) {
        ui::dialogs().showMessage(QStringLiteral("Customer not Found !!!"));
        return;
    }
    SaveTogether(
        dm.dbRivex,
        [&] {
            clients.edit();
            clients.fieldByName(u"SUSPENDED")->setValue(true);
            clients.post();
            suspend.post();
        },
        [&] {
            // Returns a half-edited clients row to browse before rereading the table.
            if (clients.state() != db::DataSetState::Browse)
                clients.cancel();
            clients.refresh();
        });
}
