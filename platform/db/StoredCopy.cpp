// Copies a stored value from a row read to a statement's parameter without converting it, for
// a bulk copy between tables of like structure.
//
// Invariant: a value is bound as it is only when the field's own conversion would give it back
// unchanged; a text is bound so only when it surely fits the field (no more UTF-8 bytes than
// the field has characters, each character taking at least one byte), so nothing the field
// would cut reaches the table whole.
#include "platform/db/StoredCopy.h"

#include "platform/db/Error.h"
#include "platform/db/Schema.h"

#include <sqlite3.h>

namespace db {

namespace {

bool fitsAsIs(const FieldDef &f, const QVariant &v)
{
    switch (f.type) {
    case FieldType::String:
        return v.typeId() == QMetaType::QString
            && (f.size <= 0 || static_cast<const QString *>(v.constData())->size() <= f.size);
    case FieldType::Memo:
        return v.typeId() == QMetaType::QString;
    case FieldType::Double:
        return v.typeId() == QMetaType::Double;
    case FieldType::Boolean:
        return v.typeId() == QMetaType::LongLong && (v.toLongLong() == 0 || v.toLongLong() == 1);
    default:
        return false;
    }
}

bool fitsAsIs(const FieldDef &f, sqlite3_stmt *s, int column)
{
    const int type = sqlite3_column_type(s, column);
    switch (f.type) {
    case FieldType::String:
        return type == SQLITE_TEXT && (f.size <= 0 || sqlite3_column_bytes(s, column) <= f.size);
    case FieldType::Memo:
        return type == SQLITE_TEXT;
    case FieldType::Double:
        return type == SQLITE_FLOAT;
    case FieldType::Boolean: {
        if (type != SQLITE_INTEGER)
            return false;
        const sqlite3_int64 n = sqlite3_column_int64(s, column);
        return n == 0 || n == 1;
    }
    default:
        return false;
    }
}

} // namespace

bool bindStoredAsIs(Database::Statement &to, int index, const Database::Statement &from,
    int column, const FieldDef &f)
{
    if (!to.raw() || !from.raw()) {
        const QVariant v = from.column(column);
        if (!fitsAsIs(f, v))
            return false;
        to.bind(index, v);
        return true;
    }
    if (!fitsAsIs(f, from.raw(), column))
        return false;
    const int rc = sqlite3_bind_value(to.raw(), index, sqlite3_column_value(from.raw(), column));
    if (rc != SQLITE_OK)
        throw Error(QStringLiteral("A value could not be bound: %1")
                        .arg(QString::fromUtf8(sqlite3_errstr(rc))));
    return true;
}

} // namespace db
