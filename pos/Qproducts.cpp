/*
 * Shows the query module's product query QProducts in a grid and narrows it as the user types,
 * with a radio group choosing whether the description, code or barcode column is matched.
 * SearchFilter builds the filter from the current key and text, and txtProductChange applies it
 * and switches the query's filtering on or off. The four move buttons move the query's current row
 * directly. Enter on the grid and a double click both go through bbSelect, so every OK close goes
 * through that one button. On showing, FormActivate puts focus on the text box or the grid.
 */
#include "pos/Qproducts.h"

#include "data/Querys.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbNavigator.h"
#include "pos/LookupWindow.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmQproducts *fmQproducts = nullptr;
QString gProductSearchText;

TfmQproducts::TfmQproducts(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("fmQproducts"));
    setWindowTitle(QStringLiteral("Find an Item"));
    resize(640, 480);

    auto *search = lookup::buildSearchRow(
        this, {{skDescription, "Description"}, {skCode, "Code"}, {skBarcode, "Barcode"}});
    setSearchKey(skDescription);

    DBGrid1 = new ui::DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setColumns({{QStringLiteral("BARCODE"), QStringLiteral("Barcode")},
        {QStringLiteral("PROD_NAME"), QStringLiteral("Description")},
        {QStringLiteral("UNIT_PRICEINCL"), QStringLiteral("Price")}});
    // dmQuery can be null when the window is built; the grid and the button row are then left
    // without a data source.
    if (dmQuery)
        DBGrid1->setDataSource(&dmQuery->dsQProducts);
    // Lets eventFilter see the grid's Enter key before the grid does.
    DBGrid1->installEventFilter(this);

    auto *buttons = lookup::buildButtonRow(
        this, dmQuery ? &dmQuery->dsQProducts : nullptr, QStringLiteral("Cancel"));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(search);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(buttons);

    connect(bbSelect, &QPushButton::clicked, this, [this] { done(ui::mrOk); });
    connect(bbCancel, &QPushButton::clicked, this, [this] { done(ui::mrCancel); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
        [this] { ui::handled([this] { DBGrid1DblClick(); }); });
}

TfmQproducts::~TfmQproducts() = default;

TfmQproducts::SearchKey TfmQproducts::searchKey() const
{
    // checkedId is -1 when no button is checked; that value is passed on unchanged, and
    // SearchFilter treats it as a description search.
    return SearchKey(SrchKeyItems->checkedId());
}

void TfmQproducts::setSearchKey(SearchKey key)
{
    SrchKeyItems->button(key)->setChecked(true);
}

db::Filter TfmQproducts::SearchFilter(SearchKey key, const QString &text)
{
    static const char *const columns[] = {"PROD_NAME", "PROD_CODE", "BARCODE"};
    // Any key outside 0..2 falls back to the description column, for example -1 gives index 0,
    // PROD_NAME.
    const int k = key >= skDescription && key <= skBarcode ? key : skDescription;
    // The text is trimmed, so " ab " filters on the prefix "ab".
    return db::Filter::startsWith(QLatin1String(columns[k]), text.trimmed());
}

void TfmQproducts::txtProductChange()
{
    gProductSearchText = txtProduct->text();
    db::Query &q = dmQuery->QProducts;
    // Each step below re-reads the query at most once: a filter change re-reads only while the
    // filter is on.
    const bool wasOn = q.filtered();
    const bool on = !gProductSearchText.isEmpty();
    q.setFilter(SearchFilter(searchKey(), gProductSearchText));
    // Text typed into an empty box turns filtering on (one re-read); clearing the box turns it off
    // (one re-read). With filtering already off and the box still empty, an open query is
    // refreshed by hand, since setFilter alone does not re-read it.
    if (on != wasOn)
        q.setFiltered(on);
    else if (!wasOn && q.active())
        q.refresh();
}

void TfmQproducts::bbTopClick()
{
    dmQuery->QProducts.first();
}

void TfmQproducts::bbUpClick()
{
    dmQuery->QProducts.prior();
}

void TfmQproducts::bbDownClick()
{
    dmQuery->QProducts.next();
}

void TfmQproducts::bbBottomClick()
{
    dmQuery->QProducts.last();
}

void TfmQproducts::FormActivate()
{
    // The search text and the filter are left as the caller or the last search left them.
    if (txtProduct->text().isEmpty())
        txtProduct->setFocus();
    else
        DBGrid1->setFocus();
}

void TfmQproducts::DBGrid1DblClick()
{
    bbSelect->click();
}

void TfmQproducts::DBGrid1KeyPress(QChar &key)
{
    if (key == QLatin1Char('\r'))
        bbSelect->click();
}

void TfmQproducts::reject()
{
    done(ui::mrCancel);
}

void TfmQproducts::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormActivate runs after the base show, when the widgets it focuses are visible.
    ui::handled([this] { FormActivate(); });
}

bool TfmQproducts::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGrid1 && lookup::isEnterKey(event)) {
        QChar key = QLatin1Char('\r');
        ui::handled([&] { DBGrid1KeyPress(key); });
        // Returning true keeps the Enter key from reaching the grid itself.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
