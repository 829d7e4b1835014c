#pragma once

// The one password verifier of the system. The company's four passwords and every user's are
// stored as salted Argon2id hashes, never as clear text, and every password gate checks the typed
// text through verifyPassword. The text hashed and checked is the upper-cased text the password
// dialog produces: the caller upper-cases it, these routines compare exactly, so "secret" does not
// match a hash made from "SECRET".

#include <QString>

namespace db {

// A salted Argon2id hash of the text (libsodium's "$argon2id$..." string), to be stored in place
// of the password. Two calls with the same text give different strings. Raises db::Error when
// the hash cannot be computed (out of memory).
QString hashPassword(const QString &upperCasedText);

// True when the typed text is the one the stored hash was made from. An empty stored value, or
// one that is not such a hash (a clear password included), never verifies. The routine's own
// copy of the typed text is wiped before it returns.
bool verifyPassword(const QString &typed, const QString &storedHash);

// Makes hashPassword use libsodium's smallest cost from now on. Only the test programs call it:
// they hash thousands of passwords, and the interactive cost made that most of their run time.
// Verification reads the cost from the stored hash, so hashes made either way keep verifying.
void useCheapHashesForTests();

} // namespace db
