// The Back Office page: its menus, gates, rights and the launchers of every back-office window.
#include "BackOfficeFixture.h"
#include "OfficeDocumentsFixture.h"
#include "backoffice/EdBank.h"
#include "backoffice/EdCashbook.h"
#include "backoffice/EdCustomer.h"
#include "backoffice/EdGJournal.h"
#include "backoffice/EdInvoice2.h"
#include "backoffice/EdOrders.h"
#include "backoffice/EdPurchases.h"
#include "backoffice/EdSalesman.h"
#include "backoffice/EdSetup.h"
#include "backoffice/EdStockTransfer.h"
#include "backoffice/EntryWindow.h"
#include "backoffice/Maintenance.h"
#include "backoffice/PopMemo.h"
#include "backoffice/SrchDlg.h"
#include "backoffice/fmTrans.h"
#include "data/Invoice2.h"
#include "data/VarGlobal.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupComboBox.h"
#include "pos/EdPricing.h"
#include "pos/Logform.h"
#include "pos/TillServices.h"
#include "reports/EdReports.h"
#include "reports/RptPurchases.h"
#include "reports/RptStatement.h"
#include "reports/RptTransfers.h"
#include "support/GlobalWindows.h"
#include "support/WidgetDriving.h"
#include "till/CashServices.h"
#include "till/EdPayout.h"
#include "till/QueryRcts.h"
#include "till/pnDrops.h"

#include <QLabel>

#include <QAction>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <cmath>

