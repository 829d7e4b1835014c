#include "platform/db/Query.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <optional>

namespace db {

namespace {

// Walks SQL text outside string literals and comments, calling onChar for each plain
// character and onQuoted for each double-quoted identifier.
void scanSql(const QString &sql, const std::function<void(int)> &onChar,
    const std::function<void(const QString &, int)> &onQuoted)
{
    const int n = int(sql.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == '\'') {
            for (++i; i < n; ++i)
                if (sql[i] == '\'') {
                    if (i + 1 < n && sql[i + 1] == '\'')
                        ++i;
                    else
                        break;
                }
        } else if (c == '"') {
            const int start = i;
            QString ident;
            for (++i; i < n; ++i) {
                if (sql[i] == '"') {
                    if (i + 1 < n && sql[i + 1] == '"') {
                        ident += '"';
                        ++i;
                    } else {
                        break;
                    }
                } else {
                    ident += sql[i];
                }
            }
            onQuoted(ident, start);
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            while (i < n && sql[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const int end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 1;
        } else {
            onChar(i);
        }
    }
}

// The latest rows a forward-only query keeps: the step back of a group footer and the rows read
// ahead to learn the computed columns' types.
constexpr int KeptRows = 64;

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == '_';
}

FieldType typeOfValue(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong:
        return FieldType::Integer;
    case QMetaType::Double:
        return FieldType::Double;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    default:
        return FieldType::String;
    }
}

// The parameter names of a statement's text, in order of first use. Postings run the same few
// statements over and over: the names are read from each text once and remembered.
QStringList paramNamesOf(const QString &sql)
{
    static QHash<QString, QStringList> known;
    if (const auto it = known.constFind(sql); it != known.constEnd())
        return it.value();
    QStringList names;
    scanSql(
        sql,
        [&](int i) {
            if (sql[i] != ':' || (i > 0 && sql[i - 1] == ':') || i + 1 >= sql.size()
                || !(sql[i + 1].isLetter() || sql[i + 1] == '_'))
                return;
            int j = i + 1;
            while (j < sql.size() && isNameChar(sql[j]))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            for (const QString &n : std::as_const(names))
                if (n.compare(name, Qt::CaseInsensitive) == 0)
                    return;
            names.append(name);
        },
        [](const QString &, int) {});
    if (known.size() >= 512)
        known.clear(); // texts built with values in them must not grow it without end
    known.insert(sql, names);
    return names;
}

} // namespace

Query::Query(Connection *connection)
    : DataSet(connection)
{ }

Query::~Query()
{
    // Closing here ends whatever a follower fails at (a detail reading an unreadable file);
    // those who close on purpose hear of it.
    try {
        close();
    } catch (const std::exception &e) {
        qWarning("%s: %s", qPrintable(displayName()), e.what());
    }
}

void Query::setSql(const QString &sql)
{
    close();
    m_sql = sql;
    m_namesChecked = false;
    QList<Param> params;
    for (const QString &name : paramNamesOf(sql)) {
        const Param *old = findParam(name);
        params.append(Param {name, old ? old->value : QVariant()});
    }
    m_params = params;
}

QStringList Query::paramNames() const
{
    QStringList names;
    for (const Param &p : m_params)
        names << p.name;
    return names;
}

