// The A4 documents: what each type prints, read back from the laid-out pages and, through
// pdftotext, from the exported PDF.
#include "pos/PostedSaleFixture.h"

#include "data/DNote.h"
#include "data/Invoice2.h"
#include "data/Routines.h"
#include "platform/db/Error.h"
#include "platform/report/Layout.h"
#include "support/GlobalWindows.h"
#include "support/PdfText.h"
#include "support/StationRow.h"

#include <QRegularExpression>

namespace {

using namespace report;

// Fixture over a posted sale that creates the two A4 forms the tests print from, with helpers that
// read a laid-out report back as text rows or as the text of its exported PDF.
class PrintedDocumentsTest : public test::PostedSaleFixture
{
protected:
    void SetUp() override
    {
        // The base fixture runs first; then both forms are created as the globals
        // PrepareDocumentReport fills in, and gLogoFile names the logo the invoice prints only
        // when that file exists in the shop's data directory.
        PostedSaleFixture::SetUp();
        fmInvoice2 = new TfmInvoice2;
        fmDNote = new TfmDNote;
        gLogoFile = "Logo.jpg";
    }
    void TearDown() override
    {
        test::dropGlobals(fmInvoice2, fmDNote);
        PostedSaleFixture::TearDown();
    }

    // An order or delivery note of RvLocal with two lines, one of them serialised.
    void addLocalDocument(const QString &type, const QString &number, int lineNo,
        const QString &custNo, const QString &vsp = "A")
    {
        // The RvLocal header and both RvOrders lines share type, number, LINENO and VSP; prepare
        // locates on LINENO, so two documents with one number but different LINENO stay apart, as
        // the delivery-note test relies on with 95 and 96.
        add("RvLocal",
            {{"TRANSTYPE", type}, {"TRANSNO", number}, {"LINENO", lineNo}, {"VSP", vsp},
                {"TRANSDATE", QDate(2026, 3, 9)}, {"DNOTENO", "DN-7"}, {"CUSTNO", custNo},
                {"DELIVERTO", "Site Office"}, {"DELIVERCITY", "Thika"},
                {"AUTHORISEDBY", "J. Manager"}, {"LPO_NO", "LPO-9"}, {"TRNSAMOUNT", 500.0},
                {"TRANSVAT", 80.0}, {"TRANSNET", 580.0}, {"TCURRENCY", "LOC"}});
        add("RvOrders",
            {{"TRANSTYPE", type}, {"INV_NO", number}, {"LINENO", lineNo}, {"VSP", vsp},
                {"WHOUSE", "0001"}, {"PROD_CODE", "BREAD"}, {"QUANTITY", 5.0},
                {"UNIT_PRICE", 116.0}, {"VAT", 16.0}});
        // This line's SERIALNO "7001, 7002" is what the delivery note prints in its serial column.
        add("RvOrders",
            {{"TRANSTYPE", type}, {"INV_NO", number}, {"LINENO", lineNo}, {"VSP", vsp},
                {"WHOUSE", "0001"}, {"PROD_CODE", "PHONE-X100-BLK"}, {"QUANTITY", 2.0},
                {"UNIT_PRICE", 1160.0}, {"VAT", 16.0}, {"SERIALNO", "7001, 7002"}});
    }

    // Makes the document current, as its window or the till does, and prepares its form.
    void prepare(const QString &type, int lineNo)
    {
        // Only SOP, POP and DNO are found in taLocal; every other type, INV, CRN and CSL included,
        // is located in taSales.
        const bool local = type == "SOP" || type == "POP" || type == "DNO";
        db::Table &t = local ? dmRivex->taLocal : dmRivex->taSales;
        t.refresh();
        // An ASSERT inside a void helper returns from the helper only: a failed locate skips
        // PrepareDocumentReport, but the calling test carries on.
        ASSERT_TRUE(t.locate("LINENO;TRANSTYPE", {lineNo, type}));
        // PrepareDocumentReport reads the current row of the table just located, so the locate
        // above must come first.
        PrepareDocumentReport(type);
    }

