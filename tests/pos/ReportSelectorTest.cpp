#include "pos/ReportSelector.h"

#include "MainWindowFixture.h"

#include "data/VarGlobal.h"
#include "platform/ui/Application.h"
#include "pos/BrDateForm.h"
#include "support/GlobalWindows.h"
#include "support/WidgetDriving.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

namespace {

// The selector as a manager (level 9) sees it on the main window's Back Office page, shift 5
// the current one; the report period 2020 is set once the page is open (the window's
// activation sets a period of its own).
class ReportSelectorTest : public test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        windows.make(BrDateForm);
        gUserLevel = 9;
        main->FormActivate();
    }
    void TearDown() override
    {
        windows.dropAll();
        gBackOfficeActive = false;
        MainWindowFixture::TearDown();
    }

    // The Back Office tab clicked, the selector put on the current shift as the manager's
    // reports menu (of the back office, not here) puts it.
    void openBackOffice()
    {
        clickPage(1);
        ASSERT_TRUE(ReportSelector->pnSelector->isVisible());
        ReportSelector->ShowCurrentShift();
        ASSERT_EQ(ReportSelector->txtFromDate->text(), "5");
        gReportFromDate = QDate(2020, 1, 1);
        gReportToDate = QDate(2020, 12, 31);
    }
    // A text typed over an edit's own, then Tab to leave it.
    static void typeOver(QLineEdit *edit, const QString &text)
    {
        test::click(edit);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        test::typeInto(edit, text, Qt::Key_Tab);
    }
    static QDate shown(const QLineEdit *edit)
    {
        return QDate::fromString(edit->text(), ui::Application::shortDateFormat());
    }

    test::GlobalWindows windows;
};

// Only a user above level 7 sees the selector.
TEST_F(ReportSelectorTest, OnlyAManagerSeesTheSelector)
{
    gUserLevel = 7;
    main->FormActivate();
    clickPage(1);
    EXPECT_FALSE(ReportSelector->pnSelector->isVisible());
    EXPECT_FALSE(ReportSelector->Shown());
}

// The two modes clicked set their captions and texts; neither touches the report period.
TEST_F(ReportSelectorTest, ModesSetTheirTextsButNotThePeriod)
{
    openBackOffice();
    EXPECT_EQ(ReportSelector->Label21->text(), "Shift");
    EXPECT_FALSE(ReportSelector->txttoDate->isVisible());
    test::click(ReportSelector->rbDate);
    const QDate today = shown(ReportSelector->txttoDate);
    EXPECT_LE(std::abs(today.daysTo(QDate::currentDate())), 1);
    EXPECT_EQ(ReportSelector->Label21->text(), "From");
    EXPECT_EQ(shown(ReportSelector->txtFromDate), today.addDays(-730));
    EXPECT_TRUE(ReportSelector->txttoDate->isVisible());
    EXPECT_TRUE(ReportSelector->Label22->isVisible());
    test::click(ReportSelector->rbShift);
    EXPECT_EQ(ReportSelector->Label21->text(), "Shift");
    EXPECT_EQ(ReportSelector->txtFromDate->text(), "5");
    EXPECT_FALSE(ReportSelector->txttoDate->isVisible());
    EXPECT_FALSE(ReportSelector->Label22->isVisible());
    EXPECT_EQ(gReportFromDate, QDate(2020, 1, 1));
    EXPECT_EQ(gReportToDate, QDate(2020, 12, 31));
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->lastMessage().toStdString();
}

// Leaving a date edit in date mode sets the period; in shift mode the shift edit sets nothing;
// a text that is no date is the conversion error, and the period stays.
TEST_F(ReportSelectorTest, LeavingADateEditSetsThePeriod)
{
    openBackOffice();
    typeOver(ReportSelector->txtFromDate, "7");
    EXPECT_EQ(gReportFromDate, QDate(2020, 1, 1));
    test::click(ReportSelector->rbDate);
    typeOver(ReportSelector->txtFromDate, "01/02/2026");
    EXPECT_EQ(gReportFromDate, QDate(2026, 2, 1));
    typeOver(ReportSelector->txttoDate, "28/02/2026");
    EXPECT_EQ(gReportToDate, QDate(2026, 2, 28));
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->lastMessage().toStdString();
    typeOver(ReportSelector->txttoDate, "31/02/2026");
    EXPECT_EQ(dialogs->messages(), QStringList {"'31/02/2026' is not a valid date"});
    EXPECT_EQ(gReportToDate, QDate(2026, 2, 28));
    EXPECT_EQ(gReportFromDate, QDate(2026, 2, 1));
}

// A double click opens the picker from a date edit in date mode only; the date picked there
// (a month back from today) is written into the edit when OK is clicked.
TEST_F(ReportSelectorTest, ThePickerOpensInDateModeOnly)
{
    openBackOffice();
    test::doubleClick(ReportSelector->txtFromDate); // nothing may be shown
    EXPECT_EQ(ReportSelector->txtFromDate->text(), "5");
    for (const auto &shown : dialogs->shown())
        EXPECT_NE(shown.kind, ui::ScriptedDialogs::Kind::Modal) << shown.text.toStdString();
    test::click(ReportSelector->rbDate);
    for (QLineEdit *edit : {ReportSelector->txtFromDate, ReportSelector->txttoDate}) {
        SCOPED_TRACE(edit->objectName().toStdString());
        QDate picked;
        dialogs->answerModal(ui::mrOk, [&picked](QDialog &) {
            test::showActive(*BrDateForm);
            test::click(BrDateForm->PrevMonthBtn);
            picked = BrDateForm->GetDate();
            test::click(BrDateForm->OkBtn);
        });
        test::doubleClick(edit);
        ASSERT_TRUE(picked.isValid());
        EXPECT_EQ(shown(edit), picked);
        EXPECT_EQ(edit->selectedText(), edit->text());
        const qint64 back = picked.daysTo(QDate::currentDate());
        EXPECT_GE(back, 27);
        EXPECT_LE(back, 32);
    }
    // Cancel in the picker leaves the edit as it was.
    const QString before = ReportSelector->txtFromDate->text();
    dialogs->answerModal(ui::mrCancel, [](QDialog &) {
        test::showActive(*BrDateForm);
        test::click(BrDateForm->PrevMonthBtn);
        test::click(BrDateForm->CancelBtn);
    });
    test::doubleClick(ReportSelector->txtFromDate);
    EXPECT_EQ(ReportSelector->txtFromDate->text(), before);
}

} // namespace
