/*
 * Compares a product's pricing before and after a cost change and can write a new markup and price
 * into the current taStocks row. Each time the window is shown, FormActivate fills the boxes from
 * that row and from gOldCostPrice. The "old" markup, margin and price boxes read the same fields
 * as the "new" ones, so the two columns differ only in the cost: the old cost comes from
 * gOldCostPrice and the new one from CURR_COST. Save stays disabled until Change Sale Price is
 * picked. It then writes MARKUP and UNIT_PRICE into the row, without posting.
 */
#include "backoffice/EdPriceChange.h"

#include "backoffice/ProductBatch.h"
#include "data/Data.h"
#include "data/VarGlobal.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

TfmEdPriceChange *fmEdPriceChange = nullptr;

namespace {

// A number as the general format writes it.
QString general(double v)
{
    // Fifteen significant digits with trailing zeros dropped, so 12.5 shows as "12.5" and 0.1 +
    // 0.2 shows as "0.3".
    return QString::number(v, 'g', 15);
}

double stockValue(QStringView field)
{
    // Reads whichever row taStocks is on; the caller must have it positioned on the product.
    return dmRivex->taStocks.fieldByName(field)->asFloat();
}

} // namespace

TfmEdPriceChange::TfmEdPriceChange(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmEdPriceChange"));
    setWindowTitle(QStringLiteral("Price Update Notification"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    const auto box = [&](const char *name, const char *label, bool readOnly = true) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(readOnly);
        form->addRow(QLatin1String(label), e);
        return e;
    };
    txtOldCost = box("txtOldCost", "Old Cost Price");
    txtOldMarkup = box("txtOldMarkup", "Old MarkUp");
    txtOldMargin = box("txtOldMargin", "Old Margin");
    txtOldPrice = box("txtOldPrice", "Old Sale Price");
    txtNewCost = box("txtNewCost", "New Cost Price");
    txtNewMarkup = box("txtNewMarkup", "New MarkUp");
    txtNewMargin = box("txtNewMargin", "New Margin");
    txtNewPrice = box("txtNewPrice", "New Sale Price", false);
    layout->addLayout(form);
    auto *action = new QGroupBox(this);
    action->setObjectName(QStringLiteral("rgAction"));
    auto *actionLayout = new QVBoxLayout(action);
    rbKeep = new QRadioButton(QStringLiteral("Keep Sale Price"), action);
    rbChange = new QRadioButton(QStringLiteral("Change Sale Price"), action);
    actionLayout->addWidget(rbKeep);
    actionLayout->addWidget(rbChange);
    auto *group = new QButtonGroup(this);
    group->addButton(rbKeep);
    group->addButton(rbChange);
    // Keep is the default, which is why Save starts disabled below.
    rbKeep->setChecked(true);
    layout->addWidget(action);
    auto *buttons = new QHBoxLayout;
    bbSave = ui::button(this, "bbSave", QStringLiteral("&Save"));
    bbSave->setEnabled(false);
    bbClose = ui::button(this, "bbClose", QStringLiteral("&Close"));
    buttons->addStretch(1);
    buttons->addWidget(bbSave);
    buttons->addWidget(bbClose);
    layout->addLayout(buttons);
    // A click on either choice re-evaluates Save, so it is enabled exactly while Change Sale Price
    // is picked.
    connect(group, &QButtonGroup::buttonClicked, this, [this] { rgActionClick(); });
    ui::onClick(bbSave, [this] { bbSaveClick(); });
    // Closing leaves the row exactly as it was.
    connect(bbClose, &QPushButton::clicked, this, [this] { done(ui::mrCancel); });
}

void TfmEdPriceChange::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui::handled([this] { FormActivate(); });
}

void TfmEdPriceChange::FormActivate()
{
    // Only this box differs from its "new" counterpart; the other old values are the row's current
    // fields.
    txtOldCost->setText(general(gOldCostPrice));
    txtOldMarkup->setText(general(stockValue(u"MARKUP")));
    txtOldMargin->setText(general(stockValue(u"MARGIN")));
    txtOldPrice->setText(general(stockValue(u"UNIT_PRICE")));
    txtNewCost->setText(general(stockValue(u"CURR_COST")));
    txtNewMarkup->setText(general(stockValue(u"MARKUP")));
    txtNewMargin->setText(general(stockValue(u"MARGIN")));
    txtNewPrice->setText(general(stockValue(u"UNIT_PRICE")));
}

void TfmEdPriceChange::rgActionClick()
{
    bbSave->setEnabled(rbChange->isChecked());
}

void TfmEdPriceChange::bbSaveClick()
{
    // The markup comes from the box's text, not the field. With a markup of 25 and a cost of 80,
    // the price becomes 80 + 80 × 25 / 100 = 100.
    const double markup = product::TypedNumber(txtNewMarkup->text());
    db::Table &t = dmRivex->taStocks;
    // A row already in insert or edit is written as it stands; only a browsing row is put into
    // edit.
    if (t.state() == db::DataSetState::Browse)
        t.edit();
    t.fieldByName(u"MARKUP")->setValue(markup);
    const double cost = t.fieldByName(u"CURR_COST")->asFloat();
    t.fieldByName(u"UNIT_PRICE")->setValue(cost + cost * markup / 100);
}
