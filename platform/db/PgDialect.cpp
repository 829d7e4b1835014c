/*
 * Turns SQLite-dialect statements into PostgreSQL text and converts values both ways in the
 * server's text format. translate tokenizes a statement once, then rewrites it token by token:
 * placeholders become $n, an IS comparison with a parameter becomes IS [NOT] DISTINCT FROM, ORDER
 * BY terms get SQLite's null placement, quoted names are lower-cased, and a plain INSERT gains
 * RETURNING rowid. toParam and fromText convert bound and fetched values. The remaining functions
 * return fixed statements, with caller-given names spliced in by arg().
 */
#include "platform/db/PgDialect.h"

#include "platform/db/Database.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QTime>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace db::pg {

namespace {

// Space and Comment are the insignificant kinds; a number and any single punctuation character
// stay Other.
enum class Kind { Space, Comment, Literal, Quoted, Word, Param, Other };

// Each token's text is its exact slice of the input, so joining every text gives the statement
// back.
struct Token
{
    Kind kind = Kind::Other;
    QString text;
    // Param only: the number given (?NNN), or 0; the name (:name), or empty.
    int number = 0;
    QString name;
};

bool isWordStart(QChar c)
{
    return c.isLetter() || c == '_';
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == '_' || c == '$';
}

// Up to the end of a quoted run opened at `from` by `quote`, a doubled quote standing for one.
qsizetype quotedEnd(const QString &s, qsizetype from, QChar quote)
{
    // Example: in 'it''s' the doubled quote is stepped over and the index after the final quote is
    // returned; an unclosed run ends at the string's end.
    qsizetype i = from + 1;
    while (i < s.size()) {
        if (s[i] == quote) {
            if (i + 1 < s.size() && s[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return s.size();
}

// Every branch leaves end past i, so each loop step consumes at least one character and the loop
// ends.
std::vector<Token> tokenize(const QString &s)
{
    std::vector<Token> out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const QChar c = s[i];
        qsizetype end = i + 1;
        Token t;
        if (c.isSpace()) {
            while (end < n && s[end].isSpace())
                ++end;
            t.kind = Kind::Space;
        } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            // The line comment stops before its newline, which then becomes a Space token; with no
            // newline it takes the rest.
            end = s.indexOf('\n', i);
            end = end < 0 ? n : end;
            t.kind = Kind::Comment;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            end = s.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed block comment takes the rest of the statement.
            end = end < 0 ? n : end + 2;
            t.kind = Kind::Comment;
        } else if (c == '\'') {
            end = quotedEnd(s, i, c);
            t.kind = Kind::Literal;
        } else if (c == '"') {
            end = quotedEnd(s, i, c);
            t.kind = Kind::Quoted;
        } else if (isWordStart(c)) {
            while (end < n && isWordChar(s[end]))
                ++end;
            t.kind = Kind::Word;
        } else if (c.isDigit()) {
            // A number, whole, so that its letters (1e5) are not taken for words.
            while (end < n && (isWordChar(s[end]) || s[end] == '.'))
                ++end;
        } else if (c == '?') {
            while (end < n && s[end].isDigit())
                ++end;
            t.kind = Kind::Param;
            // ?12 gives number 12; a bare ? gives 0 and is numbered later by translate.
            t.number = end > i + 1 ? s.mid(i + 1, end - i - 1).toInt() : 0;
        } else if (c == ':' && i + 1 < n && isWordStart(s[i + 1]) && (i == 0 || s[i - 1] != ':')) {
            while (end < n && (s[end].isLetterOrNumber() || s[end] == '_'))
                ++end;
            t.kind = Kind::Param;
            t.name = s.mid(i + 1, end - i - 1);
        }
        // A character no branch claims becomes a one-character Other token, such as a parenthesis,
        // comma or semicolon.
        t.text = s.mid(i, end - i);
        out.push_back(std::move(t));
        i = end;
    }
    return out;
}

bool isWord(const Token &t, const char *word)
{
    // Only unquoted words match, so a quoted "select" is a name, not the keyword.
    return t.kind == Kind::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool significant(const Token &t)
{
    return t.kind != Kind::Space && t.kind != Kind::Comment;
}

// An identifier as the server names it: quotes taken off, lower-case.
QString bareName(const Token &t)
{
    if (t.kind != Kind::Quoted)
        return t.text.toLower();
    // Drops the opening quote and the closing one when present, then undoubles inner quotes:
    // "My""T" gives my"t.
    QString inner = t.text.mid(1, t.text.size() - (t.text.endsWith('"') ? 2 : 1));
    return inner.replace(QLatin1String("\"\""), QLatin1String("\"")).toLower();
}

// The last part of a possibly qualified table name starting at sig[at]; empty when none.
QString tableNameAt(const std::vector<const Token *> &sig, size_t at)
{
    auto isName = [&](size_t k) {
        return k < sig.size() && (sig[k]->kind == Kind::Word || sig[k]->kind == Kind::Quoted);
    };
    if (!isName(at))
        return {};
    // Steps over dotted parts to the last one: s."T" gives t.
    while (at + 2 < sig.size() && sig[at + 1]->text == QLatin1String(".") && isName(at + 2))
        at += 2;
    return bareName(*sig[at]);
}

QString writeTableOf(const std::vector<const Token *> &sig)
{
    // Only UPDATE, INSERT INTO and DELETE FROM at the start count; INSERT OR REPLACE, or a
    // statement opening with WITH, gives no table.
    if (sig.size() < 2)
        return {};
    if (isWord(*sig[0], "UPDATE"))
        return tableNameAt(sig, 1);
    if ((isWord(*sig[0], "INSERT") && isWord(*sig[1], "INTO"))
        || (isWord(*sig[0], "DELETE") && isWord(*sig[1], "FROM")))
        return tableNameAt(sig, 2);
    return {};
}

// Null-safe comparison with a parameter: SQLite's IS is the server's IS NOT DISTINCT FROM.
// Returns how many tokens after `is` the rewrite consumed (up to and with NOT), or -1.
int nullSafeComparison(const std::vector<Token> &tokens, size_t is, bool &negated)
{
    auto nextSignificant = [&](size_t from) {
        while (from < tokens.size() && !significant(tokens[from]))
            ++from;
        return from;
    };
    // Example: IS NOT ?1 returns the distance from IS to NOT, so translate skips NOT; IS ?1
    // returns 0 and only IS is replaced; IS NULL returns -1 and stays as written.
    size_t k = nextSignificant(is + 1);
    negated = k < tokens.size() && isWord(tokens[k], "NOT");
    if (negated)
        k = nextSignificant(k + 1);
    if (k >= tokens.size() || tokens[k].kind != Kind::Param)
        return -1;
    if (!negated)
        return 0;
    return int(nextSignificant(is + 1) - is);
}

// SQLite sorts nulls first going up and last going down; the server the other way round. Each
// ORDER BY term that does not say where its nulls go gets SQLite's place spelled out after it:
// the text to put after each token.
std::vector<QLatin1String> nullsInSqliteOrder(const std::vector<Token> &tokens)
{
    // One Clause per open parenthesis level, so an ORDER BY inside a subquery or an OVER (...) is
    // tracked apart from the outer one.
    struct Clause
    {
        bool orderWord = false; // ORDER was the last word, BY may follow
        bool ordering = false; // inside ORDER BY's terms
        qsizetype last = -1; // the last token of the term so far
        bool descending = false;
        bool placed = false; // the term has its own NULLS
    };
    std::vector<QLatin1String> after(tokens.size());
    std::vector<Clause> open(1);
    // Example: ORDER BY a DESC, b puts NULLS LAST after DESC and NULLS FIRST after b; a term that
    // already says NULLS gets nothing.
    const auto finish = [&](Clause &c) {
        if (c.ordering && c.last >= 0 && !c.placed)
            after[size_t(c.last)]
                = c.descending ? QLatin1String(" NULLS LAST") : QLatin1String(" NULLS FIRST");
        c.last = -1;
        c.descending = c.placed = false;
    };
    // Words after which the current ORDER BY term list is over.
    static const char *ends[] = {"LIMIT", "OFFSET", "FETCH", "UNION", "EXCEPT", "INTERSECT",
        "WINDOW", "ROWS", "RANGE", "GROUPS", "FOR"};
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
        if (!significant(t))
            continue;
        Clause &c = open.back();
        // BY counts only as the very next significant token after ORDER, since orderWord is
        // cleared on every token.
        const bool orderWord = c.orderWord;
        c.orderWord = false;
        if (t.text == QLatin1String("(")) {
            // The parenthesis stands as the term's last token until its match closes, so a term
            // like f(x) ends at the closing parenthesis.
            c.last = qsizetype(i);
            open.emplace_back();
        } else if (t.text == QLatin1String(")")) {
            if (open.size() > 1) {
                finish(open.back());
                open.pop_back();
                open.back().last = qsizetype(i);
            }
        } else if (isWord(t, "ORDER")) {
            finish(c);
            c.ordering = false;
            c.orderWord = true;
        } else if (orderWord && isWord(t, "BY")) {
            c.ordering = true;
            c.last = -1;
        } else if (!c.ordering) {
            continue;
        } else if (t.text == QLatin1String(",")) {
            finish(c);
        } else if (t.text == QLatin1String(";")
            || std::any_of(
                std::begin(ends), std::end(ends), [&](const char *w) { return isWord(t, w); })) {
            finish(c);
            c.ordering = false;
        } else {
            c.descending = c.descending || isWord(t, "DESC");
            c.placed = c.placed || isWord(t, "NULLS");
            c.last = qsizetype(i);
        }
    }
    // Terms still open when the statement ends, at any level, are finished here.
    for (Clause &c : open)
        finish(c);
    return after;
}

// The significant tokens either side of a parameter: is one an arithmetic operator?
bool besideArithmetic(const std::vector<Token> &tokens, size_t at)
{
    // Looks only at the nearest significant token on each side: in ? * ? both parameters are
    // flagged.
    auto isOperator = [&](size_t k) {
        static const QStringList ops {"+", "-", "*", "/", "%"};
        return tokens[k].kind == Kind::Other && ops.contains(tokens[k].text);
    };
    for (size_t k = at; k-- > 0;)
        if (significant(tokens[k])) {
            if (isOperator(k))
                return true;
            break;
        }
    for (size_t k = at + 1; k < tokens.size(); ++k)
        if (significant(tokens[k]))
            return isOperator(k);
    return false;
}

} // namespace

Translated translate(const QString &sql)
{
    // A first pass over significant tokens finds the written table, whether SELECT or RETURNING
    // appears anywhere, and any mention of rowid, quoted or not.
    const std::vector<Token> tokens = tokenize(sql);
    Translated r;
    std::vector<const Token *> sig;
    bool hasSelect = false, hasReturning = false;
    for (const Token &t : tokens) {
        if (!significant(t))
            continue;
        sig.push_back(&t);
        hasSelect = hasSelect || isWord(t, "SELECT");
        hasReturning = hasReturning || isWord(t, "RETURNING");
        if ((t.kind == Kind::Word || t.kind == Kind::Quoted)
            && bareName(t) == QLatin1String("rowid"))
            r.namesRowid = true;
    }
    r.writeTable = writeTableOf(sig);

    QString out;
    out.reserve(sql.size() + 32);
    // Lets RETURNING land before a trailing semicolon or comment: INSERT INTO t VALUES (?1);
    // becomes INSERT INTO t VALUES ($1) RETURNING rowid;.
    qsizetype tail = 0; // where the statement's last clause ends in `out`
    int largest = 0;
    bool afterCollate = false;
    // Gives each named parameter one number, however often it appears.
    QHash<QString, int> named;
    const std::vector<QLatin1String> after = nullsInSqliteOrder(tokens);
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
        const size_t at = i;
        switch (t.kind) {
        case Kind::Quoted:
            // A collation's name keeps its case ("C"); every name the engine makes is lower.
            out += afterCollate ? t.text : t.text.toLower();
            break;
        case Kind::Param: {
            // Example: :a, ?, :a, ?5 become $1, $2, $1, $5, with names holding a at index 0 and
            // four empty entries after it.
            int number = t.number;
            if (!t.name.isEmpty()) {
                number = named.value(t.name);
                if (number == 0)
                    named.insert(t.name, number = largest + 1);
            } else if (number == 0) {
                number = largest + 1;
            }
            largest = std::max(largest, number);
            while (r.names.size() < largest)
                r.names << QString();
            if (!t.name.isEmpty())
                r.names[number - 1] = t.name;
            r.arithmetic.resize(size_t(largest));
            // A parameter is flagged when any of its occurrences stands beside an operator; a flag
            // is never cleared.
            if (besideArithmetic(tokens, i))
                r.arithmetic[size_t(number - 1)] = true;
            out += '$' + QString::number(number);
            break;
        }
        case Kind::Word: {
            bool negated = false;
            // Only IS followed by a parameter, with or without NOT, is rewritten; every other IS
            // is copied as written.
            const int skip = isWord(t, "IS") ? nullSafeComparison(tokens, i, negated) : -1;
            if (skip < 0) {
                out += t.text;
                break;
            }
            out += negated ? QLatin1String("IS DISTINCT FROM")
                           : QLatin1String("IS NOT DISTINCT FROM");
            // Moves i onto NOT, so the loop's increment resumes after it; for IS ? the skip is 0
            // and nothing is dropped.
            i += size_t(skip);
            break;
        }
        default:
            out += t.text;
        }
        // Indexed by at, not i, because an IS NOT rewrite has already moved i to the skipped NOT.
        out += after[at];
        if (significant(t) && t.text != QLatin1String(";"))
            tail = out.size();
        if (significant(t))
            afterCollate = isWord(t, "COLLATE");
    }
    // Gives the caller the row's identity as SQLite's last insert rowid does.
    if (!sig.empty() && isWord(*sig[0], "INSERT") && !hasSelect && !hasReturning) {
        // Skipped for INSERT ... SELECT and for statements already saying RETURNING, as the first
        // pass found.
        out.insert(tail, QLatin1String(" RETURNING rowid"));
        r.returnsRowid = true;
    }
    r.arithmetic.resize(size_t(r.names.size()));
    // SQLite's REINDEX names the table alone; the server wants to be told it is one.
    if (sig.size() > 1 && isWord(*sig[0], "REINDEX")) {
        static const char *kinds[] = {"TABLE", "INDEX", "SCHEMA", "DATABASE", "SYSTEM"};
        if (std::none_of(std::begin(kinds), std::end(kinds),
                [&](const char *k) { return isWord(*sig[1], k); })) {
            // The keyword's own spelling is looked up in the output, so REINDEX t becomes REINDEX
            // TABLE t and a lower-case reindex keeps its case.
            const qsizetype at = out.indexOf(sig[0]->text);
            out.insert(at + sig[0]->text.size(), QLatin1String(" TABLE"));
        }
    }
    r.text = out.toUtf8();
    return r;
}

Param toParam(const QVariant &value)
{
    // An invalid or null value is sent as SQL NULL with empty text.
    if (!value.isValid() || value.isNull())
        return {{}, true};
    switch (value.typeId()) {
    case QMetaType::Bool:
        // Booleans go as 1 and 0 because columnType stores them in bigint columns.
        return {value.toBool() ? "1" : "0"};
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return {QByteArray::number(value.toLongLong())};
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        return {QByteArray::number(value.toULongLong())};
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // NaN and the infinities are sent in the spellings the server's float input accepts.
        if (std::isnan(d))
            return {"NaN"};
        if (std::isinf(d))
            return {d > 0 ? "Infinity" : "-Infinity"};
        // The shortest text that reads back as the same double: exact, and cheap to make.
        char text[32];
        const std::to_chars_result r = std::to_chars(std::begin(text), std::end(text), d);
        return {QByteArray(text, r.ptr - text)};
    }
    case QMetaType::QDate:
        return {isoDate(value.toDate()).toUtf8()};
    case QMetaType::QTime:
        return {isoTime(value.toTime()).toUtf8()};
    case QMetaType::QDateTime:
        return {isoDateTime(value.toDateTime()).toUtf8()};
    case QMetaType::QByteArray:
        // Sent in bytea's hex form, a backslash-x prefix then two hex digits per byte: bytes 0x01
        // 0xFF give \x01ff.
        return {"\\x" + value.toByteArray().toHex()};
    default:
        // Strings and every other type go as their QVariant text, in UTF-8.
        return {value.toString().toUtf8()};
    }
}

