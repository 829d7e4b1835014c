/*
 * Drives the search dialog through its account and customer modes, both by calls and by keys. The
 * fixture's dialogs object answers each modal run with a chosen result, runs a given function
 * while the dialog is up, and collects the message boxes shown. Every case checks the current row,
 * read through CurrentAccountNo, so most cases first place it with LocateAccount. The chart holds,
 * in order, 1200, 1210, 4000, 4010 and 5000.
 */
#include "backoffice/SrchDlg.h"

#include "LedgerEntryFixture.h"
#include "platform/ui/DbGrid.h"
#include "support/WidgetDriving.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class SrchDlgTest : public test::LedgerEntryFixture
{
protected:
    QString current() { return xSearchDlg->CurrentAccountNo(); }
};

TEST_F(SrchDlgTest, SelectAccountShowsTheChartAndGivesTheModalResult)
{
    // SelectAccount returns the modal answer, here Cancel, and the checks after it read the state
    // it left behind.
    dialogs->answerModal(ui::mrCancel);
    EXPECT_EQ(xSearchDlg->SelectAccount(), ui::mrCancel);
    EXPECT_EQ(xSearchDlg->windowTitle(), "Select an Account");
    EXPECT_FALSE(xSearchDlg->DBGrid2->isHidden());
    EXPECT_TRUE(xSearchDlg->DBGrid4->isHidden());
    ASSERT_EQ(xSearchDlg->OrderCombo->count(), 2);
    EXPECT_EQ(xSearchDlg->OrderCombo->currentText(), "Account");
    EXPECT_EQ(xSearchDlg->OrderCombo->itemText(1), "AccountNo");
    EXPECT_TRUE(xSearchDlg->SearchEd->text().isEmpty());
    EXPECT_FALSE(xSearchDlg->SearchButton->isEnabled());
    // The Search button follows the text box: it is enabled only while the box holds text.
    xSearchDlg->SearchEd->setText("a");
    EXPECT_TRUE(xSearchDlg->SearchButton->isEnabled());
    xSearchDlg->SearchEd->clear();
    EXPECT_FALSE(xSearchDlg->SearchButton->isEnabled());
}

// The search begins at the top, whatever its case, and takes the text as it is typed.
TEST_F(SrchDlgTest, TheSearchFindsTheFirstRowBeginningWithTheTextInAnyCase)
{
    struct Case
    {
        const char *field;
        const char *text;
        const char *found; // nullptr: "No matching record found." and no move
    };
    // Matching is by prefix and ignores case: sal finds 4000, while SALA passes it and finds 5000.
    // The quote in rent o' is matched as typed, but % and _ find nothing, so they are not treated
    // as wildcards. For AccountNo, 12 finds 1200 and 9 finds nothing.
    const Case cases[] = {
        {"Account", "sal", "4000"},
        {"Account", "SALA", "5000"},
        {"AccountNo", "12", "1200"},
        {"Account", "rent o'", "4010"},
        {"Account", "Rent O%", nullptr},
        {"Account", "_ent", nullptr},
        {"AccountNo", "9", nullptr},
    };
    dialogs->answerModal(ui::mrOk);
    xSearchDlg->SelectAccount();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.text);
        // Starting each case on 1210 gives the unmatched cases a row to stay on, and it lies past
        // 1200, which the 12 case must still find.
        xSearchDlg->LocateAccount("1210");
        xSearchDlg->OrderCombo->setCurrentText(c.field);
        xSearchDlg->SearchEd->setText(c.text);
        // Clearing the collected messages means the checks below see only what this search showed.
        dialogs->clear();
        xSearchDlg->SearchButtonClick();
        if (c.found) {
            EXPECT_EQ(current(), c.found);
            EXPECT_TRUE(dialogs->messages().isEmpty());
        } else {
            EXPECT_EQ(current(), "1210");
            EXPECT_EQ(dialogs->messages(), QStringList {"No matching record found."});
        }
    }
}

TEST_F(SrchDlgTest, LocateAccountMovesOnlyToAnAccountOfTheChart)
{
    xSearchDlg->LocateAccount("4010");
    EXPECT_EQ(current(), "4010");
    // 9999 is not in the chart, so the current row stays on 4010.
    xSearchDlg->LocateAccount("9999");
    EXPECT_EQ(current(), "4010");
}

// Customers, or suppliers in the creditors' module; searched by name or code.
TEST_F(SrchDlgTest, SelectCustomerListsTheModulesCustomers)
{
    // Given true for the creditors' module, the same dialog binds its data source to the suppliers
    // table instead of the clients table. Both tables are read by their CUSTNO field.
    for (const auto &[module, table, code] :
        {std::tuple {"DR", &dmRivex->taClients, "C001"}, {"CR", &dmRivex->taSuppliers, "S001"}}) {
        SCOPED_TRACE(module);
        dialogs->answerModal(ui::mrOk);
        EXPECT_EQ(xSearchDlg->SelectCustomer(QString(module) == "CR"), ui::mrOk);
        EXPECT_EQ(xSearchDlg->windowTitle(), "Select a Customer");
        EXPECT_EQ(xSearchDlg->DataSource1.dataSet(), table);
        EXPECT_TRUE(xSearchDlg->DBGrid2->isHidden());
        EXPECT_EQ(xSearchDlg->OrderCombo->currentText(), "CustName");
        xSearchDlg->OrderCombo->setCurrentText("CustNo");
        // A lower-case code still finds C001 or S001, since the search ignores case.
        xSearchDlg->SearchEd->setText(QString(code).toLower());
        xSearchDlg->SearchButtonClick();
        EXPECT_EQ(table->fieldByName(u"CUSTNO")->asString(), code);
    }
}