namespace {

using BackOfficeTest = test::BackOfficeFixture;
using test::RecordingWindow;

TEST_F(BackOfficeTest, TheElevenMenusStandOnTheMenuPanel)
{
    const char *names[] = {"gbStocks", "gbDebtors", "gbCreditors", "gbManager", "gbAccounting",
        "gbSetup", "gbTech", "mnReports", "dbReports", "Streports", "gbCreditorsRpt"};
    ASSERT_EQ(page->csMenu->count(), 11);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(page->csMenu->widget(i)->objectName(), names[i]);
    EXPECT_EQ(page->gbTech->title(), "Technical Menu");
    EXPECT_EQ(page->mnReports->title(), "Manager Reports");
    EXPECT_FALSE(page->gbManager->isEnabled());
    EXPECT_FALSE(page->gbSetup->isEnabled());
    EXPECT_FALSE(page->mnReports->isEnabled());
    EXPECT_EQ(page->button("sbtm2")->text(), "Upgrade Files");
    // "Global Setup" and "Upgrade Files" carry the till's "Void Receipt".
    for (const char *b : {"sbS2", "sbtm2"})
        EXPECT_EQ(page->button(b)->contextMenuPolicy(), Qt::CustomContextMenu) << b;
    EXPECT_TRUE(main->popSpecial->actions().contains(main->VoidReceipt1));
    EXPECT_EQ(page->popGroups->actions().size(), 2);
}

TEST_F(BackOfficeTest, MenuRightsComeFromTheUsersRowOnly)
{
    registerAll();
    set(dmRivex->taUsers, {{"USER", "CLERK"}, {"MENU2", true}, {"MENU16", true}});
    set(dmRivex->taUsers, {{"USER", "BOSS"}, {"MENU1", true}, {"MENU39", true}});
    main->FormActivate();
    struct Case
    {
        const char *button;
        bool enabled;
    };
    for (const Case &c : {Case {"sbStocks", true}, Case {"sbP1", true}, Case {"sbP7", true},
             Case {"sbP4", false}, Case {"sbManager", false}, Case {"sbS6", false}})
        EXPECT_EQ(page->button(c.button)->isEnabled(), c.enabled) << c.button;
    // A user without a row gets nothing, whatever row the table stands on.
    dmRivex->taUsers.locate("USER", {"BOSS"});
    gUserCode = "GHOST";
    main->ApplyMenuRights();
    for (const char *b : {"sbManager", "sbS6", "sbStocks"})
        EXPECT_FALSE(page->button(b)->isEnabled()) << b;
}

// A launcher whose window is not built yet stays disabled; so do the report commands.
TEST_F(BackOfficeTest, ButtonsOfWindowsNotBuiltStayDisabled)
{
    everyRight();
    for (const char *b : {"sbP2", "sbD8", "sbA7", "sbMR1", "sbPR4", "sbtm4", "sbA11"})
        EXPECT_FALSE(page->button(b)->isEnabled()) << b;
    // Buttons without a command follow the rights alone (their menus may still be locked).
    for (const char *b : {"sbD2", "sbS2", "sbtm2", "sbP10", "sbM10", "sbS7", "sbtm8"})
        EXPECT_TRUE(page->button(b)->isEnabledTo(page->button(b)->parentWidget())) << b;
    registerAll();
    main->ApplyMenuRights();
    for (const char *b : {"sbP2", "sbD8", "sbA7", "sbDR9", "sbPR14"})
        EXPECT_TRUE(page->button(b)->isEnabled()) << b;
    // "Shelf Labels" and "Print Barcodes" have no function.
    for (const char *b : {"sbPR8", "sbPR12"})
        EXPECT_FALSE(page->button(b)->isEnabled()) << b;
}

// Every gate of the page: right password, wrong one, Cancel. The message, the prompt's caption
// afterwards, and the log row only on success.
TEST_F(BackOfficeTest, EveryGateTellsItsRefusalAndLogsOnlyAPass)
{
    registerAll();
    everyRight();
    const QString noRights = "You do not have Enough Access Rights for this Option !!";
    const QString notAuthorised = "You are not Authorised to Access this Option !!";
    const struct Gate
    {
        const char *name;
        QString password;
        QString refusal;
        const char *captionAsked, *captionAfter;
        std::function<void()> before;
        std::function<void()> run;
        std::function<bool()> passed;
    } gates[] = {
        {"Manager", ManagerPassword, noRights, "Manager Mode Entry", "Administrator Mode Entry",
            {}, [&] { page->sbManagerClick(); },
            [&] { return page->gbManager->isEnabled() && page->csMenu->isEnabled(); }},
        {"Setup", SetupPassword, noRights, "Setup Mode Entry", "Administrator Mode Entry", {},
            [&] { page->sbSetupClick(); },
            [&] { return page->gbSetup->isEnabled() && page->csMenu->isEnabled(); }},
        {"[Accounting]", CompanyPassword, noRights, "Administrator Mode Entry",
            "Administrator Mode Entry", {}, [&] { page->sbM8Click(); },
            [&] { return page->csMenu->currentWidget() == page->gbAccounting; }},
        {"Goods RCVD Entry", CompanyPassword, noRights, "Administrator Mode Entry",
            "Administrator Mode Entry", {}, [&] { page->RunCommand("sbP6"); },
            [&] { return !recorded["TfmEdStockTransfer"]->calls.isEmpty(); }},
        {"Backup", BackupPassword, noRights, "Backup Mode Entry", "Administrator Mode Entry",
            [&] { page->gatePassed(TBackOffice::SetupGate); }, [&] { page->RunCommand("sbS5"); },
            [&] { return !recorded["TfmBackup"]->calls.isEmpty(); }},
        {"Document Reprint", SetupPassword, noRights, "Supervisor Mode Entry",
            "Administrator Mode Entry", {}, [&] { page->RunCommand("sbPR14"); },
            [&] { return !recorded["TfmEdDocuments"]->calls.isEmpty(); }},
        {"Technical Log On", SetupPassword, notAuthorised, "Setup Mode Entry", "Setup Mode Entry",
            {}, [&] { page->sbS6Click(); },
            [&] { return page->csMenu->currentWidget() == page->gbTech; }},
    };
    for (const Gate &g : gates) {
        // An empty text stands for the question cancelled.
        for (const QString &typed : {QStringLiteral("WRONG"), QString(), g.password}) {
            SCOPED_TRACE(std::string(g.name) + " / "
                + (typed.isEmpty() ? std::string("cancelled") : typed.toStdString()));
            const bool right = typed == g.password;
            for (auto &[name, w] : recorded)
                w->calls.clear();
            page->csMenu->setCurrentIndex(TBackOffice::Stocks);
            page->forgetGates();
            if (g.before)
                g.before();
            fmPassword->setWindowTitle("Something Else");
            const int logRows = logCount();
            const size_t shownBefore = dialogs->shown().size();
            if (!typed.isEmpty())
                typePassword(typed);
            else
                dialogs->answerModal(ui::mrCancel);
            g.run();
            page->forgetGates();
            ASSERT_GT(dialogs->shown().size(), shownBefore);
            EXPECT_EQ(dialogs->shown()[shownBefore].caption, g.captionAsked);
            EXPECT_EQ(g.passed(), right);
            EXPECT_EQ(logCount(), logRows + (right ? 1 : 0));
            EXPECT_EQ(messagesSince(shownBefore),
                !typed.isEmpty() && !right ? QStringList {g.refusal} : QStringList {});
            EXPECT_EQ(fmPassword->windowTitle(), g.captionAfter);
        }
    }
}

// The manager and setup menus lock again whenever the left column is used or the page is left.
TEST_F(BackOfficeTest, PasswordMenusLockAgainWhenLeft)
{
    registerAll();
    rights({1, 2, 10});
    QPushButton *setup = page->button("sbM1");
    EXPECT_FALSE(page->MenuCommandOpen(&TBackOffice::sbM1)); // locked from the start
    typePassword(ManagerPassword);
    page->sbManagerClick();
    EXPECT_TRUE(page->MenuCommandOpen(&TBackOffice::sbM1));
    page->sbStocksClick();
    page->csMenu->setCurrentIndex(TBackOffice::Manager);
    setup->click();
    EXPECT_FALSE(page->MenuCommandOpen(&TBackOffice::sbM1));
    typePassword(ManagerPassword);
    page->sbManagerClick();
    main->MPages->setCurrentIndex(1);
    main->MPages->setCurrentIndex(0);
    setup->click();
    EXPECT_TRUE(recorded["TfmEdShiftRpt"]->calls.isEmpty());
    EXPECT_FALSE(page->MenuCommandOpen(&TBackOffice::sbM1));
    // Without the menu right the unlocked menu still keeps the button shut.
    typePassword(ManagerPassword);
    page->sbManagerClick();
    EXPECT_TRUE(page->MenuCommandOpen(&TBackOffice::sbM1));
    setup->click();
    EXPECT_EQ(recorded["TfmEdShiftRpt"]->calls, QStringList {"show"});
    EXPECT_TRUE(page->gbManager->isEnabled()); // enabled again after its window
    page->button("sbM1")->setEnabled(false);
    EXPECT_FALSE(page->MenuCommandOpen(&TBackOffice::sbM1));
}

TEST_F(BackOfficeTest, AccountingLocksTheLeftColumnUntilItsExit)
{
    everyRight();
    typePassword(ManagerPassword);
    page->sbManagerClick();
    typePassword(CompanyPassword);
    page->button("sbM8")->click();
    EXPECT_EQ(page->csMenu->currentWidget(), page->gbAccounting);
    EXPECT_FALSE(page->Panel10->isEnabled());
    page->button("sbA12")->click();
    EXPECT_EQ(page->csMenu->currentWidget(), page->gbManager);
    EXPECT_TRUE(page->Panel10->isEnabled());
    // The technical menu and its way back.
    typePassword(SetupPassword);
    page->sbSetupClick();
    typePassword(SetupPassword);
    page->button("sbS6")->click();
    EXPECT_EQ(page->csMenu->currentWidget(), page->gbTech);
    page->button("sbtm8")->click();
    EXPECT_EQ(page->csMenu->currentWidget(), page->gbSetup);
    EXPECT_TRUE(page->gbSetup->isEnabled());
}

// The special menu and every command reached from outside its menu run only with the rights
// of its own button and of the way to its menu, and ask the gates in front of that menu.
TEST_F(BackOfficeTest, CommandsReachedDirectlyKeepTheirRightsAndGates)
{
    registerAll();
    rights({3}); // the debtors menu, but not "Cash Sales"
    size_t before = dialogs->shown().size();
    page->S1Click();
    EXPECT_TRUE(recorded["TfmEdInvoice2"]->calls.isEmpty());
    EXPECT_EQ(messagesSince(before),
        QStringList {"You do not have Enough Access Rights for this Option !!"});
    rights({26}); // "Cash Sales", but not the debtors menu
    page->S1Click();
    EXPECT_TRUE(recorded["TfmEdInvoice2"]->calls.isEmpty());
    rights({3, 26});
    page->S1Click();
    EXPECT_EQ(recorded["TfmEdInvoice2"]->calls, QStringList {"show"});
    // A command behind the locked setup menu asks the setup password first.
    rights({5, 36});
    before = dialogs->shown().size();
    typePassword("WRONG");
    EXPECT_FALSE(page->RunCommand("sbS3"));
    EXPECT_TRUE(recorded["TfmLocalSetup"]->calls.isEmpty());
    typePassword(SetupPassword);
    EXPECT_TRUE(page->RunCommand("sbS3"));
    EXPECT_EQ(recorded["TfmLocalSetup"]->calls, QStringList {"show"});
    // A gate passed by the caller is not asked again.
    page->gatePassed(TBackOffice::SetupGate);
    before = dialogs->shown().size();
    EXPECT_TRUE(page->RunCommand("sbS3"));
    EXPECT_EQ(dialogs->shown().size(), before + 0);
    page->forgetGates();
}

// Each launcher against the tables of the page: shared variables, caption, filter, sources.
TEST_F(BackOfficeTest, LaunchersPrepareTheirWindows)
{
    registerAll();
    everyRight();
    page->gatePassed(TBackOffice::ManagerGate);
    page->gatePassed(TBackOffice::SetupGate);
    page->gatePassed(TBackOffice::AccountingGate);
    using Props = QMap<QString, QString>;
    struct Case
    {
        const char *button, *window;
        Props props;
        const char *type, *title, *module, *series;
        int posDocument; // 1: the document is the till's; 0 or -1: the office's
        const char *filterTable, *filter;
        const char *call;
    };
    const Props codesCommon {{"setListField", "Description"}, {"setCodeField", "Code"},
        {"setDescriptionField", "Description"}, {"setExtraField", ""},
        {"showExtraField", "false"}};
    const auto with = [](Props base, const Props &more) {
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            base[it.key()] = it.value();
        return base;
    };
    const auto invoice = [](const char *caption, const char *label, const char *header,
                             const char *lines, const char *customers, bool typed) {
        Props p {{"setCaption", caption}, {"setNumberLabel", label}, {"setActiveSource", header},
            {"setLineSource", lines}, {"setCustomerList", customers},
            {"showTypedNumber", typed ? "true" : "false"}};
        if (typed) {
            p["setTypedNumber"] = "";
            p["focusTypedNumber"] = "true";
        }
        return p;
    };
    const Case cases[] = {
        {"sbA4", "TfmEdInvoice2",
            invoice(
                "Debtors Invoce Entry", "Invoice No : ", "taSales", "taItems", "taClients", false),
            "INV", "Debtors Invoice", "IN", "N", 1, "taSales", "(VSP = 'A' AND TransType = 'INV')",
            "show"},
        {"sbA5", "TfmEdInvoice2",
            invoice("Delivery Note Entry", "Delivery No : ", "taLocal", "taOrders", "taClients",
                false),
            "DNO", "Delivery Note", "IN", "N", 1, "taLocal", "TransType = 'DNO'", "show"},
        {"sbA6", "TfmEdInvoice2",
            invoice("Debtors Credit Note Entry", "C/Note No : ", "taSales", "taItems", "taClients",
                false),
            "CRN", "Debtors Credit Note", "IN", "N", 0, "taSales",
            "(VSP = 'A' AND TransType = 'CRN')", "show"},
        {"sbD7", "TfmEdInvoice2",
            invoice("Credit Note Entry", "C/Note No : ", "taSales", "taItems", "taClients", false),
            "CRN", "Sales Credit Note", "IN", "N", 0, "taSales",
            "(VSP = 'A' AND TransType = 'CRN')", "show"},
        {"sbD8", "TfmEdInvoice2",
            invoice("Debtors Invoice Entry", "Invoice No : ", "taSales", "taItems", "taClients",
                false),
            "INV", "Debtors Invoice", "IN", "N", 0, "taSales", "(VSP = 'A' AND TransType = 'INV')",
            "show"},
        {"sbD9", "TfmEdInvoice2",
            invoice("Cash Sale Entry", "C/Sale No : ", "taSales", "taItems", "taClients", false),
            "CSL", "Sales Cash Sale", "IN", "N", 0, "taSales", "(VSP = 'A' AND TransType = 'CSL')",
            "show"},
        {"sbc4", "TfmEdInvoice2",
            invoice("Purchases Invoice Entry", "GRN No : ", "taPurchases", "taPurItems",
                "taSuppliers", true),
            "GRN", "Purchases Invoice", "IN", "N", 0, "taPurchases", "TransType = 'GRN'", "show"},
        {"sbC5", "TfmEdInvoice2",
            invoice("Purchases Returns Entry", "Return No : ", "taPurchases", "taPurItems",
                "taSuppliers", true),
            "SRN", "Purchases Returns", "IN", "N", 0, "taPurchases", "TransType = 'SRN'", "show"},
        {"sbP5", "TfmEdStockTransfer",
            {{"setCaption", "Enter Stock Issues"}, {"setNumberLabel", "Issue No :"},
                {"showDestination", "false"}},
            "ISS", "Stock Issue (POS)", "IN", "", 1, "", "", "show"},
        {"sbP6", "TfmEdStockTransfer",
            {{"setCaption", "Goods Received Entry"}, {"setNumberLabel", "GRA No :"},
                {"showDestination", "false"}, {"setWarehouseLabel", "From Warehouse"}},
            "GRA", "Goods Received Advice (POS)", "IN", "", 1, "", "", "show"},
        {"sbP9", "TfmEdStockTransfer",
            {{"setCaption", "Enter Stock Transfers"}, {"setNumberLabel", "Transfer No :"},
                {"showDestination", "true"}},
            "TRN", "Stock Transfer (POS)", "IN", "", 1, "", "", "show"},
        {"sbP7", "TfmEdCodes",
            with(codesCommon,
                {{"setTableSource", "taWhouse"}, {"setCaption", "Add/Edit Warehouse"},
                    {"showOther", "true"}, {"setOtherLabel", "GL Code"},
                    {"setOtherField", "Department"}}),
            "", "", "", "", -1, "", "", "show"},
        {"sbM5", "TfmEdCodes",
            with(codesCommon,
                {{"setTableSource", "taDepartments"}, {"setCaption", "Add/Edit Departments"},
                    {"showOther", "false"}}),
            "", "", "", "", -1, "", "", "show"},
        {"sbM6", "TfmEdCodes",
            with(codesCommon,
                {{"setTableSource", "taLocations"},
                    {"setCaption", "Add/Edit Debtor/Creditor Categories"},
                    {"showOther", "false"}}),
            "", "", "", "", -1, "", "", "show"},
        {"SubGroups1", "TfmEdCodes",
            with(codesCommon,
                {{"setTableSource", "taSubGroups"}, {"setCaption", "Add/Edit Sub-Group"},
                    {"showOther", "true"}, {"setOtherLabel", "GL Sub-Group"},
                    {"setOtherField", "GLCAT"}}),
            "", "", "", "", -1, "", "", ""},
        {"sbD1", "TfmEdCustomer",
            {{"setCaption", "Add/Edit a Debtor"}, {"setNameLabel", "Customer's Name"},
                {"setCodeLabel", "Customer Code"}, {"setDetailsCaption", "Customer Details"},
                {"setTableSource", "taClients"}},
            "", "", "", "", -1, "", "", "show"},
        {"sbC1", "TfmEdCustomer",
            {{"setCaption", "Add/Edit a Creditor"}, {"setNameLabel", "Supplier's Name"},
                {"setCodeLabel", "Supplier Code"}, {"setDetailsCaption", "Supplier Details"},
                {"setTableSource", "taSuppliers"}},
            "", "", "", "", -1, "", "", "show"},
        {"sbD3", "TfmEdDeposits",
            {{"setNumberLabel", "Receipt No."}, {"setCaption", "Debtor Deposits Entry"},
                {"setActiveSource", "taSales"}},
            "RCT", "Debtor Deposit (POS)", "IN", "N", 1, "", "", "show"},
        {"sbD5", "TfmEdDeposits",
            {{"setNumberLabel", "Journal No."}, {"setCaption", "Debtors Journal Entry"},
                {"setActiveSource", "taSales"}},
            "JRN", "Debtor Journal (POS)", "IN", "N", 1, "", "", "show"},
        {"sbC3", "TfmEdDeposits",
            {{"setNumberLabel", "Journal No."}, {"setCaption", "Creditors Journal Entry"},
                {"setActiveSource", "taPurchases"}},
            "JRV", "Creditors Journal (POS)", "IN", "N", 1, "", "", "show"},
        {"sbD4", "TfmEdReceipts",
            {{"setActiveSource", "taSales"}, {"setNumberLabel", "Receipt No."},
                {"setCaption", "Debtors Receipt Entry"}},
            "RCT", "Debtor Receipt (POS)", "IN", "N", 1, "taSales", "Transtype = 'RCT'", "show"},
        {"sbC2", "TfmEdReceipts",
            {{"setActiveSource", "taPurchases"}, {"setNumberLabel", "Payment No."},
                {"setCaption", "Creditors Payment Entry"}},
            "PMT", "Creditors Payment (POS)", "IN", "N", 0, "taPurchases", "Transtype = 'PMT'",
            "show"},
        {"sbA7", "TfmEdCashbook",
            {{"setCaption", "CashBook Receipt Entry"}, {"setNumberLabel", "Receipt No. : "},
                {"setTypedNumber", ""}, {"showTypedNumber", "false"},
                {"setActiveSource", "taCashbook"}},
            "RCT", "CashBook Receipt", "CB", "N", -1, "taCashbook", "TransType = 'RCT'",
            "runEntry"},
        {"sbA8", "TfmEdCashbook",
            {{"setCaption", "CashBook Payment Entry"}, {"setNumberLabel", "Payment No. : "},
                {"setTypedNumber", ""}, {"showTypedNumber", "true"}, {"focusTypedNumber", "true"},
                {"setActiveSource", "taCashbook"}},
            "PMT", "CashBook Payment", "CB", "", -1, "taCashbook", "TransType = 'PMT'", "show"},
        {"sbA9", "TfmEdCashbook",
            {{"setCaption", "CashBook Journal Entry"}, {"setNumberLabel", "Journal No. : "},
                {"setTypedNumber", ""}, {"showTypedNumber", "false"},
                {"setActiveSource", "taCashbook"}},
            "JRN", "CashBook Journal", "CB", "", -1, "taCashbook", "TransType = 'JRN'",
            "runEntry"},
        {"sbA3", "TfmEdGJournal", {}, "JRN", "Manual G/Ledger Journal", "IN", "", 0, "", "",
            "runEntry"},
        {"sbDR9", "TfmEdBulkAllocate",
            {{"setCaption", "Bulk Receipt Allocation Module"}, {"setActiveSource", "taClients"}},
            "", "", "", "", -1, "", "", "show"},
        {"sbM2", "TfmEdPaytypes", {}, "", "", "", "", -1, "", "", "show"},
        {"sbS1", "TfmEdSetup", {}, "", "", "", "", -1, "", "", "show"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        RecordingWindow &w = *recorded[c.window];
        w.props.clear();
        w.calls.clear();
        w.document.reset();
        if (QString(c.button) == "sbP6")
            typePassword(CompanyPassword);
        // The sub-groups come from the right-click menu of "Add/Edit Groups".
        if (QString(c.button) == "SubGroups1")
            page->SubGroups1->trigger();
        else
            ASSERT_TRUE(page->RunCommand(c.button));
        for (auto it = c.props.cbegin(); it != c.props.cend(); ++it)
            EXPECT_EQ(w.props.value(it.key(), "<unset>"), it.value()) << it.key().toStdString();
        // The window is handed its document; a window that enters none is handed nothing.
        ASSERT_EQ(w.document.has_value(), *c.type != 0) << "handed a document";
        if (w.document) {
            EXPECT_EQ(w.document->transType, c.type);
            EXPECT_EQ(w.document->title, c.title);
            EXPECT_EQ(w.document->module, c.module);
            EXPECT_EQ(w.document->till, c.posDocument == 1);
        }
        if (*c.filterTable) {
            EXPECT_EQ(filterText(*dmRivex->component(c.filterTable)), c.filter);
        }
        EXPECT_EQ(w.calls, *c.call ? QStringList {c.call} : QStringList {});
    }
    // The stock-document launchers post their lines later; the goods received advice asks its
    // own print question and its warehouse label reads "In Warehouse" only while it is shown.
    EXPECT_FALSE(dmRivex->BookingLines());
    EXPECT_EQ(fmPrintDlg->Label1->text(), "Print GRA?");
    EXPECT_TRUE(recorded["TfmEdStockTransfer"]->log.contains("setWarehouseLabel=In Warehouse"));
    // The serial-number window follows the line table of the last invoice-window launcher.
    EXPECT_EQ(fmEdSerialno->ActiveSource.dataSet(), &dmRivex->taPurItems);
    // The receipt launchers rebuild both open-items queries; the bulk allocation binds the
    // customer it stands on.
    EXPECT_TRUE(recorded["TfmEdReceipts"]->Query1.sql().contains("Transtype = 'GRN'"));
    EXPECT_TRUE(recorded["TfmQSales"]->Query1.sql().contains("Transtype <> 'PMT'"));
    EXPECT_TRUE(recorded["TfmEdBulkAllocate"]->Query2.active());
    EXPECT_EQ(dmRivex->taGrlLine.masterSource(), &dmRivex->dsCashbook);
    page->forgetGates();
}

// Every launcher button, clicked on its menu as a user reaches it (passwords typed at the gates),
// opens its own window and no other, under the caption of its own row.
TEST_F(BackOfficeTest, EveryLauncherButtonOpensItsWindowByAClick)
{
    registerAll();
    everyRight();
    const auto clickOn = [](QPushButton *b) {
        ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        test::click(b);
    };
    // The menu brought to the front by the left column and the menus' own buttons.
    const auto reach = [&](TBackOffice::Menu m) {
        if (page->csMenu->currentWidget() == page->gbAccounting)
            clickOn(page->sbA12);
        std::vector<std::pair<QString, QPushButton *>> way;
        switch (m) {
        case TBackOffice::Stocks:
            way = {{QString(), page->sbStocks}};
            break;
        case TBackOffice::StockReports:
            way = {{QString(), page->sbStocks}, {QString(), page->sbP10}};
            break;
        case TBackOffice::Debtors:
            way = {{QString(), page->sbDebtors}};
            break;
        case TBackOffice::DebtorReports:
            way = {{QString(), page->sbDebtors}, {QString(), page->sbD10}};
            break;
        case TBackOffice::Creditors:
            way = {{QString(), page->sbCreditors}};
            break;
        case TBackOffice::Manager:
            way = {{ManagerPassword, page->sbManager}};
            break;
        case TBackOffice::Accounting:
            way = {{ManagerPassword, page->sbManager}, {CompanyPassword, page->sbM8}};
            break;
        case TBackOffice::Setup:
            way = {{SetupPassword, page->sbSetup}};
            break;
        default:
            FAIL() << "no launcher on menu " << m;
        }
        for (const auto &[password, b] : way) {
            if (!password.isEmpty())
                typePassword(password);
            clickOn(b);
        }
        ASSERT_EQ(page->csMenu->currentIndex(), m);
    };
    const struct
    {
        QPushButton *button;
        const char *window, *caption; // "": shown as it is
        QString password = {}; // the launcher's own gate
        const char *call = "show";
    } cases[] = {
        {page->sbP1, "TfmEdCodes", "Add/Edit Group"},
        {page->sbP2, "TfmEdProduct", ""},
        {page->sbP3, "TfmEdStockTake", ""},
        {page->sbP4, "TfmEdPurchases", ""},
        {page->sbP5, "TfmEdStockTransfer", "Enter Stock Issues"},
        {page->sbP6, "TfmEdStockTransfer", "Goods Received Entry", CompanyPassword},
        {page->sbP7, "TfmEdCodes", "Add/Edit Warehouse"},
        {page->sbP8, "TfmEdOrders", ""},
        {page->sbP9, "TfmEdStockTransfer", "Enter Stock Transfers"},
        {page->sbPR14, "TfmEdDocuments", "", SetupPassword},
        {page->sbD1, "TfmEdCustomer", "Add/Edit a Debtor"},
        {page->sbD3, "TfmEdDeposits", "Debtor Deposits Entry"},
        {page->sbD4, "TfmEdReceipts", "Debtors Receipt Entry"},
        {page->sbD5, "TfmEdDeposits", "Debtors Journal Entry"},
        {page->sbD6, "TfmSuspend", ""},
        {page->sbD7, "TfmEdInvoice2", "Credit Note Entry"},
        {page->sbD8, "TfmEdInvoice2", "Debtors Invoice Entry"},
        {page->sbD9, "TfmEdInvoice2", "Cash Sale Entry"},
        {page->sbDR9, "TfmEdBulkAllocate", "Bulk Receipt Allocation Module"},
        {page->sbC1, "TfmEdCustomer", "Add/Edit a Creditor"},
        {page->sbC2, "TfmEdReceipts", "Creditors Payment Entry"},
        {page->sbC3, "TfmEdDeposits", "Creditors Journal Entry"},
        {page->sbc4, "TfmEdInvoice2", "Purchases Invoice Entry"},
        {page->sbC5, "TfmEdInvoice2", "Purchases Returns Entry"},
        {page->sbM1, "TfmEdShiftRpt", ""},
        {page->sbM2, "TfmEdPaytypes", ""},
        {page->sbM3, "TfmEdDiscounts", ""},
        {page->sbM4, "TfmEdMessage", ""},
        {page->sbM5, "TfmEdCodes", "Add/Edit Departments"},
        {page->sbM6, "TfmEdCodes", "Add/Edit Debtor/Creditor Categories"},
        {page->sbM7, "TfmEdEmployees", ""},
        {page->sbM9, "TfmEdVat", ""},
        {page->sbA1, "TfmEdAccount", ""},
        {page->sbA2, "TfmEdCategories", ""},
        {page->sbA3, "TfmEdGJournal", "", nullptr, "runEntry"},
        {page->sbA4, "TfmEdInvoice2", "Debtors Invoce Entry"},
        {page->sbA5, "TfmEdInvoice2", "Delivery Note Entry"},
        {page->sbA6, "TfmEdInvoice2", "Debtors Credit Note Entry"},
        {page->sbA7, "TfmEdCashbook", "CashBook Receipt Entry", nullptr, "runEntry"},
        {page->sbA8, "TfmEdCashbook", "CashBook Payment Entry"},
        {page->sbA9, "TfmEdCashbook", "CashBook Journal Entry", nullptr, "runEntry"},
        {page->sbA10, "TfmEdBank", ""},
        {page->sbS1, "TfmEdSetup", ""},
        {page->sbS3, "TfmLocalSetup", ""},
        {page->sbS5, "TfmBackup", "", BackupPassword},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        reach(TBackOffice::Menu(page->csMenu->indexOf(c.button->parentWidget())));
        for (auto &[name, w] : recorded) {
            w->calls.clear();
            w->props.clear();
        }
        if (!c.password.isEmpty())
            typePassword(c.password);
        clickOn(c.button);
        for (const auto &[name, w] : recorded)
            EXPECT_EQ(w->calls, name == c.window ? QStringList {c.call} : QStringList {}) << name;
        EXPECT_EQ(recorded[c.window]->props.value("setCaption"), c.caption);
    }
}

TEST_F(BackOfficeTest, AddEditGroupsOpensTheCodeTableLastPrepared)
{
    registerAll();
    everyRight();
    RecordingWindow &codes = *recorded["TfmEdCodes"];
    page->sbStocksClick();
    page->button("sbP1")->click();
    EXPECT_EQ(codes.props.value("setCaption"), "Add/Edit Group");
    page->button("sbP7")->click();
    codes.props.clear();
    page->button("sbP1")->click();
    EXPECT_TRUE(codes.props.isEmpty()); // shown as the warehouse table left it
    page->Groups1Click();
    EXPECT_EQ(codes.props.value("setCaption"), "Add/Edit Group");
    EXPECT_EQ(codes.calls.size(), 3); // the right-click menu only prepares
}

TEST_F(BackOfficeTest, StockTakeSeesEveryWarehouseWhileItIsOpen)
{
    registerAll();
    everyRight();
    bool filteredWhileOpen = true;
    RegisterBackOfficeWindow(
        "TfmEdStockTake", [&] { filteredWhileOpen = dmRivex->taStocks.filtered(); });
    page->sbStocksClick();
    page->button("sbP3")->click();
    EXPECT_FALSE(filteredWhileOpen);
    EXPECT_TRUE(dmRivex->taStocks.filtered());
}

// The customer editor itself behind "Add/Edit Debtors" and "Add/Edit Suppliers".
TEST_F(BackOfficeTest, TheCustomerEditorOpensForDebtorsAndCreditors)
{
    TfmEdCustomer editor;
    RegisterBackOfficeWindow("TfmEdCustomer", &editor);
    everyRight();
    gUserLevel = 8;
    QStringList seen;
    const auto look = [&](QDialog &w) {
        auto &e = static_cast<TfmEdCustomer &>(w);
        seen << e.windowTitle() + "|" + e.Label1->text() + "|" + e.activeSet()->name;
    };
    dialogs->answerModal(ui::mrCancel, look).answerModal(ui::mrCancel, look);
    page->sbDebtorsClick();
    page->button("sbD1")->click();
    page->sbCreditorsClick();
    page->button("sbC1")->click();
    EXPECT_EQ(seen,
        QStringList({"Add/Edit a Debtor|Customer Code|taClients",
            "Add/Edit a Creditor|Supplier Code|taSuppliers"}));
    gUserLevel = 5;
}

} // namespace

namespace {

// F11 shows the branch update window behind the manager password, on either page, and the
// clear panel goes afterwards; a wrong password shows nothing.
TEST_F(BackOfficeTest, F11OpensTheBranchUpdateBehindTheManagerPassword)
{
    everyRight();
    const auto window = std::make_unique<TfmEdTrans>();
    fmEdTrans = window.get();
    const int logRows = logCount();
    typePassword("WRONG");
    main->FormKeyDown(Qt::Key_F11);
    EXPECT_EQ(dialogs->lastMessage(), "You do not have Enough Access Rights for this Option !!");
    EXPECT_EQ(logCount(), logRows);

    main->ClearPanel->show();
    QDialog *shown = nullptr;
    typePassword(ManagerPassword);
    dialogs->answerModal(ui::mrCancel, [&](QDialog &d) { shown = &d; });
    main->FormKeyDown(Qt::Key_F11);
    EXPECT_EQ(shown, fmEdTrans);
    EXPECT_EQ(logCount(), logRows + 1);
    EXPECT_TRUE(main->ClearPanel->isHidden()); // "Continue" after the window
    EXPECT_EQ(fmPassword->windowTitle(), "Administrator Mode Entry");
    fmEdTrans = nullptr;
}

// Every report button of the four report menus carries the "Summary"/"Detailed" popup, by a
// right click and by the context-menu key; the ways back, the buttons that print no report and
// the other menus carry none.
TEST_F(BackOfficeTest, ReportButtonsChooseSummaryOrDetailed)
{
    everyRight();
    const auto choose = [this](QAction *item) {
        QMenu *popup = page->PrintPreview;
        ASSERT_TRUE(popup->isVisible());
        const QPointF at = QRectF(popup->actionGeometry(item)).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, popup->mapToGlobal(at), Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {});
            QApplication::sendEvent(popup, &e);
        }
        EXPECT_FALSE(popup->isVisible());
    };
    const auto rightClick = [](QWidget *b) {
        const QPoint at = b->rect().center();
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, b->mapToGlobal(at));
        QApplication::sendEvent(b, &e);
    };
    const auto menuKey = [](QWidget *b) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Menu, Qt::NoModifier);
        QApplication::sendEvent(b, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Menu, Qt::NoModifier);
        QApplication::sendEvent(b, &release);
    };
    const struct
    {
        TBackOffice::Menu menu;
        std::vector<TBackOffice::Button> buttons;
    } menus[] = {
        {TBackOffice::ManagerReports,
            {&TBackOffice::sbMR1, &TBackOffice::sbMR4, &TBackOffice::sbMR5, &TBackOffice::sbMR8,
                &TBackOffice::sbMR9}},
        {TBackOffice::StockReports,
            {&TBackOffice::sbPR4, &TBackOffice::sbPR7, &TBackOffice::sbPR13}},
        {TBackOffice::DebtorReports,
            {&TBackOffice::sbDR1, &TBackOffice::sbDR5, &TBackOffice::sbDR6}},
        {TBackOffice::CreditorReports,
            {&TBackOffice::sbCR1, &TBackOffice::sbCR5, &TBackOffice::sbCR6, &TBackOffice::sbCR8}},
    };
    // Buttons of the report menus that open a window, a cube or an export print no report.
    const TBackOffice::Button notReports[]
        = {&TBackOffice::sbMR7, &TBackOffice::bbPastel, &TBackOffice::sbDR9, &TBackOffice::sbPR14};
    // The report commands come with the reports; any command enables its button.
    for (const auto &m : menus)
        for (TBackOffice::Button name : m.buttons)
            page->setCommand(name, [] {});
    for (TBackOffice::Button name : notReports)
        page->setCommand(name, [] {});
    page->ApplyMenuRights();
    for (const auto &m : menus) {
        page->menu(m.menu)->setEnabled(true);
        for (TBackOffice::Button name : m.buttons) {
            QPushButton *b = page->*name;
            SCOPED_TRACE(b->objectName().toStdString());
            gDetailedReport = false;
            rightClick(b);
            choose(page->Preview1);
            EXPECT_TRUE(gDetailedReport);
            menuKey(b);
            choose(page->Print1);
            EXPECT_FALSE(gDetailedReport);
        }
    }
    for (const char *name : {"sbMR10", "sbPR15", "sbDR10", "sbCR10", "sbP4", "sbM7"}) {
        rightClick(page->button(name));
        EXPECT_FALSE(page->PrintPreview->isVisible()) << name;
    }
    for (TBackOffice::Button name : notReports) {
        QPushButton *b = page->*name;
        // A window's launcher is enabled once its window is built; the popup is the question.
        b->setEnabled(true);
        rightClick(b);
        menuKey(b);
        EXPECT_FALSE(page->PrintPreview->isVisible()) << b->objectName().toStdString();
        page->PrintPreview->hide();
    }
    EXPECT_EQ(page->Print1->text(), "Summary");
    EXPECT_EQ(page->Preview1->text(), "Detailed");
}

} // namespace

