/*
 * Tests the shift report printout against golden text files. The fixture writes shift 7 straight
 * into the sale, item, shift, pay-out and drop tables. `switches()` then sets the station's
 * section switches, and `print()` runs `PrintShiftReport40`, `PrintShiftReport32` or
 * `PrintShiftReport` with a queued answer to the print question. Each test then compares one of
 * three outputs: the `SHIFTn.txt` file in the station folder, the bytes read from a FIFO standing
 * where a port's file would be, or the lines `ShiftReportLines` returns without printing. With
 * `VENDRA_UPDATE_GOLDEN` set, the golden files are rewritten instead of compared.
 */
#include "till/PosRoutines.h"

#include "CashFixture.h"

#include "platform/db/Error.h"

#include <QFileInfo>

#include "support/Fixtures.h"
#include "support/StationRow.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The ten section switches of the station row; `switches()` writes every one of them, so each case
// starts from a known state whatever the case before it left.
const char *const allSwitches[] = {"SHFSUNREP", "SHFTOTREP", "SHFATTNREP", "SHFBANKREP",
    "SHFCARDREP", "SHFINVREP", "SHFCASHREP", "SHFPAYREP", "SHFZEROREP", "SHFTIMEREP"};

QString goldenDir()
{
    // Golden files sit in the "shift" folder of the test fixtures and are named from the case name
    // and the column count, for example `shift-till-32.txt`.
    return test::fixturePath(QStringLiteral("shift"));
}