namespace {

double textToDouble(const QByteArray &text)
{
    // The server spells the special values this way; they are matched exactly before any parsing.
    if (text == "NaN")
        return std::numeric_limits<double>::quiet_NaN();
    if (text == "Infinity")
        return std::numeric_limits<double>::infinity();
    if (text == "-Infinity")
        return -std::numeric_limits<double>::infinity();
    // The server writes a double as its shortest exact text, which this reads as it stands.
    double d = 0;
    const char *end = text.constData() + text.size();
    const std::from_chars_result r = std::from_chars(text.constData(), end, d);
    return r.ec == std::errc() && r.ptr == end ? d : text.toDouble();
}

} // namespace

QVariant fromText(unsigned oid, const char *text, int length)
{
    // Borrowed, not copied: nothing returned keeps a reference to it.
    const QByteArray v = QByteArray::fromRawData(text, length);
    switch (oid) {
    case 16: // bool
        // The server writes booleans as t or f; they come back as 1 or 0, as SQLite stores them.
        return qint64(length > 0 && text[0] == 't' ? 1 : 0);
    case 17: // bytea, in the hex format
        // Hex text loses its backslash-x prefix and is decoded; any other form is kept as its raw
        // bytes.
        if (v.startsWith("\\x"))
            return QByteArray::fromHex(v.mid(2));
        return QByteArray(text, length);
    case 20: // int8
    case 21: // int2
    case 23: // int4
    case 26: // oid
        return v.toLongLong();
    case 700: // float4
    case 701: // float8
        return textToDouble(v);
    case 1700: { // numeric: whole numbers stay integers, as SQLite keeps them
        // Example: 12 stays the integer 12, 12.50 becomes the double 12.5, and
        // 99999999999999999999 overflows toLongLong and so becomes a double too.
        if (!v.contains('.') && !v.contains('e') && !v.contains('E')) {
            bool ok = false;
            const qint64 whole = v.toLongLong(&ok);
            if (ok)
                return whole;
        }
        return textToDouble(v);
    }
    default:
        // Text, dates and every other type come back as a string.
        return QString::fromUtf8(text, length);
    }
}

