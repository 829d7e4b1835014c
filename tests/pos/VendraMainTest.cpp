#include "pos/VendraMain.h"
#include "MainWindowFixture.h"
#include "PosFixture.h"
#include "support/FaultVfs.h"
#include "support/GlobalWindows.h"
#include "support/LedgerCheck.h"
#include "support/TestDatabase.h"
#include "support/WidgetDriving.h"

#include "platform/db/Connection.h"
#include "platform/db/PgLink.h"
#include "platform/db/ServerBackend.h"
#include "platform/ui/DbGrid.h"
#include "pos/PendingSale.h"
#include "pos/PostSale.h"
#include "support/StationRow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>
#include <iostream>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class VendraMainTest : public test::PosFixture
{
protected:
    void SetUp() override
    {
        PosFixture::SetUp();
        dialogs->answerNo(); // "Maximise Screen ?"
        main = std::make_unique<TVendraMain>();
    }
    void TearDown() override
    {
        main.reset();
        PosFixture::TearDown();
    }
    int count(db::Table &t)
    {
        t.refresh();
        return t.recordCount();
    }

    std::unique_ptr<TVendraMain> main;
};

TEST_F(VendraMainTest, ActivationMakesTheTillAndShiftRowsOnce)
{
    main->FormActivate();
    main->FormActivate();
    EXPECT_EQ(count(dmRivex->taTills), 1);
    EXPECT_EQ(count(dmRivex->taShifts), 1);
    db::Table &shift = dmRivex->taShifts;
    EXPECT_EQ(shift.fieldByName(u"Shiftno")->asInteger(), 5); // the company's number
    EXPECT_EQ(shift.fieldByName(u"Cashier")->asString(), "CLERK");
    EXPECT_EQ(shift.fieldByName(u"Till")->asString(), "02");
    EXPECT_FALSE(shift.fieldByName(u"Cash10")->isNull());
    EXPECT_EQ(dmRivex->Station.cashier, "CLERK");
    // The till rings up its own cash sale.
    EXPECT_EQ(main->Sale().transType, "CSL");
    EXPECT_EQ(main->Sale().module, "IN");
    EXPECT_TRUE(main->Sale().till);
    EXPECT_EQ(main->txtShiftno->text(), "02 - 5");
    EXPECT_EQ(main->txtOffice->text(), "Branch Store");
    EXPECT_EQ(main->windowTitle(),
        "Vendra 1.01 for Windows - Retail / Wholesale Point of Sale : "
        "Warehouse : [Branch Store] Till : [02 - 5] Cashier : Clerk One");
    EXPECT_EQ(main->TotalValue->text(), "Total : 0.00");
    EXPECT_EQ(dmRivex->taLastno.fieldByName(u"CASHIER")->asString(), "CLERK");
    // A new cashier gets a shift row of its own.
    gUserCode = "OTHER";
    main->FormActivate();
    EXPECT_EQ(count(dmRivex->taShifts), 2);
}

// The fault layer goes under the engine before any database is opened.
// The file of a sale an earlier run could not tell posted or not, damaged or made by hand: the
// start tells it once and sets it aside, settles nothing, and the till sells on.
TEST_F(VendraMainTest, AnUnreadableFileOfAnUnsettledSaleIsToldAndSetAside)
{
    const QByteArray damaged = R"({"version":1,"type":"CSL","transNo":"1; DROP","lineNo":"7"})";
    {
        QFile f(QDir::current().filePath(PendingSaleFileName));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged);
    }
    dialogs->clear();
    main->FormActivate();
    ASSERT_EQ(dialogs->messages().size(), 1) << dialogs->messages().join(" | ").toStdString();
    EXPECT_TRUE(dialogs->lastMessage().contains("could not be read"))
        << dialogs->lastMessage().toStdString();
    EXPECT_TRUE(dialogs->lastMessage().contains(RefusedPendingSaleFileName))
        << dialogs->lastMessage().toStdString();
    EXPECT_FALSE(SaleOutcomeUnknown());
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(PendingSaleFileName)));
    QFile aside(QDir::current().filePath(RefusedPendingSaleFileName));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), damaged);
    // Told once: the next activation says nothing more.
    main->FormActivate();
    EXPECT_EQ(dialogs->messages().size(), 1) << dialogs->messages().join(" | ").toStdString();
}

class VendraMainFaultTest : public VendraMainTest
{
protected:
    void SetUp() override
    {
        test::FaultVfs::install();
        VendraMainTest::SetUp();
    }
    void TearDown() override
    {
        test::FaultVfs::disarm();
        VendraMainTest::TearDown();
    }
    void activate()
    {
        QEvent e(QEvent::WindowActivate);
        QCoreApplication::sendEvent(main.get(), &e);
    }
};

// A re-read that fails on the storage is said once: closing its message gives the window back,
// and that return does not read (and fail) again, nor does any activation until the cashier
// begins the next action; the activation after that reads once more.
TEST_F(VendraMainFaultTest, AFailedReReadIsSaidOnceNotAfterEveryOk)
{
    SKIP_ON_SERVER("the fault layer is under the data files");
    main->FormActivate();
    gUserCode = "OTHER"; // the station row is written on the next activation
    dialogs->clear();
    test::FaultVfs::arm(tmp.path(), 1, 10); // an I/O error
    activate();
    ASSERT_EQ(dialogs->messages().size(), 1);
    test::FaultVfs::arm(tmp.path(), 1, 10);
    activate(); // the message closed
    EXPECT_EQ(dialogs->messages().size(), 1);
    test::FaultVfs::disarm();
    activate(); // still the same action: the failure was told
    EXPECT_EQ(dialogs->messages().size(), 1);
    // A key pressed at the till begins the next action: its activation reads once more.
    QTest::keyClick(main->txtItem, Qt::Key_Shift);
    activate();
    EXPECT_EQ(dialogs->messages().size(), 1);
    EXPECT_EQ(dmRivex->taLastno.fieldByName(u"CASHIER")->asString(), "OTHER");
}

TEST_F(VendraMainTest, PerTillShiftsTakeTheTillsNumber)
{
    dmRivex->taSystemId.edit();
    dmRivex->taSystemId.fieldByName(u"PRESTATE")->setValue(true);
    dmRivex->taSystemId.post();
    main->FormActivate();
    EXPECT_EQ(dmRivex->Station.shiftNo, 1);
    EXPECT_EQ(dmRivex->taTills.fieldByName(u"Shiftno")->asInteger(), 1);
}

