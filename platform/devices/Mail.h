#pragma once

#include <QString>
#include <memory>

// Mail with one attachment, handed to the system's mail transfer agent: the program named in
// the client configuration ([Mail] Sendmail), else "sendmail" on the PATH, run as
// "sendmail -t -i" without a shell. Header values that hold a line break are refused, so no
// text can add a header of its own. Tests install another Mailer.
namespace devices {

struct MailMessage
{
    QString to;
    QString subject;
    QString body;
    QString attachment; // a file's full name
};

class Mailer
{
public:
    virtual ~Mailer() = default;
    // Sends the message or raises db::Error saying why it was not handed over.
    virtual void send(const MailMessage &message) = 0;
};

// The message as it is handed to the mail transfer agent (MIME, the attachment in base64).
QByteArray mimeMessage(const MailMessage &message);

class SendmailMailer : public Mailer
{
public:
    void send(const MailMessage &message) override;
};

Mailer &mailer();
// Installs another mailer; returns the one it replaces.
std::unique_ptr<Mailer> setMailer(std::unique_ptr<Mailer> mailer);

} // namespace devices
