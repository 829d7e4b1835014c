/*
 * Checks two small modal dialogs of the till: the yes/no print question and the date picker. Each
 * fixture creates its dialog in the global pointer the code reads in SetUp and drops it in
 * TearDown. DialogsFixture's dialogs helper answers modal runs in the order the answers were
 * queued, optionally running a script against the open dialog first. The print question keeps the
 * last text given to Ask and opens on Yes each time. The date form goes back to today whenever it
 * is shown and writes to an edit only on OK.
 */
#include "pos/BrDateForm.h"
#include "pos/PrintDlg.h"

#include "support/DialogsFixture.h"
#include "support/GlobalWindows.h"
#include "support/WidgetDriving.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class PrintDlgTest : public test::DialogsFixture
{
protected:
    void SetUp() override
    {
        DialogsFixture::SetUp();
        fmPrintDlg = new TfmPrintDlg;
    }
    void TearDown() override
    {
        test::dropGlobal(fmPrintDlg);
        DialogsFixture::TearDown();
    }
};

TEST_F(PrintDlgTest, YesAndNoGiveTheirResults)
{
    EXPECT_EQ(fmPrintDlg->Label1->text(), "Print Receipt ? ");
    // The same dialog is shown and closed once per button, and each click must hide it and leave
    // that button's result.
    const std::pair<QPushButton *, int> buttons[]
        = {{fmPrintDlg->bbYes, ui::mrYes}, {fmPrintDlg->bbNo, ui::mrNo}};
    for (const auto &[button, result] : buttons) {
        fmPrintDlg->show();
        button->click();
        EXPECT_FALSE(fmPrintDlg->isVisible());
        EXPECT_EQ(fmPrintDlg->result(), result);
    }
    // Closed by the system keys: neither Yes nor No.
    fmPrintDlg->show();
    // reject() is the close the system keys give, and it leaves mrCancel rather than either
    // answer.
    fmPrintDlg->reject();
    EXPECT_EQ(fmPrintDlg->result(), ui::mrCancel);
}

TEST_F(PrintDlgTest, TheQuestionStaysUntilTheNextCallerChangesIt)
{
    dialogs->answerModal(ui::mrNo);
    // Ask puts its text on the label, runs the dialog modally and returns the result; the label
    // keeps that text after the dialog closes.
    EXPECT_EQ(fmPrintDlg->Ask("Print Shift Report ?"), ui::mrNo);
    EXPECT_EQ(dialogs->shown().back().text, "TfmPrintDlg");
    EXPECT_EQ(fmPrintDlg->Label1->text(), "Print Shift Report ?");
}

// Enter answers Yes each time the question opens, even after No was pressed the time before.
TEST_F(PrintDlgTest, EachQuestionOpensOnYes)
{
    int results[2] = {-1, -1};
    for (int round = 0; round < 2; ++round) {
        int &result = results[round];
        // The script runs with the dialog open. Round 0 tabs to No and presses Return, while round
        // 1 presses Return at once; both must start on Yes, so No from the first round does not
        // carry over.
        dialogs->answerModal(ui::mrNone, [&result, round](QDialog &dialog) {
            test::showActive(dialog);
            EXPECT_EQ(QApplication::focusWidget(), fmPrintDlg->bbYes);
            if (round == 0) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                ASSERT_EQ(QApplication::focusWidget(), fmPrintDlg->bbNo);
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_FALSE(dialog.isVisible());
            result = dialog.result();
        });
        fmPrintDlg->Ask("Print Receipt ? ");
    }
    EXPECT_EQ(results[0], ui::mrNo);
    EXPECT_EQ(results[1], ui::mrYes);
}

class DateFormTest : public test::DialogsFixture
{
protected:
    void SetUp() override
    {
        DialogsFixture::SetUp();
        BrDateForm = new TBrDateForm;
    }
    void TearDown() override
    {
        test::dropGlobal(BrDateForm);
        DialogsFixture::TearDown();
    }
};

