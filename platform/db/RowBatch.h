#pragma once

#include "platform/db/Schema.h"

#include <QByteArray>
#include <QVariant>
#include <vector>

struct sqlite3_stmt;

namespace db {

// Rows read from a statement in one go, kept as the file gave them (numbers as numbers, text
// and bytes copied as they are): a column becomes a QVariant only when it is read, so a walk
// pays for the columns its callers look at, not for every column of every row.
class RowBatch
{
public:
    // textIsUtf8: the file's text is UTF-8, so it is taken as the bytes it stands in.
    RowBatch(int columns, bool textIsUtf8)
        : m_columns(columns)
        , m_textIsUtf8(textIsUtf8)
    { }

    void clear(); // keeps the memory for the next batch
    // Appends the statement's current row: its rowid in column 0, the columns after it.
    void append(sqlite3_stmt *stmt);
    // Appends the statement's current row of a query, whose columns start at 0: no rowid.
    void appendColumns(sqlite3_stmt *stmt);
    // Appends a row given as values (from a server): its rowid and the columns after it.
    void append(qint64 rowid, const QVariantList &values);
    int rows() const { return int(m_rowids.size()); }
    int columns() const { return m_columns; }
    qint64 rowid(int row) const { return m_rowids[size_t(row)]; }
    // The stored value: qint64, double, QString, QByteArray or null.
    QVariant value(int row, int column) const;
    QVariantList row(int row) const;
    // The value as a field of the type holds it: fromStorage(type, value(row, column)), with
    // the kinds every report reads (a text, a number, an ISO date) made straight from the cell.
    QVariant typedValue(int row, int column, FieldType type) const;

private:
    void appendCells(sqlite3_stmt *stmt, int first);

    struct Cell
    {
        int type = 0; // the file's own type code
        int size = 0; // bytes of text or blob
        union {
            qint64 i = 0;
            double d;
            qsizetype offset; // into m_bytes
        };
    };
    int m_columns;
    bool m_textIsUtf8;
    std::vector<qint64> m_rowids;
    std::vector<Cell> m_cells;
    std::vector<char> m_bytes; // the text and bytes of the cells, one after another
};

} // namespace db
