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
// item names and masks) stays in memory and is written as its number in a table. So does the
// form of a page (its steps and cells apart from their texts and values) that later pages
// repeat: those write only their texts and values.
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

    // Where a page's steps and cells stand and how they look, apart from their texts and
    // values. The pages of a report mostly repeat one form or a few.
    struct StepForm
    {
        PageOp::Kind kind;
        quint32 look;
        quint32 picture; // one more than its index; none is 0
        QRectF rect;
        QString text; // on the page the form was taken from: headings and labels keep theirs
    };
    struct CellForm
    {
        quint32 name, mask;
        int alignment;
        QRectF rect;
        size_t step; // the step whose text it showed, or size_t(-1): a guess, checked
    };
    struct Form
    {
        std::vector<StepForm> steps;
        std::vector<std::pair<BandType, size_t>> rows; // each row's band and number of cells
        std::vector<CellForm> cells; // of all rows in turn
    };
    void writeWhole(const Page &page);
    // Writes the page as filling in the kept form at index; false, with nothing written, when
    // the page does not fit it.
    bool writeFilling(const Page &page, size_t index);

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
    // The forms pages were written as filling in; their number stays small, so they stay in
    // memory.
    std::vector<Form> m_forms;
    size_t m_lastForm = 0; // the index of the form filled in last
    // The form of the page written whole last, kept once a later page fits it too: a form met
    // once only is not kept.
    Form m_candidate;
    bool m_hasCandidate = false;
};

} // namespace report
