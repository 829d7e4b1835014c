#include "data/Routines.h"

#include "data/VarGlobal.h"
#include "platform/ui/Application.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <cstdio>
#include <stdexcept>

bool ConfirmYesNo(const QString &Msg)
{
    return ui::dialogs().confirm(Msg);
}

bool ConfirmDestructive(const QString &Msg)
{
    return ui::dialogs().confirmDestructive(Msg);
}

// ---- Amount in words ---------------------------------------------------------------------

namespace {

// The word of 1 to 20 and of the tens 30 to 90.
QString word(qint64 n)
{
    static const char *const units[] = {"", "One", "Two", "Three", "Four", "Five", "Six", "Seven",
        "Eight", "Nine", "Ten", "Eleven", "Twelve", "Thirteen", "Fourteen", "Fifteen", "Sixteen",
        "Seventeen", "Eighteen", "Nineteen", "Twenty"};
    static const char *const tens[]
        = {"", "", "", "Thirty", "Forty", "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};
    Q_ASSERT((n >= 1 && n <= 20) || (n >= 30 && n <= 90 && n % 10 == 0));
    return QLatin1String(n <= 20 ? units[n] : tens[n / 10]);
}

qint64 firstDigit(qint64 n)
{
    while (n >= 10)
        n /= 10;
    return n;
}

// Words of 1 to 9,999,999, pass by pass: each pass words the leading part of what is left, so
// "Twenty-" comes before the thousand digit of 21,500 and " Thousand " keeps its blanks.
void wordPasses(qint64 n, QString &w)
{
    while (n > 0) {
        if (n <= 20) {
            w += word(n);
            n = 0;
        } else if (n <= 99) {
            if (n % 10 == 0) {
                w += word(n);
                n = 0;
            } else {
                const qint64 t = n / 10;
                w += word(10 * t) + u'-';
                n -= 10 * t;
            }
        } else if (n <= 999) {
            const qint64 h = n / 100;
            w += word(h) + QLatin1String(" Hundred");
            n -= 100 * h;
            if (n != 0)
                w += QLatin1String(" and ");
        } else if (n <= 9999) {
            const qint64 d = n / 1000;
            w += word(d) + QLatin1String(" Thousand ");
            n -= 1000 * d;
        } else if (n <= 99999) {
            const qint64 q = n / 1000;
            if (q > 20 && q % 10 != 0) {
                const qint64 t = firstDigit(n);
                w += word(10 * t) + u'-';
                n -= 10000 * t;
            } else {
                w += word(q) + QLatin1String(" Thousand ");
                n -= 1000 * q;
            }
        } else if (n <= 999999) {
            const qint64 h = firstDigit(n);
            w += word(h) + QLatin1String(" Hundred");
            n -= 100000 * h;
            w += n >= 1000 ? QLatin1String(" and ") : QLatin1String(" Thousand ");
        } else {
            Q_ASSERT(n <= 9999999);
            const qint64 m = firstDigit(n);
            w += word(m) + QLatin1String(" Million ");
            n -= 1000000 * m;
        }
    }
}

// Words of any whole part up to 2,147,483,647: billions and millions counted in words of 1 to
// 999 each, then the rest as above.
QString wholeWords(qint64 n)
{
    QString w;
    if (n >= 10000000) {
        const qint64 millions = n / 1000000;
        if (millions >= 1000) {
            wordPasses(millions / 1000, w);
            w += QLatin1String(" Billion ");
        }
        if (millions % 1000 != 0) {
            wordPasses(millions % 1000, w);
            w += QLatin1String(" Million ");
        }
        n %= 1000000;
    }
    wordPasses(n, w);
    return w;
}

bool isBlank(const QString &s)
{
    return s.trimmed().isEmpty();
}

} // namespace

QString AmountInWords(const QString &CurrencyWord, const QString &CentsWord, double Amount)
{
    const QString currencyWord
        = CurrencyWord.isEmpty() ? QStringLiteral(" Shilling(s)") : CurrencyWord;
    const QString centsWord = CentsWord.isEmpty() ? QStringLiteral(" Cent(s)") : CentsWord;

    // The shortest decimal text of the amount (15 significant digits); the cents are its first
    // two decimals, a single one counting as tens, the rest dropped.
    const double magnitude = std::fabs(Amount);
    const QString text = QString::number(magnitude, 'g', 15);
    qint64 whole = 0;
    int cents = 0;
    if (text.contains(u'e')) {
        // Exponent notation: below 0.0001 (no cents), or far beyond any 32-bit whole part.
        if (magnitude >= 1)
            throw std::invalid_argument(
                QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    } else {
        const qsizetype point = text.indexOf(u'.');
        const QString wholeText = point < 0 ? text : text.left(point);
        bool ok = false;
        whole = wholeText.toInt(&ok);
        if (!ok)
            throw std::invalid_argument(
                QStringLiteral("'%1' is not a valid integer value").arg(wholeText).toStdString());
        if (point >= 0) {
            const QString decimals = text.mid(point + 1, 2);
            cents = decimals.toInt() * (decimals.size() == 1 ? 10 : 1);
        }
    }
    if (whole == 0 && cents == 0)
        return QStringLiteral("Zero");

    QString w = wholeWords(whole);
    if (!isBlank(w))
        w += u' ' + currencyWord;
    if (cents > 0) {
        if (!isBlank(w))
            w += QLatin1String(" and ");
        if (cents <= 20 || cents % 10 == 0)
            w += word(cents);
        else
            w += word(10 * (cents / 10)) + u'-' + word(cents % 10);
        w += u' ' + centsWord;
    }
    return Amount < 0 ? QStringLiteral("Minus ") + w : w;
}

// ---- Proper case -------------------------------------------------------------------------

namespace {

bool isLowerAZ(QChar c)
{
    return c >= u'a' && c <= u'z';
}

// A to Z and a to z differ in one bit: clearing it makes a lower-case letter upper case.
QChar upperAZ(QChar c)
{
    return QChar(c.unicode() & 0xDF);
}

} // namespace

QString ProperCase(const QString &Text)
{
    QString out = Text;
    for (QChar &c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() | 0x20);
    for (qsizetype i = 0; i < out.size(); ++i)
        if (isLowerAZ(out[i]) && (i == 0 || out[i - 1] == u' '))
            out[i] = upperAZ(out[i]);
    return out;
}

// ---- Copy to the copy folder -------------------------------------------------------------

namespace {

bool isPattern(const QString &name)
{
    return name.contains(u'*') || name.contains(u'?');
}

// Copies one file into the folder under the same base name.
bool copyInto(const QDir &from, const QDir &target, const QString &name)
{
    Q_ASSERT(!name.isEmpty() && !name.contains(u'/') && name != QLatin1String(".")
        && name != QLatin1String(".."));
    return CopyFileChecked(from.filePath(name), target.filePath(name));
}

QByteArray contentHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f))
        return {};
    return hash.result();
}

} // namespace

