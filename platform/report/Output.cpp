#include "platform/report/Output.h"

#include "platform/ui/Application.h"

#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <cmath>
#include <map>
#include <set>
#include <stdexcept>
#include <xlsxwriter.h>

namespace report {

namespace {

[[noreturn]] void fail(const QString &text)
{
    throw std::runtime_error(text.toStdString());
}

// The bands the text-like filters write, in print order.
std::vector<const Row *> dataRows(PageSource &source)
{
    source.finish();
    std::vector<const Row *> rows;
    int headerPage = -1;
    for (int p = 0; p < source.pagesReady(); ++p) {
        for (const Row &row : source.page(p).rows) {
            if (row.band == BandType::PageHeader || row.band == BandType::PageFooter)
                continue;
            if (row.band == BandType::ColumnHeader) {
                if (headerPage < 0)
                    headerPage = p;
                if (headerPage != p)
                    continue;
            }
            rows.push_back(&row);
        }
    }
    return rows;
}

// A band's cells in reading order, split into the lines they stand on.
std::vector<std::vector<const Cell *>> lines(const Row &row)
{
    std::vector<const Cell *> cells;
    for (const Cell &c : row.cells)
        cells.push_back(&c);
    std::stable_sort(cells.begin(), cells.end(), [](const Cell *a, const Cell *b) {
        return std::lround(a->rect.top()) != std::lround(b->rect.top())
            ? a->rect.top() < b->rect.top()
            : a->rect.left() < b->rect.left();
    });
    std::vector<std::vector<const Cell *>> out;
    double top = 0;
    for (const Cell *c : cells) {
        // Items whose tops lie within a few points of each other share a line.
        if (out.empty() || c->rect.top() - top > 3) {
            out.emplace_back();
            top = c->rect.top();
        }
        out.back().push_back(c);
    }
    for (auto &line : out)
        std::stable_sort(line.begin(), line.end(),
            [](const Cell *a, const Cell *b) { return a->rect.left() < b->rect.left(); });
    return out;
}

std::vector<const Cell *> readingOrder(const Row &row)
{
    std::vector<const Cell *> out;
    for (const auto &line : lines(row))
        out.insert(out.end(), line.begin(), line.end());
    return out;
}

// ---- the table of the comma-separated and spreadsheet filters ----------------------------------

// Items whose left or right edges lie within two points of each other share a column: the
// values of a column and their totals stand in the same frame or end where the column ends.
constexpr double ColumnSlack = 2.0;

struct Column
{
    double left = 0, right = 0; // the frame of its first item, which orders the columns
};

// How far two frames share the width of the page.
double overlap(const QRectF &a, double left, double right)
{
    return std::min(a.right(), right) - std::max(a.left(), left);
}

// The report as a table: the column captions once, then every line of every band, each item
// in the column of the items that stand where it stands on the page. So a total sits under the
// values it totals, whatever the band leaves out to its left.
struct Table
{
    std::vector<Column> columns;
    std::map<const Cell *, int> placed; // each item's column
    QStringList headings; // above the table: title, company, date or period
    // The captions row: per column, the caption printed over it.
    std::vector<std::vector<const Cell *>> captions;
    bool captionsInBands = false; // a band below the page header prints them
    std::vector<std::vector<std::vector<const Cell *>>> records; // record, column, items

    int columnOf(const Cell &c) const
    {
        const auto it = placed.find(&c);
        return it == placed.end() ? -1 : it->second;
    }

    // The column an item shares an edge with, its left edge first; among those without a
    // caption yet when asked.
    int matching(const Cell &c, bool uncaptioned = false) const
    {
        int left = -1, right = -1;
        for (size_t i = 0; i < columns.size(); ++i) {
            if (uncaptioned && !captions[i].empty())
                continue;
            if (left < 0 && std::fabs(columns[i].left - c.rect.left()) <= ColumnSlack)
                left = int(i);
            if (right < 0 && std::fabs(columns[i].right - c.rect.right()) <= ColumnSlack)
                right = int(i);
        }
        return left >= 0 ? left : right;
    }