// A shift of two tills of warehouse 0001 and one of warehouse 0002, written straight into the
// tables: cash, cheque, card, voucher and on-account sales, a void, a credit note, a sale of
// another shift, a product without a stock row, customers with and without a row, a cashier
// without a user row, and the shift rows with takings, a void, a pay-out and a drop.
class ShiftReportTest : public test::CashFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first: it opens the station row and the tables the rows below are
        // inserted into.
        CashFixture::SetUp();
        // Cashier ANNE, used by sale 1005, gets no user row, so the report must cope with a
        // cashier it cannot name.
        insertRow("Rvusers", {{"USER", "CLERK"}, {"NAME", "Clerk One"}});
        insertRow("Rvusers", {{"USER", "MARY"}, {"NAME", "Mary Wanjiru"}});
        insertRow("RvGroups", {{"CODE", "0001"}, {"DESCRIPTION", "Beverages"}});
        insertRow("RvGroups", {{"CODE", "0002"}, {"DESCRIPTION", "Bakery"}});
        // Product P9, sold in sale 1002, has no stock row, and P1 is stocked in both warehouses.
        stock("0001", "P1", "Soda 500ml", "0001");
        stock("0001", "P2", "Bread Loaf White Sliced 800g", "0002");
        stock("0001", "P3", "Juice 1L", "0001");
        stock("0002", "P1", "Soda 500ml", "0001");
        // Only C001 gets a customer row; C009, used by invoice 502, has none.
        insertRow("RvClients", {{"CUSTNO", "C001"}, {"CUSTNAME", "Acme Hardware"}});

        using L = std::vector<Line>;
        // Arguments in order: type, number, line number, date, till, cashier, pay type, customer,
        // void flag, item lines, and optionally the shift (7 when left out).
        sale("CSL", "1001", 11, {2024, 3, 4}, "01", "CLERK", 1, "CASH01", false,
            L {{"P1", 2, 50}, {"P2", 1, 60}});
        // The P3 line carries a discount of 10 and the P9 line has no stock row.
        sale("CSL", "1002", 12, {2024, 3, 4}, "02", "MARY", 3, "CASH01", false,
            L {{"P1", 1, 50}, {"P3", 3, 120, 10}, {"P9", 1, 10}});
        sale("INV", "501", 13, {2024, 3, 5}, "02", "MARY", 5, "C001", false,
            L {{"P2", 4, 60}, {"P1", 1, 50}});
        // Sale 1003 is the void: it is stored with VOID true.
        sale(
            "CSL", "1003", 14, {2024, 3, 4}, "01", "CLERK", 1, "CASH01", true, L {{"P3", 1, 120}});
        sale("CSL", "1004", 15, {2024, 3, 5}, "01", "CLERK", 2, "C001", false, L {{"P2", 2, 60}});
        // The only item line in warehouse 0002, sold on till 03 by the cashier without a user row.
        sale("CSL", "1005", 16, {2024, 3, 5}, "03", "ANNE", 4, "CASH01", false,
            L {{"P1", 1, 50, 0, "0002"}});
        // Dated 3 March and written to shift 6, so it lies outside the shift being reported.
        sale("CSL", "2001", 17, {2024, 3, 3}, "02", "MARY", 1, "CASH01", false, L {{"P1", 9, 50}},
            6);
        // A credit note, type CRN, to the customer with a row.
        sale("CRN", "301", 18, {2024, 3, 5}, "02", "MARY", 1, "C001", false, L {{"P1", 1, 50}});
        // An invoice to C009, the customer without a row.
        sale("INV", "502", 19, {2024, 3, 5}, "01", "CLERK", 5, "C009", false, L {{"P3", 1, 120}});

        // The shift rows carry the takings per pay type of each till and cashier; till 01 also has
        // a void, a pay-out and one drop, which match the `RvPayout` and `RvDrops` rows below.
        shiftRow(7, "CLERK", "01",
            {{"Cash1", 280.0}, {"Void1", 120.0}, {"Cash2", 120.0}, {"Payout1", 30.0},
                {"Amount1", 100.0}, {"Drop1", 1}});
        shiftRow(7, "MARY", "02", {{"Cash1", 20.0}, {"Cash3", 384.0}});
        shiftRow(7, "ANNE", "03", {{"Cash4", 50.0}});
        // A row of shift 6 for the same cashier and till, beside shift 7's rows.
        shiftRow(6, "MARY", "02", {{"Cash1", 450.0}});
        insertRow("RvPayout",
            {{"Payoutno", 1}, {"Shiftno", 7}, {"Cashier", "CLERK"}, {"Tillno", "01"},
                {"Description", "Cleaning"}, {"Amount", 30.0}, {"Transtype", false}});
        insertRow("RvDrops",
            {{"Dropno", 1}, {"Droptype", 1}, {"Shiftno", 7}, {"Cashier", "CLERK"},
                {"Tillno", "01"}, {"Amount", 100.0}});
    }

    // One item line of a sale; the discount defaults to 0 and the warehouse to 0001.
    struct Line
    {
        const char *code;
        double quantity;
        double price;
        double disc = 0;
        const char *whouse = "0001";
    };

    static void stock(const char *whouse, const char *code, const char *name, const char *group)
    {
        insertRow("RvStocks",
            {{"WHOUSE", whouse}, {"PROD_CODE", code}, {"PROD_NAME", name}, {"GROUPA", group}});
    }

    // Writes one `RvSales` header and one `Rvitems` row per item line. Every item row repeats the
    // header's type, number, line number and customer, and VAT is fixed at 16 with no levy.
    static void sale(const char *type, const char *number, int lineNo, QDate date,
        const char *till, const char *cashier, int payType, const char *custNo, bool isVoid,
        const std::vector<Line> &lines, int shift = 7)
    {
        insertRow("RvSales",
            {{"TRANSTYPE", type}, {"TRANSNO", number}, {"LINENO", lineNo}, {"TRANSDATE", date},
                {"CUSTNO", custNo}, {"SHIFTNO", shift}, {"VOID", isVoid}, {"Tillno", till},
                {"CASHIER", cashier}, {"PAYTYPE", payType}});
        for (const Line &l : lines)
            insertRow("Rvitems",
                {{"TRANSTYPE", type}, {"INV_NO", number}, {"LINENO", lineNo}, {"WHOUSE", l.whouse},
                    {"PROD_CODE", l.code}, {"CUSTNO", custNo}, {"QUANTITY", l.quantity},
                    {"UNIT_PRICE", l.price}, {"DISC", l.disc}, {"VAT", 16.0}, {"LEVY", 0.0}});
    }

    static void switches(const QStringList &on)
    {
        // A name in `on` that is not one of `allSwitches` is ignored, and every listed switch not
        // in `on` is stored false.
        QVariantMap values;
        for (const char *name : allSwitches)
            values.insert(QLatin1String(name), on.contains(QLatin1String(name)));
        setStation(values);
    }

    // Prints the report as the shift close would, answering the question with `answer`.
    // A report without sections then says that it printed its header only.
    void print(ShiftLayout layout, int answer = ui::mrNo)
    {
        // Only the dialogs shown from here on are compared, so dialogs from earlier prints in the
        // same test do not count.
        const size_t before = dialogs->shown().size();
        // Queues the answer for the next modal dialog, which is the print question.
        dialogs->answerModal(answer);
        if (layout == ShiftLayout::Columns40)
            PrintShiftReport40(dmRivex->Station.shiftNo);
        else
            PrintShiftReport32(dmRivex->Station.shiftNo);
        QStringList shown;
        for (size_t i = before; i < dialogs->shown().size(); ++i)
            shown << dialogs->shown()[i].text;
        // The print question's dialog is expected first, identified by its class name.
        QStringList expected {"TfmPrintDlg"};
        bool anySection = false;
        // Only these seven switches count as sections; SHFPAYREP, SHFZEROREP and SHFTIMEREP being
        // on still leaves the report header-only.
        for (const char *name : {"SHFSUNREP", "SHFTOTREP", "SHFATTNREP", "SHFBANKREP",
                 "SHFCARDREP", "SHFINVREP", "SHFCASHREP"})
            anySection = anySection
                || dmRivex->taLastno.fieldByName(QString::fromLatin1(name))->asBoolean();
        if (!anySection)
            expected << "The shift report printed its header only: none of its sections is "
                        "switched on. Choose them under Shift Report Setup.";
        EXPECT_EQ(shown, expected);
    }

    // Compares the bytes with the golden file, or writes it when VENDRA_UPDATE_GOLDEN is set.
    static void expectGolden(const QByteArray &bytes, const QString &name)
    {
        const QString path = goldenDir() + '/' + name;
        // With the variable set, the test writes the bytes as the new golden file and passes
        // without comparing.
        if (qEnvironmentVariableIsSet("VENDRA_UPDATE_GOLDEN")) {
            QDir().mkpath(goldenDir());
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
            return;
        }
        const QByteArray golden = fileBytes(path);
        ASSERT_NE(golden, "<none>") << path.toStdString();
        EXPECT_EQ(bytes.toStdString(), golden.toStdString()) << name.toStdString();
    }

    // A FIFO in place of a port's file, held open for reading so that writes never block;
    // read() returns everything written to it so far.
    struct Fifo
    {
        explicit Fifo(const QString &path)
        {
            // `mkfifo` creates the pipe at the port's path, so the report's writes to the port
            // land in the pipe.
            EXPECT_EQ(::mkfifo(path.toLocal8Bit().constData(), 0600), 0);
            // Opening read-write keeps a reader on the pipe, so the writer's open neither blocks
            // nor fails. Non-blocking lets `read()` stop once the pipe is drained instead of
            // waiting.
            fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK);
            EXPECT_GE(fd, 0);
        }
        ~Fifo() { ::close(fd); }
        QByteArray read() const
        {
            QByteArray out;
            char buf[4096];
            ssize_t n;
            // The loop ends when `::read` returns 0 or -1 (nothing left to read), so each call
            // drains what was written since the last call.
            while ((n = ::read(fd, buf, sizeof buf)) > 0)
                out.append(buf, n);
            return out;
        }
        int fd = -1;
    };
};