TEST_F(VendraMainTest, OnlyTheHeadOfficeTillSeesEveryWarehouse)
{
    set(dmRivex->taStocks, {{"PROD_CODE", "A"}, {"WHOUSE", "0001"}});
    set(dmRivex->taStocks, {{"PROD_CODE", "A"}, {"WHOUSE", "0002"}});
    main->FormActivate();
    EXPECT_EQ(dmRivex->taStocks.recordCount(), 1);
    dmRivex->taLastno.edit();
    dmRivex->taLastno.fieldByName(u"TILLNO")->setValue("Z");
    dmRivex->taLastno.post();
    main->FormActivate();
    EXPECT_EQ(dmRivex->taStocks.recordCount(), 2);
}

TEST_F(VendraMainTest, PagesFollowTheUsersCategory)
{
    struct Case
    {
        const char *category;
        bool pos, office, special;
    };
    for (const Case &c : {Case {"A", true, true, false}, Case {"B", false, true, false},
             Case {"S", false, true, true}, Case {"M", true, false, false}}) {
        gUserCategory = c.category;
        gBackOfficeActive = false; // a back-office page left showing would skip the activation
        main->FormActivate();
        EXPECT_EQ(main->MPages->isTabVisible(0), c.pos) << c.category;
        EXPECT_EQ(main->MPages->isTabVisible(1), c.office) << c.category;
        EXPECT_EQ(!main->pnSpecial->isHidden(), c.special) << c.category;
    }
}

TEST_F(VendraMainTest, QuickGroupButtonsTakeTheFirstFourGroups)
{
    main->FormActivate();
    for (QPushButton *b : {main->bb1, main->bb2, main->bb3, main->bb4, main->bbNext})
        EXPECT_FALSE(b->isEnabled());
    for (const char *g : {"BAKE", "DRNK", "DAIR", "HOUS"})
        set(dmRivex->taGroups, {{"CODE", g}, {"DESCRIPTION", QString(g) + " group"}});
    main->FormActivate();
    EXPECT_EQ(main->bb1->text(), "BAKE group");
    EXPECT_EQ(gQuickGroup4, "HOUS");
    EXPECT_TRUE(main->bb4->isEnabled());
    // Four groups fill one page: ">>" would page to four blank buttons.
    EXPECT_FALSE(main->bbNext->isEnabled());
    EXPECT_FALSE(main->bbPrior->isEnabled());
    set(dmRivex->taGroups, {{"CODE", "TOYS"}, {"DESCRIPTION", "TOYS group"}});
    main->FormActivate();
    EXPECT_TRUE(main->bbNext->isEnabled());
}

// A station whose warehouse has no row shows no warehouse name, not another row's.
TEST_F(VendraMainTest, AMissingWarehouseShowsNoName)
{
    main->FormActivate();
    EXPECT_EQ(main->txtOffice->text(), "Branch Store");
    dmRivex->taLastno.edit();
    dmRivex->taLastno.fieldByName(u"WHOUSE")->setValue("0009");
    dmRivex->taLastno.post();
    main->FormActivate();
    EXPECT_EQ(main->txtOffice->text(), "");
    EXPECT_TRUE(main->windowTitle().contains("Warehouse : []"));
}

TEST_F(VendraMainTest, ASaleInProgressKeepsItsLinesAndCustomer)
{
    main->FormActivate();
    {
        const DocumentEntry tillSale(*dmRivex, TillDocument("CSL", "Cash Sale (POS)"));
        set(dmQuery->taTemp, {{"Prod_code", "A"}, {"Quantity", 1.0}});
    }
    dialogs->answerText("Mr Otieno");
    main->Panel4Click();
    main->txtLpo->setText("L9");
    main->txtLpoExit();
    main->FormActivate();
    // No new sale was started.
    EXPECT_EQ(main->Sale().customerName, "Mr Otieno");
    EXPECT_EQ(main->Sale().lpoNo, "L9");
    EXPECT_EQ(main->txtLpo->text(), "L9");
    EXPECT_EQ(dmQuery->taTemp.recordCount(), 1);
}

// Maximised on a 1024 x 768 desktop, under a window manager's title bar and panel, the whole
// till page shows: the window never asks for more than that leaves.
TEST_F(VendraMainTest, TheWindowFitsTheSmallestScreen)
{
    main->FormActivate();
    main->bbCashierClick(); // the cashier panel up as well
    const QSize least = main->minimumSizeHint().expandedTo(main->minimumSize());
    EXPECT_LE(least.width(), 1024);
    EXPECT_LE(least.height(), 700) << least.height();
}

TEST_F(VendraMainTest, TheBannerLogoTurnsAtBothEnds)
{
    main->Panel29->resize(400, 41);
    gBannerMovingRight = true;
    main->Panel19->move(400 - 161 - 1, 0);
    main->Timer1Timer();
    EXPECT_FALSE(gBannerMovingRight);
    main->Panel19->move(1, 0);
    main->Timer1Timer();
    EXPECT_TRUE(gBannerMovingRight);
}

class TillKeysTest : public test::MainWindowFixture
{
protected:
    using Sent = QList<QByteArray>;
    // The statements sent to the server while the codes are rung up and paid by the keys, and
    // the times the till waited for the server meanwhile.
    Sent sellCounted(std::initializer_list<const char *> codes, quint64 *waits = nullptr)
    {
        Sent sent;
        db::PgLink::observeStatements([&sent](const QByteArray &sql) { sent << sql; });
        const quint64 waitsBefore = db::PgLink::waits();
        for (const char *code : codes)
            test::typeInto(QApplication::focusWidget(), code, Qt::Key_Return);
        typeValue("200");
        test::click(main->bbCash);
        db::PgLink::observeStatements({});
        if (waits)
            *waits = db::PgLink::waits() - waitsBefore;
        EXPECT_EQ(dialogs->lastMessage(), "Please Give the Change ");
        return sent;
    }
    // The statements sent to the server while a loaf of bread is sold by the keys.
    Sent sellBreadCounted() { return sellCounted({"bread"}); }
    // The statements of a sale by the keys after a first one, which fills what the connection
    // keeps for the next.
    Sent secondSaleCounted()
    {
        test::showActive(*main);
        sellBreadCounted();
        return sellBreadCounted();
    }
    // The sale's own transaction, the longest of the action's: its BEGIN and its COMMIT (the
    // end when there is none).
    static std::pair<Sent::const_iterator, Sent::const_iterator> saleTransaction(const Sent &sent)
    {
        auto sale = sent.cend(), saleEnd = sent.cend();
        for (auto begin = sent.cbegin(); begin != sent.cend(); ++begin) {
            if (!begin->startsWith("BEGIN"))
                continue;
            const auto commit = std::find(begin, sent.cend(), QByteArray("COMMIT"));
            if (sale == sent.cend() || commit - begin > saleEnd - sale)
                std::tie(sale, saleEnd) = std::pair(begin, commit);
        }
        return {sale, saleEnd};
    }
};

