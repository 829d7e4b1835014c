#include "DbUiFixture.h"

#include "platform/ui/DbGrid.h"
#include "support/WidgetDriving.h"

#include <QDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

using db::DataSetState;

const QString kMoney = QStringLiteral("###,###,##0.00");

class DbGridTest : public test::DbUiFixture
{
protected:
    // Stock rows P00000, P00001, ... of warehouse 0001, quantity row x 1000.5.
    void fillStocks(int rows)
    {
        conn.open();
        conn.startTransaction();
        db::Table t(&conn, "RvStocks");
        t.open();
        for (int i = 0; i < rows; ++i)
            t.appendRecord({"0001", code(i), {}, {}, i * 1000.5});
        conn.commit();
    }
    static QString code(int row) { return QStringLiteral("P%1").arg(row, 5, 10, QChar('0')); }

    // A grid over stocks in code order, showing code, name and quantity.
    void bind()
    {
        stocks.addField("WHOUSE")->visible = false;
        stocks.addField("PROD_CODE");
        stocks.addField("PROD_NAME")->displayLabel = "Description";
        stocks.addField("QTY")->displayFormat = kMoney;
        stocks.setIndexName("PRIMARY");
        stocks.open();
        grid.setDataSource(&ds);
        model = grid.gridModel();
    }
    // The grid shown before its table opens (as the table editor's is), then given its
    // columns: warehouse, code and quantity.
    void showBeforeTheTableOpens()
    {
        grid.setDataSource(&ds);
        grid.resize(400, 200);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        stocks.open();
        grid.setColumns({{"WHOUSE", {}, 0}, {"PROD_CODE", {}, 0}, {"QTY", {}, 0}});
        model = grid.gridModel();
    }
    QString cell(int row, int column) const
    {
        return model->data(model->index(row, column)).toString();
    }
    QString current() const { return stocks.fieldByName(u"PROD_CODE")->asString(); }

    db::Table stocks {&conn, "RvStocks"};
    db::DataSource ds {&stocks};
    ui::DbGrid grid;
    ui::DbGridModel *model = nullptr;
};

TEST_F(DbGridTest, ShowsTheVisibleFieldsOrTheChosenColumnsWithTheirFormats)
{
    addStock("0001", "A01", 1234.5, "Alpha");
    addStock("0001", "B02", 3, "Beta");
    bind();
    ASSERT_EQ(model->rowCount(), 2);
    ASSERT_EQ(model->columnCount(), 3);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Description");
    EXPECT_EQ(cell(0, 2), "1,234.50");
    EXPECT_EQ(cell(1, 0), "B02");
    EXPECT_EQ(cell(1, 1), "Beta");
    EXPECT_EQ(model->data(model->index(0, 2), Qt::TextAlignmentRole).toInt(),
        int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);

    grid.setColumns({{"QTY", "Quantity", 80}, {"PROD_CODE", {}, 0}});
    ASSERT_EQ(model->columnCount(), 2);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "Quantity");
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "PROD_CODE");
    EXPECT_EQ(grid.columnWidth(0), 80);
    EXPECT_EQ(cell(1, 0), "3.00");

    stocks.close();
    EXPECT_EQ(model->rowCount(), 0);
}

// A column narrower than its title widens to show the title whole.
TEST_F(DbGridTest, AColumnShowsItsTitleWhole)
{
    addStock("0001", "A01", 1, "Alpha");
    bind();
    grid.setColumns({{"QTY", "QUANTITY", 20}, {"PROD_CODE", {}, 0}});
    const QFontMetrics title(grid.horizontalHeader()->font());
    EXPECT_GE(grid.columnWidth(0), title.horizontalAdvance("QUANTITY"));
}

// A window its grid widens to show a long value stays within the screen, wherever it stood.
TEST_F(DbGridTest, AWindowItsGridWidensStaysOnTheScreen)
{
    addStock("0001", "A01", 1, QString(400, u'W'));
    stocks.open();
    QDialog window;
    auto *layout = new QVBoxLayout(&window);
    auto *inWindow = new ui::DbGrid(&window);
    layout->addWidget(inWindow);
    inWindow->setDataSource(&ds);
    const QRect available = window.screen()->availableGeometry();
    window.resize(300, 200);
    window.move(available.right() - 320, available.top() + 10);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    EXPECT_GT(window.width(), 300);
    EXPECT_LE(window.frameGeometry().right(), available.right());
    EXPECT_GE(window.frameGeometry().left(), available.left());
}

