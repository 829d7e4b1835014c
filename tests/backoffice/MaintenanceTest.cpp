// The technical menu's maintenance commands: re-index, price re-calculation, serial dump and
// the statement cut-off.
#include "BackOfficeFixture.h"
#include "OfficeDocumentsFixture.h"

#include "backoffice/Maintenance.h"
#include "data/Schema.h"
#include "platform/db/DbFixture.h"
#include "platform/db/Error.h"
#include "reports/EdReports.h"
#include "reports/RptAgeing.h"
#include "reports/RptStatement.h"
#include "support/GlobalWindows.h"
#include "support/ReportRows.h"
#include "support/StationRow.h"
#include "support/WidgetDriving.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTest>
#include <QTextStream>
#include <cmath>
#include <map>

namespace {

using MaintenanceTest = test::BackOfficeFixture;

// A table another program holds is named and skipped; every other one is re-indexed and the
// closing message names what was skipped. The data module is open again afterwards.
TEST_F(MaintenanceTest, ReindexSkipsAndNamesATableAnotherProgramHolds)
{
    QProcess worker;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VENDRA_WORKER_HOME", tmp.path() + "/worker");
    env.insert("VENDRA_WORKER_DATA", dataDir);
    worker.setProcessEnvironment(env);
    worker.start(QCoreApplication::applicationFilePath(),
        {"--gtest_filter=ReindexWorker.DISABLED_HoldStocks", "--gtest_also_run_disabled_tests"});
    QByteArray out;
    while (!out.contains("holding") && worker.waitForReadyRead(120000))
        out += worker.readAllStandardOutput();
    ASSERT_TRUE(out.contains("holding")) << out.constData();

    const size_t before = dialogs->shown().size();
    page->sbtm1Click();
    worker.closeWriteChannel(); // lets the worker go
    EXPECT_TRUE(worker.waitForFinished(120000));

    QStringList messages = messagesSince(before);
    ASSERT_EQ(messages.size(), 2) << messages.join(" | ").toStdString();
    EXPECT_EQ(messages[0], "File RvStocks could not be opened Exclusively");
    EXPECT_TRUE(messages[1].contains("RvStocks"));
    EXPECT_FALSE(messages[1].contains("Successfully"));
    const int tables = int(data::sharedTables().size() + data::stationTables().size());
    EXPECT_EQ(page->FileList->count(), tables);
    EXPECT_EQ(page->ProgressBar1->value(), tables - 1);
    EXPECT_TRUE(page->pnReindex->isHidden());
    EXPECT_TRUE(dmRivex->taStocks.active());
    EXPECT_TRUE(dmQuery->taTemp.active());
    // With nobody holding a table, every one is re-indexed.
    page->sbtm1Click();
    EXPECT_EQ(dialogs->lastMessage(), "Reindex completed Successfully !!!!.");
}

TEST(ReindexWorker, DISABLED_HoldStocks)
{
    const QString home = qEnvironmentVariable("VENDRA_WORKER_HOME");
    ASSERT_FALSE(home.isEmpty());
    QDir().mkpath(home);
    test::writeClientConfig(home, qEnvironmentVariable("VENDRA_WORKER_DATA"));
    db::Connection c;
    c.setAliasName("Rivex");
    db::Table stocks(&c, "RvStocks");
    stocks.open();
    QTextStream(stdout) << "holding" << Qt::endl;
    QTextStream in(stdin);
    while (!in.atEnd())
        in.readLine();
}

// The VAT-inclusive price from the price without VAT and the VAT code's rate, in one
// transaction, for the station's warehouse only.
TEST_F(MaintenanceTest, PriceReCalcFollowsTheRateAndTheRounding)
{
    set(dmRivex->taVatRates, {{"Code", "B"}, {"Rate", 0.0}});
    struct Case
    {
        const char *code, *whouse, *vat;
        double price, incl;
        double rounded, unrounded; // expected prices after the run
    };
    const Case cases[] = {
        {"P1", "0001", "A", 10.00, 1, 11.60, 11.60}, {"P2", "0001", "A", 10.02, 1, 11.60, 11.6232},
        {"P3", "0001", "B", 10.02, 1, 10.00, 10.02},
        {"P4", "0001", "Z", 10.00, 7, 7, 7}, // no rate for Z: left as it is
        {"P5", "0001", "A", 0.00, 7, 7, 7}, // price 0: left as it is
        {"P6", "0002", "A", 10.00, 7, 7, 7}, // another warehouse
    };
    const auto price = [](const Case &c, const double *incl) {
        db::Table t(&dmRivex->dbRivex, "RvStocks");
        t.open();
        if (!t.locate("PROD_CODE;WHOUSE", {c.code, c.whouse})) {
            t.append();
            t.fieldByName(u"PROD_CODE")->setValue(QString(c.code));
            t.fieldByName(u"WHOUSE")->setValue(QString(c.whouse));
            t.fieldByName(u"VAT_CODE")->setValue(QString(c.vat));
            t.fieldByName(u"UNIT_PRICE")->setValue(c.price);
        } else if (incl) {
            t.edit();
        }
        if (incl) {
            t.fieldByName(u"UNIT_PRICEINCL")->setValue(*incl);
            t.post();
        }
        return t.fieldByName(u"UNIT_PRICEINCL")->asFloat();
    };
    for (const bool rounding : {true, false}) {
        SCOPED_TRACE(rounding ? "rounding" : "no rounding");
        for (const Case &c : cases)
            price(c, &c.incl);
        test::setWarehouse(*dmRivex, "0001");
        test::setRounding(*dmRivex, rounding);
        PriceReCalc();
        for (const Case &c : cases)
            EXPECT_NEAR(price(c, nullptr), rounding ? c.rounded : c.unrounded, 1e-9) << c.code;
        EXPECT_EQ(dialogs->lastMessage(),
            "Update Completed !!!\rThese products have a VAT code without a rate and were NOT "
            "updated :\rP4");
    }
}

// The dump asks first, naming what goes; it deletes only lines without a document number.
TEST_F(MaintenanceTest, DumpAsksAndDeletesOnlyUnsavedLines)
{
    const auto lines = [](const char *table) {
        db::Table t(&dmRivex->dbRivex, table);
        t.open();
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.fieldByName(u"PROD_CODE")->asString().trimmed();
        return out;
    };
    const auto seed = [] {
        for (const char *table : {"RvItems", "RvOrders"}) {
            db::Table t(&dmRivex->dbRivex, table);
            t.open();
            int line = 0;
            for (const auto &[code, number] :
                {std::pair {"SAVED", "INV001"}, {"LOOSE", ""}, {"BLANK", "   "}}) {
                t.append();
                t.fieldByName(u"LINENO")->setValue(++line);
                t.fieldByName(u"PROD_CODE")->setValue(QString(code));
                t.fieldByName(u"INV_NO")->setValue(QString(number));
                t.post();
            }
        }
        set(dmRivex->taSerialno, {{"Prod_Code", "PHONE"}, {"Serialno", 1001}});
    };
    seed();
    dialogs->answerNo();
    DumpSerialNumbers();
    EXPECT_TRUE(dialogs->shown().back().text.contains("RvSerialno"));
    EXPECT_TRUE(dialogs->shown().back().text.contains("without a document number"));
    EXPECT_EQ(lines("RvItems").size(), 3);
    EXPECT_EQ(dmRivex->taSerialno.recordCount(), 1);

    const size_t before = dialogs->shown().size();
    dialogs->answerYes();
    DumpSerialNumbers();
    EXPECT_EQ(lines("RvItems"), QStringList {"SAVED"});
    EXPECT_EQ(lines("RvOrders"), QStringList {"SAVED"});
    EXPECT_TRUE(dmRivex->taSerialno.active());
    EXPECT_FALSE(dmRivex->taSerialno.exclusive());
    EXPECT_EQ(dmRivex->taSerialno.recordCount(), 0);
    EXPECT_EQ(messagesSince(before), (QStringList {"Dump Recovered !!!", "Finished !!!"}));

    // Another program using the serial numbers: the error, nothing deleted, no success.
    seed();
    db::Table holder(&dmRivex->dbRivex, "RvSerialno");
    holder.open();
    const size_t again = dialogs->shown().size();
    dialogs->answerYes();
    EXPECT_THROW(DumpSerialNumbers(), db::Error);
    EXPECT_EQ(lines("RvItems"), (QStringList {"SAVED", "SAVED", "LOOSE", "BLANK"}));
    EXPECT_TRUE(messagesSince(again).isEmpty());
    EXPECT_TRUE(dmRivex->taSerialno.active());
}

// ---- Clear Movement -------------------------------------------------------------------------

class ClearMovementTest : public test::BackOfficeFixture
{
protected:
    void SetUp() override
    {
        BackOfficeFixture::SetUp();
        fmRepForm = new TfmRepForm;
        fmStatement = new TfmStatement;
        gDetailedReport = false;
        // A owes 100 from February and paid 30 on the cut-off day; B's invoice and credit note
        // of January net to 0; C's sale of the day after the cut-off stays out of it; D owes
        // 150 dollars and 40 in the local currency, all from before the cut-off.
        sale("A", "INV", "1", {2023, 2, 10}, 100);
        sale("A", "RCT", "2", {2023, 3, 1}, 30);
        sale("B", "INV", "3", {2023, 1, 5}, 50);
        sale("B", "CRN", "4", {2023, 1, 6}, 50);
        sale("C", "INV", "5", {2023, 3, 2}, 10);
        sale("D", "INV", "6", {2023, 2, 15}, 200, "USD");
        sale("D", "RCT", "7", {2023, 2, 20}, 50, "USD");
        sale("D", "INV", "8", {2023, 1, 1}, 40);
        dmRivex->taSales.refresh();
    }
    void TearDown() override
    {
        test::dropGlobals(fmStatement, fmRepForm);
        gStatementCutoff = false;
        BackOfficeFixture::TearDown();
    }
    static void sale(const char *custNo, const char *type, const char *number, const QDate &date,
        double net, const char *currency = "LOC")
    {
        static int lineNo = 500;
        db::Table t(&dmRivex->dbRivex, "RvSales");
        t.open();
        t.append();
        const QVariantMap values {{"CUSTNO", custNo}, {"TRANSTYPE", type}, {"TRANSNO", number},
            {"LINENO", ++lineNo}, {"TRANSDATE", date}, {"TRANSNET", net}, {"TRNSAMOUNT", net},
            {"TRANSST", "NP"}, {"AMOUNTPAID", 0.0}, {"TCURRENCY", currency}};
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            t.fieldByName(it.key())->setValue(it.value());
        t.post();
    }
    // The rows of a sales table: customer, type, date, net and currency.
    static QStringList rowsOf(const QString &table)
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql("Select CustNo, TransType, TransDate, TransNet, TCurrency From " + table
            + " Order By CustNo, TransDate, TransType, TCurrency");
        q.open();
        QStringList out;
        for (; !q.eof(); q.next())
            out << QString("%1 %2 %3 %4 %5")
                       .arg(q.fieldByName(u"CustNo")->asString().trimmed(),
                           q.fieldByName(u"TransType")->asString(),
                           q.fieldByName(u"TransDate")->asDate().toString("dd/MM/yyyy"))
                       .arg(q.fieldByName(u"TransNet")->asFloat())
                       .arg(q.fieldByName(u"TCurrency")->asString());
        return out;
    }
    // Every customer's balance in every currency that has one: receipts and credit notes
    // count against it, the other documents (journals by their sign) for it.
    static std::map<QString, double> balances()
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql("Select CustNo, TCurrency, Sum(Case When TransType In ('RCT', 'CRN')"
                 " Then -TransNet Else TransNet End) As Balance From RvSales"
                 " Group By CustNo, TCurrency");
        q.open();
        std::map<QString, double> out;
        for (; !q.eof(); q.next()) {
            const double balance = q.fieldByName(u"Balance")->asFloat();
            if (std::fabs(balance) >= 0.005)
                out[q.fieldByName(u"CustNo")->asString().trimmed() + ' '
                    + q.fieldByName(u"TCurrency")->asString()]
                    = balance;
        }
        return out;
    }
    static int ledgerRows()
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql("Select Count(*) As N From RvGeneral");
        q.open();
        return int(q.fieldByName(u"N")->asInteger());
    }
    // The date, Yes to go on, No to the print question, and the preview closed.
    void answerPreview(const QString &date)
    {
        dialogs->answerText(date).answerYes().answerModal(ui::mrNo).answerModal(ui::mrCancel);
    }
};

