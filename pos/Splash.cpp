/*
 * Shows a fixed-size frameless start-up picture with the company's name and address and a 0-to-100
 * progress gauge. Construction lays out the widgets, names the private connection and runs
 * FormCreate, which may raise the display resolution and centres the window. Each show reads the
 * company row through that connection. Closing the window and destroying it both close the company
 * table.
 */
#include "pos/Splash.h"

#include "data/VarGlobal.h"
#include "platform/db/Database.h"
#include "platform/devices/Display.h"
#include "platform/ui/Application.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

TfmSplash *fmSplash = nullptr;

TfmSplash::TfmSplash()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
    , m_company(&m_connection, QStringLiteral("RvSystemid.ADT"))
{
    setObjectName(QStringLiteral("fmSplash"));
    setFixedSize(332, 402);
    // The picture: the product's name on its colours; nothing here depends on a file.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x1f, 0x3a, 0x5f));
    setPalette(pal);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Vendra"), this);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: white; font-size: 40pt; font-weight: bold;"));
    auto *subtitle = new QLabel(QStringLiteral("Retail / Wholesale Point of Sale"), this);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setStyleSheet(QStringLiteral("color: white; font-size: 11pt;"));

    auto *panel = new QWidget(this);
    panel->setStyleSheet(QStringLiteral("background: white;"));
    auto *panelLayout = new QVBoxLayout(panel);
    COMPANY = new QLabel(panel);
    COMPANY->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    ADDRESS1 = new QLabel(panel);
    ADDRESS2 = new QLabel(panel);
    for (QLabel *l : {COMPANY, ADDRESS1, ADDRESS2}) {
        l->setAlignment(Qt::AlignCenter);
        panelLayout->addWidget(l);
    }
    Loading = new QProgressBar(this);
    Loading->setObjectName(QStringLiteral("Loading"));
    Loading->setTextVisible(false);
    Loading->setRange(0, 100);
    Loading->setValue(0);
    Loading->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: lime; }"));

    layout->addStretch(1);
    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addStretch(1);
    layout->addWidget(panel);
    layout->addWidget(Loading);

    m_connection.name = QStringLiteral("SplashConnection");
    m_connection.setAliasName(QStringLiteral("Rivex"));
    FormCreate();
}

TfmSplash::~TfmSplash()
{
    FormClose();
}

void TfmSplash::FormCreate()
{
    const QSize screen = devices::screenSize();
    gScreenWidth = screen.width();
    gScreenHeight = screen.height();
    // A screen is raised only when it is smaller in both directions: 640 by 480 becomes 800 by
    // 600, while 1024 by 480 is left unchanged.
    if (gScreenWidth < 800 && gScreenHeight < 600)
        devices::setDisplayResolution(800, 600);
    // Centres on the primary screen's full geometry; with no primary screen the window keeps its
    // position.
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
}

// Shows the company from the data directory; a new directory has no company yet. Data that
// cannot be read leaves the names empty: the start-up's checks tell why, once.
void TfmSplash::FormActivate()
{
    try {
        m_connection.open();
        if (!m_connection.database().hasTable(m_company.tableName()))
            return;
        m_company.open();
        COMPANY->setText(m_company.fieldByName(u"COMPANY")->asString());
        ADDRESS1->setText(m_company.fieldByName(u"ADDRESS1")->asString());
        ADDRESS2->setText(m_company.fieldByName(u"ADDRESS2")->asString());
        repaint();
    } catch (const std::exception &) {
        m_connection.close();
    }
}

void TfmSplash::FormClose()
{
    // Called from both closeEvent and the destructor, so a splash that is closed and then deleted
    // closes the table twice.
    m_company.close();
}

void TfmSplash::advance(int step)
{
    // The sum is clamped to the maximum: at 95, a step of 8 shows 100.
    Loading->setValue(std::min(Loading->maximum(), Loading->value() + step));
}

void TfmSplash::showEvent(QShowEvent *event)
{
    // The base handler runs first, then the company is read. It is read again on every later show.
    QWidget::showEvent(event);
    FormActivate();
}

void TfmSplash::closeEvent(QCloseEvent *event)
{
    FormClose();
    QWidget::closeEvent(event);
}
