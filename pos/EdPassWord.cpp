/*
 * Builds the one password prompt, plus two layout helpers for password windows. AskPassword shows
 * the prompt modally through ui::dialogs(), takes the typed text out of the edit and clears it,
 * then checks the copy against each stored hash with db::verifyPassword, stopping at the first
 * match; the copy is overwritten whichever way the function returns. FormActivate empties and
 * focuses the edit on each showing, run through Application::run from the show event.
 */
#include "pos/EdPassWord.h"

#include "platform/db/Passwords.h"
#include "platform/ui/Application.h"
#include "platform/ui/PasswordEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmPassword *fmPassword = nullptr;

QHBoxLayout *okCancelRow(QWidget *parent, QPushButton *&ok, QPushButton *&cancel)
{
    ok = new QPushButton(QStringLiteral("OK"), parent);
    ok->setObjectName(QStringLiteral("OKBtn"));
    // OK is the default so Enter confirms; Cancel is not auto-default so Enter never cancels.
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("Cancel"), parent);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    cancel->setAutoDefault(false);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

QGridLayout *captionedRows(
    QWidget *parent, std::initializer_list<std::pair<const char *, QLineEdit *>> rows)
{
    auto *grid = new QGridLayout;
    int row = 0;
    for (const auto &[caption, edit] : rows) {
        auto *label = new QLabel(QString::fromLatin1(caption), parent);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        // Rows follow the list's order: the first pair on row 0, captions in column 0, edits in
        // column 1.
        ++row;
    }
    return grid;
}

TfmPassword::TfmPassword(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("fmPassword"));
    setWindowTitle(QStringLiteral("Administrator Mode Entry"));

    Label1 = new QLabel(QStringLiteral("Enter password:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Password = ui::passwordEdit(this, "Password");
    Label1->setBuddy(Password);

    QHBoxLayout *buttons = okCancelRow(this, OKBtn, CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Password);
    layout->addStretch(1);
    layout->addLayout(buttons);
    setMinimumWidth(320);

    connect(OKBtn, &QPushButton::clicked, this, [this] { done(ui::mrOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(ui::mrCancel); });
}

TfmPassword::~TfmPassword() = default;

void TfmPassword::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormActivate is handed to Application::run after the base show handling rather than called
    // directly.
    ui::Application::instance()->run([this] { FormActivate(); });
}

void TfmPassword::FormActivate()
{
    // setText (unlike clear) also drops the undo history, which would hold an earlier text.
    Password->setText(QString());
    Password->setFocus();
}

void TfmPassword::reject()
{
    // Escape ends here; with CancelBtn disabled the call does nothing and the prompt stays open.
    if (CancelBtn->isEnabled())
        done(ui::mrCancel);
}

TfmPassword::Check TfmPassword::AskPassword(const QStringList &storedHashes)
{
    // The result is read first; the text is taken and the edit cleared before any check, whatever
    // the result.
    const int result = ui::dialogs().showModal(*this);
    QString typed = Password->text();
    Password->setText(QString());
    // The edit has let go of the text: this copy is the last, wiped on every way out.
    struct Wipe
    {
        QString &text;
        // fill overwrites the copy's characters in place when the function returns, after the
        // outcome is settled.
        ~Wipe() { text.fill(QChar(0)); }
    } wipe {typed};
    // Any result other than mrOk is Cancelled and no hash is checked.
    Check outcome = Check::Cancelled;
    if (result == ui::mrOk) {
        outcome = Check::Refused;
        // With an empty list, OK always gives Refused.
        for (const QString &hash : storedHashes)
            if (db::verifyPassword(typed, hash)) {
                outcome = Check::Accepted;
                break;
            }
    }
    return outcome;
}

TfmPassword::Check TfmPassword::AskPassword(
    const QString &caption, const QStringList &storedHashes)
{
    // The title is set before showing and not restored afterwards.
    setWindowTitle(caption);
    return AskPassword(storedHashes);
}
