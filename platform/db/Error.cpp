/*
 * Builds engine errors, whose text may carry a table prefix, and raises a handled error again
 * under a new context while keeping its storage kind. cleanUp and takeCleanupFailure share one
 * process-wide slot. That slot keeps the first failure of a clean-up step met on a normal exit
 * until it is taken.
 */
#include "platform/db/Error.h"

namespace db {

Error::Error(const QString &message)
    : std::runtime_error(message.toStdString())
{ }

// An empty table gives the bare message; table "Orders" with "x" gives "Orders: x".
Error::Error(const QString &table, const QString &message)
    : std::runtime_error((table.isEmpty() ? message : table + ": " + message).toStdString())
{ }

void rethrowFor(const QString &context, bool attribute)
{
    try {
        // A bare throw re-raises the exception being handled, so this must be called from inside a
        // catch handler, or std::terminate is called.
        throw;
    } catch (const std::exception &e) {
        const auto *error = dynamic_cast<const Error *>(&e);
        // Non-engine exceptions, errors already attributed, and calls with neither a context nor
        // attribute all pass unchanged.
        if (!error || isAttributed(e) || (context.isEmpty() && !attribute))
            throw;
        const bool storage = dynamic_cast<const StorageError *>(&e) != nullptr;
        // message() is the full text, so an existing prefix stays: "A: x" raised for context "B"
        // becomes "B: A: x".
        if (attribute && storage)
            throw AttributedError<StorageError>(context, error->message());
        if (attribute)
            throw AttributedError<Error>(context, error->message());
        if (storage)
            throw StorageError(context, error->message());
        throw Error(context, error->message());
    }
}

} // namespace db

namespace db {

namespace {

std::exception_ptr &keptFailure()
{
    static std::exception_ptr failure;
    return failure;
}

} // namespace

QString busyText()
{
    return QStringLiteral("The data is in use by another workstation, which holds a row this "
                          "work needs; nothing of it was saved. Try again.");
}

void cleanUp(const std::function<void()> &step, int uncaughtAtStart) noexcept
{
    try {
        step();
    } catch (...) {
        // A failure is kept only when no more exceptions are unwinding than when the guard was
        // made, and only if none is kept already, so the first one wins.
        if (std::uncaught_exceptions() <= uncaughtAtStart && !keptFailure())
            keptFailure() = std::current_exception();
    }
}

std::exception_ptr takeCleanupFailure() noexcept
{
    std::exception_ptr failure;
    failure.swap(keptFailure());
    return failure;
}

} // namespace db