// `name` becomes part of the golden file's name, and `on` lists the switches that are true for
// that case.
struct GoldenCase
{
    const char *name;
    QStringList on;
};

const GoldenCase goldenCases[] = {
    {"none", {}},
    {"product", {"SHFSUNREP"}},
    {"group", {"SHFTOTREP"}},
    {"till", {"SHFATTNREP"}},
    {"paytype", {"SHFBANKREP"}},
    {"customer", {"SHFCARDREP"}},
    {"account", {"SHFINVREP"}},
    {"cashier", {"SHFCASHREP"}},
    // The three switches nothing reads are on here and change nothing.
    {"all",
        {"SHFSUNREP", "SHFTOTREP", "SHFATTNREP", "SHFBANKREP", "SHFCARDREP", "SHFINVREP",
            "SHFCASHREP", "SHFPAYREP", "SHFZEROREP", "SHFTIMEREP"}},
};

TEST_F(ShiftReportTest, EachSwitchPrintsItsSectionInBothLayouts)
{
    // Nine cases times two layouts gives eighteen comparisons, each labelled by the trace with the
    // case name and column count.
    for (const GoldenCase &c : goldenCases) {
        for (const auto &[layout, columns] :
            {std::pair {ShiftLayout::Columns40, "40"}, std::pair {ShiftLayout::Columns32, "32"}}) {
            SCOPED_TRACE(std::string(c.name) + " " + columns);
            switches(c.on);
            // The old report is removed first, so a file left by the previous round cannot pass
            // for this one.
            QFile::remove(tmp.path() + "/station/SHIFT7.txt");
            print(layout);
            expectGolden(workFile("SHIFT7.txt"),
                QStringLiteral("shift-%1-%2.txt")
                    .arg(QLatin1String(c.name), QLatin1String(columns)));
        }
    }
}

