/*
 * Shows the customer or supplier table bound to QSource in a grid with a search box, a search-key
 * choice and move buttons, and hands back the chosen account code in gLookupAccount. Typing in
 * txtProduct sets a starts-with filter on the bound table through SearchFilter. A click on a
 * column title toggles the table between its name index and the code order and rewrites the
 * caption, and so does each showing of the window through FormActivate. Select, a double click and
 * Cancel all end the modal loop, and the table's filter and order are left in place.
 */
#include "pos/QClients.h"

#include "data/Data.h"
#include "data/VarGlobal.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbNavigator.h"
#include "pos/LookupWindow.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmQClients *fmQClients = nullptr;

namespace {

// Spaces between the window name and the sort order in the caption, for example "Debtor Lookup",
// then 36 spaces, then "Sort order : Code".
const QString kSortGap = QString(36, QLatin1Char(' '));
const QString kByName = QStringLiteral("Sort order : Name");
const QString kByCode = QStringLiteral("Sort order : Code");

} // namespace

TfmQClients::TfmQClients(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("fmQClients"));
    setWindowTitle(QStringLiteral("Debtor Lookup") + kSortGap + kByCode);
    resize(600, 460);

    dbItems = new ui::DbGrid(this);
    dbItems->setObjectName(QStringLiteral("dbItems"));
    dbItems->setColumns({{QStringLiteral("CUSTNO"), QStringLiteral("Code")},
        {QStringLiteral("CUSTNAME"), QStringLiteral("Name")}});
    dbItems->setDataSource(&QSource);
    dbItems->setToolTip(QStringLiteral("Click on the Title Bar to change the Sort Order"));
    dbItems->horizontalHeader()->setSectionsClickable(true);

    auto *search = lookup::buildSearchRow(this, {{skName, "Name"}, {skCode, "Code"}});
    setSearchKey(skName);

    auto *buttons = lookup::buildButtonRow(this, &QSource, QStringLiteral("Close"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(dbItems, 1);
    layout->addLayout(search);
    layout->addLayout(buttons);

    connect(bbSelect, &QPushButton::clicked, this,
        [this] { ui::handled([this] { bbSelectClick(); }); });
    connect(bbCancel, &QPushButton::clicked, this,
        [this] { ui::handled([this] { bbCancelClick(); }); });
    connect(dbItems, &QAbstractItemView::doubleClicked, this,
        [this] { ui::handled([this] { dbItemsDblClick(); }); });
    connect(dbItems->horizontalHeader(), &QHeaderView::sectionClicked, this,
        [this](int column) { ui::handled([&] { dbItemsTitleClick(column); }); });
}

TfmQClients::~TfmQClients() = default;

TfmQClients::SearchKey TfmQClients::searchKey() const
{
    return SearchKey(SrchKeyItems->checkedId());
}

void TfmQClients::setSearchKey(SearchKey key)
{
    SrchKeyItems->button(key)->setChecked(true);
}

db::Filter TfmQClients::SearchFilter(SearchKey key, const QString &text)
{
    // Only the column changes with the key: skCode matches CUSTNO and any other key matches
    // CUSTNAME. For example, skName with "  SMI " gives the CUSTNAME values that start with "SMI".
    return db::Filter::startsWith(
        key == skCode ? QStringLiteral("CUSTNO") : QStringLiteral("CUSTNAME"), text.trimmed());
}

void TfmQClients::bbUpClick()
{
    if (db::DataSet *ds = QSource.dataSet())
        ds->prior();
}

void TfmQClients::bbDownClick()
{
    if (db::DataSet *ds = QSource.dataSet())
        ds->next();
}

void TfmQClients::bbTopClick()
{
    if (db::DataSet *ds = QSource.dataSet())
        ds->first();
}

void TfmQClients::bbBottomClick()
{
    if (db::DataSet *ds = QSource.dataSet())
        ds->last();
}

void TfmQClients::dbItemsTitleClick(int)
{
    // The table follows the data set that QSource is bound to; any binding other than taClients is
    // treated as taSuppliers, with its own caption.
    const bool debtors = QSource.dataSet() == &dmRivex->taClients;
    db::Table &t = debtors ? dmRivex->taClients : dmRivex->taSuppliers;
    const QString title
        = debtors ? QStringLiteral("Debtor Lookup") : QStringLiteral("Supplier Lookup");
    // The index name alone picks the branch: with none set the table goes to the name index
    // idxDesc, and with any set it goes to the CUSTNO order.
    if (t.indexName().isEmpty()) {
        t.setIndexName(QStringLiteral("idxDesc"));
        setWindowTitle(title + kSortGap + kByName);
    } else {
        // No index name, yet ordered by the account code: the engine's plain order would be the
        // order the rows were added in.
        t.setIndexFieldNames(QStringLiteral("CUSTNO"));
        setWindowTitle(title + kSortGap + kByCode);
    }
    // A new order that keeps the current record tells the grids nothing; a refresh does.
    if (t.active())
        t.refresh();
}

bool TfmQClients::FormCloseQuery()
{
    return true;
}

void TfmQClients::dbItemsDblClick()
{
    bbSelectClick();
}

void TfmQClients::bbCancelClick()
{
    done(ui::mrCancel);
}

void TfmQClients::txtProductChange()
{
    db::DataSet *ds = QSource.dataSet();
    if (!ds)
        return;
    const QString text = txtProduct->text();
    ds->setFilter(SearchFilter(searchKey(), text));
    // The filter is installed even for empty text but is only switched on when text was typed, so
    // clearing the box shows every account again.
    ds->setFiltered(!text.isEmpty());
    if (ds->active())
        ds->refresh();
}

void TfmQClients::bbSelectClick()
{
    // An empty list has no current row: the code handed back is empty, never a stale one.
    db::Table &t
        = QSource.dataSet() == &dmRivex->taClients ? dmRivex->taClients : dmRivex->taSuppliers;
    gLookupAccount
        = t.active() && t.hasRecord() ? t.fieldByName(u"CUSTNO")->asString() : QString();
    done(ui::mrOk);
}

void TfmQClients::FormActivate()
{
    // Each showing toggles the order once, the same as a title click.
    dbItemsTitleClick(1); // the "Name" column
}

void TfmQClients::reject()
{
    bbCancelClick();
}

void TfmQClients::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui::handled([this] { FormActivate(); });
}
