/*
 * Tests the `textout` helpers that produce till printouts: fixed-width number and text formatting,
 * printer control strings, and header lines built from the company and station rows. It also
 * covers reading the printer type, and how `TextTarget` and `TextWriter` write lines ending in CR
 * LF either to a file in the working directory or to a port through the shared `gPortFile` stream,
 * which is open only while a writer holds it.
 */
#include "data/TextWriter.h"

#include "CashFixture.h"

#include "platform/db/Error.h"

namespace {

using namespace textout;

TEST(TextWriterFormatTest, FixedWidthPiecesAsTheFormatsSay)
{
    struct Case
    {
        QString got, expected;
    };
    // Each case pairs the helper's result with its expected text; `padded` never cuts but `column`
    // does.
    const Case cases[] = {
        {padded("Till", 6), "Till  "}, // "%-6s"
        {padded("Nairobi Branch", 4), "Nairobi Branch"}, // never cut
        {padded("", 3), "   "},
        {column("Bread Loaf White Sliced 800g", 20), "Bread Loaf White Sli"}, // "%-20.20s"
        {column("Cash", 13), "Cash         "},
        {fixed(2, 6, 2), "  2.00"}, // "%6.2f"
        {fixed(2.5, 6, 0), "     3"}, // "%6.0f": halves away from zero
        {fixed(-1.5, 6, 0), "    -2"},
        {fixed(1234567.5, 6, 2), "1234567.50"}, // wider than the field: never cut
        {grouped(1234.5, 12, 2), "    1,234.50"}, // "%12.2n"
        {grouped(-1234.5, 11, 2), "  -1,234.50"},
        {grouped(0, 12, 2), "        0.00"},
        {grouped(1.005, 12, 2), "        1.01"},
        {grouped(12345678901.0, 12, 2), "12,345,678,901.00"},
        {money(1234567.891), "1,234,567.89"},
        {money(0.5), "0.50"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, c.expected);
}

TEST(TextWriterFormatTest, ControlSequences)
{
    // The length is passed because the sequence holds a NUL byte, which the plain literal would
    // end at.
    EXPECT_EQ(normalStyle().toLatin1(), QByteArray("\x1b\x21\x00", 3));
    EXPECT_EQ(doubleHeight("AB").toLatin1(),
        QByteArray("\x1d\x21\x02"
                   "AB\x1d\x21\x00",
            8));
    EXPECT_EQ(codes({0x1b, 0x40}).toLatin1(), "\x1b\x40");
    // `feedLines(n)` gives n copies of one sequence, and zero or a negative count gives none.
    EXPECT_EQ(feedLines(3), QStringList(3, QString::fromLatin1("\x1b\x0d")));
    EXPECT_TRUE(feedLines(0).isEmpty());
    EXPECT_TRUE(feedLines(-2).isEmpty());
}

class TextWriterTest : public test::CashFixture
{
};

TEST_F(TextWriterTest, CompanyHeaderWithAndWithoutStation)
{
    const QString dh = QString::fromLatin1("\x1d\x21\x02");
    const QString dhEnd = QString::fromLatin1("\x1d\x21\x00", 3);
    // A global address line, cleared at the end so later tests do not print it.
    gCompanyAddress3 = " Third ";
    const QStringList expected {normalStyle(), dh + "Test Stores Ltd" + dhEnd, "P.O. Box 100",
        "Nairobi", " Third ", "Tel.: 020 555 100", "Fax : 020 555 101",
        "Email : info@teststores.example", dh + "Front Counter" + dhEnd,
        QString::fromLatin1("\x1b\x0f") + "Tel. : 0722 000 111"};
    // With `true` the header starts with the normal-style sequence; with `false` it starts at the
    // company name.
    EXPECT_EQ(companyHeader(true), expected);
    EXPECT_EQ(companyHeader(false), expected.mid(1));
    setStation({{"SYS_NAME", ""}});
    // An empty station name drops both the station's name line and its phone line, leaving the
    // seven company lines.
    EXPECT_EQ(companyHeader(false), expected.mid(1, 7));
    gCompanyAddress3.clear();
}

TEST_F(TextWriterTest, BranchAndPinLines)
{
    // The branch code is padded to the width given: "01" plus 13 blanks for 15, and plus 2 for 4.
    EXPECT_EQ(branchLine(15), "Branch  : 01             Till No.: 02");
    EXPECT_EQ(branchLine(4), "Branch  : 01  Till No.: 02");
    EXPECT_EQ(pinVatLine(), "PIN No. : P051234567X  VAT No.: 0123456V");
    test::setCompanyValues(*dmRivex, {{"VATNO", "V1"}});
    // The VAT number is padded to 8 columns: "V1" plus 6 blanks.
    EXPECT_EQ(pinVatLine(), "PIN No. : P051234567X  VAT No.: V1      ");
}

TEST_F(TextWriterTest, PrinterTypeIsTheFirstDigitOfThePrinterSetting)
{
    // Only the first character is read, so "1 Epson" gives 1.
    const std::pair<const char *, int> types[] = {{"0", 0}, {"1 Epson", 1}, {"9", 9}};
    for (const auto &[setting, type] : types) {
        setStation({{"PRNTYPE", setting}});
        EXPECT_EQ(receiptPrinterType(), type) << setting;
    }
    // An empty setting, a letter first, or a leading blank all throw the integer conversion error.
    for (const char *setting : {"", "E1", " 1"}) {
        setStation({{"PRNTYPE", setting}});
        try {
            receiptPrinterType();
            ADD_FAILURE() << setting;
        } catch (const db::Error &e) {
            EXPECT_TRUE(e.message().contains("is not a valid integer value")) << e.what();
        }
    }
}

TEST_F(TextWriterTest, ReceiptPrinterTargetFollowsThePrinterType)
{
    setStation({{"PRNTYPE", "0"}, {"PRNPORT", "LPT2"}});
    // Type 0 writes to the named file; type 2 goes to the port named by PRNPORT instead.
    TextTarget t = TextTarget::receiptPrinter("Drop5.txt");
    EXPECT_FALSE(t.isPort());
    EXPECT_EQ(t.name(), "Drop5.txt");
    setStation({{"PRNTYPE", "2"}});
    t = TextTarget::receiptPrinter("Drop5.txt");
    EXPECT_TRUE(t.isPort());
    EXPECT_EQ(t.name(), "LPT2");
}

TEST_F(TextWriterTest, AFileIsWrittenInTheWorkingDirectoryLineByLine)
{
    // A blank line is kept, and é is written as the single Latin-1 byte 0xE9.
    const QStringList lines {"one", "", QString::fromLatin1("\x1b\x21\x00", 3) + "caf\u00e9"};
    WriteTextLines(TextTarget::file("PayIn_Out3.txt"), lines);
    EXPECT_EQ(workFile("PayIn_Out3.txt"),
        QByteArray("one\r\n\r\n\x1b\x21\x00"
                   "caf\xe9\r\n",
            16));
    // Written anew: an existing file is replaced, not appended to.
    WriteTextLines(TextTarget::file("PayIn_Out3.txt"), {"two"});
    EXPECT_EQ(workFile("PayIn_Out3.txt"), "two\r\n");
}

TEST_F(TextWriterTest, AFileNameNeverReachesOutsideTheWorkingDirectory)
{
    // Empty, dot names, parent paths, absolute paths and subfolders are all refused; only a bare
    // file name is accepted.
    for (const char *name : {"", ".", "..", "../SHIFT1.txt", "/tmp/SHIFT1.txt", "sub/x.txt"})
        EXPECT_THROW(TextTarget::file(name), db::Error) << name;
    EXPECT_NO_THROW(TextTarget::file("SHIFT1.txt"));
}

TEST_F(TextWriterTest, APortIsWrittenThroughThePortStreamWhileOpen)
{
    {
        // The port name is upper-cased, and `gPortFile` is set only while the writer has it open.
        TextWriter w(TextTarget::port("lpt1"));
        ASSERT_TRUE(gPortFile);
        EXPECT_EQ(gPortFile->name(), "LPT1");
        w.writeLines({"A", "B"});
        w.close();
        EXPECT_FALSE(gPortFile);
    }
    // Here the port is a plain file, and each opening replaces what was in it.
    EXPECT_EQ(fileBytes(portFile("LPT1")), "A\r\nB\r\n");
    {
        TextWriter w(TextTarget::port("LPT1"));
        w.writeLine("C");
        // Not closed: leaving releases the port all the same.
    }
    EXPECT_FALSE(gPortFile);
    EXPECT_EQ(fileBytes(portFile("LPT1")), "C\r\n");
}

TEST_F(TextWriterTest, APortNotConfiguredOrAFileNotCreatedIsAnError)
{
    // LPT9 has no port file, so opening throws and leaves `gPortFile` unset.
    EXPECT_THROW(WriteTextLines(TextTarget::port("LPT9"), {"x"}), db::Error);
    EXPECT_FALSE(gPortFile);
    // A folder at the file's path makes the open fail, which is reported as an error.
    QDir().mkpath(tmp.path() + "/station/Drop1.txt"); // a folder where the file should go
    EXPECT_THROW(WriteTextLines(TextTarget::file("Drop1.txt"), {"x"}), db::Error);
}

} // namespace
