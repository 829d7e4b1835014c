#pragma once
// Exported tables read back by readers that are not the program's: a comma-separated file by
// Python's csv module in strict mode, a spreadsheet by unzipping its sheet, its shared strings
// and its styles. Each gives nothing when its tool is missing, and the test skips.
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace test {

inline std::optional<QByteArray> runTool(const QString &program, const QStringList &args)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return std::nullopt;
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QByteArray();
    return p.readAllStandardOutput();
}

// The records of a comma-separated file; an empty list when the strict reader refuses it.
inline std::optional<QList<QStringList>> readCsvStrictly(const QString &path)
{
    const auto out = runTool(QStringLiteral("python3"),
        {QStringLiteral("-c"),
            QStringLiteral("import csv, json, sys\n"
                           "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                           "    print(json.dumps(list(csv.reader(f, strict=True))))\n"),
            path});
    if (!out)
        return std::nullopt;
    QList<QStringList> records;
    for (const QJsonValue &r : QJsonDocument::fromJson(*out).array()) {
        QStringList fields;
        for (const QJsonValue &f : r.toArray())
            fields << f.toString();
        records << fields;
    }
    return records;
}

// One cell of a sheet: a number ("n") or a text ("s", "str", "inlineStr"), its value as the
// file holds it (a text resolved from the shared strings) and its number format.
struct SheetCell
{
    QString type;
    QString value;
    QString format;
};

// The cells of the first sheet by reference ("C4").
inline std::optional<QMap<QString, SheetCell>> readSheet(const QString &path)
{
    const auto part = [&path](const char *name) {
        return runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QLatin1String(name)});
    };
    const auto sheet = part("xl/worksheets/sheet1.xml");
    if (!sheet)
        return std::nullopt;
    QStringList strings;
    QXmlStreamReader s(part("xl/sharedStrings.xml").value_or(QByteArray()));
    while (!s.atEnd())
        if (s.readNext() == QXmlStreamReader::StartElement && s.name() == u"t")
            strings << s.readElementText();
    // Style index to format code: the cell formats' number format ids, the custom codes.
    QMap<QString, QString> codes {{QStringLiteral("0"), QString()}};
    QStringList styleFormats;
    QXmlStreamReader st(part("xl/styles.xml").value_or(QByteArray()));
    bool inCellXfs = false;
    while (!st.atEnd()) {
        const auto token = st.readNext();
        if (token == QXmlStreamReader::StartElement && st.name() == u"numFmt")
            codes[st.attributes().value(QLatin1String("numFmtId")).toString()]
                = st.attributes().value(QLatin1String("formatCode")).toString();
        else if (token == QXmlStreamReader::StartElement && st.name() == u"cellXfs")
            inCellXfs = true;
        else if (token == QXmlStreamReader::EndElement && st.name() == u"cellXfs")
            inCellXfs = false;
        else if (inCellXfs && token == QXmlStreamReader::StartElement && st.name() == u"xf")
            styleFormats << codes.value(
                st.attributes().value(QLatin1String("numFmtId")).toString());
    }
    QMap<QString, SheetCell> cells;
    QXmlStreamReader x(*sheet);
    QString ref;
    SheetCell cell;
    while (!x.atEnd()) {
        const auto token = x.readNext();
        if (token == QXmlStreamReader::StartElement && x.name() == u"c") {
            ref = x.attributes().value(QLatin1String("r")).toString();
            cell = {x.attributes().value(QLatin1String("t")).toString(), {},
                styleFormats.value(x.attributes().value(QLatin1String("s")).toInt())};
            if (cell.type.isEmpty())
                cell.type = QStringLiteral("n");
        } else if (token == QXmlStreamReader::StartElement && x.name() == u"v") {
            cell.value = x.readElementText();
            if (cell.type == u"s")
                cell.value = strings.value(cell.value.toInt());
        } else if (token == QXmlStreamReader::EndElement && x.name() == u"c") {
            cells[ref] = cell;
        }
    }
    return cells;
}

// A sheet's column letter for a zero-based index (A..Z, then AA...).
inline QString columnName(int index)
{
    QString name;
    for (++index; index > 0; index = (index - 1) / 26)
        name.prepend(QChar('A' + (index - 1) % 26));
    return name;
}

// A number as a spreadsheet or any program reads a field of a comma-separated file: plain
// digits, a minus and a decimal point, nothing else ("1,256.03" and "(12.00)" are texts).
inline std::optional<double> plainNumber(const QString &field)
{
    static const QRegularExpression plain(QStringLiteral(R"(^-?\d+(\.\d+)?$)"));
    if (!plain.match(field).hasMatch())
        return std::nullopt;
    return field.toDouble();
}

// The lines a table exported from a report carries above its captions row (title, company,
// date or period), each in its first field; -1 when no record holds every caption.
inline int captionsRow(const QList<QStringList> &records, const QStringList &captions)
{
    for (int r = 0; r < records.size(); ++r)
        if (std::all_of(captions.begin(), captions.end(),
                [&](const QString &caption) { return records[r].contains(caption); }))
            return r;
    return -1;
}

