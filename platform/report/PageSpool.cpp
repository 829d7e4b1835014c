// The file of parked pages. Pages stand end to end, each found by the place (offset, size) its
// caller keeps; what pages share (looks, pictures, names and masks, forms) stays in memory and
// is written as its number, in the order first met. Values of fixed size are in the machine's
// own byte order: the file lives no longer than its report.
//
// | item    | bytes                                                                          |
// |---------|--------------------------------------------------------------------------------|
// | number  | 7 bits a byte, low ones first, the high bit set on each but the last (<= 5 bytes) |
// | signed  | the number (v << 1) ^ (v >> 31)                                                |
// | text    | signed h, then: h = -1 a null text; h odd (h - 1) / 2 Latin-1 bytes; h even    |
// |         | h / 2 UTF-16 units                                                             |
// | frame   | flag byte (bit 0 x and width, bit 1 y, bit 2 height as the frame it is written |
// |         | beside; bit 4 + i the i-th part written is a slot), then each other part in    |
// |         | the order x, width, y, height: a slot byte, or the double's 8 bytes. A double  |
// |         | written whole goes into slot (bits * 0x9e3779b97f4a7c15) >> 56 of the page's   |
// |         | table of 256, which the slots name                                             |
// | value   | kind byte: 0 none, 1 text, 2 double, 3 int32, 4 int64, 5 the cell's own text,  |
// |         | 6 date (int64 Julian day), 7 time (int32 ms of the day), 8 date-time (int64    |
// |         | day, int32 ms, byte 1 for UTC), 9 bool byte, 255 int32 n and n bytes of Qt's   |
// |         | data stream of version 6.0                                                     |
// | cell    | text: a text, or signed -2 - s for the text of step s of the page              |
//
// A page: number f, 0 for a page written whole, else it fills in form f - 1.
// - Whole: number of steps; per step kind (int8), frame, text, look (number), picture (number:
//   its index + 1, 0 none); number of rows; per row band (int8), number of cells; per cell
//   name (number of a word), cell text, value, mask (number of a word), frame beside its
//   step's when its text is a step's (else beside an empty frame), alignment (number).
// - Filling in a form: per step of the form its text, or signed -2 for the form's own text;
//   per cell of the form its cell text and value. The rest is the form's.
#include "platform/report/PageSpool.h"

#include "platform/db/Field.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <array>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <type_traits>

namespace report {

namespace {

constexpr quint32 NoImage = 0xffffffff;
// A step's text the same as its form's, written in the place of its length.
constexpr qint32 FormText = -2;
// Past that many forms a report's pages hardly repeat each other: the rest are written whole.
constexpr size_t MaxForms = 16;
// Small enough that the batch's memory stays mapped and in the cache while it is used again:
// fresh memory for a large one costs a fault a page.
constexpr size_t BatchBytes = 1 << 16;
const char *const WriteFailed = "The report's pages could not be stored in a temporary file";
const char *const ReadFailed = "A page of the report could not be read back";

static_assert(std::is_trivially_copyable_v<QRectF> && std::is_trivially_copyable_v<QColor>);

// Where a coordinate's bits are kept among the values met lately on a page.
quint8 recentSlot(quint64 bits)
{
    return quint8((bits * 0x9e3779b97f4a7c15ULL) >> 56);
}

// A page is encoded into one buffer and written at once: many small writes through a stream
// cost more than laying the page out. Room is made once per step or cell for the most it can
// take, and the values are copied in through a cursor kept by the caller: each value is too
// small for a library call, and a check of the room per value costs more than copying it.
class Encoder
{
public:
    explicit Encoder(PageSpool::Batch &out)
        : m_out(out)
    { }
    // Room for n more bytes; the cursor to write them from.
    char *begin(size_t n)
    {
        if (m_out.room - m_out.size < n)
            m_out.grow(n);
        return m_out.data() + m_out.size;
    }
    // The bytes written up to the cursor are kept.
    void end(const char *at) { m_out.size = size_t(at - m_out.data()); }

