// The file of a sale whose outcome is not known: written whole, read back as it was written,
// and, being outside input, refused whole and set aside when it is anything else.
#include "pos/PendingSale.h"

#include "platform/db/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString Station = QStringLiteral("0123456789abcdef");
const QString Key = QStringLiteral("00112233445566778899aabbccddeeff");

class PendingSaleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        oldDir = QDir::currentPath();
        QDir::setCurrent(tmp.path());
    }
    void TearDown() override { QDir::setCurrent(oldDir); }

    static QString file(const QString &name) { return QDir::current().filePath(name); }
    static void write(const QByteArray &bytes)
    {
        QFile f(file(PendingSaleFileName));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Read as the station "0123456789abcdef" of till 02 reads it.
    static std::optional<PendingSale> readBack(QString &refused)
    {
        QString asideAs;
        return ReadPendingSale("02", Station, refused, asideAs);
    }
    static QByteArray read(const QString &name)
    {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }

    QTemporaryDir tmp;
    QString oldDir;
};

TEST_F(PendingSaleTest, ASaleKeptIsReadBackAsWrittenUntilItIsForgotten)
{
    KeepPendingSale({"CSL", "A000123", 2147483647, "02", 34.5, Station, Key});
    // Written again (a later sale), it replaces the first.
    KeepPendingSale({"INV", "0000042", 77, "02", -0.25, Station, Key});
    QString refused = "x";
    const std::optional<PendingSale> sale = readBack(refused);
    ASSERT_TRUE(sale);
    EXPECT_TRUE(refused.isEmpty());
    EXPECT_EQ(sale->type, "INV");
    EXPECT_EQ(sale->transNo, "0000042");
    EXPECT_EQ(sale->lineNo, 77);
    EXPECT_EQ(sale->tillNo, "02");
    EXPECT_DOUBLE_EQ(sale->change, -0.25);
    EXPECT_EQ(sale->station, Station);
    EXPECT_EQ(sale->tellKey, Key);
    // Reading leaves it there: only settling the sale removes it.
    EXPECT_TRUE(readBack(refused));
    ForgetPendingSale();
    EXPECT_FALSE(QFileInfo::exists(file(PendingSaleFileName)));
    EXPECT_FALSE(readBack(refused));
    EXPECT_TRUE(refused.isEmpty());
    ForgetPendingSale(); // nothing to remove is no failure
    EXPECT_EQ(QDir::current().entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
}

// Anything but what the till writes is refused whole, told why and set aside with its bytes;
// nothing of it is taken and the next read finds nothing.
TEST_F(PendingSaleTest, AFileThatIsNotASaleIsRefusedAndSetAside)
{
    const QByteArray good = R"({"version":2,"type":"CSL","transNo":"123","lineNo":7,)"
                            R"("tillNo":"02","station":"0123456789abcdef",)"
                            R"("tellKey":"00112233445566778899aabbccddeeff","change":10})";
    const auto with = [&good](const char *from, const char *to) {
        QByteArray b = good;
        return b.replace(from, to);
    };
    const struct
    {
        const char *what;
        QByteArray bytes;
        const char *reason;
    } cases[] = {
        {"empty", "", "format"},
        {"not JSON", "CSL 123 7", "format"},
        {"cut short", good.left(30), "format"},
        {"an array", "[1,2,3]", "format"},
        {"another version", with("\"version\":2", "\"version\":3"), "format"},
        {"no version", with("\"version\":2,", ""), "format"},
        {"another type", with("\"CSL\"", "\"RCT\""), "values"},
        {"type a number", with("\"CSL\"", "5"), "values"},
        {"number empty", with("\"123\"", "\"\""), "values"},
        {"number too long", with("\"123\"", "\"12345678901\""), "values"},
        {"number with a control", with("\"123\"", "\"12\\n3\""), "values"},
        {"number a number", with("\"123\"", "123"), "values"},
        {"line a text", with(":7,", ":\"7\","), "values"},
        {"line a fraction", with(":7,", ":7.5,"), "values"},
        {"line 0", with(":7,", ":0,"), "values"},
        {"line beyond 32 bits", with(":7,", ":4294967296,"), "values"},
        {"till too long", with("\"02\"", "\"002\""), "values"},
        {"no till", with("\"tillNo\":\"02\",", ""), "values"},
        {"change a text", with(":10}", ":\"10\"}"), "values"},
        {"change huge", with(":10}", ":1e300}"), "values"},
        {"no station", with(R"("station":"0123456789abcdef",)", ""), "values"},
        {"no key", with(R"("tellKey":"00112233445566778899aabbccddeeff",)", ""), "values"},
        {"the earlier format",
            R"({"version":1,"type":"CSL","transNo":"123","lineNo":7,)"
            R"("tillNo":"02","change":10})",
            "format"},
        {"of another till", with(R"("tillNo":"02")", R"("tillNo":"01")"), "another till (01)"},
        {"of another station", with("0123456789abcdef", "fedcba9876543210"), "another station"},
        {"too large", good + QByteArray(5000, ' '), "too large"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        write(c.bytes);
        QString refused;
        EXPECT_FALSE(readBack(refused));
        EXPECT_TRUE(refused.contains(QLatin1String(c.reason))) << refused.toStdString();
        EXPECT_FALSE(QFileInfo::exists(file(PendingSaleFileName)));
        EXPECT_EQ(read(RefusedPendingSaleFileName), c.bytes);
        EXPECT_FALSE(readBack(refused));
        EXPECT_TRUE(refused.isEmpty());
        // Looked into and cleared away, as whoever keeps the till would.
        ASSERT_TRUE(QFile::remove(file(RefusedPendingSaleFileName)));
    }
    // The good one itself is taken, so the cases above fail for their own reason.
    write(good);
    QString refused;
    ASSERT_TRUE(readBack(refused));
}

TEST_F(PendingSaleTest, AFolderOrALinkInItsPlaceIsRefusedAndSetAside)
{
    ASSERT_TRUE(QDir().mkdir(file(PendingSaleFileName)));
    QString refused;
    EXPECT_FALSE(readBack(refused));
    EXPECT_TRUE(refused.contains("not a plain file")) << refused.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file(PendingSaleFileName)));

    // A link to a good file elsewhere is not followed.
    QTemporaryDir elsewhere;
    QFile target(elsewhere.filePath("sale.json"));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write(R"({"version":2,"type":"CSL","transNo":"1","lineNo":1,"tillNo":"02",)"
                 R"("station":"0123456789abcdef",)"
                 R"("tellKey":"00112233445566778899aabbccddeeff","change":0})");
    target.close();
    ASSERT_TRUE(QFile::link(target.fileName(), file(PendingSaleFileName)));
    EXPECT_FALSE(readBack(refused));
    EXPECT_TRUE(refused.contains("not a plain file")) << refused.toStdString();
    EXPECT_FALSE(QFileInfo(file(PendingSaleFileName)).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(target.fileName()));
}

