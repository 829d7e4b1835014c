/*
 * Checks the data-aware widgets against real tables: each binds to a DataSource and a field name,
 * shows the current row through the field's display format, and follows the cursor, open and close
 * and the data set's enabled controls. Typing puts the data set into Edit, the field is written
 * only on Return, on leaving or on updateRecord(), and posting stays with the caller. A failed
 * write shows the engine's message through the scripted dialogs and keeps the text and the focus.
 * The fixture fills three stock rows A01, B02 and C03 in PRIMARY order and leaves the stock table
 * open on the first.
 */
#include "DbUiFixture.h"

#include "platform/db/Error.h"
#include "platform/ui/DbCheckBox.h"
#include "platform/ui/DbComboBox.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbFormat.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbLookupComboBox.h"
#include "platform/ui/DbMemo.h"
#include "platform/ui/DbNavigator.h"
#include "platform/ui/DbText.h"

#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using db::DataSetState;
using Nav = ui::DbNavigator;

// Money mask, also set on the stock QTY field in SetUp.
const QString kMoney = QStringLiteral("###,###,##0.00");

class DbControlsTest : public test::DbUiFixture
{
protected:
    void SetUp() override
    {
        DbUiFixture::SetUp();
        addStock("0001", "A01", 1234.5, "Alpha");
        addStock("0001", "B02", 3, "Beta");
        addStock("0001", "C03", 7, "Gamma");
        // The data set's name is the prefix of the engine's conversion message checked later.
        stocks.name = "taStocks";
        stocks.setIndexName("PRIMARY");
        stocks.open();
        stocks.fieldByName(u"QTY")->displayFormat = kMoney;
    }

    // A sale header row, left current in `sales`.
    void addSale(const QString &custNo, bool isVoid)
    {
        sales.open();
        sales.append();
        sales.fieldByName(u"TRANSTYPE")->setValue("CSL");
        sales.fieldByName(u"TRANSNO")->setValue("1");
        sales.fieldByName(u"CUSTNO")->setValue(custNo);
        sales.fieldByName(u"VOID")->setValue(isVoid);
        sales.fieldByName(u"DELIVERADD")->setValue("1 Main Street\nTown");
        sales.post();
    }

    // Reads through a second table on the same connection, so it sees only what has been posted,
    // never the edit buffer of `stocks`.
    QString stored(const QString &code, const QString &field)
    {
        db::Table t(&conn, "RvStocks");
        t.open();
        EXPECT_TRUE(t.locate("PROD_CODE", {code}));
        return t.fieldByName(field)->asString();
    }

    // Each table is declared before its DataSource, which takes its address and is therefore
    // destroyed first.
    db::Table stocks {&conn, "RvStocks"};
    db::DataSource dsStocks {&stocks};
    db::Table sales {&conn, "RvSales"};
    db::DataSource dsSales {&sales};
};

