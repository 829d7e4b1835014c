/*
 * Tests the Pastel export. PastelNumber writes numbers in a locale-free form, PastelCsvLine quotes
 * all 18 fields of a line, and WritePastelFile replaces the file with CRLF lines or raises a
 * db::Error. With the fixture's shift 7, TfmPastelRpt's OpenShift builds the sales or purchase
 * batch chosen by gExportPurchases, and Lines and LeftOut report what it produced and what it
 * dropped. The later tests check sign, side, VAT code, account, five-cent rounding and stored
 * amounts field by field.
 */
#include "reports/RptPastel.h"

#include "PastelFixture.h"

#include "data/Data.h"
#include "platform/db/Error.h"
#include "support/GlobalWindows.h"
#include "support/StationRow.h"

#include <QFile>
#include <QLocale>

namespace {

TEST(PastelNumber, GeneralFormWithAPointWhateverTheLocale)
{
    // The default locale is saved and restored, so the German default used here does not leak into
    // later tests. Failed EXPECTs do not stop the test, so the restore still runs.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const struct
    {
        double value;
        const char *text;
    } cases[] = {{232, "232"}, {-100, "-100"}, {0.5, "0.5"}, {1234567.25, "1234567.25"},
        {-0.0, "0"}, {0, "0"}, {-8.3, "-8.3"}, {1.0 / 3, "0.333333333333333"}};
    for (const auto &c : cases)
        EXPECT_EQ(PastelNumber(c.value), c.text) << c.value;
    QLocale::setDefault(before);
}

TEST(PastelCsvLine, EveryValueQuotedQuotesDoubledLineBreaksBlanked)
{
    PastelLine values;
    // Every field is "1" except field 5, so the expected line is 17 quoted "1"s around the case's
    // written form.
    values.fill(QStringLiteral("1"));
    const struct
    {
        const char *value, *written;
    } cases[] = {{"TEA \"GOLD\", 250G", "\"TEA \"\"GOLD\"\", 250G\""},
        {"Paid\r\nin full", "\"Paid  in full\""}, {"a\rb\nc", "\"a b c\""}, {"", "\"\""},
        {" ", "\" \""}, {"\"", "\"\"\"\""}};
    for (const auto &c : cases) {
        values[5] = QString::fromUtf8(c.value);
        const QString line = PastelCsvLine(values);
        EXPECT_EQ(line,
            "\"1\",\"1\",\"1\",\"1\",\"1\"," + QString::fromUtf8(c.written)
                + ",\"1\",\"1\",\"1\",\"1\",\"1\",\"1\",\"1\",\"1\",\"1\",\"1\",\"1\",\"1\"")
            << c.value;
    }
}

class WritePastelFileTest : public ::testing::Test
{
protected:
    QTemporaryDir tmp;
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        // A missing file reads as "<missing>", so the comparison fails with a visible value rather
        // than an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

TEST_F(WritePastelFileTest, ReplacesTheFileWithCrLfLines)
{
    const QString path = tmp.filePath("PLSales7.csv");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // The old content is longer than the new, so exact equality shows that the file was
        // replaced rather than partly overwritten.
        old.write("an older, longer export\r\nwith two lines\r\n");
    }
    PastelLine a, b;
    a.fill(QStringLiteral("A"));
    b.fill(QStringLiteral("B"));
    WritePastelFile(path, {a, b});
    const QByteArray text = read(path);
    // Each line ends in CRLF, including the last one, and is compared as Latin-1 bytes.
    EXPECT_EQ(text, (PastelCsvLine(a) + "\r\n" + PastelCsvLine(b) + "\r\n").toLatin1());
}

TEST_F(WritePastelFileTest, AFileThatCannotBeCreatedRaisesItsNameAndLeavesNothing)
{
    // The folder does not exist, so the file cannot be created.
    const QString path = tmp.filePath("no-such-folder/PLSales7.csv");
    PastelLine a;
    a.fill(QStringLiteral("A"));
    try {
        WritePastelFile(path, {a});
        FAIL() << "no error";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.message().contains(path)) << e.what();
    }
    // After the error no file of that name may remain.
    EXPECT_FALSE(QFile::exists(path));
}

