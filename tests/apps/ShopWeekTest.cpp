// A new shop's first days, all through the windows: the first start, products at prices whose
// VAT falls on a half cent, till sales over two shifts, a back-office invoice and credit note,
// then the shift report and the sales analyses, whose totals must be the sums of the amounts the
// postings stored, to the cent.
#include "NewShopFixture.h"

#include "backoffice/EdCashbook.h"
#include "backoffice/EdCustomer.h"
#include "backoffice/EdInvoice2.h"
#include "backoffice/EdProduct.h"
#include "backoffice/EdPurchases.h"
#include "backoffice/EdReceipts.h"
#include "backoffice/EdSetup.h"
#include "backoffice/fmSpecialmn.h"
#include "data/Querys.h"
#include "platform/db/Query.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbLookupComboBox.h"
#include "pos/EdCalc.h"
#include "pos/EdPassWord.h"
#include "pos/ReportSelector.h"
#include "reports/DSales.h"
#include "reports/EdReports.h"
#include "reports/ReportCommand.h"
#include "reports/RptAbcAnal.h"
#include "reports/RptAgeing.h"
#include "reports/RptInvAudit.h"
#include "reports/RptProLoss.h"
#include "reports/RptSalesAnal2.h"
#include "reports/RptStatement.h"
#include "support/LedgerCheck.h"
#include "support/ReportRows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabBar>
#include <cmath>

namespace {

using test::OwnerPassword;

// The shop's products.
using Product = test::ShopProduct;
const Product Products[] = {{"ROLL", "Bread Roll", "1.05"}, {"MILK", "Milk Crate", "27.20"},
    {"EGGS", "Eggs Tray", "2.55"}, {"KETTLE", "Kettle", "273.00"}, {"PEN", "Ball Pen", "9.99"}};

using test::Sold;

long long cents(double amount)
{
    return std::llround(amount * 100);
}

// An amount as a report prints it ("1,234.56").
long long printedCents(const QString &text)
{
    bool ok = false;
    const double v = QString(text).remove(u',').trimmed().toDouble(&ok);
    EXPECT_TRUE(ok) << text.toStdString();
    return cents(v);
}

// Answers what the program asks as a user who opens a window, looks and leaves it: every
// password gate with the owner's password, every other window shown and closed, every question
// No, every input box cancelled. Keeps the windows it saw and the messages it was shown.
class LookAndLeave : public ui::Dialogs
{
public:
    void showMessage(const QString &text) override { messages << text; }
    bool question(const QString &, const QString &, int) override { return false; }
    std::optional<QString> inputBox(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    std::optional<QString> passwordBox(const QString &, const QString &) override
    {
        return test::OwnerPassword;
    }
    int showModal(QDialog &window) override
    {
        if (&window == fmPassword) {
            test::showActive(window);
            test::typeInto(fmPassword->Password, test::OwnerPassword, Qt::Key_Return);
            window.hide();
            return ui::mrOk;
        }
        opened << QString::fromLatin1(window.metaObject()->className());
        test::showActive(window);
        window.reject();
        window.hide();
        return ui::mrCancel;
    }

    QStringList opened, messages;
};

class ShopWeekTest : public test::NewShopFixture
{
protected:
    // One number from the stored rows.
    static double stored(const QString &sql, const QVariantMap &params = {})
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql(sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q.setParam(it.key(), it.value());
        q.open();
        return q.fields().front()->asFloat();
    }
    // The sum of a stored amount of the lines of the shift's invoices and cash sales that are
    // not void.
    static long long shiftLines(const char *amount, qint64 shift, bool onAccountOnly = false)
    {
        return cents(
            stored(QStringLiteral("Select Coalesce(Sum(%1), 0) From RvItems c\n"
                                  "Join RvSales a On a.TransNo = c.Inv_no"
                                  " And a.Transtype = c.Transtype And a.Lineno = c.Lineno\n"
                                  "Where a.Shiftno = :s And Coalesce(a.Void, 0) = 0\n"
                                  "And (a.TransType = 'INV' Or a.TransType = 'CSL')%2")
                       .arg(QLatin1String(amount),
                           onAccountOnly ? QStringLiteral(" And a.Paytype = 5") : QString()),
                {{"s", shift}}));
    }

    // The first start, VAT code A at 16 % and the products, by the owner.
    void setUpShop()
    {
        openNewShop();
        addProducts({std::begin(Products), std::end(Products)});
        ASSERT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('|').toStdString();
        stop();
    }

