#include "reports/RptInvAudit.h"

#include "SalesFixture.h"
#include "support/GlobalWindows.h"

namespace {

class RptInvAuditTest : public test::SalesFixture
{
protected:
    void SetUp() override
    {
        SalesFixture::SetUp();
        gDetailedReport = false;
        fmInvAudit = new TfmInvAudit;
        r = fmInvAudit;
        r->SalesPersonGroups = false; // as the office's reports print
        setPeriod(r->Query1);
        r->Query1.setParam("mType", "INV");
        r->Query1.setParam("mType2", "INV");
        r->Query1.setParam("mcurrency", "LOC");
        r->Query1.open();
    }
    void TearDown() override
    {
        test::dropGlobal(fmInvAudit);
        SalesFixture::TearDown();
    }
    // The rows of one page of a run.
    QStringList pageRows(int page)
    {
        auto pages = r->Report.layout();
        pages->finish();
        QStringList out;
        if (page >= pages->pagesReady())
            return out;
        for (const report::Row &row : pages->page(page).rows)
            if (row.band == report::BandType::Summary)
                out << "summary";
        return out;
    }
    TfmInvAudit *r = nullptr;
};

TEST_F(RptInvAuditTest, SummaryListsDocumentsAndTheGrandTotals)
{
    const QStringList expected
        = {"detail:101|Acme Hardware|200.00|0.00|32.00|0.00|232.00|04/03/2026",
            "detail:102|Acme Hardware|150.00|0.00|0.00|0.00|150.00|04/03/2026",
            // A customer without a row: the document still prints and counts.
            "detail:103||60.00|0.00|9.60|0.00|69.60|04/03/2026",
            "summary:410.00|0.00|41.60|0.00|451.60"};
    EXPECT_EQ(rows(r->Report), expected) << rows(r->Report).join('\n').toStdString();
}

TEST_F(RptInvAuditTest, DetailedWithSalesPersonsGroupsLinesAndPutsTheSummaryOnANewPage)
{
    gDetailedReport = true;
    r->SalesPersonGroups = true;
    const QStringList all = rows(r->Report);
    const char *expected[] = {"groupHeader:Sales Person :|0001|Counter Sales",
        "subDetail:P1|Soda 500ml|2.00|116.00|0|16",
        // A described item prints its memo in place of the name, and the memo under it.
        "subDetail:P3|Gift hamper, red ribbon|1.00|58.00|0|16",
        "groupFooter:Total : |350.00|0.00|32.00|0.00|382.00",
        // A department without a row: an empty name.
        "groupHeader:Sales Person :|0002|"};
    for (const char *e : expected)
        EXPECT_EQ(all.count(e), 1) << e << "\n" << all.join('\n').toStdString();
    // Only INV 101's own line: the cash sale of the same number keeps its Bread Loaf.
    EXPECT_EQ(all.filter("|Bread Loaf|").size(), 1) << all.join('\n').toStdString();
    EXPECT_EQ(pageRows(0), QStringList());
    EXPECT_EQ(pageRows(1), QStringList({"summary"}));
    // A later run without the grouping keeps its summary on the same page.
    r->SalesPersonGroups = false;
    EXPECT_EQ(pageRows(0), QStringList({"summary"}));
}

TEST_F(RptInvAuditTest, NothingPrintsWithoutDocuments)
{
    r->Query1.close();
    r->Query1.setParam("mType", "CRN");
    r->Query1.setParam("mType2", "CRN");
    r->Query1.open();
    EXPECT_EQ(pageCount(r->Report), 0);
}

TEST_F(RptInvAuditTest, PrintsAsTheGoldenText)
{
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    gDetailedReport = true;
    test::expectGoldenLines(
        test::pdfLines(r->Report, pdfPath("invaudit")), "reports", "invoice-audit.txt");
}

} // namespace
