/*
 * Builds filters as trees of shared, never-changed nodes and turns a tree into the text of an SQL
 * condition with positional bind values. The factory functions make leaf nodes (comparisons,
 * emptiness, prefix and substring tests), and the operators join existing trees by sharing their
 * nodes rather than copying them. A filter with no node matches every row. toSql walks the tree
 * depth first, left before right, asks the resolver for each field's column expression and type,
 * and appends values to binds in the same order as their placeholders appear in the text.
 */
#include "platform/db/Filter.h"

#include "platform/db/Error.h"
#include "platform/db/Field.h"

namespace db {

// op decides which members count: leaves use field and value (sqlOp only for Compare), And and Or
// use left and right, and Not uses left alone.
struct Filter::Node
{
    enum class Op { Compare, Empty, StartsWith, Contains, And, Or, Not } op;
    QString sqlOp; // for Compare
    QString field;
    QVariant value;
    std::shared_ptr<const Node> left, right;
};

namespace {
// A bound value converted to the column's stored form, so that "1" finds 1 and a date
// finds its ISO text.
QVariant boundValue(FieldType type, const QVariant &v)
{
    // An empty result here makes toSql write IS NULL, IS NOT NULL or a condition that is always
    // false, instead of binding a value.
    if (v.isNull() || !v.isValid())
        return {};
    switch (type) {
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        if (v.typeId() == QMetaType::QString)
            return v;
        return toStorage(v);
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::Boolean:
        // Text is trimmed and parsed as a whole number first: " 42 " becomes 42, "4.5" falls back
        // to the double 4.5, and "abc" is bound unchanged as text.
        if (v.typeId() == QMetaType::QString) {
            bool ok = false;
            const qint64 n = v.toString().trimmed().toLongLong(&ok);
            if (ok)
                return n;
            const double d = v.toString().trimmed().toDouble(&ok);
            return ok ? QVariant(d) : v;
        }
        return toStorage(v);
    case FieldType::Double:
        if (v.typeId() == QMetaType::QString) {
            bool ok = false;
            const double d = v.toString().trimmed().toDouble(&ok);
            return ok ? QVariant(d) : v;
        }
        return toStorage(v);
    default:
        return toStorage(v);
    }
}
} // namespace

Filter Filter::compare(const char *op, const QString &field, const QVariant &value)
{
    auto n = std::make_shared<Node>();
    n->op = Node::Op::Compare;
    n->sqlOp = QLatin1String(op);
    n->field = field;
    n->value = value;
    return Filter(std::move(n));
}

Filter Filter::eq(const QString &f, const QVariant &v)
{
    return compare("=", f, v);
}
Filter Filter::ne(const QString &f, const QVariant &v)
{
    return compare("<>", f, v);
}
Filter Filter::lt(const QString &f, const QVariant &v)
{
    return compare("<", f, v);
}
Filter Filter::le(const QString &f, const QVariant &v)
{
    return compare("<=", f, v);
}
Filter Filter::gt(const QString &f, const QVariant &v)
{
    return compare(">", f, v);
}
Filter Filter::ge(const QString &f, const QVariant &v)
{
    return compare(">=", f, v);
}

Filter Filter::isEmpty(const QString &field)
{
    auto n = std::make_shared<Node>();
    n->op = Node::Op::Empty;
    n->field = field;
    return Filter(std::move(n));
}

Filter Filter::startsWith(const QString &field, const QString &text)
{
    auto n = std::make_shared<Node>();
    n->op = Node::Op::StartsWith;
    n->field = field;
    n->value = text;
    return Filter(std::move(n));
}

Filter Filter::contains(const QString &field, const QString &text)
{
    auto n = std::make_shared<Node>();
    n->op = Node::Op::Contains;
    n->field = field;
    n->value = text;
    return Filter(std::move(n));
}

Filter Filter::operator&&(const Filter &other) const
{
    // An empty side means "everything", so AND with it is just the other side.
    if (!m_node)
        return other;
    if (!other.m_node)
        return *this;
    auto n = std::make_shared<Node>();
    n->op = Node::Op::And;
    n->left = m_node;
    n->right = other.m_node;
    return Filter(std::move(n));
}

Filter Filter::operator||(const Filter &other) const
{
    if (!m_node || !other.m_node)
        return Filter(); // "everything, or something" is everything
    auto n = std::make_shared<Node>();
    n->op = Node::Op::Or;
    n->left = m_node;
    n->right = other.m_node;
    return Filter(std::move(n));
}

Filter Filter::operator!() const
{
    // A null m_node is kept as a null left; walk then writes NOT (1 = 1), so negating an empty
    // filter matches no row.
    auto n = std::make_shared<Node>();
    n->op = Node::Op::Not;
    n->left = m_node;
    return Filter(std::move(n));
}

QString Filter::toSql(const Resolver &resolve, QVariantList &binds) const
{
    // Truth is written as a comparison, which a server takes as well as a file.
    if (!m_node)
        return QStringLiteral("1 = 1");
    // Recursive so that nested And, Or and Not nodes reuse the same walk; the lambda captures
    // binds and resolve by reference.
    std::function<QString(const Node &)> walk = [&](const Node &n) -> QString {
        switch (n.op) {
        case Node::Op::And:
        case Node::Op::Or: {
            // One side after the other: the binds must follow the text's order.
            const QString left = walk(*n.left);
            const QString right = walk(*n.right);
            return QStringLiteral("(%1 %2 %3)")
                .arg(left, n.op == Node::Op::And ? QStringLiteral("AND") : QStringLiteral("OR"),
                    right);
        }
        case Node::Op::Not:
            return QStringLiteral("NOT (") + (n.left ? walk(*n.left) : QStringLiteral("1 = 1"))
                + ')';
        case Node::Op::Empty: {
            const Column c = resolve(n.field);
            // Text columns count blank-after-trim as empty; every other type counts zero as empty
            // as well as NULL.
            if (isTextType(c.type))
                return QStringLiteral("(%1 IS NULL OR trim(%1) = '')").arg(c.expr);
            return QStringLiteral("(%1 IS NULL OR %1 = 0)").arg(c.expr);
        }
        case Node::Op::StartsWith: {
            const Column c = resolve(n.field);
            const QString text = n.value.toString();
            // Two placeholders, length first: "Ab" binds 2 then "Ab", and the first two characters
            // are compared without case. IFNULL lets a NULL column compare as empty text.
            binds << qint64(text.size()) << text;
            return QStringLiteral("lower(substr(IFNULL(%1, ''), 1, ?)) = lower(?)").arg(c.expr);
        }
        case Node::Op::Contains: {
            const Column c = resolve(n.field);
            binds << n.value.toString();
            return QStringLiteral("instr(lower(IFNULL(%1, '')), lower(?)) > 0").arg(c.expr);
        }
        case Node::Op::Compare: {
            const Column c = resolve(n.field);
            const QVariant v = boundValue(c.type, n.value);
            if (v.isNull()) {
                // Comparing with nothing: only equality (empty) and inequality make sense.
                if (n.sqlOp == QLatin1String("="))
                    return QStringLiteral("%1 IS NULL").arg(c.expr);
                if (n.sqlOp == QLatin1String("<>"))
                    return QStringLiteral("%1 IS NOT NULL").arg(c.expr);
                // An ordering comparison against no value matches no row.
                return QStringLiteral("1 = 0");
            }
            binds << v;
            return QStringLiteral("%1 %2 ?").arg(c.expr, n.sqlOp);
        }
        }
        // Reached only if op holds a value outside the listed cases; it then matches every row.
        return QStringLiteral("1 = 1");
    };
    return walk(*m_node);
}

} // namespace db
