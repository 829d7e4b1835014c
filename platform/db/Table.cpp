#include "platform/db/Table.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"

#include <QElapsedTimer>
#include <algorithm>
#include <utility>

namespace db {

namespace {

QVariant defaultKey(FieldType t)
{
    if (t == FieldType::Blob)
        return QByteArray();
    return isTextType(t) ? QVariant(QString()) : QVariant(qint64(0));
}

QString placeholders(int n)
{
    QStringList q;
    for (int i = 0; i < n; ++i)
        q << QStringLiteral("?");
    return q.join(", ");
}

// The key of a statement text kept for reuse: a letter and numbers, each as two characters,
// then names and a shape; it is asked for at every read, so it is made in place.
class TextKey
{
public:
    TextKey(char16_t kind, std::initializer_list<int> numbers)
    {
        m_key.reserve(64);
        m_key += QChar(kind);
        for (int n : numbers) {
            m_key += QChar(char16_t(uint(n) & 0xffff));
            m_key += QChar(char16_t(uint(n) >> 16));
        }
        m_key += QChar(u'\x1f');
    }
    TextKey &names(const QStringList &names)
    {
        for (const QString &n : names) {
            m_key += n;
            m_key += QChar(u';');
        }
        m_key += QChar(u'\x1f');
        return *this;
    }
    TextKey &text(QStringView text)
    {
        m_key += text;
        return *this;
    }
    TextKey &shape(const QByteArray &shape)
    {
        m_key += QLatin1StringView(shape);
        return *this;
    }
    const QString &key() const { return m_key; }

private:
    QString m_key;
};

} // namespace

Table::Table(Connection *connection, const QString &tableName)
    : DataSet(connection)
{
    setTableName(tableName);
}

Table::~Table()
{
    if (m_master)
        m_master->removeListener(m_masterListener);
    // Closing here ends whatever a follower fails at (a detail reading an unreadable file);
    // those who close on purpose hear of it.
    try {
        close();
    } catch (const std::exception &e) {
        qWarning("%s: %s", qPrintable(displayName()), e.what());
    }
}

void Table::setTableName(const QString &tableName)
{
    if (active())
        throw Error(displayName(), QStringLiteral("Cannot change the table of an open data set."));
    const QString n = Database::plainName(tableName);
    m_tableName = n;
    if (name.isEmpty())
        name = n;
}

void Table::setExclusive(bool on)
{
    if (active())
        throw Error(displayName(),
            QStringLiteral("Cannot change the exclusive mode of an open "
                           "table."));
    m_exclusive = on;
}

// ---- structure and order ------------------------------------------------------------------

void Table::doOpen()
{
    Database &db = database();
    m_info = db.tableInfo(m_tableName);
    db.registerOpen(m_info->def.name, m_exclusive);
    m_registered = true;
    try {
        m_columns = m_info->def.fields;
        m_quotedTable = db.qualified(m_info->def.name);
        m_writeKey = m_info->def.name.toLower();
        m_writes = &db.tableWrites(m_writeKey);
        QStringList sel {QStringLiteral("rowid")};
        for (const FieldDef &f : m_columns)
            sel << Database::quoted(f.name);
        m_selectList = sel.join(", ");
        m_rowMatch = rowMatch();
        m_writeSql.clear();
        m_walked = false;
        resolveOrder();
        m_curId = 0;
        m_curKey.clear();
        m_viewDirty = true;
        if (m_master) {
            bool hasRow = false;
            m_linkValues = currentLinkValues(hasRow);
            m_linkHasRow = hasRow;
        }
    } catch (...) {
        db.unregisterOpen(m_info->def.name, m_exclusive);
        m_registered = false;
        throw;
    }
}

void Table::doClose()
{
    if (m_registered && m_info)
        database().unregisterOpen(m_info->def.name, m_exclusive);
    m_registered = false;
    m_writes = nullptr;
    m_curId = 0;
    m_curKey.clear();
}

quint64 Table::writeStamp(const Database &db) const
{
    return m_writes ? db.writeStamp(*m_writes) : db.writeStamp(m_writeKey);
}

int Table::column(const QString &field) const
{
    const int c = m_info ? m_info->fieldIndex(field) : -1;
    if (c < 0)
        throw Error(displayName(), QStringLiteral("Field not found: %1").arg(field));
    return c;
}

QString Table::keyExpr(int col) const
{
    const QString q = Database::quoted(m_columns[size_t(col)].name);
    if (m_info->notNull[size_t(col)])
        return q;
    const QVariant d = defaultKey(m_columns[size_t(col)].type);
    return QStringLiteral("IFNULL(%1, %2)")
        .arg(q, d.typeId() == QMetaType::QString ? QStringLiteral("''") : QStringLiteral("0"));
}

QVariant Table::keyValue(int col, const QVariant &raw) const
{
    if (raw.isNull() || !raw.isValid())
        return defaultKey(m_columns[size_t(col)].type);
    return raw;
}

void Table::resolveOrder()
{
    m_texts.clear(); // lookups name the order
    QStringList fields;
    if (!m_indexName.isEmpty()) {
        const IndexDef *idx = m_info->def.index(m_indexName);
        if (!idx)
            throw Error(displayName(), QStringLiteral("Index not found: %1").arg(m_indexName));
        fields = idx->fields;
    } else {
        fields = m_indexFieldNames;
    }
    m_keyFields.clear();
    m_keyColumns.clear();
    m_keyMatches.clear();
    QStringList asc, desc, tuple;
    for (const QString &f : fields) {
        const int c = column(f);
        m_keyColumns.push_back(c);
        m_keyFields << m_columns[size_t(c)].name;
        const QString expr = keyExpr(c);
        asc << expr;
        desc << expr + QStringLiteral(" DESC");
        tuple << expr;
        m_keyMatches << expr + QStringLiteral(" = ?");
    }
    asc << QStringLiteral("rowid");
    desc << QStringLiteral("rowid DESC");
    tuple << QStringLiteral("rowid");
    m_orderAsc = asc.join(", ");
    m_orderDesc = desc.join(", ");
    m_keyTuple = '(' + tuple.join(", ") + ')';
}

void Table::setIndexName(const QString &indexName)
{
    if (m_indexName.compare(indexName, Qt::CaseInsensitive) == 0 && m_indexFieldNames.isEmpty())
        return;
    if (active()) {
        settle();
        checkBrowseMode(); // a refusal keeps the order as it was
    }
    const QString old = m_indexName;
    m_indexName = indexName.trimmed();
    m_indexFieldNames.clear();
    if (!active())
        return;
    try {
        resolveOrder();
    } catch (...) {
        m_indexName = old;
        resolveOrder();
        throw;
    }
    m_rangeOn = false;
    m_viewDirty = true;
    // Stay on the same record, now placed in the new order.
    if (fetchById(m_curId, true))
        repositioned();
    else
        first();
}

void Table::setIndexFieldNames(const QString &fields)
{
    if (active()) {
        settle();
        checkBrowseMode(); // a refusal keeps the order as it was
    }
    m_indexFieldNames = splitFields(fields);
    m_indexName.clear();
    if (!active())
        return;
    resolveOrder();
    m_rangeOn = false;
    m_viewDirty = true;
    if (fetchById(m_curId, true))
        repositioned();
    else
        first();
}

void Table::setRange(const QVariantList &low, const QVariantList &high)
{
    checkActive();
    checkBrowseMode();
    if (low.size() != high.size() || low.isEmpty() || low.size() > int(m_keyColumns.size()))
        throw Error(displayName(),
            QStringLiteral("A range needs one low and one high value for "
                           "each of the leading index fields."));
    m_rangeLow.clear();
    m_rangeHigh.clear();
    for (int i = 0; i < low.size(); ++i) {
        const FieldDef &def = m_columns[size_t(m_keyColumns[size_t(i)])];
        m_rangeLow << keyValue(m_keyColumns[size_t(i)], toStorage(convertTo(def, low[i], name)));
        m_rangeHigh << keyValue(m_keyColumns[size_t(i)], toStorage(convertTo(def, high[i], name)));
    }
    m_rangeOn = true;
    m_viewDirty = true;
    first();
}

void Table::cancelRange()
{
    if (!m_rangeOn)
        return;
    if (active())
        checkBrowseMode(); // a refusal keeps the range as it was
    m_rangeOn = false;
    m_viewDirty = true;
    if (active())
        first();
}

bool Table::findKey(const QVariantList &values)
{
    if (values.isEmpty() || values.size() > m_keyFields.size())
        throw Error(displayName(),
            QStringLiteral("FindKey needs at most one value per index "
                           "field."));
    return locate(m_keyFields.mid(0, values.size()).join(';'), values);
}

// ---- master link --------------------------------------------------------------------------

void Table::setMasterSource(DataSource *master, const QString &masterFields)
{
    if (m_master)
        m_master->removeListener(m_masterListener);
    m_master = master;
    m_masterFields = splitFields(masterFields);
    m_linkFieldsOf = nullptr;
    m_masterListener = 0;
    if (m_master)
        m_masterListener = m_master->addListener(
            [this](DataSource::Event e, Field *field) {
                if (e == DataSource::Event::ActiveChanged)
                    m_linkFieldsOf = nullptr; // the master's fields may be others now
                if (e == DataSource::Event::FieldChanged && field && m_master
                    && m_master->dataSet()) {
                    // A field outside the link leaves the detail's rows as they are.
                    const auto &link = linkFields(*m_master->dataSet());
                    if (std::find(link.begin(), link.end(), field) == link.end())
                        return;
                }
                if (e != DataSource::Event::Destroyed) {
                    masterChanged();
                    return;
                }
                m_master = nullptr;
                m_masterListener = 0;
                if (active()) {
                    m_linkHasRow = false;
                    m_viewDirty = true;
                }
            },
            true);
    if (active()) {
        checkBrowseMode();
        bool hasRow = false;
        m_linkValues = currentLinkValues(hasRow);
        m_linkHasRow = hasRow;
        m_viewDirty = true;
        first();
    }
}

QVariantList Table::currentLinkValues(bool &hasRow) const
{
    QVariantList values;
    DataSet *ds = m_master ? m_master->dataSet() : nullptr;
    hasRow = ds && ds->active() && ds->hasRecord();
    if (!hasRow)
        return values;
    const auto &link = linkFields(*ds);
    values.reserve(qsizetype(link.size()));
    for (const Field *f : link)
        values << toStorage(f->value());
    return values;
}

const std::vector<const Field *> &Table::linkFields(const DataSet &master) const
{
    if (m_linkFieldsOf != &master) {
        std::vector<const Field *> found;
        for (const QString &f : m_masterFields)
            found.push_back(master.fieldByName(f));
        m_linkFields = std::move(found);
        m_linkFieldsOf = &master;
    }
    return m_linkFields;
}

// Whether the master's link values are those the rows were read for. Every link field set on
// the master asks: compared where they stand, nothing is copied.
bool Table::linkAsRead() const
{
    DataSet *ds = m_master ? m_master->dataSet() : nullptr;
    const bool hasRow = ds && ds->active() && ds->hasRecord();
    if (hasRow != m_linkHasRow)
        return false;
    if (!hasRow)
        return m_linkValues.isEmpty();
    const auto &link = linkFields(*ds);
    if (qsizetype(link.size()) != m_linkValues.size())
        return false;
    for (size_t i = 0; i < link.size(); ++i)
        if (toStorage(link[i]->value()) != m_linkValues.at(qsizetype(i)))
            return false;
    return true;
}

void Table::masterChanged()
{
    if (!active())
        return;
    if (linkAsRead())
        return;
    bool hasRow = false;
    const QVariantList values = currentLinkValues(hasRow);
    checkBrowseMode();
    m_linkValues = values;
    m_linkHasRow = hasRow;
    m_viewDirty = true;
    // A master closing or left without a record empties its details at once: a file failing
    // then is met while the master closes.
    if (hasRow && mayDeferFirst())
        deferFirst();
    else
        first();
}

void Table::initNewRecord()
{
    // A new detail record belongs to the master's current record.
    if (!m_master || !m_linkHasRow)
        return;
    for (int i = 0; i < m_linkValues.size() && i < int(m_keyColumns.size()); ++i) {
        const int c = m_keyColumns[size_t(i)];
        setBufferValue(c, fromStorage(m_columns[size_t(c)].type, m_linkValues[i]));
    }
}

// ---- the view -----------------------------------------------------------------------------

void Table::rebuildView()
{
    QStringList parts;
    QVariantList binds;
    if (m_master) {
        if (!m_linkHasRow) {
            parts << QStringLiteral("1 = 0");
        } else {
            if (m_linkValues.size() > int(m_keyColumns.size()))
                throw Error(displayName(),
                    QStringLiteral("The master link has more fields than "
                                   "the detail's index."));
            for (int i = 0; i < m_linkValues.size(); ++i) {
                const int c = m_keyColumns[size_t(i)];
                const FieldDef &def = m_columns[size_t(c)];
                parts << m_keyMatches[i];
                binds << keyValue(
                    c, toStorage(convertTo(def, fromStorage(def.type, m_linkValues[i]), name)));
            }
        }
    }
    if (m_rangeOn) {
        QStringList cols;
        for (int i = 0; i < m_rangeLow.size(); ++i)
            cols << keyExpr(m_keyColumns[size_t(i)]);
        const QString tuple = '(' + cols.join(", ") + ')';
        const QString ph = '(' + placeholders(int(m_rangeLow.size())) + ')';
        parts << tuple + QStringLiteral(" >= ") + ph << tuple + QStringLiteral(" <= ") + ph;
        binds << m_rangeLow << m_rangeHigh;
    }
    if (m_filtered && !m_filter.isNull()) {
        parts << m_filter.toSql(
            [this](const QString &f) {
                const int c = column(f);
                return Filter::Column {
                    Database::quoted(m_columns[size_t(c)].name), m_columns[size_t(c)].type};
            },
            binds);
    }
    contentChanged();
    ++m_viewVersion;
    m_texts.clear();
    // Truth written as a comparison: a server takes no number for it.
    m_viewWhere = parts.isEmpty() ? QStringLiteral("1 = 1") : parts.join(QStringLiteral(" AND "));
    m_viewBinds = binds;
    m_viewDirty = false;
}

const QString &Table::viewWhere()
{
    if (m_viewDirty)
        rebuildView();
    return m_viewWhere;
}

const QVariantList &Table::viewBinds()
{
    if (m_viewDirty)
        rebuildView();
    return m_viewBinds;
}

// ---- reading ------------------------------------------------------------------------------

namespace {

// Rows read ahead are served for this long; a slower walk (a user stepping through a grid)
// reads afresh each time and so sees other workstations' posts.
constexpr qint64 AheadMs = 100;
constexpr int FirstBatch = 32;
constexpr int SmallBatch = 2; // two, so that the second is kept ahead for a walk that reads on
constexpr int LargestBatch = 256;

qint64 nowMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

} // namespace

void Table::dropAhead()
{
    if (m_ahead) {
        m_spare[1] = std::move(m_spare[0]);
        m_spare[0] = std::const_pointer_cast<RowBatch>(std::move(m_ahead));
    }
    m_ahead.reset();
    m_aheadPos = 0;
    m_aheadEnd = false;
    m_batch = FirstBatch;
}

// The next or prior row from the batch read ahead, or a new batch read from the current key
// on. Anything that moved the cursor elsewhere or wrote to the table starts afresh.
bool Table::fetchAhead(Direction direction)
{
    if (m_curId == 0)
        return false;
    const bool usable = m_ahead && m_aheadPos > 0 && m_aheadDir == direction && !m_viewDirty
        && m_ahead->rowid(m_aheadPos - 1) == m_curId && (aheadUnchanged() || aheadKept())
        && nowMs() - m_aheadAt < AheadMs;
    if (usable) {
        if (m_aheadPos < m_ahead->rows()) {
            loadFrom(m_ahead, m_aheadPos++);
            return true;
        }
        if (m_aheadEnd)
            return false;
    }
    // A batch outdated by a write (a walk that edits each row) is followed by a small one: a
    // full batch would be read again for every row written. One used up makes the next grow.
    int size = m_batch > 0 ? m_batch : FirstBatch;
    if (!usable && m_ahead && m_aheadPos > 0 && !aheadUnchanged())
        size = SmallBatch;
    m_walked = m_walked || direction == Direction::Forward;
    return fetchBatch(
        direction == Direction::Forward ? From::After : From::Before, direction, size);
}

// Reads a batch of rows from the current key on (or from the start) and makes the first one
// current; the moves that follow in the same direction are served from it.
bool Table::fetchBatch(From from, Direction direction, int batch)
{
    const bool found = fetch(from, direction, {}, {}, batch);
    m_aheadEnd = !m_ahead || m_ahead->rows() < batch;
    m_aheadDir = direction;
    m_aheadStamp = contentStamp();
    m_aheadOwn = DataSet::contentStamp();
    m_aheadSerial = database().writeSerial();
    m_aheadAt = nowMs();
    const Database &db = database();
    m_aheadTransaction = db.onServer() ? 0 : db.transactionSerial();
    m_aheadWrites = writeStamp(db);
    m_aheadView = m_viewVersion;
    m_batch = std::min(batch * 4, LargestBatch);
    return found;
}

// Nothing was written to the table since the batch was read: no write at all on the handle
// (asked first, as it is cheaper) or none to this table.
bool Table::aheadUnchanged() const
{
    return m_aheadSerial == database().writeSerial() ? m_aheadOwn == DataSet::contentStamp()
                                                     : m_aheadStamp == contentStamp();
}

// Inside a transaction on a file no other workstation writes, so rows read ahead stay what the
// file holds while nothing was written to the table since but this table's own updates of its
// current row that left its key alone (a walk that edits each row), and the view is the same.
bool Table::aheadKept() const
{
    const Database &db = database();
    return m_aheadTransaction != 0 && m_aheadTransaction == db.transactionSerial()
        && m_aheadWrites == writeStamp(db) && m_aheadView == m_viewVersion;
}

void Table::loadFrom(const std::shared_ptr<const RowBatch> &batch, int row)
{
    m_curId = batch->rowid(row);
    m_curKey.clear();
    for (int c : m_keyColumns)
        m_curKey << keyValue(c, batch->value(row, c));
    loadRow(batch, row);
}

// Reads up to limit rows of the statement and makes the first current; the statement is reset
// afterwards (when it goes), so no read lock is held between moves. With more than one row
// the batch is kept to be served by the moves that follow.
bool Table::readRows(Database::Statement &s, int limit, bool inView)
{
    return takeRows(readBatch(s, limit), limit, inView);
}

std::shared_ptr<RowBatch> Table::readBatch(Database::Statement &s, int limit)
{
    std::shared_ptr<RowBatch> batch;
    for (std::shared_ptr<RowBatch> &spare : m_spare)
        if (spare && spare.use_count() == 1 && spare->columns() == int(m_columns.size())) {
            batch = std::move(spare);
            batch->clear();
            break;
        }
    if (!batch)
        batch = std::make_shared<RowBatch>(int(m_columns.size()), database().textIsUtf8());
    while (batch->rows() < limit && s.step()) {
        if (s.raw()) {
            batch->append(s.raw());
            continue;
        }
        QVariantList values;
        values.reserve(int(m_columns.size()));
        for (int c = 1; c <= int(m_columns.size()); ++c)
            values << s.column(c);
        batch->append(s.column(0).toLongLong(), values);
    }
    return batch;
}

bool Table::takeRows(std::shared_ptr<RowBatch> batch, int limit, bool inView)
{
    if (batch->rows() == 0)
        return false;
    loadFrom(batch, 0);
    keepCurrent(inView);
    if (limit > 1) {
        m_ahead = std::move(batch);
        m_aheadPos = 1;
    }
    return true;
}

bool Table::fetch(From from, Direction direction, const QString &extra,
    const QVariantList &extraBinds, int limit)
{
    dropAhead();
    QVariantList binds = viewBinds();
    if (from != From::Start)
        binds << m_curKey << m_curId;
    if (!extra.isEmpty())
        binds << extraBinds;
    const QString key = TextKey(u'F', {int(from), int(direction), limit, int(m_curKey.size())})
                            .text(extra)
                            .key();
    const QString sql = textFor(key, [&] {
        QString text = QStringLiteral("SELECT %1 FROM %2 WHERE (%3)")
                           .arg(m_selectList, m_quotedTable, viewWhere());
        if (from != From::Start) {
            const char *op = from == From::After ? ">" : from == From::AtOrAfter ? ">=" : "<";
            text
                += QStringLiteral(" AND %1 %2 (%3)")
                       .arg(m_keyTuple, QLatin1String(op), placeholders(int(m_curKey.size()) + 1));
        }
        if (!extra.isEmpty())
            text += QStringLiteral(" AND ") + extra;
        return text + QStringLiteral(" ORDER BY ")
            + (direction == Direction::Forward ? m_orderAsc : m_orderDesc)
            + QStringLiteral(" LIMIT %1").arg(limit);
    });
    Database &db = database();
    const quint64 writes = writeStamp(db);
    if (m_emptiedTransaction != 0 && m_emptiedTransaction == db.transactionSerial()
        && m_emptiedWrites == writes && db.inTransaction())
        return false;
    if (std::shared_ptr<RowBatch> kept = db.keptRead(sql, binds, writes))
        return takeRows(std::move(kept), limit, true);
    Database::Statement s = db.prepare(sql);
    for (int i = 0; i < binds.size(); ++i)
        s.bind(i + 1, binds[i]);
    std::shared_ptr<RowBatch> batch = readBatch(s, limit);
    db.keepRead(sql, binds, writes, batch);
    return takeRows(std::move(batch), limit, true);
}

bool Table::fetchById(qint64 id, bool inView)
{
    dropAhead();
    if (id == 0)
        return false;
    QString sql
        = QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(m_selectList, m_quotedTable);
    QVariantList binds {id};
    if (inView) {
        sql += QStringLiteral(" AND (%1)").arg(viewWhere());
        binds << viewBinds();
    }
    Database::Statement s = database().prepare(sql);
    for (int i = 0; i < binds.size(); ++i)
        s.bind(i + 1, binds[i]);
    return readRows(s, 1, inView);
}

bool Table::fetchFirst()
{
    // A detail is read whole when it is small: its master moved and its lines are walked next.
    // So is a table walked before (the open sale, at every sale).
    if (m_master || m_walked)
        return fetchBatch(From::Start, Direction::Forward, FirstBatch);
    return fetch(From::Start, Direction::Forward);
}
bool Table::fetchLast()
{
    return fetch(From::Start, Direction::Backward);
}

bool Table::fetchNext()
{
    return fetchAhead(Direction::Forward);
}

bool Table::fetchPrior()
{
    return fetchAhead(Direction::Backward);
}

bool Table::fetchResync()
{
    return m_curId != 0 && fetch(From::AtOrAfter, Direction::Forward);
}

bool Table::refetchCurrent()
{
    return currentKept() || fetchById(m_curId, true);
}

void Table::keepCurrent(bool inView)
{
    // A view waiting to be made (its master moved, nothing read since) is made now: the record
    // kept is measured against the view it will be read in.
    if (m_viewDirty)
        rebuildView();
    const Database &db = database();
    m_keptTransaction = db.transactionSerial();
    m_keptWrites = writeStamp(db);
    m_keptView = m_viewVersion;
    m_keptInView = inView;
}

bool Table::currentUnchanged() const
{
    const Database &db = database();
    return m_hasRow && m_curId != 0 && m_keptTransaction != 0
        && m_keptTransaction == db.transactionSerial() && m_keptWrites == writeStamp(db);
}

bool Table::currentKept()
{
    return currentUnchanged() && !m_viewDirty && m_keptView == m_viewVersion && keptInView();
}

// A record written by this table is in its view when nothing but a master link narrows the
// view and its link fields hold the master's values.
bool Table::keptInView()
{
    if (m_keptInView)
        return true;
    if (m_rangeOn || (m_filtered && !m_filter.isNull()))
        return false;
    if (!m_master)
        return true;
    if (!m_linkHasRow)
        return false;
    const QVariantList &binds = viewBinds();
    for (int i = 0; i < m_linkValues.size(); ++i) {
        const int c = m_keyColumns[size_t(i)];
        const QVariant v = keyValue(c, rawValue(c));
        if (i >= binds.size() || v.typeId() != binds[i].typeId() || v != binds[i])
            return false;
    }
    return true;
}
bool Table::rereadForEdit()
{
    return currentUnchanged() || fetchById(m_curId, false);
}

bool Table::fetchBookmark(const Bookmark &bookmark)
{
    return fetchById(bookmark.id, true);
}

Bookmark Table::currentBookmark() const
{
    return Bookmark {m_curId, m_curKey};
}

// How each field's value is matched, one letter per field, with the values it binds: the
// text of the conditions follows from the shape alone, so a shape seen before reuses it.
QByteArray Table::conditionShape(const QStringList &fields, const QVariantList &values,
    LocateOptions options, QVariantList &binds) const
{
    QByteArray shape;
    shape.reserve(fields.size());
    for (int i = 0; i < fields.size(); ++i) {
        const FieldDef &def = m_columns[size_t(column(fields[i]))];
        const QVariant v = toStorage(convertTo(def, values[i], name));
        const bool text = def.type == FieldType::String || def.type == FieldType::Memo;
        // A text longer than the field can match no record (cutting it would find another).
        if (def.type == FieldType::String && def.size > 0
            && values[i].toString().size() > def.size) {
            shape += 'z';
        } else if (v.isNull() || (isTextType(def.type) && v.toString().isEmpty())) {
            shape += 'e';
        } else if (text && options.partialKey) {
            const QString s = v.toString();
            shape += 'p';
            binds << qint64(s.size()) << s;
        } else if (text && options.caseInsensitive) {
            shape += 'i';
            binds << v;
        } else {
            shape += 'k';
            binds << v;
        }
    }
    return shape;
}

QString Table::conditionText(
    const QStringList &fields, const QByteArray &shape, LocateOptions options) const
{
    QStringList conds;
    for (int i = 0; i < fields.size(); ++i) {
        const int c = column(fields[i]);
        const FieldDef &def = m_columns[size_t(c)];
        const QString q = Database::quoted(def.name);
        switch (shape[i]) {
        case 'z':
            conds << QStringLiteral("1 = 0");
            break;
        case 'e':
            // A key column never holds NULL, so its index serves an empty value directly.
            if (isTextType(def.type))
                conds << (m_info->notNull[size_t(c)]
                        ? QStringLiteral("%1 = ''").arg(q)
                        : QStringLiteral("IFNULL(%1, '') = ''").arg(q));
            else
                conds << QStringLiteral("%1 IS NULL").arg(q);
            break;
        case 'p':
            conds << (options.caseInsensitive
                    ? QStringLiteral("lower(substr(%1, 1, ?)) = lower(?)").arg(q)
                    : QStringLiteral("substr(%1, 1, ?) = ?").arg(q));
            break;
        case 'i':
            conds << QStringLiteral("lower(%1) = lower(?)").arg(q);
            break;
        default:
            conds << keyExpr(c) + QStringLiteral(" = ?");
        }
    }
    return conds.join(QStringLiteral(" AND "));
}

// A statement text made before for the same key (the view and order it was made under stand
// until either changes), or the one `make` gives.
template<typename Make> const QString &Table::textFor(const QString &key, Make make)
{
    auto found = m_texts.constFind(key);
    if (found != m_texts.constEnd())
        return found.value();
    if (m_texts.size() >= 256)
        m_texts.clear();
    return m_texts.insert(key, make()).value();
}

bool Table::fetchLocate(
    const QStringList &fields, const QVariantList &values, LocateOptions options)
{
    QVariantList binds;
    const QByteArray shape = conditionShape(fields, values, options, binds);
    const QString key = TextKey(u'L', {int(options.partialKey), int(options.caseInsensitive)})
                            .names(fields)
                            .shape(shape)
                            .key();
    const QString cond = textFor(key, [&] { return conditionText(fields, shape, options); });
    return fetch(From::Start, Direction::Forward, cond, binds);
}

QVariant Table::doLookup(
    const QStringList &keyFields, const QVariantList &values, const QString &resultField)
{
    // Inside a transaction no other workstation writes: an answer stands while nothing was
    // written to the table on this handle and the view is the same. In a later transaction
    // it still does when no other handle changed the file in between.
    Database &db = database();
    const quint64 tx = db.transactionSerial();
    const quint64 writes = writeStamp(db);
    viewWhere();
    if (writes == m_answersWrites && m_answersView == m_viewVersion && !m_answers.empty()
        && db.readStillHolds(m_answersTransaction, m_answersVersion))
        m_answersTransaction = tx;
    if (tx == 0 || tx != m_answersTransaction || writes != m_answersWrites
        || m_answersView != m_viewVersion) {
        m_answers.clear();
        m_answersTransaction = tx;
        m_answersWrites = writes;
        m_answersView = m_viewVersion;
        m_answersVersion = 0;
    }
    const auto sameValues = [&values](const QVariantList &known) {
        if (known.size() != values.size())
            return false;
        for (int i = 0; i < known.size(); ++i)
            if (known[i].typeId() != values[i].typeId() || known[i] != values[i]
                || known[i].isNull() != values[i].isNull())
                return false;
        return true;
    };
    for (const Answer &a : m_answers)
        if (a.resultField == resultField && a.keyFields == keyFields && sameValues(a.values))
            return a.result;
    if (tx == 0)
        return readLookup(keyFields, values, {resultField}).constFirst();
    // The other results asked for by these keys come with it, each kept as its own answer.
    QStringList &asked = m_lookupResults[keyFields.join(u';')];
    QStringList results;
    for (const QString &f : std::as_const(asked))
        if (m_info && m_info->fieldIndex(f) >= 0)
            results << f;
    if (!results.contains(resultField))
        results << resultField;
    const QVariantList found = readLookup(keyFields, values, results);
    if (m_answers.empty())
        m_answersVersion = db.fileVersion();
    asked = results;
    QVariant result;
    for (int i = 0; i < results.size(); ++i) {
        if (results[i] == resultField)
            result = found[i];
        if (m_answers.size() >= 64)
            m_answers.erase(m_answers.begin());
        m_answers.push_back({keyFields, values, results[i], found[i]});
    }
    return result;
}

QVariantList Table::readLookup(
    const QStringList &keyFields, const QVariantList &values, const QStringList &resultFields)
{
    std::vector<int> rcs;
    for (const QString &f : resultFields)
        rcs.push_back(column(f));
    QVariantList binds = viewBinds();
    const QByteArray shape = conditionShape(keyFields, values, {}, binds);
    const QString key = TextKey(u'K', {}).names(keyFields).names(resultFields).shape(shape).key();
    const QString &sql = textFor(key, [&] {
        QStringList columns;
        for (int c : rcs)
            columns << Database::quoted(m_columns[size_t(c)].name);
        return QStringLiteral("SELECT %1 FROM %2 WHERE (%3) AND %4 ORDER BY %5 LIMIT 1")
            .arg(columns.join(u", "), m_quotedTable, viewWhere(),
                conditionText(keyFields, shape, {}), m_orderAsc);
    });
    Database::Statement s = database().prepare(sql);
    for (int i = 0; i < binds.size(); ++i)
        s.bind(i + 1, binds[i]);
    QVariantList found;
    const bool hasRow = s.step();
    for (size_t i = 0; i < rcs.size(); ++i)
        found << (hasRow ? fromStorage(m_columns[size_t(rcs[i])].type, s.column(int(i)))
                         : QVariant());
    return found;
}

quint64 Table::contentStamp() const
{
    const quint64 own = DataSet::contentStamp();
    return active() && m_info ? own + writeStamp(database()) : own;
}

int Table::recordCount()
{
    checkActive();
    Database::Statement s = database().prepare(
        QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(m_quotedTable, viewWhere()));
    const QVariantList &binds = viewBinds();
    for (int i = 0; i < binds.size(); ++i)
        s.bind(i + 1, binds[i]);
    s.step();
    return int(s.column(0).toLongLong());
}

// ---- writing ------------------------------------------------------------------------------

QString Table::rowMatch() const
{
    QStringList conds {QStringLiteral("rowid = ?")};
    for (const FieldDef &f : m_columns)
        conds << Database::quoted(f.name) + QStringLiteral(" IS ?");
    return conds.join(QStringLiteral(" AND "));
}

// The text of an insert ('i'), an update of the row as it was ('u') or of the row by its row id
// ('r') of the columns marked '1' in the shape, made once per open table and shape.
const QString &Table::writeSql(const QByteArray &shape)
{
    auto found = m_writeSql.constFind(shape);
    if (found != m_writeSql.constEnd())
        return found.value();
    QStringList cols, values;
    QString drawn;
    if (shape[0] == 'n') {
        // An insert that names the row id it was given beforehand.
        cols << QStringLiteral("rowid");
        values << QStringLiteral("?");
    }
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const FieldDef &f = m_columns[i];
        if (shape[qsizetype(i) + 1] == '1') {
            cols << Database::quoted(f.name);
            values << QStringLiteral("?");
        } else if (shape[qsizetype(i) + 1] == 'd') {
            // An auto-increment value the insert draws itself, and gives back with the row id.
            cols << Database::quoted(f.name);
            values << database().drawnAutoIncSql(m_info->def.name, f.name);
            drawn = QStringLiteral(" RETURNING rowid, ") + Database::quoted(f.name);
        }
    }
    QString sql;
    if (shape[0] == 'u') {
        // Only a record still as it was when the edit began is written.
        sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3")
                  .arg(m_quotedTable, cols.join(QStringLiteral(" = ?, ")), m_rowMatch);
    } else if (shape[0] == 'r') {
        sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                  .arg(m_quotedTable, cols.join(QStringLiteral(" = ?, ")));
    } else if (cols.isEmpty()) {
        sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_quotedTable);
    } else {
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)%4")
                  .arg(m_quotedTable, cols.join(", "), values.join(", "), drawn);
    }
    return m_writeSql.insert(shape, sql).value();
}

