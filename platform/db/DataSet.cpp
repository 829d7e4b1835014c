// The cursor and record buffer shared by tables and queries: states, events, calculated and
// lookup fields, and the notifications that controls and detail data sets follow.
//
// Invariants: a before-event that throws leaves state, position and buffer untouched, and runs
// before any implicit post of a pending record; a post refused leaves the data set in edit
// with what was typed, but one of its own that storage failed leaves nothing pending (the
// record is the stored one); every read of a record is followed by the lookups and then
// onCalcFields, before afterScroll runs.
#include "platform/db/DataSet.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/NoReconnect.h"

#include <QDate>
#include <QScopeGuard>
#include <QVarLengthArray>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace db {

DataSet::DataSet(Connection *connection)
    : m_connection(connection)
{ }

DataSet::~DataSet()
{
    if (m_database)
        m_database->detach(this);
    for (DataSource *s : m_sources)
        s->m_dataSet = nullptr;
}

void DataSet::setConnection(Connection *connection)
{
    if (active())
        throw Error(displayName(),
            QStringLiteral("Cannot change the connection of an open "
                           "data set."));
    m_connection = connection;
}

QString DataSet::displayName() const
{
    return name;
}

Database &DataSet::database() const
{
    if (!m_database)
        throw Error(displayName(), QStringLiteral("The data set is not open."));
    return *m_database;
}

QStringList DataSet::splitFields(const QString &fields)
{
    QStringList list;
    for (const QString &f : fields.split(';', Qt::SkipEmptyParts))
        list << f.trimmed();
    return list;
}

QStringList DataSet::lookupKeyNames(const QString &keyFields)
{
    if (keyFields != m_keyText || m_keyNames.isEmpty()) {
        m_keyNames = splitFields(keyFields);
        m_keyText = keyFields;
    }
    return m_keyNames;
}

// ---- fields -------------------------------------------------------------------------------

Field *DataSet::addField(const QString &fieldName)
{
    if (active())
        throw Error(displayName(), QStringLiteral("Fields are declared before opening."));
    m_declared.push_back(std::unique_ptr<Field>(
        new Field(this, FieldDef {fieldName, FieldType::String, 0}, Field::Kind::Data, -1)));
    return declared(m_declared.back().get());
}

void DataSet::newFieldsStamp()
{
    // One count for every data set: a stamp never repeats, even for a data set made again at
    // the address of one gone.
    static std::atomic<quint64> stamps {0};
    m_fieldsStamp = ++stamps;
    forgetNameAnswers();
}

// A declared field is reachable by name at once, so events can be bound before opening.
Field *DataSet::declared(Field *field)
{
    newFieldsStamp();
    m_fields.push_back(field);
    m_byName.insert(field->fieldName().toLower(), field);
    return field;
}

Field *DataSet::addCalcField(const QString &fieldName, FieldType type, int size)
{
    if (active())
        throw Error(displayName(), QStringLiteral("Fields are declared before opening."));
    m_declared.push_back(std::unique_ptr<Field>(
        new Field(this, FieldDef {fieldName, type, size}, Field::Kind::Calculated, -1)));
    return declared(m_declared.back().get());
}

Field *DataSet::addLookupField(const QString &fieldName, FieldType type, int size,
    const QString &keyFields, DataSet *lookupDataSet, const QString &lookupKeyFields,
    const QString &resultField)
{
    Field *f = addCalcField(fieldName, type, size);
    f->m_kind = Field::Kind::Lookup;
    f->keyFields = keyFields;
    f->lookupDataSet = lookupDataSet;
    f->lookupKeyFields = lookupKeyFields;
    f->lookupResultField = resultField;
    return f;
}

