#pragma once

// The main window with the Back Office page attached, the company's four passwords (the
// company's, the manager's, setup's and backup's, drawn for each run) and windows that record
// what their launchers set.
#include "pos/MainWindowFixture.h"

#include "BackofficeTestSupport.h"
#include "backoffice/BackOffice.h"
#include "backoffice/EdInvoice2.h"
#include "backoffice/LaunchTarget.h"
#include "backoffice/PopMemo.h"
#include "data/PostingRun.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/ui/DbGrid.h"
#include "pos/EdPricing.h"
#include "pos/PrintDlg.h"
#include "pos/QClients.h"
#include "pos/QItems.h"
#include "support/GlobalWindows.h"
#include "support/LedgerCheck.h"
#include "support/WidgetDriving.h"

#include <QRandomGenerator>
#include <QTabBar>
#include <QTabWidget>

#include <functional>
#include <optional>

namespace test {

// A back-office window of every kind that records what its launcher set on it, by the setter's
// name ("setCaption=Cash Sale Entry").
class RecordingWindow : public InvoiceTarget,
                        public CashbookTarget,
                        public ReceiptTarget,
                        public DepositTarget,
                        public OpenItemsTarget,
                        public BulkAllocationTarget,
                        public StockDocumentTarget,
                        public CustomerTarget,
                        public CodeTableTarget
{
public:
    RecordingWindow()
        : Query1(&dmRivex->dbRivex)
        , Query2(&dmRivex->dbRivex)
    { }
    void record(const QString &setter, const QString &text)
    {
        props[setter] = text;
        log << setter + "=" + text;
    }
    static QString text(bool on) { return on ? "true" : "false"; }
    static QString text(db::DataSource *ds)
    {
        return ds && ds->dataSet() ? ds->dataSet()->name : QString("null");
    }
    void setDocument(const PostingDocument &d) override { document = d; }
    void setCaption(const QString &t) override { record("setCaption", t); }
    void setNumberLabel(const QString &t) override { record("setNumberLabel", t); }
    void setActiveSource(db::DataSource *s) override { record("setActiveSource", text(s)); }
    void showTypedNumber(bool on) override { record("showTypedNumber", text(on)); }
    void setTypedNumber(const QString &t) override { record("setTypedNumber", t); }
    void focusTypedNumber() override { record("focusTypedNumber", text(true)); }
    void setLineSource(db::DataSource *s) override { record("setLineSource", text(s)); }
    void setCustomerList(db::DataSource *s) override { record("setCustomerList", text(s)); }
    db::Query &openItems() override { return Query1; }
    db::Query &credits() override { return Query1; }
    db::Query &debits() override { return Query2; }
    void setWarehouseLabel(const QString &t) override { record("setWarehouseLabel", t); }
    void showDestination(bool on) override { record("showDestination", text(on)); }
    void setNameLabel(const QString &t) override { record("setNameLabel", t); }
    void setCodeLabel(const QString &t) override { record("setCodeLabel", t); }
    void setDetailsCaption(const QString &t) override { record("setDetailsCaption", t); }
    void setTableSource(db::DataSource *s) override { record("setTableSource", text(s)); }
    void setListField(const QString &f) override { record("setListField", f); }
    void setCodeField(const QString &f) override { record("setCodeField", f); }
    void setDescriptionField(const QString &f) override { record("setDescriptionField", f); }
    void setExtraField(const QString &f) override { record("setExtraField", f); }
    void showExtraField(bool on) override { record("showExtraField", text(on)); }
    void showOther(bool on) override { record("showOther", text(on)); }
    void setOtherLabel(const QString &t) override { record("setOtherLabel", t); }
    void setOtherField(const QString &f) override { record("setOtherField", f); }
    int show() override
    {
        calls << "show";
        return ui::mrOk;
    }
    void runEntry() override { calls << "runEntry"; }

    QMap<QString, QString> props;
    QStringList log, calls;
    std::optional<PostingDocument> document; // the document handed over
    db::Query Query1, Query2;
};

const char *const windowClasses[] = {"TfmEdCodes", "TfmEdProduct", "TfmEdStockTake",
    "TfmEdPurchases", "TfmEdStockTransfer", "TfmEdOrders", "TfmEdCustomer", "TfmEdDeposits",
    "TfmEdReceipts", "TfmQSales", "TfmSuspend", "TfmEdInvoice2", "TfmEdBulkAllocate",
    "TfmEdShiftRpt", "TfmEdPaytypes", "TfmEdDiscounts", "TfmEdMessage", "TfmEdEmployees",
    "TfmEdVat", "TfmEdAccount", "TfmEdCategories", "TfmEdGJournal", "TfmEdCashbook", "TfmEdBank",
    "TfmEdSetup", "TfmLocalSetup", "TfmBackup", "TfmEdDocuments"};

// The office's invoice window with the pricing and memo windows it opens, registered for its
// launcher until the windows are dropped.
inline TfmEdInvoice2 *makeInvoiceWindow(GlobalWindows &windows)
{
    windows.make(fmEdPricing);
    windows.make(PopMemo);
    windows.make(fmEdInvoice2);
    RegisterBackOfficeWindow("TfmEdInvoice2", fmEdInvoice2);
    windows.atDrop(
        [] { RegisterBackOfficeWindow("TfmEdInvoice2", static_cast<LaunchTarget *>(nullptr)); });
    return fmEdInvoice2;
}

// Eight capital letters and digits drawn at random.
inline QString freshPassword()
{
    static const char letters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString out;
    for (int i = 0; i < 8; ++i)
        out += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return out;
}

class BackOfficeFixture : public MainWindowFixture
{
protected:
    // The company's gate passwords this fixture stores, for tests that type them: drawn at
    // random for each run, so no test passes on a password written into it.
    static inline const QString ManagerPassword = freshPassword(), SetupPassword = freshPassword(),
                                BackupPassword = freshPassword(),
                                CompanyPassword = freshPassword();