QString columnType(const FieldDef &field)
{
    switch (field.type) {
    case FieldType::String:
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
    case FieldType::Memo:
        // Byte order, as the files sort; no padding and no length check: the engine cuts.
        return QStringLiteral("text COLLATE \"C\"");
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Boolean:
    case FieldType::AutoInc:
        // SQLite keeps every integer in 64 bits; booleans are stored 0/1.
        return QStringLiteral("bigint");
    case FieldType::Double:
        return QStringLiteral("double precision");
    case FieldType::Blob:
        return QStringLiteral("bytea");
    }
    // Reached only for a FieldType value outside the cases above.
    return QStringLiteral("bytea");
}

const std::vector<std::pair<QString, QString>> &sqliteFunctions()
{
    // Both wrap server built-ins: ifnull is coalesce over anycompatible arguments, so its two
    // values share one type, and instr is strpos, which also counts from 1 and gives 0 when
    // absent.
    static const std::vector<std::pair<QString, QString>> functions {
        {QStringLiteral("ifnull"),
            QStringLiteral("CREATE FUNCTION ifnull(anycompatible, anycompatible) RETURNS "
                           "anycompatible LANGUAGE sql IMMUTABLE AS 'SELECT coalesce($1, $2)'")},
        {QStringLiteral("instr"),
            QStringLiteral("CREATE FUNCTION instr(text, text) RETURNS bigint LANGUAGE sql "
                           "IMMUTABLE AS 'SELECT strpos($1, $2)'")},
    };
    return functions;
}

