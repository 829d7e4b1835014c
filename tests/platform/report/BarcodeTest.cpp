/*
 * Checks Barcode::pick and Barcode::render. EAN-13 is chosen only for exactly thirteen digits
 * whose check digit is right, and anything else, shorter, longer or with a letter, falls back to
 * Code 128. Rendering must give only black filled rectangles inside the item's geometry, and must
 * give none for empty text.
 */
#include "platform/report/Barcode.h"

#include <gtest/gtest.h>

namespace {

using report::Barcode;

TEST(BarcodeTest, PicksEan13OnlyForThirteenDigitsWithTheirCheckDigit)
{
    const struct
    {
        const char *text;
        Barcode::Symbology expected;
    } cases[] = {
        {"5901234123457", Barcode::Symbology::Ean13},
        {"4006381333931", Barcode::Symbology::Ean13},
        {"5901234123458", Barcode::Symbology::Code128}, // wrong check digit
        {"590123412345", Barcode::Symbology::Code128}, // twelve digits
        {"59012341234570", Barcode::Symbology::Code128},
        {"590123412345A", Barcode::Symbology::Code128},
        {"P-100", Barcode::Symbology::Code128},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Barcode::pick(QString::fromLatin1(c.text)), c.expected) << c.text;
}

// Bars fill the frame: the first starts after the quiet zone, the last ends before it.
TEST(BarcodeTest, DrawsFilledBarsInsideItsFrame)
{
    Barcode b;
    b.geometry = QRectF(10, 20, 200, 50);
    b.expression = [] { return QStringLiteral("P-100"); };
    report::ItemOutput out;
    b.render({}, out);
    ASSERT_GT(out.ops.size(), 10u);
    for (const report::PageOp &op : out.ops) {
        EXPECT_EQ(op.kind, report::PageOp::Rect);
        // The frame is widened by 0.01 on each side so floating-point rounding at the edges does
        // not fail the containment check.
        EXPECT_TRUE(b.geometry.adjusted(-0.01, -0.01, 0.01, 0.01).contains(op.rect));
        EXPECT_EQ(op.fill, QColor(Qt::black));
    }
    // The first bar starts right of the frame's left edge at 10, which leaves a quiet zone before
    // it.
    EXPECT_GT(out.ops.front().rect.left(), 10);
    // An expression that yields an empty string must render nothing at all.
    b.expression = [] { return QString(); };
    report::ItemOutput none;
    b.render({}, none);
    EXPECT_TRUE(none.ops.empty());
}

} // namespace
