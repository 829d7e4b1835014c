#pragma once

#include "platform/db/Database.h"

namespace db {

struct FieldDef;

// Binds parameter `index` of `to` to column `column` of the row `from` stands on, when that
// stored value is what a field `f` would store for it unchanged: a text that fits, a text of
// a memo, a number, a logical stored as 0 or 1. Between two files the value passes as the
// engine holds it, never through a QString. Returns false, binding nothing, for any other
// value, which then needs converting through the field.
bool bindStoredAsIs(Database::Statement &to, int index, const Database::Statement &from,
    int column, const FieldDef &f);

} // namespace db
