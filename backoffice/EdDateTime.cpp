/*
 * A dialog that shows the current date and time, refreshed each second by Timer1 while the window
 * is visible; Save only closes it with the OK result.
 */
#include "backoffice/EdDateTime.h"

#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"

#include <QDateTime>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

TfmEdDateTime *fmEdDateTime = nullptr;

TfmEdDateTime::TfmEdDateTime(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmEdDateTime"));
    setWindowTitle(QStringLiteral("Set System Date/Time"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    txtDate = new QLineEdit(this);
    txtDate->setObjectName(QStringLiteral("txtDate"));
    txtTime = new QLineEdit(this);
    txtTime->setObjectName(QStringLiteral("txtTime"));
    form->addRow(QStringLiteral("Date"), txtDate);
    form->addRow(QStringLiteral("Time"), txtTime);
    layout->addLayout(form);
    bbSave = ui::button(this, "bbSave", QStringLiteral("&Save"));
    layout->addWidget(bbSave);
    connect(bbSave, &QPushButton::clicked, this, [this] { done(ui::mrOk); });
    // The timer ticks once a second; it is started in showEvent and stopped in hideEvent.
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

void TfmEdDateTime::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The fields are filled at once so they are not blank for the first second.
    Timer1Timer();
    Timer1.start();
}

void TfmEdDateTime::hideEvent(QHideEvent *event)
{
    // Stopping on hide keeps the timer from updating a window that cannot be seen.
    Timer1.stop();
    QDialog::hideEvent(event);
}

void TfmEdDateTime::Timer1Timer()
{
    const QDateTime now = QDateTime::currentDateTime();
    // The date follows the application's short date format, and the time is on a 24-hour clock
    // with seconds.
    txtDate->setText(now.date().toString(ui::Application::shortDateFormat()));
    txtTime->setText(now.time().toString(QStringLiteral("HH:mm:ss")));
}
