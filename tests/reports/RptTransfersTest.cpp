// The printed stock document note: what each type prints, which lines it lists, and the entry
// its callers use to preview or print a saved document.
#include "StockFixture.h"

#include "reports/ReportCommand.h"
#include "reports/RptTransfers.h"
#include "support/GlobalWindows.h"
#include "support/ReportRows.h"

namespace {

using namespace report;

class RptTransfersTest : public test::StockFixture
{
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        fmRptTransfers = new TfmRptTransfers;
        // transfer57 writes E01 as its header's customer number.
        insert("RvEmployees", {{"CODE", "E01"}, {"EMPLOYEE", "John Receiver"}});
        product("BREAD", {{"PROD_NAME", "White Bread"}});
        product("MILK", {{"PROD_NAME", "Fresh Milk"}}, "0002"); // no row in "0001"
        // DELIVERY is flagged PRODUCT, which makes its line print the memo in place of code and
        // name.
        product("DELIVERY", {{"PROD_NAME", "Delivery"}, {"PRODUCT", true}});
    }
    void TearDown() override
    {
        test::dropGlobal(fmRptTransfers);
        StockFixture::TearDown();
    }

    // table defaults to RvLocal, and GRN headers go to RvPurchases instead; every header carries
    // delivery note SRN-4, which the transfer test looks for in the printed text.
    static void header(const QString &type, const QString &number, int lineNo,
        const QString &custNo, const QString &table = "RvLocal")
    {
        insert(table,
            {{"TRANSTYPE", type}, {"TRANSNO", number}, {"LINENO", lineNo},
                {"TRANSDATE", QDate(2026, 3, 9)}, {"DNOTENO", "SRN-4"}, {"CUSTNO", custNo}});
    }
    // quantity keeps its sign, negative for stock leaving a warehouse; memo defaults to empty.
    static void line(const QString &type, const QString &number, int lineNo, const QString &code,
        double quantity, const QString &warehouse, const QString &memo = {})
    {
        insert("Rvitems",
            {{"TRANSTYPE", type}, {"INV_NO", number}, {"LINENO", lineNo}, {"PROD_CODE", code},
                {"QUANTITY", quantity}, {"WHOUSE", warehouse}, {"ITEM_MEMO", memo}});
    }
    // Transfer 57 of bread and milk from "0001" to "0002": each line out and in.
    static void transfer57()
    {
        header("TRN", "57", 3, "E01");
        line("TRN", "57", 3, "BREAD", -5, "0001");
        line("TRN", "57", 3, "BREAD", 5, "0002");
        line("TRN", "57", 3, "MILK", -2, "0001", "100 To : 101");
        line("TRN", "57", 3, "MILK", 2, "0002", "100 To : 101");
    }
    // Exports to PDF and returns the pdftotext output with its whitespace collapsed, so expected
    // parts are found across line breaks; an empty result becomes a marker string so that a failed
    // check shows the cause.
    QString pdfText(Report &r)
    {
        const QString path = pdfPath("note");
        r.exportTo(path, ExportFormat::Pdf);
        const QString text = test::pdfToText(path);
        return text.isEmpty() ? QStringLiteral("<pdftotext failed>") : text.simplified();
    }
    // Keeps only the rows that start with the band name and a colon, joined by newlines, so a
    // single contains call checks the whole band.
    static QString bandText(Report &r, const QString &band)
    {
        return test::bandRows(r).filter(QRegularExpression('^' + band + ':')).join('\n');
    }
};

TEST_F(RptTransfersTest, TransferListsItsOutgoingLinesAsPositiveQuantities)
{
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    transfer57();
    // A line of another document under the same visible number is not this transfer's.
    line("TRN", "57", 9, "BREAD", -40, "0001");
    TfmRptTransfers &note = *fmRptTransfers;
    // These are the same from, to and receiver captions that PrintStockNote takes as arguments.
    note.QRLabel1->caption = "Branch Store";
    note.QRLabel3->caption = "Main Store";
    note.QRLabel4->caption = "John Receiver";
    note.Prepare("TRN", "57");
    // Of transfer 57's four lines, only the two leaving 0001 (-5 and -2) are listed, and they
    // print as 5.00 and 2.00.
    EXPECT_EQ(bandRows(note.Report, "subDetail").size(), 2);
    const QString text = pdfText(note.Report);
    for (const char *part : {"TRANSFER NOTE 57", "Items Listed : 2", "TRANSFER DATE", "From",
             "Branch Store", "Main Store", "John Receiver", "White Bread", "BREAD", "MILK", "5.00",
             "2.00", "100 To : 101", "SRN-4"})
        EXPECT_TRUE(text.contains(part)) << part << "\nin: " << text.toStdString();
    for (const char *absent : {"-5.00", "-2.00", "40.00"})
        EXPECT_FALSE(text.contains(absent)) << absent;
}