    // The columns whose middles lie within an item, leftmost first.
    std::vector<int> covered(const Cell &c) const
    {
        std::vector<int> out;
        for (size_t i = 0; i < columns.size(); ++i) {
            const double middle = (columns[i].left + columns[i].right) / 2;
            if (middle >= c.rect.left() && middle <= c.rect.right())
                out.push_back(int(i));
        }
        std::stable_sort(out.begin(), out.end(),
            [this](int a, int b) { return columns[size_t(a)].left < columns[size_t(b)].left; });
        return out;
    }

    // The column an item stands over most, leftmost of equals; among those without a caption
    // yet when asked. None when it stands over none.
    int widest(const Cell &c, bool uncaptioned) const
    {
        int best = -1;
        double most = 0;
        for (size_t i = 0; i < columns.size(); ++i) {
            if (uncaptioned && !captions[i].empty())
                continue;
            const double shared = overlap(c.rect, columns[i].left, columns[i].right);
            if (shared > most
                || (shared == most && best >= 0 && columns[i].left < columns[size_t(best)].left)) {
                most = shared;
                best = shared > 0 ? int(i) : best;
            }
        }
        return best;
    }

    // The column of an item that spans several beside other values: the one it shares an edge
    // with when it stands mostly over it, else the one it stands over most.
    int beside(const Cell &c) const
    {
        if (const int edge = matching(c); edge >= 0) {
            const Column &col = columns[size_t(edge)];
            if (2 * overlap(c.rect, col.left, col.right) >= c.rect.width())
                return edge;
        }
        return widest(c, false);
    }

    int addColumn(const Cell &c)
    {
        columns.push_back({c.rect.left(), c.rect.right()});
        captions.emplace_back();
        return int(columns.size()) - 1;
    }

