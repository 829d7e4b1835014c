// The receipt query window: reprints and voids of sales the till really posted, and the POS
// receipt layout it previews.
#include "till/QueryRcts.h"
#include "till/ReceiptWindowsFixture.h"

#include "data/Invoice2.h"
#include "data/Routines.h"
#include "platform/report/Layout.h"
#include "platform/ui/DbGrid.h"
#include "pos/PrintDlg.h"
#include "pos/ReceiptPrinting.h"
#include "pos/TillSaleFixture.h"
#include "support/CashSaleNumber.h"
#include "support/LedgerCheck.h"
#include "support/StationRow.h"
#include "support/WidgetDriving.h"
#include "till/RptPosReceipt.h"

#include <QDir>
#include <QFile>
#include <QPushButton>

namespace {

using namespace test;

// The till of the sale posting tests with its customers and its receipt windows.
class QueryRctsTest : public ReceiptWindowsFixture
{
protected:
    void SetUp() override
    {
        ReceiptWindowsFixture::SetUp();
        for (const char *custNo : {"CASH01", "CASH02", "CASH03", "CASH04", "VISA01", "C1"})
            add(dmRivex->taClients,
                {{"CUSTNO", custNo}, {"CUSTNAME", QString("Customer ") + custNo}});
    }

    // Posts the open sale with the tender; gives the sale's number.
    QString sell(const Tender &tender, const QString &ref = {})
    {
        const SaleTender paid = setTender(tender, ref);
        EXPECT_TRUE(PostPosSale(paid, tenderedSale(paid)));
        return gLastTransNo;
    }

    // The cashier's way through the window: it opens on the list as the till's buttons open
    // it, the row of the sale numbered transNo (the n-th such row, of `type` when given) is
    // clicked in the grid, `then` scripts what the window asks next, and Select is clicked;
    // without such a row Cancel is clicked and the result is false.
    bool select(ReceiptList list, const QString &transNo, int n = 1, const QString &type = {},
        const std::function<void()> &then = {})
    {
        bool found = false;
        dialogs->answerModal(ui::mrCancel, [&](QDialog &) {
            found = clickRow(transNo, n, type);
            if (found && then)
                then();
            test::click(found ? fmQueryRcts->bbSelect : fmQueryRcts->bbCancel);
        });
        ShowReceiptQuery(list);
        return found;
    }
    bool select(ReceiptList list, const QString &transNo, const std::function<void()> &then)
    {
        return select(list, transNo, 1, {}, then);
    }

    // Clicks the rows showing receipt number transNo until the n-th of `type` is current.
    static bool clickRow(const QString &transNo, int n, const QString &type)
    {
        test::showActive(*fmQueryRcts);
        ui::DbGrid &grid = *fmQueryRcts->DBGrid1;
        const int numberColumn = 3; // "Receipt No."
        EXPECT_EQ(
            grid.model()->headerData(numberColumn, Qt::Horizontal).toString(), "Receipt No.");
        for (int row = 0; row < grid.model()->rowCount(); ++row) {
            const QModelIndex cell = grid.model()->index(row, numberColumn);
            if (cell.data().toString() != transNo)
                continue;
            grid.scrollTo(cell);
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(cell).center());
            const db::Query &q = fmQueryRcts->ActiveQuery;
            EXPECT_EQ(str(q, u"TRANSNO"), transNo) << "the row clicked is the current one";
            if ((type.isEmpty() || str(q, u"TRANSTYPE") == type) && --n == 0)
                return true;
        }
        return false;
    }

    // Voids the listed cash sale numbered transNo, answering the question Yes.
    void voidSale(const QString &transNo, int n = 1, ReceiptList list = ReceiptList::ShiftVoid)
    {
        gReceiptMode = 2;
        ASSERT_TRUE(select(list, transNo, n, {}, [this] { dialogs->answerModal(ui::mrYes); }));
    }

