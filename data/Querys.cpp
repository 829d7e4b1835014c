// The query module: the open sale of this workstation and the till's parameter queries.
//
// Invariants: the open sale lies in the working directory's station database, which it shares
// (and whose encryption it shares) with the station row; the till's totals are summed from the
// amounts the item entry stored on each line and the cursor is put back where it stood; the
// sale query joins a sale's product, shift and user rows as outer joins, so a receipt or reprint
// shows every line of the sale even when one of those rows is gone.
#include "data/Querys.h"

#include "data/Data.h"
#include "data/LineValues.h"
#include "data/Schema.h"
#include "data/VarGlobal.h"
#include "platform/ui/Application.h"

TdmQuery *dmQuery = nullptr;

namespace {

using T = db::FieldType;

const QString MoneyFormat = QStringLiteral("###,###,##0.00");
const QString Money12Format = QStringLiteral("###,###,###,##0.00");

void addMoneyFields(db::DataSet &ds, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        ds.addCalcField(QLatin1String(name), T::Double)->displayFormat = MoneyFormat;
}

} // namespace

TdmQuery::TdmQuery(TdmRivex &rivex)
    : taTemp(&AdTemp, QStringLiteral("RVTITEMS"))
    , QProducts(&dbQuery)
    , QSales(&dbQuery)
    , QShiftSales(&dbQuery)
    , QPay(&dbQuery)
    , dsTemp(&taTemp)
    , dsQProducts(&QProducts)
    , dsQSales(&QSales)
    , m_rivex(rivex)
{
    dbQuery.name = QStringLiteral("dbQuery");
    dbQuery.setAliasName(QStringLiteral("Rivex"));
    AdTemp.name = QStringLiteral("AdTemp");
    AdTemp.setConnectPath(QStringLiteral("."));
    AdTemp.setFileName(QStringLiteral("station.db"));
    // A sale and the emptying of its open sale are one transaction.
    AdTemp.setMainConnection(&rivex.dbRivex);

    taTemp.name = QStringLiteral("taTemp");
    taTemp.setIndexName(QStringLiteral("PRIMARY"));
    const db::TableDef *openSale = data::findTable(taTemp.tableName());
    Q_ASSERT(openSale);
    for (const db::FieldDef &f : openSale->fields) {
        db::Field *field = taTemp.addField(f.name);
        if (f.name.startsWith(QLatin1String("Amount")) || f.name == QLatin1String("TotalCost"))
            field->displayFormat = Money12Format;
    }
    taTemp.addLookupField(QStringLiteral("Description"), T::String, 40,
        QStringLiteral("Prod_code"), &rivex.taStocks, QStringLiteral("PROD_CODE"),
        QStringLiteral("PROD_NAME"));
    taTemp.addLookupField(QStringLiteral("AskQty"), T::Boolean, 0,
        QStringLiteral("WHOUSE;Prod_code"), &rivex.taStocks, QStringLiteral("WHOUSE;PROD_CODE"),
        QStringLiteral("ASKQUANTITY"));
    taTemp.addLookupField(QStringLiteral("On_Hand"), T::Double, 0,
        QStringLiteral("Prod_code;Whouse"), &rivex.taStocks, QStringLiteral("PROD_CODE;WHOUSE"),
        QStringLiteral("ON_HAND"));
    addMoneyFields(taTemp, {"GrossValue", "DiscValue", "VatValue", "LevyValue", "Total"});

    QProducts.name = QStringLiteral("QProducts");
    QProducts.setSql(QStringLiteral("Select * from RvStocks\n"
                                    "Where Whouse = :mwhouse\n"
                                    "Order by Prod_name"));
    QProducts.addLookupField(QStringLiteral("VatAmount"), T::Double, 0, QStringLiteral("VAT_CODE"),
        &rivex.taVatRates, QStringLiteral("Code"), QStringLiteral("Rate"));
    addMoneyFields(QProducts, {"VatValue", "Total"});

    // One row per line of the sale. The lines and the delivery header are the sale's own by
    // number, internal line number and type (two series of cash sales can share a number:
    // :mlineno, when set, picks one; its comparison comes first, so a database server takes its
    // type from it); product, shift and user rows are joined outer so that none
    // of them can drop a line; a sale without a delivery header has no rows.
    QSales.name = QStringLiteral("QSales");
    QSales.setSql(QStringLiteral(
        "Select * From RvSales a\n"
        "Join RvItems b On a.Transno = b.INV_No And a.lineno = b.lineno\n"
        "Left Join RvStocks c On b.Prod_code = c.Prod_Code And b.Whouse = c.Whouse\n"
        "Left Join RvShifts d On a.Shiftno = d.Shiftno And a.Tillno = d.Till"
        " And d.Cashier = a.Cashier\n"
        "Left Join RvUsers e On a.Cashier = e.\"User\"\n"
        "Join rvHeader f On a.Transno = f.Inv_no And f.Transtype = a.Transtype"
        " And f.Lineno = a.Lineno\n"
        "Where a.Transtype = :mtype\n"
        "And a.Transno = :mtransno\n"
        "And b.Transtype = :mtype\n"
        "And (a.Lineno = :mlineno Or :mlineno Is Null)\n"
        "Order By a.Transno,b.recno"));
    addMoneyFields(QSales,
        {"GrossValue", "DiscValue", "VatValue", "LevyValue", "Total", "Lprice", "Ltotal",
            "TChange"});

    // The shift reports put their own statement here before each use; this one gives the sales
    // of the shift :mshiftno with their cashier, lines, products and groups.
    QShiftSales.name = QStringLiteral("QShiftSales");
    QShiftSales.setSql(QStringLiteral(
        "Select * From RvSales a\n"
        "Left Join RvUsers e On a.Cashier = e.\"User\"\n"
        "Join RvItems b On a.Transno = b.INV_No And a.Lineno = b.Lineno"
        " And a.Transtype = b.Transtype\n"
        "Left Join RvStocks c On b.Prod_code = c.Prod_Code And b.Whouse = c.Whouse\n"
        "Left Join RvGroups g On c.GroupA = g.Code\n"
        "Where a.Shiftno = :mshiftno\n"
        "Order By a.Transtype,a.Transno,b.recno"));
    QShiftSales.addLookupField(QStringLiteral("Warehouse"), T::String, 40,
        QStringLiteral("WHOUSE"), &rivex.taWhouse, QStringLiteral("CODE"),
        QStringLiteral("DESCRIPTION"));
    addMoneyFields(QShiftSales, {"GrossValue", "DiscValue", "VatValue", "LevyValue", "Total"});

    QPay.name = QStringLiteral("QPay");
    QPay.setSql(QStringLiteral("Select * \n"
                               "from RvPayout a\n"
                               "Where Shiftno = :mshiftno\n"
                               "And Tillno = :mtillno\n"
                               "And Cashier = :mcashier\n"
                               "Order by Shiftno,a.\"Date\",a.\"Time\""));

    taTemp.onNewRecord = [this](db::DataSet &ds) { taTempNewRecord(ds); };
    taTemp.afterPost = [this](db::DataSet &ds) { taTempAfterPost(ds); };
    taTemp.afterDelete = [this](db::DataSet &ds) { taTempAfterDelete(ds); };
    taTemp.onCalcFields = [this](db::DataSet &ds) { taTempCalcFields(ds); };
    QProducts.onCalcFields = [this](db::DataSet &ds) { QProductsCalcFields(ds); };
    // The lists of products show the price as money, as the product window does; the query
    // makes its fields as it opens.
    QProducts.afterOpen = [](db::DataSet &ds) {
        if (db::Field *price = ds.findField(u"UNIT_PRICEINCL"))
            price->displayFormat = MoneyFormat;
    };
    QSales.onCalcFields = [this](db::DataSet &ds) { QSalesCalcFields(ds); };
    QShiftSales.onCalcFields = [this](db::DataSet &ds) { QShiftSalesCalcFields(ds); };
}

