#include "platform/db/Passwords.h"

#include "platform/db/Error.h"

#include <QByteArray>
#include <sodium.h>

namespace db {

namespace {

// libsodium must be initialised once before use; a function-local static makes that thread-safe.
void ensureSodium()
{
    static const int ready = sodium_init();
    if (ready < 0)
        throw db::Error(QStringLiteral("The password library cannot be initialised."));
}

// A UTF-8 copy of a password that is wiped when it goes out of scope, whatever path leaves.
class WipedUtf8
{
public:
    explicit WipedUtf8(const QString &text)
        : m_bytes(text.toUtf8())
    { }
    ~WipedUtf8() { sodium_memzero(m_bytes.data(), size_t(m_bytes.size())); }
    WipedUtf8(const WipedUtf8 &) = delete;
    WipedUtf8 &operator=(const WipedUtf8 &) = delete;
    const char *data() const { return m_bytes.constData(); }
    unsigned long long size() const { return static_cast<unsigned long long>(m_bytes.size()); }

private:
    QByteArray m_bytes;
};

bool gCheapHashes = false;

} // namespace

void useCheapHashesForTests()
{
    gCheapHashes = true;
}

QString hashPassword(const QString &upperCasedText)
{
    ensureSodium();
    const WipedUtf8 text(upperCasedText);
    char out[crypto_pwhash_STRBYTES];
    const unsigned long long ops
        = gCheapHashes ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t mem
        = gCheapHashes ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    if (crypto_pwhash_str(out, text.data(), text.size(), ops, mem) != 0)
        throw db::Error(QStringLiteral("Not enough memory to protect the password."));
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString &typed, const QString &storedHash)
{
    // Only a libsodium hash string can verify; anything else (empty, clear text, too long to be
    // one) is rejected before the library sees it.
    const QByteArray stored = storedHash.trimmed().toLatin1();
    if (stored.isEmpty() || stored.size() >= qsizetype(crypto_pwhash_STRBYTES)
        || !stored.startsWith("$argon2"))
        return false;
    ensureSodium();
    const WipedUtf8 text(typed);
    return crypto_pwhash_str_verify(stored.constData(), text.data(), text.size()) == 0;
}

} // namespace db