void Table::doPost(bool inserting)
{
    Database &db = database();
    const QString table = m_info->def.name;
    // The row as written, when the file keeps every value as given: then it is not read back.
    QVariantList written;
    bool exact = true;
    if (inserting) {
        // Inside a transaction of its caller's on a server, a row written as given is sent
        // without waiting for its answer: it names a row id drawn beforehand, and its failure
        // is told with the next statement that waits, before the commit.
        const bool mayGoAhead = db.onServer() && db.inTransaction();
        const qint64 id = db.atomically([&] {
            QByteArray shape(qsizetype(m_columns.size()) + 1, '0');
            shape[0] = 'i';
            written.clear();
            written.reserve(qsizetype(m_columns.size()));
            int drawnAt = -1; // the auto-increment field the insert draws itself
            for (size_t i = 0; i < m_columns.size(); ++i) {
                const FieldDef &f = m_columns[i];
                QVariant v = toStorage(bufferRef(int(i)));
                if (f.type == FieldType::AutoInc) {
                    if (!v.isNull()) {
                        db.noteAutoInc(table, f.name, v.toLongLong());
                    } else if (const std::optional<qint64> next = drawnAt < 0
                            ? db.nextAutoIncKnown(table, f.name)
                            : db.nextAutoInc(table, f.name)) {
                        v = *next;
                    } else {
                        drawnAt = int(i);
                        shape[qsizetype(i) + 1] = 'd';
                        written << QVariant();
                        continue;
                    }
                }
                if (v.isNull()) {
                    // The column's default (empty key or NULL) applies.
                    exact = exact && m_info->knownDefault[i];
                    written << m_info->defaults[i];
                    continue;
                }
                exact = exact && m_info->storesAsGiven(i, v);
                shape[qsizetype(i) + 1] = '1';
                written << std::move(v);
            }
            // An insert that waits anyway names an id drawn already, if there is one, so the
            // ids drawn for the table stay in the order its rows are added; else it takes the
            // server's own, and lets the drawn ones go.
            const bool ahead = mayGoAhead && exact && drawnAt < 0;
            std::optional<qint64> drawnId;
            if (mayGoAhead)
                drawnId = db.reservedRowid(table, ahead);
            if (mayGoAhead && !drawnId)
                db.letGoReservedRowids(table);
            const qint64 reserved = drawnId.value_or(0);
            if (drawnId)
                shape[0] = 'n';
            // The statement names the columns given, in order.
            Database::Statement s = db.prepare(writeSql(shape));
            int n = 1;
            if (drawnId)
                s.bind(n++, reserved);
            for (qsizetype i = 0; i < written.size(); ++i) {
                if (shape[i + 1] == '1') {
                    s.bind(n++, written[i]);
                } else if (shape[i + 1] == 'd') {
                    s.bind(n++, table.toLower());
                    s.bind(n++, m_columns[size_t(i)].name.toLower());
                }
            }
            if (ahead && drawnId) {
                const Database::EngineWrite own(db);
                s.stepAhead(table, [table](int changed) {
                    if (changed != 1)
                        throw StorageError(QStringLiteral("Error adding a row to %1").arg(table));
                });
                return reserved;
            }
            try {
                const Database::EngineWrite own(db); // its auto-increment values are noted
                if (drawnAt < 0) {
                    s.step();
                    return drawnId ? reserved : db.lastInsertRowid();
                }
                if (!s.step())
                    throw StorageError(QStringLiteral("The new row's number was not given back."));
                written[drawnAt] = s.column(1).toLongLong();
                db.adoptAutoInc(
                    table, m_columns[size_t(drawnAt)].name, written[drawnAt].toLongLong());
                return s.column(0).toLongLong();
            } catch (...) {
                rethrowFor(table);
            }
        });
        if (!exact || !adoptWritten(id, written))
            fetchById(id, false);
        return;
    }

    // Only a record still as it was when the edit began is written. A row read in this
    // transaction of a file, with nothing written to its table since, is: no other workstation
    // can commit to the file while the transaction holds it, so its row id alone finds it.
    const bool asRead = !db.onServer() && currentUnchanged();
    // The rows read ahead of a walk stand while nothing but this update of the current row
    // was written to the table, and the row keeps its place in the order.
    bool keepAhead = asRead && m_ahead && m_aheadPos > 0
        && m_ahead->rowid(m_aheadPos - 1) == m_curId && !m_viewDirty && aheadKept();
    QByteArray shape(qsizetype(m_columns.size()) + 1, '0');
    shape[0] = asRead ? 'r' : 'u';
    QVariantList values;
    std::vector<int> changed;
    const QVariant none;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (storedAsRead(int(i)))
            continue; // unchanged, and no conversion to write again
        QVariant v = toStorage(bufferRef(int(i)));
        const QVariant &was = qsizetype(i) < m_origRaw.size() ? m_origRaw.at(qsizetype(i)) : none;
        if (v == was && v.isNull() == was.isNull())
            continue;
        if (v.isNull() && m_info->notNull[i])
            v = defaultKey(m_columns[i].type);
        exact = exact && m_info->storesAsGiven(i, v);
        changed.push_back(int(i));
        shape[qsizetype(i) + 1] = '1';
        values << v;
    }
    if (values.isEmpty())
        return;
    for (int c : m_keyColumns)
        keepAhead = keepAhead && shape[qsizetype(c) + 1] == '0';
    // In a transaction even when alone: should the answer to its commit be lost, the server
    // is asked whether it was saved, rather than the write being sent again.
    db.atomically([&] {
        Database::Statement s = db.prepare(writeSql(shape));
        int n = 1;
        for (const QVariant &v : std::as_const(values))
            s.bind(n++, v);
        s.bind(n++, m_curId);
        if (!asRead)
            for (const QVariant &v : std::as_const(m_origRaw))
                s.bind(n++, v);
        try {
            s.step();
        } catch (...) {
            rethrowFor(table);
        }
        if (db.changes() == 0) {
            Database::Statement check = db.prepare(
                QStringLiteral("SELECT 1 FROM %1 WHERE rowid = ?").arg(m_quotedTable));
            check.bind(1, m_curId);
            if (!check.step())
                throw Error(table,
                    QStringLiteral("The record was deleted by another user; the "
                                   "change was not saved."));
            throw Error(table,
                QStringLiteral("The record was changed by another user; the change "
                               "was not saved. Cancel, then edit it again."));
        }
    });
    // The row as written: the one the edit began from, which it no longer needs, with the
    // values written over it in place (the record buffer lets go of its share first).
    if (exact && m_origRaw.size() == qsizetype(m_columns.size())) {
        written = std::exchange(m_origRaw, QVariantList());
        m_raw = QVariantList();
        for (size_t k = 0; k < changed.size(); ++k)
            written[changed[k]] = values[qsizetype(k)];
        if (adoptWritten(m_curId, written, keepAhead))
            return;
    }
    fetchById(m_curId, false);
}

