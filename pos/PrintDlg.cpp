/*
 * Asks one yes-or-no print question in a modal window: Ask places the caller's text in the label,
 * puts focus on Yes and returns the result the window closed with. Yes and No each end the modal
 * loop with their own result, and any other close goes through reject and gives mrCancel.
 */
#include "pos/PrintDlg.h"

#include "platform/ui/Application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfmPrintDlg *fmPrintDlg = nullptr;

namespace {

// Builds both answer buttons alike, so the two match in size and bold font.
QPushButton *bigButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumSize(140, 64);
    QFont f = b->font();
    f.setPointSize(16);
    f.setBold(true);
    b->setFont(f);
    return b;
}

} // namespace

// CustomizeWindowHint with WindowTitleHint asks for a title bar without the close and other title
// buttons, so the window ends through Yes, No or Escape.
TfmPrintDlg::TfmPrintDlg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("fmPrintDlg"));
    setWindowTitle(QStringLiteral("Print"));

    Label1 = new QLabel(QStringLiteral("Print Receipt ? "), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setStyleSheet(QStringLiteral("color: red; font-size: 24pt; font-weight: bold;"));

    bbYes = bigButton(this, "bbYes", QStringLiteral("&Yes"));
    bbNo = bigButton(this, "bbNo", QStringLiteral("&No"));
    bbYes->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bbYes);
    buttons->addWidget(bbNo);
    buttons->addStretch(1);
    auto *root = new QVBoxLayout(this);
    root->addWidget(Label1);
    root->addLayout(buttons);

    connect(bbYes, &QPushButton::clicked, this, [this] { done(ui::mrYes); });
    connect(bbNo, &QPushButton::clicked, this, [this] { done(ui::mrNo); });
}

TfmPrintDlg::~TfmPrintDlg() = default;

int TfmPrintDlg::Ask(const QString &question)
{
    Label1->setText(question);
    // Each question opens on Yes, its default, not on the button pressed the time before.
    bbYes->setFocus();
    return ui::dialogs().showModal(*this);
}

void TfmPrintDlg::reject()
{
    done(ui::mrCancel);
}
