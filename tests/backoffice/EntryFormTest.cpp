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
    Form()
    {
        auto *form = new QFormLayout(Body);
        code = entry::addEdit(form, "Code", &dmRivex->dsEmployees, QStringLiteral("CODE"), true);
        name = entry::addEdit(form, "Names", &dmRivex->dsEmployees, QStringLiteral("EMPLOYEE"));
        setCodeControl(code);
        setActiveSource(&dmRivex->dsEmployees);
    }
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
        PosFixture::SetUp();
        set(dmRivex->taEmployees, {{"CODE", "E001"}, {"EMPLOYEE", "JANE"}});
        set(dmRivex->taEmployees, {{"CODE", "E002"}, {"EMPLOYEE", "JOHN"}});
        form = std::make_unique<Form>();
    }
    void TearDown() override
    {
        form.reset();
        PosFixture::TearDown();
    }
    // What the buttons show: Save, Cancel, Close, navigator enabled; Add shown; code editable.
    std::vector<bool> buttons() const
    {
        return {form->bbSave->isEnabled(), form->bbCancel->isEnabled(), form->bbClose->isEnabled(),
            form->Navigator->isEnabled(), !form->bbAdd->isHidden(), !form->code->isReadOnly()};
    }
    void press(QWidget *target, int key, Qt::KeyboardModifiers modifiers, const QString &text)
    {
        QKeyEvent e(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(target, &e);
    }
    std::unique_ptr<Form> form;
};

TEST_F(EntryFormTest, ButtonsFollowTheStateOfTheTable)
{
    const std::vector<bool> browsing {false, false, true, true, true, false};
    const std::vector<bool> inserting {true, true, false, false, false, true};
    const std::vector<bool> editing {true, true, false, false, false, false};
    EXPECT_EQ(buttons(), browsing);
    form->bbAddClick();
    EXPECT_EQ(buttons(), inserting);
    form->bbCancelClick();
    EXPECT_EQ(buttons(), browsing);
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
    form->bbCancelClick();
    EXPECT_EQ(stored("RvEmployees", "CODE", "E003", "EMPLOYEE").toString(), "MARY");

    // Save while browsing has nothing to save and writes no row.
    form->bbSaveClick();
    db::Table all(&dmRivex->dbRivex, "RvEmployees");
    all.open();
    EXPECT_EQ(all.recordCount(), 3);
}

TEST_F(EntryFormTest, CtrlDInTheCodeDeletesWithTheNavigatorsConfirmationAndF2Finds)
{
    ASSERT_TRUE(dmRivex->taEmployees.locate("CODE", {"E002"}));
    dialogs->answerNo().answerYes();
    press(form->code, Qt::Key_D, Qt::ControlModifier, QString(QChar(4)));
    EXPECT_TRUE(stored("RvEmployees", "CODE", "E002", "CODE").isValid());
    press(form->code, Qt::Key_D, Qt::ControlModifier, QString(QChar(4)));
    EXPECT_FALSE(stored("RvEmployees", "CODE", "E002", "CODE").isValid());
    EXPECT_TRUE(stored("RvEmployees", "CODE", "E001", "CODE").isValid());
    EXPECT_EQ(dialogs->shown().at(0).text, "Delete record?");
    press(form->code, Qt::Key_F2, Qt::NoModifier, QString());
    EXPECT_EQ(form->finds, 1);
}

TEST_F(EntryFormTest, SaveTogetherKeepsAllWritesOrNone)
{
    const auto write = [](const char *code) {
        db::Table t(&dmRivex->dbRivex, "RvEmployees");
        t.open();
        t.append();
        t.fieldByName(u"CODE")->setValue(code);
        t.post();
    };
    bool undone = false;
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
    SaveTogether(dmRivex->dbRivex, [&] { write("E011"); });
    EXPECT_TRUE(stored("RvEmployees", "CODE", "E011", "CODE").isValid());
}

} // namespace