// Issues and advices carry the employee "0000", which need not exist; a goods received note's
// header is a purchase header.
TEST_F(RptTransfersTest, EachTypeHasItsTitleAndSides)
{
    header("ISS", "58", 4, "0000");
    line("ISS", "58", 4, "BREAD", -3, "0001");
    header("GRA", "59", 5, "0000");
    line("GRA", "59", 5, "BREAD", 3, "0001");
    header("GRN", "60", 6, "S200", "RvPurchases");
    line("GRN", "60", 6, "BREAD", 7, "0001");
    transfer57();
    // Each case gives the expected title, date label and side label, whether the to-box caption
    // shows in the group header, and the quantity on the first listed line.
    const struct
    {
        const char *type, *number, *title, *date, *side;
        bool toBox;
        const char *quantity;
    } cases[] = {
        {"TRN", "57", "  TRANSFER NOTE  57  ", "TRANSFER DATE ", "From", true, "5.00"},
        {"ISS", "58", "  ISSUE NOTE  58  ", "ISSUE DATE ", "To", false, "3.00"},
        {"GRA", "59", "  GOODS RECEIVED ADVICE  59  ", "GRA DATE ", "IN", false, "3.00"},
        {"GRN", "60", "  GOODS RECEIVED NOTE  60  ", "GRN DATE ", "IN", false, "7.00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        // The caption is set again before each Prepare, so every case starts from the same
        // caption.
        fmRptTransfers->QRLabel3->caption = "Main Store";
        fmRptTransfers->Prepare(c.type, c.number);
        const QString group = bandText(fmRptTransfers->Report, "groupHeader");
        EXPECT_TRUE(group.contains(c.title)) << group.toStdString();
        EXPECT_TRUE(group.contains(c.date));
        EXPECT_TRUE(group.contains('|' + QString(c.side) + '|'));
        EXPECT_EQ(group.contains("Main Store"), c.toBox);
        const QStringList lines = bandRows(fmRptTransfers->Report, "subDetail");
        // The bool comparison adds one for TRN, whose two outgoing lines are listed; every other
        // type lists its single line.
        ASSERT_EQ(lines.size(), 1 + (QString(c.type) == "TRN"));
        EXPECT_TRUE(lines.front().contains(c.quantity)) << lines.front().toStdString();
    }
}

// A line whose product has no stock row in its warehouse prints its code; a product that
// ignores stock levels prints its memo in place of code and name.
TEST_F(RptTransfersTest, LinesPrintWithoutTheirStockRow)
{
    header("ISS", "61", 7, "0000");
    line("ISS", "61", 7, "MILK", -1, "0001");
    line("ISS", "61", 7, "DELIVERY", -1, "0001", "Van hire");
    fmRptTransfers->Prepare("ISS", "61");
    const QStringList lines = bandRows(fmRptTransfers->Report, "subDetail");
    ASSERT_EQ(lines.size(), 2);
    // MILK has a stock row only in 0002, and this line is in 0001.
    EXPECT_TRUE(lines[0].startsWith("MILK|")) << lines[0].toStdString();
    EXPECT_FALSE(lines[1].contains("DELIVERY")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains("Van hire"));
    // The count includes both lines, even though neither prints a stock name.
    EXPECT_TRUE(bandText(fmRptTransfers->Report, "pageFooter").contains("Items Listed : 2"));
}

TEST_F(RptTransfersTest, PreprintedStationeryMovesTheCompanyContacts)
{
    transfer57();
    // Both settings run on the same window, so the second Prepare has to lay out the headers again
    // and cannot keep the first layout.
    for (const bool pre : {false, true}) {
        SCOPED_TRACE(pre);
        // The system record is edited and posted before each Prepare, which picks up the new
        // telephone and PREINV values.
        dmRivex->taSystemId.edit();
        dmRivex->taSystemId.fieldByName(u"TELEPHONE")->setValue("020 555 0100");
        dmRivex->taSystemId.fieldByName(u"PREINV")->setValue(pre);
        dmRivex->taSystemId.post();
        fmRptTransfers->Prepare("TRN", "57");
        Report &r = fmRptTransfers->Report;
        // With PREINV off, the company name and telephone print in the page header; with it on,
        // the telephone moves to the group header and the name leaves the page header.
        EXPECT_EQ(bandText(r, "pageHeader").contains("Test Stores"), !pre);
        EXPECT_EQ(bandText(r, "pageHeader").contains("020 555 0100"), !pre);
        EXPECT_EQ(bandText(r, "groupHeader").contains("020 555 0100"), pre);
    }
}

// The logo is a plain file of the data directory; a name that climbs out of it reads nothing.
TEST_F(RptTransfersTest, TheLogoComesFromTheDataDirectoryOnly)
{
    transfer57();
    QImage logo(60, 30, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    // With the tables on a server, the shop's files lie in the working directory.
    const QString files = test::onServer() ? dmRivex->dbRivex.directory() : dataDir;
    ASSERT_TRUE(logo.save(files + "/Logo.jpg", "JPEG"));
    // Outside.jpg lies one level above the files directory, so it can be reached only through a
    // name with ../.
    ASSERT_TRUE(logo.save(files + "/../Outside.jpg", "JPEG"));
    // Only the existing file inside the directory draws an image; a missing file, a climbing path
    // and an empty name draw none.
    const struct
    {
        const char *file;
        int images;
    } cases[] = {{"Logo.jpg", 1}, {"Missing.jpg", 0}, {"../Outside.jpg", 0}, {"", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        gLogoFile = c.file;
        fmRptTransfers->Prepare("TRN", "57");
        // finish is called before page 0's operations are read, and the images among them are
        // counted by their kind.
        auto pages = fmRptTransfers->Report.layout();
        pages->finish();
        int n = 0;
        for (const PageOp &op : pages->page(0).ops)
            n += op.kind == PageOp::Image;
        EXPECT_EQ(n, c.images);
    }
    // gLogoFile is a global, so it is cleared here to keep later tests from seeing the last case's
    // name.
    gLogoFile.clear();
}

TEST_F(RptTransfersTest, PrintStockNotePreviewsPrintsOrSaysNothingWasFound)
{
    transfer57();
    // PrintReport is a replaceable global; it is saved here and restored at the end, and in
    // between it records each report instead of printing it.
    const auto saved = PrintReport;
    std::vector<Report *> printed;
    PrintReport = [&printed](Report &r) { printed.push_back(&r); };

    // The scripted dialogs answer the next modal with OK, so a call without the print flag shows
    // the preview as exactly one modal dialog.
    dialogs->answerModal(ui::mrOk);
    EXPECT_TRUE(PrintStockNote("TRN", "57", "Branch Store", "Main Store", "John Receiver"));
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown().back().kind, ui::ScriptedDialogs::Kind::Modal);
    EXPECT_EQ(fmRptTransfers->QRLabel4->caption, "John Receiver");

    // The trailing true sends the note to PrintReport instead of a preview.
    EXPECT_TRUE(PrintStockNote("TRN", "57", "Branch Store", "Main Store", "", true));
    EXPECT_EQ(printed, std::vector<Report *> {&fmRptTransfers->Report});

    // Another type's number, or one not on file, shows no empty note.
    for (const char *type : {"ISS", "TRN"}) {
        // ISS 57 is not on file even though TRN 57 is, and TRN 99 does not exist at all; both
        // return false and show the not-found message.
        const QString number = QString(type) == "ISS" ? "57" : "99";
        EXPECT_FALSE(PrintStockNote(type, number, "", "", "", true));
        EXPECT_EQ(dialogs->lastMessage(),
            QString("Document %1 No. %2 was not found !!").arg(type, number));
    }
    // Only the one print request above reached PrintReport; the not-found cases print nothing.
    EXPECT_EQ(printed.size(), 1u);
    PrintReport = saved;
}

} // namespace
