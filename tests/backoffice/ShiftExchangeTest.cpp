// The import's check of one row of a branch file, and the replay of its fuzzer's seed corpus.
#include "backoffice/ShiftExchange.h"
#include "fuzz/ExchangeRowFuzzEntry.h"
#include "fuzz/ReplayCorpus.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Builds a branch item row that passes the check as it stands: 2 of SER at 116 each, 232 net, with
// no serial range. Each pair in changes replaces or adds one field, so a case names only what it
// alters.
QVariantMap line(std::initializer_list<std::pair<const char *, QVariant>> changes)
{
    QVariantMap row {{"WHOUSE", "0002"}, {"PROD_CODE", "SER"}, {"QUANTITY", 2.0},
        {"UNIT_PRICE", 116.0}, {"DISC", 0.0}, {"VAT", 16.0}, {"LEVY", 0.0}, {"COST_PRICE", 60.0},
        {"SERIALNO", 0.0}, {"TOSERIALNO", 0.0}, {"TRANSNET", 232.0}};
    for (const auto &[field, value] : changes)
        row.insert(QLatin1String(field), value);
    return row;
}

// The lookup handed to checkRow answers true only for SER and P1 in warehouse 0002, so GHOST, an
// empty code and warehouse 0001 are all not found.
bool inBranchWarehouse(const QString &warehouse, const QString &product)
{
    return warehouse == "0002" && (product == "SER" || product == "P1");
}

TEST(ShiftExchange, ARowIsCheckedForItsProductNumbersAndSerialRange)
{
    // Infinity is a double but not a finite number, so a price of it must be refused just like
    // text.
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char *what;
        QVariantMap row;
        const char *fault; // empty: accepted
    };
    // A serial range counts both its ends: 1001 to 1002 is two items and matches a quantity of 2,
    // or of -2 on a credit note, while 1001 to 1003 is three. A backwards range or a fractional
    // serial is no range at all. Text that reads as a number, such as " 2 ", is accepted, and so
    // is an empty amount.
    const Case cases[] = {
        {"a plain line", line({}), ""},
        {"a range as long as the quantity", line({{"SERIALNO", 1001.0}, {"TOSERIALNO", 1002.0}}),
            ""},
        {"a credit note's negative quantity",
            line({{"QUANTITY", -2.0}, {"SERIALNO", 1001.0}, {"TOSERIALNO", 1002.0}}), ""},
        {"a number stored as text", line({{"QUANTITY", " 2 "}}), ""},
        {"an empty amount", line({{"DISC", QVariant()}}), ""},
        {"a range longer than the quantity", line({{"SERIALNO", 1001.0}, {"TOSERIALNO", 1003.0}}),
            "the serial numbers 1001 to 1003 are more than the quantity"},
        {"a range backwards", line({{"SERIALNO", 1002.0}, {"TOSERIALNO", 1001.0}}),
            "the serial numbers 1002 to 1001 are not a range"},
        {"a serial number with a fraction", line({{"SERIALNO", 1001.5}, {"TOSERIALNO", 1002.0}}),
            "the serial numbers 1001.5 to 1002 are not a range"},
        {"a quantity in words", line({{"QUANTITY", "two"}}), "QUANTITY is not a number"},
        {"an endless price", line({{"UNIT_PRICE", inf}}), "UNIT_PRICE is not a number"},
        {"a header amount in words", line({{"TRANSNET", "x"}}), "TRANSNET is not a number"},
        {"a product the warehouse lacks", line({{"PROD_CODE", "GHOST"}}),
            "product GHOST is not in warehouse 0002"},
        {"another warehouse", line({{"WHOUSE", "0001"}}), "product SER is not in warehouse 0001"},
        {"no product", line({{"PROD_CODE", ""}}), "product  is not in warehouse 0002"},
    };
    // checkRow returns its fault as text, empty when the row is accepted, and the expected text
    // must match exactly.
    for (const Case &c : cases)
        EXPECT_EQ(exchange::checkRow(c.row, inBranchWarehouse), QLatin1String(c.fault)) << c.what;
}

TEST(ShiftExchange, TheFilesOfAShiftAreNamedAfterItsWarehouseAndNumber)
{
    // A shift's two files join the warehouse, the table word and the shift number with no
    // separator: 0002 and 12 give 0002Sales12.db and 0002Items12.db.
    const exchange::ShiftKey key {"0002", 12};
    EXPECT_EQ(key.salesFile(), "0002Sales12.db");
    EXPECT_EQ(key.itemsFile(), "0002Items12.db");
}

TEST(ShiftExchangeFuzzReplay, TheSeedCorpusPassesTheRowCheckSafely)
{
    // Feeds every input in the corpus folder named by the VENDRA_ROW_CORPUS macro through
    // ExchangeRowFuzzOne, the fuzzer's own entry point, so each stored input also runs in the
    // ordinary suite.
    replayCorpus(QStringLiteral(VENDRA_ROW_CORPUS), ExchangeRowFuzzOne, 5);
}

} // namespace