QStringList catalogSql(const QString &fields, const QString &indexes)
{
    // Each fields row is unique per table and position, and each index part per table, index and
    // position; tableNamesSql reads a fields row at pos -1 as a table's declared name.
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (tbl TEXT NOT NULL, pos INTEGER NOT NULL, "
                       "name TEXT NOT NULL, decl TEXT NOT NULL, not_null INTEGER NOT NULL, "
                       "PRIMARY KEY (tbl, pos))")
            .arg(fields),
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (tbl TEXT NOT NULL, idx TEXT NOT NULL, pos "
                       "INTEGER NOT NULL, fld TEXT NOT NULL, uniq INTEGER NOT NULL, PRIMARY KEY "
                       "(tbl, idx, pos))")
            .arg(indexes)};
}

QString stationsSql()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS vendra_stations (schema_name TEXT PRIMARY "
                          "KEY, host TEXT NOT NULL, folder TEXT NOT NULL)");
}

QString registerStationSql()
{
    // ON CONFLICT DO NOTHING with RETURNING gives a row only when the schema is newly registered,
    // and none when it already was.
    return QStringLiteral("INSERT INTO vendra_stations (schema_name, host, folder) VALUES (?1, "
                          "?2, ?3) ON CONFLICT (schema_name) DO NOTHING RETURNING schema_name");
}

