#pragma once

#include "platform/report/Page.h"

#include <QDataStream>
#include <QHash>
#include <QImage>
#include <QTemporaryFile>
#include <array>
#include <memory>
#include <vector>

namespace report {

// Laid-out pages parked in a temporary file, so a long report keeps memory flat however many
// pages it runs to: a page's drawing steps and export rows are written when it closes and read
// back when it is asked for. What many steps and cells share (fonts and colours, pictures,
// item names and masks) stays in memory and is written as its number in a table.
class PageSpool
{
public:
    // Where a page stands in the file.
    struct Place
    {
        qint64 offset = -1;
        qint64 size = 0;
    };

    // Bytes encoded and not yet written. Values are copied straight into its room: a page
    // has hundreds of them, each too small for a library call.
    struct Batch
    {
        std::unique_ptr<char[]> bytes;
        size_t size = 0;
        size_t room = 0;
        char *data() { return bytes.get(); }
        // n more bytes at the end, to be filled by the caller.
        char *extend(size_t n)
        {
            if (room - size < n)
                grow(n);
            char *at = bytes.get() + size;
            size += n;
            return at;
        }
        void grow(size_t n);
    };

    // Writes the page's steps and rows; the caller empties them. Throws when the temporary
    // file cannot be made or written.
    Place write(const Page &page);
    // Puts the steps and rows written at place back into the page. Throws when they cannot
    // be read.
    void read(Place place, Page &page);

private:
    void open();
    // How a step is drawn, apart from where and what.
    struct Look
    {
        quint32 font; // its number
        QColor color, fill;
        double penWidth;
        int alignment;
        SystemData system;
        bool operator==(const Look &o) const;
        bool sameAs(const PageOp &op) const;
    };
    quint32 lookIndex(const PageOp &op, size_t step);
    quint32 lookIndexMet(const PageOp &op, size_t step); // the look not guessed at once
    quint32 imageIndex(const std::shared_ptr<const QImage> &image);
    // The number of a name or mask, asked for at this turn of the page.
    quint32 wordIndex(const QString &word, size_t turn);
    quint32 wordIndexMet(const QString &word, size_t turn); // the word not guessed at once
    const QString &word(quint32 index) const; // throws on an index never written
    // The step of the page being written that holds these very characters, or size_t(-1).
    size_t stepWithText(const QString &text);

    // Made with the first page parked: most reports never park one.
    std::unique_ptr<QTemporaryFile> m_file;
    qint64 m_end = 0; // bytes in the file; the batch in m_buffer follows them
    Batch m_buffer; // pages encoded and not yet written, its room kept
    std::vector<Look> m_looks;
    // Looks met, each with the index of the look equal to it, and the one met after it the
    // last time.
    struct Seen
    {
        Look look;
        quint32 index;
        size_t next = size_t(-1);
    };
    std::vector<Seen> m_seen;
    size_t m_lastSeen = size_t(-1);
    // Per step of the page being written and of the one written before, the look met.
    std::vector<size_t> m_stepLooks, m_stepLooksBefore;
    std::vector<std::shared_ptr<const QImage>> m_images;
    std::vector<QString> m_words;
    QHash<QString, quint32> m_wordIndex;
    // The characters of each step of the page being written, where they stand in memory.
    std::vector<std::pair<const QChar *, qsizetype>> m_stepTexts;
    size_t m_nextStep = 0;
    // Per place of a text's characters in memory, the index last found for it (checked).
    static constexpr int RecentWordBits = 8;
    std::array<quint32, 1 << RecentWordBits> m_recentWords {};
    // The words asked for on the page being written, in turn, and on the one before.
    std::vector<quint32> m_pageWords, m_pageWordsBefore;
};

} // namespace report
