/*
 * Provides one shared "please wait" window: a stay-on-top dialog with a single centred, bold blue
 * label. ShowNotice sets the text, centres the window on the primary screen, shows it and handles
 * pending events except user input, so the notice paints before the caller blocks. CloseNotice
 * only hides the window, so the same instance is reused.
 */
#include "backoffice/Processing.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TfmProcessing::TfmProcessing(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("fmProcessing"));
    setWindowTitle(QStringLiteral("Processing"));
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    layout->addWidget(Label1);
    resize(320, 90);
}

void TfmProcessing::ShowNotice(const QString &text)
{
    Label1->setText(text);
    // With no primary screen, the window stays where it was.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
    // The caller runs its batch on this thread next; paint the notice before that.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfmProcessing::CloseNotice()
{
    hide();
}

TfmProcessing *fmProcessing()
{
    // Created on the first call with no parent; every later call returns the same window.
    static TfmProcessing *notice = new TfmProcessing;
    return notice;
}
