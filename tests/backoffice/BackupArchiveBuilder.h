/*
 * Builds backup archive bytes in memory, one piece at a time, so tests can write well-formed
 * archives or deliberately damaged ones. Every integer is written as four little-endian bytes, and
 * every string as its length followed by its raw bytes. The chainable calls must come in archive
 * order: header, then for each entry its name, its blocks and endSegment, and finally end. A
 * positive block length marks zlib-packed data and a negative one marks stored data. save writes
 * nothing at all if the file cannot be opened.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>
#include <zlib.h>

namespace test {

// Writes backup archives byte by byte, damaged ones included.
class ArchiveBuilder
{
public:
    ArchiveBuilder &rawInt(qint32 v)
    {
        const qint32 le = qToLittleEndian(v);
        m_bytes.append(reinterpret_cast<const char *>(&le), 4);
        return *this;
    }
    ArchiveBuilder &raw(const QByteArray &b)
    {
        m_bytes += b;
        return *this;
    }
    ArchiveBuilder &rawString(const QByteArray &b) { return rawInt(qint32(b.size())).raw(b); }
    ArchiveBuilder &header(const QByteArray &title, qint32 total, qint32 count)
    {
        return rawString(title).rawInt(total).rawInt(count);
    }
    // A name, its date-time and the tag of its first segment.
    ArchiveBuilder &entry(const QByteArray &name, qint32 fileDate = 0)
    {
        return rawString(name).rawInt(fileDate).raw(QByteArray("EC2\0", 4));
    }
    ArchiveBuilder &block(const QByteArray &packed)
    {
        return rawInt(qint32(packed.size())).raw(packed);
    }
    ArchiveBuilder &stored(const QByteArray &data)
    {
        return rawInt(-qint32(data.size())).raw(data);
    }
    ArchiveBuilder &endSegment() { return rawInt(0); }
    // Both endSegment and end write a four-byte zero: one ends an entry's blocks, and the other is
    // read as a zero name length, which ends the entry list.
    ArchiveBuilder &end() { return rawInt(0); }

    const QByteArray &bytes() const { return m_bytes; }
    void save(const QString &path) const
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(m_bytes);
    }

    // One complete zlib stream of data.
    static QByteArray deflate(const QByteArray &data)
    {
        // compressBound gives the largest size compress2 can produce, so the buffer is sized for
        // that and then shrunk to the size compress2 reports. Level 1 favours speed over size.
        QByteArray out(int(compressBound(uLong(data.size()))), 0);
        uLongf size = uLongf(out.size());
        compress2(reinterpret_cast<Bytef *>(out.data()), &size,
            reinterpret_cast<const Bytef *>(data.constData()), uLong(data.size()), 1);
        out.resize(int(size));
        return out;
    }

private:
    QByteArray m_bytes;
};

} // namespace test