// ---- the sales and purchase lines of the fixture's shift --------------------------------------

class RptPastelTest : public test::PastelFixture
{
protected:
    void SetUp() override
    {
        PastelFixture::SetUp();
        fmPastelRpt = new TfmPastelRpt;
    }
    void TearDown() override
    {
        test::dropGlobal(fmPastelRpt);
        PastelFixture::TearDown();
    }
    // The lines of a batch of shift 7, each as the file writes it.
    static QStringList linesOf(int purchases)
    {
        // gExportPurchases is global and selects the batch: 0 builds sales and 1 builds purchases.
        // It is set on every call because cases switch between the two.
        gExportPurchases = qint16(purchases);
        fmPastelRpt->OpenShift(7);
        QStringList out;
        for (const PastelLine &l : fmPastelRpt->Lines())
            out << PastelCsvLine(l);
        return out;
    }
    static QString lineWith(const QStringList &lines, const QString &ref, const QString &name)
    {
        // The ref and the name are matched as adjacent quoted fields in their written form, so a
        // name holding quotes must be given with them doubled.
        for (const QString &l : lines)
            if (l.contains(",\"" + ref + "\",\"" + name + "\","))
                return l;
        // A marker string in place of a line makes the failing expectation show which ref and name
        // were not found.
        return "<no line of " + ref + ' ' + name + '>';
    }
    // The values of a line whose values hold no '","'.
    static QStringList fields(QString line)
    {
        if (!line.startsWith('"') || !line.endsWith('"'))
            return {};
        line = line.mid(1, line.size() - 2);
        QStringList out = line.split("\",\"");
        for (QString &f : out)
            f.replace("\"\"", "\"");
        return out;
    }
};

// Cash sale 123 of 05/03/2024: 2 x 116.00 at VAT 16 %, warehouse department "0000", sub-group
// category "4000".
TEST_F(RptPastelTest, TheWorkedLine)
{
    // The amount 232 is written twice, at field 6 and at field 17, with VAT code 1 and VAT 32.
    EXPECT_EQ(lineWith(linesOf(0), "123", "SUGAR 1KG"),
        "\"03\",\"05/03/2024\",\"D\",\"CASH01\",\"123\",\"SUGAR 1KG\",\"232\",\"1\",\"32\","
        "\" \",\" \",\"00004000\",\"1\",\"1\",\"0\",\"0\",\"0\",\"232\"");
}

// Sign, side, VAT code and ledger account by document type and product.
TEST_F(RptPastelTest, SideSignVatCodeAndAccount)
{
    const struct
    {
        int purchases;
        const char *ref, *name, *side, *amount, *vatCode, *vat, *account;
    } cases[] = {
        {0, "77", "Bread Loaf", "D", "-60", "1", "-8.28", "00004100"},
        {0, "123", "SALT 500G", "D", "20.88", "0", "2.88", "00004000"},
        {0, "502", "TEA \"\"GOLD\"\", 250G", "D", "50", "1", "6.9", "00001234"},
        {1, "G100", "Bread Loaf", "C", "-580", "1", "-80", "20004100"},
        {1, "R5", "Soda 500ml", "C", "40", "1", "5.52", "20004000"},
    };
    for (const auto &c : cases) {
        const QString line = lineWith(linesOf(c.purchases), c.ref, c.name);
        const QStringList f = fields(line);
        ASSERT_EQ(f.size(), 18) << line.toStdString();
        // Field 17 is compared with the same amount as field 6, since the line carries the amount
        // twice.
        EXPECT_EQ(QStringList({f[2], f[6], f[7], f[8], f[11], f[17]}).join('|'),
            QStringList({c.side, c.amount, c.vatCode, c.vat, c.account, c.amount}).join('|'))
            << line.toStdString();
    }
}

