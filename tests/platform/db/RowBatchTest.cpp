/*
 * Two tests check that db::Table and db::Query read back the values stored in a plain, unencrypted
 * SQLite file. Each test first writes the file through the sqlite3 C API, closes that handle, and
 * only then opens the same file through db::Connection. The first test runs once per text encoding
 * and walks a table row by row. The second compares a forward-only query against the same query
 * read whole, field by field and row by row.
 */
#include "DbFixture.h"

#include <sqlite3.h>

namespace {

// Rows read ahead by a walk keep every value as the file holds it, whichever text encoding
// the file was made with (this engine makes UTF-8 files; a file made elsewhere may be UTF-16).
TEST(RowBatchTest, AWalkReadsTextBytesAndNumbersAsStoredInEitherEncoding)
{
    const QString name = QStringLiteral("Caf\u00e9 \u03a9mega \u20ac \U0001F600");
    // Four bytes with embedded zeros; giving the length keeps QByteArray from stopping at the
    // first zero byte.
    const QByteArray bytes("\x00\xff\x00z", 4);
    for (const char *encoding : {"UTF-8", "UTF-16le"}) {
        SCOPED_TRACE(encoding);
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        sqlite3 *h = nullptr;
        ASSERT_EQ(sqlite3_open((tmp.path() + "/plain.db").toUtf8().constData(), &h), SQLITE_OK);
        const QByteArray make = QStringLiteral(
            "PRAGMA encoding = '%1'; CREATE TABLE T (NAME CHAR(40), DATA BLOB, N INTEGER, "
            "X DOUBLE, NOTE MEMOTEXT)")
                                    .arg(QLatin1String(encoding))
                                    .toUtf8();
        ASSERT_EQ(sqlite3_exec(h, make.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_stmt *ins = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(h, "INSERT INTO T VALUES (?, ?, ?, ?, ?)", -1, &ins, nullptr),
            SQLITE_OK);
        for (int row = 0; row < 40; ++row) {
            const QByteArray text = (name + QString::number(row)).toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the text, since the buffer dies at the end of
            // each pass; the blob outlives the loop, so SQLITE_STATIC is enough there.
            sqlite3_bind_text(ins, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            sqlite3_bind_blob(ins, 2, bytes.constData(), int(bytes.size()), SQLITE_STATIC);
            sqlite3_bind_int64(ins, 3, 100000 + row);
            sqlite3_bind_double(ins, 4, row + 0.25);
            // Odd rows store an empty text and even rows NULL, yet the walk below expects NOTE to
            // read as null on every row.
            if (row % 2)
                sqlite3_bind_text(ins, 5, "", 0, SQLITE_STATIC);
            else
                sqlite3_bind_null(ins, 5);
            ASSERT_EQ(sqlite3_step(ins), SQLITE_DONE);
            // Reset lets the one prepared statement run again; every column is bound anew on each
            // pass.
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        // The raw handle is closed before db::Connection opens the same file.
        sqlite3_close(h);

        db::Connection conn;
        conn.setConnectPath(tmp.path());
        conn.setFileName("plain.db");
        // The file was written without encryption, so the connection must open it plainly.
        conn.setEncrypted(false);
        db::Table t(&conn, "T");
        t.open();
        int row = 0;
        for (; !t.eof(); t.next(), ++row) {
            EXPECT_EQ(t.fieldByName(u"NAME")->asString(), name + QString::number(row));
            EXPECT_EQ(t.fieldByName(u"DATA")->value().toByteArray(), bytes);
            EXPECT_EQ(t.fieldByName(u"N")->asInteger(), 100000 + row);
            EXPECT_EQ(t.fieldByName(u"X")->asFloat(), row + 0.25);
            EXPECT_TRUE(t.fieldByName(u"NOTE")->isNull());
        }
        EXPECT_EQ(row, 40);
    }
}

// A streamed query makes each value straight from the row as the file gave it; it must give
// what a query read whole gives, for the usual stored forms and for odd ones alike.
TEST(RowBatchTest, AStreamedRowGivesTheValuesOfARowReadWhole)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    sqlite3 *h = nullptr;
    ASSERT_EQ(sqlite3_open((tmp.path() + "/plain.db").toUtf8().constData(), &h), SQLITE_OK);
    // One row per case: a date, a text, a whole number, a number and a memo as stored.
    const char *const rows[] = {
        "'2023-02-28', 'INV', 12, 2.5, 'note'",
        "'2023-2-8', '', 'x1', 'abc', ''",
        "'', NULL, 2.5, 7, NULL",
        "'0000-01-01', ' RCT ', NULL, NULL, '\u03a9'",
        "'2023-13-01', 'ab', -3, -0.0, 'x'",
        "'2023-02-28 10:00:00', 'x', 0, 1e300, 'y'",
        "'abcd-ef-gh', 'z', 1, 0.1, 'z'",
        "NULL, 'Caf\u00e9', 2147483647, 100, 'w'",
        "X'00', 'b', X'01', X'02', X'03'",
    };
    QByteArray make("CREATE TABLE T (D DATETEXT, S CHAR(10), N INTEGER, X DOUBLE, M MEMOTEXT);");
    for (const char *row : rows)
        make += QByteArray("INSERT INTO T VALUES (") + row + ");";
    ASSERT_EQ(sqlite3_exec(h, make.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(h);

    db::Connection conn;
    conn.setConnectPath(tmp.path());
    conn.setFileName("plain.db");
    conn.setEncrypted(false);
    db::Query whole(&conn), streamed(&conn);
    for (db::Query *q : {&whole, &streamed}) {
        q->setSql(QStringLiteral("SELECT D, S, N, X, M FROM T ORDER BY rowid"));
        // Only the second query streams, so the first serves as the reference for every value.
        q->setForwardOnly(q == &streamed);
        q->open();
    }
    int row = 0;
    for (; !whole.eof(); whole.next(), streamed.next(), ++row) {
        // Stops the test if the streamed query ends early, before fields of a finished query are
        // read.
        ASSERT_FALSE(streamed.eof());
        for (const char16_t *name : {u"D", u"S", u"N", u"X", u"M"}) {
            const QVariant want = whole.fieldByName(name)->value();
            const QVariant have = streamed.fieldByName(name)->value();
            // The stored row text is printed with any failure to show which case differs.
            EXPECT_EQ(have.typeId(), want.typeId()) << rows[row];
            EXPECT_EQ(have, want) << rows[row];
            EXPECT_EQ(have.isNull(), want.isNull()) << rows[row];
            EXPECT_EQ(streamed.fieldByName(name)->asString(), whole.fieldByName(name)->asString())
                << rows[row];
        }
    }
    // Both queries must have yielded exactly the nine stored rows.
    EXPECT_EQ(row, int(std::size(rows)));
    EXPECT_TRUE(streamed.eof());
}

} // namespace