// Makes the row just written current without reading it back: its values are the ones given.
// The rows read ahead are dropped unless the write leaves them standing.
bool Table::adoptWritten(qint64 id, const QVariantList &raw, bool keepAhead)
{
    if (keepAhead && raw.size() == int(m_columns.size()))
        m_aheadWrites = writeStamp(database());
    else
        dropAhead();
    if (raw.size() != int(m_columns.size()))
        return false;
    m_curId = id;
    m_curKey.clear();
    for (int c : m_keyColumns)
        m_curKey << keyValue(c, raw[c]);
    loadRow(raw);
    keepCurrent(false);
    return true;
}

void Table::doDelete()
{
    Database &db = database();
    Database::Statement s
        = db.prepare(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(m_quotedTable));
    s.bind(1, m_curId);
    s.step();
}

void Table::emptyTable()
{
    const bool wasActive = active();
    if (wasActive)
        checkBrowseMode();
    if (!connection())
        throw Error(displayName(), QStringLiteral("No connection."));
    connection()->open();
    Database &db = connection()->database();
    const QString canonical = db.tableInfo(m_tableName)->def.name;
    db.atomically([&] {
        db.exec(QStringLiteral("DELETE FROM %1").arg(db.qualified(canonical)));
        db.resetAutoInc(canonical);
        db.noteTableWrite(canonical);
    });
    // Nothing else writes to it before the commit: the transaction holds the writers' lock.
    if (db.inTransaction()) {
        m_emptiedTransaction = db.transactionSerial();
        m_emptiedWrites = db.writeStamp(m_writeKey);
    }
    if (wasActive)
        first();
}

void Table::reindex()
{
    if (!connection())
        throw Error(displayName(), QStringLiteral("No connection."));
    connection()->open();
    Database &db = connection()->database();
    const QString canonical = db.tableInfo(m_tableName)->def.name;
    db.exec(QStringLiteral("REINDEX %1").arg(db.qualified(canonical)));
    if (active())
        refresh();
}

} // namespace db