// The copy is made beside the destination, read back and compared with the source, and only
// then renamed over it: a failure leaves the old file.
bool CopyFileChecked(const QString &source, const QString &destination)
{
    const QFileInfo sourceInfo(source), destinationInfo(destination);
    if (!sourceInfo.isFile() || !destinationInfo.absoluteDir().exists())
        return false;
    if (destinationInfo.exists()
        && sourceInfo.canonicalFilePath() == destinationInfo.canonicalFilePath())
        return false; // a file onto itself
    const QString partial = destinationInfo.absoluteDir().filePath(
        QStringLiteral(".") + destinationInfo.fileName() + QStringLiteral(".part"));
    QFile::remove(partial);
    const QByteArray sourceHash = contentHash(source);
    if (sourceHash.isEmpty() || !QFile::copy(source, partial))
        return false;
    // A rename replaces the old file in one step.
    if (contentHash(partial) != sourceHash
        || std::rename(QFile::encodeName(partial).constData(),
               QFile::encodeName(destinationInfo.absoluteFilePath()).constData())
            != 0) {
        QFile::remove(partial);
        return false;
    }
    return true;
}

bool ShellCopyToFolder(const QString &Source, const QString &TargetDir)
{
    const auto cancelled = [] {
        ui::dialogs().showMessage(QStringLiteral("Cancelled"));
        return false;
    };
    const QFileInfo source(Source);
    const QString pattern = source.fileName();
    const QDir target(TargetDir);
    if (TargetDir.isEmpty() || !target.exists() || pattern.isEmpty()
        || pattern == QLatin1String(".") || pattern == QLatin1String(".."))
        return cancelled();
    const QDir from = source.absoluteDir();
    QStringList names;
    if (isPattern(pattern)) {
        // "*.*" means every file, also one without an extension.
        const QString filter = pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern;
        names = from.entryList({filter}, QDir::Files, QDir::Name);
    } else if (source.isFile()) {
        names = {pattern};
    }
    if (names.isEmpty())
        return cancelled();
    for (const QString &name : names)
        if (!copyInto(from, target, name))
            return cancelled();
    return true;
}