    // The most a text takes: its header and two bytes a character.
    static size_t textRoom(const QString &s) { return 5 + 2 * size_t(s.size()); }
    static constexpr size_t NumberRoom = 5;
    static constexpr size_t RectRoom = 1 + 4 * sizeof(quint64);
    // What a cell writes after its value: its mask, frame and alignment.
    static constexpr size_t CellTailRoom = NumberRoom + RectRoom + NumberRoom;

    template<typename T> static char *put(char *out, const T &v)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        std::memcpy(out, &v, sizeof v);
        return out + sizeof v;
    }
    // Counts, indexes and flags, most of them small: seven bits a byte, the high bit set on
    // every byte but the last.
    static char *putNumber(char *out, quint32 v)
    {
        for (; v >= 0x80; v >>= 7)
            *out++ = char(v | 0x80);
        *out++ = char(v);
        return out;
    }
    // A signed one, small in either direction.
    static char *putSigned(char *out, qint32 v)
    {
        return putNumber(out, (quint32(v) << 1) ^ quint32(v >> 31));
    }
    // A text as one byte a character when it is all Latin-1, as most report texts are; its
    // header is twice its length, plus one for the short form; -1 for a null text.
    static char *put(char *out, const QString &s)
    {
        if (s.isNull())
            return putSigned(out, -1);
        const auto size = size_t(s.size());
        // Copied as Latin-1 while it is; a text that is not is written again whole.
        char *const start = out;
        out = putSigned(out, qint32(s.size() * 2 + 1));
        const auto *in = reinterpret_cast<const char16_t *>(s.constData());
        char16_t wide = 0;
        for (size_t i = 0; i < size; ++i) {
            wide |= in[i];
            out[i] = char(in[i]);
        }
        if (wide < 0x100)
            return out + size;
        out = putSigned(start, qint32(s.size() * 2));
        std::memcpy(out, s.constData(), size * 2);
        return out + size * 2;
    }
    // A step's frame.
    char *putRect(char *out, const QRectF &rect) { return putParts(out, rect, 0); }
    // A cell's frame beside its step's: a flag per part of it that is the same, then the
    // others.
    char *putRect(char *out, const QRectF &rect, const QRectF &like)
    {
        const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
        const bool edge = same(rect.x(), like.x()) && same(rect.width(), like.width());
        const bool top = same(rect.y(), like.y());
        const bool height = same(rect.height(), like.height());
        return putParts(out, rect, quint8(edge | top << 1 | height << 2));
    }

private:
    // The parts of a frame not flagged the same as like's, in the order x, width, y, height.
    // A page's items stand in a few columns and lines: a value met lately on the page is
    // written as its place in a small table, flagged in the high bits.
    char *putParts(char *out, const QRectF &rect, quint8 flags)
    {
        quint64 bits[4];
        size_t count = 0;
        const auto add = [&](double v) { std::memcpy(&bits[count++], &v, sizeof v); };
        if (!(flags & 1)) {
            add(rect.x());
            add(rect.width());
        }
        if (!(flags & 2))
            add(rect.y());
        if (!(flags & 4))
            add(rect.height());
        char *const head = out++;
        for (size_t i = 0; i < count; ++i) {
            const quint8 place = recentSlot(bits[i]);
            if (m_recent[place] == bits[i]) {
                flags |= quint8(16 << i);
                *out++ = char(place);
            } else {
                m_recent[place] = bits[i];
                std::memcpy(out, &bits[i], sizeof(quint64));
                out += sizeof(quint64);
            }
        }
        *head = char(flags);
        return out;
    }

public:
    // The most a cell's value takes when it is not written the long way.
    static size_t valueRoom(const QVariant &v)
    {
        return 1 + 8 + 8
            + (v.metaType() == QMetaType::fromType<QString>()
                    ? textRoom(*static_cast<const QString *>(v.constData()))
                    : 0);
    }
    // A cell's value; most are the text it shows, known without a call. Values of other
    // types go the long way, as Qt streams them: the cursor is handed back and a new one given.
    char *put(char *out, const QVariant &v, const QString &text)
    {
        if (db::held<QString>(v) && !text.isNull() && sameText(v, text))
            return put(out, quint8(5));
        return putOther(out, v, text);
    }

private:
    char *putOther(char *out, const QVariant &v, const QString &text)
    {
        // The common values directly; anything else, and typed nulls, as Qt streams them.
        const int type = typeUnlessNull(v);
        if (type == QMetaType::QString && !text.isNull() && sameText(v, text)) {
            return put(out, quint8(5));
        } else if (!v.isValid()) {
            return put(out, quint8(0));
        } else if (type == QMetaType::QString) {
            out = put(out, quint8(1));
            return put(out, *static_cast<const QString *>(v.constData()));
        } else if (type == QMetaType::Double) {
            out = put(out, quint8(2));
            return put(out, *static_cast<const double *>(v.constData()));
        } else if (type == QMetaType::Int) {
            out = put(out, quint8(3));
            return put(out, *static_cast<const int *>(v.constData()));
        } else if (type == QMetaType::LongLong) {
            out = put(out, quint8(4));
            return put(out, *static_cast<const qlonglong *>(v.constData()));
        } else if (type == QMetaType::QDate) {
            out = put(out, quint8(6));
            return put(out, static_cast<const QDate *>(v.constData())->toJulianDay());
        } else if (type == QMetaType::QTime
            && static_cast<const QTime *>(v.constData())->isValid()) {
            out = put(out, quint8(7));
            return put(out, static_cast<const QTime *>(v.constData())->msecsSinceStartOfDay());
        } else if (const auto *at = static_cast<const QDateTime *>(v.constData());
                   type == QMetaType::QDateTime && at->isValid()
                   && (at->timeSpec() == Qt::LocalTime || at->timeSpec() == Qt::UTC)) {
            // Its date and time as shown, as Qt streams them: no look-up of the time zone.
            out = put(out, quint8(8));
            out = put(out, at->date().toJulianDay());
            out = put(out, at->time().msecsSinceStartOfDay());
            return put(out, quint8(at->timeSpec() == Qt::UTC));
        } else if (type == QMetaType::Bool) {
            out = put(out, quint8(9));
            return put(out, quint8(*static_cast<const bool *>(v.constData())));
        }
        QByteArray bytes;
        QDataStream s(&bytes, QIODevice::WriteOnly);
        s.setVersion(QDataStream::Qt_6_0);
        s << v;
        if (s.status() != QDataStream::Ok)
            throw std::runtime_error(WriteFailed);
        out = put(out, quint8(255));
        out = put(out, qint32(bytes.size()));
        end(out);
        out = begin(size_t(bytes.size()) + CellTailRoom);
        std::memcpy(out, bytes.constData(), size_t(bytes.size()));
        return out + bytes.size();
    }

