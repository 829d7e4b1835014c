#pragma once

#include "platform/db/DataSource.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Filter.h"
#include "platform/db/RowBatch.h"

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace db {

class Connection;
class Database;

enum class DataSetState { Inactive, Browse, Edit, Insert };

// Where a record stands: its identity and its key in the order it was read in.
struct Bookmark
{
    qint64 id = 0;
    QVariantList key;
    bool isValid() const { return id != 0; }
};

struct LocateOptions
{
    bool partialKey = false; // text values match the beginning of the field
    bool caseInsensitive = false; // text values match whatever their case
};

// A cursor over records with one record buffer: the base of Table and Query. It keeps the
// rules every window relies on: moves first post a pending edit, after beforeImplicitPost had
// its say; an insert runs beforeInsert before it posts a pending edit; a refused before-event
// (SilentAbort) leaves everything as it was; a failed post keeps the typed values in edit;
// after each read the lookup fields, then the calculated fields, are computed.
class DataSet
{
public:
    explicit DataSet(Connection *connection = nullptr);
    virtual ~DataSet();
    DataSet(const DataSet &) = delete;
    DataSet &operator=(const DataSet &) = delete;

    QString name; // the component's name, for messages

    Connection *connection() const { return m_connection; }
    void setConnection(Connection *connection);

    // Declared fields. A data set that declares no data fields shows every column.
    Field *addField(const QString &name);
    Field *addCalcField(const QString &name, FieldType type, int size = 0);
    Field *addLookupField(const QString &name, FieldType type, int size, const QString &keyFields,
        DataSet *lookupDataSet, const QString &lookupKeyFields, const QString &resultField);
    Field *fieldByName(QStringView name) const; // throws "Field not found"
    Field *findField(QStringView name) const; // nullptr when none
    const std::vector<Field *> &fields() const { return m_fields; }
    QStringList fieldNames() const;
    // Changes whenever the set of fields reachable by name may have changed (fields declared,
    // made at open, dropped at close), never to a value another data set had: a field found
    // by name stays the one to use while the stamp holds.
    quint64 fieldsStamp() const { return m_fieldsStamp; }

    void open();
    void close();
    bool active() const { return m_state != DataSetState::Inactive; }
    void setActive(bool on) { on ? open() : close(); }
    DataSetState state() const { return m_state; }
    bool modified() const { return m_modified; }

    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance);
    bool eof() const
    {
        settle();
        return m_eof;
    }
    bool bof() const
    {
        settle();
        return m_bof;
    }
    bool isEmpty() const { return eof() && m_bof; }
    // A current record exists: one read from the file, or one being inserted.
    bool hasRecord() const
    {
        settle();
        return m_hasRow || m_state == DataSetState::Insert;
    }
    virtual int recordCount() = 0;

    void insert();
    void append() { insert(); }
    void appendRecord(const QVariantList &values);
    void edit();
    void post();
    void cancel();
    void remove();
    void refresh();
    // Controls show the data set (through any of its data sources).
    bool shownByControls() const;
    // Posts a pending edit when something was typed (beforeImplicitPost first), else cancels
    // it.
    void checkBrowseMode();

    bool locate(const QString &fields, const QVariantList &values, LocateOptions options = {});
    // The value of resultField in the first record whose fields match; the cursor stays put.
    QVariant lookup(
        const QString &keyFields, const QVariantList &values, const QString &resultField);

    void setFilter(const Filter &filter);
    const Filter &filter() const { return m_filter; }
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }

    Bookmark bookmark() const;
    void gotoBookmark(const Bookmark &bookmark);

    void disableControls() { ++m_disableCount; }
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }
    bool autoCalcFields = true;
    // The calculated fields are computed when one of them is first read after the record
    // changed, instead of at every change: for a batch that walks and writes rows without
    // reading them. Switched off, fields still due are computed when first read all the same.
    void setCalcFieldsWhenRead(bool on) { m_calcWhenRead = on; }
    bool calcFieldsWhenRead() const { return m_calcWhenRead; }

    using Event = std::function<void(DataSet &)>;
    Event beforeOpen, afterOpen, beforeClose, afterClose;
    Event onNewRecord, beforeInsert, afterInsert, beforeEdit, afterEdit;
    Event beforePost, afterPost, beforeCancel, afterCancel, beforeDelete, afterDelete;
    Event beforeScroll, afterScroll, onCalcFields, afterRefresh;
    // Runs before a pending, changed record is posted because the data set is moved, refreshed,
    // re-ordered or re-filtered: it may post the record its own way (or cancel it), or throw to
    // keep it pending and leave the data set where it is. What it leaves pending is posted.
    Event beforeImplicitPost;

    // After the database rolled back: edits are dropped and the cursor re-reads its record.
    void resetAfterRollback();

    // A pass over the rows is over, finished or given up (a report laid out or abandoned): a
    // data set that reads its rows as it moves lets go of the statement it holds open, and the
    // file's read lock with it; its next move reads again.
    virtual void endPass() { }

    // Moves whenever what the data set shows may have changed (its own writes, a new filter or
    // range, a refresh, writes to its table elsewhere): lookups into it compare it.
    virtual quint64 contentStamp() const { return m_contentVersion; }