    // Clicks a quick-group button and picks the first product of its list, with Enter in the
    // list or by a double click on it.
    void pickFirstOfGroup(QAbstractButton *group, bool byDoubleClick)
    {
        dialogs->answerModal(ui::mrOk, [byDoubleClick](QDialog &list) {
            test::showActive(list);
            ui::DbGrid *grid = fmQItems->DBGrid1;
            const QModelIndex first = grid->model()->index(0, 0);
            ASSERT_TRUE(first.isValid());
            if (byDoubleClick)
                test::doubleClick(grid->viewport(), grid->visualRect(first).center());
            else
                QTest::keyClick(grid, Qt::Key_Return);
            EXPECT_FALSE(list.isVisible());
        });
        test::click(group);
    }

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        fmPrintDlg = new TfmPrintDlg;
        fmQClients = new TfmQClients;
        VendraMain = main.get();
        dmRivex->taSystemId.edit();
        for (const auto &[field, password] :
            {std::pair {"MPASSWORD", ManagerPassword}, {"SPASSWORD", SetupPassword},
                {"BPASSWORD", BackupPassword}, {"PASSWORD", CompanyPassword}})
            dmRivex->taSystemId.fieldByName(QString::fromLatin1(field))
                ->setValue(hashOf(password));
        dmRivex->taSystemId.post();
        AttachBackOffice();
        page = BackOffice;
    }
    void TearDown() override
    {
        // Whatever the window posted, each ledger reference balances on its own.
        if (dmRivex && dmRivex->dbRivex.connected()) {
            EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
        }
        for (const char *c : windowClasses)
            RegisterBackOfficeWindow(c, static_cast<LaunchTarget *>(nullptr));
        recorded.clear();
        DetachBackOffice();
        VendraMain = nullptr;
        test::dropGlobals(fmQClients, fmPrintDlg);
        gBackOfficeActive = false;
        MainWindowFixture::TearDown();
    }
    // The main window's page by a click on its tab: 0 the till, 1 the Back Office.
    void showPage(int index)
    {
        QTabBar *tabs = main->MPages->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
        ASSERT_EQ(main->MPages->currentIndex(), index);
    }
    // A sale rung up by the keys at the till: bread, Enter, F2 for cash and 200 tendered.
    // The closed window gives the keyboard back to the main window, as a window manager does.
    void sellByKeys()
    {
        test::showActive(*main);
        showPage(0);
        main->txtItem->setFocus();
        test::typeInto(main->txtItem, "bread", Qt::Key_Return);
        tenderCashByKeys();
    }
    // F2 for cash on the sale rung up, 200 typed into the keypad.
    void tenderCashByKeys()
    {
        dialogs->answerModal(ui::mrOk, [](QDialog &w) {
            test::showActive(w);
            test::typeInto(fmEdCalc->txtQuantity, "200");
            test::click(fmEdCalc->bbOk);
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    }
    // Gives the user exactly these menu rights and activates the window.
    void rights(const QList<int> &menus)
    {
        addUser("CLERK", "MINE", "Clerk One", menus);
        main->FormActivate();
    }
    void everyRight()
    {
        QList<int> all;
        for (int n = 1; n <= 50; ++n)
            all << n;
        rights(all);
    }
    void registerAll()
    {
        for (const char *c : windowClasses) {
            recorded[c] = std::make_unique<RecordingWindow>();
            RegisterBackOfficeWindow(c, recorded[c].get());
        }
    }
    // `button` clicked on the Back Office page: the window it opens is shown as the modal run
    // shows it, and `use` works it and closes it.
    void runFrom(QPushButton *button, QDialog &window, const std::function<void()> &use)
    {
        bool used = false;
        dialogs->answerModal(ui::mrCancel, [&](QDialog &) {
            test::showActive(window);
            use();
            used = true;
        });
        test::click(button);
        EXPECT_TRUE(used) << window.objectName().toStdString() << " was not opened";
        EXPECT_FALSE(window.isVisible()) << window.objectName().toStdString() << " was left open";
    }
    int logCount()
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql("Select Count(*) As N From RvLogFile");
        q.open();
        return int(q.fieldByName(u"N")->asInteger());
    }
    QStringList messagesSince(size_t from)
    {
        QStringList out;
        for (size_t i = from; i < dialogs->shown().size(); ++i)
            if (dialogs->shown()[i].kind == ui::ScriptedDialogs::Kind::Message)
                out << dialogs->shown()[i].text;
        return out;
    }
    // Each line of a document as code x quantity @ unit price.
    static QStringList enteredLines(db::DataSet &t)
    {
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << QStringLiteral("%1 x%2 @ %3")
                       .arg(t.fieldByName(u"PROD_CODE")->asString())
                       .arg(t.fieldByName(u"QUANTITY")->asFloat())
                       .arg(t.fieldByName(u"UNIT_PRICE")->asFloat());
        return out;
    }
    static QString filterText(const db::DataSet &t)
    {
        if (!t.filtered() || t.filter().isNull())
            return {};
        QVariantList binds;
        QString sql = t.filter().toSql(
            [](const QString &f) {
                return db::Filter::Column {f, db::FieldType::String};
            },
            binds);
        for (const QVariant &b : binds)
            sql.replace(sql.indexOf('?'), 1, "'" + b.toString() + "'");
        return sql;
    }

    TBackOffice *page = nullptr;
    std::map<std::string, std::unique_ptr<RecordingWindow>> recorded;
};

} // namespace test