// The set-aside name taken (by a folder, by a file refused before): the file is kept under the
// next free name, whole, and nothing that was there is touched.
TEST_F(PendingSaleTest, AFileRefusedIsKeptUnderAFreeNameWhenTheNameIsTaken)
{
    ASSERT_TRUE(QDir().mkpath(file(RefusedPendingSaleFileName) + "/inside"));
    {
        QFile before(file("pending-sale.refused-2.json"));
        ASSERT_TRUE(before.open(QIODevice::WriteOnly));
        before.write("refused before");
    }
    const QByteArray bad = R"({"version":2,"type":"CSL"})";
    write(bad);
    QString refused;
    QString asideAs;
    EXPECT_FALSE(ReadPendingSale("02", Station, refused, asideAs));
    EXPECT_FALSE(refused.isEmpty());
    EXPECT_EQ(asideAs, "pending-sale.refused-3.json");
    EXPECT_FALSE(QFileInfo::exists(file(PendingSaleFileName)));
    EXPECT_EQ(read("pending-sale.refused-3.json"), bad);
    EXPECT_EQ(read("pending-sale.refused-2.json"), "refused before");
    EXPECT_TRUE(QFileInfo(file(RefusedPendingSaleFileName) + "/inside").isDir());
    // Set aside from outside (its values disagree with the data), likewise.
    write(bad);
    EXPECT_EQ(SetAsidePendingSale(), "pending-sale.refused-4.json");
    EXPECT_EQ(read("pending-sale.refused-4.json"), bad);
    EXPECT_FALSE(QFileInfo::exists(file(PendingSaleFileName)));
}

TEST_F(PendingSaleTest, AFileThatCannotBeWrittenOrRemovedRaisesItsReason)
{
    // A folder of that name holding a file: it can be neither replaced nor removed.
    ASSERT_TRUE(QDir().mkpath(file(PendingSaleFileName) + "/inside"));
    EXPECT_THROW(KeepPendingSale({"CSL", "1", 1, "02", 0, {}, {}}), db::Error);
    EXPECT_THROW(ForgetPendingSale(), db::Error);
}

} // namespace