namespace {

// A clerk of the special menu logs in by keys and the mouse; the Back Office page then opens
// the debtors' editor from its button, and a special-menu button beyond the clerk's rights
// says so and opens nothing.
TEST_F(BackOfficeTest, ALoggedInClerkOpensWindowsByMouseWithinTheRights)
{
    registerAll();
    TfmEdCustomer editor;
    RegisterBackOfficeWindow("TfmEdCustomer", &editor);
    test::addUser("CLERK", "MINE", "Clerk One", {3, 22, 25}); // debtors, their editor, invoices
    ASSERT_TRUE(dmRivex->taUsers.locate("USER", {"CLERK"}));
    dmRivex->taUsers.edit();
    dmRivex->taUsers.fieldByName(u"CATEGORY")->setValue("S");
    dmRivex->taUsers.post();
    gUserCode.clear();
    gUserCategory.clear();
    gLoginOk = false;
    gLoginAttempts = 0;

    TLogform login;
    test::showActive(login);
    login.Logname->clear();
    QTest::keyClicks(login.Logname, "CLERK");
    QTest::mouseClick(login.Password, Qt::LeftButton);
    QTest::keyClicks(login.Password, "MINE");
    QTest::mouseClick(login.OKBtn, Qt::LeftButton);
    login.hide();
    ASSERT_TRUE(gLoginOk) << dialogs->messages().join('|').toStdString();
    EXPECT_EQ(gUserCode, "CLERK");
    main->FormActivate(); // the main window comes up after the login
    test::showActive(*main);
    EXPECT_EQ(main->MPages->currentWidget(), main->MSystem);
    EXPECT_TRUE(main->pnSpecial->isVisible());
    EXPECT_FALSE(page->button("sbStocks")->isEnabled());

    QString opened;
    dialogs->answerModal(ui::mrCancel, [&](QDialog &w) {
        opened = w.windowTitle();
        test::showActive(w);
        EXPECT_EQ(static_cast<TfmEdCustomer &>(w).activeSet(), &dmRivex->taClients);
        QTest::mouseClick(static_cast<TfmEdCustomer &>(w).bbClose, Qt::LeftButton);
        EXPECT_FALSE(w.isVisible());
    });
    QTest::mouseClick(page->sbDebtors, Qt::LeftButton);
    EXPECT_EQ(page->csMenu->currentWidget(), page->gbDebtors);
    QTest::mouseClick(page->button("sbD1"), Qt::LeftButton);
    EXPECT_EQ(opened, "Add/Edit a Debtor");

    // "Invoices" lies within the rights, "Cash Sales" does not.
    QTest::mouseClick(page->S2, Qt::LeftButton);
    EXPECT_EQ(recorded["TfmEdInvoice2"]->calls, QStringList {"show"});
    recorded["TfmEdInvoice2"]->calls.clear();
    const size_t before = dialogs->shown().size();
    QTest::mouseClick(page->S1, Qt::LeftButton);
    EXPECT_EQ(messagesSince(before),
        QStringList {"You do not have Enough Access Rights for this Option !!"});
    EXPECT_TRUE(recorded["TfmEdInvoice2"]->calls.isEmpty());
    main->hide();
    RegisterBackOfficeWindow("TfmEdCustomer", static_cast<LaunchTarget *>(nullptr));
}

// ---- a posting after any window ----------------------------------------------------------------

// The Back Office page with the real windows that set a module, document type, series or hidden
// field: the cash book, invoices and credit notes, receipts and payments, deposits and journals,
// orders, goods received and transfers; the till's void list and the document form it prints.
class PostingAfterWindowsTest : public test::OfficeDocumentsFixture
{
protected:
    void SetUp() override
    {
        OfficeDocumentsFixture::SetUp();
        for (TBackOffice::Gate g : {TBackOffice::ManagerGate, TBackOffice::SetupGate,
                 TBackOffice::AccountingGate, TBackOffice::GoodsGate})
            page->gatePassed(g);
        fmEdCashbook = new TfmEdCashbook;
        fmRptTransfers = new TfmRptTransfers;
        fmEdSalesman = new TfmEdSalesman;
        fmEdStockTransfer = new TfmEdStockTransfer;
        fmEdOrders = new TfmEdOrders;
        fmRptPurchases = new TfmRptPurchases;
        fmEdPurchases = new TfmEdPurchases;
        fmEdGJournal = new TfmEdGJournal;
        fmRepForm = new TfmRepForm;
        fmStatement = new TfmStatement;
        page->setCommand(&TBackOffice::sbtm4, [] { ClearMovement(); });
        CreateCashControlWindows();
        InstallCashControlServices();
        RegisterBackOfficeWindow("TfmEdCashbook", fmEdCashbook);
        RegisterBackOfficeWindow("TfmEdStockTransfer", fmEdStockTransfer);
        RegisterBackOfficeWindow("TfmEdGJournal", fmEdGJournal);
        RegisterBackOfficeWindow("TfmEdOrders", [] { ui::dialogs().showModal(*fmEdOrders); });
        RegisterBackOfficeWindow(
            "TfmEdPurchases", [] { ui::dialogs().showModal(*fmEdPurchases); });
        set(dmRivex->taClients, {{"CUSTNO", "CASH01"}, {"CUSTNAME", "Cash Customer"}});
        main->ApplyMenuRights();
    }
    void TearDown() override
    {
        main->hide();
        for (const char *c : {"TfmEdCashbook", "TfmEdStockTransfer", "TfmEdGJournal",
                 "TfmEdOrders", "TfmEdPurchases"})
            RegisterBackOfficeWindow(c, static_cast<LaunchTarget *>(nullptr));
        tillServices() = {};
        FreeCashControlWindows();
        test::dropGlobals(fmStatement, fmRepForm, fmEdGJournal, fmEdPurchases, fmRptPurchases,
            fmEdOrders, fmEdStockTransfer, fmEdSalesman, fmRptTransfers, fmEdCashbook);
        gStatementCutoff = false;
        OfficeDocumentsFixture::TearDown();
    }