TEST_F(DbControlsTest, FormatValueAppliesEachFieldsDisplayFormat)
{
    sales.open();
    sales.append();
    db::Field *net = sales.fieldByName(u"TRANSNET");
    net->displayFormat = kMoney;
    EXPECT_EQ(ui::formatValue(*net), ""); // null shows empty, not 0.00
    net->setValue(1234.5);
    EXPECT_EQ(ui::formatValue(*net), "1,234.50");
    sales.fieldByName(u"TRANSDATE")->setValue(QDate(2026, 3, 7));
    EXPECT_EQ(ui::formatValue(*sales.fieldByName(u"TRANSDATE")), "07/03/2026");
    // Days in turn, two of them in the same place among the texts kept, and masks in turn.
    db::Field *date = sales.fieldByName(u"TRANSDATE");
    // The second date is 512 days on, 01/08/2027; the next two share a mask and differ by one day.
    const struct
    {
        QDate day;
        const char *mask, *text;
    } dates[] = {
        {{2026, 3, 7}, "", "07/03/2026"},
        {QDate(2026, 3, 7).addDays(512), "", "01/08/2027"},
        {{2026, 3, 7}, "d mmm yy", "7 Mar 26"},
        {{2026, 3, 8}, "d mmm yy", "8 Mar 26"},
        {{2026, 3, 7}, "", "07/03/2026"},
    };
    // Two rounds over the same table catch any text carried over from an earlier value or mask.
    for (int round = 0; round < 2; ++round)
        for (const auto &d : dates) {
            date->displayFormat = QString::fromUtf8(d.mask);
            date->setValue(d.day);
            EXPECT_EQ(ui::formatValue(*date), d.text) << d.mask;
            // The two-argument form formats a given value with the field's mask and must agree
            // with the field's own value.
            EXPECT_EQ(ui::formatValue(*date, date->value()), d.text) << d.mask;
        }
    date->displayFormat.clear();
    sales.fieldByName(u"TRANSTIME")->setValue(QTime(9, 5, 0));
    EXPECT_EQ(ui::formatValue(*sales.fieldByName(u"TRANSTIME")), "09:05:00");
    db::Field *lineNo = sales.fieldByName(u"LINENO");
    lineNo->setValue(7);
    EXPECT_EQ(ui::formatValue(*lineNo), "7");
    lineNo->displayFormat = "0000";
    EXPECT_EQ(ui::formatValue(*lineNo), "0007");
    db::Field *isVoid = sales.fieldByName(u"VOID");
    isVoid->setValue(true);
    EXPECT_EQ(ui::formatValue(*isVoid), "True");
    // For a boolean, the first section of the mask is the text for true.
    isVoid->displayFormat = "Yes;No";
    EXPECT_EQ(ui::formatValue(*isVoid), "Yes");
    // Drops the appended row so nothing is posted.
    sales.cancel();
}

TEST_F(DbControlsTest, EditAndTextShowTheCurrentRowFormattedAndFollowTheCursor)
{
    ui::DbEdit qty, code;
    ui::DbText name;
    qty.setDataSource(&dsStocks);
    qty.setDataField("QTY");
    code.setDataField("PROD_CODE"); // field first, source second: either order binds
    code.setDataSource(&dsStocks);
    name.setDataSource(&dsStocks);
    // The field is found whatever the case of its name.
    name.setDataField("prod_name");
    EXPECT_EQ(qty.text(), "1,234.50");
    EXPECT_EQ(name.text(), "Alpha");
    // The length limit follows the bound field's size.
    EXPECT_EQ(code.maxLength(), 15);

    stocks.next();
    EXPECT_EQ(qty.text(), "3.00");
    EXPECT_EQ(name.text(), "Beta");

    // Muted while the data set's controls are disabled, caught up when enabled.
    stocks.disableControls();
    stocks.last();
    EXPECT_EQ(name.text(), "Beta");
    stocks.enableControls();
    EXPECT_EQ(name.text(), "Gamma");
    EXPECT_EQ(qty.text(), "7.00");

    // A closed data set empties the edit and makes it read-only; QLineEdit::isReadOnly reads the
    // widget's own state, not the DbEdit setting.
    stocks.close();
    EXPECT_EQ(qty.text(), "");
    EXPECT_TRUE(qty.QLineEdit::isReadOnly());
    stocks.open();
    EXPECT_EQ(code.text(), "A01"); // fields made anew at open are found again
    EXPECT_FALSE(code.QLineEdit::isReadOnly());
}

