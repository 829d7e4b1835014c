#include "DataModuleFixture.h"
#include "support/EnteredDocument.h"

#include "platform/db/Error.h"
#include "support/StationRow.h"
#include "support/StockLines.h"

namespace {

// Warehouse "0005" holds TV (10 on hand, last cost 100, selling 200) and the serialised SET
// with units 100 to 104; "0002" holds neither. RADIO has a unit numbered 101 as well. The till
// captured SET's 100 to 102 for the line being entered, and RADIO's 101 for another.
class TransferPostingTest : public test::DataModuleFixture
{
protected:
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        test::enterModule("IN");
        test::setTill(*dmRivex, "02");
        add(dm->taStocks,
            {{"WHOUSE", "0005"}, {"PROD_CODE", "TV"}, {"PROD_NAME", "Television"},
                {"ON_HAND", 10.0}, {"LAST_COST", 100.0}, {"CURR_COST", 100.0},
                {"UNIT_PRICE", 200.0}});
        add(dm->taStocks,
            {{"WHOUSE", "0005"}, {"PROD_CODE", "SET"}, {"ON_HAND", 5.0}, {"LAST_COST", 40.0},
                {"Serialised", true}});
        add(dm->taStocks, {{"WHOUSE", "0005"}, {"PROD_CODE", "RADIO"}, {"ON_HAND", 1.0}});
        for (int n = 100; n <= 104; ++n)
            add(dm->taBatch,
                {{"Transtype", "GRN"}, {"Serialno", n}, {"WHOUSE", "0005"}, {"Status", "A"},
                    {"Prod_Code", "SET"}});
        add(dm->taBatch,
            {{"Transtype", "GRN"}, {"Serialno", 101}, {"WHOUSE", "0005"}, {"Status", "A"},
                {"Prod_Code", "RADIO"}});
        for (int n = 100; n <= 102; ++n)
            add(dm->taSerialno,
                {{"Transtype", "TRN"}, {"Serialno", n}, {"WHOUSE", "0005"}, {"Prod_Code", "SET"},
                    {"TILLNO", "02"}});
        add(dm->taSerialno,
            {{"Transtype", "TRN"}, {"Serialno", 101}, {"WHOUSE", "0005"}, {"Prod_Code", "RADIO"},
                {"TILLNO", "02"}});
    }
    void TearDown() override { DataModuleFixture::TearDown(); }

    // A note of the type being entered with its working lines (code, quantity, serial range).
    void enter(
        const QString &type, const std::vector<std::tuple<QString, double, int, int>> &lines)
    {
        test::enterType(type);
        test::enterTitle("Stock Transfer");
        dm->taLocal.append();
        for (const auto &[code, quantity, from, to] : lines)
            add(dm->taOrders,
                {{"WHOUSE", "0005"}, {"PROD_CODE", code}, {"QUANTITY", quantity},
                    {"UNIT_PRICE", code == "TV" ? 100.0 : 40.0}, {"FRSERIALNO", double(from)},
                    {"TOSERIALNO", double(to)}});
    }
    // A unit as status:warehouse:type.
    QString unit(const QString &product, int n)
    {
        return value("Select Status || ':' || WHOUSE || ':' || Transtype From RvBatch "
                     "Where Prod_Code = :p And Serialno = :n",
            {product, double(n)})
            .toString();
    }
    QStringList posted() { return test::postedStockLines(dm->dbRivex); }
};

