#pragma once

#include "data/VarGlobal.h"

#include <QString>
#include <QStringList>

// The one password gate of the system: the password prompt under the gate's caption, checked
// against the stored hashes it accepts; an accepted password is logged (RvLogFile), a wrong
// one shows the refusal (the access-rights message unless the gate names its own), a cancelled
// prompt does nothing. True only when accepted. A null caption keeps the prompt's current one.
bool PasswordGate(const QString &caption, const QStringList &storedHashes, bool logRow = true,
    const QString &refusal = {});

// Appends a user's row (user, date, time) to the log table, opened and closed around the
// write; the one writer of log rows (login, gates, change of cashier).
void AppendLogRow(const QString &userCode = gUserCode);

// The company's passwords (stored hashes) by field: "PASSWORD", "MPASSWORD", ...
QString CompanyPassword(const char *field);
