// The till's receipts: each layout's byte stream against its golden file, the text targets
// (a port, a text file), the raw spooler layouts through a CUPS server of the test's own (see
// tests/platform/devices/CupsTestServer.h), the dispatch after a sale, and failures told to the
// cashier without a paper cut. Set VENDRA_UPDATE_GOLDEN=1 to rewrite the golden files.
#include "PostedSaleFixture.h"
#include "TillSaleFixture.h"

#include "data/Invoice2.h"
#include "platform/db/Error.h"
#include "platform/devices/CupsTestServer.h"
#include "platform/report/Preview.h"
#include "pos/PostSale.h"
#include "pos/ReceiptPrinting.h"
#include "pos/VendraMain.h"

#include <QFileInfo>
#include <QRegularExpression>

#include "support/CashSaleNumber.h"
#include "support/Fixtures.h"
#include "support/GlobalWindows.h"
#include "support/StationRow.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using test::CupsTestServer;

// The stream every port print is expected to end with. The file-layout test chops it off its
// golden, and the spooler tests expect it alone on LPT1 after a raw job.
const QByteArray partialCut("\x1b\x6d\r\n");

// Both expectGolden and golden resolve names here. A rewrite run under VENDRA_UPDATE_GOLDEN
// therefore also changes what the plain golden comparisons in later tests read.
QString goldenPath(const QString &name)
{
    return test::fixturePath("receipts/" + name);
}

// Bytes as readable text: control bytes as <hex>, one printed line per line.
QString readable(const QByteArray &bytes)
{
    // Each byte in 0x20..0x7e is kept and every other byte becomes two lowercase hex digits in
    // angle brackets. For example, 0x1b 0x21 0x0a gives "<1b>!<0a>" followed by a real line break,
    // so a failed comparison shows the stream one printed line per line.
    QString out;
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7f)
            out += QChar(c);
        else
            out += QStringLiteral("<%1>").arg(c, 2, 16, QLatin1Char('0'));
        // The newline byte is shown both as "<0a>" and as a break, so the hex form keeps the exact
        // bytes while the diff stays readable.
        if (c == '\n')
            out += '\n';
    }
    return out;
}

// Compares an actual stream with its golden file, or rewrites that file when the update switch is
// set.
void expectGolden(const QString &name, const QByteArray &actual)
{
    QFile f(goldenPath(name));
    // qEnvironmentVariableIntValue yields 0 when the variable is unset or not a number, so only a
    // value of exactly 1 rewrites. A rewriting run returns before comparing and always passes.
    if (qEnvironmentVariableIntValue("VENDRA_UPDATE_GOLDEN") == 1) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            << f.fileName().toStdString();
        f.write(actual);
        return;
    }
    // A missing golden fails here rather than comparing against nothing.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly))
        << "missing golden file " << f.fileName().toStdString();
    const QByteArray expected = f.readAll();
    // The readable comparison comes first so a failure prints a legible diff. The raw comparison
    // after it also catches streams that render alike, such as the literal text "<1b>" against the
    // byte it spells.
    EXPECT_EQ(readable(actual).toStdString(), readable(expected).toStdString())
        << name.toStdString();
    EXPECT_EQ(actual, expected) << name.toStdString();
}

// Builds byte runs from ints, one char per value, so sequences holding 0x00 can be written.
// Concatenating a string literal would stop at the first zero byte.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out += char(v);
    return out;
}

// An amount line of the 40-column layouts: the caption right-aligned in 26, the amount in 13.
QString amount40(const QString &caption, const QString &amount)
{
    // 26 + 1 + 13 gives the 40 columns. For example, " Amount Tendered : " is 19 characters and
    // gains 7 spaces on the left, and "4,000.00" gains 5. rightJustified does not truncate here,
    // so a longer caption widens the line rather than cutting it.
    return caption.rightJustified(26) + ' ' + amount.rightJustified(13);
}

// Read-only counterpart of expectGolden. It returns "<missing>" instead of an empty array, so a
// missing golden cannot equal an empty stream that was expected.
QByteArray golden(const QString &name)
{
    QFile f(goldenPath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A port whose device is a named pipe the test reads: every byte any routine writes to the
// port, through every opening, stays readable in order until taken.
class PipePort
{
public:
    // The test itself holds the FIFO open for read and write without blocking, so on Linux the
    // routine's own opens of the port find a reader and do not block. The bytes each opening
    // writes also stay buffered after the routine closes its descriptor.
    explicit PipePort(const QString &path)
    {
        ::mkfifo(path.toLocal8Bit().constData(), 0600);
        m_fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK);
    }
    ~PipePort()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool valid() const { return m_fd >= 0; }
    // Drains whatever is buffered. Because the test's descriptor is also a writer, an empty pipe
    // makes the non-blocking read fail rather than report end of file, and the loop returns what
    // it has collected without waiting.
    QByteArray take()
    {
        QByteArray out;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                return out;
            out.append(buffer, n);
        }
    }

private:
    // Stays -1 when open fails; valid() reports that, and the destructor closes only a real
    // descriptor.
    int m_fd = -1;
};

class ReceiptPrintingTest : public test::PostedSaleFixture
{
protected:
    void SetUp() override
    {
        PostedSaleFixture::SetUp();
        // The ports folder holds the LPT1 pipe and the COM1 text file. COM2 deliberately points
        // into a folder that is never made.
        const QString ports = tmp.path() + "/ports";
        QDir().mkpath(ports);
        lpt1 = std::make_unique<PipePort>(ports + "/LPT1");
        ASSERT_TRUE(lpt1->valid());
        // Appending adds a [Ports] section to the client settings the base fixture wrote. LPT1 is
        // the pipe, COM2 cannot be opened, and COM4 is /dev/full, which opens but fails every
        // write. COM9 is left out so a port that is not configured can be tested.
        QFile ini(tmp.path() + "/config/vendra/client.ini");
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write(QStringLiteral("\n[Ports]\nLPT1=%1/LPT1\nCOM1=%1/COM1.txt\n"
                                 "COM2=%1/no-such-folder/COM2\nCOM4=/dev/full\n")
                      .arg(ports)
                      .toUtf8());
        ini.close();
        // Station defaults for every test in this fixture. Later setStation calls change only the
        // fields they name, so settings made in one loop pass carry into the next.
        setStation({{"PRNTYPE", "1 Port"}, {"PRNPORT", "LPT1"}, {"PRNSIZE", 40}, {"DRAWCODE", "1"},
            {"SYS_NAME", "Moi Avenue Till"}, {"SYS_TEL", "0722 000111 "}, {"STACK", 2}});
        // A blank MSG2 and a padded MSG3 go into every composed footer, so the golden streams
        // record how such messages print.
        test::setCompanyValues(*dmRivex,
            {{"MSG1", "Thank you for shopping with us"}, {"MSG2", "   "},
                {"MSG3", "  Karibu Tena  "},
                {"MSG4", "Prices include VAT where applicable. E&OE"}});
        // The standard sale; later expectations depend on it. It has four item rows, BREAD, MILK
        // and PHONE-X100-BLK among them, VAT codes A, B and E, and a total due of 3,730.00.
        addStandardSale("CSL", "1042", 77, {{"SALESPERSON", "S01"}}, {{"DELIVERTO", "Jane Doe"}});
    }
    void TearDown() override
    {
        // Closes the pipe descriptor before the base fixture's teardown runs.
        lpt1.reset();
        PostedSaleFixture::TearDown();
    }