// A cashier's sale by the keys alone: a code in lower case and a barcode typed where the
// keyboard is, each with Enter; F2 for cash and the amount tendered typed into the calculator.
// The sale is posted with its receipt, every ledger reference balanced, and a new sale starts.
TEST_F(TillKeysTest, ASaleRungUpAndPaidInCashByKeys)
{
    test::showActive(*main);
    ASSERT_EQ(QApplication::focusWidget(), main->txtItem);
    test::typeInto(QApplication::focusWidget(), "bread", Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), main->txtItem);
    test::typeInto(QApplication::focusWidget(), "6002", Qt::Key_Return);
    EXPECT_EQ(lines(), (QStringList {"BREAD x1 = 116", "MILK x1 = 50"}));
    EXPECT_EQ(main->TotalValue->text(), "Total : 166.00");

    dialogs->answerModal(
        ui::mrOk, [](QDialog &) { test::typeInto(fmEdCalc->txtQuantity, "200"); });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    EXPECT_EQ(dialogs->lastMessage(), "Please Give the Change ");
    db::Query q(&dmRivex->dbRivex);
    q.setSql("Select TRANSTYPE, TRNSAMOUNT, AMOUNTPAID From RvSales Order By TRANSTYPE");
    q.open();
    QStringList sales;
    for (q.first(); !q.eof(); q.next())
        sales << QStringLiteral("%1 %2 %3")
                     .arg(q.fieldByName(u"TRANSTYPE")->asString())
                     .arg(q.fieldByName(u"TRNSAMOUNT")->asFloat())
                     .arg(q.fieldByName(u"AMOUNTPAID")->asFloat());
    EXPECT_EQ(sales.size(), 2) << sales.join(", ").toStdString(); // the sale and its receipt
    EXPECT_TRUE(sales.value(0).startsWith("CSL ")) << sales.join(", ").toStdString();
    EXPECT_TRUE(sales.value(0).endsWith(" 200")) << sales.join(", ").toStdString();
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
    EXPECT_TRUE(dmQuery->taTemp.isEmpty());
    EXPECT_EQ(main->TotalValue->text(), "Total : 0.00");
    EXPECT_EQ(QApplication::focusWidget(), main->txtItem);
}

