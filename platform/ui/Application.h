#pragma once

#include "platform/db/Error.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <exception>
#include <memory>
#include <utility>

namespace ui {

// The program's application object: the event loop, the default error handler and the one
// Dialogs instance through which every blocking message, question and modal window passes.
class Application : public QApplication
{
public:
    Application(int &argc, char **argv);
    ~Application() override;

    static Application *instance();

    static QString title();
    static void setTitle(const QString &title);

    // The short date format of the program ("dd/mm/yyyy").
    static QString shortDateFormat() { return QStringLiteral("dd/MM/yyyy"); }
    static QString dateToStr(const QDate &date);

    Dialogs &dialogs() { return *m_dialogs; }
    // Installs another Dialogs (tests do); returns the one it replaces.
    std::unique_ptr<Dialogs> setDialogs(std::unique_ptr<Dialogs> dialogs);

    // The default error handler: a refused action (SilentAbort) ends quietly, any other error
    // shows its text in a message box; the caller's loop goes on.
    void handleException(std::exception_ptr error);
    // A storage failure was told and the user has pressed no key or button since (but in a
    // message box): a window re-reading when it is given back skips that re-read, however
    // often the desktop gives it back, so a server still gone is said once per action.
    bool storageFailureTold() const { return m_storageFailureTold; }
    // For a caller that tells a storage failure itself.
    void noteStorageFailureTold() { m_storageFailureTold = true; }

    // Runs an action as an event handler would run: errors go to the default handler, and so
    // does a failure a clean-up met on the way out (once; after the action's own error, which
    // is then the one told, it is dropped).
    template<typename F> void run(F &&action)
    {
        try {
            action();
        } catch (...) {
            db::takeCleanupFailure();
            handleException(std::current_exception());
            return;
        }
        if (std::exception_ptr kept = db::takeCleanupFailure())
            handleException(kept);
    }

    bool notify(QObject *receiver, QEvent *event) override;

private:
    std::unique_ptr<Dialogs> m_dialogs;
    bool m_storageFailureTold = false;
};

// The Dialogs of the running application.
Dialogs &dialogs();

// Runs a handler as the event loop would: its errors go to the default error handler, never
// through Qt's signal machinery.
template<typename F> void handled(F &&handler)
{
    Application::instance()->run(std::forward<F>(handler));
}

} // namespace ui