Field *DataSet::findField(QStringView fieldName) const
{
    // A name asked for again, spelled the same, is answered from the answers remembered per
    // spelling: a hash of its length and of its first, middle and last four letters picks the
    // place (the postings' names differ in a letter or two, and twelve letters cover most of
    // them whole), the next few places take what collides there.
    const size_t n = size_t(fieldName.size());
    const auto letters = [&fieldName, n](size_t at) {
        quint64 word = 0;
        if (at < n)
            std::memcpy(&word, fieldName.data() + at, std::min<size_t>(n - at, 4) * sizeof(QChar));
        return word;
    };
    const size_t middle = n > 8 ? (n - 4) / 2 : std::min<size_t>(n, 4);
    quint64 mix = (letters(0) * 0x9E3779B97F4A7C15ull) ^ (letters(middle) * 0xC2B2AE3D27D4EB4Full)
        ^ (letters(n > 4 ? n - 4 : n) * 0x165667B19E3779F9ull) ^ n;
    mix ^= mix >> 29;
    constexpr size_t Places = std::extent_v<decltype(m_nameAnswers)>;
    constexpr size_t Probes = 4;
    const size_t first = size_t(mix ^ (mix >> 32)) % Places;
    NameAnswer *free = nullptr;
    for (size_t i = 0; i < Probes; ++i) {
        NameAnswer &known = m_nameAnswers[(first + i) % Places];
        if (!known.field) {
            if (!free)
                free = &known;
        } else if (known.name.size() == fieldName.size()
            && std::memcmp(known.name.constData(), fieldName.data(),
                   size_t(fieldName.size()) * sizeof(QChar))
                == 0) {
            return known.field;
        }
    }
    Field *found = lookUpField(fieldName);
    if (found) {
        NameAnswer &place = free ? *free : m_nameAnswers[first];
        place.name = fieldName.toString();
        place.field = found;
    }
    return found;
}

void DataSet::forgetNameAnswers()
{
    for (NameAnswer &a : m_nameAnswers)
        a.field = nullptr;
}

Field *DataSet::lookUpField(QStringView fieldName) const
{
    // Postings ask for fields by name all the time: a plain ASCII name is lowered on the stack
    // and looked up without making a string.
    char16_t lower[64];
    const qsizetype n = fieldName.size();
    if (n <= qsizetype(std::size(lower))) {
        bool ascii = true;
        for (qsizetype i = 0; i < n && ascii; ++i) {
            const char16_t c = fieldName[i].unicode();
            ascii = c < 0x80;
            lower[i] = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
        }
        if (ascii)
            return m_byName.value(QString::fromRawData(reinterpret_cast<const QChar *>(lower), n));
    }
    return m_byName.value(fieldName.toString().toLower());
}

Field *DataSet::fieldByName(QStringView fieldName) const
{
    if (Field *f = findField(fieldName))
        return f;
    throw Error(displayName(), QStringLiteral("Field not found: %1").arg(fieldName));
}

QStringList DataSet::fieldNames() const
{
    QStringList names;
    for (Field *f : m_fields)
        names << f->fieldName();
    return names;
}

