#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <stdexcept>

namespace db {

// An engine failure: the engine's own text, prefixed with the table it concerns when known.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message);
    Error(const QString &table, const QString &message);
    QString message() const { return QString::fromStdString(what()); }
};

// A failure of the storage itself: the disk full, an I/O error, no memory, a damaged or
// read-only file, or a transaction the engine had to end after one of these. Code that goes on
// after an engine error it expects (a row not found, a row refused) never goes on after this.
class StorageError : public Error
{
public:
    using Error::Error;
};

// A failure raised where it was collected, not where its statement was sent (a write sent
// ahead): already told as that statement's, it is passed on as it stands.
class Attributed
{
public:
    virtual ~Attributed() = default;
};
template<typename Base> class AttributedError : public Base, public Attributed
{
public:
    using Base::Base;
};
inline bool isAttributed(const std::exception &e)
{
    return dynamic_cast<const Attributed *>(&e) != nullptr;
}
// Raises the engine error being handled again as `context`'s (a table's name; as it stands
// when empty), of the same kind (a storage error stays one), unless it is already told as
// another statement's; `attribute` marks it so. Anything else passes as it stands.
[[noreturn]] void rethrowFor(const QString &context, bool attribute = false);

// A database file that its key does not open (or that is damaged past reading its header).
class WrongKeyError : public StorageError
{
public:
    using StorageError::StorageError;
};

// A COMMIT failed and whether the work was saved cannot be told: the caller claims neither and
// keeps what it would enter again.
class CommitUnknown : public StorageError
{
public:
    using StorageError::StorageError;
};

// What a work ended by another workstation's lock is told: that workstation holds a row the
// work needs, and nothing of the work was saved.
QString busyText();

// Runs a clean-up step of a destructor (controls re-enabled, a filter put back): it never
// throws. `uncaughtAtStart` is std::uncaught_exceptions() when the guard was made. A failure
// met while another error leaves the scope is dropped, as that error is the one told; one met
// on a normal exit is kept for the handler running the action, which tells it once.
void cleanUp(const std::function<void()> &step, int uncaughtAtStart) noexcept;
// The failure a clean-up kept, taken (so it is told once); null when there is none.
std::exception_ptr takeCleanupFailure() noexcept;

} // namespace db

// A refused action: the event loop ends it without a word. Before-events raise it to cancel.
class SilentAbort : public std::exception
{
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};