TEST_F(ClearMovementTest, CarriesEachBalanceForwardOnceAndMovesTheOlderRows)
{
    const std::map<QString, double> owed {
        {"A LOC", 70}, {"C LOC", 10}, {"D LOC", 40}, {"D USD", 150}};
    const auto expectOwed = [&](const char *when) {
        const auto now = balances();
        ASSERT_EQ(now.size(), owed.size()) << when;
        for (const auto &[account, balance] : owed)
            EXPECT_NEAR(now.at(account), balance, 0.005) << when << ' ' << account.toStdString();
    };
    expectOwed("before");
    answerPreview("01/03/2023");
    ClearMovement();
    EXPECT_FALSE(gStatementCutoff);
    expectOwed("after one run");
    // One balance record per account and currency with a balance, carrying what moved; no
    // ledger lines; the rows of the cut-off day and later stay.
    const QStringList kept {"A JRN 01/03/2023 100 LOC", "A RCT 01/03/2023 30 LOC",
        "C INV 02/03/2023 10 LOC", "D JRN 01/03/2023 40 LOC", "D JRN 01/03/2023 150 USD"};
    const QStringList moved {"A INV 10/02/2023 100 LOC", "B INV 05/01/2023 50 LOC",
        "B CRN 06/01/2023 50 LOC", "D INV 01/01/2023 40 LOC", "D INV 15/02/2023 200 USD",
        "D RCT 20/02/2023 50 USD"};
    EXPECT_EQ(rowsOf("RvSales"), kept);
    EXPECT_EQ(rowsOf("RvSalesHist"), moved);
    EXPECT_EQ(ledgerRows(), 0);
    db::Query q(&dmRivex->dbRivex);
    q.setSql("Select Comments, TransNo From RvSales Where TransType = 'JRN'");
    q.open();
    EXPECT_TRUE(q.fieldByName(u"Comments")->asString().contains("Balance B/F"));
    EXPECT_FALSE(q.fieldByName(u"TransNo")->asString().trimmed().isEmpty());

    // Printing the statements afterwards writes nothing more, nor does a second run.
    dialogs->answerModal(ui::mrNo).answerModal(ui::mrCancel);
    sbDR6Click();
    EXPECT_EQ(rowsOf("RvSales"), kept);
    answerPreview("01/03/2023");
    ClearMovement();
    EXPECT_EQ(dialogs->lastMessage(),
        "There are no sales dated before 01/03/2023: nothing was carried forward or moved.");
    expectOwed("after two runs");
    EXPECT_EQ(rowsOf("RvSales"), kept);
    EXPECT_EQ(rowsOf("RvSalesHist"), moved);
}

