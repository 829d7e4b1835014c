#include "platform/ui/Application.h"

#include "platform/db/Error.h"

#include <QDate>
#include <QLocale>

namespace ui {

namespace {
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
    } catch (const std::exception &e) {
        m_dialogs->showMessage(QString::fromUtf8(e.what()));
    } catch (...) {
        m_dialogs->showMessage(QStringLiteral("Unknown error"));
    }
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        handleException(std::current_exception());
        return false;
    }
}

Dialogs &dialogs()
{
    return Application::instance()->dialogs();
}

} // namespace ui
