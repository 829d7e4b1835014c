/*
 * Counts live NoReconnect guards per thread; held() is true while this thread has one.
 */
#include "platform/db/NoReconnect.h"

namespace db {

namespace {
thread_local int heldHere = 0;
} // namespace

NoReconnect::NoReconnect()
{
    ++heldHere;
}

NoReconnect::~NoReconnect()
{
    --heldHere;
}

bool NoReconnect::held()
{
    return heldHere > 0;
}

} // namespace db
