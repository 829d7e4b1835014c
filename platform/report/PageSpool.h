#pragma once

#include "platform/report/Page.h"

#include <QDataStream>
#include <QImage>
#include <QTemporaryFile>
#include <string>
#include <vector>

namespace report {

// Laid-out pages parked in a temporary file, so a long report keeps memory flat however many
// pages it runs to: a page's drawing steps and export rows are written when it closes and read
// back when it is asked for. Fonts and pictures, few and shared by many steps, stay in memory
// and are written as their number in a table.
class PageSpool
{
public:
    // Where a page stands in the file.
    struct Place
    {
        qint64 offset = -1;
        qint64 size = 0;
    };

    // Writes the page's steps and rows and empties them. Throws when the temporary file
    // cannot be made or written.
    Place write(Page &page);
    // Puts the steps and rows written at place back into the page. Throws when they cannot
    // be read.
    void read(Place place, Page &page);

private:
    void open();
    quint32 fontIndex(const QFont &font);
    quint32 imageIndex(const QImage &image);

    QTemporaryFile m_file;
    qint64 m_end = 0;
    std::string m_buffer; // one page encoded, its room kept for the next
    std::vector<QFont> m_fonts;
    std::vector<QImage> m_images;
    quint32 m_lastFont = 0;
};

} // namespace report
