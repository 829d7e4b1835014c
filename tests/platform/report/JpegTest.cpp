/*
 * Checks JPEG pictures in reports. A solid-colour image, saved as a JPEG in colour and in grey,
 * must decode back to its size and fill its picture frame with that colour when drawn stretched,
 * with white around the frame. A broken or missing file must give a null image, clear any picture
 * the item already held, and leave the page with no drawing step.
 */
#include "ReportFixture.h"

#include "platform/report/Jpeg.h"

namespace {

using namespace report;

class ReportJpegTest : public test::ReportFixture
{
};

TEST_F(ReportJpegTest, LogoIsDecodedAndDrawnInItsFrame)
{
    struct Case
    {
        QImage::Format format;
        QColor colour;
    };
    const std::vector<Case> cases {
        {QImage::Format_RGB32, QColor(220, 20, 20)},
        {QImage::Format_Grayscale8, QColor(60, 60, 60)},
    };
    for (const Case &c : cases) {
        QImage source(40, 20, c.format);
        source.fill(c.colour);
        const QString path = tmp.path() + "/Logo.jpg";
        // Quality 95 keeps JPEG loss small. The colour checks below still allow 8 levels per
        // channel.
        ASSERT_TRUE(source.save(path, "JPEG", 95));
        const QImage decoded = loadJpeg(path);
        ASSERT_EQ(decoded.size(), QSize(40, 20));

        Report r;
        r.page.margins = QMarginsF();
        Band &head = r.band(BandType::Detail);
        head.height = 60;
        Picture &logo = head.addPicture({100, 10, 80, 40}); // stretched into its frame
        ASSERT_TRUE(logo.loadJpeg(path));
        auto pages = r.layout();
        pages->finish();
        const QImage page = renderPage(pages->page(0), 72);
        // The frame spans x 100 to 180 and y 10 to 50 at 72 dpi. (140, 30) is its middle, and
        // (175, 45) near its bottom right corner must be the very same colour, since a flat image
        // stretches flat.
        const QColor inside = page.pixelColor(140, 30);
        EXPECT_NEAR(inside.red(), c.colour.red(), 8);
        EXPECT_NEAR(inside.green(), c.colour.green(), 8);
        EXPECT_NEAR(inside.blue(), c.colour.blue(), 8);
        EXPECT_EQ(page.pixelColor(175, 45).rgb(), page.pixelColor(140, 30).rgb());
        EXPECT_EQ(page.pixelColor(95, 30), QColor(Qt::white)); // left of the frame
        EXPECT_EQ(page.pixelColor(140, 55), QColor(Qt::white)); // below it
    }
}

TEST_F(ReportJpegTest, MissingOrBrokenFileLeavesTheFrameEmpty)
{
    const QString broken = tmp.path() + "/broken.jpg";
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A few bytes that are no valid picture. sizeof minus one leaves out the terminating NUL.
    static const char header[] = "\xFF\xD8\xFF\xE0 not really a picture";
    f.write(header, sizeof header - 1);
    f.close();
    for (const QString &path : {broken, tmp.path() + "/missing.jpg"}) {
        EXPECT_TRUE(loadJpeg(path).isNull());
        Report r;
        Picture &logo = r.band(BandType::Detail).addPicture({0, 0, 80, 40});
        // A picture already in the item must be cleared when a later load fails, not kept.
        logo.image = QImage(2, 2, QImage::Format_RGB32); // a picture of an earlier print
        EXPECT_FALSE(logo.loadJpeg(path));
        EXPECT_TRUE(logo.image.isNull());
        auto pages = r.layout();
        pages->finish();
        EXPECT_TRUE(pages->page(0).ops.empty());
    }
}

} // namespace
