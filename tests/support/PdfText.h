#pragma once
// A PDF's text as pdftotext reads it back. Ligatures are unfolded ("ﬃ" reads "ffi"), so a
// comparison holds whichever font the machine picked for the document.
#include <QProcess>
#include <QStandardPaths>
#include <QString>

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

} // namespace test
