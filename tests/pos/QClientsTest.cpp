/*
 * Drives the debtor and supplier lookup window through the global fmQClients, which is bound to a
 * table by setting QSource's dataset. SetUp seeds seven clients and two suppliers out of order,
 * creates the window and binds it to the clients. Each test opens the window by binding and
 * showing it, then reads what the grid lists from column 0. The table's index and filter, and the
 * search field's text, outlive a closed window, so tests read them after closing.
 */
#include "pos/QClients.h"
#include "KeypadTestSupport.h"
#include "PosFixture.h"
#include "platform/ui/DbGrid.h"
#include "support/GlobalWindows.h"
#include "support/WidgetDriving.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// The run of spaces the caption puts between the lookup's name and its sort order.
const QString Gap = QString(36, ' ');

class QClientsTest : public test::PosFixture
{
protected:
    void SetUp() override
    {
        PosFixture::SetUp();
        // Added out of both orders, so that neither order is the order of insertion.
        const std::pair<const char *, const char *> clients[] = {
            {"C003", "O'NEIL & SONS"},
            {"C001", "ZEBRA STORES"},
            {"C005", "100X FOODS"},
            {"C002", "ALPHA LTD"},
            {"C004", "100% FRESH"},
            {"C_01", "UNDERSCORE CO"},
            {"CX01", "XRAY CO"},
        };
        for (const auto &[code, name] : clients)
            set(dmRivex->taClients, {{"CUSTNO", code}, {"CUSTNAME", name}});
        set(dmRivex->taSuppliers, {{"CUSTNO", "S002"}, {"CUSTNAME", "ACME SUPPLY"}});
        set(dmRivex->taSuppliers, {{"CUSTNO", "S001"}, {"CUSTNAME", "BETA SUPPLY"}});
        // Cleared so that a code left by an earlier test cannot pass for one handed back here.
        gLookupAccount.clear();
        fmQClients = new TfmQClients;
        bind(dmRivex->taClients);
    }
    void TearDown() override
    {
        test::dropGlobal(fmQClients);
        PosFixture::TearDown();
    }

    static void bind(db::Table &t)
    {
        fmQClients->QSource.setDataSet(&t);
        // Clears the modal result, so that a later Ok or Cancel is told apart from one left by an
        // earlier close.
        fmQClients->setResult(0);
    }
    // Shows the window as a caller does and leaves it open.
    static void open(db::Table &t)
    {
        bind(t);
        fmQClients->show();
    }
    static QStringList listedCodes()
    {
        // Reads the grid's model, so the codes come filtered and in the order shown, not as the
        // table holds them.
        const ui::DbGridModel *m = fmQClients->dbItems->gridModel();
        QStringList codes;
        for (int r = 0; r < m->rowCount(); ++r)
            codes << m->data(m->index(r, 0)).toString();
        return codes;
    }
    static QString current(db::Table &t) { return t.fieldByName(u"CUSTNO")->asString(); }
};

// Every code and name on view shows whole, a code of the field's six widest letters too.
TEST_F(QClientsTest, EveryCodeAndNameShowsWhole)
{
    set(dmRivex->taClients,
        {{"CUSTNO", "WWWWWW"}, {"CUSTNAME", "WWWWWWWWWW MOMBASA ROAD TRADERS LTD"}});
    // Refreshed so that the row set after SetUp is among those listed.
    dmRivex->taClients.refresh();
    open(dmRivex->taClients);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fmQClients));
    ASSERT_TRUE(listedCodes().contains("WWWWWW")) << listedCodes().join('|').toStdString();
    test::expectCellsShownWhole(*fmQClients->dbItems);
}

TEST_F(QClientsTest, TheWindowCarriesItsColumnsHintAndDesignCaption)
{
    // Before any opening, the caption names code order while the search key is by name, so the two
    // are separate settings.
    EXPECT_EQ(fmQClients->windowTitle(), "Debtor Lookup" + Gap + "Sort order : Code");
    EXPECT_EQ(fmQClients->dbItems->toolTip(), "Click on the Title Bar to change the Sort Order");
    const ui::DbGridModel *m = fmQClients->dbItems->gridModel();
    ASSERT_EQ(m->columnCount(), 2);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "Code");
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(fmQClients->searchKey(), TfmQClients::skName);
}

