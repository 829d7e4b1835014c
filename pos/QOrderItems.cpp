/*
 * Shows the lines of one sales order in a three-column grid, read by a join of the order lines
 * with their products' stock rows in the same warehouse. CalcLineFields fills five calculated
 * money fields for each row, and only Total is shown. Every way of closing the window goes through
 * done, which closes the query, so the caller must reopen it before each showing.
 */
#include "pos/QOrderItems.h"

#include "data/Data.h"
#include "platform/ui/DbGrid.h"

#include <QVBoxLayout>

TfmQOrderItems *fmQOrderItems = nullptr;

TfmQOrderItems::TfmQOrderItems(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , Query1(dmRivex ? &dmRivex->dbRivex : nullptr)
    , DataSource1(&Query1)
{
    setObjectName(QStringLiteral("fmQOrderItems"));
    setWindowTitle(QStringLiteral("Items for Order No. : "));
    resize(520, 320);
    Query1.name = QStringLiteral("Query1");
    // Every column is named by its table: the product row has columns of the same names.
    Query1.setSql(QStringLiteral(
        "Select a.Inv_No, a.Transtype, a.Lineno, a.Prod_Code, b.Prod_name, a.Quantity,\n"
        "a.Unit_price, a.Vat, a.Disc, a.Levy\n"
        "From RvOrders a, RvStocks b\n"
        "Where a.Inv_No = :mtransno\n"
        "And a.Transtype = 'SOP'\n"
        "And b.Whouse = a.whouse\n"
        "And a.Prod_code = b.Prod_code\n"
        "Order by a.Inv_No, a.Lineno, a.Recno"));
    for (const char *f : {"Inv_No", "Transtype", "Lineno", "Prod_Code", "Prod_name", "Quantity",
             "Unit_price", "Vat", "Disc", "Levy"})
        Query1.addField(QLatin1String(f));
    for (const char *f : {"GrossValue", "DiscValue", "VatValue", "LevyValue", "Total"})
        Query1.addCalcField(QLatin1String(f), db::FieldType::Double)->displayFormat
            = QStringLiteral("###,###,##0.00");
    // The calculated fields are worked out row by row through this hook.
    Query1.onCalcFields = [this](db::DataSet &ds) { Query1CalcFields(ds); };

    DBGrid1 = new ui::DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setColumns({{QStringLiteral("Prod_name"), QStringLiteral("Description")},
        {QStringLiteral("Quantity"), QStringLiteral("Quantity")},
        {QStringLiteral("Total"), QStringLiteral("Total")}});
    DBGrid1->setDataSource(&DataSource1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1);
}

TfmQOrderItems::~TfmQOrderItems() = default;

// The line values of an order line, its price including VAT; Total is what the line is worth
// with its discount, VAT and levy.
void TfmQOrderItems::Query1CalcFields(db::DataSet &ds)
{
    CalcLineFields(ds, LineRule::PriceInclVatEveryRow);
}

bool TfmQOrderItems::FormCloseQuery()
{
    Query1.close();
    return true;
}

void TfmQOrderItems::done(int result)
{
    // Closing the query first means no open result set outlives the window.
    FormCloseQuery();
    QDialog::done(result);
}