// A transfer of 4 TV and 3 SET from "0005" to "0002" moves exactly those quantities: two posted
// lines per working line, the source rows lowered, the missing destination rows created at the
// line's cost and the product's selling price, SET's captured units consumed and moved to the
// destination, available; RADIO's unit of the same number and its capture are left alone.
TEST_F(TransferPostingTest, ATransferMovesExactlyItsQuantityAndUnits)
{
    enter("TRN", {{"TV", 4, 0, 0}, {"SET", 3, 100, 102}});
    dm->PostStockNote(dm->Posting(), "E2", "0005", "0002");
    EXPECT_EQ(posted(),
        QStringList({"0005:TV:-4:0002", "0002:TV:4:", "0005:SET:-3:0002", "0002:SET:3:"}));
    EXPECT_EQ(stock("TV", "ON_HAND", "0005"), 6);
    EXPECT_EQ(stock("TV", "ON_HAND", "0002"), 4);
    EXPECT_EQ(stock("TV", "TOTAL_COST", "0005"), 600);
    EXPECT_EQ(stock("TV", "LAST_COST", "0002"), 100);
    EXPECT_EQ(stock("TV", "UNIT_PRICE", "0002"), 200);
    EXPECT_EQ(stock("SET", "ON_HAND", "0005"), 2);
    EXPECT_EQ(stock("SET", "ON_HAND", "0002"), 3);
    for (int n = 100; n <= 102; ++n)
        EXPECT_EQ(unit("SET", n), "A:0002:TRN") << n;
    for (int n = 103; n <= 104; ++n)
        EXPECT_EQ(unit("SET", n), "A:0005:GRN") << n;
    EXPECT_EQ(unit("RADIO", 101), "A:0005:GRN");
    EXPECT_EQ(count("RvSerialno"), 1);
    EXPECT_EQ(count("RvSerialno", "Prod_Code = 'RADIO'"), 1);
    const QString number = dm->taLocal.fieldByName(u"TRANSNO")->asString();
    EXPECT_FALSE(number.isEmpty());
    EXPECT_EQ(count("Rvitems", "INV_NO = :n", {number}), 4);
    EXPECT_EQ(value("Select CUSTNO From RvLocal").toString(), "E2");
    EXPECT_FALSE(dm->BookingLines());
}

// A transfer into a warehouse without the product makes its row as the sending warehouse sells
// it (prices, VAT code, barcode, groups, ledger categories), so the till there charges the
// shelf price, not nothing; its stock and cost are the transfer's own.
TEST_F(TransferPostingTest, ANewRowSellsAsTheSendingWarehouseDoes)
{
    const std::pair<const char *, QVariant> product[]
        = {{"UNIT_PRICEINCL", 232.0}, {"UNIT_PRICE", 200.0}, {"PRICE_2", 220.0}, {"VAT_CODE", "A"},
            {"BARCODE", "6001"}, {"GROUPA", "ELEC"}, {"SL_NLCAT", "4000"}, {"PL_NLCAT", "5000"}};
    db::Table &stocks = dm->taStocks;
    ASSERT_TRUE(stocks.locate("WHOUSE;PROD_CODE", {"0005", "TV"}));
    stocks.edit();
    for (const auto &[field, v] : product)
        stocks.fieldByName(QString::fromLatin1(field))->setValue(v);
    stocks.post();
    enter("TRN", {{"TV", 2, 0, 0}});
    dm->PostStockNote(dm->Posting(), "E2", "0005", "0002");
    for (const auto &[field, v] : product)
        EXPECT_EQ(value(QStringLiteral("Select %1 From RvStocks Where WHOUSE = '0002' And "
                                       "PROD_CODE = 'TV'")
                            .arg(QLatin1String(field)))
                      .toString(),
            v.toString())
            << field;
    EXPECT_EQ(
        value("Select PROD_NAME From RvStocks Where WHOUSE = '0002'").toString(), "Television");
    EXPECT_EQ(stock("TV", "ON_HAND", "0002"), 2);
    EXPECT_EQ(stock("TV", "LAST_COST", "0002"), 100);
    EXPECT_EQ(stock("TV", "ON_HAND", "0005"), 8);
}

