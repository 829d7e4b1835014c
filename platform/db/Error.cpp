#include "platform/db/Error.h"

namespace db {

Error::Error(const QString &message)
    : std::runtime_error(message.toStdString())
{ }

Error::Error(const QString &table, const QString &message)
    : std::runtime_error((table.isEmpty() ? message : table + ": " + message).toStdString())
{ }

} // namespace db