    void place(const Cell &c, int column) { placed[&c] = column < 0 ? addColumn(c) : column; }
};

// The bands whose items make the table's columns: the detail lines, else (a report of totals
// only) every band.
bool valueBand(BandType band, bool hasDetail)
{
    return !hasDetail || band == BandType::Detail;
}

bool hasDetail(const std::vector<const Row *> &rows)
{
    return std::any_of(rows.begin(), rows.end(), [](const Row *r) {
        return valueBand(r->band, true)
            && std::any_of(
                r->cells.begin(), r->cells.end(), [](const Cell &c) { return !c.text.isEmpty(); });
    });
}

bool headerBand(BandType band)
{
    return band == BandType::Title || band == BandType::PageHeader
        || band == BandType::ColumnHeader || band == BandType::GroupHeader;
}

// The lines of two texts or more the first page prints in its header bands above its first line
// of values, top to bottom: a title or a group's name stands alone and heads no column.
std::vector<std::vector<const Cell *>> headerLines(PageSource &source, bool detail)
{
    std::vector<std::vector<const Cell *>> out;
    if (source.pagesReady() == 0)
        return out;
    for (const Row &row : source.page(0).rows) {
        if (valueBand(row.band, detail) && !headerBand(row.band))
            break;
        if (!headerBand(row.band))
            continue;
        for (auto line : lines(row)) {
            std::erase_if(line, [](const Cell *c) { return c->text.trimmed().isEmpty(); });
            if (line.size() > 1)
                out.push_back(std::move(line));
        }
    }
    return out;
}

// The texts of a line, to know it again where a band repeats it.
QStringList textsOf(const std::vector<const Cell *> &line)
{
    QStringList out;
    for (const Cell *c : line)
        if (!c->text.trimmed().isEmpty())
            out << c->text.simplified();
    return out;
}

// What the first page says above its table, as the page prints it: the report's title, the
// company and the date or period, one text a line; the line of column captions left out. The
// title leads when no line of the header carries it.
QStringList headingLines(PageSource &source, const std::vector<const Cell *> &captions)
{
    QStringList out;
    if (source.pagesReady() > 0)
        for (const Row &row : source.page(0).rows)
            if (row.band == BandType::PageHeader)
                for (const auto &line : lines(row)) {
                    const bool captionLine
                        = std::any_of(line.begin(), line.end(), [&captions](const Cell *c) {
                              return std::find(captions.begin(), captions.end(), c)
                                  != captions.end();
                          });
                    if (captionLine)
                        continue;
                    QStringList texts;
                    for (const Cell *c : line)
                        if (const QString t = c->text.simplified(); !t.isEmpty())
                            texts << t;
                    if (!texts.isEmpty())
                        out << texts.join(QLatin1String("  "));
                }
    const QString title = source.title().simplified();
    const bool titled = std::any_of(out.begin(), out.end(),
        [&title](const QString &line) { return line.contains(title, Qt::CaseInsensitive); });
    if (!title.isEmpty() && !titled)
        out.prepend(title);
    return out;
}

Table tableOf(PageSource &source)
{
    const auto rows = dataRows(source);
    const bool detail = hasDetail(rows);
    Table table;
    // The narrowest items first: they mark the printed columns, so an item spanning several
    // of them, met later, finds them all. Beside other values it joins the one it shares an edge
    // with and mostly stands over, else the one it stands over most (a product's total under
    // the products' names, not under the type of their lines); alone on its line (a heading across
    // the page) it joins the column of its left edge, else of its right edge, else the first it
    // spans. An item without text takes no column.
    std::vector<const Cell *> items;
    std::set<const Cell *> alone, values;
    for (const Row *r : rows)
        for (const auto &line : lines(*r)) {
            const auto before = items.size();
            for (const Cell *c : line)
                if (!c->text.isEmpty()) {
                    items.push_back(c);
                    if (valueBand(r->band, detail))
                        values.insert(c);
                }
            if (items.size() == before + 1)
                alone.insert(items.back());
        }
    std::stable_sort(items.begin(), items.end(),
        [](const Cell *a, const Cell *b) { return a->rect.width() < b->rect.width(); });
    // First the columns, made by the values, and the line of captions over them: the line of the
    // header above the values with the most texts each over one column, the highest of equals. A
    // caption of that line over no column (its values all blank) makes one of its own. Then each
    // item's column: an item finds every column it spans, whichever line made it. A text of a
    // heading or a total that shares no edge with a column and stands over part of one (a group's
    // label) joins the leftmost such column: it heads no column of its own.
    for (const Cell *c : items)
        if (values.contains(c) && table.covered(*c).size() <= 1 && table.matching(*c) < 0)
            table.addColumn(*c);
    const auto header = headerLines(source, detail);
    const auto over = [&table](const Cell *c, size_t column) {
        return overlap(c->rect, table.columns[column].left, table.columns[column].right);
    };
    const auto overAny = [&table, &over](const Cell *c) {
        for (size_t i = 0; i < table.columns.size(); ++i)
            if (over(c, i) > 0)
                return true;
        return false;
    };
    // A text that spans several columns (a title, a heading over two) captions none of them.
    const auto captioning = [&table, &overAny](const Cell *c) {
        return overAny(c) && table.covered(*c).size() <= 1;
    };
    int chosen = -1;
    long most = 1;
    for (size_t l = 0; l < header.size(); ++l) {
        const long standing = std::count_if(header[l].begin(), header[l].end(), captioning);
        if (standing > most) {
            most = standing;
            chosen = int(l);
        }
    }
    if (chosen >= 0)
        for (const Cell *c : header[size_t(chosen)])
            if (!overAny(c))
                table.addColumn(*c);
    std::map<const Cell *, int> leftmostUnder;
    for (const Cell *c : items)
        if (!values.contains(c) && table.covered(*c).size() <= 1 && table.matching(*c) < 0) {
            int first = -1;
            for (size_t i = 0; i < table.columns.size(); ++i)
                if (over(c, i) > 0
                    && (first < 0 || table.columns[i].left < table.columns[size_t(first)].left))
                    first = int(i);
            if (first < 0)
                table.addColumn(*c);
            else
                leftmostUnder[c] = first;
        }
    for (const Cell *c : items) {
        const auto under = table.covered(*c);
        int column = -1;
        if (const auto it = leftmostUnder.find(c); it != leftmostUnder.end())
            column = it->second;
        else if (under.size() > 1 && !alone.contains(c))
            column = table.beside(*c);
        else if (column = table.matching(*c); column < 0 && under.size() > 1)
            column = under.front();
        table.place(*c, column);
    }
    // Each column is captioned by the caption line's text standing over it most, else by the
    // lowest text a line above it prints over it, else by nothing. An item's or a field's name
    // is never a caption.
    std::vector<const Cell *> captions;
    for (size_t i = 0; chosen >= 0 && i < table.columns.size(); ++i) {
        const Cell *best = nullptr;
        for (int l = chosen; l >= 0 && !best; --l)
            for (const Cell *c : header[size_t(l)])
                if (over(c, i) > 0 && (!best || over(c, i) > over(best, i)))
                    best = c;
        if (best) {
            table.captions[i].push_back(best);
            if (std::find(captions.begin(), captions.end(), best) == captions.end())
                captions.push_back(best);
        }
    }
    table.headings = headingLines(
        source, chosen >= 0 ? header[size_t(chosen)] : std::vector<const Cell *> {});
    const QStringList captionTexts
        = chosen >= 0 ? textsOf(header[size_t(chosen)]) : QStringList {};
    // The columns in the order they stand across the page.
    std::vector<int> order(table.columns.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::stable_sort(order.begin(), order.end(), [&table](int a, int b) {
        return table.columns[size_t(a)].left < table.columns[size_t(b)].left;
    });
    std::vector<int> position(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        position[size_t(order[i])] = int(i);

    const auto emptyRecord
        = [&table] { return std::vector<std::vector<const Cell *>>(table.columns.size()); };
    // The captions row stands where the captions first print: above the table when the page
    // header prints them, else where their band first does (a statement's, under the first
    // customer's address). A band that prints them again adds no record: they head the table
    // once.
    const auto captionsRecord = [&] {
        auto record = emptyRecord();
        for (size_t i = 0; i < table.captions.size(); ++i)
            record[size_t(position[i])] = table.captions[i];
        return record;
    };
    bool captioned = captions.empty();
    for (const Row *r : rows)
        for (const auto &line : lines(*r)) {
            if (!captionTexts.isEmpty() && !valueBand(r->band, detail)
                && textsOf(line) == captionTexts) {
                if (!captioned)
                    table.records.push_back(captionsRecord());
                captioned = table.captionsInBands = true;
                continue;
            }
            auto record = emptyRecord();
            for (const Cell *c : line)
                if (!c->text.isEmpty())
                    record[size_t(position[size_t(table.columnOf(*c))])].push_back(c);
            table.records.push_back(std::move(record));
        }
    if (!captioned)
        table.records.insert(table.records.begin(), captionsRecord());
    std::vector<Column> sorted;
    std::vector<std::vector<const Cell *>> sortedCaptions;
    for (int i : order) {
        sorted.push_back(table.columns[size_t(i)]);
        sortedCaptions.push_back(table.captions[size_t(i)]);
    }
    table.columns = std::move(sorted);
    table.captions = std::move(sortedCaptions);
    return table;
}

QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace('\n', ' ');
    text.replace(QChar::LineSeparator, ' ');
    return text;
}

bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return !v.isNull();
    default:
        return false;
    }
}

// The form of the amounts the reports print as text.
const QString AmountFormat = QStringLiteral("#,##0.00");

// A number as printed: "1,234.56", "-5", "(12.00)"; nothing for any other text.
std::optional<double> printedNumber(const QString &text, bool twoDecimals)
{
    static const QRegularExpression any(
        QStringLiteral(R"(^(\()?(-)?(\d{1,3}(?:,\d{3})+|\d+)(?:\.(\d+))?(\))?$)"));
    static const QRegularExpression amount(
        QStringLiteral(R"(^(\()?(-)?(\d{1,3}(?:,\d{3})+|\d+)\.(\d{2})(\))?$)"));
    const QRegularExpressionMatch m = (twoDecimals ? amount : any).match(text.trimmed());
    if (!m.hasMatch() || m.hasCaptured(1) != m.hasCaptured(5))
        return std::nullopt;
    QString digits = m.captured(3).remove(',');
    if (m.hasCaptured(4))
        digits += '.' + m.captured(4);
    const double value = digits.toDouble();
    return m.hasCaptured(1) || m.hasCaptured(2) ? -value : value;
}

// The decimals a number mask shows at most.
int maskDecimals(const QString &mask)
{
    int decimals = 0;
    bool afterPoint = false, inQuote = false;
    for (QChar ch : mask) {
        if (ch == '\'' || ch == '"')
            inQuote = !inQuote;
        else if (inQuote)
            continue;
        else if (ch == '.')
            afterPoint = true;
        else if (afterPoint && (ch == '0' || ch == '#'))
            ++decimals;
        else if (ch == ';')
            break;
    }
    return decimals;
}

// A number in a spreadsheet, as the page shows it: a number the report holds as one, with the
// value it printed (rounded as its mask rounds it when the printed text is not a plain
// number), or an amount it printed as text with two decimals ("1,234.56", "-5.00",
// "(12.00)"); codes and counts printed as text stay texts.
std::optional<double> amountOf(const Cell &c)
{
    if (!isNumber(c.value))
        return printedNumber(c.text, true);
    if (const auto printed = printedNumber(c.text, false))
        return printed;
    const double value = c.value.toDouble();
    if (c.mask.isEmpty())
        return value;
    const double scale = std::pow(10.0, maskDecimals(c.mask));
    return std::round(value * scale) / scale;
}

// A number of the page written plainly: no thousands separators, a minus for brackets, the
// decimals the page shows; nothing for a text that is not a number.
std::optional<QString> plainNumber(const Cell &c)
{
    const std::optional<double> value = amountOf(c);
    if (!value)
        return std::nullopt;
    int decimals = -1;
    if (const QString t = c.text.trimmed(); printedNumber(t, false)) {
        const qsizetype point = t.indexOf('.');
        decimals = point < 0 ? 0 : int(t.size() - point - 1 - (t.endsWith(')') ? 1 : 0));
    } else if (!c.mask.isEmpty()) {
        decimals = maskDecimals(c.mask);
    }
    return decimals < 0 ? QString::number(*value, 'g', 15)
                        : QString::number(*value, 'f', decimals);
}

double leftmost(const std::vector<const Row *> &rows)
{
    double left = -1;
    for (const Row *r : rows)
        for (const Cell &c : r->cells)
            left = left < 0 ? c.rect.left() : std::min(left, c.rect.left());
    return std::max(0.0, left);
}

void save(QSaveFile &file, const QString &path)
{
    if (!file.commit())
        fail(QStringLiteral("The file %1 could not be written: %2").arg(path, file.errorString()));
}

void open(QSaveFile &file, const QString &path)
{
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("The file %1 could not be written: %2").arg(path, file.errorString()));
}