// Clicked into, a read-only edit keeps showing money as money; an edit that takes typing shows
// the plain number rounded to its format's decimals, never the raw double.
TEST_F(DbControlsTest, AFocusedEditShowsMoneyFormattedOrPlainButRounded)
{
    stocks.edit();
    // A value with more decimals than the mask, so the two-decimal rounding to 1234.57 shows.
    stocks.fieldByName(u"QTY")->setValue(1234.56896551724);
    stocks.post();
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *shown = new ui::DbEdit;
    auto *typed = new ui::DbEdit;
    for (ui::DbEdit *e : {shown, typed}) {
        e->setDataSource(&dsStocks);
        e->setDataField("QTY");
        layout->addWidget(e);
    }
    shown->setReadOnly(true);
    ASSERT_TRUE(activate(window));
    QTest::mouseClick(shown, Qt::LeftButton);
    ASSERT_TRUE(shown->hasFocus());
    EXPECT_EQ(shown->text(), "1,234.57");
    EXPECT_EQ(typed->text(), "1,234.57");
    QTest::mouseClick(typed, Qt::LeftButton);
    ASSERT_TRUE(typed->hasFocus());
    // Focused and writable, the edit shows the number without separators but still rounded to the
    // mask's two decimals.
    EXPECT_EQ(typed->text(), "1234.57");
    EXPECT_EQ(shown->text(), "1,234.57");
    // Left without typing, the value stays as it was.
    QTest::mouseClick(shown, Qt::LeftButton);
    // Leaving without typing neither starts an edit nor writes the rounded text back over the
    // stored value.
    EXPECT_EQ(stocks.state(), db::DataSetState::Browse);
    EXPECT_DOUBLE_EQ(stocks.fieldByName(u"QTY")->asFloat(), 1234.56896551724);
    EXPECT_EQ(typed->text(), "1,234.57");
}