// The date is asked first, then whether to go on; nothing is written before both answers.
TEST_F(ClearMovementTest, AnEmptyOrWrongDateOrANoWritesNothing)
{
    const QStringList before = rowsOf("RvSales");
    dialogs->answerText("");
    ClearMovement();
    dialogs->answerCancel();
    ClearMovement();
    dialogs->answerText("31/02/2023");
    EXPECT_THROW(ClearMovement(), db::Error);
    EXPECT_FALSE(gStatementCutoff);
    dialogs->answerText("01/03/2023").answerNo();
    ClearMovement();
    EXPECT_FALSE(gStatementCutoff);
    EXPECT_EQ(rowsOf("RvSales"), before);
    EXPECT_TRUE(rowsOf("RvSalesHist").isEmpty());
}

// A failure while the rows move leaves every row in place and no balance record behind.
TEST_F(ClearMovementTest, AFailureMidMoveWritesNothing)
{
    db::Query trap(&dmRivex->dbRivex);
    trap.setSql("Create Trigger FailHistory Before Insert On RvSalesHist"
                " When New.TransNo = '3' Begin Select Raise(Abort, 'disk full'); End");
    trap.execSql();
    const QStringList before = rowsOf("RvSales");
    answerPreview("01/03/2023");
    try {
        ClearMovement();
        ADD_FAILURE() << "the move went through";
    } catch (const db::Error &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("disk full")) << e.what();
    }
    EXPECT_FALSE(gStatementCutoff);
    EXPECT_FALSE(dmRivex->dbRivex.inTransaction());
    EXPECT_EQ(rowsOf("RvSales"), before);
    EXPECT_TRUE(rowsOf("RvSalesHist").isEmpty());
}

