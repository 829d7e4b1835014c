#pragma once

#include <QString>

namespace db {

// The database and device client's own configuration, $XDG_CONFIG_HOME/vendra/client.ini:
// aliases of data directories, the table password, port device paths, the fiscal printer's
// operator code, the mail transfer agent and the folder that stands for the diskette drive.
// It holds a secret, so it must be private to its owner (mode 0600).
class ClientConfig
{
public:
    static QString filePath();

    // Reads one value; an empty string when the file or the key is missing.
    static QString value(const QString &section, const QString &key);
    // Reads one value that must be there; a missing file or key is a clear error.
    static QString required(const QString &section, const QString &key);

    static QString aliasPath(const QString &alias);
    static QString tablePassword();
    // The folder that stands for the diskette drive "A:\"; empty when none is set.
    static QString removableFolder();
};

} // namespace db
