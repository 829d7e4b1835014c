#pragma once

#include <QString>

// The rules a sign-on applies, shared by the login at start-up and the change of cashier at
// the till, so that both accept and refuse the same users.

// How a typed user code and password fare against the users table.
enum class UserCheck {
    NotFound, // no user carries the code
    WrongPassword, // the user exists; the password does not verify
    Accepted,
};

// Finds the user by its code alone (the whole code: a longer code typed never matches a stored
// code that is only its beginning) and verifies the typed password against the stored hash.
// On WrongPassword and Accepted the users table stands on the user's row. The typed text is
// wiped before the call returns, whatever the outcome.
UserCheck CheckUserPassword(const QString &userCode, QString &typed);

// Whether the company runs several terminals: its TERM is not "01".
bool CompanyHasSeveralTerminals();

// The till-access rule: in a company with several terminals a user works only at the till its
// access code names; only a user of level 9 or more and category "A" works at the head-office
// station "Z" whatever the code. With one terminal every user works anywhere. When the rule
// refuses, "You do not have enought rights to access this Warehouse !!!" is shown and the
// result is false.
bool CheckTillAccess(bool severalTerminals, const QString &tillNo, int level,
    const QString &category, const QString &access);