TEST_F(DbGridTest, TheCurrentRowFollowsTheCursorAndClicksAndKeysMoveIt)
{
    fillStocks(5);
    bind();
    EXPECT_EQ(grid.currentIndex().row(), 0);
    stocks.next();
    EXPECT_EQ(model->currentRow(), 1);
    EXPECT_EQ(grid.currentIndex().row(), 1);
    ASSERT_TRUE(stocks.locate("PROD_CODE", {code(3)}));
    EXPECT_EQ(grid.currentIndex().row(), 3);

    grid.setCurrentIndex(model->index(0, 1));
    EXPECT_EQ(current(), code(0));
    key(&grid, Qt::Key_Down);
    EXPECT_EQ(current(), code(1));
    EXPECT_EQ(grid.currentIndex().row(), 1);
    EXPECT_EQ(grid.currentIndex().column(), 1); // the column stays
}

// On a grid shown before its table opens (the table editor's), the first click on a cell of
// another row makes the model read its rows again: the cursor stays on the cell clicked, not on
// its row's first column, where typing would change another field.
TEST_F(DbGridTest, AClickOnAnotherRowsCellMakesThatCellCurrent)
{
    fillStocks(2);
    ASSERT_NO_FATAL_FAILURE(showBeforeTheTableOpens());
    const QModelIndex cell = model->index(1, 1);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(cell).center());
    EXPECT_EQ(current(), code(1));
    EXPECT_EQ(grid.currentIndex(), cell);
}

// A double click on a row that is not the current one is a double click on that row, as on
// the current one, also where the press makes the model read its rows again (a grid shown
// before its table opens).
TEST_F(DbGridTest, ADoubleClickOnAnotherRowIsADoubleClickOnIt)
{
    fillStocks(3);
    ASSERT_NO_FATAL_FAILURE(showBeforeTheTableOpens());
    QSignalSpy doubleClicked(&grid, &QAbstractItemView::doubleClicked);
    for (const int row : {1, 2, 2, 0}) {
        SCOPED_TRACE(row);
        doubleClicked.clear();
        test::doubleClick(grid.viewport(), grid.visualRect(model->index(row, 1)).center());
        EXPECT_EQ(current(), code(row));
        ASSERT_EQ(doubleClicked.count(), 1);
        EXPECT_EQ(doubleClicked.first().first().toModelIndex().row(), row);
    }
}

TEST_F(DbGridTest, ANewViewShowsItsOwnRows)
{
    fillStocks(5);
    bind();
    for (int r = 0; r < 5; ++r)
        cell(r, 0);
    stocks.last();
    stocks.setFilter(db::Filter::ne("PROD_CODE", code(2)));
    stocks.setFiltered(true);
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->currentRow(), 0);
    EXPECT_EQ(cell(2, 0), code(3));
    stocks.last();
    EXPECT_EQ(model->currentRow(), 3);
    EXPECT_EQ(cell(3, 0), code(4));
}

TEST_F(DbGridTest, ADetailGridFollowsItsMastersRecord)
{
    db::Table sales(&conn, "RvSales");
    sales.setIndexName("IDXLINENO_TYPE_TRANSNO");
    sales.open();
    sales.appendRecord({"INV", "1", 1});
    sales.appendRecord({"INV", "2", 2});
    db::Table items(&conn, "Rvitems");
    items.open();
    for (int line : {1, 1, 2, 2})
        items.appendRecord(
            {line, "INV", {}, QStringLiteral("L%1-%2").arg(line).arg(items.recordCount())});
    items.close();
    sales.first();
    db::DataSource dsSales(&sales);
    items.setIndexName("IDXITEMS_LINENO_TRANSTYPE");
    items.setMasterSource(&dsSales, "LINENO");
    items.open();
    db::DataSource dsItems(&items);
    grid.setDataSource(&dsItems);
    grid.setColumns({{"PROD_CODE", {}, 0}});
    model = grid.gridModel();
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(cell(0, 0), "L1-0");
    EXPECT_EQ(cell(1, 0), "L1-1");

    sales.next(); // the same number of lines, other records
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->currentRow(), 0);
    EXPECT_EQ(cell(0, 0), "L2-2");
    EXPECT_EQ(cell(1, 0), "L2-3");
}

TEST_F(DbGridTest, InsertShowsANewRowAndPostCancelAndDeleteReorderTheRows)
{
    fillStocks(3);
    bind();
    for (int r = 0; r < 3; ++r)
        cell(r, 0); // as a painting grid reads them
    stocks.next();
    stocks.insert();
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->currentRow(), 1); // before the record it was on
    EXPECT_EQ(cell(1, 0), "");
    EXPECT_EQ(cell(2, 0), code(1));
    stocks.fieldByName(u"PROD_CODE")->setValue("Z99");
    stocks.fieldByName(u"WHOUSE")->setValue("0001");
    EXPECT_EQ(cell(1, 0), "Z99"); // typed values show at once
    stocks.post();
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->currentRow(), 3); // in its place by the index
    EXPECT_EQ(grid.currentIndex().row(), 3);
    EXPECT_EQ(cell(1, 0), code(1));
    EXPECT_EQ(cell(3, 0), "Z99");

    stocks.first();
    stocks.insert();
    EXPECT_EQ(model->rowCount(), 5);
    stocks.cancel();
    EXPECT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->currentRow(), 0);
    EXPECT_EQ(cell(0, 0), code(0));

    stocks.next();
    stocks.remove();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->currentRow(), 1);
    EXPECT_EQ(cell(1, 0), code(2));
    EXPECT_EQ(cell(2, 0), "Z99");
}