void writePdf(PageSource &source, const QString &path)
{
    QSaveFile file(path);
    open(file, path);
    {
        QPdfWriter writer(&file);
        writer.setTitle(source.title());
        writer.setCreator(ui::Application::title());
        renderDocument(writer, source);
    }
    save(file, path);
}

QString csvField(const QString &text)
{
    if (!text.contains(',') && !text.contains('"') && !text.contains('\n') && !text.contains('\r'))
        return text;
    QString quoted = text;
    quoted.replace('"', QLatin1String("\"\""));
    return '"' + quoted + '"';
}

QString joined(const std::vector<const Cell *> &items)
{
    QStringList texts;
    for (const Cell *c : items)
        texts << c->text;
    return texts.join(' ');
}

// A field of the comma-separated file: a number plain, as any reader takes one ("-1256.03",
// its decimals as printed), else the text printed.
QString csvValue(const std::vector<const Cell *> &items)
{
    if (items.size() == 1)
        if (const auto plain = plainNumber(*items.front()))
            return *plain;
    return csvField(joined(items));
}

void writeCsv(PageSource &source, const QString &path)
{
    const Table table = tableOf(source);
    QSaveFile file(path);
    open(file, path);
    const auto write = [&file](const QStringList &fields) {
        file.write((fields.join(',') + QLatin1String("\r\n")).toUtf8());
    };
    // Each heading line is a record as wide as the table, its text in the first field.
    for (const QString &heading : table.headings) {
        QStringList fields(qsizetype(std::max<size_t>(1, table.columns.size())));
        fields.front() = csvField(heading);
        write(fields);
    }
    for (const auto &record : table.records) {
        QStringList fields;
        for (const auto &items : record)
            fields << csvValue(items);
        write(fields);
    }
    save(file, path);
}