TEST_F(QClientsTest, EachOpeningSwitchesTheOrderAndTheCaptionSaysWhich)
{
    // Code order puts CX01 before C_01 because the underscore sorts after X. Name order puts 100%
    // FRESH before 100X FOODS because % sorts before X.
    const QStringList byCode = {"C001", "C002", "C003", "C004", "C005", "CX01", "C_01"};
    const QStringList byName = {"C004", "C005", "C002", "C003", "C_01", "CX01", "C001"};
    struct Opening
    {
        db::Table *table;
        QString caption;
        QStringList codes;
    };
    // The clients' three openings alternate code, name, code, and the suppliers' own first opening
    // starts again at code.
    const Opening openings[] = {
        {&dmRivex->taClients, "Debtor Lookup" + Gap + "Sort order : Code", byCode},
        {&dmRivex->taClients, "Debtor Lookup" + Gap + "Sort order : Name", byName},
        {&dmRivex->taClients, "Debtor Lookup" + Gap + "Sort order : Code", byCode},
        {&dmRivex->taSuppliers, "Supplier Lookup" + Gap + "Sort order : Code", {"S001", "S002"}},
        {&dmRivex->taSuppliers, "Supplier Lookup" + Gap + "Sort order : Name", {"S002", "S001"}},
    };
    int n = 0;
    for (const Opening &o : openings) {
        SCOPED_TRACE(++n);
        open(*o.table);
        EXPECT_EQ(fmQClients->windowTitle(), o.caption);
        EXPECT_EQ(listedCodes(), o.codes);
        fmQClients->bbCancel->click();
    }
    // The order chosen stays on the table: a window browsing it later sees it too.
    EXPECT_EQ(dmRivex->taSuppliers.indexName(), "idxDesc");
    // Name order is kept on the table as index idxDesc and code order as no index name. So the
    // suppliers end on idxDesc and the clients on the empty name.
    EXPECT_EQ(dmRivex->taClients.indexName(), "");
    dmRivex->taClients.first();
    EXPECT_EQ(current(dmRivex->taClients), "C001");
}

TEST_F(QClientsTest, AClickOnAColumnTitleSwitchesTheOrder)
{
    open(dmRivex->taClients); // by code
    // Opened by code, a click on the Code title turns to name order, and a click on the Name title
    // then turns back to code order.
    fmQClients->dbItemsTitleClick(0);
    EXPECT_EQ(fmQClients->windowTitle(), "Debtor Lookup" + Gap + "Sort order : Name");
    EXPECT_EQ(listedCodes().first(), "C004");
    fmQClients->dbItemsTitleClick(1);
    EXPECT_EQ(fmQClients->windowTitle(), "Debtor Lookup" + Gap + "Sort order : Code");
    EXPECT_EQ(listedCodes().first(), "C001");
    fmQClients->bbCancel->click();
}

TEST_F(QClientsTest, SearchTextIsMatchedLiterallyByNameOrCode)
{
    struct Case
    {
        TfmQClients::SearchKey key;
        const char *typed;
        QStringList codes; // in code order
    };
    // Matches are prefixes of the trimmed, upper-cased text, with quote, %, _ and * taken
    // literally. So c_ finds only C_01, not every code beginning with C, and % finds nothing
    // though every name would match it as a pattern.
    const Case cases[] = {
        {TfmQClients::skName, "o'n", {"C003"}},
        {TfmQClients::skName, "'", {}},
        {TfmQClients::skName, "100%", {"C004"}},
        {TfmQClients::skName, "100", {"C004", "C005"}},
        {TfmQClients::skName, "%", {}},
        {TfmQClients::skName, "o'neil & s", {"C003"}},
        {TfmQClients::skName, " alpha ", {"C002"}},
        {TfmQClients::skCode, "c_", {"C_01"}},
        {TfmQClients::skCode, "c0", {"C001", "C002", "C003", "C004", "C005"}},
        {TfmQClients::skCode, "*", {}},
    };
    // The primary index lists the matches in code order, as each case gives them.
    dmRivex->taClients.setIndexName("PRIMARY");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Cleared first so that the following setText is a change of text and filters under the
        // new key, even when the text repeats the last case's.
        fmQClients->txtProduct->clear();
        fmQClients->setSearchKey(c.key);
        fmQClients->txtProduct->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(fmQClients->txtProduct->text(), QString::fromUtf8(c.typed).toUpper());
        EXPECT_TRUE(dmRivex->taClients.filtered());
        EXPECT_EQ(listedCodes(), c.codes);
    }
    fmQClients->txtProduct->clear();
    // Empty text removes the filter, bringing back all seven clients.
    EXPECT_FALSE(dmRivex->taClients.filtered());
    EXPECT_EQ(listedCodes().size(), 7);
    EXPECT_TRUE(dialogs->messages().isEmpty());
}

