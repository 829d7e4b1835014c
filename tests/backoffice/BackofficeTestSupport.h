#pragma once

#include "platform/db/Passwords.h"
#include "pos/PosFixture.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QWidget>

namespace test {

// Argon2id is slow on purpose: one hash per password for the whole program.
inline const QString &hashOf(const QString &password)
{
    static QHash<QString, QString> hashes;
    auto it = hashes.find(password);
    if (it == hashes.end())
        it = hashes.insert(password, db::hashPassword(password));
    return *it;
}

// Types text into a control key by key, as a user does.
inline void type(QWidget *target, const QString &text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, int(c.toUpper().unicode()), Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(
            QEvent::KeyRelease, int(c.toUpper().unicode()), Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
}

// Adds or replaces a user row with the given rights (MENUn fields set true).
inline void addUser(const QString &code, const QString &password, const QString &name,
    const QList<int> &rights = {})
{
    db::Table &u = dmRivex->taUsers;
    if (u.locate("USER", {code}))
        u.edit();
    else
        u.append();
    u.fieldByName(u"USER")->setValue(code);
    u.fieldByName(u"TPASSWORD")->setValue(hashOf(password));
    u.fieldByName(u"NAME")->setValue(name);
    u.fieldByName(u"LEVEL")->setValue(5);
    u.fieldByName(u"CATEGORY")->setValue("A");
    u.fieldByName(u"Access")->setValue("02");
    for (int n = 1; n <= 50; ++n)
        u.fieldByName(QStringLiteral("MENU%1").arg(n))->setValue(rights.contains(n));
    u.post();
}

// One field of a row as the file holds it, whatever the data module's cursor does.
inline QVariant stored(
    const QString &table, const QString &keyField, const QVariant &key, const QString &field)
{
    db::Table t(&dmRivex->dbRivex, table);
    t.open();
    if (keyField.isEmpty())
        t.first();
    else if (!t.locate(keyField, {key}))
        return {};
    return t.isEmpty() ? QVariant() : t.fieldByName(field)->value();
}

} // namespace test