TdmQuery::~TdmQuery()
{
    // It runs as the program ends: a close that fails is told once and the program still ends.
    try {
        DataModuleDestroy();
        taTemp.close();
    } catch (const std::exception &e) {
        ui::dialogs().showMessage(QString::fromUtf8(e.what()));
    }
}

void TdmQuery::DataModuleCreate()
{
    QProducts.setParam(QStringLiteral("mwhouse"), m_rivex.Station.warehouse);
    QProducts.open();
    QProducts.recordCount();
    QSales.open();
}

void TdmQuery::DataModuleDestroy()
{
    QProducts.close();
    QSales.close();
}

void TdmQuery::ClearTempTotals()
{
    gLastItemPrice = 0;
}

void TdmQuery::UpdateTempTotals()
{
    ClearTempTotals();
    WalkRows(taTemp, [this] { gLastItemPrice = taTemp.fieldByName(u"Unit_price")->asFloat(); });
}

DocumentTotals TdmQuery::SaleTotals()
{
    DocumentTotals totals;
    if (!taTemp.active())
        return totals;
    WalkRows(taTemp, [this, &totals] {
        totals.add(taTemp.fieldByName(u"AmountExcl")->asFloat(),
            taTemp.fieldByName(u"AmountDisc")->asFloat(),
            taTemp.fieldByName(u"AmountVAT")->asFloat(),
            taTemp.fieldByName(u"AmountLevy")->asFloat());
    });
    return totals.rounded();
}

