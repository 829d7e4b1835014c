/*
 * Reads the client's settings from an INI file under $XDG_CONFIG_HOME, or under ~/.config when
 * that variable is unset or empty. Each call works out the path again and opens the file anew, so
 * nothing is cached between calls. value() returns an empty string for a missing file or key.
 * required() throws Error for a file that group or others may read or write, or for an empty
 * value. The named accessors pass through one of these two.
 */
#include "platform/db/ClientConfig.h"

#include "platform/db/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace db {

QString ClientConfig::filePath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/vendra/client.ini");
}

QString ClientConfig::value(const QString &section, const QString &key)
{
    const QString path = filePath();
    if (!QFileInfo::exists(path))
        return {};
    QSettings ini(path, QSettings::IniFormat);
    // A value with commas (a password hash has them) reads back as a list unless quoted.
    const QVariant v = ini.value(section + '/' + key);
    // QSettings reads an unquoted a,b,c as three items; joining them with commas gives back
    // "a,b,c".
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(',');
    return v.toString();
}

QString ClientConfig::required(const QString &section, const QString &key)
{
    const QString path = filePath();
    if (!QFileInfo::exists(path))
        throw Error(QStringLiteral("The client configuration %1 is missing.").arg(path));
    // It holds the table password: no one else may read it, nor write another in.
    const auto perms = QFile::permissions(path);
    // The mode is checked before anything is read, so a 0644 file throws even when the key is
    // present.
    if (perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther))
        throw Error(QStringLiteral("The client configuration %1 must be readable by its owner "
                                   "only (mode 0600).")
                        .arg(path));
    if (perms & (QFileDevice::WriteGroup | QFileDevice::WriteOther))
        throw Error(QStringLiteral("The client configuration %1 must be writable by its owner "
                                   "only (mode 0600).")
                        .arg(path));
    QString v = value(section, key);
    // An empty value counts as missing, just like an absent key.
    if (v.isEmpty())
        throw Error(QStringLiteral("The client configuration %1 has no %2 in [%3].")
                        .arg(path, key, section));
    return v;
}

QString ClientConfig::aliasPath(const QString &alias)
{
    return required(QStringLiteral("Aliases"), alias);
}

QString ClientConfig::tablePassword()
{
    return required(QStringLiteral("Security"), QStringLiteral("TablePassword"));
}

QString ClientConfig::removableFolder()
{
    // Goes through value(), so it never throws and does not need the file to be mode 0600.
    return value(QStringLiteral("Paths"), QStringLiteral("Removable"));
}

} // namespace db
