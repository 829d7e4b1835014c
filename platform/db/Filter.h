#pragma once

#include "platform/db/Schema.h"

#include <QVariant>
#include <functional>
#include <memory>

namespace db {

// A record filter built from typed conditions. Values are always bound, never written into
// the statement, so a quote, %, _ or * typed by a user is only a character.
class Filter
{
public:
    Filter() = default; // empty: selects every row

    static Filter eq(const QString &field, const QVariant &value);
    static Filter ne(const QString &field, const QVariant &value);
    static Filter lt(const QString &field, const QVariant &value);
    static Filter le(const QString &field, const QVariant &value);
    static Filter gt(const QString &field, const QVariant &value);
    static Filter ge(const QString &field, const QVariant &value);
    // xBase EMPTY(): null or blanks for text and dates, null or 0 for numbers, false.
    static Filter isEmpty(const QString &field);
    static Filter notEmpty(const QString &field) { return !isEmpty(field); }
    // Case-insensitive "begins with".
    static Filter startsWith(const QString &field, const QString &text);
    // Case-insensitive "contains".
    static Filter contains(const QString &field, const QString &text);

    Filter operator&&(const Filter &other) const;
    Filter operator||(const Filter &other) const;
    Filter operator!() const;

    bool isNull() const { return !m_node; }

    // The SQL condition, with '?' placeholders appended to binds. resolve gives a field's
    // column expression and type, and throws for an unknown field.
    struct Column
    {
        QString expr;
        FieldType type;
    };
    using Resolver = std::function<Column(const QString &field)>;
    QString toSql(const Resolver &resolve, QVariantList &binds) const;

private:
    struct Node;
    explicit Filter(std::shared_ptr<const Node> node)
        : m_node(std::move(node))
    { }
    static Filter compare(const char *op, const QString &field, const QVariant &value);
    std::shared_ptr<const Node> m_node;
};

} // namespace db
