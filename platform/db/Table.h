#pragma once

#include "platform/db/DataSet.h"
#include "platform/db/Database.h"

namespace db {

struct TableInfo;

// A table component: a cursor over one table in the order of its active index, narrowed by a
// master link, a range and a filter. It walks by key (no copy of the table is held), so a
// record posted elsewhere shows on the next move and memory does not grow with the table.
//
// Invariants: a post writes one record in one statement, or nothing; an edit is refused on
// post when another workstation changed the record since the edit began, and nothing is
// overwritten; a deleted or vanished current record leaves the cursor on the next in order.
class Table : public DataSet
{
public:
    explicit Table(Connection *connection = nullptr, const QString &tableName = {});
    ~Table() override;

    QString tableName() const { return m_tableName; }
    void setTableName(const QString &tableName); // ".ADT" and the like are ignored
    void setExclusive(bool on);
    bool exclusive() const { return m_exclusive; }

    // The order: an index by name, or a list of fields ("LINENO;TRANSTYPE"); none means
    // insertion order.
    void setIndexName(const QString &indexName);
    QString indexName() const { return m_indexName; }
    void setIndexFieldNames(const QString &fields);
    QStringList indexFields() const { return m_keyFields; }

    // A range on the leading fields of the active index, bounds included.
    void setRange(const QVariantList &low, const QVariantList &high);
    void cancelRange();
    bool hasRange() const { return m_rangeOn; }
    // Finds the first record whose leading index fields equal the values.
    bool findKey(const QVariantList &values);

    // Makes this table a detail: it shows the records whose leading index fields equal the
    // master's current record's masterFields, by position.
    void setMasterSource(DataSource *master, const QString &masterFields);
    DataSource *masterSource() const { return m_master; }
    QString masterFields() const { return m_masterFields.join(';'); }

    void emptyTable();
    void reindex();
    int recordCount() override;
    std::shared_ptr<const TableInfo> info() const { return m_info; }
    quint64 contentStamp() const override;

protected:
    void doOpen() override;
    void doClose() override;
    bool fetchFirst() override;
    bool fetchLast() override;
    bool fetchNext() override;
    bool fetchPrior() override;
    bool fetchBookmark(const Bookmark &bookmark) override;
    bool fetchLocate(
        const QStringList &fields, const QVariantList &values, LocateOptions options) override;
    bool refetchCurrent() override;
    bool fetchResync() override;
    bool rereadForEdit() override;
    Bookmark currentBookmark() const override;
    void doPost(bool inserting) override;
    void doDelete() override;
    QVariant doLookup(const QStringList &keyFields, const QVariantList &values,
        const QString &resultField) override;
    void initNewRecord() override;
    void viewChanged() override { m_viewDirty = true; }

private:
    enum class Direction { Forward, Backward };
    enum class From { Start, After, AtOrAfter, Before };
    bool fetch(From from, Direction direction, const QString &extra = {},
        const QVariantList &extraBinds = {}, int limit = 1);
    bool fetchAhead(Direction direction);
    bool aheadUnchanged() const;
    bool aheadKept() const;
    bool fetchBatch(From from, Direction direction, int batch);
    void keepCurrent(bool inView);
    bool currentUnchanged() const;
    bool currentKept();
    bool keptInView();
    void dropAhead();
    bool fetchById(qint64 id, bool inView);
    bool readRows(Database::Statement &s, int limit, bool inView);
    std::shared_ptr<RowBatch> readBatch(Database::Statement &s, int limit);
    bool takeRows(std::shared_ptr<RowBatch> batch, int limit, bool inView);
    QVariantList readLookup(
        const QStringList &keyFields, const QVariantList &values, const QStringList &resultFields);
    void loadFrom(const std::shared_ptr<const RowBatch> &batch, int row);
    const QString &viewWhere();
    const QVariantList &viewBinds();
    void rebuildView();
    void resolveOrder();
    int column(const QString &field) const; // throws for an unknown field
    QString keyExpr(int column) const;
    QVariant keyValue(int column, const QVariant &raw) const;
    QByteArray conditionShape(const QStringList &fields, const QVariantList &values,
        LocateOptions options, QVariantList &binds) const;
    QString conditionText(
        const QStringList &fields, const QByteArray &shape, LocateOptions options) const;
    template<typename Make> const QString &textFor(const QString &key, Make make);
    void masterChanged();
    QVariantList currentLinkValues(bool &hasRow) const;
    bool linkAsRead() const;
    QString rowMatch() const;
    const QString &writeSql(const QByteArray &shape);
    bool adoptWritten(qint64 id, const QVariantList &raw, bool keepAhead = false);