TEST_F(QClientsTest, SelectHandsBackTheAccountOfTheBoundTable)
{
    open(dmRivex->taClients);
    test::typeText(fmQClients->txtProduct, "zeb");
    fmQClients->bbSelect->click();
    EXPECT_EQ(fmQClients->result(), ui::mrOk);
    EXPECT_EQ(gLookupAccount, "C001");
    EXPECT_EQ(current(dmRivex->taClients), "C001");
    EXPECT_EQ(dmRivex->taClients.fieldByName(u"CUSTNAME")->asString(), "ZEBRA STORES");

    open(dmRivex->taSuppliers);
    // The field keeps its text from the clients' search, so it is cleared to list every supplier.
    fmQClients->txtProduct->clear();
    fmQClients->bbBottomClick();
    fmQClients->dbItemsDblClick();
    EXPECT_EQ(fmQClients->result(), ui::mrOk);
    EXPECT_EQ(gLookupAccount, current(dmRivex->taSuppliers));
    // Starting with S shows the code came from the newly bound suppliers, not from the clients.
    EXPECT_TRUE(gLookupAccount.startsWith('S'));
}

TEST_F(QClientsTest, CancelAndEscapeLeaveTheAccountAlone)
{
    gLookupAccount = "KEEP";
    open(dmRivex->taClients);
    fmQClients->bbCancel->click();
    EXPECT_EQ(fmQClients->result(), ui::mrCancel);
    open(dmRivex->taClients);
    test::typeKey(fmQClients, Qt::Key_Escape, "\x1b");
    EXPECT_EQ(fmQClients->result(), ui::mrCancel);
    EXPECT_EQ(gLookupAccount, "KEEP");
}

TEST_F(QClientsTest, SelectOnAnEmptyListHandsBackAnEmptyCode)
{
    gLookupAccount = "C002"; // a previous choice must not come back
    open(dmRivex->taClients);
    fmQClients->txtProduct->setText("NOBODY");
    EXPECT_TRUE(listedCodes().isEmpty());
    fmQClients->bbSelect->click();
    EXPECT_EQ(fmQClients->result(), ui::mrOk);
    // Select over an empty list writes an empty code rather than leaving the previous one in
    // place.
    EXPECT_EQ(gLookupAccount, "");
}

TEST_F(QClientsTest, TheSearchStaysOnTheTableAfterTheWindowCloses)
{
    open(dmRivex->taClients);
    fmQClients->txtProduct->setText("100");
    fmQClients->bbCancel->click();
    EXPECT_TRUE(dmRivex->taClients.filtered());
    // Only C004 and C005 begin with 100, and the table stays filtered to them after Cancel.
    EXPECT_EQ(dmRivex->taClients.recordCount(), 2);
    EXPECT_EQ(fmQClients->txtProduct->text(), "100");
}

TEST_F(QClientsTest, NavigationMovesThroughTheBoundTable)
{
    dmRivex->taClients.setIndexName("PRIMARY");
    fmQClients->bbBottomClick();
    // In code order the last record is C_01 and the one above it is CX01, because the underscore
    // sorts after X.
    EXPECT_EQ(current(dmRivex->taClients), "C_01");
    fmQClients->bbUpClick();
    EXPECT_EQ(current(dmRivex->taClients), "CX01");
    fmQClients->bbTopClick();
    EXPECT_EQ(current(dmRivex->taClients), "C001");
    fmQClients->bbDownClick();
    EXPECT_EQ(current(dmRivex->taClients), "C002");
}

} // namespace