// Text columns: one character for every six points across the page.
constexpr double CharWidth = 6.0;

QString textLine(const std::vector<const Cell *> &cells, double left)
{
    QString line;
    for (const Cell *c : cells) {
        const QString text = oneLine(c->text);
        const int len = int(text.size());
        int col = int(std::lround((c->rect.left() - left) / CharWidth));
        if (c->alignment & Qt::AlignRight)
            col = int(std::lround((c->rect.right() - left) / CharWidth)) - len;
        else if (c->alignment & Qt::AlignHCenter)
            col = int(std::lround((c->rect.center().x() - left) / CharWidth)) - len / 2;
        // Text never overwrites the text before it.
        const int after = line.isEmpty() ? 0 : int(line.size()) + 1;
        col = std::max({col, after, 0});
        line += QString(col - line.size(), ' ') + text;
    }
    while (line.endsWith(' '))
        line.chop(1);
    return line;
}

// The report's title, company and date or period, a line each, then the column captions as the
// comma-separated file has them, then the lines of the bands.
void writeText(PageSource &source, const QString &path)
{
    QSaveFile file(path);
    open(file, path);
    const auto rows = dataRows(source);
    const Table table = tableOf(source);
    // The captions in the order of the table's columns, each where it stands.
    std::vector<const Cell *> captions;
    for (const auto &column : table.captions)
        for (const Cell *c : column)
            if (std::find(captions.begin(), captions.end(), c) == captions.end())
                captions.push_back(c);
    double left = leftmost(rows);
    for (const Cell *c : captions)
        left = std::min(left, std::max(0.0, c->rect.left()));
    for (const QString &heading : table.headings)
        file.write((heading + '\n').toUtf8());
    // Captions a band prints come with its lines.
    if (!captions.empty() && !table.captionsInBands)
        file.write((textLine(captions, left) + '\n').toUtf8());
    for (const Row *row : rows)
        for (const auto &line : lines(*row))
            file.write((textLine(line, left) + '\n').toUtf8());
    save(file, path);
}