TEST_F(DateFormTest, Design)
{
    EXPECT_EQ(BrDateForm->windowTitle(), "Select a Date");
    EXPECT_EQ(BrDateForm->Calendar1->firstDayOfWeek(), Qt::Sunday);
    EXPECT_EQ(BrDateForm->OkBtn->text(), "&OK");
    EXPECT_EQ(BrDateForm->CancelBtn->text(), "&Cancel");
    EXPECT_EQ(BrDateForm->GetDate(), QDate::currentDate());
}

TEST_F(DateFormTest, TitleFollowsTheMonthSteps)
{
    // 14 February 1998 moves cleanly to 14 March, and the title reads "Month, yyyy".
    BrDateForm->SetDate(QDate(1998, 2, 14));
    EXPECT_EQ(BrDateForm->TitleLabel->text(), "February, 1998");
    BrDateForm->NextMonthBtn->click();
    EXPECT_EQ(BrDateForm->GetDate(), QDate(1998, 3, 14));
    EXPECT_EQ(BrDateForm->TitleLabel->text(), "March, 1998");
    // 31 March 2024 back one month becomes 29 February, 2024 being a leap year. Two more steps
    // reach December 2023, and picking a day within that month leaves the title as it is.
    BrDateForm->SetDate(QDate(2024, 3, 31));
    BrDateForm->PrevMonthBtn->click();
    EXPECT_EQ(BrDateForm->GetDate(), QDate(2024, 2, 29)); // the month's last day at most
    BrDateForm->PrevMonthBtn->click();
    BrDateForm->PrevMonthBtn->click();
    EXPECT_EQ(BrDateForm->TitleLabel->text(), "December, 2023");
    BrDateForm->Calendar1->setSelectedDate(QDate(2023, 12, 25));
    EXPECT_EQ(BrDateForm->TitleLabel->text(), "December, 2023");
}

TEST_F(DateFormTest, EveryShowingOpensOnToday)
{
    // A date three months back is set before show, yet showing moves the calendar to today.
    BrDateForm->SetDate(QDate::currentDate().addMonths(-3));
    BrDateForm->show();
    EXPECT_EQ(BrDateForm->GetDate(), QDate::currentDate());
    BrDateForm->OkBtn->click();
    EXPECT_EQ(BrDateForm->result(), ui::mrOk);
    BrDateForm->show();
    BrDateForm->CancelBtn->click();
    EXPECT_EQ(BrDateForm->result(), ui::mrCancel);
}

TEST_F(DateFormTest, PickIntoWritesThePickedDateOnOkOnly)
{
    QLineEdit edit;
    const QString threeMonthsBack = QDate::currentDate().addMonths(-3).toString("dd/MM/yyyy");
    edit.setText(threeMonthsBack);
    // OK without touching the calendar gives today.
    dialogs->answerModal(ui::mrOk);
    // PickInto runs the form modally. On OK it writes the date as dd/MM/yyyy, selects the whole
    // text and returns true; on Cancel it returns false and leaves the edit untouched, even though
    // the calendar was changed.
    EXPECT_TRUE(BrDateForm->PickInto(&edit));
    EXPECT_EQ(edit.text(), QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_EQ(edit.selectedText(), edit.text());

    // The script sets 9 January 2024 while the form is open, so the edit receives 09/01/2024.
    dialogs->answerModal(ui::mrOk, [](QDialog &) { BrDateForm->SetDate(QDate(2024, 1, 9)); });
    EXPECT_TRUE(BrDateForm->PickInto(&edit));
    EXPECT_EQ(edit.text(), "09/01/2024");

    edit.setText(threeMonthsBack);
    dialogs->answerModal(ui::mrCancel, [](QDialog &) { BrDateForm->SetDate(QDate(2024, 1, 9)); });
    EXPECT_FALSE(BrDateForm->PickInto(&edit));
    EXPECT_EQ(edit.text(), threeMonthsBack);
}

} // namespace
