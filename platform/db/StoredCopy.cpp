// Copies stored values between tables of like structure without converting them: a value of a
// row read bound to a statement's parameter, or a whole table copied by one statement from a
// file attached to the handle.
//
// Invariant: a value is copied as it is only when the field's own conversion would give it back
// unchanged; a text is copied so only when it surely fits the field (no more UTF-8 bytes than
// the field has characters, each character taking at least one byte), so nothing the field
// would cut reaches the table whole. A table is copied whole only when every value of it is.
#include "platform/db/StoredCopy.h"

#include "platform/db/Error.h"
#include "platform/db/FileBackend.h"
#include "platform/db/Schema.h"

#include <QDate>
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

bool digits(const unsigned char *s, int from, int n)
{
    for (int i = from; i < from + n; ++i)
        if (s[i] < '0' || s[i] > '9')
            return false;
    return true;
}

int number(const unsigned char *s, int from, int n)
{
    int v = 0;
    for (int i = from; i < from + n; ++i)
        v = v * 10 + (s[i] - '0');
    return v;
}

// A value other than NULL that field `f`'s conversion reads and writes back unchanged: what is
// bound as it is, and besides a number in the field's range, a date as isoDate writes it (a
// day that is, of the years 1 to 9999) and a time as isoTime writes it.
bool convertsToItself(const FieldDef &f, sqlite3_value *v)
{
    const int type = sqlite3_value_type(v);
    switch (f.type) {
    case FieldType::String:
        return type == SQLITE_TEXT && (f.size <= 0 || sqlite3_value_bytes(v) <= f.size);
    case FieldType::Memo:
        return type == SQLITE_TEXT;
    case FieldType::Double:
        return type == SQLITE_FLOAT;
    case FieldType::Boolean: {
        if (type != SQLITE_INTEGER)
            return false;
        const sqlite3_int64 n = sqlite3_value_int64(v);
        return n == 0 || n == 1;
    }
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc: {
        if (type != SQLITE_INTEGER)
            return false;
        const sqlite3_int64 n = sqlite3_value_int64(v);
        return f.type == FieldType::SmallInt ? n >= -32768 && n <= 32767
                                             : n >= -2147483648LL && n <= 2147483647LL;
    }
    case FieldType::Date: {
        if (type != SQLITE_TEXT)
            return false;
        const unsigned char *s = sqlite3_value_text(v);
        if (!s || sqlite3_value_bytes(v) != 10 || s[4] != '-' || s[7] != '-' || !digits(s, 0, 4)
            || !digits(s, 5, 2) || !digits(s, 8, 2))
            return false;
        const int year = number(s, 0, 4);
        return year >= 1 && QDate::isValid(year, number(s, 5, 2), number(s, 8, 2));
    }
    case FieldType::Time: {
        if (type != SQLITE_TEXT)
            return false;
        const unsigned char *s = sqlite3_value_text(v);
        return s && sqlite3_value_bytes(v) == 8 && s[2] == ':' && s[5] == ':' && digits(s, 0, 2)
            && digits(s, 3, 2) && digits(s, 6, 2) && number(s, 0, 2) < 24 && number(s, 3, 2) < 60
            && number(s, 6, 2) < 60;
    }
    default:
        return false;
    }
}

// The value of a row read that is bound as it is: a text, a memo, a double or a logical value
// its field's conversion gives back unchanged.
bool fitsAsIs(const FieldDef &f, sqlite3_stmt *s, int column)
{
    switch (f.type) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Double:
    case FieldType::Boolean:
        return convertsToItself(f, sqlite3_column_value(s, column));
    default:
        return false;
    }
}

// The whole-table copy whose statement runs: a rule per column its check is given, and whether
// a row was refused. A handle serves one thread, and the statement runs inside copyTableAsIs.
struct RunningCopy
{
    struct Rule
    {
        FieldDef field;
        bool nullStored; // the field's conversion stores a NULL as NULL
    };
    std::vector<Rule> rules;
    bool refused = false;
};

thread_local RunningCopy *running = nullptr;

