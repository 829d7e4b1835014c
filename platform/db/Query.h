#pragma once

#include "platform/db/DataSet.h"
#include "platform/db/Database.h"

#include <QMap>

namespace db {

// A query component: SQL with named parameters (":mshiftno"), always bound as values. Its
// result is read whole when it opens, so no read lock is held between moves; it is read-only.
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
    int recordCount() override;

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
    bool loadAt(int pos);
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
};

} // namespace db