QString unregisterStationSql()
{
    return QStringLiteral("DELETE FROM vendra_stations WHERE schema_name = ?1");
}

QString renameStationSql()
{
    return QStringLiteral("UPDATE vendra_stations SET schema_name = ?2 WHERE schema_name = ?1");
}

QString renameSchemaSql(const QString &schema, const QString &to)
{
    return QStringLiteral("ALTER SCHEMA %1 RENAME TO %2").arg(schema, to);
}

QString dropSchemaSql(const QString &schema)
{
    return QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema);
}

QString createSchemaSql(const QString &schema)
{
    return QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(schema);
}

QString schemaExistsSql()
{
    return QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = ?1");
}

QString currentSchemaSql()
{
    return QStringLiteral("SELECT current_schema()");
}

QString functionExistsSql()
{
    // Yields a row only when a function of that name exists in the current schema.
    return QStringLiteral("SELECT 1 FROM pg_proc p JOIN pg_namespace n ON n.oid = "
                          "p.pronamespace WHERE p.proname = ?1 AND n.nspname = current_schema()");
}

QString tableNamesSql(const QString &fields)
{
    // Each table's declared name comes from its fields row at pos -1, or the server's own name
    // when there is none; the escaped underscore makes LIKE skip only names that literally begin
    // with vendra_.
    return QStringLiteral(
        "SELECT coalesce(f.name, t.tablename) FROM pg_tables t LEFT JOIN %1 f ON "
        "f.tbl = t.tablename AND f.pos = -1 WHERE t.schemaname = ?1 AND "
        "t.tablename NOT LIKE 'vendra\\_%' ORDER BY coalesce(f.name, "
        "t.tablename) COLLATE \"C\"")
        .arg(fields);
}

