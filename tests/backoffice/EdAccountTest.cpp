/*
 * Tests the account editing window TfmEdAccount and its monthly budget grid. The first fixture
 * seeds two chart rows, one with an opening balance and twelve budgets of 100 and one with
 * neither, refreshes the table, then builds and activates the window. Each test edits grid cells
 * directly, by keys or by mouse, then checks the two-decimal text the grid shows, including its
 * total row, and the values stored for the account. The last test starts from the back-office page
 * and adds an account through the window opened as a modal dialog.
 */
#include "backoffice/EdAccount.h"

#include "BackOfficeFixture.h"

#include "platform/db/Error.h"
#include "platform/ui/DbEdit.h"
#include "support/WidgetDriving.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>

namespace {

using test::stored;

class EdAccountTest : public test::PosFixture
{
protected:
    void SetUp() override
    {
        PosFixture::SetUp();
        // The 250 opening balance appears in the B/Forward row but is not part of the total:
        // twelve budgets of 100 give "1200.00".
        QVariantMap full {{"ACCOUNTNO", "1000"}, {"ACCOUNT", "Budgeted"}, {"OP_BAL", 250.0}};
        for (int m = 1; m <= 12; ++m)
            full.insert(QString("BUDGET_%1").arg(m), 100.0);
        insert("RvAcCharts", full);
        // This account has no balance or budget fields, so every grid cell shows "0.00".
        insert("RvAcCharts", {{"ACCOUNTNO", "2000"}, {"ACCOUNT", "Empty"}});
        // Refreshed so the window sees both inserted rows; the cursor starts on account 1000,
        // which the first test asserts.
        dmRivex->taAccCharts.refresh();
        w = std::make_unique<TfmEdAccount>();
        // Called before any test reads the grid, which is empty until then.
        w->FormActivate();
    }
    void TearDown() override
    {
        w.reset();
        PosFixture::TearDown();
    }
    QString cell(int row, int column) const
    {
        const QTableWidgetItem *i = w->dgGrid->item(row, column);
        // A cell with no item reads as an empty string, as the Future row's budget cell does.
        return i ? i->text() : QString();
    }
    QStringList budgetColumn() const
    {
        QStringList out;
        // Runs from B/Forward through Total, giving fifteen entries: forward, the twelve months,
        // Future and Total.
        for (int r = TfmEdAccount::ForwardRow; r <= TfmEdAccount::TotalRow; ++r)
            out << cell(r, TfmEdAccount::BudgetCol);
        return out;
    }
    std::unique_ptr<TfmEdAccount> w;
};

TEST_F(EdAccountTest, TheGridShowsTheBudgetsAndTheirTotal)
{
    EXPECT_EQ(cell(0, 0), "Month");
    EXPECT_EQ(cell(0, 1), "Actual");
    EXPECT_EQ(cell(0, 2), "Budget");
    EXPECT_EQ(cell(0, 3), "Prior Year");
    EXPECT_EQ(cell(1, 0), "B/Forward");
    EXPECT_EQ(cell(2, 0), "January");
    EXPECT_EQ(cell(13, 0), "December");
    EXPECT_EQ(cell(14, 0), "Future");
    EXPECT_EQ(cell(15, 0), "Total");
    ASSERT_EQ(dmRivex->taAccCharts.fieldByName(u"ACCOUNTNO")->asString(), "1000");
    QStringList expected {"250.00"};
    for (int m = 1; m <= 12; ++m)
        expected << "100.00";
    expected << ""
             << "1200.00";
    EXPECT_EQ(budgetColumn(), expected);

    // Another account brings its own, empty, budgets.
    dmRivex->taAccCharts.next();
    expected = QStringList {"0.00"};
    for (int m = 1; m <= 12; ++m)
        expected << "0.00";
    expected << ""
             << "0.00";
    EXPECT_EQ(budgetColumn(), expected);
}

TEST_F(EdAccountTest, ClickingTheGridWritesTheBudgetsIntoTheAccount)
{
    // Setting the text only changes the grid; nothing reaches the record until the click below.
    w->dgGrid->item(TfmEdAccount::JanuaryRow, TfmEdAccount::BudgetCol)->setText("150");
    w->dgGrid->item(TfmEdAccount::JanuaryRow + 11, TfmEdAccount::BudgetCol)->setText("0.5");
    // A click on the month column moves the current column to Budget and takes the typed amounts:
    // 1200 - 100 + 150 - 100 + 0.5 gives 1150.50.
    w->dgGridClick(TfmEdAccount::JanuaryRow, TfmEdAccount::MonthCol);
    EXPECT_EQ(w->dgGrid->currentColumn(), TfmEdAccount::BudgetCol);
    EXPECT_EQ(cell(TfmEdAccount::JanuaryRow, TfmEdAccount::BudgetCol), "150.00");
    EXPECT_EQ(cell(TfmEdAccount::TotalRow, TfmEdAccount::BudgetCol), "1150.50");
    EXPECT_TRUE(w->bbSave->isEnabled());
    w->bbSaveClick();
    EXPECT_DOUBLE_EQ(stored("RvAcCharts", "ACCOUNTNO", "1000", "BUDGET_1").toDouble(), 150);
    EXPECT_DOUBLE_EQ(stored("RvAcCharts", "ACCOUNTNO", "1000", "BUDGET_12").toDouble(), 0.5);
}

// A budget typed by keys alone (arrow to the month, the amount, Enter, Tab) is taken as a
// click takes it: the total follows, Save opens and saves it.
TEST_F(EdAccountTest, ABudgetTypedByKeysIsTakenAsAClickTakesIt)
{
    // The window must be shown and active for key presses to reach the widget that holds focus.
    test::showActive(*w);
    QTableWidget &grid = *w->dgGrid;
    grid.setFocus(Qt::TabFocusReason);
    grid.setCurrentCell(TfmEdAccount::ForwardRow, TfmEdAccount::BudgetCol);
    QTest::keyClick(&grid, Qt::Key_Down);
    ASSERT_EQ(grid.currentRow(), TfmEdAccount::JanuaryRow);
    EXPECT_FALSE(w->bbSave->isEnabled());
    // The first digit opens a line editor that takes focus, so the remaining digits go to that
    // editor.
    QTest::keyClicks(&grid, "1");
    ASSERT_TRUE(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    QTest::keyClicks(QApplication::focusWidget(), "75");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Tab moves focus off the grid, which takes the amount as a click would: 1200 - 100 + 175 =
    // 1275.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), &grid);
    EXPECT_EQ(cell(TfmEdAccount::JanuaryRow, TfmEdAccount::BudgetCol), "175.00");
    EXPECT_EQ(cell(TfmEdAccount::TotalRow, TfmEdAccount::BudgetCol), "1275.00");
    ASSERT_TRUE(w->bbSave->isEnabled());
    test::click(w->bbSave);
    EXPECT_DOUBLE_EQ(stored("RvAcCharts", "ACCOUNTNO", "1000", "BUDGET_1").toDouble(), 175);
    w->hide();
}

TEST_F(EdAccountTest, ACellThatIsNotANumberStopsWithTheConversionError)
{
    // Row 3 is March, the same row the click names.
    w->dgGrid->item(TfmEdAccount::JanuaryRow + 2, TfmEdAccount::BudgetCol)->setText("abc");
    EXPECT_THROW(w->dgGridClick(3, TfmEdAccount::BudgetCol), db::Error);
    // The failed click leaves the record in edit; cancelling drops it, so the stored March budget
    // is still 100.
    dmRivex->taAccCharts.cancel();
    EXPECT_DOUBLE_EQ(stored("RvAcCharts", "ACCOUNTNO", "1000", "BUDGET_3").toDouble(), 100);
}

} // namespace

// The window opens wide and tall enough for the whole budget grid, its "Budget" column and
// its "Total" row included.
TEST_F(EdAccountTest, TheBudgetGridShowsEveryColumn)
{
    test::showActive(*w);
    test::expectAllColumnsShown(*w->dgGrid);
    // The viewport is at least as tall as all the rows, so the Total row shows without scrolling.
    EXPECT_GE(w->dgGrid->viewport()->height(), w->dgGrid->verticalHeader()->length());
    w->hide();
}

namespace {

using AccountPageTest = test::BackOfficeFixture;

// From "G/L Account" of the accounting menu, an account is added with the mouse and keys and
// its budgets typed into the grid: the new account starts from empty budgets, not from those
// of the account shown before it, and a budget typed last is saved with the account.
TEST_F(AccountPageTest, AnAccountAndItsBudgetsAreTypedFromTheBackOfficePage)
{
    // Only this account has budgets, so a new account that picked up its 100s would show in the
    // checks below.
    QVariantMap full {{"ACCOUNTNO", "1000"}, {"ACCOUNT", "Budgeted"}};
    for (int m = 1; m <= 12; ++m)
        full.insert(QString("BUDGET_%1").arg(m), 100.0);
    insert("RvAcCharts", full);
    dmRivex->taAccCharts.refresh();
    TfmEdAccount w;
    // The window is registered under its class name, so the menu button below shows it modally.
    RegisterBackOfficeWindow("TfmEdAccount", [&w] { ui::dialogs().showModal(w); });
    rights({1, 14});
    QTableWidget &grid = *w.dgGrid;
    const auto clickCell = [&grid](int row) {
        const QRect cell = grid.visualRect(grid.model()->index(row, TfmEdAccount::BudgetCol));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    };
    // Each budget is clicked into, typed with its first character starting the editor, and then
    // confirmed with Enter.
    const auto typeBudget = [&](int row, const QString &amount) {
        clickCell(row);
        QTest::keyClicks(grid.viewport(), amount.left(1));
        ASSERT_TRUE(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
        QTest::keyClicks(QApplication::focusWidget(), amount.mid(1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };
    typePassword(ManagerPassword);
    QTest::mouseClick(page->sbManager, Qt::LeftButton);
    typePassword(CompanyPassword);
    // The accounting group must be showing before its buttons can be clicked.
    QTest::mouseClick(page->button("sbM8"), Qt::LeftButton);
    ASSERT_EQ(page->csMenu->currentWidget(), page->gbAccounting);
    QString totalShown, januaryShown;
    // The answer runs while the window is modal; what it reads is kept in locals for the checks
    // after the window closes.
    dialogs->answerModal(ui::mrOk, [&](QDialog &) {
        test::showActive(w);
        QTest::mouseClick(w.bbAdd, Qt::LeftButton);
        QTest::keyClicks(w.dbAccountNo, "6100");
        QTest::mouseClick(w.dbAccount, Qt::LeftButton);
        QTest::keyClicks(w.dbAccount, "Travel");
        QTest::mouseClick(w.dbOpBal, Qt::LeftButton);
        QTest::keyClicks(w.dbOpBal, "25");
        // Read before any budget is typed, to show the new account starts at "0.00" and not at
        // account 1000's "100.00".
        januaryShown = grid.item(TfmEdAccount::JanuaryRow, TfmEdAccount::BudgetCol)->text();
        typeBudget(TfmEdAccount::JanuaryRow, "150");
        typeBudget(TfmEdAccount::JanuaryRow + 1, "40.5"); // left by Save alone
        QTest::mouseClick(w.bbSave, Qt::LeftButton);
        // Read after Save: 150 + 40.5 gives "190.50".
        totalShown = grid.item(TfmEdAccount::TotalRow, TfmEdAccount::BudgetCol)->text();
        QTest::mouseClick(w.bbClose, Qt::LeftButton);
    });
    // This button opens the registered window, which runs the answer above.
    QTest::mouseClick(page->button("sbA1"), Qt::LeftButton);
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('|').toStdString();
    EXPECT_EQ(januaryShown, "0.00");
    const auto field = [](const QString &name) {
        return test::stored("RvAcCharts", "ACCOUNTNO", "6100", name);
    };
    EXPECT_EQ(field("ACCOUNT").toString(), "Travel");
    EXPECT_DOUBLE_EQ(field("OP_BAL").toDouble(), 25);
    EXPECT_DOUBLE_EQ(field("BUDGET_1").toDouble(), 150);
    EXPECT_DOUBLE_EQ(field("BUDGET_2").toDouble(), 40.5);
    for (int m = 3; m <= 12; ++m)
        EXPECT_DOUBLE_EQ(field(QString("BUDGET_%1").arg(m)).toDouble(), 0) << m;
    EXPECT_EQ(totalShown, "190.50");
    // Account 1000's budgets stay at 100, so the typed budgets went only to the new account.
    EXPECT_DOUBLE_EQ(test::stored("RvAcCharts", "ACCOUNTNO", "1000", "BUDGET_2").toDouble(), 100);
    // This button leads back to the manager group.
    QTest::mouseClick(page->button("sbA12"), Qt::LeftButton);
    EXPECT_EQ(page->csMenu->currentWidget(), page->gbManager);
}

} // namespace
