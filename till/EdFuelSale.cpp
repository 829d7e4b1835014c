/*
 * Reuses the payout entry window for manual fuel sales: on OK it needs a batch, a registration and
 * a numeric amount, stores the movement through storeMovement, then closes and previews the
 * voucher report for the stored number.
 */
#include "till/EdFuelSale.h"

#include "platform/ui/Application.h"
#include "till/RptPayout.h"

#include <QLineEdit>

TfmEdFuelSale *fmEdFuelSale = nullptr;

TfmEdFuelSale::TfmEdFuelSale(QWidget *parent)
    : TfmEdPayout(parent)
{
    setObjectName(QStringLiteral("fmEdFuelSale"));
    setWindowTitle(QStringLiteral("Manual Fuel Sales Entry"));
}

TfmEdFuelSale::~TfmEdFuelSale() = default;

void TfmEdFuelSale::bbOkClick()
{
    const std::optional<double> amount = numberOf(txtAmount->text());
    // Any empty field, or an amount that is not a number, closes the window as cancelled.
    if (txtBatch->text().isEmpty() || txtRegno->text().isEmpty() || txtAmount->text().isEmpty()
        || !amount) {
        done(ui::mrCancel);
        return;
    }
    gPayoutAmount = *amount;
    const std::optional<qint32> number = storeMovement(*amount);
    // Without a number the window stays open and no preview is shown.
    if (!number)
        return;
    txtRegno->clear();
    // Stored: the window closes before the preview, so nothing can store it twice.
    done(ui::mrOk);
    Q_ASSERT(fmPayoutRpt);
    fmPayoutRpt->Query1.close();
    fmPayoutRpt->Query1.setParam(QStringLiteral("mtransno"), *number);
    fmPayoutRpt->Query1.open();
    fmPayoutRpt->Copies.preview();
}