    QString m_tableName;
    bool m_exclusive = false;
    bool m_registered = false;
    std::shared_ptr<const TableInfo> m_info;
    QString m_quotedTable;
    QString m_writeKey; // the name the database counts the table's writes under
    const quint64 *m_writes = nullptr; // that count, while the table is open
    // The table's write stamp (Database::writeStamp) on its open database.
    quint64 writeStamp(const Database &db) const;
    QHash<QByteArray, QString> m_writeSql; // inserts and updates, by the columns they write
    QHash<QString, QString> m_texts; // locates' conditions and lookups, for this view and order
    QString m_selectList;
    QString m_rowMatch; // the WHERE of an update: the row as it was when the edit began
    QString m_indexName;
    QStringList m_indexFieldNames; // as set by setIndexFieldNames
    QStringList m_keyFields; // resolved key fields of the order
    std::vector<int> m_keyColumns;
    // Per key column, its condition of equal to a value: a master's every move asks for them.
    QStringList m_keyMatches;
    QString m_orderAsc, m_orderDesc, m_keyTuple;
    bool m_rangeOn = false;
    QVariantList m_rangeLow, m_rangeHigh;
    DataSource *m_master = nullptr;
    int m_masterListener = 0;
    QStringList m_masterFields;
    // The master's link fields, found once per opening of the master.
    mutable std::vector<const Field *> m_linkFields;
    mutable const DataSet *m_linkFieldsOf = nullptr;
    const std::vector<const Field *> &linkFields(const DataSet &master) const;
    QVariantList m_linkValues;
    bool m_linkHasRow = false;
    bool m_viewDirty = true;
    QString m_viewWhere;
    QVariantList m_viewBinds;
    qint64 m_curId = 0;
    QVariantList m_curKey;
    // Rows read ahead of the cursor by a walk: used while the walk goes on in the same
    // direction, nothing was written to the table and the batch is young.
    std::shared_ptr<const RowBatch> m_ahead;
    std::shared_ptr<RowBatch> m_spare[2]; // the last batches read: their memory serves again
    int m_aheadPos = 0;
    bool m_aheadEnd = false; // the batch reached the end of the view
    Direction m_aheadDir = Direction::Forward;
    quint64 m_aheadStamp = 0;
    quint64 m_aheadOwn = 0; // the data set's own part of the stamp
    quint64 m_aheadSerial = 0; // the handle's write serial
    qint64 m_aheadAt = 0; // ms
    // Inside a transaction on a file: the transaction, the table's write stamp and the view
    // the batch stands for, the stamp moved on by each of this table's own updates that leave
    // the rows ahead as they were (see aheadKept).
    quint64 m_aheadTransaction = 0;
    quint64 m_aheadWrites = 0;
    quint64 m_aheadView = 0;
    int m_batch = 0; // the size of the next batch
    bool m_walked = false; // read on from a first row since it was opened
    // The current record as read or written in a transaction: while the transaction, the
    // table's writes and the view stay as they were, the file holds it unchanged, so it is not
    // read again.
    quint64 m_keptTransaction = 0;
    quint64 m_keptWrites = 0;
    quint64 m_keptView = 0;
    bool m_keptInView = false;
    quint64 m_viewVersion = 0;
    // Emptied inside a transaction on a file: while the transaction and the table's writes
    // stay as they were, the table has no rows, and a read finds none without asking.
    quint64 m_emptiedTransaction = 0;
    quint64 m_emptiedWrites = 0;
    // Lookups answered in the open transaction, or in an earlier one the file has not moved
    // since, while nothing was written to the table.
    struct Answer
    {
        QStringList keyFields;
        QVariantList values;
        QString resultField;
        QVariant result;
    };
    std::vector<Answer> m_answers;
    // Per set of key fields, the result fields lookups asked for, in the order first asked: a
    // lookup in a transaction reads them all with the one it needs, as the row is at hand.
    QHash<QString, QStringList> m_lookupResults;
    quint64 m_answersTransaction = 0;
    quint64 m_answersWrites = 0;
    quint64 m_answersView = 0;
    quint64 m_answersVersion = 0; // the file's version they were read under (0: unknown)
};

} // namespace db