// Two cash sales numbered 123 each export their own line once; void sales and other shifts'
// documents stay out; the lines the inner joins drop are counted.
TEST_F(RptPastelTest, EachDocumentsOwnLinesOnlyAndTheLeftOutCounted)
{
    const QStringList sales = linesOf(0);
    EXPECT_EQ(sales.filter(",\"123\",").size(), 2) << sales.join('\n').toStdString();
    EXPECT_TRUE(sales.filter(",\"1003\",").isEmpty()); // void
    EXPECT_TRUE(sales.filter(",\"2001\",").isEmpty()); // shift 6
    EXPECT_TRUE(sales.filter(",\"1004\",").isEmpty()); // cashier without a user row
    // LeftOut is read right after each batch is opened and reports that batch: 3 lines dropped
    // from the sales and 1 from the purchases.
    EXPECT_EQ(fmPastelRpt->LeftOut(7), 3);

    const QStringList purchases = linesOf(1);
    EXPECT_EQ(purchases.size(), 2) << purchases.join('\n').toStdString();
    EXPECT_TRUE(purchases.filter(",\"G050\",").isEmpty()); // shift 6
    EXPECT_EQ(fmPastelRpt->LeftOut(7), 1);
}

// Values round to 0.05 only in the local currency and only when the station asks for it;
// otherwise to the whole cent.
TEST_F(RptPastelTest, FiveCentRoundingFollowsCurrencyAndSwitch)
{
    const struct
    {
        const char *currency;
        bool round;
        const char *vat;
    } cases[] = {{"LOC", true, "8.3"}, {"LOC", false, "8.28"}, {"USD", true, "8.28"}};
    for (const auto &c : cases) {
        gCurrencyCode = c.currency;
        test::setRounding(*dmRivex, c.round);
        const QString line = lineWith(linesOf(0), "1001", "Bread Loaf");
        // Worked: VAT inside 60 at 16 % is 60 - 60/1.16 = 8.276. That gives 8.28 to the cent, and
        // 8.30, written 8.3, to the nearest 0.05 when rounding to 0.05 applies.
        EXPECT_TRUE(line.contains(QString(",\"60\",\"1\",\"%1\",").arg(c.vat)))
            << c.currency << c.round << line.toStdString();
    }
    // Rounding is switched off again so that the station setting does not carry into later tests.
    test::setRounding(*dmRivex, false);
}

// A line posted at a till that rounds to 0.05 exports the amounts it stored, on a station that
// does not round: 9.99 stored as 10.00 with VAT 1.40.
TEST_F(RptPastelTest, AStoredLineExportsWhatItStored)
{
    document("RvSales", "CSL", "555", 30, QDate(2024, 3, 5), "CASH01", {{"P4", 1, 9.99}});
    // SalesLineAmounts works out the line's stored amounts in LOC with rounding on, as the
    // rounding till would have stored them.
    const data::LineValues v = SalesLineAmounts({1, 9.99, 0, 16, 0}, "LOC", true);
    db::Query q(&dmRivex->dbRivex);
    // The amounts of the inserted line (TRANSTYPE CSL, LINENO 30) are overwritten with those
    // values, so the export can only show 10.00 if it reads what was stored.
    q.setSql("Update Rvitems Set AMOUNTEXCL = :e, AMOUNTDISC = :d, AMOUNTVAT = :v,"
             " AMOUNTLEVY = :l, AMOUNTINCL = :i Where TRANSTYPE = 'CSL' And LINENO = 30");
    for (const auto &[name, value] :
        {std::pair {"e", v.gross}, {"d", v.discount}, {"v", v.vat}, {"l", v.levy}, {"i", v.total}})
        q.setParam(name, value);
    q.execSql();
    ASSERT_NEAR(v.total, 10.00, 0.001);
    // With rounding off, working the amounts out again would not give 10; the expected 10, 1.4 and
    // 10 come from the stored row.
    test::setRounding(*dmRivex, false);
    const QStringList f = fields(lineWith(linesOf(0), "555", "SUGAR 1KG"));
    ASSERT_EQ(f.size(), 18);
    EXPECT_EQ(QStringList({f[6], f[8], f[17]}).join('|'), "10|1.4|10");
}

} // namespace