// Binds declared fields to the columns just read, or makes one field per column.
void DataSet::bindFields()
{
    newFieldsStamp();
    m_dynamic.clear();
    m_fields.clear();
    m_byName.clear();
    auto columnOf = [&](const QString &n) {
        for (size_t i = 0; i < m_columns.size(); ++i)
            if (m_columns[i].name.compare(n, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    };
    const bool declaresData = std::any_of(m_declared.begin(), m_declared.end(),
        [](auto &f) { return f->kind() == Field::Kind::Data; });
    if (!declaresData) {
        for (size_t i = 0; i < m_columns.size(); ++i) {
            m_dynamic.push_back(
                std::unique_ptr<Field>(new Field(this, m_columns[i], Field::Kind::Data, int(i))));
            m_fields.push_back(m_dynamic.back().get());
        }
    }
    int next = int(m_columns.size());
    for (auto &f : m_declared) {
        if (f->kind() == Field::Kind::Data) {
            const int col = columnOf(f->m_def.name);
            if (col < 0)
                throw Error(
                    displayName(), QStringLiteral("Field not found: %1").arg(f->m_def.name));
            f->m_def = m_columns[size_t(col)];
            f->m_slot = col;
        } else {
            f->m_slot = next++;
        }
        m_fields.push_back(f.get());
    }
    for (Field *f : m_fields) {
        // The first of two fields of one name wins; later ones answer to name_1, name_2, ...
        QString key = f->fieldName().toLower();
        if (m_byName.contains(key)) {
            int n = 1;
            while (m_byName.contains(key + '_' + QString::number(n)))
                ++n;
            key += '_' + QString::number(n);
        }
        m_byName.insert(key, f);
    }
    m_calcSlots.clear();
    m_lookups.clear();
    for (auto &f : m_declared) {
        f->m_keyFieldPtrs.clear();
        f->m_keyFieldsBound.clear();
        f->m_lookupValid = false;
        if (f->kind() == Field::Kind::Calculated)
            m_calcSlots.push_back(f->m_slot);
        if (f->kind() == Field::Kind::Lookup) {
            m_lookups.push_back(f.get());
            for (const QString &k : splitFields(f->keyFields))
                f->m_keyFieldPtrs.push_back(findField(k));
            f->m_keyFieldsBound = f->keyFields;
        }
    }
    m_buffer = QVariantList(next);
    m_pending.assign(m_columns.size(), 0);
}

// ---- open and close -----------------------------------------------------------------------

void DataSet::open()
{
    if (active())
        return;
    fire(beforeOpen);
    if (!m_connection)
        throw Error(displayName(), QStringLiteral("No connection."));
    if (!m_connection->connected())
        m_connection->open();
    m_database = m_connection->databasePtr();
    doOpen();
    contentChanged();
    try {
        bindFields();
        m_state = DataSetState::Browse;
        m_database->attach(this);
        m_bof = true;
        m_eof = !fetchFirst();
        if (m_eof)
            clearRow();
        calculateFields();
    } catch (...) {
        m_state = DataSetState::Inactive;
        m_database->detach(this);
        doClose();
        throw;
    }
    notify(DataSource::Event::ActiveChanged);
    fire(afterOpen);
}

void DataSet::close()
{
    if (!active())
        return;
    fire(beforeClose);
    m_state = DataSetState::Inactive;
    m_modified = false;
    m_firstPending = false;
    contentChanged();
    doClose();
    if (m_database)
        m_database->detach(this);
    m_database.reset();
    m_hasRow = false;
    m_eof = m_bof = true;
    for (QVariant &v : m_buffer)
        v = QVariant();
    std::fill(m_pending.begin(), m_pending.end(), 0);
    // A follower that fails (a detail reading an unreadable file) does not leave this one half
    // closed: the close completes, then the failure goes to the caller.
    std::exception_ptr failure;
    try {
        notify(DataSource::Event::ActiveChanged);
    } catch (...) {
        failure = std::current_exception();
    }
    newFieldsStamp();
    m_dynamic.clear();
    m_fields.clear();
    m_byName.clear();
    for (auto &f : m_declared) {
        m_fields.push_back(f.get());
        m_byName.insert(f->fieldName().toLower(), f.get());
    }
    if (failure)
        std::rethrow_exception(failure);
    fire(afterClose);
}

void DataSet::checkActive() const
{
    if (!active())
        throw Error(displayName(),
            QStringLiteral("Cannot perform this operation on a closed "
                           "dataset"));
}

// ---- buffer -------------------------------------------------------------------------------

void DataSet::loadRow(const QVariantList &raw)
{
    m_rawBatch.reset();
    m_raw = raw;
    m_hasRow = true;
    m_pending.assign(m_columns.size(), 1);
}

void DataSet::loadRow(const std::shared_ptr<const RowBatch> &batch, int row)
{
    if (m_rawBatch != batch)
        m_rawBatch = batch;
    m_rawRow = row;
    m_hasRow = true;
    m_pending.assign(m_columns.size(), 1);
}

const QVariantList &DataSet::rawRow() const
{
    if (m_rawBatch) {
        m_raw = m_rawBatch->row(m_rawRow);
        m_rawBatch.reset();
    }
    return m_raw;
}

void DataSet::clearRow()
{
    m_rawBatch.reset();
    m_hasRow = false;
    // Every row inserted starts here: a record of the table's own, shared with nothing, is
    // emptied in place, and only the values it holds are let go.
    const auto empty = [](QVariant &v) {
        if (v.isValid())
            v = QVariant();
    };
    if (m_raw.size() == qsizetype(m_columns.size()) && m_raw.isDetached())
        std::for_each(m_raw.begin(), m_raw.end(), empty);
    else
        m_raw = QVariantList(int(m_columns.size()));
    std::for_each(m_buffer.begin(), m_buffer.end(), empty);
    std::fill(m_pending.begin(), m_pending.end(), 0);
}

// The record changed (read, re-read, begun or dropped): lookups are found again when read,
// then the calculated fields are computed.
void DataSet::calculateFields()
{
    for (Field *f : m_lookups)
        f->m_lookupValid = false;
    computeCalcFields();
}

void DataSet::computeCalcFields()
{
    if (!active() || m_calculating)
        return;
    if (m_calcWhenRead) {
        m_calcDue = true;
        return;
    }
    m_calcDue = false;
    // Every field set of a row comes here: a data set with nothing to compute stops at once.
    if (m_calcSlots.empty() && !onCalcFields)
        return;
    m_calculating = true;
    try {
        for (const int slot : m_calcSlots)
            m_buffer[slot] = QVariant();
        if (onCalcFields && (m_hasRow || m_state == DataSetState::Insert))
            onCalcFields(*this);
    } catch (...) {
        m_calculating = false;
        throw;
    }
    m_calculating = false;
}

void DataSet::settleCalcFields()
{
    if (!m_calcDue)
        return;
    const bool whenRead = std::exchange(m_calcWhenRead, false);
    const auto restore = qScopeGuard([&] { m_calcWhenRead = whenRead; });
    computeCalcFields();
}

// A lookup's value is kept with the key values and the looked-up data set's content stamp it
// was found with; it is found again only when one of them moved or the record was read again.
QVariantList DataSet::lookupKeys(const Field &f) const
{
    QVariantList keys;
    // The key fields found at open serve while the definition is the one they were found for.
    const auto &bound = f.m_keyFieldPtrs;
    if (!bound.empty() && f.keyFields == f.m_keyFieldsBound
        && std::find(bound.begin(), bound.end(), nullptr) == bound.end()) {
        keys.reserve(qsizetype(bound.size()));
        for (const Field *k : bound)
            keys << k->value();
        return keys;
    }
    // Key names changed since open are found again by name.
    const bool sameKeys = f.keyFields == f.m_keyFieldsBound;
    const QStringList names = splitFields(f.keyFields);
    keys.reserve(names.size());
    for (int i = 0; i < names.size(); ++i) {
        Field *k = sameKeys && i < int(bound.size()) ? bound[size_t(i)] : nullptr;
        keys << (k ? k->value() : fieldByName(names[i])->value());
    }
    return keys;
}

QVariant DataSet::lookupValue(const Field &f) const
{
    if (f.m_lookupBusy) // a lookup keyed on itself finds nothing
        return {};
    f.m_lookupBusy = true;
    try {
        const bool current = m_hasRow || m_state == DataSetState::Insert;
        DataSet *target = f.lookupDataSet;
        const bool reachable = current && target && target->active();
        const QVariantList keys = reachable ? lookupKeys(f) : QVariantList();
        const quint64 stamp = reachable ? target->contentStamp() : 0;
        if (!(f.m_lookupValid && f.m_lookupKeys == keys && f.m_lookupStamp == stamp)) {
            QVariant v;
            const bool anyKey = std::any_of(keys.begin(), keys.end(),
                [](const QVariant &k) { return !(k.isNull() || k.toString().isEmpty()); });
            if (anyKey)
                v = target->lookup(f.lookupKeyFields, keys, f.lookupResultField);
            m_buffer[f.m_slot] = v.isNull() ? QVariant() : f.convert(v);
            f.m_lookupKeys = keys;
            f.m_lookupStamp = stamp;
            f.m_lookupValid = true;
        }
    } catch (...) {
        f.m_lookupBusy = false;
        throw;
    }
    f.m_lookupBusy = false;
    return m_buffer.value(f.m_slot);
}

// A value assigned to a lookup field stands until its keys or the looked-up data move.
void DataSet::pinLookup(Field &f)
{
    const bool current = m_hasRow || m_state == DataSetState::Insert;
    DataSet *target = f.lookupDataSet;
    const bool reachable = current && target && target->active();
    f.m_lookupKeys = reachable ? lookupKeys(f) : QVariantList();
    f.m_lookupStamp = reachable ? target->contentStamp() : 0;
    f.m_lookupValid = true;
}

void DataSet::fieldAssigned(Field &field, bool changed)
{
    if (m_calculating)
        return;
    if (field.kind() == Field::Kind::Data)
        m_modified = true;
    if (field.onChange)
        field.onChange(field);
    if (field.kind() == Field::Kind::Data && autoCalcFields && changed)
        computeCalcFields();
    notify(DataSource::Event::FieldChanged, &field);
}

void DataSet::notify(DataSource::Event event, Field *field)
{
    // Every field set notifies: a data set with one source or none needs no copy of the list.
    if (m_sources.empty())
        return;
    if (m_sources.size() == 1) {
        m_sources.front()->notify(event, field, m_disableCount > 0);
        return;
    }
    const QVarLengthArray<DataSource *, 8> sources(m_sources.begin(), m_sources.end());
    for (DataSource *s : sources)
        s->notify(event, field, m_disableCount > 0);
}

bool DataSet::mayDeferFirst() const
{
    return m_state == DataSetState::Browse && !beforeScroll && !afterScroll
        && std::none_of(m_sources.begin(), m_sources.end(),
            [](const DataSource *s) { return s->hasListeners(); });
}

bool DataSet::shownByControls() const
{
    return std::any_of(
        m_sources.begin(), m_sources.end(), [](const DataSource *s) { return s->hasControls(); });
}

void DataSet::repositioned()
{
    calculateFields();
    notify(DataSource::Event::Scrolled);
}

void DataSet::enableControls()
{
    if (m_disableCount > 0 && --m_disableCount == 0 && active())
        notify(DataSource::Event::Scrolled);
}

void DataSet::fire(const Event &event)
{
    if (event)
        event(*this);
}

// ---- navigation ---------------------------------------------------------------------------

void DataSet::afterMove(bool moved)
{
    if (moved) {
        calculateFields();
        notify(DataSource::Event::Scrolled);
    }
    fire(afterScroll);
}

void DataSet::first()
{
    checkActive();
    // A read from the start still waiting waits on when this one fails.
    const bool pending = std::exchange(m_firstPending, false);
    checkBrowseMode();
    fire(beforeScroll);
    bool found = false;
    try {
        found = fetchFirst();
    } catch (...) {
        m_firstPending = pending;
        throw;
    }
    if (!found)
        clearRow();
    m_bof = true;
    m_eof = !found;
    afterMove(true);
}

void DataSet::last()
{
    checkActive();
    m_firstPending = false;
    checkBrowseMode();
    fire(beforeScroll);
    const bool found = fetchLast();
    if (!found)
        clearRow();
    m_eof = true;
    m_bof = !found;
    afterMove(true);
}

void DataSet::next()
{
    checkActive();
    settle();
    checkBrowseMode();
    if (m_eof)
        return;
    fire(beforeScroll);
    const bool moved = fetchNext();
    m_bof = false; // a forward move leaves the start, found or not
    if (!moved)
        m_eof = true;
    afterMove(moved);
}

void DataSet::prior()
{
    checkActive();
    settle();
    checkBrowseMode();
    if (m_bof)
        return;
    fire(beforeScroll);
    const bool moved = fetchPrior();
    m_eof = false;
    if (!moved)
        m_bof = true;
    afterMove(moved);
}

int DataSet::moveBy(int distance)
{
    int moved = 0;
    while (distance > 0 && !eof()) {
        next();
        if (!eof())
            ++moved;
        --distance;
    }
    while (distance < 0 && !bof()) {
        prior();
        if (!bof())
            --moved;
        ++distance;
    }
    return moved;
}

bool DataSet::locate(const QString &fields, const QVariantList &values, LocateOptions options)
{
    checkActive();
    // A re-read from the start still waiting is overtaken by the locate, as nothing sees the
    // record in between; only when nothing is found is it read, to leave the cursor where it
    // would have been.
    const bool overtaken = m_firstPending && !beforeScroll && !afterScroll;
    if (!overtaken)
        settle();
    checkBrowseMode();
    const QStringList names = splitFields(fields);
    if (names.size() != values.size())
        throw Error(displayName(), QStringLiteral("Locate needs one value per field."));
    fire(beforeScroll);
    if (!fetchLocate(names, values, options)) {
        settle();
        return false;
    }
    m_firstPending = false;
    m_bof = m_eof = false;
    afterMove(true);
    return true;
}

QVariant DataSet::lookup(
    const QString &keyFields, const QVariantList &values, const QString &resultField)
{
    checkActive();
    const QStringList names = lookupKeyNames(keyFields);
    if (names.size() != values.size())
        throw Error(displayName(), QStringLiteral("Lookup needs one value per field."));
    // A result that is itself a lookup field is found through its own keys.
    const Field *result = findField(resultField);
    if (result && result->kind() == Field::Kind::Lookup && result->lookupDataSet) {
        QVariantList keys;
        for (const QString &k : splitFields(result->keyFields))
            keys << doLookup(names, values, k);
        if (std::all_of(keys.begin(), keys.end(), [](const QVariant &v) { return v.isNull(); }))
            return {};
        return result->lookupDataSet->lookup(
            result->lookupKeyFields, keys, result->lookupResultField);
    }
    return doLookup(names, values, resultField);
}

Bookmark DataSet::bookmark() const
{
    if (!active())
        return {};
    settle();
    if (!m_hasRow)
        return {};
    return currentBookmark();
}

void DataSet::gotoBookmark(const Bookmark &bookmark)
{
    checkActive();
    settle();
    checkBrowseMode();
    fire(beforeScroll);
    if (!bookmark.isValid() || !fetchBookmark(bookmark))
        throw Error(displayName(), QStringLiteral("Record not found"));
    m_bof = m_eof = false;
    afterMove(true);
}

void DataSet::setFilter(const Filter &filter)
{
    // A pending record is settled first: refused, the filter stays as it was.
    if (active() && m_filtered)
        checkBrowseMode();
    m_filter = filter;
    if (active() && m_filtered) {
        viewChanged();
        contentChanged();
        first();
    }
}

void DataSet::setFiltered(bool on)
{
    if (m_filtered == on)
        return;
    if (active())
        checkBrowseMode();
    m_filtered = on;
    if (active()) {
        viewChanged();
        contentChanged();
        first();
    }
}

void DataSet::refresh()
{
    checkActive();
    settle();
    checkBrowseMode();
    doRefresh();
    contentChanged();
    if (!refetchCurrent()) {
        const bool found = m_hasRow && (fetchResync() || fetchLast());
        if (!found && !fetchFirst())
            clearRow();
        m_bof = !m_hasRow;
        m_eof = !m_hasRow;
    } else {
        m_bof = m_eof = false;
    }
    calculateFields();
    notify(DataSource::Event::Scrolled);
    fire(afterRefresh);
}

void DataSet::resetAfterRollback()
{
    if (!active())
        return;
    m_state = DataSetState::Browse;
    m_modified = false;
    contentChanged();
    if (m_firstPending)
        return; // its next use reads from the start
    try {
        if (!(m_hasRow && refetchCurrent())) {
            if (!(m_hasRow && (fetchResync() || fetchLast())) && !fetchFirst())
                clearRow();
        }
        m_bof = m_eof = !m_hasRow;
    } catch (const Error &) {
        // Out of reach now (the server gone with the transaction): what was read in it is
        // not what is stored, so the next use reads from the start. The work's own failure is
        // the one its caller tells.
        // Its controls are told when it is read.
        clearRow();
        m_firstPending = true;
        m_bof = m_eof = false;
        return;
    }
    calculateFields();
    notify(DataSource::Event::StateChanged);
    notify(DataSource::Event::Scrolled);
}

// ---- editing ------------------------------------------------------------------------------

void DataSet::checkBrowseMode()
{
    checkActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) {
        if (!m_modified) {
            cancel();
            return;
        }
        fire(beforeImplicitPost);
        post(); // nothing when the event posted or cancelled the record itself
    }
}

void DataSet::insert()
{
    checkActive();
    if (!canModify())
        throw Error(displayName(), QStringLiteral("Cannot modify a read-only dataset"));
    // The guard sees a pending record before anything posts it.
    fire(beforeInsert);
    checkBrowseMode();
    // A re-read from the start still waiting is not needed: the record inserted becomes
    // current when posted, and a cancel reads from the start as the re-read would have.
    const bool reread = m_firstPending;
    m_firstPending = false;
    const Bookmark saved = reread ? Bookmark() : bookmark();
    // The record as read, given back should the new one be refused; a row read with others
    // stays in their batch.
    const std::shared_ptr<const RowBatch> savedBatch = reread ? nullptr : m_rawBatch;
    const int savedRow = m_rawRow;
    const QVariantList savedRaw = reread || savedBatch ? QVariantList() : m_raw;
    const bool savedHasRow = !reread && m_hasRow;
    clearRow();
    m_state = DataSetState::Insert;
    m_beforeInsert = saved;
    m_insertReread = reread;
    m_modified = false;
    try {
        initNewRecord();
        fire(onNewRecord);
        calculateFields();
    } catch (...) {
        m_state = DataSetState::Browse;
        m_modified = false;
        if (savedHasRow && savedBatch)
            loadRow(savedBatch, savedRow);
        else if (savedHasRow)
            loadRow(savedRaw);
        m_firstPending = reread;
        calculateFields();
        throw;
    }
    notify(DataSource::Event::StateChanged);
    notify(DataSource::Event::Scrolled);
    fire(afterInsert);
}

void DataSet::appendRecord(const QVariantList &values)
{
    append();
    for (int i = 0; i < values.size() && i < int(m_fields.size()); ++i)
        if (!m_fields[size_t(i)]->isCalculated())
            m_fields[size_t(i)]->setValue(values[i]);
    post();
}

namespace {

// A valid date written as "yyyy-MM-dd", as a date field writes it.
bool isIsoDate(const QString &s)
{
    if (s.size() != 10 || s[4] != '-' || s[7] != '-')
        return false;
    int parts[3] = {0, 0, 0};
    const int from[3] = {0, 5, 8}, to[3] = {4, 7, 10};
    for (int p = 0; p < 3; ++p)
        for (int i = from[p]; i < to[p]; ++i) {
            if (s[i] < '0' || s[i] > '9')
                return false;
            parts[p] = parts[p] * 10 + (s[i].unicode() - '0');
        }
    return parts[0] > 0 && QDate::isValid(parts[0], parts[1], parts[2]);
}

} // namespace

bool DataSet::storedAsRead(int slot) const
{
    if (size_t(slot) >= m_pending.size() || !m_pending[size_t(slot)])
        return false;
    // A record read whole is asked in place: a post asks it of every column.
    const bool inPlace = !m_rawBatch && slot < m_raw.size();
    const QVariant fromBatch = inPlace ? QVariant() : rawValue(slot);
    const QVariant &raw = inPlace ? m_raw.at(slot) : fromBatch;
    if (!raw.isValid())
        return true; // nothing stored, nothing written
    switch (m_columns[size_t(slot)].type) {
    case FieldType::String:
    case FieldType::Memo:
        return raw.typeId() == QMetaType::QString;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        return raw.typeId() == QMetaType::LongLong;
    case FieldType::Double:
        return raw.typeId() == QMetaType::Double && !std::isnan(raw.toDouble());
    case FieldType::Date:
        return raw.typeId() == QMetaType::QString && isIsoDate(raw.toString());
    case FieldType::Boolean:
        return raw.typeId() == QMetaType::LongLong
            && (raw.toLongLong() == 0 || raw.toLongLong() == 1);
    default:
        return false;
    }
}

void DataSet::edit()
{
    checkActive();
    settle();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    if (!m_hasRow) {
        insert();
        return;
    }
    if (!canModify())
        throw Error(displayName(), QStringLiteral("Cannot modify a read-only dataset"));
    fire(beforeEdit);
    // Re-read the record so the edit starts from what other workstations posted.
    if (!rereadForEdit())
        throw Error(displayName(), QStringLiteral("The record was deleted by another user."));
    m_origRaw = rawRow();
    m_state = DataSetState::Edit;
    m_modified = false;
    calculateFields();
    notify(DataSource::Event::StateChanged);
    fire(afterEdit);
}

void DataSet::post()
{
    checkActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    fire(beforePost);
    const bool inserting = m_state == DataSetState::Insert;
    const bool ownWrite = !database().inTransaction();
    // A write of its own that storage failed (the server gone, the disk full, its commit's
    // answer lost) leaves nothing pending, or the next post would write it unasked: the record
    // is the one stored. `known`: nothing of the write was saved, so an edit's record is the
    // one it began from; otherwise, and when the record cannot be read now, the data set reads
    // from the start at its next use. A write in a transaction is undone by the rollback, which
    // resets the data sets.
    const auto dropUnwritten = [this, inserting](bool known) {
        m_state = DataSetState::Browse;
        m_modified = false;
        try {
            const NoReconnect held; // the failure is told once, by the caller
            if (!known || (inserting && m_insertReread))
                throw Error(displayName(), QStringLiteral("Read again at the next use."));
            if (inserting)
                restorePosition(m_beforeInsert);
            else
                loadRow(m_origRaw);
        } catch (const Error &) {
            clearRow();
            m_firstPending = true;
            m_bof = m_eof = false;
        }
        contentChanged();
        try {
            const NoReconnect held;
            calculateFields();
            notify(DataSource::Event::StateChanged);
            notify(DataSource::Event::Scrolled);
        } catch (const Error &) {
            // What follows the data set reads again at the next action.
        }
    };
    try {
        doPost(inserting);
    } catch (const CommitUnknown &) {
        if (ownWrite)
            dropUnwritten(false);
        throw;
    } catch (const StorageError &) {
        if (ownWrite)
            dropUnwritten(true);
        throw;
    }
    contentChanged();
    m_state = DataSetState::Browse;
    m_modified = false;
    m_bof = m_eof = false;
    calculateFields();
    notify(DataSource::Event::StateChanged);
    notify(DataSource::Event::Scrolled);
    fire(afterPost);
}

void DataSet::cancel()
{
    checkActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    fire(beforeCancel);
    const bool inserting = m_state == DataSetState::Insert;
    m_state = DataSetState::Browse;
    m_modified = false;
    if (inserting && m_insertReread) {
        // The re-read it overtook waits again, for the next use.
        clearRow();
        m_firstPending = true;
    } else if (inserting) {
        restorePosition(m_beforeInsert);
    } else {
        loadRow(m_origRaw);
    }
    calculateFields();
    notify(DataSource::Event::StateChanged);
    notify(DataSource::Event::Scrolled);
    fire(afterCancel);
}

void DataSet::restorePosition(const Bookmark &bookmark)
{
    bool found = bookmark.isValid() && fetchBookmark(bookmark);
    if (!found)
        found = fetchFirst();
    if (!found)
        clearRow();
    m_bof = m_eof = !found;
}

void DataSet::remove()
{
    checkActive();
    settle();
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (!m_hasRow)
        throw Error(displayName(),
            QStringLiteral("Cannot perform this operation on an empty "
                           "dataset"));
    if (!canModify())
        throw Error(displayName(), QStringLiteral("Cannot modify a read-only dataset"));
    fire(beforeDelete);
    fire(beforeScroll);
    if (m_state == DataSetState::Edit) {
        m_state = DataSetState::Browse;
        loadRow(m_origRaw);
    }
    doDelete();
    contentChanged();
    m_state = DataSetState::Browse;
    m_modified = false;
    if (!fetchResync() && !fetchLast())
        clearRow();
    m_bof = m_eof = !m_hasRow;
    calculateFields();
    notify(DataSource::Event::StateChanged);
    notify(DataSource::Event::Scrolled);
    fire(afterDelete);
    fire(afterScroll);
}

} // namespace db
