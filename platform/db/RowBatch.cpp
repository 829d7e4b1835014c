#include "platform/db/RowBatch.h"

#include <sqlite3.h>

namespace db {

void RowBatch::clear()
{
    m_rowids.clear();
    m_cells.clear();
    m_bytes.resize(0);
}

void RowBatch::append(sqlite3_stmt *stmt)
{
    m_rowids.push_back(sqlite3_column_int64(stmt, 0));
    for (int c = 1; c <= m_columns; ++c) {
        Cell cell {};
        cell.type = sqlite3_column_type(stmt, c);
        switch (cell.type) {
        case SQLITE_INTEGER:
            cell.i = sqlite3_column_int64(stmt, c);
            break;
        case SQLITE_FLOAT:
            cell.d = sqlite3_column_double(stmt, c);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const char *p = cell.type == SQLITE_TEXT
                ? reinterpret_cast<const char *>(sqlite3_column_text(stmt, c))
                : static_cast<const char *>(sqlite3_column_blob(stmt, c));
            cell.size = sqlite3_column_bytes(stmt, c);
            cell.offset = m_bytes.size();
            if (cell.size > 0)
                m_bytes.append(p, cell.size);
            break;
        }
        default:
            break;
        }
        m_cells.push_back(cell);
    }
}

QVariant RowBatch::value(int row, int column) const
{
    const Cell &cell = m_cells[size_t(row) * size_t(m_columns) + size_t(column)];
    switch (cell.type) {
    case SQLITE_INTEGER:
        return QVariant(cell.i);
    case SQLITE_FLOAT:
        return QVariant(cell.d);
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(m_bytes.constData() + cell.offset, cell.size));
    case SQLITE_BLOB:
        return QVariant(cell.size > 0 ? QByteArray(m_bytes.constData() + cell.offset, cell.size)
                                      : QByteArray());
    default:
        return QVariant();
    }
}

QVariantList RowBatch::row(int row) const
{
    QVariantList values;
    values.reserve(m_columns);
    for (int c = 0; c < m_columns; ++c)
        values << value(row, c);
    return values;
}

} // namespace db
