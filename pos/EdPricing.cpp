/*
 * Builds the price mode dialog as one column of three price buttons, a read-only price field and
 * OK. Each price button goes through choose, which reads one price column of the stocks table's
 * current row into gLinePrice and shows the same value in txtPrice. Every showing runs
 * FormActivate, which picks retail, so the field holds a price before OK can be pressed. Ask shows
 * the shared instance modally and parses txtPrice only after OK.
 */
#include "pos/EdPricing.h"

#include "data/Data.h"
#include "data/VarGlobal.h"
#include "platform/db/Table.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/DbFormat.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The instance Ask shows; while it is null, Ask returns nothing without opening any window.
TfmEdPricing *fmEdPricing = nullptr;

TfmEdPricing::TfmEdPricing(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("fmEdPricing"));
    setWindowTitle(QStringLiteral("Select Price Mode"));
    bbRetail = ui::button(this, "bbRetail", QStringLiteral("R E T A I L"));
    bbWsale = ui::button(this, "bbWsale", QStringLiteral("W H O L E S A L E"));
    bbDist = ui::button(this, "bbDist", QStringLiteral("D I S T R I B U T O R"));
    txtPrice = new QLineEdit(this);
    txtPrice->setObjectName(QStringLiteral("txtPrice"));
    txtPrice->setReadOnly(true);
    bbOk = ui::button(this, "bbOk", QStringLiteral("OK"));
    auto *layout = new QVBoxLayout(this);
    for (QWidget *w : std::initializer_list<QWidget *> {bbRetail, bbWsale, bbDist, txtPrice, bbOk})
        layout->addWidget(w);
    ui::onClick(bbRetail, [this] { bbRetailClick(); });
    ui::onClick(bbWsale, [this] { bbWsaleClick(); });
    ui::onClick(bbDist, [this] { bbDistClick(); });
    // Only OK closes the dialog; the price buttons leave it open, so the user can switch modes
    // before confirming.
    connect(bbOk, &QPushButton::clicked, this, [this] { done(ui::mrOk); });
}

TfmEdPricing::~TfmEdPricing() = default;

void TfmEdPricing::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs after the base show, so the retail price is loaded on every opening and not only the
    // first.
    ui::handled([this] { FormActivate(); });
}

void TfmEdPricing::choose(const char16_t *priceField)
{
    // Reads whatever row taStocks stands on, so the caller must position it on the product first;
    // gLinePrice and the text are set together and always agree.
    gLinePrice = dmRivex->taStocks.fieldByName(priceField)->asFloat();
    // Fifteen significant digits in 'g' form keep 12.5 as "12.5" with no trailing zeros; Ask
    // parses this text back.
    txtPrice->setText(QString::number(gLinePrice, 'g', 15));
}

void TfmEdPricing::FormActivate()
{
    bbRetailClick();
}

void TfmEdPricing::bbRetailClick()
{
    choose(u"UNIT_PRICEINCL");
}

void TfmEdPricing::bbWsaleClick()
{
    choose(u"PRICE_2");
}

void TfmEdPricing::bbDistClick()
{
    choose(u"PRICE_3");
}

std::optional<double> TfmEdPricing::Ask()
{
    if (!fmEdPricing || ui::dialogs().showModal(*fmEdPricing) != ui::mrOk)
        return std::nullopt;
    // Returns the shown text rather than gLinePrice; choose keeps the two equal.
    return ui::strToFloat(fmEdPricing->txtPrice->text());
}