// The file of an unsettled sale written by another till (or another station) for a sale that
// is in the data: this till tells it and sets it aside, and settles nothing: no receipt, no
// change, no drawer, its last sale unchanged.
TEST_F(TillKeysTest, AnUnsettledSaleFileOfAnotherTillIsToldAndSetAside)
{
    test::showActive(*main);
    test::typeInto(QApplication::focusWidget(), "bread", Qt::Key_Return);
    typeValue("200");
    test::click(main->bbCash);
    ASSERT_EQ(dialogs->lastMessage(), "Please Give the Change ");
    const QString number = gLastTransNo;
    const qint32 lineNo = gLastLineNo;
    ASSERT_FALSE(number.isEmpty());
    const QString station = db::stationIdentity(QDir::current().filePath("station.db"));
    const QString key = "00112233445566778899aabbccddeeff";
    const struct
    {
        const char *what;
        PendingSale file;
        const char *reason;
    } cases[] = {
        {"another till", {"CSL", number, lineNo, "01", 84, station, key}, "another till (01)"},
        {"another station", {"CSL", number, lineNo, "02", 84, "fedcba9876543210", key},
            "another station"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        KeepPendingSale(c.file);
        dialogs->clear();
        gLastTransNo.clear();
        main->FormActivate();
        ASSERT_EQ(dialogs->messages().size(), 1) << dialogs->messages().join(" | ").toStdString();
        EXPECT_TRUE(dialogs->lastMessage().contains(c.reason))
            << dialogs->lastMessage().toStdString();
        EXPECT_TRUE(dialogs->lastMessage().contains("set aside as pending-sale.refused"))
            << dialogs->lastMessage().toStdString();
        EXPECT_FALSE(SaleOutcomeUnknown());
        EXPECT_TRUE(gLastTransNo.isEmpty());
        EXPECT_EQ(main->TotalValue->text(), "Total : 0.00");
        EXPECT_FALSE(QFileInfo::exists(PendingSaleFileName));
    }
    EXPECT_TRUE(QFileInfo::exists(RefusedPendingSaleFileName));
    EXPECT_TRUE(QFileInfo::exists("pending-sale.refused-2.json"));
}

// A till sale on a server, by the keys: the statements it sends, counted. Once the till has
// sold on its connection, a sale asks the server's catalogue nothing: each table's answer is
// kept for the connection.
TEST_F(TillKeysTest, ATillSaleOnAServerAsksTheCatalogueNothingTwice)
{
    if (!test::onServer())
        GTEST_SKIP() << "the statements counted are those sent to a server";
    test::showActive(*main);
    const auto catalogue = [](const Sent &sent) {
        return int(std::count_if(sent.cbegin(), sent.cend(),
            [](const QByteArray &sql) { return sql.contains("pg_tables"); }));
    };
    const int firstCatalogue = catalogue(sellBreadCounted());
    const Sent sent = sellBreadCounted();
    const int total = int(sent.size());
    const auto [sale, saleEnd] = saleTransaction(sent);
    const int inSale = sale == sent.cend() ? 0 : int(saleEnd - sale) + 1;
    RecordProperty("statements", total);
    RecordProperty("statementsInTheSale", inSale);
    std::cout << "first sale's catalogue queries: " << firstCatalogue
              << "; the next sale: " << total << " statements, " << inSale
              << " in its transaction\n";
    EXPECT_EQ(catalogue(sent), 0) << total << " statements";
    EXPECT_LT(inSale, 150);
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

// A till sale on a server, by the keys: the tables its numbers are drawn from are taken with
// the draws themselves, no statement of its transaction only takes a table's lock, and they
// are given back after the commit in one statement. The new rows' auto-increment numbers come
// back from the inserts that draw them: no statement of the transaction only reads the
// numbers' book.
TEST_F(TillKeysTest, ATillSaleOnAServerTakesItsTablesWithItsDraws)
{
    if (!test::onServer())
        GTEST_SKIP() << "the statements counted are those sent to a server";
    const Sent sent = secondSaleCounted();
    const auto [sale, saleEnd] = saleTransaction(sent);
    ASSERT_NE(saleEnd, sent.cend());
    const auto count = [](auto from, auto to, const char *start) {
        return int(std::count_if(
            from, to, [start](const QByteArray &sql) { return sql.startsWith(start); }));
    };
    EXPECT_GT(saleEnd - sale, 20);
    EXPECT_EQ(count(sale, saleEnd, "SELECT pg_try_advisory_lock"), 0);
    EXPECT_EQ(count(saleEnd, sent.cend(), "SELECT pg_advisory_unlock"), 1);
    EXPECT_EQ(std::count_if(sale, saleEnd,
                  [](const QByteArray &sql) {
                      return sql.startsWith("SELECT") && sql.contains("vendra_autoinc");
                  }),
        0);
    EXPECT_GT(std::count_if(sale, saleEnd,
                  [](const QByteArray &sql) {
                      return sql.startsWith("INSERT") && sql.contains("RETURNING rowid, ");
                  }),
        0);
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

// A till sale on a server, by the keys: its transaction reads no row it holds already. The open
// sale was read for the sale's totals before it, and its lines are copied from that reading; the
// automatic receipt has no lines of its own to total, so neither the sale's lines just written
// nor the receipt's ledger lines are read back; nor is the delivery header just written.
TEST_F(TillKeysTest, ATillSaleOnAServerReadsNoRowItHolds)
{
    if (!test::onServer())
        GTEST_SKIP() << "the statements counted are those sent to a server";
    const Sent sent = secondSaleCounted();
    const auto [sale, saleEnd] = saleTransaction(sent);
    ASSERT_NE(saleEnd, sent.cend());
    const auto reads = [](auto from, auto to, const char *table) {
        const QByteArray quoted = QByteArray("\"") + table + '"';
        return int(std::count_if(from, to, [&quoted](const QByteArray &sql) {
            return sql.startsWith("SELECT") && sql.contains(" FROM ") && sql.contains(quoted);
        }));
    };
    const auto emptied = std::find_if(sale, saleEnd, [](const QByteArray &sql) {
        return sql.startsWith("DELETE FROM") && sql.contains("\"rvtitems\"");
    });
    ASSERT_NE(emptied, saleEnd);
    EXPECT_EQ(reads(sale, emptied, "rvtitems"), 0);
    EXPECT_EQ(reads(sale, saleEnd, "rvitems"), 0);
    EXPECT_EQ(reads(sale, saleEnd, "rvgrlitems"), 0);
    EXPECT_EQ(reads(sale, saleEnd, "rvheader"), 0);
    EXPECT_EQ(dialogs->lastMessage(), "Please Give the Change ");
    EXPECT_TRUE(dmQuery->taTemp.isEmpty());
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

// A till sale on a server, by the keys: a write whose answer the sale does not need at once
// (the stock row of a line the till's stock table does not stand on) goes without waiting,
// answered together with the next statement that waits: the till waits fewer times than it
// sends statements.
TEST_F(TillKeysTest, ATillSaleOnAServerWaitsFewerTimesThanItSendsStatements)
{
    if (!test::onServer())
        GTEST_SKIP() << "the statements counted are those sent to a server";
    test::showActive(*main);
    sellBreadCounted();
    quint64 waits = 0;
    const Sent sent = sellCounted({"bread", "6002"}, &waits);
    std::cout << "the sale: " << sent.size() << " statements, " << waits << " waits\n";
    EXPECT_LT(waits, quint64(sent.size()));
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

// A till sale on a server, by the keys: its lines' income accounts (their stock rows') are read
// in one statement, not one wait per line.
TEST_F(TillKeysTest, ATillSaleOnAServerReadsItsLinesAccountsAtOnce)
{
    if (!test::onServer())
        GTEST_SKIP() << "the statements counted are those sent to a server";
    test::showActive(*main);
    sellBreadCounted();
    const Sent sent = sellCounted({"bread", "6002", "bread"});
    const auto [sale, saleEnd] = saleTransaction(sent);
    ASSERT_NE(saleEnd, sent.cend());
    EXPECT_EQ(std::count_if(sale, saleEnd,
                  [](const QByteArray &sql) {
                      static const QRegularExpression account(
                          QStringLiteral(R"(^select .*\bsl_nlcat"? from )"),
                          QRegularExpression::CaseInsensitiveOption);
                      return account.match(QString::fromUtf8(sql)).hasMatch();
                  }),
        1);
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

// An entry the till did not take (its quantity asked and cancelled) stays in the box selected:
// the next code typed replaces it, and is rung up alone.
TEST_F(TillKeysTest, TheNextCodeReplacesAnEntryThatWasNotTaken)
{
    test::showActive(*main);
    dialogs->answerModal(ui::mrCancel); // the quantity of rice
    test::typeInto(QApplication::focusWidget(), "6003", Qt::Key_Return);
    EXPECT_TRUE(lines().isEmpty()) << lines().join(", ").toStdString();
    ASSERT_EQ(QApplication::focusWidget(), main->txtItem);
    EXPECT_EQ(main->txtItem->selectedText(), "6003");
    test::typeInto(QApplication::focusWidget(), "6002", Qt::Key_Return);
    EXPECT_EQ(lines(), QStringList {"MILK x1 = 50"});
    EXPECT_EQ(main->txtItem->text(), "");
    EXPECT_EQ(dialogs->pendingAnswers(), 0);
}

// The open sale's lines are written by the till's own actions, each holding the sale it rings
// up: a line begun between them, outside any action, is refused in words and leaves the open
// sale and its totals as they were; the next key goes on with the same sale.
TEST_F(TillKeysTest, AnOpenSaleLineBegunOutsideTheTillsActionsIsRefused)
{
    test::showActive(*main);
    test::typeInto(QApplication::focusWidget(), "bread", Qt::Key_Return);
    ASSERT_EQ(lines(), QStringList {"BREAD x1 = 116"});
    db::Table &temp = dmQuery->taTemp;
    try {
        temp.append();
        ADD_FAILURE() << "an open-sale line was begun outside the till's actions";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.message(), "No document is being entered");
    }
    if (temp.state() != db::DataSetState::Browse)
        temp.cancel();
    EXPECT_EQ(lines(), QStringList {"BREAD x1 = 116"});
    EXPECT_EQ(main->TotalValue->text(), "Total : 116.00");

    ASSERT_EQ(QApplication::focusWidget(), main->txtItem);
    test::typeInto(QApplication::focusWidget(), "6002", Qt::Key_Return);
    EXPECT_EQ(lines(), (QStringList {"BREAD x1 = 116", "MILK x1 = 50"}));
    EXPECT_EQ(main->TotalValue->text(), "Total : 166.00");
    temp.first();
    EXPECT_EQ(temp.fieldByName(u"Transtype")->asString(), "CSL");
}

// A receipt printer's port whose device is a named pipe the test reads: what a receipt writes
// stays there until taken, whatever the paper cut after it opens again.
class PipeDevice
{
public:
    explicit PipeDevice(const QString &path)
    {
        const QByteArray device = path.toLocal8Bit();
        if (::mkfifo(device.constData(), 0600) == 0)
            m_fd = ::open(device.constData(), O_RDWR | O_NONBLOCK);
    }
    ~PipeDevice()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    PipeDevice(const PipeDevice &) = delete;
    PipeDevice &operator=(const PipeDevice &) = delete;
    bool valid() const { return m_fd >= 0; }
    QByteArray take()
    {
        QByteArray out;
        char buffer[4096];
        for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;)
            out.append(buffer, n);
        return out;
    }

private:
    int m_fd = -1;
};

// The till on a server that goes away while a sale is open.
class ServerGoneTest : public test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        // The fixture is set up before the skip so that its tear-down finds what it expects.
        MainWindowFixture::SetUp();
        if (!test::onServer())
            GTEST_SKIP() << "a server to lose is the server's";
        gUserPassword = db::hashPassword("MINE");
        test::showActive(*main);
        ringBreadAndMilk();
        ASSERT_EQ(lines(), (QStringList {"BREAD x1 = 116", "MILK x1 = 50"}));
        dialogs->clear();
    }
    // The sale every case tenders, rung up by its keys unless it is still on the till.
    void ringBreadAndMilk()
    {
        if (!lines().isEmpty())
            return;
        test::typeInto(main->txtItem, "BREAD", Qt::Key_Return);
        test::typeInto(main->txtItem, "MILK", Qt::Key_Return);
    }
    // Cash tendered for the open sale: 200 in the tender keypad, then the Cash button.
    void tenderCash()
    {
        typeValue("200");
        test::click(main->bbCash);
    }
    // Cash tendered while `cut` holds the commit and the server goes: the till says once that
    // it cannot be told yet whether the sale was posted.
    void tenderCutOff(test::CommitCut &cut)
    {
        dialogs->clear();
        tenderCash();
        ASSERT_TRUE(cut.join()) << "the commit was not held";
        activate();
        ASSERT_EQ(dialogs->messages().size(), 1) << dialogs->messages().join(" | ").toStdString();
        EXPECT_TRUE(dialogs->lastMessage().contains("cannot be told yet"))
            << dialogs->lastMessage().toStdString();
    }
    // The till closed with an unsettled sale: Yes to the question, the password, and the
    // program ends saying nothing more.
    void quitWithPassword()
    {
        dialogs->clear();
        dialogs->answerYes();
        typePassword("MINE");
        main->close();
        activate();
        EXPECT_EQ(dialogs->pendingAnswers(), 0);
        EXPECT_TRUE(dialogs->messages().isEmpty())
            << dialogs->messages().join(" | ").toStdString();
    }
    // The till's list as it paints: each row's cells.
    QStringList listed() const
    {
        QStringList rows;
        const QAbstractItemModel *m = main->dbItems->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c)
                cells << m->index(r, c).data().toString().trimmed();
            rows << cells.join(' ');
        }
        return rows;
    }
    // The message box closed gives the window back, as on a desktop.
    void activate()
    {
        QEvent e(QEvent::WindowActivate);
        QCoreApplication::sendEvent(main.get(), &e);
    }
    // Receipts go as 40-column text to the port COM2, whose device is `device` (its folder may
    // be missing); the till reads the station's settings again.
    void printReceiptsTo(const QString &device)
    {
        QFile ini(tmp.path() + "/config/vendra/client.ini");
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write(QStringLiteral("\n[Ports]\nCOM2=%1\n").arg(device).toUtf8());
        ini.close();
        test::setStationValues(*dmRivex,
            {{"RECDET", true}, {"AUTOPRN", true}, {"FCourt", true}, {"PRNSIZE", 40},
                {"DRAWCODE", "0"}, {"PRNTYPE", "1 Port"}, {"PRNPORT", "COM2"}});
        main->FormActivate();
        const StationPrinting &printing = dmRivex->Station.printing;
        ASSERT_TRUE(printing.receipts && printing.autoPrint && printing.fiscalPrinter);
    }
    // A pipe the test reads, made the receipt printer's device.
    std::unique_ptr<PipeDevice> receiptPipe()
    {
        const QString printer = tmp.path() + "/printer";
        QDir().mkpath(printer);
        auto device = std::make_unique<PipeDevice>(printer + "/COM2");
        printReceiptsTo(printer + "/COM2");
        return device;
    }
    static QByteArray fileBytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The program ended (with the server still gone, as it may be) and started again once the
    // server is back: new data modules on a new connection, the window activated.
    template<typename Outage> void restartAfter(Outage &gone)
    {
        main.reset();
        test::dropGlobals(dmQuery, dmRivex);
        dialogs->clear(); // what the ending program said is not the new start's
        gone.back();
        dmRivex = new TdmRivex;
        dmRivex->DataModuleCreate();
        dmQuery = new TdmQuery(*dmRivex);
        dmQuery->DataModuleCreate();
        dialogs->answerNo(); // "Maximise Screen ?"
        main = std::make_unique<TVendraMain>();
        main->FormActivate();
    }
};

