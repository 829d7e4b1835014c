/*
 * Checks that hashPassword gives a salted argon2id string that never holds the clear text. It also
 * checks that verifyPassword accepts only the exact text the hash was made from, across case,
 * length, trailing space, non-ASCII and empty input, and that any stored value that is not a whole
 * hash fails.
 */
#include "platform/db/Passwords.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using db::hashPassword;
using db::verifyPassword;

TEST(Passwords, OnlyTheExactTextVerifies)
{
    const QString hash = hashPassword("SECRET7");
    struct Case
    {
        QString typed;
        bool verifies;
    };
    const Case cases[] = {
        {"SECRET7", true},
        {"secret7", false}, // the caller upper-cases; the verifier compares exactly
        {"SECRET", false},
        {"SECRET77", false},
        {"SECRET7 ", false},
        {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(verifyPassword(c.typed, hash), c.verifies);
    }
}

TEST(Passwords, TextBeyondAsciiAndEmptyTextRoundTrip)
{
    const QString text = QStringLiteral("\u00c7AY\u00dc");
    EXPECT_TRUE(verifyPassword(text, hashPassword(text)));
    // A plain-ASCII look-alike of the accented text must fail, so characters are not folded before
    // hashing.
    EXPECT_FALSE(verifyPassword("CAYU", hashPassword(text)));
    EXPECT_TRUE(verifyPassword("", hashPassword("")));
}

TEST(Passwords, HashesAreSaltedArgon2idWithoutTheClearText)
{
    const QString first = hashPassword("MANAGER");
    const QString second = hashPassword("MANAGER");
    // The same text hashed twice gives different strings, which shows each hash carries its own
    // salt, yet both verify.
    EXPECT_NE(first, second);
    EXPECT_TRUE(verifyPassword("MANAGER", first));
    EXPECT_TRUE(verifyPassword("MANAGER", second));
    for (const QString &hash : {first, second}) {
        EXPECT_TRUE(hash.startsWith("$argon2id$")) << hash.toStdString();
        EXPECT_FALSE(hash.contains("MANAGER", Qt::CaseInsensitive)) << hash.toStdString();
    }
}

TEST(Passwords, StoredValueThatIsNotAHashNeverVerifies)
{
    const QString good = hashPassword("ADMIN");
    // Empty, blank, clear text, prefix only, garbage-filled, cut short by five characters and
    // padded with 200 characters: none of these may verify.
    for (const QString &stored : {QString(), QString(""), QString("ADMIN"), QString("   "),
             QString("$argon2id$"), QString("$argon2id$v=19$m=65536,t=2,p=1$garbage$garbage"),
             good.left(good.size() - 5), good + QString(200, 'A')}) {
        SCOPED_TRACE(stored.toStdString());
        EXPECT_FALSE(verifyPassword("ADMIN", stored));
    }
}

} // namespace