// ---- What is open, as every debtor report and the cut-off see it ----------------------------

// A day of a shop: two cash sales at the till paid with change, by keys; an account sale part
// paid by an allocated receipt, an unallocated receipt and a credit note for C1; an account sale
// paid in full by its allocated receipt for C2; a deposit for C3. The office's documents are
// typed into their windows from the Debtors menu. The reports are run from the Back Office page
// as the user runs them, each account's balance read from what they print.
class OpenAmountsTest : public test::OfficeDocumentsFixture
{
protected:
    void SetUp() override
    {
        OfficeDocumentsFixture::SetUp();
        fmRepForm = new TfmRepForm;
        fmStatement = new TfmStatement;
        fmAgeing = new TfmAgeing;
        page->setCommand(&TBackOffice::sbDR5, [] { sbDR5Click(); });
        page->setCommand(&TBackOffice::sbDR6, [] { sbDR6Click(); });
        page->setCommand(&TBackOffice::sbtm4, [] { ClearMovement(); });
        for (const char *custNo : {"CASH01", "C1", "C2", "C3"})
            insert("RvClients", {{"CUSTNO", custNo}, {"CUSTNAME", QString("Name ") + custNo}});
        dmRivex->taClients.refresh();
        // The shop keeps a day's takings in the drawer: no cash-drop alert between the sales.
        dmRivex->taLastno.first();
        dmRivex->taLastno.edit();
        dmRivex->taLastno.fieldByName(u"DRAWLIMIT")->setValue(100000.0);
        dmRivex->taLastno.post();
        everyRight();
    }
    void TearDown() override
    {
        test::dropGlobals(fmAgeing, fmStatement, fmRepForm);
        gDetailedReport = gStatementCutoff = false;
        OfficeDocumentsFixture::TearDown();
    }

