/*
 * Tests the shared entry-form pattern through a bare form over the employees table. The buttons,
 * navigator and code edit follow the table's state, and Save, Cancel, Ctrl+D and F2 act on the
 * table through them. SaveTogether keeps a group of writes all-or-none. Each master window opened
 * by its Back Office command refuses a code already on file: the refusal names the existing row,
 * and the keyboard is left on the code control.
 */
#include "backoffice/EntryForm.h"

#include "BackofficeTestSupport.h"
#include "platform/db/Error.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbNavigator.h"

#include <QApplication>
#include <QFormLayout>
#include <QPushButton>

namespace {

using test::stored;

// The pattern over the employees, with nothing of its own but a counted F2.
class Form : public TEntryForm
{
public:
    // The code and name edits go into Body. The code edit becomes the code control, which is the
    // one the tests send Ctrl+D and F2 to and whose read-only flag they check. The employees
    // source is made active, so the buttons can follow its table.
    Form()
    {
        auto *form = new QFormLayout(Body);
        code = entry::addEdit(form, "Code", &dmRivex->dsEmployees, QStringLiteral("CODE"), true);
        name = entry::addEdit(form, "Names", &dmRivex->dsEmployees, QStringLiteral("EMPLOYEE"));
        setCodeControl(code);
        setActiveSource(&dmRivex->dsEmployees);
    }
    // Counting the calls lets the F2 test show the key reached FindRecord exactly once.
    void FindRecord() override { ++finds; }
    ui::DbEdit *code;
    ui::DbEdit *name;
    int finds = 0;
};

class EntryFormTest : public test::PosFixture
{
protected:
    void SetUp() override
    {
        // The base setup runs first so dmRivex exists before the two employees are seeded, and the
        // form is built last so it opens over them.
        PosFixture::SetUp();
        set(dmRivex->taEmployees, {{"CODE", "E001"}, {"EMPLOYEE", "JANE"}});
        set(dmRivex->taEmployees, {{"CODE", "E002"}, {"EMPLOYEE", "JOHN"}});
        form = std::make_unique<Form>();
    }
    void TearDown() override
    {
        // The form goes before the base teardown, the reverse of SetUp, while the data module its
        // edits bind to still exists.
        form.reset();
        PosFixture::TearDown();
    }
    // What the buttons show: Save, Cancel, Close, navigator enabled; Add shown; code editable.
    std::vector<bool> buttons() const
    {
        // The order here must match the expected vectors in the tests, for example {false, false,
        // true, true, true, false} when browsing.
        return {form->bbSave->isEnabled(), form->bbCancel->isEnabled(), form->bbClose->isEnabled(),
            form->Navigator->isEnabled(), !form->bbAdd->isHidden(), !form->code->isReadOnly()};
    }
    void press(QWidget *target, int key, Qt::KeyboardModifiers modifiers, const QString &text)
    {
        // The event is sent straight to the target, so the test does not depend on where the
        // keyboard focus is.
        QKeyEvent e(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(target, &e);
    }
    std::unique_ptr<Form> form;
};

TEST_F(EntryFormTest, ButtonsFollowTheStateOfTheTable)
{
    const std::vector<bool> browsing {false, false, true, true, true, false};
    const std::vector<bool> inserting {true, true, false, false, false, true};
    // Editing differs from inserting only in the last flag: a row on file keeps its code
    // read-only.
    const std::vector<bool> editing {true, true, false, false, false, false};
    EXPECT_EQ(buttons(), browsing);
    form->bbAddClick();
    EXPECT_EQ(buttons(), inserting);
    form->bbCancelClick();
    EXPECT_EQ(buttons(), browsing);
    // The edit is started on the table itself, not through a button, to show the form tracks the
    // table's state.
    dmRivex->taEmployees.edit();
    EXPECT_EQ(buttons(), editing);
    form->bbCancelClick();
    EXPECT_EQ(buttons(), browsing);
}

TEST_F(EntryFormTest, AddSaveAndCancelActThroughTheNavigator)
{
    form->bbAddClick();
    dmRivex->taEmployees.fieldByName(u"CODE")->setValue("E003");
    dmRivex->taEmployees.fieldByName(u"EMPLOYEE")->setValue("MARY");
    form->bbSaveClick();
    EXPECT_EQ(dmRivex->taEmployees.state(), db::DataSetState::Browse);
    EXPECT_EQ(stored("RvEmployees", "CODE", "E003", "EMPLOYEE").toString(), "MARY");

    dmRivex->taEmployees.edit();
    dmRivex->taEmployees.fieldByName(u"EMPLOYEE")->setValue("MARIA");
    // Cancel discards the pending MARIA, so the stored name stays MARY.
    form->bbCancelClick();
    EXPECT_EQ(stored("RvEmployees", "CODE", "E003", "EMPLOYEE").toString(), "MARY");

    // Save while browsing has nothing to save and writes no row.
    form->bbSaveClick();
    db::Table all(&dmRivex->dbRivex, "RvEmployees");
    all.open();
    // Three rows means the two seeded rows plus E003, with no extra row from the idle Save.
    EXPECT_EQ(all.recordCount(), 3);
}

TEST_F(EntryFormTest, CtrlDInTheCodeDeletesWithTheNavigatorsConfirmationAndF2Finds)
{
    ASSERT_TRUE(dmRivex->taEmployees.locate("CODE", {"E002"}));
    // The answers are queued in order: No for the first delete confirmation, then Yes for the
    // second.
    dialogs->answerNo().answerYes();
    // Character 4 is the control code that Ctrl+D types. It is given as the event text alongside
    // the key.
    press(form->code, Qt::Key_D, Qt::ControlModifier, QString(QChar(4)));
    EXPECT_TRUE(stored("RvEmployees", "CODE", "E002", "CODE").isValid());
    press(form->code, Qt::Key_D, Qt::ControlModifier, QString(QChar(4)));
    // Only the row located earlier, E002, goes; E001 stays.
    EXPECT_FALSE(stored("RvEmployees", "CODE", "E002", "CODE").isValid());
    EXPECT_TRUE(stored("RvEmployees", "CODE", "E001", "CODE").isValid());
    EXPECT_EQ(dialogs->shown().at(0).text, "Delete record?");
    press(form->code, Qt::Key_F2, Qt::NoModifier, QString());
    EXPECT_EQ(form->finds, 1);
}

TEST_F(EntryFormTest, SaveTogetherKeepsAllWritesOrNone)
{
    // Each write opens its own table on dbRivex, so it runs inside whatever transaction
    // SaveTogether holds on that connection.
    const auto write = [](const char *code) {
        db::Table t(&dmRivex->dbRivex, "RvEmployees");
        t.open();
        t.append();
        t.fieldByName(u"CODE")->setValue(code);
        t.post();
    };
    bool undone = false;
    // The undo callback runs and the error propagates. The row written before the throw is gone
    // and no transaction is left open.
    EXPECT_THROW(SaveTogether(
                     dmRivex->dbRivex,
                     [&] {
                         write("E010");
                         throw db::Error("disk full");
                     },
                     [&] { undone = true; }),
        db::Error);
    EXPECT_TRUE(undone);
    EXPECT_FALSE(stored("RvEmployees", "CODE", "E010", "CODE").isValid());
    EXPECT_FALSE(dmRivex->dbRivex.inTransaction());
    // Without an undo callback, a body that does not throw keeps its write.
    SaveTogether(dmRivex->dbRivex, [&] { write("E011"); });
    EXPECT_TRUE(stored("RvEmployees", "CODE", "E011", "CODE").isValid());
}

} // namespace

#include "BackOfficeFixture.h"
#include "backoffice/EdAccount.h"
#include "backoffice/EdCodes.h"
#include "backoffice/EdCustomer.h"
#include "backoffice/EdEmployees.h"
#include "backoffice/EdProduct.h"

#include <QTest>

namespace {

// Every master window of the Back Office page, opened by its command with every right.
class MasterCodePageTest : public test::BackOfficeFixture
{
protected:
    // Every right, user level 9 and the four gates marked passed let each command open its window
    // without a password or rights prompt.
    void SetUp() override
    {
        BackOfficeFixture::SetUp();
        everyRight();
        gUserLevel = 9;
        for (auto gate : {TBackOffice::ManagerGate, TBackOffice::SetupGate,
                 TBackOffice::AccountingGate, TBackOffice::GoodsGate})
            page->gatePassed(gate);
    }
    void TearDown() override
    {
        // gUserLevel is put back to 5 so the raised level does not carry into later tests.
        gUserLevel = 5;
        BackOfficeFixture::TearDown();
    }
    // The table and field are spliced into the SQL text, while the code goes in as a bound
    // parameter.
    static int rows(const QString &table, const QString &field, const QString &code)
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql(QString("Select Count(*) As N From %1 Where %2 = :c").arg(table, field));
        q.setParam("c", code);
        q.open();
        return int(q.fieldByName(u"N")->asInteger());
    }
};

// A master's window, its command and its keys: `add` starts a new row (the code control then
// has the keyboard), `name` is the edit of the row's name.
struct MasterWindow
{
    const char *command;
    const char *table;
    const char *codeField;
    const char *code;
    // Builds a fresh window for the row. The window is registered under windowClass so
    // RunCommand(command) shows it.
    std::function<std::unique_ptr<TEntryForm>()> make;
    const char *windowClass;
    std::function<void(TEntryForm &)> add;
    std::function<QWidget *(TEntryForm &)> name;
};

// Returns the first bound edit whose field matches case-insensitively, skipping the code control.
// It returns null when there is none, which the test asserts against.
ui::DbEdit *editOf(TEntryForm &w, const char *field)
{
    for (ui::DbEdit *e : w.findChildren<ui::DbEdit *>())
        if (e->dataField().compare(QLatin1String(field), Qt::CaseInsensitive) == 0
            && e != w.codeControl())
            return e;
    return nullptr;
}

// A code added through a master window is refused the second time it is added: the message
// names the row on file, the keyboard stays on the code and nothing more is written.
TEST_F(MasterCodePageTest, ACodeOnFileIsRefusedByEveryMasterWindow)
{
    const auto byAdd = [](TEntryForm &w) { test::click(w.bbAdd); };
    const auto named = [](const char *field) {
        return [field](TEntryForm &w) -> QWidget * { return editOf(w, field); };
    };
    // The four code-list windows share TfmEdCodes on a CODE field, with DBEdit2 as the name edit.
    const auto codeWindow = [&](const char *command, const char *table, const char *code) {
        return MasterWindow {command, table, "CODE", code,
            [] { return std::make_unique<TfmEdCodes>(); }, "TfmEdCodes", byAdd,
            [](TEntryForm &w) -> QWidget * { return static_cast<TfmEdCodes &>(w).DBEdit2; }};
    };
    const MasterWindow windows[] = {
        {"sbD1", "RvClients", "CUSTNO", "C100", [] { return std::make_unique<TfmEdCustomer>(); },
            "TfmEdCustomer", byAdd, named("CUSTNAME")},
        {"sbC1", "RvSuppliers", "CUSTNO", "S100", [] { return std::make_unique<TfmEdCustomer>(); },
            "TfmEdCustomer", byAdd, named("CUSTNAME")},
        {"sbP2", "RvStocks", "PROD_CODE", "P100", [] { return std::make_unique<TfmEdProduct>(); },
            "TfmEdProduct", byAdd, named("PROD_NAME")},
        {"sbA1", "RvAcCharts", "ACCOUNTNO", "6100",
            [] { return std::make_unique<TfmEdAccount>(); }, "TfmEdAccount", byAdd,
            named("ACCOUNT")},
        {"sbM7", "RvEmployees", "CODE", "E100", [] { return std::make_unique<TfmEdEmployees>(); },
            "TfmEdEmployees", byAdd, named("EMPLOYEE")},
        codeWindow("sbP7", "RvWarehouse", "0100"),
        codeWindow("sbM5", "RvDepartments", "D100"),
        codeWindow("sbM6", "RvLocations", "L100"),
        codeWindow("sbP1", "RvGroups", "G100"),
    };
    for (const MasterWindow &m : windows) {
        SCOPED_TRACE(m.command);
        std::unique_ptr<TEntryForm> w = m.make();
        // A window that is a LaunchTarget registers itself. Any other is shown modally by a lambda
        // that holds w by reference, which stays valid for this iteration.
        if (auto *target = dynamic_cast<LaunchTarget *>(w.get()))
            RegisterBackOfficeWindow(m.windowClass, target);
        else
            RegisterBackOfficeWindow(m.windowClass, [&w] { ui::dialogs().showModal(*w); });
        dialogs->clear();
        QWidget *focused = nullptr;
        // This script runs once the window is shown modally. It types the same code twice under
        // two names, then cancels and closes.
        dialogs->answerModal(ui::mrCancel, [&](QDialog &) {
            test::showActive(*w);
            for (const char *name : {"First One", "Second One"}) {
                m.add(*w);
                // Add must leave the keyboard on the code control before the code is typed.
                ASSERT_EQ(QApplication::focusWidget(), w->codeControl());
                QTest::keyClicks(w->codeControl(), m.code);
                QWidget *nameEdit = m.name(*w);
                ASSERT_TRUE(nameEdit);
                test::click(nameEdit);
                QTest::keyClicks(nameEdit, name);
                test::click(w->bbSave);
            }
            // The focus is read before Cancel, since the refused save is what should have left it
            // on the code.
            focused = QApplication::focusWidget();
            EXPECT_TRUE(w->Inserting());
            test::click(w->bbCancel);
            test::click(w->bbClose);
        });
        ASSERT_TRUE(page->RunCommand(QString(m.command)));
        // One row means the first save went through and the second was refused.
        EXPECT_EQ(rows(m.table, m.codeField, m.code), 1);
        ASSERT_EQ(dialogs->messages().size(), 1) << dialogs->messages().join('|').toStdString();
        const QString message = dialogs->messages().front();
        // The code followed by a space, the "already on file" phrase and the first row's name
        // together show the message names the row on file.
        EXPECT_TRUE(message.contains(QString(m.code) + " ")) << message.toStdString();
        EXPECT_TRUE(message.contains("is already on file")) << message.toStdString();
        EXPECT_TRUE(message.contains("First One", Qt::CaseInsensitive)) << message.toStdString();
        EXPECT_EQ(focused, w->codeControl());
        // Registering null drops the window before it is destroyed, so no later command reaches
        // it.
        RegisterBackOfficeWindow(m.windowClass, static_cast<LaunchTarget *>(nullptr));
    }
}

} // namespace
