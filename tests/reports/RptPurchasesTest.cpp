// The purchase advice: what a goods-received note, a return and another purchase document print,
// read back from the laid-out pages and, through pdftotext, from the exported PDF.
#include "pos/PostedSaleFixture.h"

#include "data/Routines.h"
#include "reports/RptPurchases.h"
#include "support/GlobalWindows.h"
#include "support/PdfText.h"
#include "support/ReportRows.h"
#include "support/StationRow.h"

#include <QRegularExpression>

namespace {

using namespace report;
using Caller = TfmRptPurchases::Caller;

class RptPurchasesTest : public test::PostedSaleFixture
{
protected:
    void SetUp() override
    {
        PostedSaleFixture::SetUp();
        fmRptPurchases = new TfmRptPurchases;
        gHidePurchaseHeader = false;
    }
    void TearDown() override
    {
        test::dropGlobal(fmRptPurchases);
        gHidePurchaseHeader = false;
        PostedSaleFixture::TearDown();
    }

    // A purchase document of S200 with a line of 2 x BREAD at 116.00 including 16 % VAT, a
    // serialised phone with its range in the memo and a plain line carrying a memo.
    void addPurchase(
        const QString &type, const QString &number, int lineNo, const QVariantMap &header = {})
    {
        QVariantMap h {{"TRANSTYPE", type}, {"TRANSNO", number}, {"LINENO", lineNo}, {"VSP", "A"},
            {"TRANSDATE", QDate(2026, 3, 9)}, {"DNOTENO", "DN-44"}, {"CUSTNO", "S200"},
            {"TRNSAMOUNT", 2200.0}, {"TRANSVAT", 352.0}, {"TRANSNET", 2552.0},
            {"TCURRENCY", "LOC"}};
        for (auto it = header.cbegin(); it != header.cend(); ++it)
            h[it.key()] = it.value();
        add("RvPurchases", h);
        const struct
        {
            const char *code;
            double quantity, price;
            const char *memo;
        } lines[] = {
            {"BREAD", 2, 116, ""},
            {"PHONE-X100-BLK", 2, 1160, "7001 To : 7002\r"},
            {"MILK", 1, 50, "left at the gate"},
        };
        for (const auto &l : lines)
            add("Rvitems",
                {{"TRANSTYPE", type}, {"INV_NO", number}, {"LINENO", lineNo}, {"VSP", "A"},
                    {"WHOUSE", "0001"}, {"PROD_CODE", l.code}, {"QUANTITY", l.quantity},
                    {"UNIT_PRICE", l.price}, {"VAT", QString(l.code) == "MILK" ? 0.0 : 16.0},
                    {"ITEM_MEMO", l.memo}});
    }

    void prepare(const QString &type, int lineNo, Caller caller = Caller::DocumentEntry)
    {
        db::Table &t = dmRivex->taPurchases;
        t.setFiltered(false);
        t.refresh();
        ASSERT_TRUE(t.locate("LINENO;TRANSTYPE", {lineNo, type}));
        fmRptPurchases->Prepare(type, t, caller);
    }