    // A cash sale of one loaf (116.00) rung up and paid with 200 by keys.
    void sellWithChange()
    {
        const size_t before = dialogs->shown().size();
        sellByKeys();
        ASSERT_EQ(messagesSince(before), QStringList {"Please Give the Change "});
    }

    // The report of a Debtor Reports button, Summary or Detailed chosen on its popup, run by a
    // click and previewed.
    void runDebtorReport(QPushButton *button, bool detailed)
    {
        const QPoint at = button->rect().center();
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, button->mapToGlobal(at));
        QApplication::sendEvent(button, &menu);
        QMenu *popup = page->PrintPreview;
        ASSERT_TRUE(popup->isVisible());
        const QPointF item
            = QRectF(popup->actionGeometry(detailed ? page->Preview1 : page->Print1)).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, item, popup->mapToGlobal(item), Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {});
            QApplication::sendEvent(popup, &e);
        }
        ASSERT_EQ(gDetailedReport, detailed);
        dialogs->answerModal(ui::mrNo).answerModal(ui::mrCancel);
        test::click(button);
    }
    // Each account's balance as the statements print it: the account block names the account,
    // its footer ends with the balance. Accounts without a balance are left out.
    static std::map<QString, QString> statementBalances()
    {
        std::map<QString, QString> out;
        QString account;
        for (const QString &row : test::bandRows(fmStatement->Report)) {
            const QStringList cells = row.section(':', 1).split('|');
            if (row.startsWith("groupHeader:") && cells.size() > 1)
                account = cells[1];
            else if (row.startsWith("groupFooter:") && cells.back() != "0.00")
                out[account] = cells.back();
        }
        return out;
    }
    // Each account's balance as the ageing summary prints it (accounts with a balance only).
    static std::map<QString, QString> ageingBalances()
    {
        std::map<QString, QString> out;
        for (const QString &row : test::bandRows(fmAgeing->Report)) {
            const QStringList cells = row.section(':', 1).split('|');
            if (row.startsWith("groupFooter:") && cells.front() != "TOTALS" && cells.size() > 2)
                out[cells.front()] = cells[2];
        }
        return out;
    }
    // The balances the cut-off carried forward, one balance record per account.
    static std::map<QString, QString> carriedBalances()
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql("Select CUSTNO, TRANSNET From RvSales Where TRANSTYPE = 'JRN'"
                 " And COMMENTS Like '%Balance B/F%'");
        q.open();
        std::map<QString, QString> out;
        for (q.first(); !q.eof(); q.next())
            out[q.fieldByName(u"CUSTNO")->asString().trimmed()]
                = FormatAmount(q.fieldByName(u"TRANSNET")->asFloat());
        return out;
    }
};