    // A sale at the till by its keys: each product's quantity in the keypad, its code in the
    // item field, F2 and the amount tendered.
    void sell(std::initializer_list<Sold> lines, const char *tendered)
    {
        for (const Sold &s : lines) {
            dialogs->answerModal(ui::mrOk, [s](QDialog &d) {
                test::showActive(d);
                eraseAndType(fmEdCalc->txtQuantity, QLatin1String(s.quantity));
                d.hide();
            });
            test::typeInto(VendraMain->txtItem, QLatin1String(s.code), Qt::Key_Return);
        }
        dialogs->answerModal(ui::mrOk, [tendered](QDialog &d) {
            test::showActive(d);
            eraseAndType(fmEdCalc->txtQuantity, QLatin1String(tendered));
            d.hide();
        });
        const auto sales
            = [] { return stored("Select Count(*) From RvSales Where TRANSTYPE = 'CSL'"); };
        const double before = sales();
        QTest::keyClick(VendraMain->txtItem, Qt::Key_F2);
        ASSERT_EQ(sales(), before + 1) << "the sale is posted";
        EXPECT_TRUE(dialogs->faults().isEmpty()) << dialogs->faults().join(" | ").toStdString();
    }

    // The shift report of the till's shift written to its file, the shift closed after it or
    // not; the file's text.
    QString shiftReport(bool close)
    {
        const qint64 shift = dmRivex->Station.shiftNo;
        typePassword(OwnerPassword);
        dialogs->answerModal(ui::mrCancel); // the shift chooser: this shift
        dialogs->answerModal(ui::mrNo); // "Print Shift Report ?": into its file
        dialogs->answerNo(); // "Send Daily Sales Report ?"
        if (close)
            dialogs->answerYes(); // "Do you wish to close the current SHIFT ???..."
        else
            dialogs->answerNo();
        test::click(VendraMain->bbShift);
        return stationFile(QStringLiteral("SHIFT%1.txt").arg(shift));
    }

    // A sales document of the back office through its window: its launcher on the Debtors
    // page, the cash customer, each product's quantity and code (and the price proposed, kept,
    // when the document asks it), Save.
    void officeDocument(const char *launcher, std::initializer_list<Sold> lines, bool asksPrice)
    {
        officeDocumentIn(
            [launcher] {
                openMenu(BackOffice->sbDebtors);
                test::click(BackOffice->button(QLatin1String(launcher)));
            },
            lines, asksPrice);
    }

    // A manager report of the shift given, printed through its window: its rows as laid out.
    QStringList managerReport(const char *button, qint64 shift)
    {
        QStringList rows;
        PrintReport = [&rows](report::Report &r) { rows = test::bandRows(r); };
        typePassword(OwnerPassword); // the manager's gate
        openMenu(BackOffice->sbManager);
        test::click(BackOffice->button("sbM10"));
        if (ReportSelector && ReportSelector->Shown())
            typeOver(ReportSelector->txtFromDate, QString::number(shift));
        dialogs->answerModal(ui::mrYes); // the print question: print
        test::click(BackOffice->button(QLatin1String(button)));
        PrintReport = nullptr;
        test::click(BackOffice->button("sbMR10"));
        return rows;
    }

    // The program ended and started again, each gate to be asked anew.
    void restart()
    {
        stop();
        dialogs->clear();
        start("ADMIN", OwnerPassword);
    }
    // "Enable Rounding" of Local Setup ticked or cleared, saved, the program started anew.
    void roundCash(bool on)
    {
        typePassword(OwnerPassword); // the setup gate
        dialogs->answerModal(ui::mrOk, [on](QDialog &) {
            test::showActive(*fmLocalSetup);
            auto *box = qobject_cast<QAbstractButton *>(fmLocalSetup->controlFor("CLOCKPRN"));
            ASSERT_TRUE(box);
            if (box->isChecked() != on)
                test::click(box);
            test::click(fmLocalSetup->BitBtn2);
        });
        openMenu(BackOffice->sbSetup);
        test::click(BackOffice->button("sbS3"));
        restart();
        ASSERT_EQ(dmRivex->Station.roundsCash, on);
    }

    // The Accounting Reports window's previews of the items named on one of its tabs (by its
    // index), over the whole of time in the local currency: each item's report rows.
    QMap<QString, QStringList> previewReports(int tab, const QStringList &items,
        ui::RadioGroup TfmRepForm::*group, report::Report &(*report)(), int source = 0)
    {
        QMap<QString, QStringList> out;
        typePassword(OwnerPassword); // the manager's gate
        typePassword(OwnerPassword); // the accounting gate
        dialogs->answerModal(ui::mrCancel, [&](QDialog &) {
            TfmRepForm &f = *fmRepForm;
            test::showActive(f);
            QTabBar *tabs = f.PageControl1->tabBar();
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
            typeOver(f.txtFromDate, "01/01/2000");
            typeOver(f.txttoDate, "31/12/2099");
            typeOver(f.txtCurrency, "LOC");
            // The ledger side and the summary form, each clicked.
            for (QAbstractButton *b :
                {f.ReportSource.group->button(source), f.RepType.group->button(0)})
                QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
            for (const QString &item : items) {
                ui::RadioGroup &g = f.*group;
                for (int i = 0; i < g.count(); ++i)
                    if (g.item(i) == item) {
                        QAbstractButton *b = g.group->button(i);
                        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
                    }
                test::click(f.bbPreview);
                out[item] = test::bandRows(report());
            }
            test::click(f.bbClose);
        });
        for (qsizetype n = 0; n < items.size(); ++n)
            dialogs->answerModal(ui::mrOk); // each report's preview
        openMenu(BackOffice->sbManager);
        test::click(BackOffice->button("sbM8"));
        test::click(BackOffice->button("sbA11"));
        return out;
    }

