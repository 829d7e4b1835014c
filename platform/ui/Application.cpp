#include "platform/ui/Application.h"

#include "platform/db/Error.h"

#include <QDate>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace ui {

namespace {

// Keeps the program's windows in the order they were shown, so that the keyboard goes where a
// user expects also where no window manager hands it on: a window shown while none has it
// takes it, and when a window closes the one beneath takes it back, with the keyboard in the
// control it was in when the other window came over it.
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
            m_windows, [widget](const Shown &w) { return !w.window || w.window == widget; });
        if (type == QEvent::Show) {
            // The window that had the keyboard keeps note of the control it was in.
            QWidget *focus = QApplication::focusWidget();
            for (Shown &w : m_windows)
                if (focus && w.window == focus->window()) {
                    w.focus = focus;
                    // A cell's editor may be gone when the window comes back: then its grid.
                    w.holder = focus->parentWidget();
                    while (w.holder && w.holder->focusPolicy() == Qt::NoFocus
                        && !w.holder->isWindow())
                        w.holder = w.holder->parentWidget();
                }
            m_windows.push_back({widget, nullptr, nullptr});
        }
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
            if (w->window && w->window->isVisible())
                target = w->window;
        const QWidget *active = QApplication::activeWindow();
        if (!target || (active && active->isVisible()))
            return;
        // The control the user was in, unless the window has since put the keyboard elsewhere
        // or the control can no longer take it.
        for (const Shown &w : m_windows) {
            QWidget *focus = w.focus ? w.focus.data() : w.holder.data();
            if (w.window != target || !focus || focus == target || !focus->isVisible()
                || !focus->isEnabled())
                continue;
            const QWidget *now = target->focusWidget();
            if (!now || now == focus || !now->isVisible() || !now->isEnabled())
                focus->setFocus(Qt::ActiveWindowFocusReason);
        }
        target->activateWindow();
    }

    struct Shown
    {
        QPointer<QWidget> window;
        QPointer<QWidget> focus; // where the keyboard was when another window came over it
        QPointer<QWidget> holder; // the control holding that one (a grid, for its editor)
    };
    std::vector<Shown> m_windows;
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
    // A key or button pressed anywhere but in a message box begins another action.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress)
        && receiver->isWidgetType()
        && !qobject_cast<QMessageBox *>(static_cast<QWidget *>(receiver)->window()))
        m_storageFailureTold = false;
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
