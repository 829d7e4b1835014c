/*
 * Checks Tfmcybercon's Units time difference and how its start and stop buttons change the
 * window's texts, running state, stay-on-top flag and amount label.
 */
#include "backoffice/cybercon.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

TEST(cyberconTest, UnitsAreTheStartMinusTheClockShownWithTheirSign)
{
    // Each case is start, clock, expected: 10:00:00 against 10:01:30 gives -00:01:30, and an empty
    // start gives an empty result.
    const char *const cases[][3]
        = {{"10:00:00", "10:01:30", "-00:01:30"}, {"10:00:00", "10:00:00", "00:00:00"},
            {"10:05:00", "10:00:00", "00:05:00"}, {"", "10:00:00", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(Tfmcybercon::Units(c[0], c[1]), c[2]) << c[0] << " " << c[1];
}

TEST(cyberconTest, StopNotesTheEndOnlyAfterAStart)
{
    Tfmcybercon w;
    // A stop pressed before any start must leave the stop box empty.
    w.bbStopClick();
    EXPECT_TRUE(w.txtStop->text().isEmpty());
    w.bbStartClick();
    EXPECT_TRUE(w.running);
    EXPECT_FALSE(w.txtStart->text().isEmpty());
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    w.bbStopClick();
    EXPECT_FALSE(w.running);
    EXPECT_FALSE(w.txtStop->text().isEmpty());
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(w.findChild<QLabel *>("txtAmount")->text(), "Kshs. 25/=");
}

} // namespace