TEST_F(DbControlsTest, TypingEditsTheDataSetAndEnterWritesTheFieldLeavingThePostToTheCaller)
{
    ui::DbEdit name;
    name.setDataSource(&dsStocks);
    name.setDataField("PROD_NAME");
    name.selectAll();
    // Typing starts an edit on the data set but leaves the field untouched until the text is
    // written.
    type(&name, "Omega");
    EXPECT_EQ(stocks.state(), DataSetState::Edit);
    EXPECT_TRUE(name.isModified());
    EXPECT_EQ(stocks.fieldByName(u"PROD_NAME")->asString(), "Alpha");

    key(&name, Qt::Key_Return);
    EXPECT_EQ(stocks.fieldByName(u"PROD_NAME")->asString(), "Omega");
    EXPECT_EQ(stocks.state(), DataSetState::Edit);
    // The field holds Omega, but nothing is posted yet, so the stored row still reads Alpha.
    EXPECT_EQ(stored("A01", "PROD_NAME"), "Alpha");
    stocks.post();
    EXPECT_EQ(stored("A01", "PROD_NAME"), "Omega");

    // Escape drops what was typed.
    name.selectAll();
    type(&name, "Junk");
    key(&name, Qt::Key_Escape);
    // Escape restores the field's text and clears the modified flag without any dialog.
    EXPECT_EQ(name.text(), "Omega");
    EXPECT_FALSE(name.isModified());
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(DbControlsTest, ABadNumberShowsTheEnginesMessageAndKeepsTheTextAndTheFocus)
{
    QWidget window;
    auto *qty = new ui::DbEdit(&window);
    auto *other = new QLineEdit(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(qty);
    layout->addWidget(other);
    qty->setDataSource(&dsStocks);
    qty->setDataField("QTY");
    ASSERT_TRUE(activate(window));

    qty->setFocus();
    ASSERT_TRUE(qty->hasFocus());
    // Focused, the mask's two decimals still round 1234.5, which needs no trailing zero, so it
    // shows as 1234.5.
    EXPECT_EQ(qty->text(), "1234.5"); // the plain value while typing
    qty->selectAll();
    type(qty, "12x");
    // Leaving tries to write the text; the bad number raises the engine's message, and the edit
    // keeps the focus, the text and the old field value.
    other->setFocus();
    const QString message = "taStocks: '12x' is not a valid floating point value for field QTY";
    EXPECT_EQ(dialogs->messages(), QStringList {message});
    EXPECT_TRUE(qty->hasFocus());
    EXPECT_EQ(qty->text(), "12x");
    EXPECT_EQ(stocks.fieldByName(u"QTY")->asFloat(), 1234.5);

    // Return tries the same write again and shows the same message a second time.
    key(qty, Qt::Key_Return);
    EXPECT_EQ(dialogs->messages(), QStringList({message, message}));
    EXPECT_EQ(qty->text(), "12x");

    qty->selectAll();
    type(qty, "99.5");
    other->setFocus();
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(stocks.fieldByName(u"QTY")->asFloat(), 99.5);
    // Once the focus is elsewhere, the written value shows through the mask again, and no further
    // message came.
    EXPECT_EQ(qty->text(), "99.50"); // formatted again once left
    EXPECT_EQ(dialogs->messages().size(), 2);
}

TEST_F(DbControlsTest, UpperCaseEditAndReadOnlyCases)
{
    ui::DbEdit code;
    code.setCharCase(ui::DbEdit::CharCase::Upper);
    code.setDataSource(&dsStocks);
    code.setDataField("PROD_CODE");
    code.selectAll();
    // Upper case is applied to what is typed, so ab1 lands as AB1.
    type(&code, "ab1");
    EXPECT_EQ(code.text(), "AB1");
    // updateRecord writes the edit's text into the field and reports success.
    EXPECT_TRUE(code.updateRecord());
    EXPECT_EQ(stocks.fieldByName(u"PROD_CODE")->asString(), "AB1");
    // Restores the row so later steps see A01 again.
    stocks.cancel();

    code.setReadOnly(true);
    EXPECT_TRUE(code.QLineEdit::isReadOnly());
    code.setReadOnly(false);
    EXPECT_FALSE(code.QLineEdit::isReadOnly());

    // A calculated field and a query's column cannot be written.
    db::Table calc(&conn, "RvStocks");
    calc.addField("QTY");
    calc.addCalcField("DOUBLED", db::FieldType::Double)->displayFormat = kMoney;
    // DOUBLED is worked out from QTY each time a row is read: 1234.5 times 2 gives 2469, shown as
    // 2,469.00.
    calc.onCalcFields = [](db::DataSet &d) {
        d.fieldByName(u"DOUBLED")->setValue(d.fieldByName(u"QTY")->asFloat() * 2);
    };
    calc.open();
    db::DataSource dsCalc(&calc);
    ui::DbEdit doubled;
    doubled.setDataSource(&dsCalc);
    doubled.setDataField("DOUBLED");
    EXPECT_EQ(doubled.text(), "2,469.00");
    EXPECT_TRUE(doubled.QLineEdit::isReadOnly());

    db::Query query(&conn);
    // A query's column is bound read-only, as is the calculated field above.
    query.setSql("SELECT PROD_CODE FROM RvStocks");
    query.open();
    db::DataSource dsQuery(&query);
    ui::DbEdit fromQuery;
    fromQuery.setDataSource(&dsQuery);
    fromQuery.setDataField("PROD_CODE");
    EXPECT_EQ(fromQuery.text(), "A01");
    EXPECT_TRUE(fromQuery.QLineEdit::isReadOnly());
}

TEST_F(DbControlsTest, CheckBoxShowsAndWritesBooleanAndTextFields)
{
    addSale("T", false);
    ui::DbCheckBox isVoid, flag;
    isVoid.setDataSource(&dsSales);
    isVoid.setDataField("VOID");
    // Several checked values are split on ';', so the CUSTNO value T matches the second one.
    flag.setValueChecked("Y;T");
    flag.setValueUnchecked("N");
    flag.setDataSource(&dsSales);
    flag.setDataField("CUSTNO");
    EXPECT_FALSE(isVoid.isChecked());
    EXPECT_TRUE(flag.isChecked());

    isVoid.click();
    EXPECT_TRUE(isVoid.isChecked());
    EXPECT_TRUE(sales.fieldByName(u"VOID")->asBoolean());
    EXPECT_EQ(sales.state(), DataSetState::Edit);
    // Unchecking a text field writes the unchecked value N.
    flag.click();
    EXPECT_EQ(sales.fieldByName(u"CUSTNO")->asString(), "N");
    EXPECT_FALSE(flag.isChecked());

    // Cancelling the edit puts the box back to the row's value; a read-only box ignores clicks and
    // leaves the data set in Browse.
    sales.cancel();
    EXPECT_FALSE(isVoid.isChecked());
    isVoid.setReadOnly(true);
    isVoid.click();
    EXPECT_FALSE(isVoid.isChecked());
    EXPECT_EQ(sales.state(), DataSetState::Browse);
}

TEST_F(DbControlsTest, ComboBoxShowsTheMatchingItemAndWritesTheChoice)
{
    addSale("C1", false);
    ui::DbComboBox transType;
    transType.addItems({"INV", "csl", "CRN"});
    transType.setDataSource(&dsSales);
    transType.setDataField("TRANSTYPE");
    // CSL in the row matches the item csl.
    EXPECT_EQ(transType.currentIndex(), 1); // any case matches

    transType.setCurrentIndex(2);
    // setCurrentIndex alone does not emit activated, so the signal is raised by hand to stand for
    // a user's choice, which writes the item's text.
    emit transType.activated(2);
    EXPECT_EQ(sales.fieldByName(u"TRANSTYPE")->asString(), "CRN");
    EXPECT_EQ(sales.state(), DataSetState::Edit);

    // A value with no matching item leaves no item chosen, and cancel brings back the row's item.
    sales.fieldByName(u"TRANSTYPE")->setValue("XYZ");
    EXPECT_EQ(transType.currentIndex(), -1);
    sales.cancel();
    EXPECT_EQ(transType.currentIndex(), 1);
}

TEST_F(DbControlsTest, LookupComboShowsTheListTextOfTheKeyAndWritesTheChosenKey)
{
    db::Table clients(&conn, "RvClients");
    clients.setIndexName("PRIMARY");
    clients.open();
    clients.appendRecord({"C1", "Alpha Stores"});
    clients.appendRecord({"C2", "Beta Traders"});
    ASSERT_TRUE(clients.locate("CUSTNO", {"C2"}));
    db::DataSource dsClients(&clients);
    addSale("C2", false);

    ui::DbLookupComboBox customer;
    customer.setListSource(&dsClients);
    customer.setKeyField("CUSTNO");
    customer.setListField("CUSTNAME");
    customer.setDataSource(&dsSales);
    customer.setDataField("CUSTNO");
    EXPECT_EQ(customer.count(), 2);
    // The list text is looked up through the key field in the list source, and the key itself
    // stays available.
    EXPECT_EQ(customer.currentText(), "Beta Traders");
    EXPECT_EQ(customer.keyValue().toString(), "C2");
    // Reading the list leaves the list's cursor where it was.
    EXPECT_EQ(clients.fieldByName(u"CUSTNO")->asString(), "C2");

    const int alpha = customer.findText("Alpha Stores");
    customer.setCurrentIndex(alpha);
    // Choosing an item writes its key, not its text, into the data field.
    emit customer.activated(alpha);
    EXPECT_EQ(sales.fieldByName(u"CUSTNO")->asString(), "C1");
    EXPECT_EQ(customer.currentText(), "Alpha Stores");
    EXPECT_EQ(sales.state(), DataSetState::Edit);
    sales.cancel();

    // A client posted to the list shows the next time the combo shows a row.
    clients.appendRecord({"C3", "Gamma Ltd"});
    sales.edit();
    // Changing the key reloads the list, so the newly appended C3 is found.
    sales.fieldByName(u"CUSTNO")->setValue("C3");
    EXPECT_EQ(customer.count(), 3);
    EXPECT_EQ(customer.currentText(), "Gamma Ltd");
    sales.fieldByName(u"CUSTNO")->setValue("ZZ");
    EXPECT_EQ(customer.currentIndex(), -1);
    sales.cancel();

    // Two list fields show side by side; the key is still what is stored.
    customer.setListField("CUSTNO;CUSTNAME");
    EXPECT_EQ(customer.itemText(0), "C1  Alpha Stores");
    EXPECT_EQ(customer.itemData(0).toString(), "C1");
}

TEST_F(DbControlsTest, MemoShowsTheTextAndWritesWhatWasTyped)
{
    addSale("C1", false);
    ui::DbMemo memo;
    memo.setDataSource(&dsSales);
    memo.setDataField("DELIVERADD");
    EXPECT_EQ(memo.toPlainText(), "1 Main Street\nTown");
    EXPECT_EQ(sales.state(), DataSetState::Browse);

    memo.selectAll();
    // Changing the text starts an edit, and updateRecord writes it into the field.
    memo.insertPlainText("2 High Road\nCity");
    EXPECT_EQ(sales.state(), DataSetState::Edit);
    EXPECT_TRUE(memo.updateRecord());
    EXPECT_EQ(sales.fieldByName(u"DELIVERADD")->asString(), "2 High Road\nCity");
    sales.post();
    EXPECT_EQ(memo.toPlainText(), "2 High Road\nCity");
}

TEST_F(DbControlsTest, NavigatorMovesAndEnablesItsButtonsByTheCursor)
{
    Nav nav;
    nav.setDataSource(&dsStocks);
    auto enabled = [&](Nav::Button b) { return nav.button(b)->isEnabled(); };
    // On the first row First and Prior are disabled, and Post stays disabled while the data set
    // browses.
    EXPECT_FALSE(enabled(Nav::First));
    EXPECT_FALSE(enabled(Nav::Prior));
    EXPECT_TRUE(enabled(Nav::Next));
    EXPECT_TRUE(enabled(Nav::Edit));
    EXPECT_FALSE(enabled(Nav::Post));
    EXPECT_EQ(nav.button(Nav::Delete)->objectName(), "nbDelete");

    nav.button(Nav::Next)->click();
    EXPECT_EQ(stocks.fieldByName(u"PROD_CODE")->asString(), "B02");
    EXPECT_TRUE(enabled(Nav::Prior));
    EXPECT_TRUE(nav.click(Nav::Last));
    EXPECT_FALSE(enabled(Nav::Next));
    EXPECT_FALSE(enabled(Nav::Last));

    // In Edit, Post and Cancel are enabled and Edit and Refresh disabled; click() reports whether
    // the action ran.
    EXPECT_TRUE(nav.click(Nav::Edit));
    EXPECT_TRUE(enabled(Nav::Post));
    EXPECT_TRUE(enabled(Nav::Cancel));
    EXPECT_FALSE(enabled(Nav::Edit));
    EXPECT_FALSE(enabled(Nav::Refresh));
    EXPECT_TRUE(nav.click(Nav::Cancel));
    EXPECT_EQ(stocks.state(), DataSetState::Browse);

    // A query's result moves but cannot be changed.
    db::Query query(&conn);
    query.setSql("SELECT PROD_CODE FROM RvStocks");
    query.open();
    db::DataSource dsQuery(&query);
    // Pointing the navigator at a query keeps moving enabled but disables every change.
    nav.setDataSource(&dsQuery);
    EXPECT_TRUE(enabled(Nav::Next));
    EXPECT_FALSE(enabled(Nav::Insert));
    EXPECT_FALSE(enabled(Nav::Delete));
    EXPECT_FALSE(enabled(Nav::Edit));
}

TEST_F(DbControlsTest, NavigatorDeleteAsksFirst)
{
    Nav nav;
    nav.setDataSource(&dsStocks);
    dialogs->answerNo();
    // Answering No refuses the delete: click() returns false and all three rows stay.
    EXPECT_FALSE(nav.click(Nav::Delete));
    EXPECT_EQ(stocks.recordCount(), 3);
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown()[0].kind, ui::ScriptedDialogs::Kind::Confirm);
    EXPECT_EQ(dialogs->shown()[0].text, "Delete record?");
    EXPECT_EQ(dialogs->shown()[0].defaultButton, ui::mrNo); // Enter keeps the record

    dialogs->answerYes();
    // With Yes the first row A01 goes and the cursor lands on B02.
    EXPECT_TRUE(nav.click(Nav::Delete));
    EXPECT_EQ(stocks.recordCount(), 2);
    EXPECT_EQ(stocks.fieldByName(u"PROD_CODE")->asString(), "B02");

    // Without confirmation the delete runs with no dialog, so the shown count stays at two.
    nav.confirmDelete = false;
    EXPECT_TRUE(nav.click(Nav::Delete));
    EXPECT_EQ(stocks.recordCount(), 1);
    EXPECT_EQ(dialogs->shown().size(), 2u);
}

TEST_F(DbControlsTest, NavigatorPostWritesWhatTheFocusedEditHoldsFirst)
{
    QWidget window;
    auto *qty = new ui::DbEdit(&window);
    auto *nav = new Nav(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(qty);
    layout->addWidget(nav);
    qty->setDataSource(&dsStocks);
    qty->setDataField("QTY");
    nav->setDataSource(&dsStocks);
    ASSERT_TRUE(activate(window));
    qty->setFocus();

    qty->selectAll();
    type(qty, "abc");
    // Post first writes the focused edit's text; the bad number fails, the data set stays in Edit
    // and the edit keeps the focus.
    nav->button(Nav::Post)->click();
    EXPECT_EQ(dialogs->messages().size(), 1);
    EXPECT_EQ(stocks.state(), DataSetState::Edit); // refused: nothing posted
    EXPECT_TRUE(qty->hasFocus());

    qty->selectAll();
    type(qty, "42");
    // A good number is written and posted in one click, and the focused edit shows it plain.
    nav->button(Nav::Post)->click();
    EXPECT_EQ(stocks.state(), DataSetState::Browse);
    EXPECT_EQ(stored("A01", "QTY"), "42");
    EXPECT_EQ(qty->text(), "42"); // focused: the plain value
}

TEST_F(DbControlsTest, ControlsForgetADestroyedDataSourceAndFollowANewDataSet)
{
    auto source = std::make_unique<db::DataSource>(&stocks);
    ui::DbEdit edit;
    edit.setDataSource(source.get());
    edit.setDataField("PROD_CODE");
    ui::DbGrid grid;
    grid.setDataSource(source.get());
    Nav nav;
    nav.setDataSource(source.get());
    ui::DbLookupComboBox lookup;
    lookup.setListSource(source.get());
    lookup.setKeyField("PROD_CODE");
    EXPECT_EQ(grid.model()->rowCount(), 3);
    EXPECT_EQ(lookup.count(), 3);

    db::Table other(&conn, "RvStocks");
    other.setIndexFieldNames("PROD_NAME");
    other.open();
    other.last();
    // Giving the source another data set rebinds every control: the other table, ordered by name
    // and on its last row, is on Gamma, code C03, at row index 2.
    source->setDataSet(&other);
    EXPECT_EQ(edit.text(), "C03");
    EXPECT_EQ(grid.gridModel()->currentRow(), 2);

    // Destroying the source clears every control's pointer to it and empties what they show.
    source.reset();
    EXPECT_EQ(edit.dataSource(), nullptr);
    EXPECT_EQ(edit.text(), "");
    EXPECT_EQ(grid.dataSource(), nullptr);
    EXPECT_EQ(grid.model()->rowCount(), 0);
    EXPECT_EQ(nav.dataSource(), nullptr);
    EXPECT_FALSE(nav.button(Nav::Next)->isEnabled());
    EXPECT_EQ(lookup.listSource(), nullptr);
    // Moving the old table afterwards reaches no control.
    stocks.next(); // nothing listens any more
}

} // namespace