TEST_F(DbGridTest, AnEditedCellWritesItsFieldAndLeavingTheRowPosts)
{
    fillStocks(3);
    bind();
    grid.setReadOnly(false);
    ASSERT_TRUE(model->flags(model->index(1, 2)) & Qt::ItemIsEditable);

    EXPECT_TRUE(model->setData(model->index(1, 2), "12.5"));
    EXPECT_EQ(current(), code(1));
    EXPECT_EQ(stocks.state(), DataSetState::Edit);
    EXPECT_EQ(cell(1, 2), "12.50");

    EXPECT_FALSE(model->setData(model->index(1, 2), "abc"));
    EXPECT_EQ(dialogs->messages().size(), 1);
    EXPECT_EQ(cell(1, 2), "12.50");

    grid.setCurrentIndex(model->index(0, 0));
    EXPECT_EQ(stocks.state(), DataSetState::Browse);
    EXPECT_EQ(current(), code(0));
    EXPECT_EQ(cell(1, 2), "12.50");
    db::Table check(&conn, "RvStocks");
    check.open();
    ASSERT_TRUE(check.locate("PROD_CODE", {code(1)}));
    EXPECT_EQ(check.fieldByName(u"QTY")->asFloat(), 12.5);
}

TEST_F(DbGridTest, AReadOnlyColumnShowsItsOwnTextAndIsNeverEdited)
{
    fillStocks(2);
    bind();
    grid.setReadOnly(false);
    ui::DbGridColumn hidden {"PROD_NAME", "Name", 0, true};
    hidden.text = [](const db::Field &f) { return QString(f.asString().size(), '*'); };
    grid.setColumns({{"PROD_CODE", {}, 0}, hidden});
    stocks.first();
    stocks.edit();
    stocks.fieldByName(u"PROD_NAME")->setValue("secret");
    EXPECT_EQ(cell(0, 1), "******");
    EXPECT_EQ(model->data(model->index(0, 1), Qt::EditRole).toString(), "******");
    EXPECT_FALSE(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->setData(model->index(0, 1), "typed"));
    EXPECT_EQ(stocks.fieldByName(u"PROD_NAME")->asString(), "secret");
    stocks.post();
    EXPECT_EQ(cell(0, 1), "******");
}

TEST_F(DbGridTest, ABigTableIsReadOnlyWhereTheGridLooks)
{
    const int rows = 10000;
    fillStocks(rows);
    bind();
    grid.resize(500, 300);
    grid.show();
    QApplication::processEvents(); // paints the first rows
    ASSERT_EQ(model->rowCount(), rows);
    EXPECT_EQ(cell(0, 0), code(0));
    EXPECT_EQ(cell(5, 2), "5,002.50");

    stocks.last();
    EXPECT_EQ(model->currentRow(), rows - 1);
    EXPECT_EQ(grid.currentIndex().row(), rows - 1);
    QApplication::processEvents();
    EXPECT_EQ(cell(rows - 2, 0), code(rows - 2));
    EXPECT_EQ(cell(rows - 1, 2), "10,003,999.50");
    stocks.moveBy(-3);
    EXPECT_EQ(grid.currentIndex().row(), rows - 4);

    grid.setCurrentIndex(model->index(rows - 50, 0));
    EXPECT_EQ(current(), code(rows - 50));
    key(&grid, Qt::Key_Up);
    EXPECT_EQ(current(), code(rows - 51));
    stocks.first();
    EXPECT_EQ(grid.currentIndex().row(), 0);
    QApplication::processEvents();
    QKeyEvent ctrlEnd(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(&grid, &ctrlEnd);
    EXPECT_EQ(current(), code(rows - 1));
    EXPECT_EQ(grid.currentIndex().row(), rows - 1);
    QApplication::processEvents();
    EXPECT_LT(model->recordsVisited(), 1000) << "the grid walked the table";

    // A jump far from any row read is found, and the rows around it are right.
    ASSERT_TRUE(stocks.locate("PROD_CODE", {code(7000)}));
    EXPECT_EQ(model->currentRow(), 7000);
    EXPECT_EQ(cell(6999, 0), code(6999));
    EXPECT_EQ(cell(7001, 0), code(7001));
    EXPECT_EQ(current(), code(7000));
}

// An editable grid adds rows by its keys: Down on the last row appends one (not a second while
// the new one is untouched, and an untouched one is dropped when left), Insert puts one before
// the current row; Tab stays in the row; the ellipsis of the current cell is clicked.
// The mouse adds rows too: a click in the empty part below the last row of an editable grid
// starts a new row there, as Down on the last row does; in a read-only grid it adds nothing.
TEST_F(DbGridTest, AClickBelowTheLastRowStartsANewOne)
{
    fillStocks(2);
    stocks.onNewRecord = [](db::DataSet &ds) { ds.fieldByName(u"WHOUSE")->setValue("0001"); };
    bind();
    grid.setColumns({{"PROD_CODE", {}, 0}, {"PROD_NAME", "Name", 0}, {"QTY", {}, 0}});
    grid.resize(600, 300);
    ASSERT_TRUE(activate(grid));
    const QPoint below(10, grid.rowViewportPosition(1) + grid.rowHeight(1) + 10);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, below);
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(stocks.state(), DataSetState::Browse);
    grid.setReadOnly(false);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, below);
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(stocks.state(), DataSetState::Insert);
    EXPECT_EQ(grid.currentIndex().row(), 2);
    // Clicked again before anything is typed, it waits for the values of the one it made.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
        QPoint(10, grid.rowViewportPosition(2) + grid.rowHeight(2) + 10));
    EXPECT_EQ(model->rowCount(), 3);
    stocks.cancel();
}