    // Every printed band's texts, "band:text|text", page bands included.
    static QStringList rows(Report &r)
    {
        auto pages = r.layout();
        // finish lays out every page before pagesReady is read; each row then becomes its band
        // name, a colon and its cell texts joined by '|', e.g. "subDetail:BREAD|White Bread Large
        // Sliced Family Loaf 1kg|2.00|100.00|200.00|A".
        pages->finish();
        QStringList out;
        for (int p = 0; p < pages->pagesReady(); ++p)
            for (const Row &row : pages->page(p).rows) {
                QStringList texts;
                for (const Cell &c : row.cells)
                    texts << c.text;
                // Tests split on the first ':' to get the cells back, so a colon inside a cell
                // text stays with the cells.
                out << bandTypeName(row.band) + ':' + texts.join('|');
            }
        return out;
    }
    static int pageCount(Report &r)
    {
        auto pages = r.layout();
        // Finishing the layout here too makes the count cover every page, not just those laid out
        // so far.
        pages->finish();
        return pages->pagesReady();
    }
    static bool hasPdfText() { return test::hasPdfToText(); }
    // The report exported to PDF and read back, its blanks and line breaks run together.
    QString pdfText(Report &r)
    {
        const QString path = tmp.path() + "/document.pdf";
        r.exportTo(path, ExportFormat::Pdf);
        const QString text = test::pdfToText(path);
        // An empty pdftotext result becomes a marker text, so expectAll fails naming each part;
        // simplified() runs whitespace together, which is why expected texts have one blank
        // between columns.
        return text.isEmpty() ? QStringLiteral("<pdftotext failed>") : text.simplified();
    }
    static void expectAll(const QString &text, const QStringList &parts)
    {
        // Each part is a substring check, so "16.00%" matches anywhere in the text; a failure
        // prints the whole text.
        for (const QString &part : parts)
            EXPECT_TRUE(text.contains(part))
                << "missing: " << part.toStdString() << "\nin: " << text.toStdString();
    }
    static void expectNone(const QString &text, const QStringList &parts)
    {
        for (const QString &part : parts)
            EXPECT_FALSE(text.contains(part)) << "present: " << part.toStdString();
    }
    // Expected wording comes from the same AmountInWords routine the form uses, so the tests check
    // where the words print, not how a number is spelt.
    static QString words(double amount) { return AmountInWords("Shillings", "Cents", amount); }
};

TEST_F(PrintedDocumentsTest, CashSalePrintsEveryPartOfItsDocument)
{
    if (!hasPdfText())
        GTEST_SKIP() << "pdftotext is not installed";
    // The last list gives the delivery name and city that must print under Deliver To.
    addStandardSale("CSL", "1042", 77, {}, {{"DELIVERTO", "Jane Doe"}, {"DELIVERCITY", "Nyeri"}});
    prepare("CSL", 77);
    // The totals below add up as the form must: sub total 3,550.00 less discount 300.00 plus VAT
    // 480.00 gives NETT Due 3,730.00.
    const QString text = pdfText(fmInvoice2->QuickRep1);
    expectAll(text,
        {"Test Stores", "P.O. Box 4410", "Moi Avenue", "Phone: 020 555 0100", "Fax : 020 555 0101",
            "Email : sales@teststores.example", "Page # 1", "CASH SALE 1042",
            "CASH SALE DATE : 02/03/2026", "D/NOTE NO. DN-7", "Your L.P.O No. LPO-55",
            "Invoice To", "Customer Code CASH01", "Customer Cash Customer", "Deliver To",
            "Jane Doe", "Nyeri", "CODE DESCRIPTION QUANTITY UNIT PRICE VALUE VAT",
            "BREAD White Bread Large Sliced Family Loaf 1kg 2.00 100.00 200.00 A",
            "MILK Fresh Milk 500ml 3.00 50.00 150.00",
            "PHONE-X100-BLK Smart Phone X100 3.00 1,000.00 3,000.00 A", "5001 To 5003",
            "SUGAR Sugar 2kg 1.00 200.00 200.00 B", "Sub Total 3,550.00", "Discount (300.00)",
            "Stds. Levy 0.00", "VAT 480.00", "NETT Due 3,730.00", "VAT Coding", "16.00%", "8.00%",
            "E: 0.00%", "Amount in Words : (" + words(3730) + ")", "P.I.N. No. : P051234567X",
            "V.A.T Reg. : 0123456A", "Please note that all accounts are due on Demand",
            "Goods once sold are not returnable"});
    // A cash sale prints none of the order, purchase-order or due-date texts.
    expectNone(text,
        {"PLEASE SUPPLY", "This Invoice is Due On", "Authorised by", "Supplier",
            "Please include your Invoice"});
    // The form can be prepared again and gives the same document.
    prepare("CSL", 77);
    // Preparing a second time must rebuild the same document, not add to what the first
    // preparation left.
    EXPECT_EQ(pdfText(fmInvoice2->QuickRep1), text);
}

TEST_F(PrintedDocumentsTest, TitleAndCaptionsFollowTheDocumentType)
{
    addStandardSale("INV", "5001", 80, {{"CUSTNO", "C100"}});
    addStandardSale("CRN", "6001", 81, {{"CUSTNO", "C100"}});
    addStandardSale("CSL", "1042", 77);
    // PAYTYPE 5 with a named customer turns this cash sale into a CREDIT SALE that prints the
    // customer's name.
    addStandardSale("CSL", "1043", 82, {{"PAYTYPE", 5}, {"CUSTNO", "C100"}});
    addLocalDocument("SOP", "7001", 90, "C100");
    addLocalDocument("POP", "8001", 91, "S200");
    // Each case names the type and LINENO to locate, the exact title and date cells of the group
    // header, and texts that must or must not appear as a whole cell anywhere.
    const struct
    {
        const char *type;
        int lineNo;
        QString title, date;
        QStringList present, absent;
    } cases[] = {
        {"INV", 80, "    INVOICE    5001", "INVOICE DATE : ",
            {"D/NOTE NO.", "Your L.P.O No.", "Invoice To", "Customer Code",
                "Please note that all accounts are due on Demand", "P.I.N. No.   :"},
            {"PLEASE SUPPLY THE FOLLOWING GOODS/SERVICES", "Supplier"}},
        {"CRN", 81, " CREDIT NOTE 6001", "CREDIT NOTE DATE : ", {"D/NOTE NO.", "Your L.P.O No."},
            {"PLEASE SUPPLY THE FOLLOWING GOODS/SERVICES"}},
        {"CSL", 77, "  CASH SALE  1042", "CASH SALE DATE : ", {"D/NOTE NO."}, {}},
        {"CSL", 82, "CREDIT SALE  1043", "CREDIT SALE DATE : ", {"Acme Traders Ltd "}, {}},
        {"SOP", 90, "  SALES ORDER  7001", "ORDER DATE : ",
            {"PLEASE SUPPLY THE FOLLOWING GOODS/SERVICES", "Invoice To", "Site Office",
                "Please note that all accounts are due on Demand"},
            {"Your L.P.O No.", "LPO-9", "Supplier"}},
        {"POP", 91, "  PURCHASE ORDER  8001", "ORDER DATE : ",
            {"PLEASE SUPPLY THE FOLLOWING GOODS/SERVICES", "Supplier", "Supplier Code",
                "Mills Supplies Ltd", "Authorised by:____________________________",
                "Signature & Stamp", "Please include your Invoice with every Delivery"},
            {"Invoice To", "Customer Code", "P.I.N. No.   :", "V.A.T Reg. :",
                "Please note that all accounts are due on Demand"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type + std::string(" ") + c.title.toStdString());
        prepare(c.type, c.lineNo);
        const QStringList r = rows(fmInvoice2->QuickRep1);
        // Only the first group header is checked; value(0) gives an empty string when there is
        // none, so the checks fail rather than crash.
        const QString header = r.filter(QRegularExpression("^groupHeader:")).value(0);
        const QStringList cells = header.mid(header.indexOf(':') + 1).split('|');
        EXPECT_TRUE(cells.contains(c.title)) << header.toStdString();
        EXPECT_TRUE(cells.contains(c.date)) << header.toStdString();
        QStringList all;
        // Cells are matched whole, so padding counts: "Acme Traders Ltd " needs its trailing blank
        // and "    INVOICE    5001" its spaces.
        for (const QString &row : r)
            all << row.mid(row.indexOf(':') + 1).split('|');
        for (const QString &p : c.present)
            EXPECT_TRUE(all.contains(p)) << p.toStdString();
        for (const QString &a : c.absent)
            EXPECT_FALSE(all.contains(a)) << a.toStdString();
        // Order lines print from the order table, products joined.
        EXPECT_EQ(r.filter(QRegularExpression("^subDetail:BREAD\\|")).size(), 1);
    }
}

TEST_F(PrintedDocumentsTest, RowsOfTheOlderSeriesBPrintAsDeliveryNotes)
{
    // Series B is set on the sale and its header here and on the item lines below, so the invoice
    // prints as a delivery note.
    addStandardSale("INV", "5001", 80, {{"VSP", "B"}}, {{"VSP", "B"}});
    change("Rvitems", "LINENO", {80}, {{"VSP", "B"}});
    prepare("INV", 80);
    const QStringList r = rows(fmInvoice2->QuickRep1);
    const QString header = r.filter(QRegularExpression("^groupHeader:")).value(0);
    const QStringList cells = header.mid(header.indexOf(':') + 1).split('|');
    EXPECT_TRUE(cells.contains("DELIVERY NOTE  5001")) << header.toStdString();
    EXPECT_TRUE(cells.contains("DELIVERY NOTE DATE : "));
    EXPECT_FALSE(header.contains("D/NOTE NO.")); // caption hidden, the number itself stays
    // Five detail rows: the standard sale's four lines and the serial row "5001 To 5003" beneath
    // the phone.
    EXPECT_EQ(r.filter(QRegularExpression("^subDetail:")).size(), 5);
}

TEST_F(PrintedDocumentsTest, PreprintedStationeryLeavesOutTheCompanyBlock)
{
    addStandardSale();
    addLocalDocument("DNO", "9001", 95, "C100");
    for (bool preprinted : {false, true}) {
        SCOPED_TRACE(preprinted);
        // PREINV is written through taSystemId before each preparation, so the form reads the new
        // setting.
        dmRivex->taSystemId.edit();
        dmRivex->taSystemId.fieldByName(u"PREINV")->setValue(preprinted);
        dmRivex->taSystemId.post();
        prepare("CSL", 77);
        const QStringList r = rows(fmInvoice2->QuickRep1);
        const QString page = r.filter(QRegularExpression("^pageHeader:")).value(0);
        const QString header = r.filter(QRegularExpression("^groupHeader:")).value(0);
        // Without preprinting the company name and phone sit in the page header; with it they
        // leave, and phone, fax and email move into the group header.
        EXPECT_EQ(page.contains("Test Stores"), !preprinted) << page.toStdString();
        EXPECT_EQ(page.contains("Phone:|020 555 0100"), !preprinted);
        // The address lines print in either case: in the block, or alone in italics.
        EXPECT_EQ(page.count("P.O. Box 4410 "), 1);
        EXPECT_EQ(
            header.contains("Phone:|020 555 0100|Fax     : |020 555 0101|Email :|"), preprinted)
            << header.toStdString();

        // The delivery note follows the same rule.
        prepare("DNO", 95);
        // The delivery note is checked in the same pass, under the same PREINV value.
        const QStringList d = rows(fmDNote->QuickRep1);
        EXPECT_EQ(d.filter(QRegularExpression("^pageHeader:")).value(0).contains("Test Stores"),
            !preprinted);
        EXPECT_EQ(d.filter(QRegularExpression("^groupHeader:.*Phone:\\|020 555 0100")).size(),
            preprinted ? 1 : 0);
    }
}

TEST_F(PrintedDocumentsTest, UnitPriceAndValueLeaveOutVatAndRoundToFiveCents)
{
    // With rounding, 11.65 less 16% VAT is 10.0431 and three are 30.129, printed as 30.15 with a
    // unit of 10.05; without it they print 10.04 and 30.13. 2 x 7.33 = 14.66 prints as 14.65.
    const struct
    {
        double quantity, price, vat;
        bool round;
        const char *unit, *value;
    } cases[] = {
        {3, 11.60, 16, true, "10.00", "30.00"}, {3, 11.60, 16, false, "10.00", "30.00"},
        {3, 11.65, 16, true, "10.05", "30.15"}, {3, 11.65, 16, false, "10.04", "30.13"},
        {2, 7.33, 0, true, "7.33", "14.65"}, // no VAT: the price as it is; the value rounds
        {0, 11.60, 16, true, "0.00", "0.00"}, // nothing divides by a quantity of 0
    };
    // A minimal one-line invoice: sale, header and one item, whose quantity, price and VAT each
    // case rewrites.
    add("RvSales",
        {{"TRANSTYPE", "INV"}, {"TRANSNO", "5001"}, {"LINENO", 80}, {"VSP", "A"},
            {"CUSTNO", "C100"}, {"TCURRENCY", "LOC"}});
    add("RvHeader", {{"TRANSTYPE", "INV"}, {"INV_NO", "5001"}, {"LINENO", 80}, {"VSP", "A"}});
    add("Rvitems",
        {{"TRANSTYPE", "INV"}, {"INV_NO", "5001"}, {"LINENO", 80}, {"VSP", "A"},
            {"WHOUSE", "0001"}, {"PROD_CODE", "SUGAR"}});
    for (const auto &c : cases) {
        SCOPED_TRACE(QString("%1 x %2 at %3% %4")
                         .arg(c.quantity)
                         .arg(c.price)
                         .arg(c.vat)
                         .arg(c.round ? "rounded" : "exact")
                         .toStdString());
        change("Rvitems", "LINENO", {80},
            {{"QUANTITY", c.quantity}, {"UNIT_PRICE", c.price}, {"VAT", c.vat}});
        test::setRounding(*dmRivex, c.round);
        prepare("INV", 80);
        const QStringList lines
            = rows(fmInvoice2->QuickRep1).filter(QRegularExpression("^subDetail:"));
        ASSERT_EQ(lines.size(), 1);
        // After splitting on '|', element 0 is "subDetail:SUGAR", then name and quantity, so
        // elements 3 and 4 are unit price and value.
        EXPECT_EQ(lines[0].split('|').mid(3, 2), QStringList({c.unit, c.value}))
            << lines[0].toStdString();
    }
}

TEST_F(PrintedDocumentsTest, EveryLineOfTheDocumentPrintsAndNoOtherDocumentsLine)
{
    addStandardSale("CSL", "1042", 77);
    // The same visible number in another cash-sale series: its lines are not this sale's.
    addStandardSale("CSL", "1042", 78);
    // Renaming the other sale's MILK to OTHER makes any leak of its lines show in the expected
    // list.
    change("Rvitems", "LINENO;PROD_CODE", {78, "MILK"}, {{"PROD_CODE", "OTHER"}});
    // A product row gone: its line still prints, without a name.
    change("Rvitems", "LINENO;PROD_CODE", {77, "SUGAR"}, {{"PROD_CODE", "GONE"}});
    // A non-stock product prints its memo in place of its code and name.
    change("RvStocks", "PROD_CODE", {"MILK"}, {{"PRODUCT", true}});
    change("Rvitems", "LINENO;PROD_CODE", {77, "MILK"}, {{"ITEM_MEMO", "Delivery to site"}});
    prepare("CSL", 77);
    const QStringList lines
        = rows(fmInvoice2->QuickRep1).filter(QRegularExpression("^subDetail:"));
    // The memo line prints twice, in place of code and name and again as its own row; the missing
    // product prints its code with an empty name and an empty VAT code.
    EXPECT_EQ(lines,
        QStringList(
            {"subDetail:BREAD|White Bread Large Sliced Family Loaf 1kg|2.00|100.00|200.00|A",
                "subDetail:Delivery to site|3.00|50.00|150.00|", "subDetail:Delivery to site",
                "subDetail:PHONE-X100-BLK|Smart Phone X100|3.00|1,000.00|3,000.00|A",
                "subDetail:5001 To 5003", "subDetail:GONE||1.00|200.00|200.00|"}));
    // Every line, memo and serial rows included, fits on one page.
    EXPECT_EQ(pageCount(fmInvoice2->QuickRep1), 1);
}

// A till's cash sale names a customer no one may have made, and has no delivery header: it
// prints all the same, with those names empty.
TEST_F(PrintedDocumentsTest, ADocumentWithoutItsCustomerOrDeliveryHeaderStillPrints)
{
    addStandardSale("CSL", "1042", 77, {{"CUSTNO", "GONE"}});
    addStandardSale("CSL", "1043", 78);
    // Moving the header to LINENO 99 leaves sale 78 without its delivery header.
    change("RvHeader", "LINENO", {78}, {{"LINENO", 99}});
    for (int lineNo : {77, 78}) {
        SCOPED_TRACE(lineNo);
        prepare("CSL", lineNo);
        // Query1 still returns exactly one row, so neither a missing customer nor a missing header
        // drops the sale.
        ASSERT_EQ(fmInvoice2->Query1.recordCount(), 1);
        EXPECT_EQ(pageCount(fmInvoice2->QuickRep1), 1);
    }
    // After the loop Query1 holds sale 78: its number, and an empty delivery name from the absent
    // header.
    EXPECT_EQ(fmInvoice2->Query1.fieldByName(u"TransNo")->asString(), "1043");
    EXPECT_EQ(fmInvoice2->Query1.fieldByName(u"DeliverTo")->asString(), "");
    prepare("CSL", 77);
    EXPECT_EQ(fmInvoice2->Query1.fieldByName(u"CustName")->asString(), "");
}

TEST_F(PrintedDocumentsTest, TheLogoPrintsWhenTheDataDirectoryHoldsIt)
{
    addStandardSale();
    addLocalDocument("DNO", "9001", 95, "C100");
    // Counts the image operations on the first page only.
    const auto images = [](Report &r) {
        auto pages = r.layout();
        pages->finish();
        int n = 0;
        for (const PageOp &op : pages->page(0).ops)
            n += op.kind == PageOp::Image;
        return n;
    };
    prepare("CSL", 77);
    EXPECT_EQ(images(fmInvoice2->QuickRep1), 0);
    QImage logo(60, 30, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    // With the tables on a server, the shop's files lie in the working directory.
    const QString files = test::onServer() ? dmRivex->dbRivex.directory() : dataDir;
    ASSERT_TRUE(logo.save(files + "/Logo.jpg", "JPEG"));
    // No preparation between saving the file and laying out again: the logo is looked for when the
    // report is laid out.
    EXPECT_EQ(images(fmInvoice2->QuickRep1), 1);
    prepare("DNO", 95);
    EXPECT_EQ(images(fmDNote->QuickRep1), 0); // the delivery note has no logo
    // With the file removed and the invoice prepared again, the logo is gone once more.
    QFile::remove(files + "/Logo.jpg");
    prepare("CSL", 77);
    EXPECT_EQ(images(fmInvoice2->QuickRep1), 0);
}

TEST_F(PrintedDocumentsTest, AForeignCurrencyTotalCarriesItsSign)
{
    addStandardSale("INV", "5001", 80, {{"TCURRENCY", "USD"}, {"CUSTNO", "C100"}});
    addStandardSale("INV", "5002", 81, {{"TCURRENCY", "LOC"}, {"CUSTNO", "C100"}});
    // Returns the first cell of a group footer row containing "3,730.00"; filter matches
    // substrings, so a prefixed "$3,730.00" is found too.
    const auto net = [this](int lineNo) {
        prepare("INV", lineNo);
        for (const QString &r : rows(fmInvoice2->QuickRep1))
            if (r.startsWith("groupFooter:"))
                return r.split('|').filter("3,730.00").value(0);
        return QString("<none>");
    };
    // The USD invoice carries the dollar sign; the local currency prints the bare amount.
    EXPECT_EQ(net(80), "$3,730.00");
    EXPECT_EQ(net(81), "3,730.00");
}

TEST_F(PrintedDocumentsTest, OtherTypesAreLeftAloneAndMissingFormsAreRefused)
{
    addStandardSale();
    prepare("CSL", 77);
    const QString sql = fmInvoice2->Query1.sql();
    // For any other type, the empty one included, the query keeps its SQL and stays open.
    for (const char *type : {"RCT", "GRN", "JRN", ""}) {
        PrepareDocumentReport(type);
        EXPECT_EQ(fmInvoice2->Query1.sql(), sql);
        EXPECT_TRUE(fmInvoice2->Query1.active());
    }
    // With the invoice form gone, preparing a cash sale throws db::Error instead of printing.
    test::dropGlobal(fmInvoice2);
    EXPECT_THROW(PrepareDocumentReport("CSL"), db::Error);
}

TEST_F(PrintedDocumentsTest, DeliveryNotePrintsItsGoodsSerialsAndSignatures)
{
    if (!hasPdfText())
        GTEST_SKIP() << "pdftotext is not installed";
    addLocalDocument("DNO", "9001", 95, "C100");
    addLocalDocument("DNO", "9001", 96, "C100"); // same number, another note
    // Note 96 shares the number 9001; renaming its BREAD to MILK lets the check for "MILK" below
    // prove only note 95's lines print.
    change("RvOrders", "LINENO;PROD_CODE", {96, "BREAD"}, {{"PROD_CODE", "MILK"}});
    prepare("DNO", 95);
    const QString text = pdfText(fmDNote->QuickRep1);
    expectAll(text,
        {"Test Stores", "P.O. Box 4410", "020 555 0100", "DELIVERY NOTE 9001",
            "PLEASE RECEIVE THE UNDERMENTIONED GOODS IN GOOD ORDER AND CONDITION",
            "Customer Code C100", "Customer Acme Traders Ltd", "P.O. Box 100", "Site Office",
            "D/NOTE DATE : 09/03/2026", "SRN No. : DN-7", "Your L.P.O No. LPO-9",
            "CODE DESCRIPTION QUANTITY SERIAL NO.",
            "BREAD White Bread Large Sliced Family Loaf 1kg 5.00",
            "PHONE-X100-BLK Smart Phone X100 2.00 7001, 7002", "V.A.T Reg. : 0123456A",
            "P.I.N. No. : P051234567X",
            "Any Complaints to the Condition / Quantity / Quality of the Goods must be made on "
            "delivery.",
            "Received By:_________________________________", "Name", "Signature & Stamp",
            "Goods once sold are not returnable", "This Delivery was Authorised by : J. Manager"});
    // The delivery note prints no totals, and its phone number without the "Phone:" caption.
    expectNone(text, {"MILK", "NETT Due", "Phone:"});
}

} // namespace
