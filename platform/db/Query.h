#pragma once

#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/RowBatch.h"

#include <QMap>

#include <deque>
#include <optional>

namespace db {

// A query component: SQL with named parameters (":mshiftno"), always bound as values. It is
// read-only. Its result is read whole when it opens, so no read lock is held between moves.
//
// A forward-only query (a report that reads its rows once, in order) instead streams them from
// the statement as the cursor moves, so its memory stays flat however many rows there are; the
// statement, and the file's read lock with it, is let go when the last row has been read, a pass
// over the rows ends (endPass) or the query closes. A streamed row is kept as the file gave it and
// a column becomes a value only when it is read, so a wide row costs only the columns looked at.
// It keeps the first row and the latest rows passed, which serve the step back of a group footer
// and a return to the first row; every other move still works (a move further back runs the
// statement again up to the row; last(), recordCount(), locate and lookup read the rows through
// without keeping them).
class Query : public DataSet
{
public:
    explicit Query(Connection *connection = nullptr);
    ~Query() override;

    // Replacing the statement closes the query.
    void setSql(const QString &sql);
    QString sql() const { return m_sql; }
    QStringList paramNames() const;
    void setParam(const QString &name, const QVariant &value); // throws for an unknown name
    QVariant param(const QString &name) const;

    // Runs a statement that returns no records; gives the number of records changed.
    int execSql();
    // The same for a text whose named parameters take `values` in order of first use, without
    // a query of its own: postings run many such statements.
    static int execute(Connection &connection, const QString &sql, const QVariantList &values);
    // The same for a write whose count its caller checks in `changed`, which may be called
    // later: sent ahead inside a transaction on a server (see Database::Statement::stepAhead).
    static void executeAhead(Connection &connection, const QString &sql,
        const QVariantList &values, std::function<void(int changed)> changed);
    int recordCount() override;

    // Takes effect at the next open.
    void setForwardOnly(bool on) { m_forwardOnly = on; }
    bool forwardOnly() const { return m_forwardOnly; }
    void endPass() override { m_stream.reset(); }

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
    bool rereadForEdit() override { return false; }
    Bookmark currentBookmark() const override;
    void doPost(bool) override { }
    void doDelete() override { }
    QVariant doLookup(const QStringList &keyFields, const QVariantList &values,
        const QString &resultField) override;
    bool canModify() const override { return false; }
    void viewChanged() override;
    void doRefresh() override;

private:
    void run();
    void checkQuotedNames();
    void bindParams(Database::Statement &s) const;
    Database::Statement prepareRun() const;
    QVariantList readRow(const Database::Statement &s);
    void readRow(const Database::Statement &s, RowBatch &row);
    void learnTypes(const RowBatch &row);
    bool loadAt(int pos);
    // The streamed rows.
    bool streaming() const { return m_streaming; }
    void restartStream();
    bool stepStream();
    const std::shared_ptr<const RowBatch> *keptRow(int pos) const;
    bool streamTo(int pos);
    // Walks every row of a new run of the statement until `visit` says stop; the row's place.
    int scanRows(const std::function<bool(const QVariantList &)> &visit) const;
    int columnOf(const QString &field) const;
    bool matches(const QVariantList &row, const QList<int> &cols, const QVariantList &values,
        LocateOptions options) const;

    QString m_sql;
    struct Param
    {
        QString name;
        QVariant value;
    };
    QList<Param> m_params; // in order of first use
    Param *findParam(const QString &name);
    std::vector<QVariantList> m_rows;
    int m_pos = -1;
    bool m_namesChecked = false; // the statement's quoted names were found
    // What the open ran: the statement and the values of the filter's conditions.
    QString m_runSql;
    QVariantList m_filterBinds;
    std::vector<bool> m_typed; // per column: its type is known
    bool m_typing = false; // computed columns still take the type of their first value

    bool m_forwardOnly = false;
    bool m_streaming = false; // this open streams
    std::optional<Database::Statement> m_stream;
    int m_stepped = 0; // rows stepped in the current run of the statement
    int m_end = -1; // the number of rows, once the end was met
    std::shared_ptr<const RowBatch> m_firstRow;
    std::deque<std::shared_ptr<const RowBatch>> m_recent; // the latest rows stepped, the last
                                                          // one at m_stepped - 1
    std::shared_ptr<RowBatch> m_spare; // a row no longer kept: its memory serves again
};

} // namespace db
