/*
 * Lists receipts in a modal window and reprints or voids the one chosen. SetList builds
 * ActiveQuery's statement for one of three lists, and ShowReceiptQuery opens it, shows the window
 * and closes it afterwards. Select or a double click reads the current row into a Receipt, then
 * reprints or voids it according to gReceiptMode. A void asks first, then hands one lambda to
 * PostTillTransaction, and prints the credit note only after that call reports success. The lambda
 * writes the credit note and its copied lines, marks the sale void, adds to the shift row's void
 * column and, for cash or cheque, posts a reversing receipt.
 */
#include "till/QueryRcts.h"

#include "data/Codes.h"
#include "data/Data.h"
#include "data/Querys.h"
#include "data/VarGlobal.h"
#include "platform/db/Error.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbNavigator.h"
#include "pos/PostSale.h"
#include "pos/PrintDlg.h"
#include "pos/ReceiptPrinting.h"
#include "till/RptPosReceipt.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

TfmQueryRcts *fmQueryRcts = nullptr;

namespace {

// The list of one till, shift and cashier; the type condition follows.
const QString ShiftList = QStringLiteral("Select * from Rvsales a, RvShifts b\n"
                                         "Where a.Tillno = b.Till\n"
                                         "And a.Shiftno = b.Shiftno\n"
                                         "And a.Cashier = b.Cashier\n"
                                         "And a.Tillno=:mtillno\n"
                                         "And a.Shiftno = :mshift\n"
                                         "And a.Cashier = :mcashier\n");

// The fields a credit note's line copies from the receipt's line.
const char16_t *const copiedLineFields[] = {u"PROD_CODE", u"QUANTITY", u"UNIT_PRICE", u"VAT",
    u"DISC", u"LEVY", u"SERIALNO", u"TOSERIALNO", u"ITEM_MEMO", u"WHOUSE", u"AMOUNTDISC",
    u"AMOUNTVAT", u"AMOUNTEXCL", u"AMOUNTINCL", u"AMOUNTLEVY", u"TOTALCOST"};

// Short readers and a writer by field name, used on the list row, the sale and line tables and the
// shift row below.
QString text(const db::DataSet &ds, QStringView field)
{
    return ds.fieldByName(field)->asString();
}

double number(const db::DataSet &ds, QStringView field)
{
    return ds.fieldByName(field)->asFloat();
}

void put(db::DataSet &ds, QStringView field, const QVariant &value)
{
    ds.fieldByName(field)->setValue(value);
}

// The receipt a list row names, read before anything moves the list.
struct Receipt
{
    // TRANSTYPE, LINENO and TRANSNO later find the receipt again in RvSales; the five amounts
    // become the credit note's totals.
    QString transType, transNo, custNo, tillNo;
    // Kept as a QVariant so the same value goes unchanged into VoidQuery's parameter and the
    // locate key.
    QVariant lineNo;
    qint32 shiftNo = 0;
    qint16 payType = 0;
    double gross = 0, discount = 0, vat = 0, levy = 0, net = 0;

    // Each value is read once from the row's current record; the shift number and pay type are
    // narrowed to the integer widths the credit note header is given.
    explicit Receipt(const db::DataSet &row)
        : transType(text(row, u"TRANSTYPE"))
        , transNo(text(row, u"TRANSNO"))
        , custNo(text(row, u"CUSTNO"))
        , tillNo(text(row, u"Tillno"))
        , lineNo(row.fieldByName(u"LINENO")->value())
        , shiftNo(qint32(row.fieldByName(u"SHIFTNO")->asInteger()))
        , payType(qint16(row.fieldByName(u"PAYTYPE")->asInteger()))
        , gross(number(row, u"TRNSAMOUNT"))
        , discount(number(row, u"TRANSDISC"))
        , vat(number(row, u"TRANSVAT"))
        , levy(number(row, u"TRANSLEVY"))
        , net(number(row, u"TRANSNET"))
    { }
};

// The print question's caption stays only while it is asked.
int askPrintQuestion(const QString &caption, const QString &question)
{
    fmPrintDlg->setWindowTitle(caption);
    // The guard's destructor clears the caption whether Ask returns or throws, so no later
    // question inherits it.
    struct ClearCaption
    {
        ~ClearCaption() { fmPrintDlg->setWindowTitle({}); }
    } clear;
    return fmPrintDlg->Ask(question);
}

// The void column of the shift row the void is booked in: the cash pseudo-customer's, else 5.
QString voidColumn(const QString &custNo)
{
    // The name is built from the slot number, e.g. slot 5 gives "Void5"; VoidReceipt reads and
    // writes the shift row by that name.
    return QStringLiteral("Void") + QString::number(shiftSlot(custNo));
}

// Leaves the sale query closed however the printing ends.
struct CloseSale
{
    // The exception count at construction is handed to db::cleanUp together with the close, so it
    // can compare it with the count at destruction.
    int uncaught = std::uncaught_exceptions();
    ~CloseSale()
    {
        db::cleanUp([] { dmQuery->QSales.close(); }, uncaught);
    }
};

// A document printed as the reprint and the void print it: through the receipt printer with
// automatic printing, otherwise its A4 document in the preview.
void printDocument(const QString &type, const QString &transNo, const QVariant &lineNo = {})
{
    // The preview path never opens QSales here, so it needs no CloseSale guard.
    if (!dmRivex->Station.printing.autoPrint) {
        PreviewSaleDocument(type, transNo, lineNo);
        return;
    }
    // Declared before OpenSaleQuery, so QSales is closed even when opening or printing throws.
    const CloseSale closeSale;
    OpenSaleQuery(type, transNo, lineNo);
    PrintOpenSaleReceipt();
}

} // namespace

