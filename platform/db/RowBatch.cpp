/*
 * Keeps rows in flat arrays: one rowid per row, `m_columns` cells per row laid one row after
 * another, and the text and blob bytes of every cell joined in `m_bytes`, each such cell holding
 * its offset and size there. Rows come either from a statement's current row or from values, and
 * `value`, `typedValue` and `row` find a cell at `row * m_columns + column` and make the QVariant
 * only then. `clear` empties the arrays, so a batch can be filled again for a statement of the
 * same column count.
 */
#include "platform/db/RowBatch.h"

#include "platform/db/Field.h"

#include <sqlite3.h>

namespace db {

void RowBatch::clear()
{
    m_rowids.clear();
    m_cells.clear();
    m_bytes.clear();
}

void RowBatch::append(sqlite3_stmt *stmt)
{
    // The statement must give the rowid first and then exactly `m_columns` columns, since the
    // cells are read from column 1 on.
    m_rowids.push_back(sqlite3_column_int64(stmt, 0));
    appendCells(stmt, 1);
}

void RowBatch::appendColumns(sqlite3_stmt *stmt)
{
    // A rowid of 0 still goes in, so `rows()` counts this row too.
    m_rowids.push_back(0);
    appendCells(stmt, 0);
}

void RowBatch::appendCells(sqlite3_stmt *stmt, int first)
{
    // The cells are made first and filled in place through a pointer; growing `m_bytes` later does
    // not move them, as it is a separate vector.
    const size_t at = m_cells.size();
    m_cells.resize(at + size_t(m_columns));
    Cell *cell = m_cells.data() + at;
    for (int c = first; c < first + m_columns; ++c, ++cell) {
        // One call into the statement per column; its value is read directly (the handle
        // serves one thread), converting nothing.
        sqlite3_value *v = sqlite3_column_value(stmt, c);
        cell->type = sqlite3_value_type(v);
        switch (cell->type) {
        case SQLITE_INTEGER:
            cell->i = sqlite3_value_int64(v);
            break;
        case SQLITE_FLOAT:
            cell->d = sqlite3_value_double(v);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            // UTF-8 text is read as the bytes it stands in (as text it would be copied once
            // more to end it with a zero).
            const char *p = cell->type == SQLITE_BLOB || m_textIsUtf8
                ? static_cast<const char *>(sqlite3_value_blob(v))
                : reinterpret_cast<const char *>(sqlite3_value_text(v));
            // The length is asked for after the pointer, as SQLite's rules for text and blob
            // access require; the bytes are copied at once, since the pointer lasts only until the
            // statement moves.
            cell->size = sqlite3_value_bytes(v);
            cell->offset = qsizetype(m_bytes.size());
            // An empty text or blob copies nothing, but its offset still points at the end of
            // `m_bytes`.
            if (cell->size > 0)
                m_bytes.insert(m_bytes.end(), p, p + cell->size);
            break;
        }
        // A null cell keeps its zeroed value, and `value` gives a null QVariant for it.
        default:
            break;
        }
    }
}

void RowBatch::append(qint64 rowid, const QVariantList &values)
{
    // A count other than `m_columns` would shift every later cell into the wrong row and column.
    Q_ASSERT(values.size() == m_columns);
    m_rowids.push_back(rowid);
    for (const QVariant &v : values) {
        Cell cell;
        cell.type = SQLITE_NULL;
        QByteArray bytes;
        // Only qint64, double, QString and QByteArray are kept; a value of any other type becomes
        // a null cell.
        switch (v.typeId()) {
        case QMetaType::LongLong:
            cell.type = SQLITE_INTEGER;
            cell.i = v.toLongLong();
            break;
        case QMetaType::Double:
            cell.type = SQLITE_FLOAT;
            cell.d = v.toDouble();
            break;
        case QMetaType::QString:
            cell.type = SQLITE_TEXT;
            bytes = v.toString().toUtf8();
            break;
        case QMetaType::QByteArray:
            cell.type = SQLITE_BLOB;
            bytes = v.toByteArray();
            break;
        default:
            break;
        }
        // Text is kept as UTF-8, so `value` reads it back with `fromUtf8`, as it does text read
        // from a statement.
        if (cell.type == SQLITE_TEXT || cell.type == SQLITE_BLOB) {
            cell.size = int(bytes.size());
            cell.offset = qsizetype(m_bytes.size());
            m_bytes.insert(m_bytes.end(), bytes.cbegin(), bytes.cend());
        }
        m_cells.push_back(cell);
    }
}

QVariant RowBatch::value(int row, int column) const
{
    // With 4 columns, row 2 and column 1 are at cell 2 * 4 + 1 = 9.
    const Cell &cell = m_cells[size_t(row) * size_t(m_columns) + size_t(column)];
    switch (cell.type) {
    case SQLITE_INTEGER:
        return QVariant(cell.i);
    case SQLITE_FLOAT:
        return QVariant(cell.d);
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(m_bytes.data() + cell.offset, cell.size));
    case SQLITE_BLOB:
        return QVariant(
            cell.size > 0 ? QByteArray(m_bytes.data() + cell.offset, cell.size) : QByteArray());
    default:
        return QVariant();
    }
}

QVariant RowBatch::typedValue(int row, int column, FieldType type) const
{
    const Cell &cell = m_cells[size_t(row) * size_t(m_columns) + size_t(column)];
    switch (cell.type) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        if (type == FieldType::Integer || type == FieldType::SmallInt
            || type == FieldType::AutoInc)
            return QVariant(cell.i);
        break;
    case SQLITE_FLOAT:
        if (type == FieldType::Double)
            return QVariant(cell.d);
        break;
    // Text of a String or Memo field becomes a QString directly; text of a Date field is read here
    // as four year digits, a dash, two month digits, a dash and two day digits.
    case SQLITE_TEXT: {
        const char *p = m_bytes.data() + cell.offset;
        if (type == FieldType::String || type == FieldType::Memo)
            return QVariant(QString::fromUtf8(p, cell.size));
        // "yyyy-mm-dd" read from the bytes, as fromStorage reads it from the text.
        const auto digits = [p](int at, int n, int &v) {
            v = 0;
            for (int i = at; i < at + n; ++i) {
                if (p[i] < '0' || p[i] > '9')
                    return false;
                v = v * 10 + (p[i] - '0');
            }
            return true;
        };
        int year = 0, month = 0, day = 0;
        // `cell.size >= 10` is tested first, so the dashes and digits are looked at only inside
        // the cell's own bytes; any other character there sends the text on to `fromStorage`.
        if (type == FieldType::Date && cell.size >= 10 && p[4] == '-' && p[7] == '-'
            && digits(0, 4, year) && digits(5, 2, month) && digits(8, 2, day))
            return year > 0 ? QVariant(QDate(year, month, day)) : QVariant(QDate());
        break;
    }
    default:
        break;
    }
    // Every case not made above, such as an integer in a Double field or text in a Time field,
    // goes through `fromStorage` with the plain stored value.
    return fromStorage(type, value(row, column));
}

QVariantList RowBatch::row(int row) const
{
    // These values are untyped: each is only what `value` gives for its column.
    QVariantList values;
    values.reserve(m_columns);
    for (int c = 0; c < m_columns; ++c)
        values << value(row, c);
    return values;
}

} // namespace db