void TdmQuery::taTempNewRecord(db::DataSet &ds)
{
    ds.fieldByName(u"Vsp")->setValue(m_rivex.Station.series);
    ds.fieldByName(u"Transtype")->setValue(m_rivex.Posting().transType);
    ds.fieldByName(u"Cost_Price")->setValue(0);
    ds.fieldByName(u"Whouse")->setValue(m_rivex.Station.warehouse);
    ds.fieldByName(u"Unit_price")->setValue(0);
    ds.fieldByName(u"Quantity")->setValue(1);
    ds.fieldByName(u"Vat")->setValue(0);
    ds.fieldByName(u"Disc")->setValue(0);
    ds.fieldByName(u"Levy")->setValue(0);
    ds.fieldByName(u"Inv_date")->setValue(QDate::currentDate());
}

void TdmQuery::taTempAfterPost(db::DataSet &)
{
    UpdateTempTotals();
}

void TdmQuery::taTempAfterDelete(db::DataSet &)
{
    UpdateTempTotals();
}

void TdmQuery::taTempCalcFields(db::DataSet &ds)
{
    CalcLineFields(ds, LineRule::PriceInclVat);
}

void TdmQuery::QProductsCalcFields(db::DataSet &ds)
{
    const double priceIncl = ds.fieldByName(u"UNIT_PRICEINCL")->asFloat();
    ds.fieldByName(u"VatValue")
        ->setAsFloat(data::productVat(
            ds.fieldByName(u"VatAmount")->asFloat(), priceIncl, m_rivex.Station.roundsCash));
    ds.fieldByName(u"Total")->setAsFloat(priceIncl);
}

void TdmQuery::QSalesCalcFields(db::DataSet &ds)
{
    CalcLineFields(ds, LineRule::PriceInclVatEveryRow);
    const double quantity = ds.fieldByName(u"QUANTITY")->asFloat();
    const double price = data::discountedUnitPrice(
        ds.fieldByName(u"UNIT_PRICE")->asFloat(), quantity, ds.fieldByName(u"DISC")->asFloat());
    ds.fieldByName(u"Lprice")->setAsFloat(price);
    ds.fieldByName(u"Ltotal")->setAsFloat(quantity * price);
    ds.fieldByName(u"TChange")
        ->setAsFloat(
            ds.fieldByName(u"AMOUNTPAID")->asFloat() - ds.fieldByName(u"TRANSNET")->asFloat());
}

void TdmQuery::QShiftSalesCalcFields(db::DataSet &ds)
{
    CalcLineFields(ds, LineRule::Stored);
}