// A table exported from a report with each value under a caption of its own: the captions row
// holds `captions` in this order (others may stand between them); no value of a later row
// stands under an empty caption; and under each caption of `forms` every value of a line of
// three values or more has that form (fewer make a heading: a group's label and name), and
// there is one at least.
inline void expectValuesUnderTheirCaptions(const QList<QStringList> &records,
    const QStringList &captions, const std::vector<std::pair<const char *, const char *>> &forms)
{
    QStringList dump;
    for (const QStringList &r : records)
        dump << r.join('|');
    SCOPED_TRACE(dump.join('\n').toStdString());
    const int at = captionsRow(records, captions);
    ASSERT_GE(at, 0) << "no captions row";
    const QStringList &head = records[at];
    qsizetype from = 0;
    for (const QString &caption : captions) {
        const qsizetype col = head.indexOf(caption, from);
        EXPECT_GE(col, from) << caption.toStdString() << " out of its order";
        from = std::max(from, col + 1);
    }
    for (int r = at + 1; r < records.size(); ++r)
        for (int col = 0; col < head.size() && col < records[r].size(); ++col)
            if (!records[r][col].isEmpty())
                EXPECT_FALSE(head[col].isEmpty())
                    << "no caption over " << records[r][col].toStdString();
    for (const auto &[caption, form] : forms) {
        const int col = int(head.indexOf(QString::fromUtf8(caption)));
        ASSERT_GE(col, 0) << caption;
        const QRegularExpression pattern(QString::fromUtf8(form));
        int values = 0;
        for (int r = at + 1; r < records.size(); ++r) {
            const QStringList &record = records[r];
            if (col >= record.size() || record[col].isEmpty()
                || record.filter(QRegularExpression(QStringLiteral("\\S"))).size() < 3)
                continue;
            ++values;
            EXPECT_TRUE(pattern.match(record[col]).hasMatch())
                << record[col].toStdString() << " under " << caption;
        }
        EXPECT_GT(values, 0) << "nothing under " << caption;
    }
}

// What a table exported from a report says it holds above its captions row: the title, the
// company and a date, each on a line of its own or among the lines there.
inline void expectHeading(
    const QList<QStringList> &records, int captions, const QString &title, const QString &company)
{
    EXPECT_FALSE(title.isEmpty()) << "a report without a title";
    QStringList heading;
    for (int r = 0; r < captions; ++r)
        heading << records[r].filter(QRegularExpression(QStringLiteral("\\S"))).join(' ');
    const QString text = heading.join('\n');
    EXPECT_TRUE(text.contains(title, Qt::CaseInsensitive)) << title.toStdString() << " in\n"
                                                           << text.toStdString();
    EXPECT_TRUE(text.contains(company, Qt::CaseInsensitive)) << company.toStdString() << " in\n"
                                                             << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(R"(\d\d/\d\d/\d{4})"))) << text.toStdString();
}

// A table exported from a report with totals, read back: every record is as wide as the
// captions row; each captioned column of the total row holds the sum of that column over the
// part rows (half a cent either side), each a plain number; and in the spreadsheet every value of
// those columns is a number with a number format.
inline void expectTotalsInTheirColumns(const QList<QStringList> &records,
    const QMap<QString, SheetCell> &sheet, const QStringList &captions,
    const std::function<bool(const QStringList &)> &isPart, const QString &totalLabel)
{
    ASSERT_FALSE(records.isEmpty()) << "the strict reader refused the file";
    const int at = captionsRow(records, captions);
    ASSERT_GE(at, 0) << "no captions row";
    const QStringList &head = records[at];
    for (const QStringList &r : records)
        ASSERT_EQ(r.size(), head.size()) << r.join('|').toStdString();
    int totals = 0;
    for (const QString &caption : captions) {
        const int col = int(head.indexOf(caption));
        ASSERT_GE(col, 0) << caption.toStdString() << " in " << head.join('|').toStdString();
        double parts = 0;
        std::optional<double> total;
        for (int r = at + 1; r < records.size(); ++r) {
            const QString &field = records[r][col];
            if (field.isEmpty())
                continue;
            const auto value = plainNumber(field);
            ASSERT_TRUE(value) << caption.toStdString() << ": "
                               << records[r].join('|').toStdString();
            if (records[r].contains(totalLabel))
                total = value;
            else if (isPart(records[r]))
                parts += *value;
            const SheetCell cell = sheet.value(columnName(col) + QString::number(r + 1));
            EXPECT_EQ(cell.type, "n") << caption.toStdString() << " row " << r + 1;
            EXPECT_FALSE(cell.format.isEmpty()) << caption.toStdString() << " row " << r + 1;
            EXPECT_NEAR(cell.value.toDouble(), *value, 0.005);
        }
        ASSERT_TRUE(total) << caption.toStdString();
        EXPECT_NEAR(*total, parts, 0.005) << caption.toStdString();
        totals += std::fabs(*total) >= 0.005;
    }
    EXPECT_GT(totals, 0) << "every total is 0";
    // The captions stand in the sheet's captions row as texts.
    for (int col = 0; col < head.size(); ++col) {
        if (!head[col].isEmpty()) {
            EXPECT_EQ(sheet.value(columnName(col) + QString::number(at + 1)).value, head[col]);
        }
    }
}

} // namespace test
