/*
 * Builds the bank entry window on dsBanks: bound edits for the code, name, branch, address, town
 * and account number, and lookups for the currency and the ledger account. Save first checks that
 * the bank's ledger account exists in the chart. It then posts the bank and stamps that account
 * with BSCCODE "B" inside SaveTogether, passing a second function that cancels a pending account
 * edit and refreshes both tables.
 */
#include "backoffice/EdBank.h"

#include "data/Data.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLink.h"
#include "platform/ui/DbLookupComboBox.h"
#include "platform/ui/DbNavigator.h"

#include <QFormLayout>

TfmEdBank *fmEdBank = nullptr;

TfmEdBank::TfmEdBank(QWidget *parent)
    : TEntryForm(parent)
{
    setObjectName(QStringLiteral("fmEdBank"));
    setWindowTitle(QStringLiteral("Add/Edit Bank"));
    TdmRivex &dm = *dmRivex;
    db::DataSource *s = &dm.dsBanks;
    auto *form = new QFormLayout(Body);
    dbCode = entry::addEdit(form, QStringLiteral("Code"), s, QStringLiteral("CODE"), true);
    // Label and field pairs; the empty label puts the second address line under the first.
    const std::pair<const char *, const char *> rows[]
        = {{"Bank", "BANK"}, {"Branch", "BRANCH"}, {"Address", "ADDRESS1"}, {"", "ADDRESS2"},
            {"Town", "TOWN"}, {"Bank Account No.", "ACCOUNTNO"}};
    for (const auto &[label, field] : rows)
        entry::addEdit(form, QLatin1String(label), s, QLatin1String(field), true);
    dbCurrency = entry::addLookup(form, QStringLiteral("Currency"), s, QStringLiteral("TCURRENCY"),
        &dm.dsCurrency, QStringLiteral("CODE"), QStringLiteral("CURRENCY"));
    dbNacc = entry::addLookup(form, QStringLiteral("G/L Account"), s, QStringLiteral("NACC"),
        &dm.dsAccCharts, QStringLiteral("ACCOUNTNO"), QStringLiteral("ACCOUNT;ACCOUNTNO"));
    setCodeControl(dbCode);
    setActiveSource(s);
}

void TfmEdBank::bbSaveClick()
{
    // Nothing is saved outside editing or when updateFocusedControl returns false.
    if (!Editing() || !ui::updateFocusedControl())
        return;
    TdmRivex &dm = *dmRivex;
    db::Table &banks = dm.taBanks;
    db::Table &accounts = dm.taAccCharts;
    const QString account = banks.fieldByName(u"NACC")->asString();
    // Only a bank whose ledger account is in the chart is saved.
    if (account.trimmed().isEmpty() || !accounts.locate(QStringLiteral("ACCOUNTNO"), {account}))
        return;
    FocusCodeOnFile();
    SaveTogether(
        dm.dbRivex,
        [&] {
            banks.post();
            // The edit works on the row that locate moved the cursor to, which is the bank's own
            // account.
            accounts.edit();
            accounts.fieldByName(u"BSCCODE")->setValue(QStringLiteral("B"));
            accounts.post();
        },
        [&] {
            // Only an account left in edit is cancelled, and the bank is refreshed only once it is
            // no longer pending.
            if (accounts.state() != db::DataSetState::Browse)
                accounts.cancel();
            accounts.refresh();
            if (banks.state() == db::DataSetState::Browse)
                banks.refresh();
        });
}