// An issue takes the quantity out of its warehouse and sells its units there; an advice brings
// it in and makes its units available there: one posted line each, no destination.
TEST_F(TransferPostingTest, IssuesLowerAndAdvicesRaiseTheirWarehouse)
{
    struct Case
    {
        const char *type;
        double line, onHand;
        const char *unit;
    };
    for (const Case c : {Case {"ISS", -2, 3, "S:0005:ISS"}, Case {"GRA", 2, 7, "A:0005:GRA"}}) {
        SCOPED_TRACE(c.type);
        execute("Delete From Rvitems");
        execute("Update RvStocks Set ON_HAND = 5 Where PROD_CODE = 'SET'");
        enter(c.type, {{"SET", 2, 103, 104}});
        dm->PostStockNote(dm->Posting(), "0000", "0005", QString());
        EXPECT_EQ(posted(), QStringList({QStringLiteral("0005:SET:%1:").arg(c.line)}));
        EXPECT_EQ(stock("SET", "ON_HAND", "0005"), c.onHand);
        EXPECT_EQ(unit("SET", 103), c.unit);
        EXPECT_EQ(unit("SET", 104), c.unit);
    }
}

// A failure at the second working line's incoming line ends the posting: no header number, no
// posted line, no stock row moved or created, no unit moved and no capture consumed; the working
// lines stay as they were.
TEST_F(TransferPostingTest, AFailureMidwayRollsBackEverything)
{
    enter("TRN", {{"TV", 4, 0, 0}, {"SET", 3, 100, 102}});
    // The header put back into insert draws a line number it does not keep.
    const QStringList before = snapshot({"RvLineno"});
    int calls = 0;
    const auto original = dm->taItems.beforePost;
    dm->taItems.beforePost = [&calls, original](db::DataSet &ds) {
        if (++calls == 4)
            throw db::Error("injected failure");
        original(ds);
    };
    EXPECT_THROW(dm->PostStockNote(dm->Posting(), "E2", "0005", "0002"), db::Error);
    dm->taItems.beforePost = original;
    EXPECT_EQ(snapshot({"RvLineno"}), before);
    EXPECT_EQ(count("RvLocal", "TRANSNO <> ''"), 0);
    EXPECT_EQ(dm->taOrders.recordCount(), 2);
    EXPECT_EQ(dm->taLocal.state(), db::DataSetState::Insert);
}

// A note is written with its own working lines or not at all: a header without lines, and a
// transfer posted while the headers are filtered on delivery notes (as the delivery-note window
// leaves them) so that the posted header falls out of view, are each refused with a message,
// and nothing of them is kept: no number, no posted line, no stock moved.
TEST_F(TransferPostingTest, ANoteIsWrittenOnlyWithItsOwnLines)
{
    const QString refused = "The document was not saved: its lines could not all be written. "
                            "Nothing of it was kept.";
    struct Case
    {
        const char *what;
        std::function<void()> enterNote;
    };
    const Case cases[] = {
        {"a header without its lines", [this] { enter("ISS", {}); }},
        {"the headers filtered on delivery notes",
            [this] {
                enter("DNO", {{"RADIO", 1, 0, 0}});
                dm->PostDocument(dm->taLocal, dm->Posting());
                dm->taLocal.setFilter(db::Filter::eq("TransType", "DNO"));
                dm->taLocal.setFiltered(true);
                enter("TRN", {{"TV", 4, 0, 0}});
            }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.enterNote();
        const QStringList before = snapshot({"RvLineno"});
        const int numbered = count("RvLocal", "TRANSNO <> ''");
        QString message;
        try {
            dm->PostStockNote(dm->Posting(), "E2", "0005", "0002");
        } catch (const db::Error &e) {
            message = e.message();
        }
        EXPECT_EQ(message, refused);
        EXPECT_EQ(snapshot({"RvLineno"}), before);
        EXPECT_EQ(count("RvLocal", "TRANSNO <> ''"), numbered);
        EXPECT_TRUE(posted().isEmpty());
        EXPECT_EQ(stock("TV", "ON_HAND", "0005"), 10);
        if (dm->taLocal.state() == db::DataSetState::Insert && dm->taOrders.isEmpty())
            dm->taLocal.cancel();
    }
}

// A transfer without its destination is refused before anything is written.
TEST_F(TransferPostingTest, ATransferWithoutItsDestinationIsRefused)
{
    enter("TRN", {{"TV", 4, 0, 0}});
    const QStringList before = snapshot();
    EXPECT_THROW(dm->PostStockNote(dm->Posting(), "E2", "0005", QString()), db::Error);
    EXPECT_EQ(snapshot(), before);
}

} // namespace
