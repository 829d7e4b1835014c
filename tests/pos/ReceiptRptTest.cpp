// The receipt report form: what it lays out for a cash sale, band by band.
#include "PostedSaleFixture.h"

#include "platform/report/Layout.h"
#include "pos/ReceiptRpt.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

using namespace report;

// Each test gets a fresh receipt form over the posted-sale data. The station row and the system
// row are given known values: the branch, till name, till phone and two messages. These reappear
// in the second header row, the branch cell and the last two summary rows of the first test.
class ReceiptRptTest : public test::PostedSaleFixture
{
protected:
    void SetUp() override
    {
        PostedSaleFixture::SetUp();
        form = std::make_unique<TfmReceiptRpt>();
        // The station row is the table's first record. The edit/post pair stores the values before
        // Prepare reads them.
        dmRivex->taLastno.first();
        dmRivex->taLastno.edit();
        dmRivex->taLastno.fieldByName(u"BRANCH")->setValue("01");
        dmRivex->taLastno.fieldByName(u"SYS_NAME")->setValue("Moi Avenue Till");
        dmRivex->taLastno.fieldByName(u"SYS_TEL")->setValue("0722 000111");
        dmRivex->taLastno.post();
        dmRivex->taSystemId.edit();
        // MSG1 and MSG3 are set and MSG2 is not, so exactly two message rows follow the attendant
        // row.
        dmRivex->taSystemId.fieldByName(u"MSG1")->setValue("Thank you");
        dmRivex->taSystemId.fieldByName(u"MSG3")->setValue("Karibu");
        dmRivex->taSystemId.post();
    }
    void TearDown() override
    {
        form.reset();
        PostedSaleFixture::TearDown();
    }

    // Every printed band's texts, "band:text|text".
    QStringList rows(const QString &number)
    {
        // Prepare selects the sale by its number. Layout alone may leave pages pending, so finish
        // runs first and pagesReady then counts every page.
        form->Prepare(number);
        auto pages = form->QuickRep1.layout();
        pages->finish();
        QStringList out;
        for (int p = 0; p < pages->pagesReady(); ++p)
            for (const Row &row : pages->page(p).rows) {
                QStringList texts;
                // Empty cells keep their place in the joined text. For example, milk has no VAT
                // code and lays out as "Fresh Milk 500ml||MILK|3.00|50.00|150.00".
                for (const Cell &c : row.cells)
                    texts << c.text;
                out << bandTypeName(row.band) + ':' + texts.join('|');
            }
        return out;
    }

    std::unique_ptr<TfmReceiptRpt> form;
};

// The VAT table adds up as follows. Code A gives 2,900.00 + 464.00 = 3,364.00 and code B gives
// 200.00 + 16.00 = 216.00. The totals row is 3,250.00 + 480.00 = 3,730.00, and the change is
// 4,000.00 - 3,730.00 = 270.00.
TEST_F(ReceiptRptTest, CashSaleLaysOutItsReceipt)
{
    // Sale line number 77 has cashier MARY and deliver-to "Jane Doe", which prints as "Sold To :
    // Jane Doe".
    addStandardSale("CSL", "1042", 77, {{"CASHIER", "MARY"}}, {{"DELIVERTO", "Jane Doe"}});
    // Shift 5 belongs to MARY. It supplies "S#|5", and the attendant printed is the cashier, not
    // gUserName.
    change("RvShifts", "Shiftno", {5}, {{"Cashier", "MARY"}});
    gUserName = "Clerk One"; // logged in; the receipt names the sale's own cashier
    EXPECT_EQ(rows("1042"),
        QStringList({
            "pageHeader:P.O. Box 4410 | Moi Avenue|Tel. : 020 555 0100|Fax : 020 555 0101|"
            "Email : sales@teststores.example",
            "pageHeader:Moi Avenue Till|Tel. : 0722 000111",
            "pageHeader:Cash Sale No. : |1042|Sold To : Jane Doe",
            "pageHeader:Date : |02/03/2026|Time : |14:05:09|Branch : |01|Till No. : |02|"
            "PIN No. : |P051234567X|VAT No. : |0123456A|Item|Qty|Price|Total",
            "detail:White Bread Large Sliced Family Loaf 1kg|A|BREAD|2.00|116.00|200.00",
            "detail:Fresh Milk 500ml||MILK|3.00|50.00|150.00",
            "detail:Smart Phone X100|A|PHONE-X100-BLK|3.00|1,160.00|3,000.00",
            "detail:Srn: 5001 To 5003",
            "detail:Sugar 2kg|B|SUGAR|1.00|216.00|200.00",
            "summary:Total Amount Due :|3,730.00|Amount Tendered :|4,000.00|Change :|270.00",
            "summary:Code|Gross|Vat|Total",
            "summary:A - 16%|2,900.00|464.00|3,364.00",
            "summary:B - 8%|200.00|16.00|216.00",
            "summary:E-|150.00|0.00|150.00",
            "summary:3,250.00|480.00|3,730.00",
            "summary:Attendant : Mary Cashier|Paid by : Cash|S#|5",
            "summary:Thank you",
            "summary:Karibu",
        }));
    // A second run starts its sums afresh.
    EXPECT_TRUE(rows("1042").contains("summary:A - 16%|2,900.00|464.00|3,364.00"));
}

