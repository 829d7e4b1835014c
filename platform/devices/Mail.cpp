/*
 * Builds a MIME message with a text body and one base64 attachment, then pipes it to a
 * sendmail-compatible program. mimeMessage reads the attachment and assembles the headers through
 * header, which refuses line breaks and encodes non-ASCII values. SendmailMailer::send runs the
 * configured or found program and waits for it to finish. mailer and setMailer share the single
 * static slot in current, which starts out holding a SendmailMailer.
 */
#include "platform/devices/Mail.h"

#include "platform/db/ClientConfig.h"
#include "platform/db/Error.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>

namespace devices {

namespace {

std::unique_ptr<Mailer> &current()
{
    // Created on the first call; setMailer swaps its content in place, so every later mailer()
    // call sees the replacement.
    static std::unique_ptr<Mailer> m = std::make_unique<SendmailMailer>();
    return m;
}

QByteArray header(const char *name, const QString &value)
{
    if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')))
        throw db::Error(QStringLiteral("The mail's %1 may not hold a line break.")
                            .arg(QLatin1String(name)));
    // Non-ASCII text goes in an encoded word so the header stays plain ASCII.
    const QByteArray utf8 = value.toUtf8();
    // A value whose UTF-8 bytes are all above zero as char goes in as it is; any other value is
    // base64-encoded inside the encoded word below.
    const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return c > 0; });
    return QByteArray(name) + ": "
        + (ascii ? utf8 : "=?UTF-8?B?" + utf8.toBase64() + "?=") + "\r\n";
}

} // namespace

QByteArray mimeMessage(const MailMessage &m)
{
    QFile file(m.attachment);
    if (!file.open(QIODevice::ReadOnly))
        throw db::Error(
            QStringLiteral("Cannot read the mail's attachment %1: %2").arg(m.attachment, file.errorString()));
    const QByteArray data = file.readAll();
    // A new UUID for each message keeps the boundary from turning up in the body text or in the
    // base64 data.
    const QByteArray boundary = "vendra-" + QUuid::createUuid().toByteArray(QUuid::Id128);
    const QString name = QFileInfo(m.attachment).fileName();
    QByteArray out;
    out += header("To", m.to);
    out += header("Subject", m.subject);
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    out += "--" + boundary + "\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n";
    out += m.body.toUtf8() + "\r\n";
    out += "--" + boundary + "\r\n";
    out += "Content-Type: application/octet-stream; name=\"" + name.toUtf8() + "\"\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "Content-Disposition: attachment; filename=\"" + name.toUtf8() + "\"\r\n\r\n";
    const QByteArray encoded = data.toBase64();
    // The base64 text is cut into lines of 76 characters; for example, 200 encoded characters give
    // lines of 76, 76 and 48.
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        out += encoded.mid(i, 76) + "\r\n";
    out += "--" + boundary + "--\r\n";
    return out;
}

void SendmailMailer::send(const MailMessage &message)
{
    const QByteArray mime = mimeMessage(message);
    // A configured program takes precedence over the PATH; only an empty value falls back to
    // searching for sendmail.
    QString program = db::ClientConfig::value(QStringLiteral("Mail"), QStringLiteral("Sendmail"));
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(QStringLiteral("sendmail"));
    if (program.isEmpty())
        throw db::Error(QStringLiteral("No mail transfer agent: sendmail is not installed."));
    QProcess p;
    // -t makes sendmail take the recipients from the To header; -i keeps a line holding only a dot
    // from ending the message early.
    p.start(program, {QStringLiteral("-t"), QStringLiteral("-i")});
    // Waits up to 10 seconds for the program to start.
    if (!p.waitForStarted(10000))
        throw db::Error(QStringLiteral("Cannot start %1: %2").arg(program, p.errorString()));
    p.write(mime);
    p.closeWriteChannel();
    // Waits up to 60 seconds for it to finish; a timeout, a crash or a nonzero exit code raises
    // with the program's trimmed standard error.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw db::Error(QStringLiteral("The mail was not sent: %1 %2")
                            .arg(program, QString::fromLocal8Bit(p.readAllStandardError()).trimmed()));
}

Mailer &mailer()
{
    return *current();
}

std::unique_ptr<Mailer> setMailer(std::unique_ptr<Mailer> mailer)
{
    // After the swap the parameter holds the previous mailer, which is returned for the caller to
    // keep or destroy.
    std::swap(current(), mailer);
    return mailer;
}

} // namespace devices