    // A report of the Manager's Menu (F12, behind the manager's password) for the shift typed
    // in the manager reports' selector, printed: its rows as laid out.
    QStringList managerMenuReport(QPushButton *TmnSpecial::*button, qint64 shift)
    {
        QStringList rows;
        typePassword(OwnerPassword); // the manager's gate
        openMenu(BackOffice->sbManager);
        test::click(BackOffice->button("sbM10"));
        EXPECT_TRUE(ReportSelector && ReportSelector->Shown());
        typeOver(ReportSelector->txtFromDate, QString::number(shift));
        PrintReport = [&rows](report::Report &r) { rows = test::bandRows(r); };
        typePassword(OwnerPassword); // the Manager's Menu
        dialogs->answerModal(ui::mrCancel, [this, button](QDialog &) {
            test::showActive(*mnSpecial);
            dialogs->answerModal(ui::mrYes); // the print question: print
            test::click(mnSpecial->*button);
        });
        QTest::keyClick(VendraMain, Qt::Key_F12);
        PrintReport = nullptr;
        return rows;
    }

    // The amounts of the report's last row of the band type given (its last `count` cells).
    static std::vector<long long> lastAmounts(
        const QStringList &rows, const QString &band, int count)
    {
        const QStringList found = rows.filter(QRegularExpression('^' + band + ':'));
        if (found.isEmpty()) {
            ADD_FAILURE() << "no " << band.toStdString() << " row in\n"
                          << rows.join('\n').toStdString();
            return std::vector<long long>(size_t(count));
        }
        const QStringList cells = found.last().section(':', 1).split('|');
        std::vector<long long> out;
        for (qsizetype i = cells.size() - count; i < cells.size(); ++i)
            out.push_back(printedCents(cells.value(i)));
        return out;
    }
};

// Two shifts of till sales at prices that once came out a cent off, an invoice and a credit note
// of the back office: the shift report's and the sales analyses' totals are the sums of the
// stored amounts of the posted lines, every stored line amount is whole cents and its parts add
// to its total, and every ledger reference balances.
TEST_F(ShopWeekTest, ReportsAddTheAmountsThePostingsStored)
{
    setUpShop();

    // The first day's shift: two sales at the till, its report, the shift closed.
    dialogs->clear();
    start("ADMIN", OwnerPassword);
    const qint64 firstShift = dmRivex->Station.shiftNo;
    sell({{"ROLL", "1"}, {"MILK", "3"}, {"EGGS", "3"}}, "100");
    sell({{"KETTLE", "1"}, {"ROLL", "7"}}, "300");
    const QString firstReport = shiftReport(true);
    stop();

    // The second day: the till again, then an invoice and a credit note in the back office.
    dialogs->clear();
    start("ADMIN", OwnerPassword);
    const qint64 secondShift = dmRivex->Station.shiftNo;
    ASSERT_NE(secondShift, firstShift);
    sell({{"MILK", "3"}, {"EGGS", "3"}, {"KETTLE", "1"}}, "400");
    sell({{"ROLL", "3"}}, "5");
    officeDocument("sbD8", {{"KETTLE", "2"}, {"MILK", "3"}, {"EGGS", "7"}, {"ROLL", "11"}}, false);
    officeDocument("sbD7", {{"EGGS", "1"}, {"ROLL", "1"}}, true);
    EXPECT_TRUE(dialogs->faults().isEmpty()) << dialogs->faults().join(" | ").toStdString();
    stop();
    dialogs->clear();
    start("ADMIN", OwnerPassword);
    const QString secondReport = shiftReport(false);

    // Every sales line stores its amounts, in whole cents, its parts adding to its total.
    EXPECT_EQ(stored("Select Count(*) From RvItems Where AMOUNTEXCL Is Null"
                     " And TRANSTYPE In ('INV', 'CSL', 'CRN')"),
        0);
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql("Select TRANSTYPE, PROD_CODE, AMOUNTEXCL, AMOUNTDISC, AMOUNTVAT, AMOUNTLEVY,"
                 " AMOUNTINCL From RvItems Where TRANSTYPE In ('INV', 'CSL', 'CRN')");
        q.open();
        int lines = 0;
        for (; !q.eof(); q.next(), ++lines) {
            const auto amount = [&q](const char16_t *f) { return q.fieldByName(f)->asFloat(); };
            const std::string what = (q.fieldByName(u"TRANSTYPE")->asString() + ' '
                + q.fieldByName(u"PROD_CODE")->asString())
                                         .toStdString();
            for (const char16_t *f :
                {u"AMOUNTEXCL", u"AMOUNTDISC", u"AMOUNTVAT", u"AMOUNTLEVY", u"AMOUNTINCL"})
                EXPECT_NEAR(amount(f) * 100, double(cents(amount(f))), 1e-6) << what;
            EXPECT_EQ(cents(amount(u"AMOUNTEXCL")) - cents(amount(u"AMOUNTDISC"))
                    + cents(amount(u"AMOUNTVAT")) + cents(amount(u"AMOUNTLEVY")),
                cents(amount(u"AMOUNTINCL")))
                << what;
        }
        EXPECT_EQ(lines, 15);
    }
    // A document's stored totals are the sums of its lines' stored amounts.
    EXPECT_EQ(stored("Select Count(*) From RvSales a\n"
                     "Where a.TransType In ('INV', 'CSL', 'CRN') And Abs(a.TRANSNET - ("
                     "Select Sum(AMOUNTINCL) From RvItems c Where c.Inv_no = a.TransNo"
                     " And c.Transtype = a.Transtype And c.Lineno = a.Lineno)) > 0.005"),
        0);
    EXPECT_EQ(stored("Select Count(*) From RvSales a\n"
                     "Where a.TransType In ('INV', 'CSL', 'CRN') And Abs(a.TRANSVAT - ("
                     "Select Sum(AMOUNTVAT) From RvItems c Where c.Inv_no = a.TransNo"
                     " And c.Transtype = a.Transtype And c.Lineno = a.Lineno)) > 0.005"),
        0);