    // Opens a window from its menu with the mouse and closes it again with Escape, entering
    // nothing, whether it is modal or stays beside the page (`beside`).
    // No menu button: the window's menu is on show already.
    void openAndClose(QPushButton *menu, const char *button, QDialog *beside = nullptr)
    {
        test::showActive(*main);
        showPage(1);
        QString opened;
        if (!beside)
            dialogs->answerModal(ui::mrCancel, [&](QDialog &w) {
                opened = w.windowTitle();
                test::showActive(w);
                QTest::keyClick(&w, Qt::Key_Escape);
            });
        if (menu)
            test::click(menu);
        test::click(page->button(button));
        if (beside) {
            ASSERT_TRUE(beside->isVisible()) << button;
            opened = beside->windowTitle();
            test::showActive(*beside);
            QTest::keyClick(beside, Qt::Key_Escape);
            EXPECT_FALSE(beside->isVisible()) << button;
        }
        EXPECT_FALSE(opened.isEmpty()) << button;
    }
    // The till's Void behind the manager's password: the shift's only cash sale still standing
    // is on top of the list, chosen and its question answered Yes.
    void voidByClicks()
    {
        test::showActive(*main);
        showPage(0);
        typePassword(ManagerPassword);
        dialogs->answerModal(ui::mrOk, [this](QDialog &w) {
            test::showActive(w);
            ASSERT_EQ(fmQueryRcts->ActiveQuery.recordCount(), 1);
            dialogs->answerModal(ui::mrYes); // "Void Receipt ?"
            dialogs->answerModal(ui::mrCancel); // the credit note's preview
            test::click(fmQueryRcts->bbSelect);
        });
        test::click(main->bbVoid);
    }
    // The company's control accounts, as its setup stores them.
    void companyAccounts()
    {
        dmRivex->taSystemId.edit();
        for (const auto &[field, account] : {std::pair {"DEBTORS", "1100"}, {"CREDITORS", "2100"},
                 {"CASHBOOK", "1200"}, {"SALES", "4000"}, {"CASHSALES", "4100"}, {"VAT", "2200"},
                 {"CLEVY", "2300"}, {"PURCHASES", "5000"}})
            dmRivex->taSystemId.fieldByName(QString::fromLatin1(field))->setValue(account);
        dmRivex->taSystemId.post();
        main->FormActivate();
    }
    // The Back Office page with its left column of menus free (the accounting menu left by its
    // Exit).
    void showMenuColumn()
    {
        test::showActive(*main);
        showPage(1);
        if (!page->Panel10->isEnabled())
            test::click(page->button("sbA12"));
    }
    // The Stocks menu's window behind the button named, opened by clicks.
    void openStocksWindow(const char *button)
    {
        showMenuColumn();
        test::click(page->sbStocks);
        test::click(page->button(button));
    }
    // The Back Office page with the accounting menu open, behind its two passwords.
    void showAccountingMenu()
    {
        test::showActive(*main);
        showPage(1);
        if (page->csMenu->currentWidget() == page->gbAccounting)
            return;
        if (!page->Panel10->isEnabled())
            test::click(page->button("sbA12"));
        typePassword(ManagerPassword);
        test::click(page->sbManager);
        typePassword(CompanyPassword);
        test::click(page->button("sbM8"));
        ASSERT_EQ(page->csMenu->currentWidget(), page->gbAccounting);
    }
    // A sales order of a loaf saved in the orders window of the Stocks menu.
    void orderByClicks()
    {
        dialogs->answerModal(ui::mrCancel, [this](QDialog &window) {
            test::showActive(window);
            TfmEdOrders &w = *fmEdOrders;
            test::click(w.bbAdd);
            test::typeInto(w.txtItem, "BREAD", Qt::Key_Return);
            test::click(w.bbSave);
            EXPECT_FALSE(w.bbSave->isEnabled()) << dialogs->messages().join('|').toStdString();
            test::click(w.bbClose);
        });
        openStocksWindow("sbP8");
    }
    // A loaf transferred from the station's store to Westlands, carried by Bob Porter, saved in
    // the transfer window of the Stocks menu with no upload and no note printed.
    void transferByClicks()
    {
        if (!dmRivex->taWhouse.locate("CODE", {"0002"}))
            set(dmRivex->taWhouse, {{"CODE", "0002"}, {"DESCRIPTION", "Westlands"}});
        if (!dmRivex->taEmployees.locate("CODE", {"E2"}))
            set(dmRivex->taEmployees, {{"CODE", "E2"}, {"EMPLOYEE", "Bob Porter"}});
        dialogs->answerModal(ui::mrOk, [this](QDialog &window) {
            test::showActive(window);
            TfmEdStockTransfer &w = *fmEdStockTransfer;
            EXPECT_EQ(w.cbFrom->currentText(), "Branch Store"); // the station's own
            test::chooseByClick(w.cbTo, "Westlands");
            test::typeInto(w.txtItem, "BREAD", Qt::Key_Return);
            dialogs->answerModal(ui::mrOk, [](QDialog &chooser) {
                test::showActive(chooser);
                test::chooseByClick(fmEdSalesman->DBComboBox1, "Bob Porter");
                test::click(fmEdSalesman->BitBtn1);
                chooser.hide();
            });
            dialogs->answerNo(); // no upload
            dialogs->answerModal(ui::mrNo); // no note printed
            test::click(w.bbSave);
            window.hide();
        });
        openStocksWindow("sbP9");
    }
    // Goods received of a loaf from Mills Ltd under the GRN number given, typed into the Stock
    // menu's purchases window and saved with no advice printed.
    void goodsReceivedByClicks(const QString &grn)
    {
        dialogs->answerModal(ui::mrOk, [&](QDialog &window) {
            test::showActive(window);
            TfmEdPurchases &w = *fmEdPurchases;
            test::click(w.txtInvno);
            test::typeInto(w.txtInvno, grn, Qt::Key_Tab);
            ASSERT_TRUE(w.bbSave->isEnabled()) << dialogs->messages().join('|').toStdString();
            test::chooseByClick(w.luSupplier, "Mills Ltd");
            test::click(w.txtCode);
            test::typeInto(w.txtCode, "bread", Qt::Key_Return);
            if (w.txtQuantity->isEnabled())
                test::typeInto(w.txtQuantity, "1", Qt::Key_Return);
            QTest::keyClick(w.txtValueInc, Qt::Key_A, Qt::ControlModifier);
            test::typeInto(w.txtValueInc, "58", Qt::Key_Return);
            dialogs->answerModal(ui::mrNo); // "Print Advice ?"
            test::click(w.bbSave);
            EXPECT_FALSE(w.bbSave->isEnabled()) << dialogs->messages().join('|').toStdString();
            window.hide();
        });
        openStocksWindow("sbP4");
    }
    // The statement cut-off of tomorrow, run from the technical menu behind the setup password:
    // every debtor's balance is carried forward as a balance record and the sales move to the
    // history; the statements' print is declined and their preview closed.
    void cutOffByClicks()
    {
        showMenuColumn();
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
    }
    // Documents of a type ever saved: those the cut-off moved to the history count too.
    int everSaved(const QString &table, const QString &type)
    {
        return count(table, type) + (table == "RvSales" ? count("RvSalesHist", type) : 0);
    }
    // The accounting menu's credit note of a loaf for Acme Traders, saved.
    QString accountingCreditNote()
    {
        showAccountingMenu();
        return enterDocument([this] { test::click(page->button("sbA6")); }, "Acme Traders", 1);
    }
    // A line typed into the journal window beside the page: a click below its rows, Down for a
    // new line, then the account's code, the details and the amount typed cell by cell.
    void journalLine(const QString &account, const QString &details, const QString &amount)
    {
        TfmEdGJournal &w = *fmEdGJournal;
        test::showActive(w);
        QWidget *focus = QApplication::focusWidget();
        if (focus != w.Gitems && !w.Gitems->isAncestorOf(focus))
            QTest::mouseClick(
                w.Gitems->viewport(), Qt::LeftButton, {}, {5, w.Gitems->viewport()->height() - 5});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        ASSERT_EQ(dmRivex->taGjournal.state(), db::DataSetState::Insert);
        test::typeCell(*w.Gitems, account);
        test::typeCell(*w.Gitems, details);
        test::typeCell(*w.Gitems, amount);
    }
    // The stored value of the last document of a type.
    QVariant lastOf(const QString &type, const QString &name)
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql(QString("Select %1 From RvSales Where TRANSTYPE = :t Order By LINENO Desc "
                         "Limit 1")
                     .arg(name));
        q.setParam("t", type);
        q.open();
        return q.isEmpty() ? QVariant() : q.fields().front()->value();
    }
    // The numbers of a type that were given more than once.
    QStringList numbersGivenTwice(const QString &table, const QString &type)
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql(QString("Select TRANSNO From %1 Where TRANSTYPE = :t Group By TRANSNO "
                         "Having Count(*) > 1")
                     .arg(table));
        q.setParam("t", type);
        q.open();
        QStringList out;
        for (; !q.eof(); q.next())
            out << q.fieldByName(u"TRANSNO")->asString();
        return out;
    }
    // The accounts of the ledger rows of the last document of a type, sorted.
    QStringList lastDocumentAccounts(const QString &type)
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql("Select g.ACCOUNTNO From RvGeneral g Where g.TRANSNO = (Select s.REF_NO From "
                 "RvSales s Where s.TRANSTYPE = :t Order By s.LINENO Desc Limit 1) "
                 "Order By g.ACCOUNTNO");
        q.setParam("t", type);
        q.open();
        QStringList out;
        for (; !q.eof(); q.next())
            out << q.fieldByName(u"ACCOUNTNO")->asString();
        return out;
    }
};

