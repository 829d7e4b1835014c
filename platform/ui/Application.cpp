#include "platform/ui/Application.h"

#include "platform/db/Error.h"

#include <QDate>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace ui {

namespace {

// Keeps the program's windows in the order they were shown, so that the keyboard goes where a
// user expects also where no window manager hands it on: a window shown while none has it
// takes it, and when a window closes the one beneath takes it back.
class WindowFocus : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType())
            track(static_cast<QWidget *>(watched), type);
        return false;
    }

private:
    void track(QWidget *widget, QEvent::Type type)
    {
        const Qt::WindowType kind = widget->windowType();
        if (!widget->isWindow() || kind == Qt::Popup || kind == Qt::ToolTip
            || kind == Qt::SplashScreen)
            return;
        std::erase_if(
            m_windows, [widget](const QPointer<QWidget> &w) { return !w || w == widget; });
        if (type == QEvent::Show)
            m_windows.emplace_back(widget);
        // The activation waits until the window's own show or close has ended.
        if ((type == QEvent::Hide || !QApplication::activeWindow()) && !m_queued) {
            m_queued = true;
            QTimer::singleShot(0, this, [this] { activateTop(); });
        }
    }
    void activateTop()
    {
        m_queued = false;
        QWidget *target = QApplication::activeModalWidget();
        for (auto w = m_windows.rbegin(); !target && w != m_windows.rend(); ++w)
            if (*w && (*w)->isVisible())
                target = *w;
        const QWidget *active = QApplication::activeWindow();
        if (target && (!active || !active->isVisible()))
            target->activateWindow();
    }

    std::vector<QPointer<QWidget>> m_windows;
    bool m_queued = false;
};

QString &titleText()
{
    static QString text = QStringLiteral("Vendra");
    return text;
}
} // namespace

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
    , m_dialogs(std::make_unique<QtDialogs>())
{
    // Amounts and dates are shown the shop's way whatever the desktop's locale says.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    installEventFilter(new WindowFocus(this));
}

Application::~Application() = default;

Application *Application::instance()
{
    return static_cast<Application *>(QCoreApplication::instance());
}

QString Application::title()
{
    return titleText();
}

void Application::setTitle(const QString &title)
{
    titleText() = title;
}

QString Application::dateToStr(const QDate &date)
{
    return date.isValid() ? date.toString(shortDateFormat()) : QString();
}

std::unique_ptr<Dialogs> Application::setDialogs(std::unique_ptr<Dialogs> dialogs)
{
    Q_ASSERT(dialogs);
    std::swap(m_dialogs, dialogs);
    return dialogs;
}

void Application::handleException(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const SilentAbort &) {
    } catch (const db::StorageError &e) {
        m_storageFailureTold = true;
        m_dialogs->showMessage(QString::fromUtf8(e.what()));
    } catch (const std::exception &e) {
        m_dialogs->showMessage(QString::fromUtf8(e.what()));
    } catch (...) {
        m_dialogs->showMessage(QStringLiteral("Unknown error"));
    }
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        const bool done = QApplication::notify(receiver, event);
        if (std::exception_ptr kept = db::takeCleanupFailure())
            handleException(kept);
        return done;
    } catch (...) {
        db::takeCleanupFailure();
        handleException(std::current_exception());
        return false;
    }
}

Dialogs &dialogs()
{
    return Application::instance()->dialogs();
}

} // namespace ui
