/*
 * Tests the pay type window over six seeded types, codes 1 to 6. The code box keeps only digits
 * and names any other character in a message. Code 3 locks the description, customer, pay group
 * and direct fields, while code 6 leaves them open and saves. Leaving the code box on an unknown
 * code asks before creating it.
 */
#include "backoffice/EdPaytypes.h"

#include "BackofficeTestSupport.h"
#include "platform/ui/DbCheckBox.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupComboBox.h"

#include <QLineEdit>

namespace {

using test::stored;

class EdPaytypesTest : public test::PosFixture
{
protected:
    void SetUp() override
    {
        PosFixture::SetUp();
        for (int code : {1, 2, 3, 4, 5, 6})
            insert("RvPaytypes", {{"CODE", code}, {"DESCRIPTION", QString("Type %1").arg(code)}});
        dmRivex->taPaytypes.refresh();
        w = std::make_unique<TfmEdPaytypes>();
    }
    void TearDown() override
    {
        w.reset();
        PosFixture::TearDown();
    }
    // Reads the description's read-only state and checks that the other three fields match it, so
    // one boolean stands for all four.
    bool fixedFields()
    {
        const bool d = w->dbDescription->isReadOnly();
        EXPECT_EQ(w->dbCustno->isReadOnly(), d);
        EXPECT_EQ(w->dbPayGroup->isReadOnly(), d);
        EXPECT_EQ(w->cbDirect->isReadOnly(), d);
        return d;
    }
    std::unique_ptr<TfmEdPaytypes> w;
};

TEST_F(EdPaytypesTest, OnlyDigitsAreTypedIntoTheCode)
{
    test::type(w->txtCode, "1x2");
    EXPECT_EQ(w->txtCode->text(), "12");
    EXPECT_EQ(dialogs->messages(), QStringList {"x Is an Invalid Character !!!"});
}

TEST_F(EdPaytypesTest, TheFixedTypesKeepTheirSettings)
{
    ASSERT_TRUE(dmRivex->taPaytypes.locate("CODE", {3}));
    EXPECT_TRUE(fixedFields());
    ASSERT_TRUE(dmRivex->taPaytypes.locate("CODE", {6}));
    EXPECT_FALSE(fixedFields());
    // Navigate copies the current row's code into the code box.
    w->nbNavigateClick();
    EXPECT_EQ(w->txtCode->text(), "6");
    dmRivex->taPaytypes.edit();
    dmRivex->taPaytypes.fieldByName(u"DESCRIPTION")->setValue("Mobile Money");
    w->bbSaveClick();
    EXPECT_EQ(stored("RvPaytypes", "CODE", 6, "DESCRIPTION").toString(), "Mobile Money");
}

TEST_F(EdPaytypesTest, AMissingCodeIsCreatedOnYes)
{
    // Answers are used in order: the first exit on 7 gets No and stores nothing, and the second
    // gets Yes, which creates the row and makes it current.
    dialogs->answerNo().answerYes();
    w->txtCode->setText("7");
    w->txtCodeExit();
    EXPECT_FALSE(stored("RvPaytypes", "CODE", 7, "CODE").isValid());
    w->txtCodeExit();
    EXPECT_EQ(stored("RvPaytypes", "CODE", 7, "CODE").toInt(), 7);
    EXPECT_EQ(dmRivex->taPaytypes.fieldByName(u"CODE")->asInteger(), 7);
    EXPECT_EQ(dialogs->shown().at(0).text, "Pay Type Not Found !!!\r\rCreate Pay Type ?");
    // A code on file is found, with no question.
    w->txtCode->setText("2");
    w->txtCodeExit();
    EXPECT_EQ(dmRivex->taPaytypes.fieldByName(u"CODE")->asInteger(), 2);
}

} // namespace