// The open sale is stored already: with the server gone the window closes after the usual
// question and password, and the sale is there at the next start.
TEST_F(ServerGoneTest, TheTillClosesAndItsOpenSaleIsThereAtTheNextStart)
{
    test::ServerGone gone(dataDir);
    dialogs->answerYes(); // "Do you realy want to Quit ?"
    typePassword("MINE");
    main->close();
    activate(); // the last question closed gives the window back: the program is ending
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join(" | ").toStdString();
    ASSERT_GE(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown().front().text, "Do you realy want to Quit ?");
    EXPECT_FALSE(dmQuery->taTemp.active());

    restartAfter(gone);
    EXPECT_EQ(lines(), (QStringList {"BREAD x1 = 116", "MILK x1 = 50"}));
    EXPECT_EQ(main->TotalValue->text(), "Total : 166.00");
    test::showActive(*main);
    test::typeInto(main->txtItem, "MILK", Qt::Key_Return);
    EXPECT_EQ(lines(), (QStringList {"BREAD x1 = 116", "MILK x1 = 50", "MILK x1 = 50"}));
}

// Each item typed while the server is gone is refused with one message: the window taken back
// when it closes does not read (and fail) again. Once the server is back the next item goes on.
TEST_F(ServerGoneTest, EachItemEnteredIsRefusedOnceUntilTheServerIsBack)
{
    test::ServerGone gone(dataDir);
    for (int entry = 1; entry <= 2; ++entry) {
        SCOPED_TRACE(entry);
        test::typeInto(main->txtItem, "MILK", Qt::Key_Return);
        activate();
        ASSERT_EQ(dialogs->messages().size(), entry)
            << dialogs->messages().join(" | ").toStdString();
        EXPECT_TRUE(dialogs->lastMessage().contains("connection"))
            << dialogs->lastMessage().toStdString();
        QTest::keyClick(main->txtItem, Qt::Key_A, Qt::ControlModifier); // typed over
    }
    gone.back();
    test::typeInto(main->txtItem, "MILK", Qt::Key_Return);
    activate();
    EXPECT_EQ(dialogs->messages().size(), 2) << dialogs->lastMessage().toStdString();
    EXPECT_EQ(lines(), (QStringList {"BREAD x1 = 116", "MILK x1 = 50", "MILK x1 = 50"}));
    EXPECT_EQ(main->TotalValue->text(), "Total : 216.00");
}