QByteArray rtfText(const QString &text)
{
    QByteArray out;
    for (QChar ch : oneLine(text)) {
        const ushort u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}')
            out += '\\' + QByteArray(1, char(u));
        else if (u == '\t')
            out += "\\tab ";
        else if (u < 128)
            out += char(u);
        else
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
    }
    return out;
}

void writeRtf(PageSource &source, const QString &path)
{
    QSaveFile file(path);
    open(file, path);
    const auto rows = dataRows(source);
    const double left = leftmost(rows);
    QByteArray out = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20\n";
    for (const Row *row : rows) {
        for (const auto &line : lines(*row)) {
            // One paragraph a line; each item stands at a tab stop where it stood on the page.
            QByteArray stops, text;
            for (const Cell *c : line) {
                const bool right = c->alignment & Qt::AlignRight;
                const double at = (right ? c->rect.right() : c->rect.left()) - left;
                const long twips = std::lround(at * 20);
                if (twips > 0) {
                    stops += (right ? "\\tqr\\tx" : "\\tx") + QByteArray::number(qint64(twips));
                    text += "\\tab ";
                }
                text += rtfText(c->text);
            }
            out += "\\pard" + stops + ' ' + text + "\\par\n";
        }
    }
    out += "}\n";
    file.write(out);
    save(file, path);
}

// An old number mask as a spreadsheet format: its quotes become double quotes and a percent
// sign stays a plain character (a spreadsheet would multiply by a hundred).
QString sheetFormat(const QString &mask)
{
    QString f = mask;
    f.replace('\'', '"');
    f.replace('%', QLatin1String("\"%\""));
    return f;
}