TEST_F(ShiftReportTest, HeadOfficeCountsEveryWarehouseAndEveryTillsShiftRows)
{
    // Till "Z" is the station this test treats as head office; it turns on the till and cashier
    // sections to show the counts across warehouses and tills.
    test::setTill(*dmRivex, "Z");
    switches({"SHFATTNREP", "SHFCASHREP"});
    print(ShiftLayout::Columns40);
    expectGolden(workFile("SHIFT7.txt"), "shift-headoffice-40.txt");
}

TEST_F(ShiftReportTest, AShiftWithoutSalesPrintsEverySectionWithZeroTotals)
{
    // Shift 99 has no rows at all, and the report file takes the shift number, here `SHIFT99.txt`.
    test::setShift(*dmRivex, 99);
    switches({"SHFSUNREP", "SHFTOTREP", "SHFATTNREP", "SHFBANKREP", "SHFCARDREP", "SHFINVREP",
        "SHFCASHREP"});
    print(ShiftLayout::Columns40);
    expectGolden(workFile("SHIFT99.txt"), "shift-empty-40.txt");
}

TEST_F(ShiftReportTest, HeaderDatesAreTheFirstAndLastDatesOfTheShiftsLines)
{
    switches({});
    // `ShiftReportLines` builds the lines without printing, so no dialog is queued.
    const QStringList lines = ShiftReportLines(ShiftLayout::Columns40, dmRivex->Station.shiftNo);
    // The sale of 3 March belongs to shift 6 and the void of 4 March is not counted.
    EXPECT_TRUE(lines.contains("From Date : 04/03/2024")) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("To Date   : 05/03/2024"));
    EXPECT_TRUE(lines.contains("Branch  : 01  Till No.: 02"));
    // The query the report reads the shift's sales through is closed again afterwards.
    EXPECT_FALSE(dmQuery->QShiftSales.active());
}

TEST_F(ShiftReportTest, ACustomerWithoutARowPrintsAnEmptyName)
{
    switches({"SHFINVREP"});
    // Stand the customer table on a customer with a name: it must not leak into the report.
    ASSERT_TRUE(dmRivex->taClients.locate("CUSTNO", {"C001"}));
    const QStringList lines = ShiftReportLines(ShiftLayout::Columns40, dmRivex->Station.shiftNo);
    const auto lineStarting = [&lines](const QString &start) {
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(start))
                return i;
        return qsizetype(-1);
    };
    const qsizetype named = lineStarting("Cust No. : C001");
    const qsizetype unnamed = lineStarting("Cust No. : C009");
    ASSERT_GE(named, 0) << lines.join('\n').toStdString();
    ASSERT_GT(unnamed, named);
    // C001's block closes with a rule and an empty line; C009's opens with its name: blanks.
    EXPECT_EQ(lines.mid(named + 3, 1), QStringList {QString(30, ' ')});
    // The named customer's 13-character name is padded with 17 blanks to the same 30 columns.
    EXPECT_TRUE(lines.contains("Acme Hardware" + QString(17, ' ')));
}

TEST_F(ShiftReportTest, YesWithAPrinterOnAPortWritesThePortThenCutsThePaper)
{
    switches({"SHFBANKREP"});
    // Printer type 1 sends the report to the port LPT1, with the drawer code chosen as 1.
    setStation({{"PRNTYPE", "1"}, {"DRAWCODE", "1"}});
    Fifo port(portFile("LPT1"));
    print(ShiftLayout::Columns40, ui::mrYes);
    // The port receives the report's own lines and then a control sequence followed by a line end.
    const QByteArray expected
        = bytesOf(ShiftReportLines(ShiftLayout::Columns40, dmRivex->Station.shiftNo))
        + "\x1b\x6d\r\n";
    EXPECT_EQ(port.read().toStdString(), expected.toStdString());
    // With Yes nothing goes to the station file, and the port stream is released after printing.
    EXPECT_EQ(workFile("SHIFT7.txt"), "<none>");
    EXPECT_FALSE(gPortFile);
}

