/*
 * Shows a debtor's open items in a grid over Query1, with type, number, date and a balance column.
 * The balance is computed for each row by Balance(), not read from a field. A nested Target lets
 * the receipt launchers reach the dialog, handing them Query1 as the open items. Both Close and a
 * double-click on a row accept the dialog.
 */
#include "backoffice/QSales.h"

#include "backoffice/AccountFields.h"
#include "backoffice/DialogTarget.h"
#include "data/Codes.h"
#include "data/Data.h"
#include "platform/ui/DbGrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfmQSales *fmQSales = nullptr;

// The receipt launchers' target: the open items offered.
class TfmQSales::Target : public DialogTarget<OpenItemsTarget>
{
public:
    explicit Target(TfmQSales &w)
        : DialogTarget(w)
        , w(w)
    { }
    db::Query &openItems() override { return w.Query1; }

private:
    TfmQSales &w;
};

LaunchTarget &TfmQSales::target()
{
    return *m_target;
}

// Defined here, where Target is a complete type, so the unique_ptr that holds it can delete it.
TfmQSales::~TfmQSales() = default;

TfmQSales::TfmQSales(QWidget *parent)
    : QDialog(parent)
    , Query1(&dmRivex->dbRivex)
    , dsQuery1(&Query1)
    , m_target(std::make_unique<Target>(*this))
{
    setObjectName(QStringLiteral("fmQSales"));
    setWindowTitle(QStringLiteral("Debtors Open Items"));
    Query1.name = QStringLiteral("Query1");
    auto *layout = new QVBoxLayout(this);
    dbItems = new ui::DbGrid(this);
    dbItems->setDataSource(&dsQuery1);
    dbItems->setColumns({{QStringLiteral("TRANSTYPE"), QStringLiteral("Type")},
        {QStringLiteral("TRANSNO"), QStringLiteral("Number")},
        {QStringLiteral("TRANSDATE"), QStringLiteral("Date")},
        {QStringLiteral("TRANSNET"), QStringLiteral("Balance"), 0, true,
            [this](const db::Field &) { return AmountText(Balance()); }}});
    layout->addWidget(dbItems, 1);
    auto *buttons = new QHBoxLayout;
    bbClose = new QPushButton(QStringLiteral("&Close"), this);
    bbClose->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(bbClose);
    layout->addLayout(buttons);
    connect(bbClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(dbItems, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
}

// Returns 0 when the query is closed or has no row. Cash items count their whole net as the
// balance. Other items subtract the amount paid: with a net of 100 and 30 paid, the balance is 70.
double TfmQSales::Balance() const
{
    if (!Query1.active() || !Query1.hasRecord())
        return 0;
    const double net = Query1.fieldByName(u"TRANSNET")->asFloat();
    if (Query1.fieldByName(u"PAYTYPE")->asInteger() == PayType::Cash)
        return net;
    return net - Query1.fieldByName(u"AMOUNTPAID")->asFloat();
}