// Whatever window was opened and closed before, the shop's own documents post under their own
// module and series: a till sale by keys, its void, an office invoice and a debtor receipt
// settling it each book their VAT row where they carry one, take a number not given before and
// balance per reference.
TEST_F(PostingAfterWindowsTest, TheShopsDocumentsAfterEachWindowPostAsTheirOwn)
{
    companyAccounts();
    const struct
    {
        QPushButton *TBackOffice::*menu;
        const char *button;
        QDialog *beside = nullptr;
        QString password = {}; // the window's own gate
    } windows[] = {
        {&TBackOffice::sbManager, "sbA3", fmEdGJournal}, // general-ledger journal
        {&TBackOffice::sbManager, "sbA4"}, // debtors invoice
        {&TBackOffice::sbManager, "sbA5"}, // delivery note
        {&TBackOffice::sbManager, "sbA6"}, // debtors credit note
        {&TBackOffice::sbManager, "sbA7"}, // cash-book receipt
        {&TBackOffice::sbManager, "sbA8"}, // cash-book payment
        {&TBackOffice::sbManager, "sbA9"}, // cash-book journal
        {&TBackOffice::sbStocks, "sbP4"}, // purchase order
        {&TBackOffice::sbStocks, "sbP5"}, // internal stock issue
        {&TBackOffice::sbStocks, "sbP6", nullptr, CompanyPassword}, // goods received
        {&TBackOffice::sbStocks, "sbP8"}, // sales order
        {&TBackOffice::sbStocks, "sbP9"}, // stock transfer
        {&TBackOffice::sbDebtors, "sbD3"}, // deposit
        {&TBackOffice::sbDebtors, "sbD4"}, // receipt
        {&TBackOffice::sbDebtors, "sbD5"}, // debtors journal
        {&TBackOffice::sbDebtors, "sbD7"}, // credit note
        {&TBackOffice::sbDebtors, "sbD8"}, // sales invoice
        {&TBackOffice::sbDebtors, "sbD9"}, // cash sale
        {&TBackOffice::sbCreditors, "sbC2"}, // payment
        {&TBackOffice::sbCreditors, "sbC3"}, // creditors journal
        {&TBackOffice::sbCreditors, "sbc4"}, // purchase invoice
        {&TBackOffice::sbCreditors, "sbC5"}, // purchase return
    };
    int steps = 0;
    for (const auto &w : windows) {
        SCOPED_TRACE(w.button);
        ++steps;
        // The accounting menu holds the left column until its Exit is pressed.
        const bool accounting = w.menu == &TBackOffice::sbManager;
        test::showActive(*main);
        showPage(1);
        if (accounting && page->csMenu->currentWidget() != page->gbAccounting) {
            typePassword(ManagerPassword);
            test::click(page->sbManager);
            typePassword(CompanyPassword);
            test::click(page->button("sbM8"));
            ASSERT_EQ(page->csMenu->currentWidget(), page->gbAccounting);
        } else if (!accounting && !page->Panel10->isEnabled()) {
            test::click(page->button("sbA12"));
            ASSERT_TRUE(page->Panel10->isEnabled());
        }
        if (!w.password.isEmpty())
            typePassword(w.password);
        openAndClose(accounting ? nullptr : page->*w.menu, w.button, w.beside);

        size_t before = dialogs->shown().size();
        sellByKeys();
        EXPECT_EQ(messagesSince(before), QStringList {"Please Give the Change "});
        EXPECT_EQ(count("RvSales", "CSL"), steps);
        EXPECT_TRUE(dmQuery->taTemp.isEmpty());
        EXPECT_EQ(lastDocumentAccounts("CSL"), (QStringList {"1100", "2200", "4100"}));
        EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);

        before = dialogs->shown().size();
        voidByClicks();
        EXPECT_TRUE(messagesSince(before).isEmpty())
            << messagesSince(before).join('|').toStdString();
        EXPECT_EQ(count("RvSales", "CRN"), steps);
        EXPECT_TRUE(lastOf("CSL", "VOID").toBool());
        EXPECT_EQ(lastDocumentAccounts("CRN"), (QStringList {"1100", "2200", "4000"}));
        EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);

        before = dialogs->shown().size();
        const QString invoice = documentByClicks("sbD8", "Acme Traders", 1);
        EXPECT_TRUE(messagesSince(before).isEmpty())
            << messagesSince(before).join('|').toStdString();
        EXPECT_EQ(count("RvSales", "INV"), steps);
        EXPECT_EQ(lastDocumentAccounts("INV"), (QStringList {"1100", "2200", "4000"}));
        EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);

        EXPECT_EQ(invoice, lastOf("INV", "TRANSNO").toString());
        before = dialogs->shown().size();
        receiptByClicks("C001", lastOf("INV", "TRANSNET").toDouble(), invoice);
        EXPECT_TRUE(messagesSince(before).isEmpty())
            << messagesSince(before).join('|').toStdString();
        EXPECT_EQ(lastOf("INV", "TRANSST").toString(), "PD");
        EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);

        for (const char *type : {"CSL", "CRN", "INV", "RCT"})
            EXPECT_TRUE(numbersGivenTwice("RvSales", type).isEmpty()) << type;
    }
}