// A date the page printed: the value of a date item, or a text in the short date form
// (dd/mm/yyyy); nothing for any other item.
std::optional<QDate> dateOf(const Cell &c)
{
    if (c.text.trimmed().isEmpty())
        return std::nullopt;
    if (c.value.typeId() == QMetaType::QDate && c.value.toDate().isValid())
        return c.value.toDate();
    static const QRegularExpression form(QStringLiteral(R"(^\d\d/\d\d/\d{4}$)"));
    const QString t = c.text.trimmed();
    if (!form.match(t).hasMatch())
        return std::nullopt;
    const QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

void writeXlsx(PageSource &source, const QString &path)
{
    // libxlsxwriter writes the file itself: it goes to a temporary name first, which is
    // renamed over the target only when the workbook closed cleanly.
    const QString temp = path + QStringLiteral(".part");
    if (!QFileInfo(temp).absoluteDir().exists())
        fail(QStringLiteral("The file %1 could not be written: no such folder").arg(path));
    lxw_workbook *book = workbook_new(QFile::encodeName(temp).constData());
    if (!book)
        fail(QStringLiteral("The file %1 could not be written").arg(path));
    QString sheetName = source.title();
    for (QChar bad : QStringLiteral("[]:*?/\\"))
        sheetName.remove(bad);
    sheetName = sheetName.left(31).trimmed();
    if (sheetName.isEmpty())
        sheetName = QStringLiteral("Report");
    lxw_worksheet *sheet = workbook_add_worksheet(book, sheetName.toUtf8().constData());
    const Table table = tableOf(source);
    // Each column's number format: the mask of its first masked number, else the amount form.
    std::vector<QString> columnMasks(table.columns.size());
    for (const auto &record : table.records)
        for (size_t col = 0; col < record.size(); ++col)
            for (const Cell *c : record[col])
                if (columnMasks[col].isEmpty() && isNumber(c->value))
                    columnMasks[col] = c->mask;
    std::map<QString, lxw_format *> formats;
    const auto formatFor = [&](const QString &mask) {
        auto &slot = formats[mask];
        if (!slot) {
            slot = workbook_add_format(book);
            format_set_num_format(slot, sheetFormat(mask).toUtf8().constData());
        }
        return slot;
    };
    // Dates are date cells, shown as the page shows them.
    lxw_format *dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "dd/mm/yyyy");
    lxw_error error = LXW_NO_ERROR;
    lxw_row_t r = 0;
    for (const QString &heading : table.headings) {
        if (error == LXW_NO_ERROR)
            error = worksheet_write_string(sheet, r++, 0, heading.toUtf8().constData(), nullptr);
    }
    for (const auto &record : table.records) {
        for (size_t col = 0; col < record.size() && error == LXW_NO_ERROR; ++col) {
            const auto &items = record[col];
            const std::optional<QDate> date
                = items.size() == 1 ? dateOf(*items.front()) : std::nullopt;
            const std::optional<double> number
                = items.size() == 1 && !date ? amountOf(*items.front()) : std::nullopt;
            if (date) {
                lxw_datetime when {date->year(), date->month(), date->day(), 0, 0, 0};
                error = worksheet_write_datetime(sheet, r, lxw_col_t(col), &when, dateFormat);
            } else if (number) {
                const Cell &c = *items.front();
                QString mask = isNumber(c.value) && !c.mask.isEmpty() ? c.mask : columnMasks[col];
                if (mask.isEmpty() && !isNumber(c.value))
                    mask = AmountFormat;
                error = worksheet_write_number(
                    sheet, r, lxw_col_t(col), *number, mask.isEmpty() ? nullptr : formatFor(mask));
            } else if (const QString text = oneLine(joined(items)); !text.isEmpty()) {
                error = worksheet_write_string(
                    sheet, r, lxw_col_t(col), text.toUtf8().constData(), nullptr);
            }
        }
        if (error != LXW_NO_ERROR)
            break;
        ++r;
    }
    const lxw_error closed = workbook_close(book);
    if (error == LXW_NO_ERROR)
        error = closed;
    if (error != LXW_NO_ERROR) {
        QFile::remove(temp);
        fail(QStringLiteral("The file %1 could not be written: %2")
                 .arg(path, QString::fromUtf8(lxw_strerror(error))));
    }
    QFile::remove(path);
    if (!QFile::rename(temp, path)) {
        QFile::remove(temp);
        fail(QStringLiteral("The file %1 could not be written").arg(path));
    }
}

