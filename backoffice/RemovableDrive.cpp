#include "backoffice/RemovableDrive.h"

#include "platform/db/ClientConfig.h"
#include "platform/ui/Application.h"

#include <QDir>
#include <QStringList>

#include <optional>

namespace drive {

namespace {

// The parts of the path after "A:", with backslashes read as separators and "." and ".." left
// out; nothing when the path does not name the drive.
std::optional<QStringList> afterDrive(const QString &path)
{
    if (!path.startsWith(QLatin1String("a:"), Qt::CaseInsensitive))
        return std::nullopt;
    QStringList below;
    for (const QString &part : path.mid(2).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts))
        if (part != QLatin1String(".") && part != QLatin1String(".."))
            below << part;
    return below;
}

} // namespace

QString noFolderMessage()
{
    return QStringLiteral("No folder stands for Drive A: the files were not copied !!!");
}

bool namesDriveA(const QString &path)
{
    return afterDrive(path).has_value();
}

QString folderOrRefuse()
{
    const QString folder = db::ClientConfig::removableFolder();
    if (folder.isEmpty())
        ui::dialogs().showMessage(noFolderMessage());
    return folder;
}

QString resolve(const QString &path)
{
    const std::optional<QStringList> below = afterDrive(path);
    if (!below)
        return path;
    const QString folder = folderOrRefuse();
    if (folder.isEmpty())
        return {};
    return below->isEmpty() ? folder : QDir(folder).filePath(below->join(u'/'));
}

} // namespace drive
