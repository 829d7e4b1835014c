/*
 * Lists the product query of the query module in a grid for a modal pick; after an OK result the
 * caller reads the chosen product from the query's current row. Select closes with OK directly. A
 * double click and Enter in the grid both end up pressing Select, and the double click first marks
 * the pick so the caller can tell it apart. showEvent clears that mark on each opening.
 */
#include "pos/QItems.h"

#include "data/Querys.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbNavigator.h"
#include "pos/LookupWindow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfmQItems *fmQItems = nullptr;

TfmQItems::TfmQItems(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("fmQItems"));
    setWindowTitle(QStringLiteral("LookUp Items"));
    resize(700, 440);

    DBGrid1 = new ui::DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // Sized here: the list is made before the product query is first opened. The cashier
    // picks by name and price.
    DBGrid1->setColumns({{QStringLiteral("PROD_CODE"), QStringLiteral("Product Code"), 140},
        {QStringLiteral("BARCODE"), QStringLiteral("Barcode"), 130},
        {QStringLiteral("PROD_NAME"), QStringLiteral("Description"), 290},
        {QStringLiteral("UNIT_PRICEINCL"), QStringLiteral("Price"), 90}});
    // Without a query module the grid gets no data source and the list stays empty.
    if (dmQuery)
        DBGrid1->setDataSource(&dmQuery->dsQProducts);
    // The filter lets Enter on the grid press Select instead of reaching the grid itself.
    DBGrid1->installEventFilter(this);

    auto *buttons = lookup::buildButtonRow(
        this, dmQuery ? &dmQuery->dsQProducts : nullptr, QStringLiteral("Cancel"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(buttons);

    connect(bbSelect, &QPushButton::clicked, this, [this] { done(ui::mrOk); });
    connect(bbCancel, &QPushButton::clicked, this,
        [this] { ui::handled([this] { bbCancelClick(); }); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
        [this] { ui::handled([this] { DBGrid1DblClick(); }); });
}

TfmQItems::~TfmQItems() = default;

// Navigation works on the grid's own data source.
void TfmQItems::bbTopClick()
{
    dmQuery->dsQProducts.dataSet()->first();
}

void TfmQItems::bbUpClick()
{
    dmQuery->dsQProducts.dataSet()->prior();
}

void TfmQItems::bbDownClick()
{
    dmQuery->dsQProducts.dataSet()->next();
}

void TfmQItems::bbBottomClick()
{
    dmQuery->dsQProducts.dataSet()->last();
}

void TfmQItems::DBGrid1DblClick()
{
    // The mark is set before Select is pressed, so it is already true when the caller reads it
    // after the window closes.
    m_pickedByDoubleClick = true;
    bbSelect->click();
}

void TfmQItems::bbCancelClick()
{
    done(ui::mrCancel);
}

void TfmQItems::DBGrid1KeyPress(QChar &key)
{
    if (key == QLatin1Char('\r'))
        bbSelect->click();
}

void TfmQItems::reject()
{
    bbCancelClick();
}

void TfmQItems::showEvent(QShowEvent *event)
{
    m_pickedByDoubleClick = false;
    QDialog::showEvent(event);
}

bool TfmQItems::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGrid1 && lookup::isEnterKey(event)) {
        QChar key = QLatin1Char('\r');
        ui::handled([&] { DBGrid1KeyPress(key); });
        // Returning true keeps Enter from reaching the grid, so it acts only as Select.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