protected:
    // What a subclass provides. Each fetch loads the record it finds through loadRow() and
    // returns true, or leaves the buffer as it was and returns false.
    virtual void doOpen() = 0; // fills m_columns
    virtual void doClose() = 0;
    virtual bool fetchFirst() = 0;
    virtual bool fetchLast() = 0;
    virtual bool fetchNext() = 0;
    virtual bool fetchPrior() = 0;
    virtual bool fetchBookmark(const Bookmark &bookmark) = 0;
    virtual bool fetchLocate(
        const QStringList &fields, const QVariantList &values, LocateOptions options)
        = 0;
    virtual bool refetchCurrent() = 0; // the current record again, if still in view
    virtual bool fetchResync() = 0; // the current record's place in order, or the next
    virtual bool rereadForEdit() = 0; // the current record from the file, view or not
    virtual Bookmark currentBookmark() const = 0;
    virtual void doPost(bool inserting) = 0;
    virtual void doDelete() = 0;
    virtual QVariant doLookup(
        const QStringList &keyFields, const QVariantList &values, const QString &resultField)
        = 0;
    virtual void initNewRecord() { } // e.g. a detail's link fields
    virtual bool canModify() const { return true; }
    virtual void viewChanged() { } // filter switched or changed
    virtual void doRefresh() { } // re-reads what the data set holds

    // A re-read from the start that nothing can see yet may wait until the data set is next
    // used (read, moved, written, followed): a master walked by a batch then costs its
    // details no read per move. Only a data set in browse that nothing follows, with no
    // scroll events, may wait; any use first reads as first() would have.
    bool mayDeferFirst() const;
    void deferFirst() { m_firstPending = true; }
    void settle() const
    {
        if (m_firstPending)
            const_cast<DataSet *>(this)->first();
    }

    // Record buffer.
    void loadRow(const QVariantList &raw); // raw values of m_columns, as stored
    // A row of a batch read from the file: its columns are taken from it when first read.
    void loadRow(const std::shared_ptr<const RowBatch> &batch, int row);
    void clearRow();
    // The current record's stored value of a column, and the whole record as read.
    QVariant rawValue(int slot) const
    {
        return m_rawBatch ? m_rawBatch->value(m_rawRow, slot) : m_raw.value(slot);
    }
    const QVariantList &rawRow() const;
    void notify(DataSource::Event event, Field *field = nullptr);
    // The same record was read again in another place (a new order): controls follow.
    void repositioned();
    void checkActive() const;
    void contentChanged() { ++m_contentVersion; }
    // A column is converted from its stored value when it is first read.
    QVariant bufferValue(int slot) const { return bufferRef(slot); }
    // The same, where the buffer holds it: valid until the buffer next changes.
    const QVariant &bufferRef(int slot) const
    {
        if (size_t(slot) < m_pending.size() && m_pending[size_t(slot)]) {
            const FieldType type = m_columns[size_t(slot)].type;
            m_buffer[slot] = m_rawBatch ? m_rawBatch->typedValue(m_rawRow, slot, type)
                                        : fromStorage(type, m_raw.value(slot));
            m_pending[size_t(slot)] = 0;
        }
        static const QVariant none;
        return slot >= 0 && slot < m_buffer.size() ? m_buffer.at(slot) : none;
    }
    // The column was neither read nor set since its row was loaded, and its stored value is
    // one its field gives back as it is (nothing, a text, a whole number, a number, a switch):
    // writing the field's value would write the stored one again.
    bool storedAsRead(int slot) const;
    void setBufferValue(int slot, QVariant v)
    {
        m_buffer[slot] = std::move(v);
        if (size_t(slot) < m_pending.size())
            m_pending[size_t(slot)] = 0;
    }
    QString displayName() const;
    Database &database() const;
    static QStringList splitFields(const QString &fields);
    // The names of a lookup's key text; a lookup asks by the same text again and again.
    QStringList lookupKeyNames(const QString &keyFields);
    QString m_keyText;
    QStringList m_keyNames;

    std::vector<FieldDef> m_columns; // the stored columns of each record
    mutable QVariantList m_raw; // the current record's columns as read, unless in a batch
    mutable std::shared_ptr<const RowBatch> m_rawBatch; // else the batch that holds them
    int m_rawRow = 0;
    QVariantList m_origRaw; // as read when the edit began
    bool m_hasRow = false;
    bool m_filtered = false;
    Filter m_filter;