TEST_F(ShiftReportTest, NoWritesTheFileEvenWithAPortAndStillCutsThePaper)
{
    switches({});
    setStation({{"PRNTYPE", "1"}, {"DRAWCODE", "2"}});
    Fifo port(portFile("LPT1"));
    // No and Cancel both write the file. The sequence the port still receives differs from the one
    // sent with drawer code 1.
    for (int answer : {int(ui::mrNo), int(ui::mrCancel)}) {
        QFile::remove(tmp.path() + "/station/SHIFT7.txt");
        print(ShiftLayout::Columns32, answer);
        EXPECT_EQ(workFile("SHIFT7.txt"),
            bytesOf(ShiftReportLines(ShiftLayout::Columns32, dmRivex->Station.shiftNo)));
        // Reading drains the FIFO, so the second round sees only its own bytes.
        EXPECT_EQ(port.read(), "\x1b\x69\r\n");
    }
}

TEST_F(ShiftReportTest, YesWithAPrinterTypeThatIsNoDigitWritesNothing)
{
    switches({"SHFSUNREP"});
    // Both a letter and an empty setting fail when the printer type is read as a number.
    for (const char *type : {"X", ""}) {
        setStation({{"PRNTYPE", type}});
        dialogs->answerModal(ui::mrYes);
        EXPECT_THROW(PrintShiftReport40(dmRivex->Station.shiftNo), db::Error) << type;
        EXPECT_EQ(workFile("SHIFT7.txt"), "<none>");
        // No FIFO exists here, so a write to the port would have left a plain file behind.
        EXPECT_EQ(fileBytes(portFile("LPT1")), "<none>");
    }
}

TEST_F(ShiftReportTest, APortThatCannotBeOpenedIsAnErrorAndNoCut)
{
    switches({});
    // LPT7 is a port the test station has no file for.
    setStation({{"PRNTYPE", "1"}, {"PRNPORT", "LPT7"}});
    dialogs->answerModal(ui::mrYes);
    EXPECT_THROW(PrintShiftReport40(dmRivex->Station.shiftNo), db::Error);
    EXPECT_FALSE(gPortFile);
}

TEST_F(ShiftReportTest, TheShiftCloseGetsTheReceiptQuestionBack)
{
    switches({});
    dialogs->answerModal(ui::mrNo);
    PrintShiftReport40(dmRivex->Station.shiftNo);
    // `PrintShiftReport40` leaves the question set to the shift report's text.
    EXPECT_EQ(fmPrintDlg->Label1->text(), "Print Shift Report ?");

    dialogs->answerModal(ui::mrNo);
    // `PrintShiftReport` puts the receipt question back once the report is done.
    PrintShiftReport(40, dmRivex->Station.shiftNo);
    EXPECT_EQ(fmPrintDlg->Label1->text(), "Print Receipt ?");

    // Also when the report fails.
    setStation({{"PRNTYPE", "X"}});
    dialogs->answerModal(ui::mrYes);
    EXPECT_THROW(PrintShiftReport(32, dmRivex->Station.shiftNo), db::Error);
    EXPECT_EQ(fmPrintDlg->Label1->text(), "Print Receipt ?");
}

TEST_F(ShiftReportTest, ThePrintedLayoutFollowsTheColumnsAsked)
{
    switches({"SHFBANKREP"});
    // 40 columns gives the 40-column layout, and any other count, here 32 and 30, gives the
    // 32-column one. Each print replaces the file, so it is not removed between rounds.
    for (int columns : {40, 32, 30}) {
        dialogs->answerModal(ui::mrNo);
        PrintShiftReport(columns, dmRivex->Station.shiftNo);
        EXPECT_EQ(workFile("SHIFT7.txt"),
            bytesOf(
                ShiftReportLines(columns == 40 ? ShiftLayout::Columns40 : ShiftLayout::Columns32,
                    dmRivex->Station.shiftNo)))
            << columns;
    }
}

} // namespace
