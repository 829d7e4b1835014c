/*
 * Tests the customer listing TfmCustomersRpt. The query opens once in SetUp, and gDetailedReport
 * decides whether an address row follows each customer. The PDF test adds a customer and reopens
 * the query so that customer is included. It also masks dates so the expected lines hold on any
 * day.
 */
#include "reports/RptCustomers.h"

#include "AccountsFixture.h"

#include <QRegularExpression>

namespace {

class RptCustomersTest : public test::AccountsFixture
{
protected:
    void SetUp() override
    {
        AccountsFixture::SetUp();
        r = std::make_unique<TfmCustomersRpt>();
        r->Query1.open();
    }
    std::unique_ptr<TfmCustomersRpt> r;
};

TEST_F(RptCustomersTest, AddressLinesFollowEachCustomerOnlyWhenDetailed)
{
    const QStringList customers = {"detail:C001|Acme Hardware||S1",
        "detail:C002|Baraka Stores||S2", "detail:C003|Coast Traders||S1"};
    // When not detailed, there is exactly one detail row per customer, in code order.
    EXPECT_EQ(rows(r->Report), customers);
    gDetailedReport = true;
    const QStringList address = {"detail:Box 9||Nairobi|"};
    // When detailed, each customer row is followed by its address row. All three fixture customers
    // share the same address.
    EXPECT_EQ(rows(r->Report),
        (QStringList {
            customers[0], address[0], customers[1], address[0], customers[2], address[0]}));
}

TEST_F(RptCustomersTest, DetailedPdfPrintsTheAddressUnderTheName)
{
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    insert("RvClients",
        {{"CUSTNO", "C010"}, {"CUSTNAME", "Delta Ltd"}, {"TELEPHONE", "020 555"},
            {"SALESMAN", "S2"}, {"ADD1", "P.O. Box 77"}, {"ADD2", "Moi Avenue"},
            {"TOWN", "Kisumu"}, {"EMAIL", "delta@example.com"}});
    r->Query1.close();
    r->Query1.open();
    gDetailedReport = true;
    QStringList lines = test::pdfLines(r->Report, pdfPath("customers"));
    // Any dd/mm/yyyy date, such as 31/03/2023, becomes <date>.
    lines.replaceInStrings(QRegularExpression(R"(\d\d/\d\d/\d{4})"), "<date>");
    // Anchors on the added customer's line. The four lines after it must be its two address lines,
    // town and email.
    const qsizetype at = lines.indexOf("C010 Delta Ltd 020 555 S2");
    ASSERT_GE(at, 0) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.mid(at + 1, 4),
        (QStringList {"P.O. Box 77", "Moi Avenue", "Kisumu", "delta@example.com"}));
    EXPECT_FALSE(lines.filter("CUSTOMER LISTING").isEmpty());
    EXPECT_TRUE(lines.contains("As At : <date>"));
    EXPECT_TRUE(lines.contains("Code Name Telephone SalesMan"));
}

} // namespace
