#pragma once

namespace db {

// While one lives (a paint, a model asked for a cell), a database server whose connection was
// found lost is not connected to again: what needs it fails at once, for the caller to catch,
// and the next action connects. A list shows what it has read meanwhile. Held per thread.
class NoReconnect
{
public:
    NoReconnect();
    ~NoReconnect();
    NoReconnect(const NoReconnect &) = delete;
    NoReconnect &operator=(const NoReconnect &) = delete;
    static bool held();
};

} // namespace db
