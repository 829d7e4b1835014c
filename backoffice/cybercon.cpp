/*
 * Shows a clock window: once Start is pressed, each one-second tick shows the current time and the
 * difference from the start time. The timer runs only while the window is shown. The running flag
 * decides whether a tick also refreshes the units. Start lets other windows come in front, while
 * Stop and About put the window back on top; Stop writes the end time only after a Start.
 */
#include "backoffice/cybercon.h"

#include "platform/ui/Buttons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

#include <cstdlib>

Tfmcybercon *fmcybercon = nullptr;

namespace {

const QString TimeFormat = QStringLiteral("HH:mm:ss");

// Creates a label under the parent with an object name, so each value label can be found by name;
// the text defaults to empty.
QLabel *value(QWidget *parent, const char *name, const QString &text = {})
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

Tfmcybercon::Tfmcybercon(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("fmcybercon"));
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    bbStart = ui::button(this, "bbStart", QStringLiteral("Start"));
    bbSet = ui::button(this, "bbSet", QStringLiteral("Settings"));
    bbStop = ui::button(this, "bbStop", QStringLiteral("Stop"));
    bbAbout = ui::button(this, "bbAbout", QStringLiteral("About"));
    for (QPushButton *b : {bbStart, bbSet, bbStop, bbAbout})
        bar->addWidget(b);
    bar->addStretch(1);
    bar->addWidget(new QLabel(QStringLiteral("1"), this));
    layout->addLayout(bar);
    auto *grid = new QGridLayout;
    txtStart = value(this, "txtStart");
    txtTime = value(this, "txtTime");
    txtUnits = value(this, "txtUnits");
    txtStop = value(this, "txtStop");
    const std::pair<const char *, QLabel *> rows[] = {{"Start Time", txtStart}, {"Time", txtTime},
        {"Units (Min)", txtUnits},
        {"Rate/Min", value(this, "txtRate", QStringLiteral("Kshs. 3/="))}, {"End Time", txtStop},
        {"Amount Due", value(this, "txtAmount", QStringLiteral("Kshs. 25/="))}};
    int row = 0;
    // Each pair becomes one grid row, with the caption in column 0 and the value label in column
    // 1, from row 0 in the table's order.
    for (const auto &[caption, label] : rows) {
        grid->addWidget(new QLabel(QLatin1String(caption), this), row, 0);
        grid->addWidget(label, row++, 1);
    }
    layout->addLayout(grid);
    layout->addStretch(1);
    ui::onClick(bbStart, [this] { bbStartClick(); });
    ui::onClick(bbStop, [this] { bbStopClick(); });
    ui::onClick(bbAbout, [this] { bbAboutClick(); });
    // One tick per second matches the seconds shown by TimeFormat; showEvent and hideEvent start
    // and stop the timer, not the constructor.
    Timer.setInterval(1000);
    connect(&Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
    setWindowState(Qt::WindowMaximized);
}

// The clock ticks while the window is on the screen.
void Tfmcybercon::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Timer.start();
}

void Tfmcybercon::hideEvent(QHideEvent *event)
{
    // Ticks stop while the window is hidden but running stays set, so on the next show the units
    // resume from the same start.
    Timer.stop();
    QWidget::hideEvent(event);
}

void Tfmcybercon::stayOnTop(bool on)
{
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (shown)
        show(); // changing the flags hides a window
}

void Tfmcybercon::bbStartClick()
{
    // Other windows may come in front while the clock runs.
    stayOnTop(false);
    txtStart->setText(QTime::currentTime().toString(TimeFormat));
    running = true;
}

void Tfmcybercon::bbStopClick()
{
    stayOnTop(true);
    // A Stop with no Start before it leaves the end time as it was, and a second Stop keeps the
    // first end time.
    if (running)
        txtStop->setText(QTime::currentTime().toString(TimeFormat));
    running = false;
}

void Tfmcybercon::bbAboutClick()
{
    stayOnTop(true);
}

void Tfmcybercon::TimerTimer()
{
    txtTime->setText(QTime::currentTime().toString(TimeFormat));
    // The units are worked out from the two shown texts, so they move in one-second steps.
    if (running)
        txtUnits->setText(Units(txtStart->text(), txtTime->text()));
}

QString Tfmcybercon::Units(const QString &start, const QString &now)
{
    const QTime a = QTime::fromString(start, TimeFormat);
    const QTime b = QTime::fromString(now, TimeFormat);
    // An unparsable text on either side gives an empty units text.
    if (!a.isValid() || !b.isValid())
        return {};
    // For example, start 10:00:00 and now 10:02:05 give -125 seconds; the magnitude 125 becomes
    // 00:02:05, and the result is -00:02:05.
    const int seconds = b.secsTo(a); // start minus now
    const int magnitude = std::abs(seconds);
    const QString text = QTime(0, 0).addSecs(magnitude).toString(TimeFormat);
    return seconds < 0 ? QLatin1Char('-') + text : text;
}