// After a day with change given, account sales, part payments, receipts, a credit note and a
// deposit, every account owes the same in the summary and detailed statements, the ageing and
// the balance the cut-off carries forward.
TEST_F(OpenAmountsTest, StatementsAgeingAndTheCutOffAgreeAfterADayWithChangeGiven)
{
    sellWithChange();
    sellWithChange();
    const size_t sold = dialogs->shown().size();
    const QString c1Sale = documentByClicks("sbD8", "Name C1", 2); // 232.00
    receiptByClicks("C1", 100, c1Sale); // part payment
    receiptByClicks("C1", 30);
    documentByClicks("sbD7", "Name C1", 1, 58); // half the loaf's price credited
    receiptByClicks("C2", 116, documentByClicks("sbD8", "Name C2", 1));
    depositByClicks("C3", 500);
    EXPECT_TRUE(messagesSince(sold).isEmpty()) << messagesSince(sold).join('|').toStdString();
    const std::map<QString, QString> owed {{"C1", "44.00"}, {"C3", "-500.00"}};

    test::click(page->sbDebtors);
    test::click(page->sbD10);
    ASSERT_EQ(page->csMenu->currentIndex(), TBackOffice::DebtorReports);
    runDebtorReport(page->sbDR6, false);
    EXPECT_EQ(statementBalances(), owed) << "summary statements";
    runDebtorReport(page->sbDR6, true);
    EXPECT_EQ(statementBalances(), owed) << "detailed statements";
    runDebtorReport(page->sbDR5, false);
    EXPECT_EQ(ageingBalances(), owed) << "ageing";

    // The cut-off of tomorrow carries every account's balance forward.
    typePassword(SetupPassword);
    test::click(page->sbSetup);
    typePassword(SetupPassword);
    test::click(page->button("sbS6"));
    ASSERT_EQ(page->csMenu->currentWidget(), page->gbTech);
    dialogs->answerText(ui::Application::dateToStr(QDate::currentDate().addDays(1)))
        .answerYes()
        .answerModal(ui::mrNo)
        .answerModal(ui::mrCancel);
    test::click(page->button("sbtm4"));
    EXPECT_EQ(carriedBalances(), owed) << "carried forward";
}

} // namespace

namespace {

// The technical menu reached with the mouse behind its two passwords: "Price Re-Calc" sets
// the station's VAT-inclusive prices from the prices without VAT, and no other warehouse's.
TEST_F(MaintenanceTest, PriceReCalcIsReachedByMouseThroughTheTechnicalMenu)
{
    for (const char *whouse : {"0001", "0002"})
        insert("RvStocks",
            {{"PROD_CODE", "SOAP"}, {"WHOUSE", whouse}, {"VAT_CODE", "A"}, {"UNIT_PRICE", 50.0},
                {"UNIT_PRICEINCL", 1.0}});
    rights({5, 39});
    typePassword(SetupPassword);
    QTest::mouseClick(page->sbSetup, Qt::LeftButton);
    typePassword(SetupPassword);
    QTest::mouseClick(page->button("sbS6"), Qt::LeftButton);
    ASSERT_EQ(page->csMenu->currentWidget(), page->gbTech);
    QTest::mouseClick(page->button("sbtm3"), Qt::LeftButton);
    EXPECT_TRUE(dialogs->lastMessage().startsWith("Update Completed !!!"));
    const auto incl = [](const char *whouse) {
        db::Query q(&dmRivex->dbRivex);
        q.setSql("Select UNIT_PRICEINCL From RvStocks Where PROD_CODE = 'SOAP' And WHOUSE = :w");
        q.setParam("w", QString(whouse));
        q.open();
        return q.fieldByName(u"UNIT_PRICEINCL")->asFloat();
    };
    EXPECT_NEAR(incl("0001"), 58, 0.005);
    EXPECT_NEAR(incl("0002"), 1, 0.005);
    QTest::mouseClick(page->button("sbtm8"), Qt::LeftButton);
    EXPECT_EQ(page->csMenu->currentWidget(), page->gbSetup);
}

} // namespace
