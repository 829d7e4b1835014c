// The cashier panel's Shift command: the report, the sales mail and the close.
#include "TillPanelFixture.h"

#include "data/DailySales.h"
#include "platform/db/Error.h"
#include "platform/devices/Mail.h"

#include <QFile>
#include <QScopeGuard>

namespace {

using TillShiftCloseTest = test::TillPanelFixture;

TEST_F(TillShiftCloseTest, ShiftCloseMovesTillAndCompanyOn)
{
    int reports = 0;
    tillServices().printShiftReport = [&](int, qint32 shift) {
        ++reports;
        EXPECT_EQ(shift, 5); // the current shift, none being chosen
    };
    // Answered No: the report is printed, nothing is closed.
    typePassword("BOSS");
    dialogs->answerNo().answerNo(); // no sales mail, no close
    main->bbShiftClick();
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(dmRivex->Station.shiftNo, 5);
    // Company-wide numbering: company and till go to 6, with a fresh shift row.
    typePassword("BOSS");
    dialogs->answerNo().answerYes();
    main->bbShiftClick();
    EXPECT_EQ(dialogs->lastMessage(), "Shift Change Successfully completed !!!");
    EXPECT_EQ(dmRivex->Station.shiftNo, 6);
    EXPECT_EQ(dmRivex->taSystemId.fieldByName(u"SHIFTNO")->asInteger(), 6);
    ASSERT_TRUE(dmRivex->taShifts.locate(
        "Shiftno;Cashier;Till", {6, dmRivex->Station.cashier, dmRivex->Station.tillNo}));
    EXPECT_EQ(dmRivex->taShifts.fieldByName(u"Amount10")->asFloat(), 0.0);
    EXPECT_FALSE(dmRivex->taShifts.fieldByName(u"Amount10")->isNull());
    // A wrong password closes nothing.
    typePassword("WRONG");
    main->bbShiftClick();
    EXPECT_EQ(dmRivex->Station.shiftNo, 6);
}

// "Send Daily Sales Report ?" answered Yes where no mail is set up: the failed send is told
// once, and the shift button goes on to close the shift.
TEST_F(TillShiftCloseTest, AFailedSalesMailIsToldAndTheShiftClosesAllTheSame)
{
    struct NoMail : devices::Mailer
    {
        void send(const devices::MailMessage &) override
        {
            throw db::Error("No mail transfer agent: sendmail is not installed.");
        }
    };
    devices::setMailer(std::make_unique<NoMail>());
    const QDate day(2020, 1, 1);
    const auto restore = qScopeGuard([day] {
        devices::setMailer(std::make_unique<devices::SendmailMailer>());
        QFile::remove(SalesUploadFile(day));
    });
    test::showActive(*main);
    typePassword("BOSS");
    dialogs->answerYes(); // "Send Daily Sales Report ?"
    dialogs->answerText(day.toString("dd/MM/yyyy"));
    dialogs->answerYes(); // "Do you wish to close the current SHIFT ???..."
    test::click(main->bbCashier);
    test::click(main->bbShift);
    EXPECT_EQ(dialogs->messages(),
        (QStringList {"No mail transfer agent: sendmail is not installed.",
            "Shift Change Successfully completed !!!"}));
    EXPECT_EQ(dmRivex->Station.shiftNo, 6);
}

} // namespace
