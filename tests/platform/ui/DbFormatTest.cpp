#include "platform/ui/DbFormat.h"
#include "platform/db/Error.h"

#include "support/QtPrinters.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(DbFormat, FormatFloatMatchesTheOldNumberFormats)
{
    struct Case
    {
        double value;
        const char *format;
        const char *expected;
    };
    const Case cases[] = {
        // Money: thousands separators, two decimals.
        {0, "###,###,##0.00", "0.00"},
        {-1234.5, "###,###,##0.00", "-1,234.50"},
        {1234567.891, "###,###,##0.00", "1,234,567.89"},
        {123456789012.34, "###,###,###,##0.00", "123,456,789,012.34"},
        {999999.995, "###,###,##0.00", "1,000,000.00"},
        // Halves round away from zero on the digits as written.
        {1.005, "0.00", "1.01"},
        {2.675, "0.00", "2.68"},
        {-0.005, "0.00", "-0.01"},
        {0.1 + 0.2, "0.00", "0.30"},
        // What rounds to zero shows no sign.
        {-0.004, "0.00", "0.00"},
        {1234567.891, "#,##0", "1,234,568"},
        {0.4, "#,##0", "0"},
        {-999.5, "#,##0", "-1,000"},
        // Percent is a literal: rates are stored as 16 for 16%.
        {16, "###0.00%", "16.00%"},
        {7.5, "0%", "8%"},
        {16, "#0.00%", "16.00%"},
        // "#" shows only significant digits; "0" pads.
        {0, "###,###", ""},
        {1234, "###,###", "1,234"},
        {7, "0000", "0007"},
        {0.5, "#.##", ".5"},
        {2.1, "0.0#", "2.1"},
        {2.125, "0.0#", "2.13"},
        // Sections, quoted and plain literals.
        {-5, "0.00;(0.00)", "(5.00)"},
        {5, "0.00;(0.00)", "5.00"},
        {0, "0.00;(0.00);'nil'", "nil"},
        {-0.001, "0.00;(0.00);'nil'", "nil"},
        {1234.5, "(###,###,##0.00)", "(1,234.50)"},
        {1234.5, "'KSh '#,##0.00", "KSh 1,234.50"},
        {-3, "'a;b' 0", "-a;b 3"},
        // No format: the general 15-digit form.
        {1234.5, "", "1234.5"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(
            ui::formatFloat(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.expected))
            << c.value << " with \"" << c.format << '"';
}

// Values in turn with the masks of a report's columns, again and again: each keeps its own
// text, down to a value a hair away from another and a negative zero.
TEST(DbFormat, FormatFloatKeepsEachValueApart)
{
    struct Case
    {
        double value;
        const char *format;
        const char *expected;
    };
    const double justOver = std::nextafter(0.004, 1.0), justUnder = std::nextafter(0.005, 0.0);
    const Case cases[] = {
        {1.005, "0.00", "1.01"},
        {-0.0, "0.00;(0.00);'nil'", "nil"},
        {0.0, "0.00;(0.00);'nil'", "nil"},
        {-5, "0.00;(0.00);'nil'", "(5.00)"},
        {-0.005, "0.00", "-0.01"},
        {-0.004, "0.00", "0.00"},
        {justOver, "0.00", "0.00"},
        {justUnder, "0.00", "0.01"}, // on its 15 digits, a half
        {0.005, "0.00", "0.01"},
        {1234.5, "#,##0.00", "1,234.50"},
        {1234.5, "0", "1235"},
        {0, "###,###", ""},
    };
    for (int round = 0; round < 3; ++round)
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case &c = cases[round == 1 ? std::size(cases) - 1 - i : i];
            EXPECT_EQ(ui::formatFloat(c.value, QString::fromUtf8(c.format)),
                QString::fromUtf8(c.expected))
                << c.value << " with \"" << c.format << '"';
        }
}

TEST(DbFormat, FormatDateTimeMatchesTheOldDateFormats)
{
    struct Case
    {
        const char *format;
        const char *expected;
    };
    const Case cases[] = {
        {"", "07/03/2026"},
        {"dd/mm/yyyy", "07/03/2026"},
        {"d/m/yy", "7/3/26"},
        {"dd mmm yyyy", "07 Mar 2026"},
        {"hh:mm", "09:05"}, // m right after an hour is minutes
        {"hh:nn:ss", "09:05:04"},
        {"dd/mm/yyyy hh:nn", "07/03/2026 09:05"},
        {"'Date:' dd", "Date: 07"},
        {"h:nn am/pm", "9:05 AM"},
    };
    const QDateTime when(QDate(2026, 3, 7), QTime(9, 5, 4));
    for (const Case &c : cases)
        EXPECT_EQ(
            ui::formatDateTime(when, QString::fromUtf8(c.format)), QString::fromUtf8(c.expected))
            << '"' << c.format << '"';
    EXPECT_EQ(ui::formatDateTime(QDateTime(), "dd/mm/yyyy"), "");
}

// Values and masks in turn, as a report's columns have them: each text is its own value's in
// its own mask, and one instant at another offset shows that offset's digits.
TEST(DbFormat, FormatDateTimeKeepsEachValueAndMaskApart)
{
    const QDateTime a(QDate(2026, 3, 7), QTime(0, 0), Qt::UTC);
    const QDateTime b(QDate(2026, 3, 7), QTime(9, 5, 4), Qt::UTC);
    const QDateTime c = b.toOffsetFromUtc(3600);
    const QDateTime later(QDate(2026, 3, 7).addDays(512), QTime(0, 0), Qt::UTC);
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(ui::formatDateTime(a, ""), "07/03/2026");
        EXPECT_EQ(ui::formatDateTime(b, "hh:nn"), "09:05");
        EXPECT_EQ(ui::formatDateTime(a, "hh:nn"), "00:00");
        EXPECT_EQ(ui::formatDateTime(c, "hh:nn"), "10:05");
        EXPECT_EQ(ui::formatDateTime(later, ""), "01/08/2027"); // where a was kept
        EXPECT_EQ(ui::formatDateTime(b, "d/m/yy"), "7/3/26");
        EXPECT_EQ(ui::formatDateTime(a, "dd mmm yyyy"), "07 Mar 2026");
        EXPECT_EQ(ui::formatDateTime(later, "d/m/yy"), "1/8/27");
        EXPECT_EQ(ui::formatDateTime(b, "'at' hh:nn:ss"), "at 09:05:04");
    }
}

} // namespace

TEST(StrToFloat, NumbersAndTheConversionError)
{
    EXPECT_DOUBLE_EQ(ui::strToFloat(" 12.5 "), 12.5);
    EXPECT_DOUBLE_EQ(ui::strToFloat("-3"), -3.0);
    EXPECT_THROW(ui::strToFloat("abc"), db::Error);
    EXPECT_THROW(ui::strToFloat(""), db::Error);
}