TfmQueryRcts::TfmQueryRcts(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , ActiveQuery(&dmRivex->dbRivex)
    , VoidQuery(&dmRivex->dbRivex)
    , TableSales(&dmRivex->dbRivex, QStringLiteral("RvSales"))
    , dsActive(&ActiveQuery)
{
    setObjectName(QStringLiteral("fmQueryRcts"));
    ActiveQuery.name = QStringLiteral("ActiveQuery");
    VoidQuery.name = QStringLiteral("VoidQuery");
    VoidQuery.setSql(QStringLiteral("Select * From RvItems\n"
                                    "Where LINENO = :mlineno\n"
                                    "And Transtype = 'CSL'\n"
                                    "Order By RECNO"));
    TableSales.name = QStringLiteral("TableSales");
    // Runs after every open, so each statement SetList installs shows money the same way, e.g.
    // 1234567.5 as 1,234,567.50.
    ActiveQuery.afterOpen = [](db::DataSet &ds) {
        for (const char16_t *money : {u"TRNSAMOUNT", u"TRANSVAT", u"TRANSNET"})
            ds.fieldByName(money)->displayFormat = QStringLiteral("###,###,##0.00");
    };

    DBGrid1 = new ui::DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setColumns({{QStringLiteral("SHIFTNO"), QStringLiteral("Shift"), 50},
        {QStringLiteral("TRANSDATE"), QStringLiteral("Date"), 90},
        {QStringLiteral("TRANSTIME"), QStringLiteral("Time"), 80},
        {QStringLiteral("TRANSNO"), QStringLiteral("Receipt No."), 100},
        {QStringLiteral("TRNSAMOUNT"), QStringLiteral("Gross"), 100},
        {QStringLiteral("TRANSVAT"), QStringLiteral("Tax"), 90},
        {QStringLiteral("TRANSNET"), QStringLiteral("Total"), 100}});
    DBGrid1->setDataSource(&dsActive);
    DBGrid1->setReadOnly(true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);

    nbNavigate = new ui::DbNavigator(this);
    nbNavigate->setObjectName(QStringLiteral("nbNavigate"));
    nbNavigate->setDataSource(&dsActive);
    // Only Refresh is offered; moving through the list is left to the Up, Down, Top and Bottom
    // buttons.
    nbNavigate->setVisibleButtons({ui::DbNavigator::Refresh});

    const auto button = [this](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    bbUp = button("bbUp", "Up");
    bbDown = button("bbDown", "Down");
    bbTop = button("bbTop", "Top");
    bbBottom = button("bbBottom", "Bottom");
    bbSelect = button("bbSelect", "Select");
    bbCancel = button("bbCancel", "Cancel");
    bbSelect->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(nbNavigate);
    for (QPushButton *b : {bbUp, bbDown, bbTop, bbBottom})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(bbSelect);
    buttons->addWidget(bbCancel);
    auto *root = new QVBoxLayout(this);
    root->addWidget(DBGrid1);
    root->addLayout(buttons);
    resize(640, 400);

    // Each button's action runs inside the application's run call rather than directly in the
    // slot.
    const auto act = [this](QPushButton *b, std::function<void()> run) {
        connect(b, &QPushButton::clicked, this,
            [run = std::move(run)] { ui::Application::instance()->run(run); });
    };
    act(bbUp, [this] { ActiveQuery.prior(); });
    act(bbDown, [this] { ActiveQuery.next(); });
    act(bbTop, [this] { ActiveQuery.first(); });
    act(bbBottom, [this] { ActiveQuery.last(); });
    act(bbSelect, [this] { bbSelectClick(); });
    act(bbCancel, [this] { done(ui::mrCancel); });
    // A double click on the grid acts exactly like Select.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
        [this] { ui::Application::instance()->run([this] { bbSelectClick(); }); });
}

TfmQueryRcts::~TfmQueryRcts()
{
    ActiveQuery.close();
    VoidQuery.close();
    TableSales.close();
}

void TfmQueryRcts::reject()
{
    done(ui::mrCancel);
}

void TfmQueryRcts::SetList(ReceiptList list)
{
    // The query is closed before its statement is replaced; parameters are set only after setSql,
    // which installs the new statement they belong to.
    ActiveQuery.close();
    // The all-sales list has no parameters; the other two append a type condition to ShiftList,
    // INV or CSL for reprints and CSL alone for voids.
    if (list == ReceiptList::AllCashSales) {
        ActiveQuery.setSql(QStringLiteral("Select * from Rvsales a\n"
                                          "Where transtype = 'CSL'\n"
                                          "And Void = 0\n"
                                          "Order by Transdate, TransNo"));
    } else {
        ActiveQuery.setSql(ShiftList
            + (list == ReceiptList::ShiftReprint
                    ? QStringLiteral("And ((TransType = 'INV') or (TransType = 'CSL'))\n")
                    : QStringLiteral("And transtype = 'CSL'\n"))
            + QStringLiteral("And Void = 0\n"
                             "Order by Transdate, TransNo"));
        ActiveQuery.setParam(QStringLiteral("mtillno"), dmRivex->Station.tillNo);
        ActiveQuery.setParam(QStringLiteral("mShift"), dmRivex->Station.shiftNo);
        ActiveQuery.setParam(QStringLiteral("mcashier"), dmRivex->Station.cashier);
    }
    // Only the reprint list gets the reprint caption: both ShiftVoid and AllCashSales read "Void
    // Receipts".
    setWindowTitle(list == ReceiptList::ShiftReprint ? QStringLiteral("Reprint Receipts")
                                                     : QStringLiteral("Void Receipts"));
}

void TfmQueryRcts::bbSelectClick()
{
    // The guard closes the window with mrCancel on every exit, the early return and any exception
    // included.
    struct CloseWindow
    {
        TfmQueryRcts *window;
        ~CloseWindow() { window->done(ui::mrCancel); }
    } close {this};
    // On a closed or empty list nothing is done, yet the window still closes.
    if (!ActiveQuery.active() || !ActiveQuery.hasRecord())
        return;
    // The action follows gReceiptMode, not the list: 1 reprints, any other value voids, whatever
    // list was shown.
    if (gReceiptMode == 1)
        Reprint();
    else
        VoidReceipt();
}

void TfmQueryRcts::Reprint()
{
    const Receipt receipt(ActiveQuery);
    // Yes prints through printDocument; any other answer previews the POS receipt layout instead.
    const bool yes = askPrintQuestion(QStringLiteral("Reprint Receipt - ") + receipt.transNo,
                         QStringLiteral("Reprint Receipt ?"))
        == ui::mrYes;
    if (yes) {
        printDocument(receipt.transType, receipt.transNo, receipt.lineNo);
        return;
    }
    // PosRct previews from QSales, so the sale query is opened for it and closed by the guard once
    // the preview returns.
    const CloseSale closeSale;
    OpenSaleQuery(receipt.transType, receipt.transNo, receipt.lineNo);
    PosRct->preview();
}

void TfmQueryRcts::VoidReceipt()
{
    const Receipt receipt(ActiveQuery);
    if (askPrintQuestion(
            QStringLiteral("Void Receipt - ") + receipt.transNo, QStringLiteral("Void Receipt ?"))
        != ui::mrYes)
        return;
    // These locals are filled inside the posting lambda and read after it only when the posting
    // succeeded.
    TdmRivex &rv = *dmRivex;
    db::Table &sales = rv.taSales;
    db::Table &lines = rv.taItems;
    QString creditNote;
    qint32 creditLineNo = 0;
    QString creditCustNo;
    double creditNet = 0;

    // The credit note of the till, booked in the receipt's shift; no sales order of the open
    // sale is marked sold by it.
    PostingDocument voiding
        = TillDocument(TransType::CreditNote, QStringLiteral("Voided Cash Sale (POS) "));
    voiding.till = false;
    voiding.tenderEntry = true;
    // Its header has the receipt's own amounts, so that its ledger rows mirror the sale's.
    voiding.totals
        = DocumentTotals {receipt.gross, receipt.discount, receipt.vat, receipt.levy, receipt.net};
    // A false result stops the void after the two data sets are closed, with no globals set and
    // nothing printed.
    const bool posted = PostTillTransaction(voiding, [&] {
        // VoidQuery is reopened on the receipt's internal line number, giving its CSL lines in
        // RECNO order.
        VoidQuery.close();
        VoidQuery.setParam(QStringLiteral("mlineno"), receipt.lineNo);
        VoidQuery.open();

        // The credit note's header: numbered from the credit-note counter as it is posted.
        const LineCopy copy; // the lines are copied under the header once it is posted
        sales.insert();
        put(sales, u"CUSTNO", receipt.custNo);
        put(sales, u"Tillno", receipt.tillNo);
        put(sales, u"SHIFTNO", receipt.shiftNo);
        put(sales, u"PAYTYPE", receipt.payType);
        put(sales, u"CASHIER", dmRivex->Station.cashier);
        put(sales, u"TRANSST", QString(PayStatus::Paid));
        put(sales, u"VOID", true);
        sales.post();
        // Number and line number are read only after post, since they are the values posting gave
        // the header; the lines and the shift entry depend on them.
        creditNote = text(sales, u"TRANSNO");
        creditLineNo = qint32(sales.fieldByName(u"LINENO")->asInteger());

        // Its lines: each post books the stock, serial units and income row back.
        {
            // Each line copies the fixed field list, so quantities and amounts equal the sale
            // line's.
            for (VoidQuery.first(); !VoidQuery.eof(); VoidQuery.next()) {
                lines.insert();
                put(lines, u"INV_NO", creditNote);
                for (const char16_t *field : copiedLineFields)
                    put(lines, field, VoidQuery.fieldByName(field)->value());
                lines.post();
                // Called on each line right after its post and before the next insert.
                rv.ReleaseSerialUnits(lines);
            }
        }
        // The net is taken from the posted credit note, so the void column and the reversing
        // receipt use the same figure.
        creditNet = number(sales, u"TRANSNET");
        creditCustNo = text(sales, u"CUSTNO");

        // The receipt itself, found again in the file: another till may have voided it.
        TableSales.open();
        if (!TableSales.locate(QStringLiteral("TRANSTYPE;LINENO;TRANSNO"),
                {QString(TransType::CashSale), receipt.lineNo, receipt.transNo}))
            throw db::Error(QStringLiteral("Receipt %1 cannot be found").arg(receipt.transNo));
        // Both checks throw before the receipt is edited, so a missing or already voided receipt
        // is never marked twice.
        if (TableSales.fieldByName(u"VOID")->asBoolean())
            throw db::Error(
                QStringLiteral("Receipt %1 has been voided already").arg(receipt.transNo));
        TableSales.edit();
        put(TableSales, u"VOID", true);
        put(TableSales, u"TRANSST", QString(PayStatus::Paid));
        TableSales.post();
        TableSales.close();

        // The void is booked in the receipt's shift and till under the voiding cashier.
        rv.EnsureShiftRow(receipt.shiftNo, dmRivex->Station.cashier, receipt.tillNo);
        db::Table &shift = rv.taShifts;
        const QString column = voidColumn(creditCustNo);
        shift.edit();
        // Example: Void5 at 200.00 and a credit net of 150.00 becomes 350.00.
        put(shift, column, number(shift, column) + creditNet);
        shift.post();

        // Cash and cheques were received: the reversing receipt pays them back.
        if (receipt.payType == PayType::Cash || receipt.payType == PayType::Cheque)
            PostTillReceipt(QStringLiteral("POS Voided Receipt "),
                {{u"CUSTNO", creditCustNo}, {u"TRNSAMOUNT", -creditNet}, {u"TRANSNET", -creditNet},
                    {u"AMOUNTPAID", 0.0}, {u"DNOTENO", creditNote},
                    {u"TRANSST", QString(PayStatus::Paid)}, {u"VOID", true},
                    {u"SHIFTNO", receipt.shiftNo}});
    });
    // Closed once the call returns, whether or not the void was posted.
    VoidQuery.close();
    TableSales.close();
    if (!posted)
        return;
    // The credit note is the till's last document once it is committed.
    gLastTransNo = creditNote;
    gLastTransNet = creditNet;
    gLastCustNo = creditCustNo;
    gLastLineNo = creditLineNo;
    // Messages held back during the transaction are shown only once it has succeeded.
    rv.ShowHeldMessages();

    printDocument(TransType::CreditNote, creditNote, creditLineNo); // once it is posted
}

void ShowReceiptQuery(ReceiptList list)
{
    // The window must have been created before this is called.
    Q_ASSERT(fmQueryRcts);
    db::Query &q = fmQueryRcts->ActiveQuery;
    // SetList comes first so the statement and parameters are in place when the list opens.
    fmQueryRcts->SetList(list);
    q.open();
    // The guard is declared after open, so a failed open leaves nothing for it to close.
    struct CloseList
    {
        db::Query &q;
        int uncaught = std::uncaught_exceptions();
        ~CloseList()
        {
            db::cleanUp([this] { q.close(); }, uncaught);
        }
    } closeList {q};
    // The modal result is not used: the chosen action has already run inside the window.
    ui::dialogs().showModal(*fmQueryRcts);
}
