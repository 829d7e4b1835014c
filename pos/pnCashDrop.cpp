/*
 * Builds the till's borderless red alert and keeps its text blinking. The constructor lays out one
 * line above an OK button and starts a half-second timer whose ticks toggle the line for as long
 * as the window exists. ShowAlert puts in the caller's text and shows the window modally; the
 * result is mrOk from the button and mrCancel from Escape.
 */
#include "pos/pnCashDrop.h"

#include "platform/ui/Application.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfmpnDropCash *fmpnDropCash = nullptr;

TfmpnDropCash::TfmpnDropCash(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("fmpnDropCash"));
    setMinimumSize(640, 220);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setStyleSheet(QStringLiteral("QFrame#Panel1 { background: red; }"));

    // The text given here is only the default; ShowAlert replaces it before each showing.
    Label1 = new QLabel(QStringLiteral("TIME FOR A CASH DROP"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(false);
    Label1->setStyleSheet(
        QStringLiteral("color: yellow; font-size: 28pt; font-weight: bold; background: red;"));
    // The line blinks in place: hiding it must not move the button.
    QSizePolicy keepSpace = Label1->sizePolicy();
    keepSpace.setRetainSizeWhenHidden(true);
    Label1->setSizePolicy(keepSpace);

    bbOk = new QPushButton(QStringLiteral("OK"), Panel1);
    bbOk->setObjectName(QStringLiteral("bbOk"));
    bbOk->setDefault(true);
    bbOk->setMinimumSize(140, 56);
    QFont f = bbOk->font();
    f.setPointSize(14);
    f.setBold(true);
    bbOk->setFont(f);

    auto *inner = new QVBoxLayout(Panel1);
    inner->addStretch(1);
    inner->addWidget(Label1);
    inner->addStretch(1);
    inner->addWidget(bbOk, 0, Qt::AlignHCenter);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(Panel1);

    // OK ends the modal run with mrOk, which ShowAlert hands back to its caller.
    connect(bbOk, &QPushButton::clicked, this, [this] { done(ui::mrOk); });
    Timer1.setInterval(500);
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    // Started here and never stopped, so the line keeps blinking between showings and is blinking
    // at the moment the window comes up.
    Timer1.start();
}

TfmpnDropCash::~TfmpnDropCash() = default;

void TfmpnDropCash::Timer1Timer()
{
    // isHidden, not isVisible: the label must toggle while the window itself is not shown.
    Label1->setHidden(!Label1->isHidden());
}

int TfmpnDropCash::ShowAlert(const QString &text)
{
    Label1->setText(text);
    // Blocks until OK or Escape ends the window and returns that modal result.
    return ui::dialogs().showModal(*this);
}

void TfmpnDropCash::reject()
{
    // Overrides QDialog's reject, so Escape gives the same mrCancel as the back office's other
    // windows.
    done(ui::mrCancel);
}
