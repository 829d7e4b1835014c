/*
 * Maps the fmPassword prompt's three outcomes to true or false and writes a log row for an
 * accepted gate. Log rows go to taRvLogFile, which is opened and closed around each write. Company
 * password hashes are read from taSystemId.
 */
#include "pos/PasswordGate.h"

#include "data/Data.h"
#include "data/VarGlobal.h"
#include "platform/ui/Application.h"
#include "pos/EdPassWord.h"

#include <QDate>
#include <QTime>

bool PasswordGate(
    const QString &caption, const QStringList &storedHashes, bool logRow, const QString &refusal)
{
    // An empty but not null caption still takes the captioned overload.
    const TfmPassword::Check check = caption.isNull()
        ? fmPassword->AskPassword(storedHashes)
        : fmPassword->AskPassword(caption, storedHashes);
    switch (check) {
    case TfmPassword::Check::Cancelled:
        return false;
    case TfmPassword::Check::Refused:
        ui::dialogs().showMessage(refusal.isEmpty()
                ? QStringLiteral("You do not have Enough Access Rights for this Option !!")
                : refusal);
        return false;
    case TfmPassword::Check::Accepted:
        break;
    }
    if (logRow)
        AppendLogRow();
    return true;
}

void AppendLogRow(const QString &userCode)
{
    db::Table &log = dmRivex->taRvLogFile;
    try {
        // Open, append and post all sit inside the try, so a failure at any step closes the table
        // before the error goes on.
        log.open();
        log.append();
        log.fieldByName(u"UserName")->setValue(userCode);
        log.fieldByName(u"LoginDate")->setValue(QDate::currentDate());
        log.fieldByName(u"LoginTime")->setValue(QTime::currentTime());
        log.post();
    } catch (...) {
        log.close(); // drops a row that could not be posted
        throw;
    }
    log.close();
}

QString CompanyPassword(const char *field)
{
    return dmRivex->taSystemId.fieldByName(QString::fromLatin1(field))->asString();
}
