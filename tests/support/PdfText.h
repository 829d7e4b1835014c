#pragma once
// A PDF's text as pdftotext reads it back. Ligatures are unfolded ("ﬃ" reads "ffi"), so a
// comparison holds whichever font the machine picked for the document.
//
// Reports are also read back line by line, each line trimmed with its blanks run together,
// empty lines dropped and the "Printed on" stamp masked, and compared with a golden text file.
#include "platform/report/Output.h"
#include "platform/report/Report.h"
#include "platform/report/ReportJob.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include "support/Fixtures.h"
#include <gtest/gtest.h>

namespace test {

inline bool hasPdfToText()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// The text of every page (pages end with a form feed); empty when pdftotext fails.
inline QString pdfToText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    // Compatibility decomposition unfolds the ligatures (U+FB00..U+FB06) and nothing a document
    // prints otherwise; the form feeds between pages stay.
    for (int i = 0; i < text.size(); ++i)
        if (text.at(i).unicode() >= 0xFB00 && text.at(i).unicode() <= 0xFB06) {
            const QString unfolded = QString(text.at(i)).normalized(QString::NormalizationForm_KC);
            text.replace(i, 1, unfolded);
            i += unfolded.size() - 1;
        }
    return text;
}

// The lines of a PDF's text: each trimmed with its blanks run together, empty lines dropped,
// the "Printed on" date and time masked as "<now>".
inline QStringList pdfLines(const QString &pdfPath)
{
    const QString text = pdfToText(pdfPath);
    if (text.isEmpty())
        return {QStringLiteral("<pdftotext failed>")};
    static const QRegularExpression stamp(
        QStringLiteral(R"((Printed [Oo]n ?: ?)\d\d/\d\d/\d{4}( \d\d:\d\d(:\d\d)?)?)"));
    QStringList lines;
    for (QString line : text.split(u'\n')) {
        line.replace(u'\f', u' ');
        line = line.simplified();
        line.replace(stamp, QStringLiteral("\\1<now>"));
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

inline QStringList pdfLines(report::Report &report, const QString &pdfPath)
{
    report.exportTo(pdfPath, report::ExportFormat::Pdf);
    return pdfLines(pdfPath);
}

inline QStringList pdfLines(report::ReportJob &job, const QString &pdfPath)
{
    job.exportTo(pdfPath, report::ExportFormat::Pdf);
    return pdfLines(pdfPath);
}

// Compares the lines with the golden file tests/fixtures/<folder>/<name>, or writes that file
// when VENDRA_UPDATE_GOLDEN is set.
inline void expectGoldenLines(const QStringList &lines, const QString &folder, const QString &name)
{
    const QString dir = test::fixturePath(folder);
    const QString path = dir + '/' + name;
    if (qEnvironmentVariableIsSet("VENDRA_UPDATE_GOLDEN")) {
        QDir().mkpath(dir);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write((lines.join(u'\n') + u'\n').toUtf8());
        return;
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const QStringList golden = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.join(u'\n').toStdString(), golden.join(u'\n').toStdString())
        << name.toStdString();
}

} // namespace test
