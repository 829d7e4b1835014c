// The file of a till sale whose outcome is not known: written whole with QSaveFile, read back
// as outside input (bounded in size, every value checked for its type and range), set aside
// when it cannot be taken, removed once the sale is settled.
#include "pos/PendingSale.h"

#include "platform/db/DataFolder.h"
#include "platform/db/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSaveFile>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

const QString PendingSaleFileName = QStringLiteral("pending-sale.json");
const QString RefusedPendingSaleFileName = QStringLiteral("pending-sale.refused.json");

namespace {

// 2: the station's identity and the posting's key are part of it.
constexpr int FormatVersion = 2;
// What this format ever needs, with room; anything larger is not ours.
constexpr qint64 MaxFileSize = 4096;

QString path(const QString &name)
{
    return QDir::current().filePath(name);
}

// A text value of `key` of at most `maxSize` printable characters, not empty.
std::optional<QString> text(const QJsonObject &o, const char *key, int maxSize)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        return std::nullopt;
    const QString s = v.toString();
    if (s.isEmpty() || s.size() > maxSize)
        return std::nullopt;
    for (const QChar c : s)
        if (!c.isPrint())
            return std::nullopt;
    return s;
}

// Reads the file's values; the reason it cannot be taken otherwise.
std::optional<PendingSale> parse(const QByteArray &bytes, QString &reason)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        reason = QStringLiteral("it is not the format the till writes");
        return std::nullopt;
    }
    const QJsonObject o = doc.object();
    if (o.value(QLatin1String("version")).toInt(-1) != FormatVersion) {
        reason = QStringLiteral("it is not the format the till writes");
        return std::nullopt;
    }
    PendingSale sale;
    const std::optional<QString> type = text(o, "type", 3);
    const std::optional<QString> transNo = text(o, "transNo", 10);
    const std::optional<QString> tillNo = text(o, "tillNo", 2);
    const std::optional<QString> station = text(o, "station", 32);
    const std::optional<QString> tellKey = text(o, "tellKey", 32);
    const QJsonValue lineNo = o.value(QLatin1String("lineNo"));
    const QJsonValue change = o.value(QLatin1String("change"));
    const double line = lineNo.toDouble(-1);
    const double owed = change.toDouble(std::numeric_limits<double>::quiet_NaN());
    if (!type || (*type != QLatin1String("CSL") && *type != QLatin1String("INV")) || !transNo
        || !tillNo || !station || !tellKey || !lineNo.isDouble() || line < 1
        || line > double(std::numeric_limits<qint32>::max()) || line != std::floor(line)
        || !change.isDouble() || !std::isfinite(owed) || std::fabs(owed) > 1e12) {
        reason = QStringLiteral("its values are not those of a sale");
        return std::nullopt;
    }
    sale.type = *type;
    sale.transNo = *transNo;
    sale.tillNo = *tillNo;
    sale.lineNo = qint32(line);
    sale.change = owed;
    sale.station = *station;
    sale.tellKey = *tellKey;
    return sale;
}

// Moves a file that cannot be taken out of the way, keeping it for whoever looks into it: under
// the set-aside name, or the first free one after it when that is taken (by an earlier refused
// file, or anything else). The name it is kept under; empty when it could not be moved.
QString setAside()
{
    const QByteArray from = path(PendingSaleFileName).toLocal8Bit();
    for (int n = 1; n <= 100; ++n) {
        const QString name = n == 1 ? RefusedPendingSaleFileName
                                    : QStringLiteral("pending-sale.refused-%1.json").arg(n);
        const QByteArray to = path(name).toLocal8Bit();
        // Moved only onto a free name: whatever has the name is never written over.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE)
            == 0)
            return name;
        if (errno == EEXIST)
            continue;
        // A file system that cannot rename so: a second name made only where none is, then
        // the first let go.
        if (errno != EINVAL || ::link(from.constData(), to.constData()) != 0) {
            if (errno == EEXIST)
                continue;
            return {};
        }
        ::unlink(from.constData());
        return name;
    }
    return {};
}

} // namespace

void KeepPendingSale(const PendingSale &sale)
{
    QJsonObject o;
    o.insert(QStringLiteral("version"), FormatVersion);
    o.insert(QStringLiteral("type"), sale.type);
    o.insert(QStringLiteral("transNo"), sale.transNo);
    o.insert(QStringLiteral("lineNo"), sale.lineNo);
    o.insert(QStringLiteral("tillNo"), sale.tillNo);
    o.insert(QStringLiteral("change"), sale.change);
    o.insert(QStringLiteral("station"), sale.station);
    o.insert(QStringLiteral("tellKey"), sale.tellKey);
    QSaveFile file(path(PendingSaleFileName));
    if (!file.open(QIODevice::WriteOnly)
        || file.write(QJsonDocument(o).toJson(QJsonDocument::Compact)) < 0 || !file.commit())
        throw db::Error(
            QStringLiteral("Cannot write %1: %2").arg(file.fileName(), file.errorString()));
}

std::optional<PendingSale> ReadPendingSale(
    const QString &tillNo, const QString &station, QString &refused, QString &asideAs)
{
    refused.clear();
    asideAs.clear();
    const QFileInfo info(path(PendingSaleFileName));
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    QString reason;
    std::optional<PendingSale> sale;
    if (info.isSymLink() || !info.isFile()) {
        reason = QStringLiteral("it is not a plain file");
    } else if (info.size() > MaxFileSize) {
        reason = QStringLiteral("it is too large");
    } else {
        // Opened without waiting on what stands at the name by now, and only as a regular file.
        QFile file;
        if (QString why; !db::openRegularFile(file, info.filePath(), why))
            reason = why.endsWith(QLatin1String("not a regular file"))
                ? QStringLiteral("it is not a plain file")
                : why.mid(info.filePath().size() + 2);
        else {
            const QByteArray bytes = file.read(MaxFileSize + 1);
            if (bytes.size() > MaxFileSize)
                reason = QStringLiteral("it is too large");
            else
                sale = parse(bytes, reason);
        }
    }
    // Only the station that wrote it settles it: a file brought from another till, or left by
    // another station, names a sale this one never tendered.
    if (sale && (sale->tillNo != tillNo || sale->station != station)) {
        reason = sale->tillNo != tillNo
            ? QStringLiteral("it names a sale of another till (%1)").arg(sale->tillNo)
            : QStringLiteral("it names a sale of another station");
        sale.reset();
    }
    if (!sale) {
        asideAs = setAside();
        refused = reason;
    }
    return sale;
}

QString SetAsidePendingSale()
{
    return setAside();
}

void ForgetPendingSale()
{
    QFile file(path(PendingSaleFileName));
    if (file.exists() && !file.remove())
        throw db::Error(
            QStringLiteral("Cannot remove %1: %2").arg(file.fileName(), file.errorString()));
}