// A tender whose commit is cut with the server gone: nobody can tell whether the sale was
// posted. The till's list, painted meanwhile, shows the sale's lines as it read them, as its
// total does, and asks the server nothing, not even once it is back: the tender told it once,
// and only the next action connects again, finds the sale not posted and shows the stored lines.
TEST_F(ServerGoneTest, TheListShowsTheLinesItReadWithoutAskingTheServerWhileTheSaleIsUntold)
{
    const QStringList before = listed();
    ASSERT_EQ(before.size(), 2);
    EXPECT_TRUE(before.value(1).startsWith("Milk")) << before.join(" | ").toStdString();
    int connections = 0;
    {
        test::CommitCut cut(dataDir, false, true);
        ASSERT_NO_FATAL_FAILURE(tenderCutOff(cut));
        connections = db::ServerBackend::connectionsMade(dmRivex->dbRivex.database());
        main->dbItems->grab();
        activate();
        EXPECT_EQ(listed(), before);
        EXPECT_EQ(main->TotalValue->text(), "Total : 166.00");
        cut.back();
        main->dbItems->grab();
        EXPECT_EQ(listed(), before);
        EXPECT_EQ(db::ServerBackend::connectionsMade(dmRivex->dbRivex.database()), connections);
        EXPECT_EQ(dialogs->messages().size(), 1) << dialogs->messages().join(" | ").toStdString();
    }
    dialogs->clear();
    test::typeInto(main->txtItem, "MILK", Qt::Key_Return);
    activate();
    EXPECT_EQ(dialogs->messages(),
        QStringList {"The sale was not posted; its lines are still on the till."});
    EXPECT_GT(db::ServerBackend::connectionsMade(dmRivex->dbRivex.database()), connections);
    EXPECT_EQ(listed(), before);
    EXPECT_EQ(lines(), (QStringList {"BREAD x1 = 116", "MILK x1 = 50"}));
}

int cashSales();