TEST_F(ReceiptRptTest, NumberBandAndPaymentFollowThePayType)
{
    // The payment row carries the card name for transaction 1042, which the pay-type-3 case
    // prints.
    add("RvPayDetails", {{"TRANSNO", "1042"}, {"CARD", "VISA"}});
    addStandardSale();
    // A filter a lookup window left on the customers changes nothing on the receipt.
    dmRivex->taClients.setFilter(db::Filter::eq("CUSTNO", "CASH01"));
    // With the filter on, only CASH01 is visible, yet case 5 still finds C100. The form's customer
    // lookup must therefore ignore this filter.
    dmRivex->taClients.setFiltered(true);
    const struct
    {
        int payType;
        const char *custNo;
        QStringList number;
        QString paidBy;
    } cases[] = {
        {1, "CASH01", {"Cash Sale No. : |1042"}, "Paid by : Cash"},
        {2, "CASH01", {"Cash Sale No. : |1042"}, "Paid by : Cheque - 000123"},
        {3, "CASH01", {"Cash Sale No. : |1042"}, "Paid by : Visa Card - No. : 000123"},
        {4, "CASH01", {"Cash Sale No. : |1042"}, "Paid by : Voucher - 000123"},
        {5, "C100",
            {"Credit Sale No. : |1042|Account Code : C100|        Name : Acme Traders Ltd |"
             "     Address : P.O. Box 100|             : Industrial Area Nairobi"},
            "Paid by : Account - Acme Traders Ltd "},
        // A customer that cannot be found prints empty values, never another row's.
        {5, "NONE",
            {"Credit Sale No. : |1042|Account Code : |        Name : |     Address : |"
             "             :  "},
            "Paid by : Account - "},
    };
    // Every case rewrites the same sale row's pay type, customer and cheque number, then lays the
    // receipt out again.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.payType);
        change("RvSales", "TRANSNO", {"1042"},
            {{"PAYTYPE", c.payType}, {"CUSTNO", c.custNo}, {"CHEQUENO", "000123"}});
        const QStringList r = rows("1042");
        // value(0) gives an empty string when no row matches, so a missing band fails the
        // comparison instead of indexing out of range.
        EXPECT_EQ(r.filter("Sale No. : ").value(0), "pageHeader:" + c.number.join('|'));
        EXPECT_EQ(
            r.filter("Paid by").value(0), "summary:Attendant : Clerk One|" + c.paidBy + "|S#|5");
    }
}

TEST_F(ReceiptRptTest, ASaleWithoutLinesPrintsItsHeadingAndNoVat)
{
    // No sale numbered 404 exists. The heading still prints with an empty number, and every total
    // prints as 0.00.
    const QStringList r = rows("404");
    EXPECT_TRUE(r.contains("pageHeader:Cash Sale No. : |"));
    EXPECT_TRUE(
        r.contains("summary:Total Amount Due :|0.00|Amount Tendered :|0.00|Change :|0.00"));
    EXPECT_TRUE(r.filter("detail:").isEmpty());
    EXPECT_TRUE(r.filter("Code|Gross").isEmpty());
    // The pattern matches the VAT code rows, such as "A - 16%" and "E-".
    EXPECT_TRUE(r.filter(QRegularExpression("^summary:[A-E] ?-")).isEmpty());
}

TEST_F(ReceiptRptTest, ExemptRowPrintsEvenWithoutVatAndTheLogoWhenItExists)
{
    addStandardSale();
    // Zeroing the VAT on every line of 1042 drops the VAT heading row, but the exempt row still
    // prints.
    change("Rvitems", "INV_NO", {"1042"}, {{"AMOUNTVAT", 0.0}});
    QStringList r = rows("1042");
    EXPECT_TRUE(r.filter("Code|Gross").isEmpty());
    EXPECT_EQ(r.filter(QRegularExpression("^summary:[A-E] ?-")),
        QStringList({"summary:E-|150.00|0.00|150.00"}));

    QImage logo(80, 30, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    // With the tables on a server, the shop's files lie in the working directory.
    const QString files = test::onServer() ? dmRivex->dbRivex.directory() : dataDir;
    ASSERT_TRUE(logo.save(files + "/Logo.jpg", "JPEG"));
    gLogoFile = "Logo.jpg";
    form->Prepare("1042");
    auto pages = form->QuickRep1.layout();
    pages->finish();
    ASSERT_EQ(pages->pagesReady(), 1);
    // Only the page's drawing operations show the logo, so the test counts the image operations on
    // the single page.
    int images = 0;
    for (const PageOp &op : pages->page(0).ops)
        images += op.kind == PageOp::Image;
    EXPECT_EQ(images, 1);
    EXPECT_NEAR(pages->page(0).size.width(), px(288), 0.01);
}

// A number shared by two series of cash sales: the internal line number picks the sale, and
// each of its lines prints once.
TEST_F(ReceiptRptTest, TheLineNumberPicksOneOfTwoSalesOfOneNumber)
{
    // Both sales share number 1042 and differ only in line number.
    addStandardSale("CSL", "1042", 77);
    addStandardSale("CSL", "1042", 78, {{"TRANSNET", 99.0}});
    for (int lineNo : {77, 78}) {
        SCOPED_TRACE(lineNo);
        form->Prepare("1042", lineNo);
        // The standard sale has four lines. A count of 4, with every LINENO equal to the one asked
        // for, shows the other sale's lines were not mixed in.
        EXPECT_EQ(form->Query1.recordCount(), 4);
        for (form->Query1.first(); !form->Query1.eof(); form->Query1.next())
            EXPECT_EQ(form->Query1.fieldByName(u"LINENO")->asInteger(), lineNo);
    }
}

} // namespace
