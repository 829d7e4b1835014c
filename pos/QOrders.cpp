/*
 * Lists the sales-order transactions from RvLocal whose Print_Flag is false and lets the user
 * accept one, whose number lands in AcceptedOrderNo. Query1 feeds the grid through ActiveSource,
 * and for every row it calculates, Query1CalcFields runs Query2 to count that order's lines. A
 * double click loads the order into the items window and shows it modally. Query3 is separate from
 * the list: OpenOrderLines opens it on one order's lines, and closing this window leaves it as it
 * is.
 */
#include "pos/QOrders.h"

#include "data/Codes.h"
#include "data/Data.h"
#include "data/VarGlobal.h"
#include "platform/db/Filter.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbGrid.h"
#include "pos/QOrderItems.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfmQOrders *fmQOrders = nullptr;

TfmQOrders::TfmQOrders(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , Query1(dmRivex ? &dmRivex->dbRivex : nullptr)
    , Query2(dmRivex ? &dmRivex->dbRivex : nullptr)
    , Query3(dmRivex ? &dmRivex->dbRivex : nullptr)
    , ActiveSource(&Query1)
{
    setObjectName(QStringLiteral("fmQOrders"));
    setWindowTitle(QStringLiteral("Order Query Screen"));
    resize(480, 360);

    Query1.name = QStringLiteral("Query1");
    Query1.setSql(QStringLiteral("Select Transno,TransDate,TransNet,Transtype\n"
                                 "from RvLocal\n"
                                 "Where Transtype = :mtype\n"
                                 "And Print_Flag = :mflag\n"
                                 "Order by Transno"));
    // Both parameters are fixed here, so only sales-order rows whose Print_Flag is false are
    // listed.
    Query1.setParam(QStringLiteral("mtype"), QString(TransType::SalesOrder));
    Query1.setParam(QStringLiteral("mflag"), false);
    for (const char *f : {"Transno", "TransDate", "TransNet", "Transtype"})
        Query1.addField(QLatin1String(f));
    Query1.fieldByName(u"TransNet")->displayFormat = QStringLiteral("###,###,##0.00");
    // Items has no column in RvLocal; Query1CalcFields fills it for each row.
    Query1.addCalcField(QStringLiteral("Items"), db::FieldType::Integer)->displayFormat
        = QStringLiteral("###,###");
    Query1.onCalcFields = [this](db::DataSet &ds) { Query1CalcFields(ds); };

    Query2.name = QStringLiteral("Query2");
    Query2.setSql(QStringLiteral("Select Count(Inv_No) As EXPR\n"
                                 "From RvOrders\n"
                                 "Where Inv_No = :mtransno"));
    Query3.name = QStringLiteral("Query3");
    // The order line's own columns and its product's current cost; the product row has columns
    // of the same names, which are the line's here.
    Query3.setSql(QStringLiteral("Select a.*, b.CURR_COST From RvOrders a, RvStocks b\n"
                                 "Where a.Inv_No = :mtransno\n"
                                 "And a.Prod_code = b.Prod_code\n"
                                 "And b.Whouse = a.Whouse\n"
                                 "Order by a.Lineno, a.Recno"));

    DBGrid1 = new ui::DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setColumns({{QStringLiteral("Transno"), QStringLiteral("Order")},
        {QStringLiteral("TransDate"), QStringLiteral("Date")},
        {QStringLiteral("Items"), QStringLiteral("Items")},
        {QStringLiteral("TransNet"), QStringLiteral("Amount")}});
    DBGrid1->setDataSource(&ActiveSource);

    bbCash = new QPushButton(QStringLiteral("Accept"), this);
    bbCash->setObjectName(QStringLiteral("bbCash"));
    bbCard = new QPushButton(QStringLiteral("Close"), this);
    bbCard->setObjectName(QStringLiteral("bbCard"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bbCash);
    buttons->addWidget(bbCard);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(buttons);

    connect(
        bbCash, &QPushButton::clicked, this, [this] { ui::handled([this] { bbCashClick(); }); });
    connect(
        bbCard, &QPushButton::clicked, this, [this] { ui::handled([this] { bbCardClick(); }); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
        [this] { ui::handled([this] { DBGrid1DblClick(); }); });
}

TfmQOrders::~TfmQOrders() = default;

void TfmQOrders::FormActivate()
{
    // Clearing first means a Close after an earlier Accept hands back no order, and reopening the
    // query reads orders added since the last showing.
    AcceptedOrderNo.clear();
    Query1.close();
    Query1.open();
}

// Every line that carries the order's number counts, whatever its document type.
void TfmQOrders::Query1CalcFields(db::DataSet &ds)
{
    // Query2 is closed before its parameter changes and opened again for every row, giving one
    // count per order. For example, an order 1005 with three lines in RvOrders shows 3.
    Query2.close();
    Query2.setParam(QStringLiteral("mtransno"), ds.fieldByName(u"Transno")->asString());
    Query2.open();
    ds.fieldByName(u"Items")->setValue(Query2.fieldByName(u"EXPR")->asInteger());
}

void TfmQOrders::DBGrid1DblClick()
{
    if (!Query1.active() || !Query1.hasRecord())
        return;
    const QString orderNo = Query1.fieldByName(u"Transno")->asString();
    // The items window is reached through the global fmQOrderItems, which must exist by the first
    // double click. Its query is closed before the new order number is bound.
    fmQOrderItems->Query1.close();
    fmQOrderItems->Query1.setParam(QStringLiteral("mtransno"), orderNo);
    fmQOrderItems->setWindowTitle(QStringLiteral("Items for Order No. : ") + orderNo);
    fmQOrderItems->Query1.open();
    ui::dialogs().showModal(*fmQOrderItems);
}

void TfmQOrders::bbCashClick()
{
    // An empty list accepts nothing: no earlier order is taken for this one.
    AcceptedOrderNo.clear();
    if (Query1.active() && Query1.hasRecord())
        AcceptedOrderNo = Query1.fieldByName(u"Transno")->asString();
    done(ui::mrOk);
}

void TfmQOrders::bbCardClick()
{
    done(ui::mrCancel);
}

bool TfmQOrders::FormCloseQuery()
{
    Query1.close();
    Query2.close();
    return true;
}

void TfmQOrders::OpenOrderLines(const QString &orderNo)
{
    Query3.close();
    Query3.setParam(QStringLiteral("mtransno"), orderNo);
    // RvOrders lines are filtered on the client to sales-order lines, because the statement itself
    // takes every line that carries the number.
    Query3.setFilter(db::Filter::eq(QStringLiteral("TRANSTYPE"), QString(TransType::SalesOrder)));
    Query3.setFiltered(true);
    Query3.open();
}

void TfmQOrders::done(int result)
{
    // Every result goes through here, so both list queries are closed whether the user accepted or
    // closed; Query3 stays as OpenOrderLines left it.
    FormCloseQuery();
    QDialog::done(result);
}

void TfmQOrders::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui::handled([this] { FormActivate(); });
}