    // The shift reports: each section's total and the day's total sales are the sums of the
    // stored line totals; what the shift took is what it sold.
    const std::pair<const QString &, qint64> shifts[]
        = {{firstReport, firstShift}, {secondReport, secondShift}};
    for (const auto &[text, shift] : shifts) {
        SCOPED_TRACE("shift " + std::to_string(shift));
        const long long sold = shiftLines("AMOUNTINCL", shift);
        const long long onAccount = shiftLines("AMOUNTINCL", shift, true);
        EXPECT_GT(sold, 0);
        int totals = 0;
        QString section;
        for (const QString &line : text.split('\n')) {
            const QString trimmed = line.trimmed();
            if (trimmed.startsWith("* ") && trimmed.endsWith(" *"))
                section = trimmed;
            // What the shift took is what it sold: nothing is left over.
            if (trimmed.startsWith("Total Receipts "))
                EXPECT_EQ(printedCents(trimmed.section(' ', -1)), 0) << line.toStdString();
            if (!trimmed.startsWith("Total : ") && !trimmed.startsWith("Total Sales "))
                continue;
            ++totals;
            EXPECT_EQ(printedCents(trimmed.section(' ', -1)),
                section.contains("on Account") ? onAccount : sold)
                << section.toStdString() << ": " << line.toStdString();
        }
        EXPECT_GE(totals, 5) << text.toStdString();
    }

    // The daily sales analysis of each shift and the sales/cost analysis of the current one,
    // printed from the manager's reports: gross, VAT and nett are the sums of the stored
    // amounts.
    for (const qint64 shift : {firstShift, secondShift}) {
        SCOPED_TRACE("shift " + std::to_string(shift));
        const long long net = shiftLines("AMOUNTEXCL - AMOUNTDISC", shift);
        const long long vat = shiftLines("AMOUNTVAT", shift);
        const std::vector<long long> expected {net, vat, net + vat};
        EXPECT_EQ(lastAmounts(managerReport("sbMR8", shift), "summary", 3), expected);
        if (shift != dmRivex->Station.shiftNo)
            continue;
        const std::vector<long long> costed
            = lastAmounts(managerReport("sbMR6", shift), "summary", 7);
        EXPECT_EQ(std::vector<long long>(costed.begin() + 1, costed.begin() + 4), expected);
    }
    EXPECT_TRUE(dialogs->faults().isEmpty()) << dialogs->faults().join(" | ").toStdString();