    std::array<quint64, 256> m_recent {}; // the values met lately on the page, as bits
    // The variant's type, none when it is null (a typed null included).
    static int typeUnlessNull(const QVariant &v)
    {
        return v.isNull() ? int(QMetaType::UnknownType) : v.typeId();
    }
    static bool sameText(const QVariant &v, const QString &text)
    {
        // Mostly the very characters the text was made from.
        const auto &s = *static_cast<const QString *>(v.constData());
        return s.constData() == text.constData() ? s.size() == text.size() : s == text;
    }
    PageSpool::Batch &m_out;
};

class Decoder
{
public:
    Decoder(const char *data, qint64 size)
        : m_at(data)
        , m_end(data + size)
    { }
    template<typename T> T get()
    {
        static_assert(std::is_trivially_copyable_v<T>);
        T v;
        std::memcpy(&v, take(sizeof v), sizeof v);
        return v;
    }
    quint32 number()
    {
        quint32 v = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            const auto byte = get<quint8>();
            v |= quint32(byte & 0x7f) << shift;
            if (!(byte & 0x80))
                return v;
        }
        throw std::runtime_error(ReadFailed);
    }
    qint32 signedNumber()
    {
        const quint32 n = number();
        return qint32((n >> 1) ^ (0u - (n & 1)));
    }
    QString string() { return string(signedNumber()); }
    QString string(qint32 header)
    {
        if (header < 0)
            return {};
        const qint32 size = header / 2;
        if (header % 2)
            return QString::fromLatin1(take(size_t(size)), size);
        return QString(reinterpret_cast<const QChar *>(take(size_t(size) * 2)), size);
    }
    QVariant variant(const QString &text)
    {
        switch (get<quint8>()) {
        case 5:
            return text;
        case 0:
            return {};
        case 1:
            return string();
        case 2:
            return get<double>();
        case 3:
            return get<int>();
        case 4:
            return get<qlonglong>();
        case 6:
            return QDate::fromJulianDay(get<qint64>());
        case 7:
            return QTime::fromMSecsSinceStartOfDay(get<int>());
        case 8: {
            const QDate date = QDate::fromJulianDay(get<qint64>());
            const QTime time = QTime::fromMSecsSinceStartOfDay(get<int>());
            return QDateTime(date, time, get<quint8>() ? Qt::UTC : Qt::LocalTime);
        }
        case 9:
            return bool(get<quint8>());
        case 255: {
            const auto size = get<qint32>();
            const QByteArray bytes
                = QByteArray::fromRawData(take(size_t(std::max(0, size))), std::max(0, size));
            QDataStream s(bytes);
            s.setVersion(QDataStream::Qt_6_0);
            QVariant v;
            s >> v;
            if (s.status() != QDataStream::Ok)
                throw std::runtime_error(ReadFailed);
            return v;
        }
        default:
            throw std::runtime_error(ReadFailed);
        }
    }
    // A frame, beside its step's for a cell's.
    QRectF rect(const QRectF &like = QRectF())
    {
        const auto flags = get<quint8>();
        double x = like.x(), width = like.width(), y = like.y(), height = like.height();
        size_t next = 0;
        const auto value = [&] {
            if (flags & (16 << next++))
                return std::bit_cast<double>(m_recent[get<quint8>()]);
            const auto v = get<double>();
            m_recent[recentSlot(std::bit_cast<quint64>(v))] = std::bit_cast<quint64>(v);
            return v;
        };
        if (!(flags & 1)) {
            x = value();
            width = value();
        }
        if (!(flags & 2))
            y = value();
        if (!(flags & 4))
            height = value();
        return QRectF(x, y, width, height);
    }
    // A count of items each at least `least` bytes long, checked against what is left.
    size_t count(size_t least)
    {
        const auto n = number();
        if (size_t(m_end - m_at) / least < n)
            throw std::runtime_error(ReadFailed);
        return n;
    }

private:
    std::array<quint64, 256> m_recent {}; // as the encoder's
    const char *take(size_t n)
    {
        if (size_t(m_end - m_at) < n)
            throw std::runtime_error(ReadFailed);
        const char *at = m_at;
        m_at += n;
        return at;
    }
    const char *m_at;
    const char *m_end;
};

} // namespace