Query::Param *Query::findParam(const QString &name)
{
    for (Param &p : m_params)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

void Query::setParam(const QString &name, const QVariant &value)
{
    Param *p = findParam(name);
    if (!p)
        throw Error(displayName(), QStringLiteral("Parameter %1 not found").arg(name));
    p->value = value;
}

QVariant Query::param(const QString &name) const
{
    for (const Param &p : m_params)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return p.value;
    return {};
}

void Query::bindParams(Database::Statement &s) const
{
    for (const Param &p : m_params)
        s.bind(p.name, p.value);
}

// SQLite takes a double-quoted word that names nothing as a string; the old engine called it
// an error, and so do we: every quoted name must be a table, a column or an alias. The names are
// listed only when the statement quotes one, and a statement is checked once.
void Query::checkQuotedNames()
{
    if (m_namesChecked)
        return;
    Database &db = database();
    std::optional<QSet<QString>> known;
    static const QRegularExpression alias(
        QStringLiteral(R"(\bAS\s*$)"), QRegularExpression::CaseInsensitiveOption);
    scanSql(
        m_sql, [](int) {},
        [&](const QString &ident, int at) {
            if (!known) {
                known.emplace();
                for (const QString &t : db.tableNames()) {
                    known->insert(t.toLower());
                    for (const FieldDef &f : db.tableInfo(t)->def.fields)
                        known->insert(f.name.toLower());
                }
            }
            if (known->contains(ident.toLower()))
                return;
            if (alias.match(m_sql.left(at)).hasMatch()) {
                known->insert(ident.toLower());
                return;
            }
            // An alias may also be declared after its first use ("SELECT "x" ... AS "x").
            const QString declared
                = QStringLiteral(R"(\bAS\s*"%1")").arg(QRegularExpression::escape(ident));
            if (QRegularExpression(declared, QRegularExpression::CaseInsensitiveOption)
                    .match(m_sql)
                    .hasMatch())
                return;
            throw Error(displayName(), QStringLiteral("Column not found: %1").arg(ident));
        });
    m_namesChecked = true;
}

Database::Statement Query::prepareRun() const
{
    Database::Statement s = database().prepare(m_runSql);
    const int firstFilterBind = s.parameterCount() - int(m_filterBinds.size()) + 1;
    bindParams(s);
    for (int i = 0; i < m_filterBinds.size(); ++i)
        s.bind(firstFilterBind + i, m_filterBinds[i]);
    return s;
}

QVariantList Query::readRow(const Database::Statement &s)
{
    const int n = int(m_columns.size());
    QVariantList row;
    row.reserve(n);
    for (int i = 0; i < n; ++i) {
        row << s.column(i);
        // A computed column takes the type of its first value.
        if (m_typing && !m_typed[size_t(i)] && !row.back().isNull()) {
            m_columns[size_t(i)].type = typeOfValue(row.back());
            m_typed[size_t(i)] = true;
        }
    }
    return row;
}

// The row as the file gave it; a server's row is taken from its values.
void Query::readRow(const Database::Statement &s, RowBatch &row)
{
    if (s.raw()) {
        row.appendColumns(s.raw());
    } else {
        const int n = int(m_columns.size());
        QVariantList values;
        values.reserve(n);
        for (int i = 0; i < n; ++i)
            values << s.column(i);
        row.append(0, values);
    }
    if (m_typing)
        learnTypes(row);
}

// A computed column takes the type of its first value.
void Query::learnTypes(const RowBatch &row)
{
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (m_typed[i])
            continue;
        const QVariant v = row.value(0, int(i));
        if (!v.isNull()) {
            m_columns[i].type = typeOfValue(v);
            m_typed[i] = true;
        }
    }
}

void Query::run()
{
    Database &db = database();
    checkQuotedNames();
    contentChanged();
    m_rows.clear();
    m_columns.clear();
    m_typed.clear();
    m_stream.reset();
    m_recent.clear();
    m_firstRow.reset();
    m_stepped = 0;
    m_end = -1;
    m_pos = -1;
    m_streaming = m_forwardOnly;
    {
        // The plain statement gives the columns and their declared types.
        Database::Statement s = db.prepare(m_sql);
        for (int i = 0; i < s.columnCount(); ++i) {
            const QString decl = s.columnDeclType(i);
            m_columns.push_back(decl.isEmpty() ? FieldDef {s.columnName(i), FieldType::String, 0}
                                               : fieldFromDeclaredType(s.columnName(i), decl));
            if (m_columns.back().type == FieldType::String && !decl.isEmpty())
                m_columns.back().size = 0; // results are never cut
            m_typed.push_back(!decl.isEmpty());
        }
    }
    m_runSql = m_sql;
    m_filterBinds.clear();
    if (m_filtered && !m_filter.isNull()) {
        const QString cond = m_filter.toSql(
            [this](const QString &f) {
                const int c = columnOf(f);
                return Filter::Column {
                    Database::quoted(m_columns[size_t(c)].name), m_columns[size_t(c)].type};
            },
            m_filterBinds);
        m_runSql = QStringLiteral("SELECT * FROM (%1) AS filtered WHERE %2").arg(m_sql, cond);
    }
    m_typing = true;
    if (m_streaming) {
        // Rows are read ahead until each computed column has its type or the kept rows are
        // full; the fields take their types at the open.
        restartStream();
        const auto untyped
            = [this] { return std::find(m_typed.begin(), m_typed.end(), false) != m_typed.end(); };
        while (untyped() && m_stepped < KeptRows && stepStream()) { }
    } else {
        Database::Statement s = prepareRun();
        while (s.step())
            m_rows.push_back(readRow(s));
    }
    m_typing = false;
}

void Query::doOpen()
{
    run();
}