// After a sale and its void, Cash Drop and Pay-Out open with no amount proposed: nothing the
// till did before is offered as the money to move.
TEST_F(PostingAfterWindowsTest, AfterAVoidTheDropAndThePayOutProposeNoAmount)
{
    companyAccounts();
    sellByKeys();
    voidByClicks();
    ASSERT_TRUE(lastOf("CSL", "VOID").toBool());

    test::showActive(*main);
    showPage(0);
    QString drop = "<not shown>";
    dialogs->answerModal(ui::mrCancel, [&](QDialog &w) {
        test::showActive(w);
        drop = fmpnDrops->txtRegno->text();
    });
    test::click(main->bbDrops);
    EXPECT_EQ(drop, "");

    QStringList payout {"<not shown>"};
    dialogs->answerConfirm(false); // a pay-out, not a pay-in
    dialogs->answerModal(ui::mrCancel, [&](QDialog &w) {
        test::showActive(w);
        payout = {fmEdPayout->txtBatch->text(), fmEdPayout->txtAmount->text()};
    });
    test::click(main->bbPayout);
    EXPECT_EQ(payout, QStringList({"", ""}));
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

// A till sale rung up around another window's saved document, a loaf before it and a loaf
// after: nothing of the sale is booked while it is rung up, and its tender books each of its
// lines once, under its own reference; bread leaves the store once per loaf the sale and the
// other document move.
TEST_F(PostingAfterWindowsTest, ATillSaleRungUpAroundAnotherWindowsSaveBooksEachLineOnce)
{
    companyAccounts();
    const struct
    {
        const char *name;
        std::function<void()> save;
        double breadMoved; // by the other window's document, in the station's store
    } rows[] = {
        {"sales order", [this] { orderByClicks(); }, 0},
        {"debtors invoice", [this] { documentByClicks("sbD8", "Acme Traders", 1); }, -1},
        {"goods received", [this] { goodsReceivedByClicks("G-1"); }, 1},
        {"stock transfer", [this] { transferByClicks(); }, -1},
    };
    const auto breadInStore = [] {
        db::Query q(&dmRivex->dbRivex);
        q.setSql("Select ON_HAND From RvStocks Where PROD_CODE = 'BREAD' And WHOUSE = '0001'");
        q.open();
        return q.fieldByName(u"ON_HAND")->asFloat();
    };
    const auto ringUpBread = [this] {
        test::showActive(*main);
        showPage(0);
        main->txtItem->setFocus();
        test::typeInto(main->txtItem, "bread", Qt::Key_Return);
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        const double bread = breadInStore();
        const int sales = count("RvSales", "CSL");
        ringUpBread();
        ASSERT_EQ(dmQuery->taTemp.recordCount(), 1);
        r.save();
        EXPECT_EQ(breadInStore(), bread + r.breadMoved)
            << dialogs->messages().join('|').toStdString();
        ringUpBread();
        ASSERT_EQ(dmQuery->taTemp.recordCount(), 2);
        EXPECT_EQ(breadInStore(), bread + r.breadMoved);
        EXPECT_EQ(count("RvSales", "CSL"), sales);

        const size_t before = dialogs->shown().size();
        dialogs->answerModal(ui::mrOk, [](QDialog &w) {
            test::showActive(w);
            test::typeInto(fmEdCalc->txtQuantity, "300");
            test::click(fmEdCalc->bbOk);
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        EXPECT_EQ(messagesSince(before), QStringList {"Please Give the Change "});
        EXPECT_EQ(count("RvSales", "CSL"), sales + 1);
        EXPECT_TRUE(dmQuery->taTemp.isEmpty());
        EXPECT_EQ(breadInStore(), bread + r.breadMoved - 2);
        // The debtors and VAT rows of the sale and one income row for each of its lines.
        EXPECT_EQ(lastDocumentAccounts("CSL"), (QStringList {"1100", "2200", "4100", "4100"}));
        EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
    }
}

// A sale rung up before the cashier stepped into the back office is tendered on return: the
// back office's documents share the document totals, and the till takes its own back.
TEST_F(PostingAfterWindowsTest, ASaleOpenBeforeABackOfficeWindowIsTenderedAfterIt)
{
    for (const char *button : {"sbA7", "sbD8"}) {
        SCOPED_TRACE(button);
        const int before = count("RvSales", "CSL");
        test::showActive(*main);
        showPage(0);
        main->txtItem->setFocus();
        test::typeInto(main->txtItem, "bread", Qt::Key_Return);
        ASSERT_EQ(dmQuery->taTemp.recordCount(), 1);
        showPage(1);
        if (QString(button) == "sbA7") {
            typePassword(ManagerPassword);
            test::click(page->sbManager);
            typePassword(CompanyPassword);
            test::click(page->button("sbM8"));
            ASSERT_EQ(page->csMenu->currentWidget(), page->gbAccounting);
            openAndClose(nullptr, button);
            test::click(page->button("sbA12")); // the accounting menu's Exit
        } else {
            openAndClose(page->sbDebtors, button);
        }
        test::showActive(*main);
        showPage(0);
        EXPECT_EQ(main->TotalValue->text(), "Total : 116.00");
        const size_t shown = dialogs->shown().size();
        tenderCashByKeys();
        EXPECT_EQ(messagesSince(shown), QStringList {"Please Give the Change "});
        EXPECT_EQ(count("RvSales", "CSL"), before + 1);
        EXPECT_TRUE(dmQuery->taTemp.isEmpty());
        EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
    }
}

// A payment saved and its window closed leaves nothing in the receipt window: a debtor receipt
// typed next is saved, with its own customer's name beside its code.
TEST_F(PostingAfterWindowsTest, AReceiptAfterAPaymentStartsFromItsOwnDefaults)
{
    document("RvPurchases", "GRN", "G1", 100, "S001", 0, 1);
    document("RvSales", "INV", "I1", 60);
    test::showActive(*main);
    showPage(1);
    dialogs->answerModal(ui::mrOk, [&](QDialog &window) {
        test::showActive(window);
        auto &w = *fmEdReceipts;
        test::click(w.txtChequeno);
        test::typeInto(w.txtChequeno, "CHQ1", Qt::Key_Tab);
        test::click(w.DBEdit2);
        test::typeInto(w.DBEdit2, "s001", Qt::Key_Tab);
        EXPECT_EQ(w.txtName->text(), "Mills Ltd");
        test::typeInto(w.DBEdit8, "100", Qt::Key_Tab);
        test::chooseByClick(w.cbBank, "First Bank");
        test::click(w.txtBalance);
        test::typeInto(w.txtBalance, "G1", Qt::Key_Return);
        test::click(w.bbSave);
        EXPECT_TRUE(w.txtChequeno->text().isEmpty());
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    test::click(page->sbCreditors);
    test::click(page->button("sbC2"));
    ASSERT_EQ(count("RvPurchases", "PMT"), 1) << dialogs->messages().join('|').toStdString();

    dialogs->answerModal(ui::mrOk, [&](QDialog &window) {
        test::showActive(window);
        auto &w = *fmEdReceipts;
        EXPECT_TRUE(w.txtChequeno->text().isEmpty());
        EXPECT_TRUE(w.txtName->text().isEmpty());
        test::click(w.bbAdd);
        test::click(w.DBEdit2);
        test::typeInto(w.DBEdit2, "c001", Qt::Key_Tab);
        EXPECT_EQ(w.txtName->text(), "Acme Traders");
        test::typeInto(w.DBEdit8, "60", Qt::Key_Tab);
        // A till-level user takes a receipt into the station's bank; only a manager picks it.
        EXPECT_FALSE(w.cbBank->isEnabled());
        EXPECT_EQ(w.cbBank->currentText(), "First Bank");
        test::click(w.txtBalance);
        test::typeInto(w.txtBalance, "I1", Qt::Key_Return);
        test::click(w.bbSave);
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    test::click(page->sbDebtors);
    test::click(page->button("sbD4"));
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('|').toStdString();
    EXPECT_EQ(count("RvSales", "RCT"), 1);
    EXPECT_EQ(field("RvSales", "INV", "I1", "TRANSST").toString(), "PD");
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

// A credit note typed in the accounting menu after a till sale is an office document: its line
// books its income, whatever mode the till left behind.
TEST_F(PostingAfterWindowsTest, ACreditNoteOfTheAccountingMenuAfterATillSaleBooksItsLines)
{
    companyAccounts();
    sellByKeys();
    showAccountingMenu();
    const size_t before = dialogs->shown().size();
    const QString note
        = enterDocument([this] { test::click(page->button("sbA6")); }, "Acme Traders", 1);
    EXPECT_TRUE(messagesSince(before).isEmpty()) << messagesSince(before).join('|').toStdString();
    EXPECT_EQ(note, lastOf("CRN", "TRANSNO").toString());
    EXPECT_EQ(lastDocumentAccounts("CRN"), (QStringList {"1100", "2200", "4000"}));
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

// A document saved in each window, then the accounting menu's credit note saved: the credit note
// books its line whatever the window before it left behind, and every reference balances.
TEST_F(PostingAfterWindowsTest, EachWindowsSavedDocumentIsFollowedByABalancedCreditNote)
{
    companyAccounts();
    const struct
    {
        const char *name;
        std::function<void()> save;
        const char *table, *type;
        int documents = 1; // that the window saves
    } rows[] = {
        {"till sale", [this] { sellByKeys(); }, "RvSales", "CSL"},
        {"sales order", [this] { orderByClicks(); }, "RvLocal", "SOP"},
        {"stock transfer", [this] { transferByClicks(); }, "RvLocal", "TRN"},
        {"deposit", [this] { depositByClicks("C001", 25); }, "RvSales", "RCT"},
        {"debtors invoice", [this] { documentByClicks("sbD8", "Acme Traders", 1); }, "RvSales",
            "INV"},
        {"office cash sale", [this] { documentByClicks("sbD9", "Cash Customer", 1); }, "RvSales",
            "CSL"},
        {"debtor receipt", [this] { receiptByClicks("C001", 40); }, "RvSales", "RCT"},
        {"goods received", [this] { goodsReceivedByClicks("G-1"); }, "RvPurchases", "GRN"},
        {"deposit after goods received", [this] { depositByClicks("C001", 30); }, "RvSales",
            "RCT"},
        // Last, as it moves the sales before it to the history. Only Acme Traders owes
        // anything: the cash sales are settled as they are made.
        {"statement cut-off", [this] { cutOffByClicks(); }, "RvSales", "JRN"},
    };
    int notes = 0;
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        const int saved = everSaved(r.table, r.type);
        r.save();
        EXPECT_EQ(everSaved(r.table, r.type), saved + r.documents)
            << dialogs->messages().join('|').toStdString();
        EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
        const size_t before = dialogs->shown().size();
        const QString note = accountingCreditNote();
        EXPECT_TRUE(messagesSince(before).isEmpty())
            << messagesSince(before).join('|').toStdString();
        EXPECT_EQ(everSaved("RvSales", "CRN"), ++notes);
        EXPECT_EQ(note, lastOf("CRN", "TRANSNO").toString());
        EXPECT_EQ(lastDocumentAccounts("CRN"), (QStringList {"1100", "2200", "4000"}));
        EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
        test::click(page->button("sbA12")); // the accounting menu's Exit
    }
    // The till's cash sales and the office's are numbered in series of their own, before the
    // cut-off and after it.
    for (const char *type : {"CRN", "INV", "RCT"})
        EXPECT_TRUE(numbersGivenTwice("(Select TRANSTYPE, TRANSNO From RvSales Union All "
                                      "Select TRANSTYPE, TRANSNO From RvSalesHist)",
            type)
                        .isEmpty())
            << type;
}

// A journal left open beside the page, a credit note of the accounting menu opened, typed and
// saved meanwhile, then the journal completed and saved: the credit note's lines are entered as
// its own and booked, the journal is current again once the credit note's window is closed,
// and each is posted under its own title; every reference balances.
TEST_F(PostingAfterWindowsTest, AJournalLeftOpenAndACreditNoteSavedMeanwhileEachPostAsTheirOwn)
{
    companyAccounts();
    for (const auto &[code, name] : {std::pair {"6100", "Bank Charges"}, {"6200", "Refunds"}})
        set(dmRivex->taAccCharts, {{"ACCOUNTNO", code}, {"ACCOUNT", name}});
    showAccountingMenu();
    test::click(page->button("sbA3")); // "G/L Journals", beside the page
    ASSERT_TRUE(fmEdGJournal->isVisible());
    journalLine("6100", "Charges", "75");
    journalLine("6200", "Refund", "-50");

    const size_t before = dialogs->shown().size();
    const QString note = accountingCreditNote();
    EXPECT_TRUE(messagesSince(before).isEmpty()) << messagesSince(before).join('|').toStdString();
    ASSERT_TRUE(fmEdGJournal->isVisible()); // beside the credit note all along
    EXPECT_EQ(note, lastOf("CRN", "TRANSNO").toString());
    EXPECT_TRUE(lastOf("CRN", "COMMENTS").toString().endsWith("Debtors Credit Note No : " + note))
        << lastOf("CRN", "COMMENTS").toString().toStdString();
    EXPECT_EQ(lastDocumentAccounts("CRN"), (QStringList {"1100", "2200", "4000"}));
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
    // The credit note's window is closed: what is entered now is the journal again.
    EXPECT_EQ(dmRivex->Posting().title, "Manual G/Ledger Journal");
    EXPECT_EQ(dmRivex->Posting().transType, "JRN");
    EXPECT_FALSE(dmRivex->Posting().till);

    journalLine("6200", "Refund", "-25");
    QTest::mouseClick(fmEdGJournal->bbSave, Qt::LeftButton);
    EXPECT_TRUE(messagesSince(before).isEmpty()) << messagesSince(before).join('|').toStdString();
    db::Table &journal = dmRivex->taJournals;
    ASSERT_FALSE(entry::isEditing(&journal));
    const QString number = journal.fieldByName(u"TRANSNO")->asString();
    EXPECT_TRUE(journal.fieldByName(u"COMMENTS")
                    ->asString()
                    .endsWith("Manual G/Ledger Journal No : " + number))
        << journal.fieldByName(u"COMMENTS")->asString().toStdString();
    db::Query lines(&dmRivex->dbRivex);
    lines.setSql("Select Count(*) From RvGeneral Where TRANSNO = :r");
    lines.setParam("r", journal.fieldByName(u"REF")->asString());
    lines.open();
    EXPECT_EQ(lines.fields().front()->asInteger(), 3); // its three lines, under its reference
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
    QTest::mouseClick(fmEdGJournal->bbClose, Qt::LeftButton);
    EXPECT_FALSE(fmEdGJournal->isVisible());
}

// A transfer saved and its window left, then a sales order added and saved in the orders window
// of the same menu: the order is numbered and saved, and the books balance.
TEST_F(PostingAfterWindowsTest, ASalesOrderAfterAStockTransferIsSaved)
{
    companyAccounts();
    const int transfers = count("RvLocal", "TRN");
    transferByClicks();
    ASSERT_EQ(count("RvLocal", "TRN"), transfers + 1)
        << dialogs->messages().join('|').toStdString();
    const int orders = count("RvLocal", "SOP");
    orderByClicks();
    EXPECT_EQ(count("RvLocal", "SOP"), orders + 1) << dialogs->messages().join('|').toStdString();
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

// A deposit is received into the station's bank, which its window shows, whichever bank row
// the banks window left current.
TEST_F(PostingAfterWindowsTest, ADepositGoesToTheStationsBankWhicheverBankWasLeftCurrent)
{
    companyAccounts();
    set(dmRivex->taAccCharts, {{"ACCOUNTNO", "1220"}, {"ACCOUNT", "Second Bank"}});
    TfmEdBank banks;
    banks.bbAddClick();
    dmRivex->taBanks.fieldByName(u"CODE")->setValue("B02");
    dmRivex->taBanks.fieldByName(u"BANK")->setValue("Second Bank");
    dmRivex->taBanks.fieldByName(u"NACC")->setValue("1220");
    banks.bbSaveClick();
    ASSERT_EQ(dmRivex->taBanks.fieldByName(u"CODE")->asString(), "B02");

    const size_t before = dialogs->shown().size();
    depositByClicks("C001", 25);
    EXPECT_TRUE(messagesSince(before).isEmpty()) << messagesSince(before).join('|').toStdString();
    EXPECT_EQ(fmEdDeposits->txtBank->text(), "B01 - First Bank");
    EXPECT_EQ(lastOf("RCT", "TRANSNET").toDouble(), 25);
    EXPECT_EQ(lastDocumentAccounts("RCT"), (QStringList {"1100", "1210"}));
    db::Query bank(&dmRivex->dbRivex);
    bank.setSql("Select BANK From RvCashbook Where TRANSTYPE = 'RCT'");
    bank.open();
    ASSERT_EQ(bank.recordCount(), 1);
    EXPECT_EQ(bank.fieldByName(u"BANK")->asString(), "B01");
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

// Company Setup's Default Numbers: the invoice counter "Normal" set back from 2 to 1 after
// invoice 1; the next two invoices are numbered 2 and 3, never 1 again, and the counter stands
// past them.
TEST_F(PostingAfterWindowsTest, AnInvoiceCounterSetBackNeverGivesANumberTwice)
{
    companyAccounts();
    test::GlobalWindows setupWindows;
    setupWindows.make(fmEdSetup);
    RegisterBackOfficeWindow("TfmEdSetup", [] { RunCompanySetup(); });
    QStringList numbers {documentByClicks("sbD8", "Acme Traders", 1)};
    ASSERT_EQ(numbers, QStringList {"1"});
    dialogs->answerModal(ui::mrCancel, [](QDialog &w) {
        test::showActive(w);
        QTabBar *tabs = fmEdSetup->PageControl1->tabBar();
        test::click(tabs);
        QTest::mouseClick(tabs, Qt::LeftButton, {},
            tabs->tabRect(fmEdSetup->PageControl1->indexOf(fmEdSetup->Default)).center());
        QWidget *normal = fmEdSetup->controlFor(&dmRivex->dsNextInv, "NewKey");
        ASSERT_TRUE(normal);
        EXPECT_EQ(qobject_cast<QLineEdit *>(normal)->text(), "2");
        test::click(normal);
        QTest::keyClick(normal, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(normal, "1");
        test::click(fmEdSetup->Save);
        test::click(fmEdSetup->CloseBtn);
    });
    ASSERT_TRUE(page->RunCommand(QStringLiteral("sbS1")));
    ASSERT_EQ(test::stored("RvNextInv", {}, {}, "NewKey").toInt(), 1);
    for (int n = 0; n < 2; ++n)
        numbers << documentByClicks("sbD8", "Acme Traders", 1);
    EXPECT_EQ(numbers, (QStringList {"1", "2", "3"}));
    db::Query held(&dmRivex->dbRivex);
    held.setSql("Select Count(*) As N From RvSales Where TRANSTYPE = 'INV' And TRANSNO = '1'");
    held.open();
    EXPECT_EQ(held.fieldByName(u"N")->asInteger(), 1);
    EXPECT_EQ(test::stored("RvNextInv", {}, {}, "NewKey").toInt(), 4);
    RegisterBackOfficeWindow("TfmEdSetup", static_cast<LaunchTarget *>(nullptr));
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

// A till sale rung up by keys with a delivery name and an L.P.O. typed, then a credit note saved
// in the accounting menu, then another till sale: each document carries its own type, title and
// delivery name, nothing of the one before it, and every reference balances.
TEST_F(PostingAfterWindowsTest, EachDocumentCarriesItsOwnTypeTitleAndDeliveryName)
{
    companyAccounts();
    test::showActive(*main);
    showPage(0);
    dialogs->answerText("mrs wanjiku"); // "POS Customer Name Entry"
    QTest::mouseClick(main->findChild<QWidget *>("Panel4"), Qt::LeftButton);
    QTest::mouseDClick(main->findChild<QWidget *>("Panel7"), Qt::LeftButton);
    test::click(main->txtLpo);
    test::typeInto(main->txtLpo, "LPO 7", Qt::Key_Tab);
    main->txtItem->setFocus();
    test::typeInto(main->txtItem, "bread", Qt::Key_Return);
    tenderCashByKeys();
    const QString firstSale = lastOf("CSL", "TRANSNO").toString();
    const QString note = accountingCreditNote();
    test::click(page->button("sbA12")); // the accounting menu's Exit
    sellByKeys();
    const QString secondSale = lastOf("CSL", "TRANSNO").toString();
    ASSERT_NE(firstSale, secondSale);
    EXPECT_TRUE(dialogs->messages().contains("Please Give the Change "));

    const struct
    {
        const char *type;
        QString number;
        QString comment, deliverTo, lpoNo;
    } documents[] = {
        {"CSL", firstSale, "Cash Sale (POS) No : " + firstSale, "Mrs Wanjiku", "Lpo 7"},
        {"CRN", note, "Debtors Credit Note No : " + note, "", ""},
        {"CSL", secondSale, "Cash Sale (POS) No : " + secondSale, "", ""},
    };
    for (const auto &d : documents) {
        SCOPED_TRACE(QString("%1 %2").arg(d.type, d.number).toStdString());
        db::Query q(&dmRivex->dbRivex);
        q.setSql("Select s.REF_NO, s.COMMENTS, h.DELIVERTO, h.LPO_NO From RvSales s "
                 "Left Join RvHeader h On h.TRANSTYPE = s.TRANSTYPE And h.INV_NO = s.TRANSNO "
                 "Where s.TRANSTYPE = :t And s.TRANSNO = :n");
        q.setParam("t", d.type);
        q.setParam("n", d.number);
        q.open();
        ASSERT_EQ(q.recordCount(), 1);
        EXPECT_EQ(q.fieldByName(u"COMMENTS")->asString().trimmed(), d.comment);
        EXPECT_EQ(q.fieldByName(u"DELIVERTO")->asString().trimmed(), d.deliverTo);
        EXPECT_EQ(q.fieldByName(u"LPO_NO")->asString().trimmed(), d.lpoNo);
        // Every ledger row of the document reads its own title.
        db::Query rows(&dmRivex->dbRivex);
        rows.setSql("Select COMMENTS From RvGeneral Where TRANSNO = :r");
        rows.setParam("r", q.fieldByName(u"REF_NO")->asString());
        rows.open();
        EXPECT_GE(rows.recordCount(), 2);
        for (; !rows.eof(); rows.next())
            EXPECT_TRUE(rows.fieldByName(u"COMMENTS")->asString().contains(d.comment))
                << rows.fieldByName(u"COMMENTS")->asString().toStdString();
    }
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

} // namespace

namespace {

// A shop's day at prices whose VAT runs into fractions of a cent, every document made by its
// window: soap at 9.99 and tea at 33.33 rung up at the till by keys, an invoice and a credit
// note with a line's total typed in through the grid's Price item, and receipts of the
// invoices allocated in the receipt window.
class WholeCentsTest : public test::OfficeDocumentsFixture
{
protected:
    void SetUp() override
    {
        OfficeDocumentsFixture::SetUp();
        test::setLedgerAccounts(
            *dmRivex, {{"VAT", "2200"}, {"CLEVY", "2300"}, {"CASHSALES", "4100"}});
        product("SOAP", "6011", "Bath Soap", 9.99, 100);
        product("TEA", "6012", "Tea Leaves", 33.33, 100);
        insert("RvClients", {{"CUSTNO", "C1"}, {"CUSTNAME", "Name C1"}});
        dmRivex->taClients.refresh();
        dmRivex->taLastno.first();
        dmRivex->taLastno.edit();
        dmRivex->taLastno.fieldByName(u"DRAWLIMIT")->setValue(100000.0);
        dmRivex->taLastno.post();
        everyRight();
    }

    // The items rung up by their codes, paid with 200 in cash.
    void sellByKeys(const QStringList &codes)
    {
        test::showActive(*main);
        showPage(0);
        main->txtItem->setFocus();
        for (const QString &code : codes)
            test::typeInto(main->txtItem, code, Qt::Key_Return);
        tenderCashByKeys();
    }
    // An invoice ("sbD8") or credit note ("sbD7") of C1: the items typed in, the last line's
    // total typed through the Price item. Its number.
    QString documentByClicks(const char *button, const QStringList &codes, double lastLineTotal)
    {
        QString number;
        dialogs->answerModal(ui::mrOk, [&](QDialog &window) {
            test::showActive(window);
            TfmEdInvoice2 &w = *fmEdInvoice2;
            test::click(w.bbAdd);
            test::chooseByClick(w.dbCustLook, "Name C1");
            test::click(w.txtItem);
            for (const QString &code : codes)
                test::typeInto(w.txtItem, code, Qt::Key_Return);
            dialogs->answerText(QString::number(lastLineTotal));
            test::chooseFromContextMenu(w.dbItems, "Price");
            dialogs->answerYes(); // "You have selected to SAVE ..."
            dialogs->answerNo(); // the printer question
            test::click(w.bbSave);
            ASSERT_FALSE(w.bbSave->isEnabled()) << dialogs->messages().join('|').toStdString();
            number = w.DBText1->text();
            QTest::keyClick(&window, Qt::Key_Escape);
        });
        showDebtorsMenu();
        test::click(page->button(button));
        return number;
    }
    static QVariant value(const QString &sql)
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql(sql);
        q.open();
        return q.isEmpty() ? QVariant() : q.fields().front()->value();
    }
    // Every value of the money fields of a table that is not whole cents, as "field value".
    static QStringList fractionsOfACent(const QString &table, const QStringList &fields)
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql("Select " + fields.join(", ") + " From " + table);
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            for (const QString &f : fields) {
                const double x = q.fieldByName(f)->asFloat();
                if (std::abs(x * 100 - std::round(x * 100)) > 1e-6)
                    out << table + "." + f + " " + QString::number(x, 'g', 17);
            }
        return out;
    }
    static qint64 cents(double x) { return std::llround(x * 100); }
};

TEST_F(WholeCentsTest, ADayAtPricesOfFractionsOfACentKeepsWholeCents)
{
    sellByKeys({"soap", "soap", "tea"});
    sellByKeys({"tea", "soap"});
    dialogs->clear();
    const QString invoice = documentByClicks("sbD8", {"SOAP", "TEA", "SOAP"}, 10.01);
    const QString second = documentByClicks("sbD8", {"TEA"}, 100.0 / 3);
    const QString note = documentByClicks("sbD7", {"SOAP"}, 4.99);
    for (const QString &number : {invoice, second}) {
        const double net = value(
            "Select TRANSNET From RvSales Where TRANSTYPE = 'INV' And TRANSNO = '" + number + "'")
                               .toDouble();
        receiptByClicks("C1", net, number);
    }
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('|').toStdString();
    ASSERT_EQ(value("Select Count(*) From RvSales Where TRANSTYPE = 'CSL'").toInt(), 2);
    ASSERT_EQ(value("Select Count(*) From RvSales Where TRANSTYPE In ('INV', 'CRN')").toInt(), 3);
    ASSERT_EQ(
        value("Select Count(*) From RvSales Where TRANSTYPE = 'INV' And TRANSST = 'PD'").toInt(),
        2);

    QStringList fractions;
    fractions << fractionsOfACent(
        "RvSales", {"TRNSAMOUNT", "TRANSDISC", "TRANSVAT", "TRANSLEVY", "TRANSNET", "AMOUNTPAID"});
    fractions << fractionsOfACent(
        "Rvitems", {"AMOUNTEXCL", "AMOUNTDISC", "AMOUNTVAT", "AMOUNTLEVY", "AMOUNTINCL"});
    fractions << fractionsOfACent("RvGeneral", {"TRNSAMOUNT"});
    fractions << fractionsOfACent(
        "RvCashbook", {"TRNSAMOUNT", "TRANSDISC", "TRANSVAT", "TRANSNET"});
    fractions << fractionsOfACent("RvShifts", {"Cash1", "Cash2", "Cash3", "Cash4", "Cash5"});
    fractions << fractionsOfACent("RvStocks", {"TOT_SALE1"});
    EXPECT_TRUE(fractions.isEmpty()) << fractions.join('\n').toStdString();

    // The VAT account holds, to the cent, the VAT the documents carry: sales credit it, credit
    // notes debit it. Each sale's VAT is the sum of its lines' VAT.
    const double documentsVat = value("Select Sum(Case When TRANSTYPE = 'CRN' Then -TRANSVAT "
                                      "Else TRANSVAT End) From RvSales "
                                      "Where TRANSTYPE In ('CSL', 'INV', 'CRN')")
                                    .toDouble();
    EXPECT_GT(documentsVat, 0);
    EXPECT_EQ(
        cents(-value("Select Sum(TRNSAMOUNT) From RvGeneral Where ACCOUNTNO = '2200'").toDouble()),
        cents(documentsVat));
    EXPECT_EQ(cents(value("Select Sum(TRANSVAT) From RvSales Where TRANSTYPE = 'CSL'").toDouble()),
        cents(value("Select Sum(AMOUNTVAT) From Rvitems Where TRANSTYPE = 'CSL'").toDouble()));
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

} // namespace