QString hasTableSql()
{
    return QStringLiteral("SELECT 1 FROM pg_tables WHERE schemaname = ?1 AND tablename = ?2");
}

QString declaredFieldsSql(const QString &fields)
{
    return QStringLiteral("SELECT pos, name, decl, not_null FROM %1 WHERE tbl = ?1 ORDER BY pos")
        .arg(fields);
}

QString serverColumnsSql()
{
    // The hidden rowid column is left out, so only the table's own fields are listed.
    return QStringLiteral("SELECT column_name, data_type, is_nullable FROM "
                          "information_schema.columns WHERE table_schema = ?1 AND table_name = ?2 "
                          "AND column_name <> 'rowid' ORDER BY ordinal_position");
}

QString declaredIndexesSql(const QString &indexes)
{
    return QStringLiteral("SELECT idx, fld, uniq FROM %1 WHERE tbl = ?1 ORDER BY idx COLLATE "
                          "\"C\", pos")
        .arg(indexes);
}

QString noteFieldSql(const QString &fields)
{
    return QStringLiteral("INSERT INTO %1 (tbl, pos, name, decl, not_null) VALUES (?1, ?2, ?3, "
                          "?4, ?5) RETURNING pos")
        .arg(fields);
}

QString noteIndexSql(const QString &indexes)
{
    return QStringLiteral("INSERT INTO %1 (tbl, idx, pos, fld, uniq) VALUES (?1, ?2, ?3, ?4, ?5) "
                          "RETURNING pos")
        .arg(indexes);
}

QString columnSql(const QString &name, const FieldDef &field, bool key)
{
    const QString type = columnType(field);
    if (!key)
        return name + ' ' + type;
    // Example: a String key gives name text COLLATE "C" NOT NULL DEFAULT ''; a numeric key
    // defaults to 0 and a Blob key to an empty bytea.
    const QString empty = field.type == FieldType::Blob ? QStringLiteral("''::bytea")
        : type.startsWith(QLatin1String("text"))        ? QStringLiteral("''")
                                                        : QStringLiteral("0");
    return name + ' ' + type + QStringLiteral(" NOT NULL DEFAULT ") + empty;
}