void writeXml(PageSource &source, const QString &path)
{
    QSaveFile file(path);
    open(file, path);
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("report"));
    xml.writeAttribute(QStringLiteral("title"), source.title());
    for (const Row *row : dataRows(source)) {
        xml.writeStartElement(QStringLiteral("band"));
        xml.writeAttribute(QStringLiteral("type"), bandTypeName(row->band));
        for (const Cell *c : readingOrder(*row)) {
            xml.writeStartElement(QStringLiteral("item"));
            if (!c->name.isEmpty())
                xml.writeAttribute(QStringLiteral("name"), c->name);
            if (isNumber(c->value))
                xml.writeAttribute(QStringLiteral("value"), c->value.toString());
            xml.writeCharacters(c->text);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    if (xml.hasError())
        fail(QStringLiteral("The file %1 could not be written").arg(path));
    save(file, path);
}

} // namespace

std::optional<ExportFormat> formatForFile(const QString &path)
{
    static const std::map<QString, ExportFormat> bySuffix {
        {QStringLiteral("pdf"), ExportFormat::Pdf},
        {QStringLiteral("csv"), ExportFormat::Csv},
        {QStringLiteral("txt"), ExportFormat::Text},
        {QStringLiteral("rtf"), ExportFormat::Rtf},
        {QStringLiteral("xlsx"), ExportFormat::Xlsx},
        {QStringLiteral("xml"), ExportFormat::Xml},
    };
    const auto it = bySuffix.find(QFileInfo(path).suffix().toLower());
    if (it == bySuffix.end())
        return std::nullopt;
    return it->second;
}

bool nothingTo(PageSource &source, const QString &action)
{
    source.finish();
    if (source.pagesReady() > 0)
        return false;
    ui::dialogs().showMessage(QStringLiteral("There is nothing to %1.").arg(action));
    return true;
}

QStringList exportFilters()
{
    return {QStringLiteral("PDF Document (*.pdf)"), QStringLiteral("Comma Separated (*.csv)"),
        QStringLiteral("Text File (*.txt)"), QStringLiteral("Rich Text (*.rtf)"),
        QStringLiteral("Excel Spreadsheet (*.xlsx)"), QStringLiteral("XML Document (*.xml)")};
}

void exportPages(PageSource &source, const QString &path, ExportFormat format)
{
    if (nothingTo(source, QStringLiteral("export")))
        return;
    switch (format) {
    case ExportFormat::Pdf:
        writePdf(source, path);
        break;
    case ExportFormat::Csv:
        writeCsv(source, path);
        break;
    case ExportFormat::Text:
        writeText(source, path);
        break;
    case ExportFormat::Rtf:
        writeRtf(source, path);
        break;
    case ExportFormat::Xlsx:
        writeXlsx(source, path);
        break;
    case ExportFormat::Xml:
        writeXml(source, path);
        break;
    }
}

int printPages(PageSource &source, QPrinter &printer)
{
    if (nothingTo(source, QStringLiteral("print")))
        return 0;
    printer.setFullPage(true);
    if (printer.docName().isEmpty())
        printer.setDocName(source.title());
    return renderDocument(printer, source);
}

int printPages(PageSource &source, const QString &printerName)
{
    if (nothingTo(source, QStringLiteral("print")))
        return 0;
    const QPrinterInfo info = printerName.isEmpty() ? QPrinterInfo::defaultPrinter()
                                                    : QPrinterInfo::printerInfo(printerName);
    if (info.isNull())
        fail(printerName.isEmpty() ? QStringLiteral("No printer is installed")
                                   : QStringLiteral("Printer not found: %1").arg(printerName));
    QPrinter printer(info, QPrinter::HighResolution);
    return printPages(source, printer);
}

} // namespace report
