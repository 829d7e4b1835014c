/*
 * Tests the shared helper routines: amounts in words with caller-given currency words, proper
 * casing, yes/no confirmations, and copying one file or a wildcard pattern into a folder. The
 * dialog tests queue answers on the fixture's scripted dialogs and then read back each dialog
 * shown, with its kind, text and default button. The copy tests start each test with a source
 * folder of four files and an empty target. They compare the target's listing and file contents
 * afterwards, and on failure the messages shown.
 */
#include "data/Routines.h"
#include "data/VarGlobal.h"

#include "support/DialogsFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Amounts in words with the callers' words "Shillings" and "Cents". Blanks are as they come
// out: after " Thousand " or " Million " two blanks stand before the currency word.
TEST(RoutinesTest, AmountsInWords)
{
    struct Case
    {
        double amount;
        const char *words;
    };
    // 1234.56 splits into a whole part of 1234 and 56 cents. Below a thousand, hundreds take "and"
    // before their tens or units, as in 105. A remainder after Thousand or Million takes none, as
    // in 1050.
    const Case cases[] = {
        // Zero, and amounts with nothing to word.
        {0, "Zero"},
        {0.001, "Zero"},
        {0.00001, "Zero"},
        // Units, teens and tens.
        {1, "One Shillings"},
        {7, "Seven Shillings"},
        {13, "Thirteen Shillings"},
        {19, "Nineteen Shillings"},
        {20, "Twenty Shillings"},
        {30, "Thirty Shillings"},
        {45, "Forty-Five Shillings"},
        {99, "Ninety-Nine Shillings"},
        // Hundreds.
        {100, "One Hundred Shillings"},
        {105, "One Hundred and Five Shillings"},
        {110, "One Hundred and Ten Shillings"},
        {999, "Nine Hundred and Ninety-Nine Shillings"},
        // Thousands.
        {1000, "One Thousand  Shillings"},
        {1050, "One Thousand Fifty Shillings"},
        {1234.56, "One Thousand Two Hundred and Thirty-Four Shillings and Fifty-Six Cents"},
        {12000, "Twelve Thousand  Shillings"},
        {12345, "Twelve Thousand Three Hundred and Forty-Five Shillings"},
        {15000, "Fifteen Thousand  Shillings"},
        {21500, "Twenty-One Thousand Five Hundred Shillings"},
        {40000, "Forty Thousand  Shillings"},
        {70001, "Seventy Thousand One Shillings"},
        {100000, "One Hundred Thousand  Shillings"},
        {200500, "Two Hundred Thousand Five Hundred Shillings"},
        {205000, "Two Hundred and Five Thousand  Shillings"},
        {250000, "Two Hundred and Fifty Thousand  Shillings"},
        {999999, "Nine Hundred and Ninety-Nine Thousand Nine Hundred and Ninety-Nine Shillings"},
        // Millions and beyond.
        {1000000, "One Million  Shillings"},
        {1500000, "One Million Five Hundred Thousand  Shillings"},
        {9999999,
            "Nine Million Nine Hundred and Ninety-Nine Thousand Nine Hundred and Ninety-Nine "
            "Shillings"},
        {10000000, "Ten Million  Shillings"},
        {25000000, "Twenty-Five Million  Shillings"},
        {105000300, "One Hundred and Five Million Three Hundred Shillings"},
        {2147483647,
            "Two Billion One Hundred and Forty-Seven Million Four Hundred and Eighty-Three "
            "Thousand Six Hundred and Forty-Seven Shillings"},
        // Cents: the first two decimals, a single one counting as tens, the rest dropped.
        {0.5, "Fifty Cents"},
        {0.05, "Five Cents"},
        {0.99, "Ninety-Nine Cents"},
        {10.5, "Ten Shillings and Fifty Cents"},
        {10.10, "Ten Shillings and Ten Cents"},
        {12.05, "Twelve Shillings and Five Cents"},
        {12.345, "Twelve Shillings and Thirty-Four Cents"},
        {12.999, "Twelve Shillings and Ninety-Nine Cents"},
        {1000.2, "One Thousand  Shillings and Twenty Cents"},
        // A negative amount is worded as its magnitude.
        {-12.5, "Minus Twelve Shillings and Fifty Cents"},
        {-0.25, "Minus Twenty-Five Cents"},
    };
    // The amount is streamed with a failure so the failing case can be identified.
    for (const Case &c : cases)
        EXPECT_EQ(AmountInWords("Shillings", "Cents", c.amount), c.words) << c.amount;
}