// The server stops right after a sale's commit, while its receipt's device is not there: the
// cashier is told once that the receipt comes at the next key. At that key the device is back
// and the receipt printed from the sale the till holds, with the server still gone; once only.
TEST_F(ServerGoneTest, AReceiptNotPrintedAfterTheCommitIsPrintedAtTheNextKeyWithTheServerGone)
{
    const QString printer = tmp.path() + "/printer";
    printReceiptsTo(printer + "/COM2");
    dialogs->clear();
    std::optional<test::ServerGone> gone;
    dialogs->onMessage = [&](const QString &text) {
        if (text.startsWith("The receipt was not printed") && !gone)
            gone.emplace(dataDir);
    };
    tenderCash();
    activate();
    dialogs->onMessage = {};
    ASSERT_TRUE(gone) << dialogs->messages().join(" | ").toStdString();
    const QString number = gLastTransNo;
    ASSERT_FALSE(number.isEmpty());
    const QStringList told = dialogs->messages().filter("receipt", Qt::CaseInsensitive);
    ASSERT_EQ(told.size(), 1) << dialogs->messages().join(" | ").toStdString();
    EXPECT_TRUE(told.front().endsWith("\rIt is printed at the next key."))
        << told.front().toStdString();

    // The device back: a pipe the test reads, as a port takes the receipt and then its cut.
    ASSERT_TRUE(QDir().mkpath(printer));
    PipeDevice device(printer + "/COM2");
    ASSERT_TRUE(device.valid());
    dialogs->clear();
    QTest::keyClick(main->txtItem, Qt::Key_A, Qt::ControlModifier);
    test::typeInto(main->txtItem, "MILK", Qt::Key_Return);
    activate();
    const QByteArray receipt = device.take();
    EXPECT_TRUE(receipt.contains("Cash Sale No. : " + number.toUtf8())) << receipt.constData();
    EXPECT_TRUE(receipt.contains("BREAD")) << receipt.constData();
    // The key itself is refused once, as any key with the server gone.
    EXPECT_EQ(dialogs->messages().size(), 1) << dialogs->messages().join(" | ").toStdString();

    // Once only: the next key prints nothing.
    QTest::keyClick(main->txtItem, Qt::Key_A, Qt::ControlModifier);
    test::typeInto(main->txtItem, "MILK", Qt::Key_Return);
    activate();
    EXPECT_EQ(device.take(), QByteArray());
    gone->back();
    EXPECT_EQ(cashSales(), 1);
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

// The server stops just after a sale's commit, while the till finishes the sale (its change
// window, the change to give): the key that tendered says one thing, the change, with the
// receipt printed from the sale the till holds. The next key says the server is gone, once;
// with the server back the till goes on with an empty sale.
TEST_F(ServerGoneTest, AServerGoneJustAfterTheCommitGivesOneMessageForTheTender)
{
    const std::unique_ptr<PipeDevice> device = receiptPipe();
    ASSERT_TRUE(device->valid());
    for (const bool atChangeWindow : {true, false}) {
        SCOPED_TRACE(atChangeWindow ? "gone at the change window" : "gone at the change");
        ringBreadAndMilk();
        ASSERT_EQ(lines(), (QStringList {"BREAD x1 = 116", "MILK x1 = 50"}));
        device->take();
        dialogs->clear();
        std::optional<test::ServerGone> gone;
        // The company's setting, saved as its window saves it, counts for the next tender.
        dmRivex->taSystemId.edit();
        dmRivex->taSystemId.fieldByName(u"SCHANGE")->setValue(atChangeWindow);
        dmRivex->taSystemId.post();
        typeValue("200");
        if (atChangeWindow)
            dialogs->answerModal(ui::mrOk, [&](QDialog &) { gone.emplace(dataDir); });
        else
            dialogs->onMessage = [&](const QString &text) {
                if (text == "Please Give the Change " && !gone)
                    gone.emplace(dataDir);
            };
        test::click(main->bbCash);
        activate();
        activate();
        dialogs->onMessage = {};
        ASSERT_TRUE(gone);
        EXPECT_EQ(dialogs->messages(), QStringList {"Please Give the Change "});
        const QByteArray receipt = device->take();
        EXPECT_TRUE(receipt.contains("Cash Sale No. : " + gLastTransNo.toUtf8()))
            << receipt.constData();
        EXPECT_EQ(main->TotalValue->text(), "Total : 0.00");
        EXPECT_TRUE(listed().isEmpty()) << listed().join(" | ").toStdString();

        dialogs->clear();
        test::typeInto(main->txtItem, "MILK", Qt::Key_Return);
        activate();
        ASSERT_EQ(dialogs->messages().size(), 1) << dialogs->messages().join(" | ").toStdString();
        EXPECT_TRUE(dialogs->lastMessage().contains("connection"))
            << dialogs->lastMessage().toStdString();
        gone->back();
        dialogs->clear();
        QTest::keyClick(main->txtItem, Qt::Key_A, Qt::ControlModifier);
        test::typeInto(main->txtItem, "MILK", Qt::Key_Return);
        activate();
        EXPECT_TRUE(dialogs->messages().isEmpty())
            << dialogs->messages().join(" | ").toStdString();
        EXPECT_EQ(lines(), QStringList {"MILK x1 = 50"});
        EXPECT_EQ(main->TotalValue->text(), "Total : 50.00");
        EXPECT_EQ(device->take(), QByteArray());
        dialogs->clear();
        tenderCash();
        EXPECT_EQ(dialogs->messages(), QStringList {"Please Give the Change "});
        EXPECT_TRUE(lines().isEmpty()) << lines().join(", ").toStdString();
    }
    EXPECT_EQ(cashSales(), 4);
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

// A sale whose commit was cut, the server gone: the till keeps it in its folder. Quitting asks
// first (No by default, and No keeps the till); Yes and the password end the program. The next
// start, with the server back, settles it: posted, it is told, its receipt printed and its change
// asked for; not posted, its lines are on the till to be tendered again. Either way the file
// goes and the sale is posted once.
TEST_F(ServerGoneTest, AQuitWithAnUnsettledSaleAsksFirstAndTheNextStartSettlesIt)
{
    const std::unique_ptr<PipeDevice> device = receiptPipe();
    ASSERT_TRUE(device->valid());
    const QString kept = QDir::current().filePath(PendingSaleFileName);
    int posted = 0;
    for (const bool saved : {true, false}) {
        SCOPED_TRACE(saved ? "saved" : "not saved");
        ringBreadAndMilk();
        ASSERT_EQ(lines(), (QStringList {"BREAD x1 = 116", "MILK x1 = 50"}));
        device->take();
        test::CommitCut cut(dataDir, saved, true);
        ASSERT_NO_FATAL_FAILURE(tenderCutOff(cut));
        ASSERT_TRUE(QFileInfo::exists(kept));
        const QString number
            = QJsonDocument::fromJson(fileBytes(kept)).object().value("transNo").toString();
        ASSERT_FALSE(number.isEmpty());

        dialogs->clear();
        dialogs->answerNo();
        main->close();
        activate();
        ASSERT_EQ(dialogs->shown().size(), 1u);
        EXPECT_TRUE(dialogs->shown().front().text.contains("not known yet"))
            << dialogs->shown().front().text.toStdString();
        EXPECT_EQ(dialogs->shown().front().defaultButton, ui::mrNo);
        EXPECT_TRUE(SaleOutcomeUnknown());

        ASSERT_NO_FATAL_FAILURE(quitWithPassword());
        dialogs->clear();
        restartAfter(cut);
        EXPECT_FALSE(QFileInfo::exists(kept));
        EXPECT_FALSE(SaleOutcomeUnknown());
        if (saved) {
            ++posted;
            EXPECT_EQ(dialogs->messages(),
                (QStringList {QStringLiteral("The sale %1 was posted.").arg(number),
                    QStringLiteral("Please Give the Change ")}));
            const QByteArray receipt = device->take();
            EXPECT_TRUE(receipt.contains("Cash Sale No. : " + number.toUtf8()))
                << receipt.constData();
            EXPECT_TRUE(lines().isEmpty()) << lines().join(", ").toStdString();
        } else {
            EXPECT_EQ(dialogs->messages(),
                QStringList {"The sale left unsettled when the till was closed was not posted; "
                             "its lines are still on the till: tender it again."});
            EXPECT_EQ(device->take(), QByteArray());
            EXPECT_EQ(lines(), (QStringList {"BREAD x1 = 116", "MILK x1 = 50"}));
            EXPECT_EQ(main->TotalValue->text(), "Total : 166.00");
            test::showActive(*main);
            dialogs->clear();
            tenderCash();
            EXPECT_EQ(dialogs->messages(), QStringList {"Please Give the Change "});
            ++posted;
        }
        EXPECT_EQ(cashSales(), posted);
        test::showActive(*main);
    }
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

// A sale whose commit was cut, the server gone, the till quit and its folder copied (as a
// backup keeps it): whichever folder starts first, the original or the copy, tells the sale with
// its receipt and change; the other, started after it, says only that it was posted earlier:
// no second receipt, no change.
TEST_F(ServerGoneTest, ACopyOfTheTillsFolderNeverTellsASaleASecondTime)
{
    const std::unique_ptr<PipeDevice> device = receiptPipe();
    ASSERT_TRUE(device->valid());
    const QString till = QDir::currentPath();
    int posted = 0;
    for (const bool copyFirst : {false, true}) {
        SCOPED_TRACE(copyFirst ? "the copy first" : "the original first");
        ringBreadAndMilk();
        device->take();
        test::CommitCut cut(dataDir, true, true);
        ASSERT_NO_FATAL_FAILURE(tenderCutOff(cut));
        const QString number
            = QJsonDocument::fromJson(fileBytes(QDir(till).filePath(PendingSaleFileName)))
                  .object()
                  .value("transNo")
                  .toString();
        ASSERT_FALSE(number.isEmpty());
        ASSERT_NO_FATAL_FAILURE(quitWithPassword());

        const QString copy = tmp.path() + (copyFirst ? "/copy2" : "/copy1");
        ASSERT_TRUE(QDir().mkpath(copy));
        for (const QString &f : QDir(till).entryList(QDir::Files | QDir::Hidden))
            ASSERT_TRUE(QFile::copy(till + '/' + f, copy + '/' + f));

        QDir::setCurrent(copyFirst ? copy : till);
        restartAfter(cut);
        EXPECT_EQ(dialogs->messages(),
            (QStringList {QStringLiteral("The sale %1 was posted.").arg(number),
                QStringLiteral("Please Give the Change ")}));
        const QByteArray receipt = device->take();
        EXPECT_TRUE(receipt.contains("Cash Sale No. : " + number.toUtf8())) << receipt.constData();

        QDir::setCurrent(copyFirst ? till : copy);
        restartAfter(cut);
        EXPECT_EQ(dialogs->messages(),
            QStringList {QStringLiteral("The sale %1 was posted earlier; its receipt and change "
                                        "were given then.")
                             .arg(number)});
        EXPECT_EQ(device->take(), QByteArray());
        EXPECT_NE(main->TotalValue->text(), "Change : 34.00");
        EXPECT_FALSE(QFileInfo::exists(PendingSaleFileName));
        EXPECT_FALSE(SaleOutcomeUnknown());

        QDir::setCurrent(till);
        restartAfter(cut);
        EXPECT_TRUE(dialogs->messages().isEmpty())
            << dialogs->messages().join(" | ").toStdString();
        EXPECT_EQ(cashSales(), ++posted);
        test::showActive(*main);
    }
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

int cashSales()
{
    db::Query q(&dmRivex->dbRivex);
    q.setSql("Select Count(*) As N From RvSales Where TRANSTYPE = 'CSL'");
    q.open();
    return q.fieldByName(u"N")->asInteger();
}

// The connection cut while the till waits for its COMMIT's answer, the server having saved the
// sale or not, and able to say so at once or only once it is back: the till tells what became
// of the sale, finishes it (change, a new sale) or keeps its lines, and never posts it twice.
TEST_F(ServerGoneTest, ASaleCutOffInItsCommitIsToldAsItEndedAndPostedOnce)
{
    struct Case
    {
        bool saved, gone;
    };
    const Case cases[] = {{true, false}, {false, false}, {true, true}, {false, true}};
    int posted = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "saved " << c.saved << ", gone " << c.gone);
        ringBreadAndMilk();
        ASSERT_EQ(lines(), (QStringList {"BREAD x1 = 116", "MILK x1 = 50"}));
        dialogs->clear();
        test::CommitCut cut(dataDir, c.saved, c.gone);
        tenderCash();
        ASSERT_TRUE(cut.join()) << "the commit was not held";
        // The desktop gives the window back, maybe more than once: that says nothing more.
        activate();
        activate();
        if (c.gone) {
            ASSERT_EQ(dialogs->messages().size(), 1)
                << dialogs->messages().join(" | ").toStdString();
            EXPECT_TRUE(dialogs->lastMessage().contains("cannot be told yet"))
                << dialogs->lastMessage().toStdString();
            // Tendered again while the server is gone: refused before the keypad, nothing
            // posted.
            test::click(main->bbCash);
            activate();
            ASSERT_EQ(dialogs->messages().size(), 2)
                << dialogs->messages().join(" | ").toStdString();
            EXPECT_TRUE(dialogs->lastMessage().contains("connection"))
                << dialogs->lastMessage().toStdString();
            dialogs->clear();
            cut.back();
            // The cashier's next key finds out what became of it.
            test::typeInto(main->txtItem, "MILK", Qt::Key_Return);
            activate();
            if (c.saved) {
                EXPECT_EQ(dialogs->messages(),
                    (QStringList {QStringLiteral("The sale %1 was posted.").arg(gLastTransNo),
                        QStringLiteral("Please Give the Change ")}));
            } else {
                EXPECT_EQ(dialogs->messages(),
                    QStringList {"The sale was not posted; its lines are still on the till."});
            }
        } else if (c.saved) {
            EXPECT_EQ(dialogs->messages(), QStringList {"Please Give the Change "});
        } else {
            ASSERT_EQ(dialogs->messages().size(), 1)
                << dialogs->messages().join(" | ").toStdString();
            EXPECT_TRUE(dialogs->lastMessage().startsWith(
                "The sale was not posted; its lines are still on the till."))
                << dialogs->lastMessage().toStdString();
            EXPECT_TRUE(dialogs->lastMessage().contains("nothing of it was saved"))
                << dialogs->lastMessage().toStdString();
        }
        if (c.saved) {
            ++posted;
            EXPECT_TRUE(lines().isEmpty()) << lines().join(", ").toStdString();
            EXPECT_EQ(main->TotalValue->text(), "Total : 0.00");
            EXPECT_EQ(cashSales(), posted);
            continue;
        }
        EXPECT_EQ(lines(), (QStringList {"BREAD x1 = 116", "MILK x1 = 50"}));
        EXPECT_EQ(main->TotalValue->text(), "Total : 166.00");
        EXPECT_EQ(cashSales(), posted);
        cut.back();
        dialogs->clear();
        tenderCash();
        EXPECT_EQ(dialogs->messages(), QStringList {"Please Give the Change "});
        EXPECT_EQ(cashSales(), ++posted);
        EXPECT_TRUE(lines().isEmpty()) << lines().join(", ").toStdString();
    }
    EXPECT_EQ(posted, 4);
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
    dmRivex->taStocks.refresh();
    ASSERT_TRUE(dmRivex->taStocks.locate("PROD_CODE", {"BREAD"}));
    EXPECT_EQ(dmRivex->taStocks.fieldByName(u"ON_HAND")->asFloat(), 10.0 - posted);
}

// With the server gone one tender is refused with one message, however often the desktop
// gives the window back after it; the sale stays open.
TEST_F(ServerGoneTest, ATenderWithTheServerGoneIsRefusedOnce)
{
    test::ServerGone gone(dataDir);
    tenderCash();
    activate();
    activate();
    ASSERT_EQ(dialogs->messages().size(), 1) << dialogs->messages().join(" | ").toStdString();
    EXPECT_TRUE(dialogs->lastMessage().startsWith("The sale was not posted"))
        << dialogs->lastMessage().toStdString();
    gone.back();
    dialogs->clear();
    tenderCash();
    EXPECT_EQ(dialogs->messages(), QStringList {"Please Give the Change "});
    EXPECT_EQ(cashSales(), 1);
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

} // namespace