void Query::doClose()
{
    m_rows.clear();
    m_stream.reset();
    m_recent.clear();
    m_firstRow.reset();
    m_pos = -1;
}

void Query::viewChanged()
{
    const int keep = m_pos;
    run();
    if (streaming()) {
        if (keep >= 0 && !streamTo(keep))
            fetchLast();
        return;
    }
    m_pos = std::min(keep, int(m_rows.size()) - 1);
}

void Query::doRefresh()
{
    viewChanged();
}

namespace {

// Runs a statement that returns no records on `connection`, `bind` giving its values; gives the
// number of records changed.
template<typename Bind>
int runWrite(Connection *connection, const QString &name, const QString &sql, Bind bind)
{
    if (!connection)
        throw Error(name, QStringLiteral("No connection."));
    if (!connection->connected())
        connection->open();
    Database &db = connection->database();
    Database::Statement s = db.prepare(sql);
    bind(s);
    const quint64 seen = db.rowsWritten();
    while (s.step()) { }
    // Rows removed by emptying a whole table are not reported one by one.
    if (quint64(db.changes()) > db.rowsWritten() - seen)
        db.noteForeignWrite();
    return db.changes();
}

} // namespace

int Query::execSql()
{
    return runWrite(
        connection(), displayName(), m_sql, [this](Database::Statement &s) { bindParams(s); });
}

namespace {

// Binds values to a text's named parameters in order of first use.
void bindInOrder(Database::Statement &s, const QString &sql, const QVariantList &values)
{
    const QStringList names = paramNamesOf(sql);
    if (names.size() != values.size())
        throw Error(QStringLiteral("The statement takes %1 values, not %2.")
                        .arg(names.size())
                        .arg(values.size()));
    // Both engines number named parameters in the order they first appear: where the
    // statement has no others, each value is bound by its position, its name not looked up.
    const bool inOrder = s.parameterCount() == names.size();
    for (int i = 0; i < names.size(); ++i)
        if (inOrder)
            s.bind(i + 1, values[i]);
        else
            s.bind(names[i], values[i]);
}

} // namespace

int Query::execute(Connection &connection, const QString &sql, const QVariantList &values)
{
    return runWrite(
        &connection, {}, sql, [&](Database::Statement &s) { bindInOrder(s, sql, values); });
}

void Query::executeAhead(Connection &connection, const QString &sql, const QVariantList &values,
    std::function<void(int changed)> changed)
{
    if (!connection.connected())
        connection.open();
    Database::Statement s = connection.database().prepare(sql);
    bindInOrder(s, sql, values);
    s.stepAhead({}, std::move(changed));
}

int Query::recordCount()
{
    checkActive();
    if (!streaming())
        return int(m_rows.size());
    if (m_end < 0)
        m_end = scanRows([](const QVariantList &) { return false; });
    return m_end;
}

int Query::columnOf(const QString &field) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(field, Qt::CaseInsensitive) == 0)
            return int(i);
    throw Error(displayName(), QStringLiteral("Field not found: %1").arg(field));
}

bool Query::loadAt(int pos)
{
    if (streaming())
        return streamTo(pos);
    if (pos < 0 || pos >= int(m_rows.size()))
        return false;
    m_pos = pos;
    loadRow(m_rows[size_t(pos)]);
    return true;
}

// ---- the streamed rows ----------------------------------------------------------------------

void Query::restartStream()
{
    m_stream.reset();
    m_stream.emplace(prepareRun());
    m_stepped = 0;
    m_recent.clear();
}

// One more row from the statement, kept among the latest; at the end the statement goes.
bool Query::stepStream()
{
    if (!m_stream)
        return false;
    if (!m_stream->step()) {
        m_end = m_stepped;
        m_stream.reset();
        return false;
    }
    std::shared_ptr<RowBatch> row = std::move(m_spare);
    if (row && row->columns() == int(m_columns.size()))
        row->clear();
    else
        row = std::make_shared<RowBatch>(int(m_columns.size()), database().textIsUtf8());
    readRow(*m_stream, *row);
    if (m_stepped == 0)
        m_firstRow = row;
    m_recent.push_back(std::move(row));
    if (int(m_recent.size()) > KeptRows) {
        // Unless the record or the first row still holds it, the oldest row's memory serves
        // the next.
        if (m_recent.front().use_count() == 1)
            m_spare = std::const_pointer_cast<RowBatch>(std::move(m_recent.front()));
        m_recent.pop_front();
    }
    ++m_stepped;
    return true;
}