TEST(RoutinesTest, AmountInWordsTakesTheCallersWordsOrItsOwn)
{
    // A non-empty word is used exactly as given, even in the singular. Empty words fall back to
    // the routine's own, each with an extra blank before it.
    EXPECT_EQ(AmountInWords("Shilling", "Cents", 250), "Two Hundred and Fifty Shilling");
    EXPECT_EQ(AmountInWords("", "", 5.25), "Five  Shilling(s) and Twenty-Five  Cent(s)");
    // Zero is worded alone, whatever words are passed.
    EXPECT_EQ(AmountInWords("", "", 0), "Zero");
}

// A whole part beyond 32 bits cannot be worded: the conversion error, nothing else.
TEST(RoutinesTest, AmountInWordsRefusesAWholePartBeyondThirtyTwoBits)
{
    // 2147483647 is worded above but one more is refused: the whole part must fit a signed 32-bit
    // integer. The message quotes the number as text, 1e20 as 1e+20.
    const std::pair<double, const char *> cases[] = {
        {2147483648.0, "'2147483648' is not a valid integer value"},
        {3e9, "'3000000000' is not a valid integer value"},
        {1e20, "'1e+20' is not a valid integer value"},
    };
    for (const auto &[amount, message] : cases) {
        // Returning normally counts as a failure; only std::invalid_argument is expected.
        try {
            AmountInWords("Shillings", "Cents", amount);
            ADD_FAILURE() << amount;
        } catch (const std::invalid_argument &e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
}

TEST(RoutinesTest, ProperCase)
{
    // A letter after a blank is upper-cased and the rest of the word lowered. Apostrophes,
    // hyphens, leading digits and tabs do not start a new word, and accented letters are cased
    // too.
    const std::pair<const char *, const char *> cases[] = {
        {"", ""},
        {"HELLO WORLD", "Hello World"},
        {"hello world", "Hello World"},
        {"mAcDonald's o'neil-SMITH", "Macdonald's O'neil-smith"},
        {"two  blanks", "Two  Blanks"},
        {" leading", " Leading"},
        {"tab\tseparated", "Tab\tseparated"},
        {"123abc def", "123abc Def"},
        {"ÉCOLE élan", "École élan"},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(ProperCase(QString::fromUtf8(text)), QString::fromUtf8(expected)) << text;
}

class RoutinesDialogTest : public test::DialogsFixture
{
};

TEST_F(RoutinesDialogTest, ConfirmYesNoIsTrueOnlyForYes)
{
    // Answers are used in order: yes for the first call, no for the second.
    dialogs->answerYes().answerNo();
    EXPECT_TRUE(ConfirmYesNo("Delete Transaction and item lines?"));
    EXPECT_FALSE(ConfirmYesNo("Delete Transaction and item lines?"));
    ASSERT_EQ(dialogs->shown().size(), 2u);
    EXPECT_EQ(dialogs->shown()[0].kind, ui::ScriptedDialogs::Kind::Confirm);
    EXPECT_EQ(dialogs->shown()[0].text, "Delete Transaction and item lines?");
    // The plain confirmation offers Yes as its default button.
    EXPECT_EQ(dialogs->shown()[0].defaultButton, ui::mrYes);
}

TEST_F(RoutinesDialogTest, ADestructiveQuestionDefaultsToNo)
{
    dialogs->answerYes().answerNo();
    EXPECT_TRUE(ConfirmDestructive("Delete Transaction and item lines?"));
    EXPECT_FALSE(ConfirmDestructive("Delete Transaction and item lines?"));
    ASSERT_EQ(dialogs->shown().size(), 2u);
    // Both destructive questions, whichever way they were answered, default to No.
    for (const auto &shown : dialogs->shown())
        EXPECT_EQ(shown.defaultButton, ui::mrNo);
}

// A source folder with four files and an empty copy folder.
class RoutinesCopyTest : public test::DialogsFixture
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first, since it prepares the scripted dialogs the copy tests check.
        test::DialogsFixture::SetUp();
        ASSERT_TRUE(tmp.isValid());
        source = tmp.path() + "/source";
        target = tmp.path() + "/target";
        QDir().mkpath(source);
        QDir().mkpath(target);
        // Each file holds its own name, so a copied file's contents show which source it came
        // from.
        for (const char *name : {"a.txt", "b.txt", "c.dat", "README"})
            write(source + "/" + name, name);
    }
    static void write(const QString &path, const QByteArray &content)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList copied() const
    {
        // Hidden files are included and the list is sorted by name, so the expected lists can be
        // written in order.
        return QDir(target).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir tmp;
    QString source, target;
};

TEST_F(RoutinesCopyTest, CopiesOneFileOrAPatternIntoTheFolder)
{
    struct Case
    {
        const char *source;
        QStringList expected;
    };
    // The *.* pattern also takes README, which has no dot, and a path through sub and back up
    // still reaches b.txt.
    const Case cases[] = {
        {"/a.txt", {"a.txt"}},
        {"/*.txt", {"a.txt", "b.txt"}},
        {"/?.dat", {"c.dat"}},
        {"/*.*", {"README", "a.txt", "b.txt", "c.dat"}},
        {"/sub/../b.txt", {"b.txt"}},
    };
    // sub must exist for the path through it to resolve.
    QDir().mkpath(source + "/sub");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        // The target is emptied before each case, so a listing shows only that case's copies.
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        EXPECT_TRUE(ShellCopyToFolder(source + c.source, target));
        EXPECT_EQ(copied(), c.expected);
        for (const QString &name : c.expected)
            EXPECT_EQ(read(target + "/" + name), name.toUtf8());
    }
    // Successful copies show no dialog at all.
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(RoutinesCopyTest, AFileOfTheSameNameIsReplaced)
{
    // The target already holds a.txt with other contents, which the copy must overwrite.
    write(target + "/a.txt", "old contents");
    EXPECT_TRUE(ShellCopyToFolder(source + "/a.txt", target));
    EXPECT_EQ(read(target + "/a.txt"), "a.txt");
    EXPECT_EQ(copied(), QStringList({"a.txt"}));
}

// Every failure says "Cancelled" and returns false; nothing is shown as success.
TEST_F(RoutinesCopyTest, AFailedCopySaysCancelled)
{
    struct Case
    {
        const char *what;
        std::function<void(QString &, QString &)> arrange; // may change source and folder
    };
    // Each case changes only the source or the folder; "a file onto itself" copies a.txt into the
    // folder it already lives in.
    const Case cases[] = {
        {"no such file", [this](QString &s, QString &) { s = source + "/missing.txt"; }},
        {"no file matches", [this](QString &s, QString &) { s = source + "/*.xyz"; }},
        {"a folder, not a file", [this](QString &s, QString &) { s = source; }},
        {"no copy folder", [this](QString &, QString &t) { t = tmp.path() + "/nowhere"; }},
        {"no copy folder named", [](QString &, QString &t) { t.clear(); }},
        {"a file onto itself", [this](QString &, QString &t) { t = source; }},
        {"a folder in the way",
            [this](QString &s, QString &) {
                // A folder named b.txt in the target stands where the copied file would go.
                QDir().mkpath(target + "/b.txt");
                s = source + "/b.txt";
            }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QString src = source + "/a.txt";
        QString folder = target;
        c.arrange(src, folder);
        // Cleared so that each case's messages are checked on their own.
        dialogs->clear();
        EXPECT_FALSE(ShellCopyToFolder(src, folder));
        EXPECT_EQ(dialogs->messages(), QStringList({"Cancelled"}));
    }
    // Nothing half-made is left in the folder.
    for (const QString &name : QDir(target).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(name.endsWith(".part")) << name.toStdString();
    // The source survives every failed attempt, including the copy onto itself.
    EXPECT_EQ(read(source + "/a.txt"), "a.txt");
}

} // namespace