// BY DEFAULT lets a statement give rowid itself, while rows without one get the next identity
// value.
QString createTableSql(const QString &table, const QStringList &columns)
{
    // The row's identity comes last, so that a statement giving values without naming the
    // columns fills the declared fields as on a file.
    return QStringLiteral("CREATE TABLE %1 (%2, rowid BIGINT GENERATED BY DEFAULT AS IDENTITY "
                          "PRIMARY KEY)")
        .arg(table, columns.join(QStringLiteral(", ")));
}

QString createIndexSql(
    bool unique, const QString &name, const QString &table, const QStringList &columns)
{
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(unique ? QStringLiteral("UNIQUE ") : QString(), name, table,
            columns.join(QStringLiteral(", ")));
}

QString autoIncIndexSql(const QString &table, const QString &field, const QString &qualified)
{
    // IF NOT EXISTS makes a repeated call harmless; the index name joins table and field with $
    // signs before it is quoted.
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
        .arg(Database::quoted(QStringLiteral("vendra_autoinc$%1$%2").arg(table, field)), qualified,
            Database::quoted(field));
}

QString drawCounterSql(const QString &table, const QString &field)
{
    // Bumps the field on the table's lowest-rowid row, taking NULL as 0, and returns the new
    // value; an empty table returns no row.
    return QStringLiteral("UPDATE %1 SET %2 = coalesce(%2, 0) + 1 WHERE rowid = (SELECT "
                          "min(rowid) FROM %1) RETURNING %2")
        .arg(table, field);
}

QString drawCounterLockingSql(const QString &table, const QString &field, const QString &lockCall)
{
    // MATERIALIZED evaluates the lock call once, and the update changes a row only when got is
    // true, so no counter moves without the lock.
    return QStringLiteral("WITH l AS MATERIALIZED (SELECT %3 AS got), d AS (UPDATE %1 SET %2 = "
                          "coalesce(%2, 0) + 1 WHERE (SELECT got FROM l) AND rowid = (SELECT "
                          "min(rowid) FROM %1) RETURNING %2) SELECT (SELECT got FROM l), "
                          "(SELECT %2 FROM d)")
        .arg(table, field, lockCall);
}

namespace {

// The larger of the book's last value and the field's largest, its table and field bound at
// the placeholders given.
QString lastAutoIncValue(const QString &table, const QString &field, const QString &book,
    QLatin1String tableParam, QLatin1String fieldParam)
{
    // Example: a book value of 7 and a largest field value of 5 give 7; no book row and an empty
    // table give 0.
    return QStringLiteral("greatest(coalesce((SELECT last FROM %3 WHERE tbl = %4 AND fld = %5), "
                          "0), coalesce((SELECT max(%2) FROM %1), 0))")
        .arg(table, field, book, tableParam, fieldParam);
}

} // namespace

QString lastAutoIncSql(const QString &table, const QString &field, const QString &book)
{
    return QStringLiteral("SELECT ")
        + lastAutoIncValue(table, field, book, QLatin1String("?1"), QLatin1String("?2"));
}

QString drawnAutoIncSql(const QString &table, const QString &field, const QString &book)
{
    // Bare ? placeholders let translate number them after any parameters that come before them in
    // the enclosing insert, table first and field second.
    return QStringLiteral("(SELECT ")
        + lastAutoIncValue(table, field, book, QLatin1String("?"), QLatin1String("?"))
        + QStringLiteral(" + 1)");
}

QString noteAutoIncSql(const QString &book, int rows)
{
    QStringList values;
    // Example: rows 2 gives (?1, ?2, ?3), (?4, ?5, ?6).
    for (int n = 0; n < rows; ++n)
        values << QStringLiteral("(?%1, ?%2, ?%3)").arg(3 * n + 1).arg(3 * n + 2).arg(3 * n + 3);
    // A conflicting row keeps the greater of its stored and new last value, so a smaller value
    // never lowers the book.
    return QStringLiteral("INSERT INTO %1 AS a (tbl, fld, last) VALUES %2 ON CONFLICT "
                          "(tbl, fld) DO UPDATE SET last = greatest(excluded.last, a.last) "
                          "RETURNING last")
        .arg(book, values.join(u", "));
}

} // namespace db::pg