    // Edits the first row of taLastno, the station row the receipt routines read. Each key must
    // name an existing field, because fieldByName's result is used without a check.
    void setStation(const QVariantMap &values)
    {
        db::Table &s = dmRivex->taLastno;
        s.first();
        s.edit();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            s.fieldByName(it.key())->setValue(it.value());
        s.post();
    }

    // Where the file layouts write a sale's receipt when the printer is not on a port.
    QString workingFile(const QString &name) const { return tmp.path() + "/station/" + name; }
    QByteArray fileBytes(const QString &path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    // ComposeReceipt without a sale composes from the sale query, so the query must be opened
    // first. The number and type let other sales, such as 9999 or a credit note, be composed the
    // same way.
    QStringList compose(
        ReceiptLayout layout, const QString &number = "1042", const QString &type = "CSL")
    {
        openSale(number, type);
        return ComposeReceipt(layout).lines;
    }

    std::unique_ptr<PipePort> lpt1;
};

// ---- Text layouts -------------------------------------------------------------------------

TEST_F(ReceiptPrintingTest, TextLayoutsWriteTheirStreamToThePortFollowedByTheCut)
{
    // Each text layout is paired with its golden port stream.
    const struct
    {
        bool (*print)();
        const char *golden;
    } cases[] = {
        {PrintTextReceipt40, "text40.prn"},
        {PrintTextReceipt30, "text30.prn"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.golden);
        openSale();
        // A successful print also closes the sale query and leaves no port file open.
        EXPECT_TRUE(c.print());
        EXPECT_FALSE(dmQuery->QSales.active());
        EXPECT_FALSE(gPortFile);
        // take drains the pipe, so the next case starts from an empty stream.
        const QByteArray stream = lpt1->take();
        // Both layouts close with one of two fixed endings and then the cut, whatever the golden
        // holds.
        EXPECT_TRUE(stream.endsWith("\x1b\x21\r\n" + partialCut)
            || stream.endsWith("\x1b\x4a\x0f\r\n" + partialCut));
        expectGolden(c.golden, stream);
    }
    // Printing to a port writes no sales file as well.
    EXPECT_FALSE(QFile::exists(workingFile(ReceiptFileName("CSL", "1042"))));
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('\n').toStdString();
}

TEST_F(ReceiptPrintingTest, TextLayoutsGoToTheSalesFileWhenThePrinterIsNotOnAPort)
{
    // With a file printer, the text layouts write the same stream to the station's sales file.
    setStation({{"PRNTYPE", "0 File"}});
    const struct
    {
        bool (*print)();
        const char *golden;
    } cases[] = {
        {PrintTextReceipt40, "text40.prn"},
        {PrintTextReceipt30, "text30.prn"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.golden);
        QFile old(workingFile(ReceiptFileName("CSL", "1042")));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // The file is longer than any receipt, so an append or a partial overwrite would leave
        // bytes that the whole-file comparison below would show.
        old.write(QByteArray(5000, 'x')); // an earlier file of the same sale is replaced
        old.close();
        openSale();
        EXPECT_TRUE(c.print());
        QByteArray expected = golden(c.golden);
        // The file must equal the port golden without its final cut, so the two targets share one
        // golden per layout.
        expected.chop(partialCut.size()); // no cut without a printer port
        EXPECT_EQ(readable(fileBytes(workingFile(ReceiptFileName("CSL", "1042")))).toStdString(),
            readable(expected).toStdString());
        // Nothing reaches LPT1, not even the cut.
        EXPECT_EQ(lpt1->take(), QByteArray());
    }
    EXPECT_TRUE(dialogs->messages().isEmpty());
}

// ---- What the layouts compose -------------------------------------------------------------

TEST_F(ReceiptPrintingTest, EachPayTypeHeadsPaysAndSignsAsItShould)
{
    // The VISA payment detail is what turns pay type 3 into "Paid by : Visa Card", and A77 is its
    // authority number.
    add("RvPayDetails", {{"TRANSNO", "1042"}, {"CARD", "VISA"}, {"DRAWER", "A77"}});
    // A filter a lookup window left on the customers changes nothing on the receipt.
    dmRivex->taClients.setFilter(db::Filter::eq("CUSTNO", "CASH01"));
    dmRivex->taClients.setFiltered(true);
    // The account block: blank lines around a name line and a signature line. Only pay type 5
    // prints it.
    const QStringList account {"", "Name :___________________________________", "",
        "Signature :______________________________"};
    // The standard sale's total due is 3,730.00, so 4,000.00 tendered gives 270.00 change.
    const QString tendered = amount40(" Amount Tendered : ", "4,000.00");
    const QString changeLine = amount40("   Change : ", "270.00");
    const struct
    {
        int payType;
        const char *custNo;
        QStringList present;
        QStringList absent;
    } cases[] = {
        {1, "CASH01", {"Cash Sale No. : 1042", tendered, changeLine, "Paid by : Cash"}, account},
        {2, "CASH01", {"Cash Sale No. : 1042", "Paid by : Cheque - 000123"},
            QStringList {tendered, changeLine} + account},
        {3, "CASH01",
            {tendered, "Card No : 4111222233334444", "Authority No : A77", "Paid by : Visa Card"},
            QStringList {changeLine} + account},
        {4, "CASH01", {tendered, "Paid by : Voucher - 000123"},
            QStringList {changeLine} + account},
        {5, "C100",
            QStringList {"Invoice No. : 1042", "Account Code : C100",
                "        Name : Acme Traders Ltd", "     Address : P.O. Box 100",
                "             : Industrial Area Nairobi",
                "Charged To : Account - Acme Traders Ltd"}
                + account,
            {tendered, changeLine, "Cash Sale No. : 1042", "Sold To : Jane Doe"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.payType);
        // Each pass rewrites all five fields of the same sale. The cheque number is stored padded,
        // and the expected "- 000123" lines show it printed trimmed.
        change("RvSales", "TRANSNO", {"1042"},
            {{"PAYTYPE", c.payType}, {"CUSTNO", c.custNo}, {"CHEQUENO", " 000123 "},
                {"CARDNO", "4111222233334444"}, {"DRAWER", "A77"}});
        const QStringList lines = compose(ReceiptLayout::Text40);
        for (const QString &l : c.present)
            EXPECT_TRUE(lines.contains(l)) << l.toStdString();
        for (const QString &l : c.absent) {
            // Blank entries are skipped because the receipt has blank lines of its own, so
            // contains("") would fail every case.
            if (l.isEmpty())
                continue;
            EXPECT_FALSE(lines.contains(l)) << l.toStdString();
        }
        // The payment lines come right before the shift line, card and account lines first.
        const qsizetype shift = lines.indexOf("S#02  5         ");
        ASSERT_GT(shift, 0);
        // For pay types 1 to 4 the last expected entry is the "Paid by" line, which must sit
        // directly above the shift line. For type 5 the last entry is the signature line, so the
        // line above the shift must be the "Charged To" line.
        EXPECT_EQ(lines[shift - 1],
            c.present.back().startsWith("Paid")
                ? c.present.back()
                : QString("Charged To : Account - Acme Traders Ltd"));
    }
}

TEST_F(ReceiptPrintingTest, HeadingsFollowTheDocumentAndTheReceiptMode)
{
    addStandardSale("CRN", "1042", 78);
    // sizeof minus one drops the literal's terminating zero. Passing the length to fromLatin1
    // keeps the zero byte that ends the banner, which a plain C-string conversion would stop at.
    static const char bannerBytes[] = "\x1d\x21\x02* * R E P R I N T * *\x1d\x21\x00";
    const QString banner = QString::fromLatin1(bannerBytes, sizeof bannerBytes - 1);
    const struct
    {
        const char *type;
        int mode;
        bool banner;
        const char *heading;
    } cases[] = {
        {"CSL", 0, false, "Cash Sale No. : 1042"},
        {"CSL", 1, true, "Cash Sale No. : 1042"},
        {"CSL", 2, false, "Cash Sale No. : 1042"},
        {"CRN", 1, true, "Credit Note No. : 1042"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(c.type).arg(c.mode).toStdString());
        // Only receipt mode 1 prints the reprint banner; modes 0 and 2 compose the plain heading.
        gReceiptMode = c.mode;
        for (ReceiptLayout layout : {ReceiptLayout::Spooler40, ReceiptLayout::Text30}) {
            const QStringList lines = compose(layout, "1042", c.type);
            // The banner must be a whole line of its own, control bytes included.
            EXPECT_EQ(lines.contains(banner), c.banner);
            const qsizetype heading = lines.indexOf(c.heading);
            ASSERT_GT(heading, 0);
            // Reprint banner, then the heading, right after the station block.
            EXPECT_EQ(lines[heading - 1].contains("R E P R I N T"), c.banner);
        }
    }
}

TEST_F(ReceiptPrintingTest, VatAnalysisCountsCodesAndLeavesOutASaleWithoutVat)
{
    // Takes the nine lines from the rule above the header: rule, header, rule, three code rows,
    // rule, total, rule. It returns an empty list when the header is absent.
    const auto vatBlock = [](const QStringList &lines) {
        const qsizetype from = lines.indexOf("Code        Gross       Vat        Total");
        return from < 0 ? QStringList() : lines.mid(from - 1, 9);
    };
    // The standard sale: A and B with VAT, exempt milk under E, a total row.
    EXPECT_EQ(vatBlock(compose(ReceiptLayout::Text40)),
        QStringList({QString(40, '-'), "Code        Gross       Vat        Total",
            QString(40, '-'), "A-16%    2,900.00    464.00     3,364.00",
            "B-8.0      200.00     16.00       216.00", "E-0.0      150.00      0.00       150.00",
            QString(40, '-'), "Total    3,250.00    480.00     3,730.00", QString(40, '-')}));

    // Without any VAT there is no analysis at all, not even the exempt row; an unknown code
    // counts nowhere.
    change("Rvitems", "INV_NO", {"1042"}, {{"AMOUNTVAT", 0.0}});
    change("RvStocks", "PROD_CODE", {"SUGAR"}, {{"VAT_CODE", "X"}});
    QStringList lines = compose(ReceiptLayout::Text40);
    EXPECT_EQ(vatBlock(lines), QStringList());
    // Not even the exempt row survives elsewhere on the receipt.
    EXPECT_FALSE(lines.filter("E-0.0").size());

    // Rates in the label: A without decimals, B to E with two, the label cut to five.
    change("Rvitems", "PROD_CODE", {"MILK"}, {{"AMOUNTVAT", 1.0}});
    const struct
    {
        double rate;
        const char *label;
    } rates[] = {{16, "E-16."}, {7.5, "E-7.5"}, {0, "E-0.0"}, {100, "E-100"}};
    for (const auto &r : rates) {
        dmRivex->taSystemId.edit();
        dmRivex->taSystemId.fieldByName(u"VATE")->setValue(r.rate);
        dmRivex->taSystemId.post();
        // The 30-column spooler layout prints the E row as label, gross 150.00 and VAT 1.00.
        lines = compose(ReceiptLayout::Spooler30);
        EXPECT_EQ(lines.filter(QRegularExpression("^E-")).value(0),
            QString(r.label) + "      150.00         1.00")
            << r.label;
    }
    // A is labelled without decimals, so a rate of 7.5 must show as "A-8%".
    dmRivex->taSystemId.edit();
    dmRivex->taSystemId.fieldByName(u"VATA")->setValue(7.5);
    dmRivex->taSystemId.post();
    // Moving BREAD to code A with VAT on it makes sure an A row exists to carry that label.
    change("RvStocks", "PROD_CODE", {"BREAD"}, {{"VAT_CODE", "A"}});
    change("Rvitems", "PROD_CODE", {"BREAD"}, {{"AMOUNTVAT", 32.0}});
    lines = compose(ReceiptLayout::Text40);
    EXPECT_TRUE(lines.filter(QRegularExpression("^A-8%  ")).size())
        << lines.join('\n').toStdString();
}

TEST_F(ReceiptPrintingTest, ItemLinesCutNamesAndCodesAndShowSerialNumbers)
{
    // A serialised product added for the serial-number lines.
    add("RvStocks",
        {{"PROD_CODE", "SIM"}, {"WHOUSE", "0001"}, {"PROD_NAME", "Sim Card"}, {"VAT_CODE", "A"},
            {"Serialised", true}});
    // From-serial and to-serial are both 88, so the serial line shows a single number instead of
    // "From To".
    add("Rvitems",
        {{"TRANSTYPE", "CSL"}, {"INV_NO", "1042"}, {"LINENO", 77}, {"WHOUSE", "0001"},
            {"PROD_CODE", "SIM"}, {"QUANTITY", 1.0}, {"SERIALNO", 88.0}, {"TOSERIALNO", 88.0},
            {"AMOUNTINCL", 100.0}});
    // A second SIM row with quantity 0 and no serial numbers.
    add("Rvitems",
        {{"TRANSTYPE", "CSL"}, {"INV_NO", "1042"}, {"LINENO", 77}, {"WHOUSE", "0001"},
            {"PROD_CODE", "SIM"}, {"QUANTITY", 0.0}, {"AMOUNTINCL", 0.0}});
    const QStringList wide = compose(ReceiptLayout::Text40);
    // The 36-character name fits whole in 40 columns, padded so the VAT code A ends the line.
    EXPECT_TRUE(wide.contains("White Bread Large Sliced Family Loaf   A"));
    // The code is padded to 14 columns, then the quantity, price and amount: 2 × 116.00 = 232.00.
    EXPECT_TRUE(wide.contains("BREAD" + QString(9, ' ') + "2.00     116.00     232.00"));
    // PHONE-X100-BLK shows as its first ten characters: 3 × 1,044.00 = 3,132.00.
    EXPECT_TRUE(wide.contains("PHONE-X100    3.00   1,044.00   3,132.00"));
    EXPECT_TRUE(wide.contains("Srn: 5001 To 5003"));
    EXPECT_TRUE(wide.contains("Srn: 88"));
    // A serialised line without a number has no serial line; quantity 0 shows a price of 0.
    EXPECT_EQ(wide.filter("Srn:").size(), 2);
    // The quantity-0 row prints zeros for quantity, price and amount.
    EXPECT_TRUE(wide.contains("SIM" + QString(11, ' ') + "0.00       0.00       0.00"));

    const QStringList narrow = compose(ReceiptLayout::Spooler30);
    // The narrow name line is 32 wide: the name cut to 30, a space, then the VAT code.
    EXPECT_TRUE(narrow.contains("White Bread Large Sliced Famil A"));
    // Milk has no VAT code, so its line is the name padded to 32.
    EXPECT_TRUE(narrow.contains(QString("Fresh Milk 500ml").leftJustified(32))); // no VAT code
    // The 30-column spooler layout prices the line from its price and discount.
    EXPECT_TRUE(narrow.contains("PHONE-X100     3.00   3,132.00"));
    // Changing only the stored amount shows which layout reads which value. Spooler30 still shows
    // 3 × 1,044.00, and Text30 shows the stored 3,000.00.
    change("Rvitems", "PROD_CODE", {"PHONE-X100-BLK"}, {{"AMOUNTINCL", 3000.0}});
    EXPECT_TRUE(compose(ReceiptLayout::Spooler30).contains("PHONE-X100     3.00   3,132.00"));
    EXPECT_TRUE(compose(ReceiptLayout::Text30).contains("PHONE-X100     3.00   3,000.00"));
}

TEST_F(ReceiptPrintingTest, FooterFeedAndShiftLinesFollowTheStationAndTheSale)
{
    // MSG1 is one character wider than any layout, and MSG2 is empty. The footer below has three
    // lines, so the empty message prints none.
    test::setCompanyValues(*dmRivex,
        {{"MSG1", QString(41, 'M')}, // W + 1: one blank before it
            {"MSG2", ""}, {"MSG3", "Hi"}, {"MSG4", QString(50, 'L')}});
    // Branch and till are taken from the current station: till 07 is printed while the shift line
    // keeps the sale's own S#02.
    setStation({{"BRANCH", "09"}});
    test::setTill(*dmRivex, "07"); // another station reprinting the sale of till 02
    gUserName = "Mary Cashier";
    const struct
    {
        int feed;
        ReceiptLayout layout;
        QStringList tail;
    } cases[] = {
        {0, ReceiptLayout::Spooler40, {"\x1b@", "\x1b!"}},
        {3, ReceiptLayout::Spooler40, {"\x1b\r", "\x1b\r", "\x1b\r", "\x1b@", "\x1b!"}},
        {-1, ReceiptLayout::Spooler30, {"\x1b@", "\x1b!", "\x1bJ\x0f"}},
        {1, ReceiptLayout::Text30, {"\x1b\r", "\x1b@", "\x1b@", "\x1b!", "\x1bJ\x0f"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.feed);
        setStation({{"STACK", c.feed}});
        const QStringList lines = compose(c.layout);
        // The last lines of the receipt must equal the expected tail exactly.
        EXPECT_EQ(lines.mid(lines.size() - c.tail.size()), c.tail);
        const int w = c.layout == ReceiptLayout::Spooler40 ? 40 : 30;
        // The three lines before the tail are the footer.
        const QStringList footer = lines.mid(lines.size() - c.tail.size() - 3, 3);
        // MSG1 and MSG4 are longer than the width and print with one leading blank and no cut.
        // "Hi" is centred: for 40 columns, 19 spaces + " Hi" + 17 spaces, and for 30 columns, 14 +
        // 3 + 12.
        EXPECT_EQ(footer,
            QStringList({" " + QString(41, 'M'),
                QString((w - 2) / 2, ' ') + " Hi" + QString((w - 2) / 2 - 2, ' '),
                " " + QString(50, 'L')}));
        EXPECT_TRUE(lines.contains(
            w == 40 ? "Branch  : 09           Till No.: 07" : "Branch  : 09   Till No.: 07"));
        // Only the 40-column spooler layout puts a single space between the shift and the
        // following number.
        EXPECT_TRUE(
            lines.contains(w == 40 && c.layout == ReceiptLayout::Spooler40 ? "S#02 5         "
                                                                           : "S#02  5         "));
        EXPECT_TRUE(lines.contains("Attendant : Mary Cashier"));
    }
}

TEST_F(ReceiptPrintingTest, AnEmptySaleQueryPrintsTheFixedLinesWithZeros)
{
    // No sale 9999 exists, so every line comes from an empty query.
    const QStringList lines = compose(ReceiptLayout::Text40, "9999");
    // The number is left blank, the total is 0.00 and the amount in words reads "(Zero)".
    EXPECT_TRUE(lines.contains("Cash Sale No. : "));
    EXPECT_TRUE(lines.contains(amount40("Total Amount Due : ", "0.00")));
    EXPECT_TRUE(lines.contains("(Zero)"));
    // An empty pay type prints as an account sale, signature block included, with no customer
    // name.
    EXPECT_TRUE(lines.contains("Paid by : Account - "));
    EXPECT_TRUE(lines.contains("Signature :______________________________"));
    // No rows means no VAT, so there is no analysis.
    EXPECT_FALSE(lines.contains("Code        Gross       Vat        Total"));
    // Composing closes the query even when it found nothing.
    EXPECT_FALSE(dmQuery->QSales.active());
}

// ---- The receipt of a sale held in memory ---------------------------------------------------

// What the posting holds prints what the sale read back prints, in every layout and for every
// payment, the names it looks up included.
TEST_F(ReceiptPrintingTest, TheSaleHeldComposesAsTheSaleReadBack)
{
    // Payment detail for the card case, as in the pay-type test above.
    add("RvPayDetails", {{"TRANSNO", "1042"}, {"CARD", "VISA"}, {"DRAWER", "A77"}});
    for (int payType : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(payType);
        change("RvSales", "TRANSNO", {"1042"},
            {{"PAYTYPE", payType}, {"CUSTNO", payType == 5 ? "C100" : "CASH01"},
                {"CHEQUENO", " 000123 "}, {"CARDNO", "4111222233334444"}, {"DRAWER", "A77"}});
        const ReceiptSale held = ReadPostedSale("CSL", "1042", 77);
        // The standard sale's four item rows.
        EXPECT_EQ(held.lines.size(), 4u);
        for (ReceiptLayout layout : {ReceiptLayout::Spooler40, ReceiptLayout::Spooler30,
                 ReceiptLayout::Text40, ReceiptLayout::Text30}) {
            // For each layout, composing from the held sale must match composing from the reopened
            // query, line for line.
            EXPECT_EQ(ComposeReceipt(layout, held).lines, compose(layout));
        }
        // The fiscal composer without a sale reads the open query, so the query is reopened here.
        openSale();
        const FiscalReceiptText readBack = ComposeFiscalReceipt();
        const FiscalReceiptText fromHeld = ComposeFiscalReceipt(held);
        EXPECT_EQ(fromHeld.text.lines, readBack.text.lines);
        ASSERT_EQ(fromHeld.items.size(), readBack.items.size());
        // Each item's name and unit price must match the values read back.
        for (size_t i = 0; i < fromHeld.items.size(); ++i) {
            EXPECT_EQ(fromHeld.items[i].name, readBack.items[i].name);
            EXPECT_DOUBLE_EQ(fromHeld.items[i].unitPrice, readBack.items[i].unitPrice);
        }
        EXPECT_DOUBLE_EQ(fromHeld.total, readBack.total);
        EXPECT_EQ(fromHeld.payType, payType);
    }
    // An unknown sale throws rather than returning an empty receipt.
    EXPECT_THROW(ReadPostedSale("CSL", "404", 77), db::Error);
}

// A receipt that cannot be written is told once, saying when it comes, and printed at the next
// action, once; one that fails again is told, pointing to Reprint, and no longer kept.
TEST_F(ReceiptPrintingTest, AHeldReceiptThatDidNotPrintIsPrintedOnceAtTheNextAction)
{
    // The sale's receipt file under the station folder; a folder made at this path makes creating
    // the file fail.
    const QString file = workingFile(ReceiptFileName("CSL", "1042"));
    // A file printer with receipts and automatic printing on. FCourt with PRNSIZE 40 is dispatched
    // to the 40-column text layout, which is what writes the file.
    setStation({{"PRNTYPE", "0 File"}, {"PRNSIZE", 40}, {"RECDET", true}, {"AUTOPRN", true},
        {"FCourt", true}});
    const ReceiptSale held = ReadPostedSale("CSL", "1042", 77);
    // In the true round the folder is removed before the retry, so the retry prints. In the false
    // round the folder stays, so the retry fails too.
    for (const bool backInTime : {true, false}) {
        SCOPED_TRACE(backInTime);
        ASSERT_TRUE(QDir().mkpath(file)); // a folder stands where the file would go
        dialogs->clear();
        // The first failure is told once and ends by saying the receipt will print at the next
        // key.
        EXPECT_FALSE(PrintPostedReceipt(held));
        ASSERT_EQ(dialogs->messages().size(), 1);
        EXPECT_TRUE(dialogs->lastMessage().startsWith("The receipt was not printed: Cannot "
                                                      "create file"))
            << dialogs->lastMessage().toStdString();
        EXPECT_TRUE(dialogs->lastMessage().endsWith("\rIt is printed at the next key."))
            << dialogs->lastMessage().toStdString();
        EXPECT_TRUE(ReceiptPending());
        if (backInTime) {
            ASSERT_TRUE(QDir().rmdir(file));
        }
        dialogs->clear();
        // The retry clears the pending receipt whether it prints or fails.
        RetryPendingReceipt();
        EXPECT_FALSE(ReceiptPending());
        if (backInTime) {
            EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->lastMessage().toStdString();
            const QByteArray printed = fileBytes(file);
            EXPECT_TRUE(printed.contains("Cash Sale No. : 1042")) << printed.constData();
            // Removing the printed file lets the next round's mkpath make a folder at the same
            // path.
            ASSERT_TRUE(QFile::remove(file));
        } else {
            // The second failure names the sale and points to Reprint.
            ASSERT_EQ(dialogs->messages().size(), 1);
            EXPECT_TRUE(dialogs->lastMessage().startsWith(
                "The receipt of sale 1042 was not printed: Cannot create file"))
                << dialogs->lastMessage().toStdString();
            EXPECT_TRUE(dialogs->lastMessage().endsWith("\rIt can still be printed with Reprint."))
                << dialogs->lastMessage().toStdString();
            // Removing the folder lets the next step check that no new file appears.
            ASSERT_TRUE(QDir().rmdir(file));
        }
        // Once only: the next action prints nothing and says nothing.
        dialogs->clear();
        // With nothing pending, a further action neither prints nor tells.
        RetryPendingReceipt();
        EXPECT_TRUE(dialogs->messages().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(file));
    }
    // Printed at once, nothing is kept.
    EXPECT_TRUE(PrintPostedReceipt(held));
    EXPECT_FALSE(ReceiptPending());
    EXPECT_TRUE(fileBytes(file).contains("Cash Sale No. : 1042"));
    EXPECT_TRUE(dialogs->messages().isEmpty());
}

// ---- Failures -----------------------------------------------------------------------------

TEST_F(ReceiptPrintingTest, APortOrFileThatCannotBeWrittenIsToldAndNothingIsCut)
{
    // This blocks the file case; the port cases ignore it.
    QDir().mkpath(
        workingFile(ReceiptFileName("CSL", "1042"))); // a folder stands where the file would go
    const struct
    {
        const char *prnType, *prnPort;
        const char *reason;
    } cases[] = {
        {"1", "COM2", "Cannot open port COM2"},
        {"1", "COM4", "Cannot write to port COM4"},
        {"1", "COM9", "Port COM9 is not configured"},
        {"0", "LPT1", "Cannot create file"},
        {"x", "LPT1", "'x' is not a valid integer value"},
    };
    for (const auto &c : cases) {
        // Both text layouts run for each failure case. setStation runs inside the loop and
        // rewrites the same two fields each time.
        for (bool (*print)() : {PrintTextReceipt40, PrintTextReceipt30}) {
            SCOPED_TRACE(c.reason);
            setStation({{"PRNTYPE", c.prnType}, {"PRNPORT", c.prnPort}});
            dialogs->clear();
            openSale();
            EXPECT_FALSE(print());
            // Exactly one message per failure, with the common prefix and the case's own reason.
            ASSERT_EQ(dialogs->messages().size(), 1);
            EXPECT_TRUE(dialogs->lastMessage().startsWith("The receipt was not printed: "))
                << dialogs->lastMessage().toStdString();
            EXPECT_TRUE(dialogs->lastMessage().contains(c.reason))
                << dialogs->lastMessage().toStdString();
            // After a failure no port file is left open, the sale query is closed, and LPT1
            // receives nothing, so there is no paper cut.
            EXPECT_FALSE(gPortFile);
            EXPECT_FALSE(dmQuery->QSales.active());
            EXPECT_EQ(lpt1->take(), QByteArray());
        }
    }
    // The sale stays posted.
    openSale();
    // The standard sale's four rows are still there after every failed print.
    EXPECT_EQ(dmQuery->QSales.recordCount(), 4);
}

TEST_F(ReceiptPrintingTest, AnAmountThatCannotBeWordedStopsTheReceiptBeforeAnythingIsWritten)
{
    // A net total the amount-in-words step cannot handle.
    change("RvSales", "TRANSNO", {"1042"}, {{"TRANSNET", 1e12}});
    openSale();
    EXPECT_FALSE(PrintTextReceipt40());
    // The wording's failure message is what the cashier is told.
    EXPECT_TRUE(dialogs->lastMessage().contains("is not a valid integer value"));
    // The empty port shows that the receipt stopped before its first byte was written.
    EXPECT_EQ(lpt1->take(), QByteArray());
    EXPECT_FALSE(dmQuery->QSales.active());
}

// ---- Through the spooler ------------------------------------------------------------------

class ReceiptSpoolerTest : public ReceiptPrintingTest
{
protected:
    // One server serves the whole suite: it is started once here and dropped once after the last
    // test.
    static void SetUpTestSuite()
    {
        server = new CupsTestServer;
        server->start();
    }
    static void TearDownTestSuite() { test::dropGlobal(server); }
    // The base SetUp runs first so the station row exists. The test is skipped when the server
    // reports a reason it cannot run, and fails when it started with an error or is not running.
    void SetUp() override
    {
        ReceiptPrintingTest::SetUp();
        if (!server->skipReason.isEmpty())
            GTEST_SKIP() << server->skipReason.toStdString();
        ASSERT_TRUE(server->failure.isEmpty()) << server->failure.toStdString();
        ASSERT_TRUE(server->running()) << server->serverLog().toStdString();
        setStation({{"PRNNAME", printer}});
    }

    // The bytes of the job the call made, or "<no job>".
    QByteArray jobOf(const std::function<bool()> &print, bool expected = true)
    {
        const int before = server->lastJobId(printer);
        EXPECT_EQ(print(), expected);
        const int id = server->lastJobId(printer);
        if (id == before)
            return "<no job>";
        const CupsTestServer::Job job = server->waitForJob(printer, id);
        EXPECT_EQ(job.state, IPP_JSTATE_COMPLETED);
        EXPECT_EQ(job.title, QStringLiteral("POS Printer"));
        return server->output(id).value_or("<not printed>");
    }

    // Shared by every test of the suite; created and freed only by the suite hooks above.
    static CupsTestServer *server;
    // The server's own printer; jobOf watches this name only.
    const QString printer = QString::fromLatin1(CupsTestServer::printer);
};

CupsTestServer *ReceiptSpoolerTest::server = nullptr;

TEST_F(ReceiptSpoolerTest, SpoolerLayoutsSendTheirStreamAsOneRawJobThenCut)
{
    const struct
    {
        bool (*print)();
        const char *golden;
    } cases[] = {
        {ReceiptprintClick, "spooler40.prn"},
        {Receiptprint2Click, "spooler30.prn"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.golden);
        // Each case reopens the sale because a successful print closes the query.
        openSale();
        const QByteArray job = jobOf(c.print);
        expectGolden(c.golden, job);
        // Lines end with line feed, then carriage return.
        EXPECT_TRUE(job.startsWith(bytes({0x1b, 0x21, 0x00}) + "\n\r"));
        // The job went through the spooler, but the station is still a port printer, so the cut
        // goes to LPT1 alone.
        EXPECT_EQ(lpt1->take(), partialCut);
        EXPECT_FALSE(dmQuery->QSales.active());
    }
    // Printed on the default printer when the station names none; without a port, no cut.
    setStation({{"PRNNAME", ""}, {"PRNTYPE", "0"}});
    openSale();
    EXPECT_EQ(jobOf(ReceiptprintClick), golden("spooler40.prn"));
    EXPECT_EQ(lpt1->take(), QByteArray());
    EXPECT_TRUE(dialogs->messages().isEmpty());
}

TEST_F(ReceiptSpoolerTest, TestPageCarriesTheCompanyAndTheBarcodes)
{
    const QByteArray name = "Test Stores";
    const QByteArray end = "\n\r";
    // The company name is printed three times, each between its own control bytes. For every
    // symbology value in the loop, one barcode of the same digits follows, each ended by a zero
    // byte, then the closing lines.
    QByteArray expected = bytes({0x1d, 0x21, 0x01}) + name + bytes({0x1d, 0x21, 0x00}) + end
        + bytes({0x1d, 0x21, 0x02}) + name + bytes({0x1d, 0x21, 0x00}) + end
        + bytes({0x1b, 0x12, 0x03}) + name + bytes({0x1b, 0x0e, 0x12}) + end;
    for (int system : {0x02, 0x43, 0x44, 0x45, 0x51})
        expected += bytes({0x1d, 0x6b, system}) + "750224523908" + bytes({0x00}) + end;
    expected += bytes({0x0c}) + bytes({0x1b, 0x40}) + end + bytes({0x1b, 0x21, 0x00}) + end
        + bytes({0x1b, 0x40}) + end + bytes({0x1b, 0x21}) + end;
    // The stored name is padded, and the expected stream uses the trimmed name.
    test::setCompanyValues(*dmRivex, {{"COMPANY", " Test Stores "}});
    EXPECT_EQ(
        readable(jobOf(PrintReceiptTestPage)).toStdString(), readable(expected).toStdString());
    // The test page also ends with a cut on the port.
    EXPECT_EQ(lpt1->take(), partialCut);
}

TEST_F(ReceiptSpoolerTest, APrinterThatCannotBeOpenedIsToldAndGetsNoCut)
{
    const struct
    {
        QString printerName;
        const char *reason;
    } cases[] = {
        {"NoSuchPrinter", "\"NoSuchPrinter\""},
        {QString::fromLatin1(CupsTestServer::refuser), "not accepting jobs"},
    };
    for (const auto &c : cases) {
        // Both receipt layouts and the test page must fail the same way.
        for (const auto &print : {ReceiptprintClick, Receiptprint2Click, PrintReceiptTestPage}) {
            SCOPED_TRACE(c.reason);
            setStation({{"PRNNAME", c.printerName}});
            dialogs->clear();
            openSale();
            // jobOf with false checks that the call returned false and that no job appeared on the
            // watched printer.
            EXPECT_EQ(jobOf(print, false), "<no job>");
            ASSERT_EQ(dialogs->messages().size(), 1);
            EXPECT_TRUE(dialogs->lastMessage().contains("was not printed: "))
                << dialogs->lastMessage().toStdString();
            EXPECT_TRUE(dialogs->lastMessage().contains(c.reason))
                << dialogs->lastMessage().toStdString();
            EXPECT_EQ(lpt1->take(), QByteArray()); // no paper cut
            // Only the receipt routines must have closed the sale query; the test page does not
            // open it.
            EXPECT_TRUE(print == PrintReceiptTestPage || !dmQuery->QSales.active());
        }
    }
    // The refusing printer never received a job from any attempt.
    EXPECT_TRUE(server->jobs(QString::fromLatin1(CupsTestServer::refuser)).empty());
}

// ---- The dispatch after a sale -------------------------------------------------------------

TEST_F(ReceiptSpoolerTest, DispatchChoosesTheLayoutByTheStation)
{
    // Receipts with automatic printing. Each case sets only the fiscal flag and the width.
    setStation({{"RECDET", true}, {"AUTOPRN", true}});
    const struct
    {
        bool fiscal;
        int size;
        const char *job; // golden of the spooler job, or nullptr for none
        const char *port; // golden of the port stream, or nullptr for the cut alone
        bool fiscalCalled;
    } cases[] = {
        {false, 40, "spooler40.prn", nullptr, false},
        {false, 30, "spooler30.prn", nullptr, false},
        {false, 0, "spooler30.prn", nullptr, false},
        {false, 32, "spooler30.prn", nullptr, false},
        {true, 40, nullptr, "text40.prn", false},
        {true, 30, nullptr, "", false},
        {true, 0, nullptr, "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString("fiscal %1 size %2").arg(c.fiscal).arg(c.size).toStdString());
        setStation({{"FCourt", c.fiscal}, {"PRNSIZE", c.size}});
        // Closing the query first shows that the dispatch opens the sale itself.
        dmQuery->QSales.close();
        bool fiscalCalled = false;
        QString fiscalSale;
        const QByteArray job = jobOf([&] {
            // The fiscal routine records whether it ran and which sale the query held while it
            // ran.
            return PrintPosReceipt("CSL", "1042", 77, [&] {
                fiscalCalled = true;
                fiscalSale = dmQuery->QSales.active()
                    ? dmQuery->QSales.fieldByName(u"TRANSNO")->asString()
                    : QString();
            });
        });
        EXPECT_EQ(job, c.job ? golden(c.job) : QByteArray("<no job>"));
        const QByteArray port = lpt1->take();
        // No port golden means the cut alone. An empty name means nothing at all. Any other name
        // is that golden stream.
        const QByteArray expectedPort = !c.port ? partialCut
            : QByteArray(c.port).isEmpty()      ? QByteArray()
                                                : golden(c.port);
        EXPECT_EQ(port, expectedPort);
        // The fiscal routine runs only on a fiscal station that is not 40 columns wide, and it
        // finds sale 1042 open.
        EXPECT_EQ(fiscalCalled, c.fiscal && c.size != 40);
        EXPECT_EQ(fiscalSale, fiscalCalled ? "1042" : "");
        // Every branch closes the sale query afterwards.
        EXPECT_FALSE(dmQuery->QSales.active());
    }
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('\n').toStdString();

    // No receipts at this station: nothing at all.
    setStation({{"RECDET", false}});
    // With RECDET off, there is no job and no cut.
    EXPECT_EQ(jobOf([] { return PrintPosReceipt("CSL", "1042", 77); }), "<no job>");
    EXPECT_EQ(lpt1->take(), QByteArray());

    // A sale that cannot be found, or a fiscal station without its printer, is told.
    setStation({{"RECDET", true}, {"FCourt", false}});
    EXPECT_EQ(jobOf([] { return PrintPosReceipt("CSL", "404", 77); }, false), "<no job>");
    EXPECT_EQ(dialogs->lastMessage(), "The receipt was not printed: sale 404 cannot be found");
    // The fiscal branch with no fiscal routine passed is reported as an unavailable printer.
    setStation({{"FCourt", true}, {"PRNSIZE", 30}});
    EXPECT_FALSE(PrintPosReceipt("CSL", "1042", 77));
    EXPECT_EQ(dialogs->lastMessage(),
        "The receipt was not printed: the fiscal printer is not available");
    EXPECT_EQ(lpt1->take(), QByteArray());
}

TEST_F(ReceiptPrintingTest, WithoutAutomaticPrintingTheSalesDocumentIsPreviewed)
{
    // The preview uses this form, so it must exist before the dispatch runs.
    fmInvoice2 = new TfmInvoice2;
    setStation({{"RECDET", true}, {"AUTOPRN", false}});
    QStringList shown;
    // The modal handler goes to the last page and records the status, which shows the document's
    // page count.
    dialogs->answerModal(ui::mrOk, [&](QDialog &d) {
        auto &preview = dynamic_cast<report::PreviewWindow &>(d);
        preview.lastPage();
        shown << preview.statusText();
    });
    EXPECT_TRUE(PrintPosReceipt("CSL", "1042", 77));
    EXPECT_EQ(shown, QStringList({"Page 1 of 1"}));
    // The preview leaves taSales on the sale it showed.
    EXPECT_EQ(dmRivex->taSales.fieldByName(u"TRANSNO")->asString(), "1042");
    EXPECT_EQ(lpt1->take(), QByteArray()); // no paper cut after the preview

    // A sale whose customer is gone still has its document, with the customer's name empty.
    change("RvSales", "TRANSNO", {"1042"}, {{"CUSTNO", "GONE"}});
    // Refreshing lets taSales see the changed customer number before the second preview.
    dmRivex->taSales.refresh();
    dialogs->answerModal(ui::mrOk, [&](QDialog &d) {
        auto &preview = dynamic_cast<report::PreviewWindow &>(d);
        preview.lastPage();
        shown << preview.statusText();
    });
    EXPECT_TRUE(PrintPosReceipt("CSL", "1042", 77));
    EXPECT_EQ(shown, QStringList({"Page 1 of 1", "Page 1 of 1"}));
    EXPECT_FALSE(PrintPosReceipt("CSL", "404", 77));
    EXPECT_EQ(dialogs->lastMessage(), "The receipt was not printed: sale 404 cannot be found");
    // Frees the form this test created.
    test::dropGlobal(fmInvoice2);
}

// ---- After a tender: the sale just posted, never another of the same number ----------------

// Two stations of different cash-sale series number their sales alike. What the Print command
// prints or previews after a tender, and what a reprint opens, is the sale just posted: its own
// lines, each once, and its own total.
class TenderReceiptTest : public test::TillSaleFixture
{
protected:
    // Adds the cash customer the tenders name, the preview form, and receipts on at the station.
    void SetUp() override
    {
        TillSaleFixture::SetUp();
        test::add(dmRivex->taClients, {{"CUSTNO", "CASH01"}, {"CUSTNAME", "Cash Customer"}});
        fmInvoice2 = new TfmInvoice2;
        setStation({{"RECDET", true}});
    }
    void TearDown() override
    {
        test::dropGlobal(fmInvoice2);
        TillSaleFixture::TearDown();
    }
    // Same as the other fixture's helper: edits only the named fields of the first station row.
    void setStation(const QVariantMap &values)
    {
        db::Table &station = dmRivex->taLastno;
        station.first();
        station.edit();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            station.fieldByName(it.key())->setValue(it.value());
        station.post();
    }
    // The product codes of the rows a query holds, in order.
    static QStringList codes(db::DataSet &q)
    {
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << str(q, u"PROD_CODE");
        return out;
    }
};

// The posting holds the receipt of the sale it wrote, read inside its own transaction: the same
// as the sale read back after the commit. A station that prints no receipt at once holds none.
TEST_F(TenderReceiptTest, ThePostingHoldsTheReceiptOfTheSaleItWrote)
{
    // With automatic printing on, the posting keeps the sale it wrote in memory.
    setStation({{"AUTOPRN", true}});
    // 1 × 116 and 3 × 58, so the held lines are P1 then P2, in entry order.
    test::addOpenLine({"P1", 1, 116, 16});
    test::addOpenLine({"P2", 3, 58, 16});
    const SaleTender paid = test::setTender({1, "CASH01", 500, "PD"});
    ASSERT_TRUE(PostPosSale(paid, test::tenderedSale(paid)));
    const ReceiptSale *held = LastSaleReceipt();
    ASSERT_TRUE(held);
    EXPECT_EQ(held->type, "CSL");
    // The held sale must be the one just posted: its number, its till line and the 500 tendered.
    EXPECT_EQ(held->number, gLastTransNo);
    EXPECT_EQ(held->lineNo.toInt(), gLastLineNo);
    EXPECT_NEAR(held->paid, 500, 1e-9);
    QStringList heldCodes;
    for (const ReceiptSale::Line &line : held->lines)
        heldCodes << line.code;
    EXPECT_EQ(heldCodes, (QStringList {"P1", "P2"}));
    for (ReceiptLayout layout : {ReceiptLayout::Spooler40, ReceiptLayout::Text30}) {
        // Reopening the query each time gives the no-sale compose the same sale to read.
        OpenSaleQuery("CSL", gLastTransNo, gLastLineNo);
        EXPECT_EQ(ComposeReceipt(layout, *held).lines, ComposeReceipt(layout).lines);
    }

    // With automatic printing off, the next posting holds nothing. It also drops the sale held
    // from the previous posting.
    setStation({{"AUTOPRN", false}});
    test::addOpenLine({"P1", 1, 116, 16});
    ASSERT_TRUE(PostPosSale(paid, test::tenderedSale(paid)));
    EXPECT_FALSE(LastSaleReceipt());
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->lastMessage().toStdString();
}

TEST_F(TenderReceiptTest, TheReceiptAfterATenderIsTheSaleJustPosted)
{
    struct Sale
    {
        QString number;
        qint32 lineNo;
        QStringList codes;
        double net;
    };
    std::vector<Sale> sales;
    // Each category posts one sale through its own cash-sale series: P1 at 1 × 116 = 116.00, and
    // P2 at 3 × 58 = 174.00.
    for (int category : {1, 2}) {
        setStation({{"CSLCAT", category}});
        if (category == 1)
            test::addOpenLine({"P1", 1, 116, 16});
        else
            test::addOpenLine({"P2", 3, 58, 16});
        const SaleTender paid = test::setTender({1, "CASH01", 500, "PD"});
        ASSERT_TRUE(PostPosSale(paid, test::tenderedSale(paid)));
        sales.push_back({gLastTransNo, gLastLineNo, {category == 1 ? "P1" : "P2"},
            category == 1 ? 116.0 : 174.0});
    }
    // The series first number the two sales apart.
    ASSERT_NE(sales[0].number, sales[1].number);
    // The second sale is given the first sale's number, so the two differ only by till line. A
    // lookup by number alone would find both sales' rows.
    test::giveCashSaleNumber(dmRivex->dbRivex, sales[1].lineNo, sales[0].number);
    sales[1].number = sales[0].number;
    ASSERT_NE(sales[0].lineNo, sales[1].lineNo);

    for (const Sale &sale : sales) {
        SCOPED_TRACE(sale.codes.join(',').toStdString());

        // Printed: the receipt layout finds the sale's own rows open.
        setStation({{"AUTOPRN", true}, {"FCourt", true}, {"PRNSIZE", 30}});
        QStringList printed;
        double printedNet = 0;
        EXPECT_TRUE(PrintPosReceipt("CSL", sale.number, sale.lineNo, [&] {
            printed = codes(dmQuery->QSales);
            printedNet = num(dmQuery->QSales, u"TRANSNET");
        }));
        // Only the sale's own product and its own net, not both sales' rows.
        EXPECT_EQ(printed, sale.codes);
        EXPECT_NEAR(printedNet, sale.net, 1e-9);

        // Previewed: the A4 document of the sale's own header and lines.
        setStation({{"AUTOPRN", false}});
        QStringList previewed;
        dialogs->answerModal(ui::mrOk, [&](QDialog &) {
            previewed = codes(fmInvoice2->Query2);
            EXPECT_NEAR(num(fmInvoice2->Query1, u"TRANSNET"), sale.net, 1e-9);
        });
        EXPECT_TRUE(PrintPosReceipt("CSL", sale.number, sale.lineNo));
        EXPECT_EQ(previewed, sale.codes);
        // The header table is left on the sale's own till line, not on the other sale with the
        // same number.
        EXPECT_EQ(dmRivex->taSales.fieldByName(u"LINENO")->asInteger(), sale.lineNo);

        // Reprinted: the sale's own lines, each once.
        OpenSaleQuery("CSL", sale.number, sale.lineNo);
        EXPECT_EQ(codes(dmQuery->QSales), sale.codes);
        // Closed so the next sale's checks start from a closed query.
        dmQuery->QSales.close();
    }
    // None of the prints, previews or reopens told the cashier anything.
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->lastMessage().toStdString();
}

} // namespace