    static QString readFile(const QString &name)
    {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

// A cash sale voided: a credit note with the same lines, the stock and serial units back, the
// receipt marked void and gone from the list, the void column of the shift, a reversing
// receipt, every document's ledger balanced, and the credit note printed.
TEST_F(QueryRctsTest, VoidingACashSaleReversesItWhole)
{
    enterSale();
    const double net = dmQuery->SaleTotals().net;
    const QString sale = sell({1, "CASH01", 1000, "PD"});
    ASSERT_EQ(stock("P1"), 48);
    test::setCashier(*dmRivex, "ANN"); // another cashier voids it from the list of every cash sale
    voidSale(sale, 1, ReceiptList::AllCashSales);

    EXPECT_EQ(count("RvSales", "TRANSTYPE = 'CRN'"), 1);
    db::Query crn(&dmRivex->dbRivex);
    crn.setSql("Select * From RvSales Where TRANSTYPE = 'CRN'");
    crn.open();
    const QString note = str(crn, u"TRANSNO");
    EXPECT_EQ(gLastTransNo, note);
    EXPECT_EQ(str(crn, u"CUSTNO"), "CASH01");
    EXPECT_NEAR(num(crn, u"TRANSNET"), net, 1e-9);
    EXPECT_EQ(str(crn, u"TRANSST"), "PD");
    EXPECT_TRUE(crn.fieldByName(u"VOID")->asBoolean());
    EXPECT_EQ(crn.fieldByName(u"PAYTYPE")->asInteger(), 1);
    EXPECT_EQ(crn.fieldByName(u"SHIFTNO")->asInteger(), 5);
    EXPECT_EQ(str(crn, u"CASHIER"), "ANN");
    const QString lines = "Select PROD_CODE || ':' || QUANTITY || ':' || AMOUNTINCL From Rvitems "
                          "Where TRANSTYPE = :t Order By RECNO";
    EXPECT_EQ(joined(lines, {"CRN"}, " "), joined(lines, {"CSL"}, " "));
    EXPECT_EQ(count("Rvitems", "TRANSTYPE = 'CRN' And INV_NO = :n", {note}), 3);

    for (const char *code : {"P1", "P2", "SER"})
        EXPECT_EQ(stock(code), code == QString("SER") ? 5 : 50) << code;
    EXPECT_EQ(
        count("RvBatch", "Status = 'A' And Transtype = 'GRA' And Serialno In (1001, 1002)"), 2);
    EXPECT_EQ(
        value("Select VOID || TRANSST From RvSales Where TRANSTYPE = 'CSL'").toString(), "1PD");
    EXPECT_NEAR(value("Select Void1 From RvShifts Where Shiftno = 5 And Cashier = 'ANN' And "
                      "Till = '02'")
                    .toDouble(),
        net, 1e-9);
    EXPECT_NEAR(value("Select Cash1 From RvShifts Where Cashier = 'ANN'").toDouble(), 0, 1e-9);

    db::Query rct(&dmRivex->dbRivex);
    rct.setSql("Select * From RvSales Where TRANSTYPE = 'RCT' And DNOTENO = :n And TRANSNET < 0");
    rct.setParam("n", note);
    rct.open();
    ASSERT_FALSE(rct.isEmpty());
    EXPECT_NEAR(num(rct, u"TRANSNET"), -net, 1e-9);
    EXPECT_NEAR(num(rct, u"AMOUNTPAID"), 0, 1e-9);
    EXPECT_TRUE(rct.fieldByName(u"VOID")->asBoolean());
    EXPECT_EQ(rct.fieldByName(u"SHIFTNO")->asInteger(), 5);
    for (const QString &ref : {str(crn, u"REF_NO"), str(rct, u"REF_NO"),
             value("Select REF_NO From RvSales Where TRANSTYPE = 'CSL'").toString()}) {
        const auto [sum, rows] = ledgerBalance(ref);
        EXPECT_NEAR(sum, 0, 0.005) << ref.toStdString();
        EXPECT_GT(rows, 0);
    }

    EXPECT_TRUE(readFile(ReceiptFileName("CRN", note)).contains(note));
    EXPECT_FALSE(fmQueryRcts->isVisible());
    EXPECT_EQ(fmPrintDlg->windowTitle(), "");
    EXPECT_FALSE(select(ReceiptList::ShiftVoid, sale));
    EXPECT_FALSE(select(ReceiptList::AllCashSales, sale));
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->lastMessage().toStdString();
}

// A void while a cash-book window enters its payment: the void posts as the till's own
// document, its VAT row and all, every reference balanced, and the window's document is as it
// was afterwards.
TEST_F(QueryRctsTest, AVoidAfterAnotherWindowPostsAsTheTills)
{
    enterSale();
    const QString sale = sell({1, "CASH01", 1000, "PD"});
    EnteredDocument cashbook;
    cashbook.enter(officeDocument("PMT", "CashBook Payment", "CB"));
    voidSale(sale, 1, ReceiptList::AllCashSales);
    EXPECT_EQ(count("RvSales", "TRANSTYPE = 'CRN' And VOID = 1"), 1);
    const QString ref = value("Select REF_NO From RvSales Where TRANSTYPE = 'CRN'").toString();
    EXPECT_EQ(count("RvGeneral", "TRANSNO = :r And ACCOUNTNO = '2200'", {ref}), 1);
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
    EXPECT_EQ(dmRivex->Posting().module, "CB");
    EXPECT_EQ(dmRivex->Posting().transType, "PMT");
    EXPECT_FALSE(dmRivex->Posting().till);
}

// The void column follows the customer; only cash and cheques get a reversing receipt.
TEST_F(QueryRctsTest, EachPayTypeIsVoidedIntoItsColumn)
{
    struct Case
    {
        Tender tender;
        int card; // index in the card list; -1 none
        const char *column;
        bool receipt;
    };
    const Case cases[] = {
        {{2, "CASH02", 0, "PD"}, -1, "Void2", true},
        {{3, "CASH03", 0, "PD"}, 1, "Void3", false},
        {{3, "VISA01", 0, "PD"}, 0, "Void5", false},
        {{4, "CASH04", 0, "PD"}, -1, "Void4", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.column);
        addOpenLine({"P1", 1, 116, 16});
        if (c.card >= 0)
            fmpnKeyPad->cbCards->setCurrentIndex(c.card);
        const QString sale = sell(c.tender, "REF1");
        const int receipts = count("RvSales", "TRANSTYPE = 'RCT'");
        const double before = value(QString("Select %1 From RvShifts Where Shiftno = 5 And "
                                            "Cashier = 'JO'")
                                        .arg(c.column))
                                  .toDouble();
        voidSale(sale);
        EXPECT_NEAR(value(QString("Select %1 From RvShifts Where Shiftno = 5 And Cashier = 'JO'")
                              .arg(c.column))
                        .toDouble(),
            before + 116, 1e-9);
        EXPECT_EQ(count("RvSales", "TRANSTYPE = 'RCT'"), receipts + (c.receipt ? 1 : 0));
        const QString ref = value("Select REF_NO From RvSales Where TRANSTYPE = 'CRN' And "
                                  "TRANSNO = :n",
            {gLastTransNo})
                                .toString();
        EXPECT_NEAR(ledgerBalance(ref).first, 0, 0.005);
    }
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->lastMessage().toStdString();
}

// Declining writes nothing; a failure anywhere in the void leaves every table as it was and
// tells why; a receipt voided meanwhile by another till is refused. The void then succeeds.
TEST_F(QueryRctsTest, AVoidIsWrittenWholeOrNotAtAll)
{
    enterSale();
    const QString sale = sell({1, "CASH01", 1000, "PD"});
    const QStringList before = snapshot();
    gReceiptMode = 2;
    ASSERT_TRUE(select(ReceiptList::ShiftVoid, sale, [this] { dialogs->answerModal(ui::mrNo); }));
    EXPECT_EQ(snapshot(), before);

    const auto fail = [](db::DataSet &) { throw db::Error("injected failure"); };
    struct Case
    {
        const char *where;
        db::Table *table;
    };
    const Case cases[] = {
        {"a ledger row", &dmRivex->taGeneral},
        {"the shift row", &dmRivex->taShifts},
        {"the reversing receipt's cash book", &dmRivex->taCashbook},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        c.table->beforePost = fail;
        dialogs->clear();
        voidSale(sale);
        c.table->beforePost = nullptr;
        EXPECT_FALSE(dmRivex->dbRivex.inTransaction());
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(dialogs->messages(), QStringList {"injected failure"});
        EXPECT_EQ(dmRivex->Posting().transType, "CSL"); // the till's sale is entered again
        EXPECT_TRUE(dmRivex->Posting().till);
        EXPECT_EQ(gLastTransNo, sale);
    }

    // Another till voids it after this one listed it.
    gReceiptMode = 2;
    dialogs->clear();
    db::Query mark(&dmRivex->dbRivex);
    QStringList marked;
    ASSERT_TRUE(select(ReceiptList::ShiftVoid, sale, [&] {
        mark.setSql("Update RvSales Set VOID = 1 Where TRANSTYPE = 'CSL'");
        mark.execSql();
        marked = snapshot();
        dialogs->answerModal(ui::mrYes);
    }));
    EXPECT_EQ(snapshot(), marked);
    EXPECT_EQ(dialogs->messages(), QStringList {"Receipt " + sale + " has been voided already"});
    mark.setSql("Update RvSales Set VOID = 0 Where TRANSTYPE = 'CSL'");
    mark.execSql();

    // Without automatic printing the credit note's A4 document is previewed.
    test::setStationValues(*dmRivex, {{"AUTOPRN", false}});
    dialogs->clear();
    ASSERT_TRUE(select(ReceiptList::ShiftVoid, sale,
        [this] { dialogs->answerModal(ui::mrYes).answerModal(ui::mrOk); }));
    EXPECT_EQ(count("RvSales", "TRANSTYPE = 'CRN'"), 1);
    EXPECT_EQ(gLastTransNo, "1"); // the failed voids consumed no credit-note number
    ASSERT_EQ(dialogs->shown().size(), 3); // the list, the question, the preview
    EXPECT_EQ(dialogs->shown()[2].text, "report::PreviewWindow");
    EXPECT_EQ(fmInvoice2->TransType, "CRN");
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->lastMessage().toStdString();
}

// Two stations of different cash-sale series give two sales the same visible number: each void
// credits and marks its own sale only, and each reprint shows its own lines.
TEST_F(QueryRctsTest, SalesOfTwoSeriesWithOneNumberAreKeptApart)
{
    addOpenLine({"P1", 1, 116, 16});
    const QString first = sell({1, "CASH01", 116, "PD"});
    dmRivex->taLastno.edit();
    dmRivex->taLastno.fieldByName(u"CSLCAT")->setValue(2);
    dmRivex->taLastno.post();
    addOpenLine({"P2", 3, 58, 16});
    QString second = sell({1, "CASH01", 174, "PD"});
    ASSERT_NE(first, second);
    test::giveCashSaleNumber(dmRivex->dbRivex, gLastLineNo, first);
    second = first;

    gReceiptMode = 1;
    ASSERT_TRUE(select(
        ReceiptList::ShiftReprint, second, 2, {}, [this] { dialogs->answerModal(ui::mrYes); }));
    const QString reprint = readFile(ReceiptFileName("CSL", second));
    EXPECT_TRUE(reprint.contains("* * R E P R I N T * *"));
    EXPECT_TRUE(reprint.contains("P2"));
    EXPECT_FALSE(reprint.contains("P1"));

    voidSale(second, 2);
    EXPECT_EQ(joined("Select PROD_CODE From Rvitems Where TRANSTYPE = 'CRN'"), "P2");
    EXPECT_EQ(stock("P2"), 50);
    EXPECT_EQ(stock("P1"), 49);
    EXPECT_EQ(joined("Select Cast(VOID As Integer) From RvSales Where TRANSTYPE = 'CSL' "
                     "Order By LINENO"),
        "0,1");
    voidSale(first);
    EXPECT_EQ(stock("P1"), 50);
    EXPECT_EQ(count("RvSales", "TRANSTYPE = 'CSL' And VOID = 1"), 2);
    EXPECT_EQ(count("Rvitems", "TRANSTYPE = 'CRN'"), 2);
}

// A cash sale, a sale on account and the void's credit note all numbered 1: each prints to its
// own file, and a reprint of a sale replaces that sale's file alone.
TEST_F(QueryRctsTest, EachDocumentPrintsToAFileOfItsOwn)
{
    addOpenLine({"P1", 1, 116, 16});
    const QString cash = sell({1, "CASH01", 200, "PD"});
    addOpenLine({"P2", 3, 58, 16});
    const QString invoice = sell({5, "C1", 0, "NP"});
    ASSERT_EQ(cash, invoice);
    gReceiptMode = 1;
    for (const char *type : {"CSL", "INV", "INV"})
        ASSERT_TRUE(select(ReceiptList::ShiftReprint, cash, 1, type,
            [this] { dialogs->answerModal(ui::mrYes); }));
    voidSale(cash, 1);
    ASSERT_EQ(gLastTransNo, cash); // the first credit note
    const struct
    {
        const char *type, *heading, *product;
    } files[] = {
        {"CSL", "Cash Sale No. : ", "P1"},
        {"INV", "Invoice No. : ", "P2"},
        {"CRN", "Credit Note No. : ", "P1"},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.type);
        const QString text = readFile(ReceiptFileName(f.type, cash));
        EXPECT_TRUE(text.contains(f.heading + cash)) << text.toStdString();
        EXPECT_TRUE(text.contains(f.product));
        EXPECT_FALSE(text.contains(QString(f.product) == "P1" ? "P2" : "P1"));
    }
    EXPECT_EQ(QDir().entryList({"RCT*.txt"}, QDir::Files).size(), 3);
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->lastMessage().toStdString();
}

// A reprint of every pay type prints the sale with the reprint banner; answered No it previews
// the POS receipt layout and prints nothing; with automatic printing off, Yes previews the A4
// document of the sale's own type.
TEST_F(QueryRctsTest, ReprintsOfEveryPayType)
{
    const Tender tenders[] = {{1, "CASH01", 200, "PD"}, {2, "CASH02", 0, "PD"},
        {3, "CASH03", 0, "PD"}, {4, "CASH04", 0, "PD"}, {5, "C1", 0, "NP"}};
    gReceiptMode = 1;
    for (const Tender &t : tenders) {
        SCOPED_TRACE(t.payType);
        addOpenLine({"P1", 1, 116, 16});
        const QString sale = sell(t, "REF1");
        // The sale on account is the first invoice: its number is the first cash sale's too.
        const QString type = t.payType == 5 ? "INV" : "CSL";
        ASSERT_TRUE(select(ReceiptList::ShiftReprint, sale, 1, type,
            [this] { dialogs->answerModal(ui::mrYes); }));
        const QString file = ReceiptFileName(type, sale);
        const QString printed = readFile(file);
        EXPECT_TRUE(printed.contains("* * R E P R I N T * *"));
        EXPECT_TRUE(printed.contains("116.00"));
        QFile::remove(file);
    }

    dialogs->clear();
    ASSERT_TRUE(select(ReceiptList::ShiftReprint, "1", 1, "CSL",
        [this] { dialogs->answerModal(ui::mrNo).answerModal(ui::mrOk); }));
    EXPECT_FALSE(QFile::exists(ReceiptFileName("CSL", "1")));
    ASSERT_EQ(dialogs->shown().size(), 3);
    EXPECT_EQ(dialogs->shown()[0].caption, "Reprint Receipts");
    EXPECT_EQ(dialogs->shown()[1].caption, "Reprint Receipt - 1");
    EXPECT_EQ(dialogs->shown()[2].text, "report::PreviewWindow");
    EXPECT_FALSE(dmQuery->QSales.active());

    test::setStationValues(*dmRivex, {{"AUTOPRN", false}});
    dialogs->clear();
    const QString invoice
        = value("Select TRANSNO From RvSales Where TRANSTYPE = 'INV'").toString();
    ASSERT_TRUE(select(ReceiptList::ShiftReprint, invoice, 1, "INV",
        [this] { dialogs->answerModal(ui::mrYes).answerModal(ui::mrOk); }));
    EXPECT_EQ(dialogs->shown().size(), 3);
    EXPECT_EQ(str(dmRivex->taSales, u"TRANSTYPE"), "INV");
    EXPECT_EQ(fmInvoice2->TransType, "INV");
    EXPECT_EQ(dmRivex->Posting().transType, "CSL");
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->lastMessage().toStdString();
}

// The lists: this till, shift and cashier (invoices too for a reprint), or every cash sale.
TEST_F(QueryRctsTest, TheListsAndTheirCaptions)
{
    addOpenLine({"P1", 1, 116, 16});
    sell({1, "CASH01", 116, "PD"});
    addOpenLine({"P1", 1, 116, 16});
    sell({5, "C1", 0, "NP"});
    test::setCashier(*dmRivex, "ANN");
    addOpenLine({"P1", 1, 116, 16});
    sell({1, "CASH01", 116, "PD"}); // no shift row of ANN: listed only among every sale
    test::setCashier(*dmRivex, "JO");
    // Each list as the window shows it: its caption, and each row's type and number walked
    // with Down from the top; Cancel closes it and the list with it.
    const auto rowsOf = [this](ReceiptList list) {
        QStringList out;
        dialogs->answerModal(ui::mrCancel, [&](QDialog &) {
            test::showActive(*fmQueryRcts);
            out << fmQueryRcts->windowTitle();
            const db::Query &q = fmQueryRcts->ActiveQuery;
            const int rows = fmQueryRcts->DBGrid1->model()->rowCount();
            test::click(fmQueryRcts->bbTop);
            for (int row = 0; row < rows; ++row) {
                out << str(q, u"TRANSTYPE") + str(q, u"TRANSNO");
                test::click(fmQueryRcts->bbDown);
            }
            test::click(fmQueryRcts->bbCancel);
        });
        ShowReceiptQuery(list);
        EXPECT_FALSE(fmQueryRcts->isVisible());
        EXPECT_FALSE(fmQueryRcts->ActiveQuery.active());
        return out;
    };
    EXPECT_EQ(
        rowsOf(ReceiptList::ShiftReprint), QStringList({"Reprint Receipts", "CSL1", "INV1"}));
    EXPECT_EQ(rowsOf(ReceiptList::ShiftVoid), QStringList({"Void Receipts", "CSL1"}));
    EXPECT_EQ(rowsOf(ReceiptList::AllCashSales), QStringList({"Void Receipts", "CSL1", "CSL2"}));
}

// The POS receipt layout: the lines, the totals and the amount in words under the change.
TEST_F(QueryRctsTest, ThePosReceiptLayout)
{
    addOpenLine({"P1", 1, 1250.50, 16});
    const QString sale = sell({1, "CASH01", 1250.50, "PD"});
    OpenSaleQuery("CSL", sale);
    auto pages = PosRct->layout();
    pages->finish();
    QStringList summary;
    for (int p = 0; p < pages->pagesReady(); ++p)
        for (const report::Row &row : pages->page(p).rows)
            if (row.band == report::BandType::Summary || row.band == report::BandType::Detail)
                for (const report::Cell &c : row.cells)
                    summary << c.text;
    EXPECT_EQ(summary,
        QStringList({"P1", "E", "P1", "1", "1,250.50", "1,250.50",
            "Total Amount Due :", "1,250.50", "Amount Tendered :", "1,250.50", "Change :", "0.00",
            AmountInWords("Shillings", "Cents", 1250.50)}));
    EXPECT_TRUE(summary.last().contains("Fifty"));
    dmQuery->QSales.close();
}

} // namespace