    // The VAT account holds what the documents stored.
    EXPECT_EQ(cents(-stored("Select Coalesce(Sum(TRNSAMOUNT), 0) From RvGeneral"
                            " Where ACCOUNTNO = '2100'")),
        cents(stored("Select Sum(Case When TRANSTYPE = 'CRN' Then -AMOUNTVAT Else AMOUNTVAT End)"
                     " From RvItems Where TRANSTYPE In ('INV', 'CSL', 'CRN')")));
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

// Sales at a till that rounds cash, the reports previewed after rounding is switched off: every
// sales report of the Accounting Reports window adds what the lines stored, to the cent; the
// Sales Analysis cross-tab counts each document's net once; the Manager's Menu "Daily Sales
// List" prints the shift typed in the selector, after that shift was closed.
TEST_F(ShopWeekTest, ReportsOfAnotherRoundingAddWhatTheTillStored)
{
    setUpShop();
    dialogs->clear();
    start("ADMIN", OwnerPassword);
    roundCash(true);
    const qint64 soldShift = dmRivex->Station.shiftNo;
    sell({{"PEN", "1"}, {"ROLL", "1"}, {"EGGS", "3"}}, "100");
    sell({{"PEN", "7"}, {"MILK", "1"}}, "200");
    sell({{"KETTLE", "1"}, {"PEN", "3"}}, "400");
    shiftReport(true);
    roundCash(false);
    ASSERT_NE(dmRivex->Station.shiftNo, soldShift);

    const auto lines = [](const char *amount) {
        return cents(stored(QStringLiteral("Select Sum(%1) From RvItems"
                                           " Where TRANSTYPE In ('INV', 'CSL')")
                                .arg(QLatin1String(amount))));
    };
    const long long net = lines("AMOUNTEXCL - AMOUNTDISC"), vat = lines("AMOUNTVAT");
    const std::vector<long long> expected {net, vat, net + vat};
    // The stored amounts are the rounding till's: what this station would compute differs.
    ASSERT_NE(lines("AMOUNTINCL"),
        cents(stored("Select Sum(QUANTITY * UNIT_PRICE) From RvItems"
                     " Where TRANSTYPE In ('INV', 'CSL')")));

    const QMap<QString, QStringList> analyses
        = previewReports(2, {"Daily Sales", "A-B-C Analysis"}, &TfmRepForm::tbAnalyse,
            []() -> report::Report & { return fmAbcAnal->Report; });
    for (const QString &item : {QStringLiteral("Daily Sales"), QStringLiteral("A-B-C Analysis")}) {
        SCOPED_TRACE(item.toStdString());
        EXPECT_EQ(lastAmounts(analyses.value(item), "summary", 3), expected)
            << analyses.value(item).join('\n').toStdString();
    }
    restart();
    const QMap<QString, QStringList> costs
        = previewReports(4, {"Cost Analysis by Group", "Cost Analysis by Inv/Csl"},
            &TfmRepForm::Management, []() -> report::Report & { return fmSalesAnal2->Report; });
    for (const QString &item :
        {QStringLiteral("Cost Analysis by Group"), QStringLiteral("Cost Analysis by Inv/Csl")}) {
        SCOPED_TRACE(item.toStdString());
        const std::vector<long long> costed = lastAmounts(costs.value(item), "summary", 7);
        EXPECT_EQ(std::vector<long long>(costed.begin() + 1, costed.begin() + 4), expected)
            << costs.value(item).join('\n').toStdString();
    }

    // The cross-tab's grand total of "Sum of TransNet" is the documents' nets, each once.
    restart();
    double crossTotal = 0;
    typePassword(OwnerPassword); // the manager's gate
    dialogs->answerModal(ui::mrOk, [&crossTotal](QDialog &) {
        crossTotal = fmDsalesView->DecisionCube1.Build({}, {}, 0).value(0, 0);
    });
    openMenu(BackOffice->sbManager);
    test::click(BackOffice->button("sbM10"));
    test::click(BackOffice->button("sbMR7"));
    test::click(BackOffice->button("sbMR10"));
    EXPECT_EQ(cents(crossTotal),
        cents(stored("Select Sum(TRANSNET) From RvSales Where TRANSTYPE In ('INV', 'CSL')")));

    // The Manager's Menu "Daily Sales List" of the closed shift, typed in the selector.
    restart();
    const QStringList listed = managerMenuReport(&TmnSpecial::BitBtn10, soldShift);
    EXPECT_EQ(fmInvAudit->Query1.param("mshiftno").toLongLong(), soldShift);
    EXPECT_EQ(listed.filter(QRegularExpression("^detail:")).size(), 3)
        << listed.join('\n').toStdString();
    // Its daily sales by group ("Daily Drop List") and the Summary Shift of the manager reports:
    // their totals are the stored lines' amounts.
    restart();
    const QStringList byGroup = managerMenuReport(&TmnSpecial::BitBtn8, soldShift);
    const std::vector<long long> amounts {
        lines("AMOUNTEXCL"), lines("AMOUNTDISC"), lines("AMOUNTVAT"), lines("AMOUNTINCL")};
    EXPECT_EQ(lastAmounts(byGroup, "groupFooter", 4), amounts) << byGroup.join('\n').toStdString();
    restart();
    const QStringList summaryShift = managerReport("sbMR9", soldShift);
    EXPECT_EQ(lastAmounts(summaryShift, "summary", 1).front(), lines("AMOUNTINCL"))
        << summaryShift.join('\n').toStdString();
    EXPECT_TRUE(dialogs->faults().isEmpty()) << dialogs->faults().join(" | ").toStdString();
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

// A supplier's account kept through the windows: goods received of 2,146.00, a return of part
// of them, payment CHQ0815 of what is left allocated to that note, then a second note of
// 3,793.00. The creditors' ageing and the supplier's statement owe the second note alone, as the
// creditors' control account does.
TEST_F(ShopWeekTest, TheCreditorsAgeingOwesWhatTheControlAccountOwes)
{
    setUpShop();
    dialogs->clear();
    start("ADMIN", OwnerPassword);

    dialogs->answerModal(ui::mrOk, [](QDialog &) {
        TfmEdCustomer &w = *fmEdCustomer;
        test::showActive(w);
        test::click(w.bbAdd);
        test::typeInto(w.dbCustno, "s001");
        typeOver(w.findChild<QWidget *>("dbCUSTNAME"), "Paper Mill");
        test::click(w.bbSave);
        test::click(w.bbClose);
    });
    openMenu(BackOffice->sbCreditors);
    test::click(BackOffice->button("sbC1"));

    // Goods received in "Receive Goods": a note's number, the supplier, one line of kettles at
    // the unit value typed.
    const auto receive = [this](const char *number, const char *quantity, const char *value) {
        dialogs->answerModal(ui::mrOk, [=, this](QDialog &) {
            TfmEdPurchases &w = *fmEdPurchases;
            test::showActive(w);
            test::click(w.txtInvno);
            test::typeInto(w.txtInvno, QLatin1String(number), Qt::Key_Tab);
            test::chooseByClick(w.luSupplier, "Paper Mill");
            test::click(w.txtCode);
            test::typeInto(w.txtCode, "KETTLE", Qt::Key_Return);
            test::typeInto(w.txtQuantity, QLatin1String(quantity), Qt::Key_Return);
            QTest::keyClick(w.txtValueInc, Qt::Key_A, Qt::ControlModifier);
            test::typeInto(w.txtValueInc, QLatin1String(value), Qt::Key_Return);
            test::click(w.bbInsert);
            dialogs->answerModal(ui::mrNo); // "Print Advice ?"
            test::click(w.bbSave);
            test::click(w.bbClose);
        });
        openMenu(BackOffice->sbStocks);
        test::click(BackOffice->button("sbP4"));
    };
    receive("G-1", "10", "214.60");
    ASSERT_NEAR(stored("Select TRANSNET From RvPurchases Where TRANSNO = 'G-1'"), 2146, 0.005)
        << dialogs->messages().join('|').toStdString();

    // A kettle returned in "Purchase Returns", at the price the window proposes.
    dialogs->answerModal(ui::mrOk, [this](QDialog &) {
        TfmEdInvoice2 &w = *fmEdInvoice2;
        test::showActive(w);
        test::click(w.txtInvoiceNo);
        test::typeInto(w.txtInvoiceNo, "R-1", Qt::Key_Tab);
        test::chooseByClick(w.dbCustLook, "Paper Mill");
        test::click(w.txtItem);
        dialogs->answerModal(ui::mrOk, [](QDialog &d) {
            test::showActive(d);
            eraseAndType(fmEdCalc->txtQuantity, "1");
            d.hide();
        });
        dialogs->answerModal(ui::mrCancel); // the price asked: the one proposed
        test::typeInto(w.txtItem, "KETTLE", Qt::Key_Return);
        dialogs->answerYes(); // "You have selected to SAVE !!! Do you wish to Continue"
        dialogs->answerNo(); // the printer question
        test::click(w.bbSave);
    });
    openMenu(BackOffice->sbCreditors);
    test::click(BackOffice->button("sbC5"));
    const double returned = stored("Select TRANSNET From RvPurchases Where TRANSNO = 'R-1'");
    ASSERT_GT(returned, 0) << dialogs->messages().join('|').toStdString();

    // Payment CHQ0815 of what is left of the note, allocated to it.
    const double left = 2146 - returned;
    dialogs->answerModal(ui::mrOk, [left](QDialog &) {
        TfmEdReceipts &w = *fmEdReceipts;
        test::showActive(w);
        test::typeInto(w.txtChequeno, "CHQ0815", Qt::Key_Tab);
        test::click(w.DBEdit2);
        test::typeInto(w.DBEdit2, "s001", Qt::Key_Tab);
        test::click(w.DBEdit8);
        QTest::keyClick(w.DBEdit8, Qt::Key_A, Qt::ControlModifier);
        test::typeInto(w.DBEdit8, QString::number(left, 'f', 2), Qt::Key_Tab);
        test::chooseByClick(w.cbBank, "Bank");
        test::click(w.txtBalance);
        test::typeInto(w.txtBalance, "G-1", Qt::Key_Return);
        test::click(w.bbSave);
        test::click(w.bbClose);
    });
    openMenu(BackOffice->sbCreditors);
    test::click(BackOffice->button("sbC2"));
    ASSERT_NEAR(stored("Select TRANSNET From RvPurchases Where TRANSNO = 'CHQ0815'"), left, 0.005)
        << dialogs->messages().join('|').toStdString();

    receive("G-2", "10", "379.30");
    EXPECT_TRUE(dialogs->faults().isEmpty()) << dialogs->faults().join(" | ").toStdString();
    const long long owed = -cents(stored("Select Sum(TRNSAMOUNT) From RvGeneral"
                                         " Where ACCOUNTNO = '2000'"));
    ASSERT_EQ(owed, 379300);

    restart();
    const QMap<QString, QStringList> ageing = previewReports(
        2, {"Ageing"}, &TfmRepForm::tbAnalyse,
        []() -> report::Report & { return fmAgeing->Report; }, 1);
    EXPECT_EQ(lastAmounts(ageing.value("Ageing"), "summary", 5).front(), owed)
        << ageing.value("Ageing").join('\n').toStdString();
    // The supplier's statement closes on the same balance.
    restart();
    const QStringList statement = previewReports(
        2, {"Statement"}, &TfmRepForm::tbAnalyse,
        []() -> report::Report & { return fmStatement->Report; }, 1)
                                      .value("Statement");
    const QStringList footers = statement.filter(QRegularExpression("^groupFooter:"));
    ASSERT_FALSE(footers.isEmpty()) << statement.join('\n').toStdString();
    EXPECT_EQ(printedCents(footers.last().section('|', -1)), owed)
        << statement.join('\n').toStdString();
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

// The first start's bank overdrawn: one till sale, then a cash-book payment from the bank larger
// than the takings, typed in its window; the balance sheet closes at 0.00 with the bank among
// the liabilities.
TEST_F(ShopWeekTest, TheBalanceSheetClosesWithTheBankOverdrawn)
{
    setUpShop();
    dialogs->clear();
    start("ADMIN", OwnerPassword);
    sell({{"KETTLE", "1"}}, "300");
    stop();

    dialogs->clear();
    start("ADMIN", OwnerPassword);
    typePassword(OwnerPassword); // the manager's gate
    typePassword(OwnerPassword); // the accounting gate
    dialogs->answerModal(ui::mrOk, [this](QDialog &) { typeRentPayment("CHQ1", "500"); });
    openMenu(BackOffice->sbManager);
    test::click(BackOffice->button("sbM8"));
    test::click(BackOffice->button("sbA8"));
    EXPECT_TRUE(dialogs->faults().isEmpty()) << dialogs->faults().join(" | ").toStdString();
    EXPECT_NEAR(stored("Select Sum(TRNSAMOUNT) From RvGeneral Where ACCOUNTNO = '1000'"),
        273.0 - 500.0, 0.005);
    stop();

    dialogs->clear();
    start("ADMIN", OwnerPassword);
    const QStringList sheet = previewStatements({"Balance Sheet"}).value("Balance Sheet");
    const QString text = sheet.join('\n');
    // The bank's row follows the liabilities' heading, with its overdraft; the last line of
    // amounts, assets less liabilities and the period's result, is 0.00.
    const qsizetype liabilities = sheet.indexOf("groupHeader:Liabilities");
    const qsizetype bank = sheet.indexOf("groupFooter:1000|Cash Book|227.00|227.00");
    EXPECT_GE(liabilities, 0) << text.toStdString();
    EXPECT_GT(bank, liabilities) << text.toStdString();
    const QStringList amounts = sheet.filter(QRegularExpression("^groupFooter:"));
    ASSERT_FALSE(amounts.isEmpty()) << text.toStdString();
    EXPECT_EQ(amounts.last(), "groupFooter:0.00|0.00") << text.toStdString();
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

// A discount given for the lines to come is its own window's, within the maximum Company Setup
// has just saved. Given in the office's invoice window before any line, the document then
// dropped and the window closed, the till's next sale charges the shelf price. Given at the till
// on its open sale, an invoice entered in the back office meanwhile charges the shelf price, and
// the till's sale keeps its discount.
TEST_F(ShopWeekTest, ADiscountForTheLinesToComeStaysInItsOwnWindow)
{
    setUpShop();
    dialogs->clear();
    start("ADMIN", OwnerPassword);
    // Company Setup's General page: discounts of up to 10 %.
    typePassword(OwnerPassword); // the setup gate
    dialogs->answerModal(ui::mrOk, [](QDialog &) {
        TfmEdSetup &w = *fmEdSetup;
        test::showActive(w);
        QTabBar *tabs = w.PageControl1->tabBar();
        QTest::mouseClick(
            tabs, Qt::LeftButton, {}, tabs->tabRect(w.PageControl1->indexOf(w.General)).center());
        typeOver(w.findChild<QWidget *>("dbSERVICE"), "10");
        test::click(w.Save);
        test::click(w.CloseBtn);
    });
    openMenu(BackOffice->sbSetup);
    test::click(BackOffice->button("sbS1"));

    // The invoice window, the maximum just saved in force: a new invoice given 5 % for its
    // lines to come, then dropped.
    dialogs->answerModal(ui::mrOk, [this](QDialog &) {
        TfmEdInvoice2 &w = *fmEdInvoice2;
        test::showActive(w);
        test::click(w.bbAdd);
        dialogs->answerText("5");
        w.Discount1->trigger(); // the lines' pop-up menu
        EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('|').toStdString();
        test::click(w.bbCancel);
        test::click(w.bbClose);
    });
    openMenu(BackOffice->sbDebtors);
    test::click(BackOffice->button("sbD8"));
    tillPage();
    sell({{"ROLL", "3"}}, "5");
    EXPECT_EQ(stored("Select Count(*) From RvItems Where TRANSTYPE = 'CSL' And DISC <> 0"), 0);
    EXPECT_NEAR(stored("Select TRANSNET From RvSales Where TRANSTYPE = 'CSL'"), 3.15, 0.001);

    // The till: 5 % on its open sale's lines and the lines to come; an invoice meanwhile.
    dialogs->answerModal(ui::mrOk, [](QDialog &d) {
        test::showActive(d);
        eraseAndType(fmEdCalc->txtQuantity, "1");
        d.hide();
    });
    test::typeInto(VendraMain->txtItem, "EGGS", Qt::Key_Return);
    typePassword(OwnerPassword); // "Administrator Mode Entry"
    dialogs->answerText("5");
    QTest::mouseDClick(VendraMain->txtDiscount, Qt::LeftButton);
    ASSERT_EQ(VendraMain->lineDiscountPct(), 5.0);
    officeDocument("sbD8", {{"MILK", "1"}}, false);
    EXPECT_EQ(stored("Select Count(*) From RvItems Where TRANSTYPE = 'INV' And DISC <> 0"), 0);
    EXPECT_NEAR(stored("Select TRANSNET From RvSales Where TRANSTYPE = 'INV'"), 27.20, 0.001);
    tillPage();
    sell({{"ROLL", "1"}}, "10");
    EXPECT_EQ(stored("Select Count(*) From RvItems Where TRANSTYPE = 'CSL' And DISC = 5"), 2);
    EXPECT_TRUE(dialogs->faults().isEmpty()) << dialogs->faults().join(" | ").toStdString();
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

// Every window of the Back Office menus opened and closed, the way a manager looks around a
// new shop; then the till sells at the shelf price, stock moves by what was sold and every
// ledger reference balances: no window leaves the till anything of its own.
TEST_F(ShopWeekTest, EveryBackOfficeWindowOpenedAndClosedLeavesTheTillAsItWas)
{
    setUpShop();
    dialogs->clear();
    start("ADMIN", OwnerPassword);
    auto looking = std::make_unique<LookAndLeave>();
    LookAndLeave &user = *looking;
    // The scripted dialogs come back however the look round ends; the one that looked is kept
    // for what it saw.
    std::unique_ptr<ui::Dialogs> scripted
        = ui::Application::instance()->setDialogs(std::move(looking));
    std::unique_ptr<ui::Dialogs> looked;
    {
        const auto back = qScopeGuard(
            [&] { looked = ui::Application::instance()->setDialogs(std::move(scripted)); });
        const std::pair<QPushButton *, std::vector<const char *>> menus[]
            = {{BackOffice->sbStocks,
                   {"sbP1", "sbP2", "sbP3", "sbP4", "sbP5", "sbP6", "sbP7", "sbP8", "sbP9"}},
                {BackOffice->sbDebtors,
                    {"sbD1", "sbD2", "sbD3", "sbD4", "sbD5", "sbD6", "sbD7", "sbD8", "sbD9"}},
                {BackOffice->sbCreditors, {"sbC1", "sbC2", "sbC3", "sbc4", "sbC5"}},
                {BackOffice->sbManager,
                    {"sbM1", "sbM2", "sbM3", "sbM4", "sbM5", "sbM6", "sbM7", "sbM9"}},
                {BackOffice->sbManager,
                    {"sbM8", "sbA1", "sbA2", "sbA3", "sbA4", "sbA5", "sbA6", "sbA7", "sbA8",
                        "sbA9", "sbA10", "sbA12"}},
                {BackOffice->sbSetup, {"sbS1", "sbS2", "sbS3", "sbS5"}}};
        for (const auto &[menu, buttons] : menus) {
            openMenu(menu);
            for (const char *name : buttons) {
                QPushButton *button = BackOffice->button(QLatin1String(name));
                ASSERT_TRUE(button) << name;
                ASSERT_TRUE(button->isVisible() && button->isEnabled()) << name;
                test::click(button);
            }
        }
    }
    EXPECT_GE(user.opened.size(), 40) << user.opened.join(' ').toStdString();

    tillPage();
    sell({{"ROLL", "3"}, {"KETTLE", "1"}}, "300");
    EXPECT_NEAR(stored("Select TRANSNET From RvSales Where TRANSTYPE = 'CSL'"), 276.15, 0.001)
        << user.opened.join(' ').toStdString() << "\n"
        << user.messages.join(" | ").toStdString();
    EXPECT_EQ(stored("Select Count(*) From RvItems Where TRANSTYPE = 'CSL' And DISC <> 0"), 0);
    EXPECT_NEAR(stored("Select Sum(ON_HAND) From RvStocks Where PROD_CODE = 'ROLL'"), -3, 1e-9);
    EXPECT_NEAR(stored("Select Sum(ON_HAND) From RvStocks Where PROD_CODE = 'KETTLE'"), -1, 1e-9);
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

} // namespace
