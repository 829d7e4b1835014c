/*
 * Checks ScriptedDialogs, which answers confirmations, input boxes, password boxes and modal
 * windows from answers queued in order, records every dialog shown, and counts as a fault any
 * question asked with no matching answer, answering it negatively.
 */
#include "platform/ui/ScriptedDialogs.h"
#include "support/DialogsFixture.h"

#include <QDialog>
#include <QLineEdit>

namespace {

using ui::ScriptedDialogs;

TEST(ScriptedDialogs, AnswersInOrderAndRecordsWhatWasShown)
{
    ScriptedDialogs d;
    // Four answers are chained, and showMessage takes none of them, so the five dialogs shown use
    // up the four answers in order and leave none pending.
    d.answerYes().answerText("42").answerNo().answerCancel();
    d.showMessage("Saved !!");
    EXPECT_TRUE(d.confirm("Do you realy want to Quit ?", {}));
    EXPECT_EQ(d.inputBox("Quantity", "Enter Quantity", {}), QString("42"));
    EXPECT_FALSE(d.confirm("Print Receipt ?", {}));
    EXPECT_EQ(d.inputBox("Price", "Enter Price", {}), std::nullopt);
    EXPECT_EQ(d.messages(), QStringList {"Saved !!"});
    EXPECT_EQ(d.shown().size(), 5u);
    EXPECT_TRUE(d.faults().isEmpty());
    EXPECT_EQ(d.pendingAnswers(), 0);
}

TEST(ScriptedDialogs, UnscriptedOrMismatchedQuestionsAreFaultsAnsweredNegatively)
{
    ScriptedDialogs d;
    // With nothing queued the confirmation answers false as a fault; a text answer offered to a
    // confirmation is a second, and the modal window that follows with no modal answer is the
    // third, returning mrCancel.
    EXPECT_FALSE(d.confirm("Delete Transaction and item lines?", {}));
    d.answerText("1");
    EXPECT_FALSE(d.confirm("Print Report ?", {}));
    QDialog w;
    EXPECT_EQ(d.showModal(w), ui::mrCancel);
    EXPECT_EQ(d.faults().size(), 3);
}

TEST(ScriptedDialogs, RecordsTheDefaultButtonOfAQuestionAndNeverAPasswordsText)
{
    ScriptedDialogs d;
    // A plain confirm is recorded with mrYes as its default button and a destructive one with
    // mrNo; the password prompt is recorded as secret, with its prompt as the text rather than the
    // answer typed.
    d.answerYes().answerNo().answerText("s3cret");
    EXPECT_TRUE(d.confirm("Print Receipt ?"));
    EXPECT_FALSE(d.confirmDestructive("Zap ?"));
    EXPECT_EQ(d.passwordBox("Old Data", "Table Password"), QString("s3cret"));
    ASSERT_EQ(d.shown().size(), 3u);
    EXPECT_EQ(d.shown()[0].defaultButton, ui::mrYes);
    EXPECT_EQ(d.shown()[1].defaultButton, ui::mrNo);
    EXPECT_TRUE(d.shown()[2].secret);
    EXPECT_EQ(d.shown()[2].text, "Table Password");
    EXPECT_TRUE(d.faults().isEmpty());
}

TEST(ScriptedDialogs, ModalAnswerFillsTheWindowsFields)
{
    ScriptedDialogs d;
    QDialog w;
    auto *edit = new QLineEdit(&w);
    edit->setObjectName("txtAmount");
    // The callback runs on the window before showModal returns, so it can fill a control found by
    // object name, and the window's own result is set to the answered code.
    d.answerModal(ui::mrOk,
        [](QDialog &dlg) { dlg.findChild<QLineEdit *>("txtAmount")->setText("150.00"); });
    EXPECT_EQ(d.showModal(w), ui::mrOk);
    EXPECT_EQ(edit->text(), "150.00");
    EXPECT_EQ(w.result(), ui::mrOk);
}

} // namespace