void PageSpool::Batch::grow(size_t n)
{
    const size_t wanted = std::max(size + n, 2 * room);
    auto more = std::make_unique<char[]>(wanted);
    if (size > 0)
        std::memcpy(more.get(), bytes.get(), size);
    bytes = std::move(more);
    room = wanted;
}

void PageSpool::open()
{
    m_file = std::make_unique<QTemporaryFile>(
        QDir::tempPath() + QStringLiteral("/vendra-pages-XXXXXX"));
    if (!m_file->open())
        throw std::runtime_error(WriteFailed);
    m_buffer.grow(2 * BatchBytes);
}

namespace {

// Mostly a copy of the very colour, known without the library's call.
inline bool sameColor(const QColor &a, const QColor &b)
{
    return std::memcmp(&a, &b, sizeof(QColor)) == 0 || a == b;
}

// Frames are compared by their bits: a page read back holds the very same.
bool sameRect(const QRectF &a, const QRectF &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The very same characters: the same text, told without comparing them.
bool sameChars(const QString &a, const QString &b)
{
    return a.constData() == b.constData() && a.size() == b.size();
}

bool samePicture(
    const std::shared_ptr<const QImage> &kept, const std::shared_ptr<const QImage> &image)
{
    return kept == image || kept->cacheKey() == image->cacheKey();
}

} // namespace

bool PageSpool::Look::operator==(const Look &o) const
{
    return font == o.font && sameColor(color, o.color) && sameColor(fill, o.fill)
        && penWidth == o.penWidth && alignment == o.alignment && system == o.system;
}

inline bool PageSpool::Look::sameAs(const PageOp &op) const
{
    return font == op.fontNumber && alignment == op.alignment && system == op.system
        && penWidth == op.penWidth && sameColor(color, op.color) && sameColor(fill, op.fill);
}

inline quint32 PageSpool::lookIndex(const PageOp &op, size_t step)
{
    // The items of a page print in the same order on every page: the look of the same step of
    // the page before is the likely one.
    if (step < m_stepLooksBefore.size()) {
        const size_t guess = m_stepLooksBefore[step];
        if (guess < m_seen.size() && m_seen[guess].look.sameAs(op)) {
            if (m_lastSeen < m_seen.size())
                m_seen[m_lastSeen].next = guess;
            m_lastSeen = guess;
            m_stepLooks[step] = guess;
            return m_seen[guess].index;
        }
    }
    return lookIndexMet(op, step);
}

quint32 PageSpool::lookIndexMet(const PageOp &op, size_t step)
{
    // Else the look that followed the last one the time before, then the looks met after it
    // the first time (a band left out skips a few), then any met before.
    const auto found = [&](size_t at) {
        if (m_lastSeen < m_seen.size())
            m_seen[m_lastSeen].next = at;
        m_lastSeen = at;
        m_stepLooks[step] = at;
        return m_seen[at].index;
    };
    if (m_lastSeen < m_seen.size()) {
        const size_t guess = m_seen[m_lastSeen].next;
        if (guess < m_seen.size() && m_seen[guess].look.sameAs(op))
            return found(guess);
    }
    const size_t count = m_seen.size();
    for (size_t n = 1; n <= count; ++n) {
        const size_t at = (m_lastSeen + n) % count;
        if (m_seen[at].look.sameAs(op))
            return found(at);
    }
    const Look look {op.fontNumber, op.color, op.fill, op.penWidth, op.alignment, op.system};
    quint32 index = 0;
    while (index < m_looks.size() && !(m_looks[index] == look))
        ++index;
    if (index == m_looks.size())
        m_looks.push_back(look);
    // Past that many looks the search would cost more than it saves: the list stops growing.
    if (m_seen.size() < 256) {
        m_seen.push_back({look, index});
        return found(m_seen.size() - 1);
    }
    return index;
}

inline quint32 PageSpool::wordIndex(const QString &word, size_t turn)
{
    // Names and masks come back in the same few texts, shared with their items, in the same
    // order on every page: the word asked for at this turn on the page before is checked
    // first. A word kept holds its characters, so the same address is the same text.
    if (turn < m_pageWordsBefore.size()) {
        const quint32 guess = m_pageWordsBefore[turn];
        if (guess < m_words.size() && m_words[guess].constData() == word.constData()
            && m_words[guess].size() == word.size())
            return m_pageWords[turn] = guess;
    }
    return wordIndexMet(word, turn);
}

quint32 PageSpool::wordIndexMet(const QString &word, size_t turn)
{
    // Else the one kept for the same characters in memory, then any kept.
    const auto same = [&](quint32 index) {
        return index < m_words.size()
            && (m_words[index].constData() == word.constData()
                    ? m_words[index].size() == word.size()
                    : m_words[index] == word);
    };
    if (turn < m_pageWordsBefore.size() && same(m_pageWordsBefore[turn]))
        return m_pageWords[turn] = m_pageWordsBefore[turn];
    const auto slot = size_t(
        (quint64(quintptr(word.constData())) * 0x9e3779b97f4a7c15ULL) >> (64 - RecentWordBits));
    quint32 index = m_recentWords[slot];
    if (!same(index)) {
        const auto found = m_wordIndex.constFind(word);
        if (found != m_wordIndex.cend()) {
            index = *found;
        } else {
            m_words.push_back(word);
            index = m_wordIndex[word] = quint32(m_words.size() - 1);
        }
        m_recentWords[slot] = index;
    }
    return m_pageWords[turn] = index;
}

quint32 PageSpool::imageIndex(const std::shared_ptr<const QImage> &image)
{
    if (!image)
        return NoImage;
    for (quint32 i = 0; i < m_images.size(); ++i)
        if (samePicture(m_images[i], image))
            return i;
    m_images.push_back(image);
    return quint32(m_images.size() - 1);
}

PageSpool::Place PageSpool::write(const Page &page)
{
    if (!m_file || !m_file->isOpen())
        open();
    const size_t start = m_buffer.size;
    // Mostly the form the page before filled in, else another kept, else the one of the page
    // written whole last.
    bool filled = m_lastForm < m_forms.size() && writeFilling(page, m_lastForm);
    for (size_t i = 0; i < m_forms.size() && !filled; ++i) {
        if (i != m_lastForm && writeFilling(page, i)) {
            m_lastForm = i;
            filled = true;
        }
    }
    if (!filled && m_hasCandidate) {
        m_forms.push_back(std::move(m_candidate));
        m_candidate = {};
        m_hasCandidate = false;
        if (writeFilling(page, m_forms.size() - 1)) {
            m_lastForm = m_forms.size() - 1;
            filled = true;
        } else {
            m_forms.pop_back();
        }
    }
    if (!filled)
        writeWhole(page);
    const Place place {m_end + qint64(start), qint64(m_buffer.size - start)};
    // Pages go to the file a batch at a time: one write a page costs more than encoding it.
    if (m_buffer.size >= BatchBytes) {
        if (!m_file->seek(m_end)
            || m_file->write(m_buffer.data(), qint64(m_buffer.size)) != qint64(m_buffer.size)) {
            m_buffer.size = start;
            throw std::runtime_error(WriteFailed);
        }
        m_end += qint64(m_buffer.size);
        m_buffer.size = 0;
    }
    return place;
}

bool PageSpool::writeFilling(const Page &page, size_t index)
{
    const Form &form = m_forms[index];
    // Held in locals: every byte written through the cursor could otherwise be anything the
    // lists hold, and each would be read again.
    const PageOp *const ops = page.ops.data();
    const size_t stepCount = page.ops.size();
    const Row *const rows = page.rows.data();
    const size_t rowCount = page.rows.size();
    if (form.steps.size() != stepCount || form.rows.size() != rowCount)
        return false;
    const StepForm *const stepForms = form.steps.data();
    const auto *const rowForms = form.rows.data();
    const CellForm *cellForm = form.cells.data();
    const Look *const looks = m_looks.data();
    const QString *const words = m_words.data();
    // The page is compared with the form as it is written: one pass over it. What was written
    // goes again when a step or cell differs.
    const size_t start = m_buffer.size;
    const auto differs = [this, start] {
        m_buffer.size = start;
        return false;
    };
    // The form's number, then the texts of the steps and the texts and values of the cells.
    Encoder e(m_buffer);
    m_stepTexts.clear();
    m_nextStep = 0;
    e.end(Encoder::putNumber(e.begin(Encoder::NumberRoom), quint32(index + 1)));
    for (size_t i = 0; i < stepCount; ++i) {
        const StepForm &f = stepForms[i];
        const PageOp &op = ops[i];
        if (f.kind != op.kind || !sameRect(f.rect, op.rect) || !looks[f.look].sameAs(op)
            || (f.picture == 0 ? bool(op.picture)
                               : !op.picture || !samePicture(m_images[f.picture - 1], op.picture)))
            return differs();
        // The very characters of the form's text, a heading's or a label's, are not written
        // again.
        char *out = e.begin(Encoder::textRoom(op.text));
        e.end(sameChars(op.text, f.text) ? Encoder::putSigned(out, FormText)
                                         : Encoder::put(out, op.text));
    }
    // A name or mask kept holds its characters: mostly the very ones of the cell's.
    const auto sameWord = [words](quint32 index, const QString &word) {
        const QString &kept = words[index];
        return kept.constData() == word.constData() ? kept.size() == word.size() : kept == word;
    };
    for (size_t r = 0; r < rowCount; ++r) {
        const Cell *const cells = rows[r].cells.data();
        const size_t cellCount = rows[r].cells.size();
        if (rows[r].band != rowForms[r].first || cellCount != rowForms[r].second)
            return differs();
        for (size_t i = 0; i < cellCount; ++i, ++cellForm) {
            const Cell &c = cells[i];
            const CellForm &f = *cellForm;
            if (f.alignment != c.alignment || !sameRect(f.rect, c.rect)
                || !sameWord(f.name, c.name) || !sameWord(f.mask, c.mask))
                return differs();
            // Its text is mostly the text of the step it was on the page the form was taken
            // from; else the steps are looked through.
            size_t step = f.step;
            if (step < stepCount && sameChars(ops[step].text, c.text) && !c.text.isEmpty()) {
                m_nextStep = step + 1;
            } else {
                if (m_stepTexts.empty())
                    for (size_t k = 0; k < stepCount; ++k)
                        m_stepTexts.emplace_back(ops[k].text.constData(), ops[k].text.size());
                step = stepWithText(c.text);
            }
            char *out = e.begin(Encoder::textRoom(c.text) + Encoder::valueRoom(c.value));
            out = step < stepCount ? Encoder::putSigned(out, -2 - qint32(step))
                                   : Encoder::put(out, c.text);
            e.end(e.put(out, c.value, c.text));
        }
    }
    return true;
}

void PageSpool::writeWhole(const Page &page)
{
    Encoder e(m_buffer);
    m_stepTexts.clear();
    m_nextStep = 0;
    // Its form is noted while there is room for another, in case the next page repeats it.
    m_hasCandidate = false;
    const bool note = m_forms.size() < MaxForms;
    if (note) {
        m_candidate.steps.clear();
        m_candidate.rows.clear();
        m_candidate.cells.clear();
    }
    // Filled by turn, their room kept from page to page.
    m_stepLooks.swap(m_stepLooksBefore);
    m_stepLooks.assign(page.ops.size(), size_t(-1));
    size_t cells = 0;
    for (const Row &row : page.rows)
        cells += row.cells.size();
    m_pageWords.swap(m_pageWordsBefore);
    m_pageWords.resize(2 * cells);
    size_t wordTurn = 0;
    char *head = Encoder::putNumber(e.begin(2 * Encoder::NumberRoom), 0);
    e.end(Encoder::putNumber(head, quint32(page.ops.size())));
    for (const PageOp &op : page.ops) {
        m_stepTexts.emplace_back(op.text.constData(), op.text.size());
        const quint32 look = lookIndex(op, m_stepTexts.size() - 1);
        // One more than the picture's index; none is 0.
        const quint32 picture = op.picture ? imageIndex(op.picture) + 1 : 0;
        char *out = e.begin(
            1 + Encoder::RectRoom + Encoder::textRoom(op.text) + 2 * Encoder::NumberRoom);
        out = Encoder::put(out, qint8(op.kind));
        out = e.putRect(out, op.rect);
        out = Encoder::put(out, op.text);
        out = Encoder::putNumber(out, look);
        e.end(Encoder::putNumber(out, picture));
        if (note)
            m_candidate.steps.push_back({op.kind, look, picture, op.rect, op.text});
    }
    e.end(Encoder::putNumber(e.begin(Encoder::NumberRoom), quint32(page.rows.size())));
    const QRectF none;
    for (const Row &row : page.rows) {
        char *out = e.begin(1 + Encoder::NumberRoom);
        out = Encoder::put(out, qint8(row.band));
        e.end(Encoder::putNumber(out, quint32(row.cells.size())));
        if (note)
            m_candidate.rows.emplace_back(row.band, row.cells.size());
        for (const Cell &c : row.cells) {
            const quint32 name = wordIndex(c.name, wordTurn++);
            // The text of a one-line item is its step's: written once, then named by the step.
            const size_t step = stepWithText(c.text);
            const bool ofStep = step < m_stepTexts.size();
            const quint32 mask = wordIndex(c.mask, wordTurn++);
            out = e.begin(Encoder::NumberRoom + Encoder::textRoom(c.text)
                + Encoder::valueRoom(c.value) + Encoder::CellTailRoom);
            out = Encoder::putNumber(out, name);
            out = ofStep ? Encoder::putSigned(out, -2 - qint32(step)) : Encoder::put(out, c.text);
            out = e.put(out, c.value, c.text);
            out = Encoder::putNumber(out, mask);
            // Its frame shares its step's left edge and width, and mostly its top too.
            out = e.putRect(out, c.rect, ofStep ? page.ops[step].rect : none);
            e.end(Encoder::putNumber(out, quint32(c.alignment)));
            if (note)
                m_candidate.cells.push_back({name, mask, c.alignment, c.rect, step});
        }
    }
    m_hasCandidate = note;
}

size_t PageSpool::stepWithText(const QString &text)
{
    // Cells come in the order of their steps: the search starts after the last one found.
    if (text.isEmpty())
        return size_t(-1);
    const auto same = [&](size_t i) {
        return m_stepTexts[i].first == text.constData() && m_stepTexts[i].second == text.size();
    };
    const size_t count = m_stepTexts.size();
    const size_t from = std::min(m_nextStep, count);
    for (size_t i = from; i < count; ++i) {
        if (same(i)) {
            m_nextStep = i + 1;
            return i;
        }
    }
    for (size_t i = 0; i < from; ++i) {
        if (same(i)) {
            m_nextStep = i + 1;
            return i;
        }
    }
    return size_t(-1);
}

const QString &PageSpool::word(quint32 index) const
{
    if (index >= m_words.size())
        throw std::runtime_error(ReadFailed);
    return m_words[index];
}

void PageSpool::read(Place place, Page &page)
{
    QByteArray bytes;
    const char *at = nullptr;
    if (place.offset >= m_end) {
        // Still in the batch not yet written.
        const auto from = size_t(place.offset - m_end);
        if (from + size_t(place.size) > m_buffer.size)
            throw std::runtime_error(ReadFailed);
        at = m_buffer.data() + from;
    } else {
        if (!m_file->seek(place.offset))
            throw std::runtime_error(ReadFailed);
        bytes = m_file->read(place.size);
        if (bytes.size() != place.size)
            throw std::runtime_error(ReadFailed);
        at = bytes.constData();
    }
    Decoder d(at, place.size);
    // A page filling in a form takes its steps' and cells' places and looks from it.
    const Form *form = nullptr;
    if (const quint32 number = d.number(); number > 0) {
        if (number > m_forms.size())
            throw std::runtime_error(ReadFailed);
        form = &m_forms[number - 1];
    }
    std::vector<PageOp> steps;
    const size_t stepCount = form ? form->steps.size() : d.count(1);
    steps.reserve(stepCount);
    for (size_t i = 0; i < stepCount; ++i) {
        const StepForm *f = form ? &form->steps[i] : nullptr;
        const auto kind = f ? f->kind : PageOp::Kind(d.get<qint8>());
        const auto rect = f ? f->rect : d.rect();
        const qint32 header = d.signedNumber();
        QString text = f && header == FormText ? f->text : d.string(header);
        const auto look = f ? f->look : d.number();
        const auto image = (f ? f->picture : d.number()) - 1;
        if (look >= m_looks.size() || (image != NoImage && image >= m_images.size()))
            throw std::runtime_error(ReadFailed);
        const Look &l = m_looks[look];
        steps.emplace_back(kind, rect, std::move(text), l.font, l.color, l.fill, l.penWidth,
            l.alignment, l.system, image != NoImage ? m_images[image] : nullptr);
    }
    std::vector<Row> rows(form ? form->rows.size() : d.count(1));
    const CellForm *f = form ? form->cells.data() : nullptr;
    for (size_t r = 0; r < rows.size(); ++r) {
        Row &row = rows[r];
        row.band = form ? form->rows[r].first : BandType(d.get<qint8>());
        row.cells.resize(form ? form->rows[r].second : d.count(1));
        for (Cell &c : row.cells) {
            c.name = word(f ? f->name : d.number());
            const QRectF *stepRect = nullptr;
            if (const auto header = d.signedNumber(); header <= -2) {
                const auto step = size_t(-2 - qint64(header));
                if (step >= steps.size())
                    throw std::runtime_error(ReadFailed);
                c.text = steps[step].text;
                stepRect = &steps[step].rect;
            } else {
                c.text = d.string(header);
            }
            c.value = d.variant(c.text);
            if (f) {
                c.mask = word(f->mask);
                c.rect = f->rect;
                c.alignment = f->alignment;
                ++f;
            } else {
                c.mask = word(d.number());
                c.rect = d.rect(stepRect ? *stepRect : QRectF());
                c.alignment = int(d.number());
            }
        }
    }
    page.ops = std::move(steps);
    page.rows = std::move(rows);
}

} // namespace report