TEST_F(DbGridTest, KeysAddRowsTabStaysInTheRowAndTheEllipsisIsClicked)
{
    fillStocks(2);
    stocks.onNewRecord = [](db::DataSet &ds) { ds.fieldByName(u"WHOUSE")->setValue("0001"); };
    bind();
    ui::DbGridColumn name {"PROD_NAME", "Name", 0};
    name.ellipsis = true;
    grid.setColumns({{"PROD_CODE", {}, 0}, name, {"QTY", {}, 0}});
    grid.setReadOnly(false);
    grid.resize(600, 300);
    ASSERT_TRUE(activate(grid));
    const QSignalSpy clicks(&grid, &ui::DbGrid::editButtonClicked);
    const auto typeCell = [&](const QString &text) {
        QTest::keyClicks(&grid, text.left(1)); // the first key opens the editor
        QWidget *editor = QApplication::focusWidget();
        ASSERT_TRUE(qobject_cast<QLineEdit *>(editor));
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Tab);
    };

    QTest::mouseClick(
        grid.viewport(), Qt::LeftButton, {}, grid.visualRect(model->index(1, 0)).center());
    EXPECT_EQ(current(), code(1));
    QTest::keyClick(&grid, Qt::Key_Down);
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(stocks.state(), DataSetState::Insert);
    EXPECT_EQ(grid.currentIndex().row(), 2); // after the last row
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(model->rowCount(), 3); // the new row waits for its values
    QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_EQ(stocks.state(), DataSetState::Browse); // left untouched: dropped
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(current(), code(1));

    QTest::keyClick(&grid, Qt::Key_Down);
    ASSERT_EQ(stocks.state(), DataSetState::Insert);
    grid.setCurrentIndex(model->index(2, 0));
    typeCell("Z01");
    EXPECT_EQ(grid.currentIndex(), model->index(2, 1));
    // The current cell of an ellipsis column shows the button; a click on it is the signal.
    const QRect button = grid.editButtonRect(grid.currentIndex());
    ASSERT_FALSE(button.isEmpty());
    EXPECT_TRUE(grid.editButtonRect(model->index(0, 1)).isEmpty());
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, button.center());
    EXPECT_EQ(clicks.size(), 1);
    QTest::keyClick(&grid, Qt::Key_Tab);
    typeCell("7");
    EXPECT_EQ(grid.currentIndex(), model->index(2, 0)); // round the row, not to the next
    EXPECT_EQ(stocks.fieldByName(u"QTY")->asFloat(), 7);
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(model->rowCount(), 4); // the typed row posted, another appended
    EXPECT_EQ(stocks.state(), DataSetState::Insert);
    stocks.cancel();
    db::Table check(&conn, "RvStocks");
    check.open();
    ASSERT_TRUE(check.locate("PROD_CODE", {"Z01"}));
    EXPECT_EQ(check.fieldByName(u"QTY")->asFloat(), 7);

    // Insert: a new row before the current one.
    stocks.first();
    QTest::keyClick(&grid, Qt::Key_Insert);
    EXPECT_EQ(stocks.state(), DataSetState::Insert);
    EXPECT_EQ(model->currentRow(), 0);
    EXPECT_EQ(model->rowCount(), 4);
    stocks.cancel();
}

} // namespace