// vendra_stored_as_is(value, ...): 1 when every value of the row is stored as it is by the
// running copy's rules, else 0; after a row refused, every row is, as the copy is given up.
// Called by any other statement, it refuses.
void storedAsIs(sqlite3_context *context, int count, sqlite3_value **values)
{
    RunningCopy *copy = running;
    bool fits = copy && !copy->refused && count == int(copy->rules.size());
    for (int i = 0; fits && i < count; ++i) {
        const RunningCopy::Rule &rule = copy->rules[size_t(i)];
        fits = sqlite3_value_type(values[i]) == SQLITE_NULL
            ? rule.nullStored
            : convertsToItself(rule.field, values[i]);
    }
    if (copy && !fits)
        copy->refused = true;
    sqlite3_result_int(context, fits ? 1 : 0);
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

void addStoredAsIsFunction(sqlite3 *handle)
{
    sqlite3_create_function_v2(handle, "vendra_stored_as_is", -1, SQLITE_UTF8, nullptr,
        &storedAsIs, nullptr, nullptr, nullptr);
}

AttachedFile::AttachedFile(Database &to, const QString &filePath, const QString &key)
    : m_to(to)
    , m_path(filePath)
{
    if (to.onServer() || to.inTransaction() || !to.handle())
        return;
    static int attachments = 0;
    const QString schema = QStringLiteral("vendra_copy%1").arg(++attachments);
    if (attachFile(to.handle(), filePath, schema, key, false) != SQLITE_OK)
        return;
    m_schema = schema;
}

AttachedFile::~AttachedFile()
{
    // Left attached, should a transaction still be open: the handle lets it go when it closes.
    if (isAttached())
        runWithText(m_to.handle(), "DETACH DATABASE ?1", {m_schema.toUtf8()});
}

QString AttachedFile::qualified(const QString &table) const
{
    return Database::quoted(m_schema) + '.' + Database::quoted(table);
}

qint64 copyTableAsIs(const AttachedFile &from, const QString &fromTable, const QString &toTable,
    const std::vector<CopiedColumn> &columns)
{
    if (!from.isAttached() || columns.empty())
        return -1;
    Database &to = from.database();
    RunningCopy copy;
    QStringList names, values, checked;
    for (const CopiedColumn &c : columns) {
        // Date-times and bytes are always converted; a missing field is False or stays empty.
        if (c.field.type == FieldType::DateTime || c.field.type == FieldType::Blob
            || (c.from.isEmpty() && c.field.type != FieldType::Boolean))
            return -1;
        names << Database::quoted(c.field.name);
        if (c.from.isEmpty()) {
            values << QStringLiteral("0");
            continue;
        }
        values << Database::quoted(c.from);
        checked << Database::quoted(c.from);
        // An empty auto-increment field is numbered, an empty key field given its empty value.
        copy.rules.push_back({c.field, !c.notNull && c.field.type != FieldType::AutoInc});
    }
    const QString sql = QStringLiteral(
        "INSERT INTO %1 (%2) SELECT %3 FROM %4 WHERE vendra_stored_as_is(%5) ORDER BY rowid")
                            .arg(to.qualified(toTable), names.join(", "), values.join(", "),
                                from.qualified(fromTable), checked.join(", "));
    // Run outside the statement cache: the statement names an attachment that goes.
    sqlite3 *handle = to.handle();
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare16_v2(handle, sql.utf16(), int(sql.size() * 2), &stmt, nullptr);
    if (rc == SQLITE_OK) {
        running = &copy;
        rc = sqlite3_step(stmt);
        running = nullptr;
    }
    sqlite3_finalize(stmt);
    if (rc == SQLITE_DONE && !copy.refused)
        return to.changes();
    // A storage failure ends the work; any other (a row refused) is left to the caller's
    // conversion, which meets it again and tells it as it always has.
    if (rc != SQLITE_DONE) {
        try {
            to.fail(toTable, rc);
        } catch (const StorageError &) {
            throw;
        } catch (const Error &) { }
    }
    to.exec(QStringLiteral("DELETE FROM %1").arg(to.qualified(toTable)));
    to.noteTableWrite(toTable);
    return -1;
}

} // namespace db