const std::shared_ptr<const RowBatch> *Query::keptRow(int pos) const
{
    const int oldest = m_stepped - int(m_recent.size());
    if (pos >= oldest && pos < m_stepped)
        return &m_recent[size_t(pos - oldest)];
    if (pos == 0 && m_firstRow)
        return &m_firstRow;
    return nullptr;
}

bool Query::streamTo(int pos)
{
    if (pos < 0 || (m_end >= 0 && pos >= m_end))
        return false;
    if (!keptRow(pos)) {
        if (!m_stream || m_stepped > pos)
            restartStream();
        while (m_stepped <= pos)
            if (!stepStream())
                return false;
    }
    // Back on the first row, long passed (a report's walk ended or given up): a move onwards
    // runs the statement again anyway, so it goes now, and the file's read lock with it.
    if (pos < m_stepped - int(m_recent.size()))
        m_stream.reset();
    m_pos = pos;
    loadRow(*keptRow(pos), 0);
    return true;
}

int Query::scanRows(const std::function<bool(const QVariantList &)> &visit) const
{
    Database::Statement s = prepareRun();
    const int n = int(m_columns.size());
    int pos = 0;
    QVariantList row;
    for (; s.step(); ++pos) {
        row.clear();
        for (int i = 0; i < n; ++i)
            row << s.column(i);
        if (visit(row))
            return pos;
    }
    return pos;
}

bool Query::fetchFirst()
{
    return loadAt(0);
}
bool Query::fetchLast()
{
    if (!streaming())
        return loadAt(int(m_rows.size()) - 1);
    if (m_end < 0) {
        // The rest is read through; the last rows stay kept.
        if (!m_stream)
            restartStream();
        while (stepStream()) { }
    }
    return streamTo(m_end - 1);
}
bool Query::fetchNext()
{
    return loadAt(m_pos + 1);
}
bool Query::fetchPrior()
{
    return m_pos > 0 && loadAt(m_pos - 1);
}
bool Query::fetchBookmark(const Bookmark &bookmark)
{
    return loadAt(int(bookmark.id) - 1);
}
bool Query::refetchCurrent()
{
    return loadAt(m_pos);
}
bool Query::fetchResync()
{
    return loadAt(m_pos);
}

Bookmark Query::currentBookmark() const
{
    return Bookmark {m_pos + 1, {}};
}

bool Query::matches(const QVariantList &row, const QList<int> &cols, const QVariantList &values,
    LocateOptions options) const
{
    const Qt::CaseSensitivity cs
        = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int i = 0; i < cols.size(); ++i) {
        const FieldDef &def = m_columns[size_t(cols[i])];
        const QVariant want = toStorage(convertTo(def, values[i], name));
        const QVariant have = row[cols[i]];
        if (want.isNull() || (want.typeId() == QMetaType::QString && want.toString().isEmpty())) {
            if (!(have.isNull() || have.toString().isEmpty()))
                return false;
            continue;
        }
        if (have.isNull())
            return false;
        const bool numeric
            = want.typeId() != QMetaType::QString && have.typeId() != QMetaType::QString;
        if (numeric) {
            if (want.toDouble() != have.toDouble())
                return false;
        } else if (options.partialKey) {
            if (!have.toString().startsWith(want.toString(), cs))
                return false;
        } else if (have.toString().compare(want.toString(), cs) != 0) {
            return false;
        }
    }
    return true;
}

bool Query::fetchLocate(
    const QStringList &fields, const QVariantList &values, LocateOptions options)
{
    QList<int> cols;
    for (const QString &f : fields)
        cols << columnOf(f);
    if (streaming()) {
        bool found = false;
        const int at = scanRows(
            [&](const QVariantList &row) { return found = matches(row, cols, values, options); });
        return found && streamTo(at);
    }
    for (size_t r = 0; r < m_rows.size(); ++r)
        if (matches(m_rows[r], cols, values, options))
            return loadAt(int(r));
    return false;
}

QVariant Query::doLookup(
    const QStringList &keyFields, const QVariantList &values, const QString &resultField)
{
    QList<int> cols;
    for (const QString &f : keyFields)
        cols << columnOf(f);
    const int rc = columnOf(resultField);
    if (streaming()) {
        QVariant result;
        scanRows([&](const QVariantList &row) {
            if (!matches(row, cols, values, {}))
                return false;
            result = fromStorage(m_columns[size_t(rc)].type, row[rc]);
            return true;
        });
        return result;
    }
    for (const QVariantList &row : m_rows)
        if (matches(row, cols, values, {}))
            return fromStorage(m_columns[size_t(rc)].type, row[rc]);
    return {};
}

} // namespace db