    static QStringList rows() { return test::bandRows(fmRptPurchases->Report); }
    static QStringList cells(const QStringList &rows)
    {
        QStringList all;
        for (const QString &row : rows)
            all << row.mid(row.indexOf(':') + 1).split('|');
        return all;
    }
    QString pdfText()
    {
        const QString path = tmp.path() + "/advice.pdf";
        fmRptPurchases->Report.exportTo(path, ExportFormat::Pdf);
        const QString text = test::pdfToText(path);
        return text.isEmpty() ? QStringLiteral("<pdftotext failed>") : text.simplified();
    }
};

// A goods-received note exported to PDF: company, title, supplier, the lines at their prices
// without VAT, the serial range of the serialised line only, totals, words and the footer.
TEST_F(RptPurchasesTest, GoodsReceivedNotePrintsEveryPart)
{
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    addPurchase("GRN", "1005", 31);
    prepare("GRN", 31, Caller::StockPurchases);
    const QString text = pdfText();
    for (const QString &part : QStringList {"Test Stores", "P.O. Box 4410", "Phone: 020 555 0100",
             "GRN 1005", "GRN DATE : 09/03/2026", "D/NOTE NO. DN-44", "Our L.P.O No.",
             "Supplier Code S200", "Mills Supplies Ltd", "Enterprise Road", "Thika",
             "CODE DESCRIPTION QUANTITY UNIT PRICE VALUE VAT",
             "BREAD White Bread Large Sliced Family Loaf 1kg 2.00 100.000 200.00 A",
             "PHONE-X100-BLK Smart Phone X100 2.00 1,000.000 2,000.00 A", "7001 To : 7002",
             "MILK Fresh Milk 500ml 1.00 50.000 50.00", "Sub Total 2,200.00", "VAT 352.00",
             "NETT Due 2,552.00",
             "Amount in Words : (" + AmountInWords("Shillings", "Cents", 2552) + ")",
             "Received by:____________________________", "Signature & Stamp",
             "Please include your Invoice with every Delivery",
             "Goods once sold are not returnable"})
        EXPECT_TRUE(text.contains(part))
            << "missing: " << part.toStdString() << "\nin: " << text.toStdString();
    for (const QString &part : QStringList {"left at the gate", "PLEASE", "This Invoice is Due On",
             "Please note that all accounts"})
        EXPECT_FALSE(text.contains(part)) << "present: " << part.toStdString();
}

// The title, the date caption, the request line and the delivery-note and order numbers follow
// the type and the caller.
TEST_F(RptPurchasesTest, CaptionsFollowTypeAndCaller)
{
    addPurchase("GRN", "1005", 31);
    addPurchase("SRN", "R-7", 32);
    addPurchase("POP", "P-9", 33);
    const struct
    {
        const char *type;
        int lineNo;
        Caller caller;
        QString title, date;
        QStringList present, absent;
    } cases[] = {
        {"GRN", 31, Caller::StockPurchases, "    GRN    1005",
            "GRN DATE : ", {"D/NOTE NO.", "DN-44", "Our L.P.O No."},
            {"PLEASE SUPPLY THE FOLLOWING GOODS/SERVICES",
                "PLEASE RECEIVE BACK THE FOLLOWING GOODS"}},
        {"GRN", 31, Caller::DocumentEntry, "    GRN    1005", "GRN DATE : ", {},
            {"D/NOTE NO.", "DN-44", "Our L.P.O No.",
                "PLEASE SUPPLY THE FOLLOWING GOODS/SERVICES"}},
        {"SRN", 32, Caller::DocumentEntry, "    SRN    R-7",
            "SRN DATE : ", {"PLEASE RECEIVE BACK THE FOLLOWING GOODS"}, {"D/NOTE NO."}},
        {"POP", 33, Caller::DocumentEntry, "    POP    P-9",
            "POP DATE : ", {"PLEASE SUPPLY THE FOLLOWING GOODS/SERVICES"}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        prepare(c.type, c.lineNo, c.caller);
        const QStringList all = cells(rows());
        EXPECT_TRUE(all.contains(c.title));
        EXPECT_TRUE(all.contains(c.date));
        for (const QString &p : c.present)
            EXPECT_TRUE(all.contains(p)) << p.toStdString();
        for (const QString &a : c.absent)
            EXPECT_FALSE(all.contains(a)) << a.toStdString();
    }
}

// With the station's 0.05 switch the value goes on the grid (3 x 8.6207 = 25.862 prints 25.85);
// without VAT the unit price is the stored one; a quantity of 0 divides nothing.
TEST_F(RptPurchasesTest, LineValuesWithoutVat)
{
    add("RvPurchases",
        {{"TRANSTYPE", "GRN"}, {"TRANSNO", "1006"}, {"LINENO", 40}, {"VSP", "A"},
            {"CUSTNO", "S200"}, {"TCURRENCY", "LOC"}});
    const struct
    {
        const char *code;
        double quantity, price, vat;
    } lines[] = {{"BREAD", 3, 10, 16}, {"MILK", 4, 2.5, 0}, {"SUGAR", 0, 10, 16}};
    for (const auto &l : lines)
        add("Rvitems",
            {{"TRANSTYPE", "GRN"}, {"INV_NO", "1006"}, {"LINENO", 40}, {"VSP", "A"},
                {"WHOUSE", "0001"}, {"PROD_CODE", l.code}, {"QUANTITY", l.quantity},
                {"UNIT_PRICE", l.price}, {"VAT", l.vat}});
    for (const bool round : {false, true}) {
        SCOPED_TRACE(round);
        test::setRounding(*dmRivex, round);
        prepare("GRN", 40);
        const QStringList lineRows = rows().filter(QRegularExpression("^subDetail:"));
        ASSERT_EQ(lineRows.size(), 3);
        EXPECT_TRUE(lineRows[0].contains(round ? "|8.621|25.85|" : "|8.621|25.86|"))
            << lineRows[0].toStdString();
        EXPECT_TRUE(lineRows[1].contains("|2.500|10.00|")) << lineRows[1].toStdString();
        EXPECT_TRUE(lineRows[2].contains("|0.000|0.00|")) << lineRows[2].toStdString();
    }
}

// "Hide Header" leaves out the supplier block only; pre-printed stationery swaps the company
// block for the address pair; a foreign currency puts its sign before the net; a document
// without its supplier, and a line whose product row is gone, still print.
TEST_F(RptPurchasesTest, HeaderSwitchesAndMissingRows)
{
    addPurchase("GRN", "1005", 31, {{"TCURRENCY", "USD"}});
    addPurchase("GRN", "1007", 34, {{"CUSTNO", "GONE"}});
    add("Rvitems",
        {{"TRANSTYPE", "GRN"}, {"INV_NO", "1007"}, {"LINENO", 34}, {"VSP", "A"},
            {"WHOUSE", "0001"}, {"PROD_CODE", "NO-SUCH"}, {"QUANTITY", 1.0}, {"UNIT_PRICE", 5.0}});

    gHidePurchaseHeader = true;
    prepare("GRN", 31);
    QStringList all = cells(rows());
    EXPECT_FALSE(all.contains("Supplier Code"));
    EXPECT_FALSE(all.contains("Mills Supplies Ltd"));
    EXPECT_TRUE(all.contains("Test Stores"));
    EXPECT_TRUE(all.contains("$2,552.00"));
    gHidePurchaseHeader = false;

    change("RvSystemid", "PREINV", {false}, {{"PREINV", true}});
    dmRivex->taSystemId.refresh();
    prepare("GRN", 34);
    const QStringList r = rows();
    all = cells(r);
    EXPECT_FALSE(all.contains("Test Stores"));
    EXPECT_TRUE(all.contains("P.O. Box 4410 "));
    EXPECT_TRUE(all.contains("    GRN    1007"));
    EXPECT_TRUE(all.contains("Supplier Code"));
    EXPECT_EQ(r.filter(QRegularExpression("^subDetail:BREAD\\|")).size(), 1);
    EXPECT_EQ(r.filter(QRegularExpression("^subDetail:NO-SUCH\\|")).size(), 1);
}

} // namespace