// Up and Down typed in the search box move the list, and the keyboard stays in the box; the
// list shows each account's name under Description.
TEST_F(SrchDlgTest, UpAndDownInTheSearchBoxMoveTheList)
{
    xSearchDlg->LocateAccount("1200");
    // The function runs while the dialog is shown modally. Column 1 of the list model carries the
    // account name, and row 1 is 1210.
    dialogs->answerModal(ui::mrOk, [&](QDialog &dialog) {
        test::showActive(dialog);
        const QAbstractItemModel *list = xSearchDlg->DBGrid2->model();
        EXPECT_EQ(list->headerData(1, Qt::Horizontal).toString(), "Description");
        EXPECT_EQ(list->index(1, 1).data().toString(), "Bank Current");
        xSearchDlg->SearchEd->setFocus();
        QTest::keyClick(xSearchDlg->SearchEd, Qt::Key_Down);
        QTest::keyClick(xSearchDlg->SearchEd, Qt::Key_Down);
        // From 1200, two Downs pass 1210 and land on 4000, and one Up goes back to 1210.
        EXPECT_EQ(current(), "4000");
        QTest::keyClick(xSearchDlg->SearchEd, Qt::Key_Up);
        EXPECT_EQ(current(), "1210");
        // The keys move the list without taking the focus into the grid.
        EXPECT_EQ(QApplication::focusWidget(), xSearchDlg->SearchEd);
        dialog.hide();
    });
    EXPECT_EQ(xSearchDlg->SelectAccount(), ui::mrOk);
    // Hiding the dialog ends the modal run with the queued Ok, and the row the keys moved to is
    // the one the caller reads.
    EXPECT_EQ(current(), "1210");
}

// By keys: the dialog opens, each time, with the keyboard in its search box; Enter there
// searches and selects the first match but picks nothing; Enter in the list picks the row
// selected. The row current before the search is never one key away.
TEST_F(SrchDlgTest, EnterInTheSearchBoxSearchesAndEnterInTheListPicks)
{
    struct Case
    {
        const char *typed;
        const char *selected; // after Enter in the search box
        const char *message;
    };
    const Case cases[] = {
        {"", "1200", nullptr},
        {"zz", "1200", "No matching record found."},
        {"sal", "4000", nullptr},
    };
    // Shown before each run, so the dialog always opens from an active window. The focus check
    // inside then shows that the dialog puts the keyboard in its box each time it opens.
    QWidget caller; // the entry window, active again between two searches
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        test::showActive(caller);
        xSearchDlg->LocateAccount("1200");
        dialogs->clear();
        int result = -1;
        // Stays -1 unless Enter in the list closed the dialog.
        dialogs->answerModal(ui::mrOk, [&](QDialog &dialog) {
            test::showActive(dialog);
            EXPECT_EQ(QApplication::focusWidget(), xSearchDlg->SearchEd);
            QTest::keyClicks(xSearchDlg->SearchEd, c.typed);
            QTest::keyClick(xSearchDlg->SearchEd, Qt::Key_Return);
            // Enter in the box searches, even with empty text, but must leave the dialog open.
            EXPECT_TRUE(dialog.isVisible()) << "picked by Enter in the search box";
            EXPECT_EQ(current(), c.selected);
            if (!c.message) {
                EXPECT_TRUE(dialogs->messages().isEmpty());
            } else {
                EXPECT_EQ(dialogs->messages(), QStringList {c.message});
                EXPECT_EQ(QApplication::focusWidget(), xSearchDlg->SearchEd);
            }
            // For sal the focus must have moved into the list, since the check after the run
            // expects a pick. On zz it stays in the box, as asserted above.
            if (QApplication::focusWidget() == xSearchDlg->DBGrid2) {
                QTest::keyClick(xSearchDlg->DBGrid2, Qt::Key_Down);
                // Down from 4000 selects 4010, and Enter there closes the dialog with Ok.
                QTest::keyClick(xSearchDlg->DBGrid2, Qt::Key_Return);
                EXPECT_FALSE(dialog.isVisible()) << "not picked by Enter in the list";
                result = dialog.result();
            }
            dialog.hide();
        });
        xSearchDlg->SelectAccount();
        // Only the sal case is sure to have picked by Enter in the list, which gives Ok and 4010.
        if (QString(c.selected) == "4000") {
            EXPECT_EQ(result, ui::mrOk);
            EXPECT_EQ(current(), "4010");
        }
    }
}

// A double click on a row picks it.
TEST_F(SrchDlgTest, ADoubleClickInTheListPicksTheRow)
{
    xSearchDlg->LocateAccount("1200");
    int result = -1;
    dialogs->answerModal(ui::mrOk, [&](QDialog &dialog) {
        test::showActive(dialog);
        ui::DbGrid &list = *xSearchDlg->DBGrid2;
        // Row 4 of the list is 5000, Salaries, and the double click lands on the centre of its
        // cell in the viewport.
        const QModelIndex salaries = list.model()->index(4, 1);
        ASSERT_EQ(salaries.data().toString(), "Salaries");
        test::doubleClick(list.viewport(), list.visualRect(salaries).center());
        EXPECT_FALSE(dialog.isVisible());
        result = dialog.result();
        dialog.hide();
    });
    xSearchDlg->SelectAccount();
    EXPECT_EQ(result, ui::mrOk);
    // The double click ended the modal run by itself with Ok and left the cursor on the row
    // clicked.
    EXPECT_EQ(current(), "5000");
}

} // namespace
