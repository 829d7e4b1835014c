#include "reports/RptProductLbl.h"

#include "StockFixture.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

// Shelf labels: L1 on the last day of its offer with an EAN-13 barcode, L2 whose offer ended
// yesterday and has no barcode, L3 whose barcode fails the EAN-13 check digit. Each label
// prints the selling price with VAT, as the till charges it.
class RptProductLblTest : public test::StockFixture
{
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        const QDate today = QDate::currentDate();
        product("L1",
            {{"BARCODE", "5901234123457"}, {"UNIT_PRICE", 215.52}, {"UNIT_PRICEINCL", 250.0},
                {"SALE_PRICE", 199.0}, {"SALEFROM", today.addDays(-5)}, {"SALETO", today}});
        product("L2",
            {{"UNIT_PRICE", 68.97}, {"UNIT_PRICEINCL", 80.0}, {"SALE_PRICE", 70.0},
                {"SALEFROM", today.addDays(-5)}, {"SALETO", today.addDays(-1)}});
        product("L3",
            {{"BARCODE", "5901234123458"}, {"UNIT_PRICE", 1293.10}, {"UNIT_PRICEINCL", 1500.0}});
        product("L4", {{"UNIT_PRICE", 7.76}, {"UNIT_PRICEINCL", 9.0}}, "0002");
        r = std::make_unique<TfmProductLblRpt>();
        r->Query1.setParam("mwhouse", "0001");
        r->Query1.open();
    }
    void TearDown() override
    {
        r.reset();
        StockFixture::TearDown();
    }
    // The texts of the page that carry a strike-through.
    static QStringList struckThrough(const report::Page &page)
    {
        QStringList out;
        for (const report::PageOp &op : page.ops)
            if (op.kind == report::PageOp::Text && op.font().strikeOut())
                out << op.text;
        return out;
    }
    std::unique_ptr<TfmProductLblRpt> r;
};

TEST_F(RptProductLblTest, AnOfferShowsOnItsLastDayAndNotTheDayAfter)
{
    EXPECT_EQ(bandRows(r->Report, "detail"),
        QStringList({"Kshs.|250.00/=|199.00/=|Item L1", "L2|Kshs.|80.00/=|Item L2",
            "Kshs.|1,500.00/=|Item L3"}));
    auto pages = r->Report.layout();
    pages->finish();
    ASSERT_EQ(pages->pagesReady(), 1);
    EXPECT_EQ(struckThrough(pages->page(0)), QStringList {"250.00/="});
}

// The page as an image, read by a real barcode reader: EAN-13 where the text is a valid EAN,
// Code 128 otherwise, the product code where there is no barcode.
TEST_F(RptProductLblTest, TheBarcodesReadBack)
{
    const QString zbarimg = QStandardPaths::findExecutable("zbarimg");
    if (zbarimg.isEmpty())
        GTEST_SKIP() << "zbarimg is not installed";
    auto pages = r->Report.layout();
    pages->finish();
    const QString png = tmp.path() + "/labels.png";
    ASSERT_TRUE(report::renderPage(pages->page(0), 200).save(png));
    QProcess p;
    p.start(zbarimg, {"-q", png});
    ASSERT_TRUE(p.waitForFinished(60000));
    QStringList decoded
        = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    decoded.sort();
    EXPECT_EQ(
        decoded, QStringList({"CODE-128:5901234123458", "CODE-128:L2", "EAN-13:5901234123457"}));
}

} // namespace
