/*
 * Checks a sign-on against the data module's tables. CheckUserPassword looks up taUsers by code
 * and verifies the typed text against that row's stored hash. The login then reads the user's
 * rights from the row the lookup leaves current. CompanyHasSeveralTerminals reads TERM from
 * taSystemId. CheckTillAccess decides from the station's till and the user's level, category and
 * access code.
 */
#include "pos/LoginRules.h"

#include "data/Data.h"
#include "platform/db/Passwords.h"
#include "platform/ui/Application.h"

UserCheck CheckUserPassword(const QString &userCode, QString &typed)
{
    db::Table &users = dmRivex->taUsers;
    const bool found = users.locate(QStringLiteral("USER"), {userCode})
        && users.fieldByName(u"USER")->asString() == userCode;
    // verifyPassword runs only for a found user, so a missing code never reaches the hash check.
    const bool verified
        = found && db::verifyPassword(typed, users.fieldByName(u"TPASSWORD")->asString());
    typed.fill(QChar(0));
    if (!found)
        return UserCheck::NotFound;
    return verified ? UserCheck::Accepted : UserCheck::WrongPassword;
}

bool CompanyHasSeveralTerminals()
{
    return dmRivex->taSystemId.fieldByName(u"TERM")->asString() != QLatin1String("01");
}

bool CheckTillAccess(bool severalTerminals, const QString &tillNo, int level,
    const QString &category, const QString &access)
{
    if (!severalTerminals)
        return true;
    const bool headOfficeAdmin
        = tillNo == QLatin1String("Z") && level >= 9 && category == QLatin1String("A");
    if (headOfficeAdmin || tillNo == access)
        return true;
    ui::dialogs().showMessage(
        QStringLiteral("You do not have enought rights to access this Warehouse !!!"));
    return false;
}