private:
    friend class Field;
    friend class DataSource;
    void fire(const Event &event);
    void calculateFields();
    void computeCalcFields();
    void settleCalcFields(); // computes them if they wait for a read
    QVariantList lookupKeys(const Field &f) const;
    QVariant lookupValue(const Field &f) const;
    void pinLookup(Field &f);
    void afterMove(bool moved);
    // `changed`: the field's value differs from the one it held.
    void fieldAssigned(Field &field, bool changed);
    void bindFields();
    void newFieldsStamp();
    Field *declared(Field *field);
    void restorePosition(const Bookmark &bookmark);

    Connection *m_connection = nullptr;
    DataSetState m_state = DataSetState::Inactive;
    bool m_eof = true;
    bool m_bof = true;
    bool m_modified = false;
    bool m_calculating = false;
    bool m_calcWhenRead = false;
    bool m_calcDue = false; // the record changed since its calculated fields were computed
    bool m_firstPending = false;
    int m_disableCount = 0;
    quint64 m_contentVersion = 0;
    quint64 m_fieldsStamp = 0;
    mutable QVariantList m_buffer; // typed values: the columns, then calculated and lookup fields
    mutable std::vector<char> m_pending; // per column: not yet converted from m_raw
    std::vector<std::unique_ptr<Field>> m_declared; // declared before open; live as long
    std::vector<std::unique_ptr<Field>> m_dynamic; // made at open when none are declared
    std::vector<Field *> m_fields; // visible fields in order
    // Found once per opening: the buffer slots of the calculated fields, and the lookup fields.
    std::vector<int> m_calcSlots;
    std::vector<Field *> m_lookups;
    QHash<QString, Field *> m_byName; // lower-case name
    // Recent answers of findField by the spelling asked for; dropped whenever m_byName changes.
    struct NameAnswer
    {
        QString name;
        Field *field = nullptr;
    };
    mutable NameAnswer m_nameAnswers[128];
    Field *lookUpField(QStringView name) const;
    void forgetNameAnswers();
    std::vector<DataSource *> m_sources;
    Bookmark m_beforeInsert;
    bool m_insertReread = false; // the insert overtook a waiting re-read from the start
    std::shared_ptr<Database> m_database;
};

// Keeps a data set's controls disabled until the scope is left, whatever way it is left, so
// grids are not repainted row by row while rows are walked or written; adopting takes over a
// disable made earlier. The controls read again when it ends; a read that fails there (inside
// a transaction a storage failure ended) never throws from the destructor (see cleanUp).
class ControlsOff
{
public:
    explicit ControlsOff(DataSet &ds, bool adopt = false)
        : m_ds(ds)
        , m_uncaught(std::uncaught_exceptions())
    {
        if (!adopt)
            m_ds.disableControls();
    }
    ~ControlsOff()
    {
        cleanUp([this] { m_ds.enableControls(); }, m_uncaught);
    }
    ControlsOff(const ControlsOff &) = delete;
    ControlsOff &operator=(const ControlsOff &) = delete;

private:
    DataSet &m_ds;
    int m_uncaught;
};

// Keeps the filter a data set has (and whether it is on) and puts it back when it ends, so that
// a window that shows the rows its own way leaves the next user the view it found. Putting it
// back never throws from the destructor (see cleanUp).
class ViewKept
{
public:
    explicit ViewKept(DataSet &ds)
        : m_ds(ds)
        , m_filter(ds.filter())
        , m_filtered(ds.filtered())
        , m_uncaught(std::uncaught_exceptions())
    { }
    ~ViewKept()
    {
        cleanUp(
            [this] {
                m_ds.setFiltered(false);
                m_ds.setFilter(m_filter);
                m_ds.setFiltered(m_filtered);
            },
            m_uncaught);
    }
    ViewKept(const ViewKept &) = delete;
    ViewKept &operator=(const ViewKept &) = delete;

private:
    DataSet &m_ds;
    Filter m_filter;
    bool m_filtered;
    int m_uncaught;
};

// Computes a data set's calculated fields only when they are read, until the scope is left,
// then puts back the setting it found: for a batch that writes rows without reading them.
class CalcFieldsWhenRead
{
public:
    explicit CalcFieldsWhenRead(DataSet &ds)
        : m_ds(ds)
        , m_was(ds.calcFieldsWhenRead())
    {
        m_ds.setCalcFieldsWhenRead(true);
    }
    ~CalcFieldsWhenRead() { m_ds.setCalcFieldsWhenRead(m_was); }
    CalcFieldsWhenRead(const CalcFieldsWhenRead &) = delete;
    CalcFieldsWhenRead &operator=(const CalcFieldsWhenRead &) = delete;

private:
    DataSet &m_ds;
    bool m_was;
};

} // namespace db
