/*
 * Tests the tender keypad in its Card, Cheque and Voucher faces. SetUp seeds two card companies
 * (only VISA has a customer number), leaves the table on its first row, creates the global pad,
 * and turns tender entry on and serialisation and key sound off. The helpers click on-screen keys,
 * show a face the way the tender command does, or press OK and return the result. The tests check
 * captions, which fields are visible, when Accept is allowed, which characters typing keeps, what
 * activation clears, and how the card list chooses a company.
 */
#include "pos/pnKeyPad.h"

#include "PosFixture.h"

#include "KeypadTestSupport.h"
#include "support/GlobalWindows.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using Face = TfmpnKeyPad::Face;

class TenderKeypadTest : public test::PosFixture
{
protected:
    void SetUp() override
    {
        PosFixture::SetUp();
        set(dmRivex->taCCards, {{"CODE", "AMEX"}, {"DESCRIPTION", "American Express"}});
        set(dmRivex->taCCards,
            {{"CODE", "VISA"}, {"DESCRIPTION", "Visa Card"}, {"CUSTNO", "VIS001"}});
        // Tests start from a known row; the card-list test moves it to show that the pad leaves
        // the table where it stood.
        dmRivex->taCCards.first();
        fmpnKeyPad = new TfmpnKeyPad;
        pad = fmpnKeyPad;
        gTenderEntry = true;
        gSerialised = false;
        gKeySound = false;
    }
    void TearDown() override
    {
        test::dropGlobal(fmpnKeyPad);
        gTenderEntry = gSerialised = false;
        PosFixture::TearDown();
    }
    void press(const QString &keys)
    {
        for (QChar c : keys)
            pad->keyButton(c)->click();
    }
    // Shows the face as the tender command does and types the fields.
    void fill(Face face, const QString &number, const QString &second)
    {
        // The fields are written only after showing, because activation clears the reference
        // unless the product is serialised.
        pad->SetFace(face);
        test::showWithFocus(*pad, pad->txtQuantity);
        pad->txtQuantity->setText(number);
        pad->txtDrawer->setText(second);
    }
    int accept()
    {
        pad->bbOk->click();
        return pad->result();
    }

    TfmpnKeyPad *pad = nullptr;
};

TEST_F(TenderKeypadTest, FacesSetCaptionsAndLayout)
{
    struct Case
    {
        Face face;
        QString caption, field1, field2, field4;
        int maxLength;
        bool cardList;
    };
    // Card comes again after Cheque to show that switching back restores the card layout. The
    // reference allows 20 characters for cards and 8 otherwise, and Label7 keeps "Batch No. : "
    // even while it is hidden.
    const Case cases[] = {
        {Face::Card, "Payment by Credit Card",
            "Card No. : ", "Authority No. : ", "Cr/Card Company : ", 20, true},
        {Face::Cheque, "Payment by Cheque", "Cheque No. : ", "Drawer : ", "Registration No. : ", 8,
            false},
        {Face::Card, "Payment by Credit Card",
            "Card No. : ", "Authority No. : ", "Cr/Card Company : ", 20, true},
        {Face::Voucher, "Payment by Voucher",
            "Voucher No. : ", "Sequence No. : ", "Registration No. : ", 8, false},
    };
    for (const Case &c : cases) {
        pad->SetFace(c.face);
        EXPECT_EQ(pad->windowTitle(), c.caption);
        EXPECT_EQ(pad->Label5->text(), c.field1);
        EXPECT_EQ(pad->Label6->text(), c.field2);
        EXPECT_EQ(pad->Label8->text(), c.field4);
        EXPECT_EQ(pad->txtQuantity->maxLength(), c.maxLength);
        EXPECT_EQ(pad->cbCards->isVisibleTo(pad), c.cardList) << c.caption.toStdString();
        EXPECT_EQ(pad->txtRegno->isVisibleTo(pad), !c.cardList);
        EXPECT_EQ(pad->txtBatch->isVisibleTo(pad), !c.cardList);
        EXPECT_EQ(pad->Label7->isVisibleTo(pad), !c.cardList);
        EXPECT_EQ(pad->Label7->text(), "Batch No. : ");
    }
}

TEST_F(TenderKeypadTest, FirstShowingAfterStartUpHasTheRegistrationField)
{
    // Before any SetFace the label has two spaces before the colon, unlike the single space
    // SetFace writes.
    EXPECT_EQ(pad->windowTitle(), "Payment by Cheque");
    EXPECT_EQ(pad->Label8->text(), "Registration No.  : ");
    EXPECT_TRUE(pad->txtRegno->isVisibleTo(pad));
    EXPECT_FALSE(pad->cbCards->isVisibleTo(pad));
    EXPECT_FALSE(pad->bbOk->isEnabled());
}

TEST_F(TenderKeypadTest, EndTenderEmptiesFieldsAndPutsBackTheCardFace)
{
    fill(Face::Card, QStringLiteral("4111"), QStringLiteral("A77"));
    pad->txtBatch->setText(QStringLiteral("B1"));
    pad->txtRegno->setText(QStringLiteral("R1"));
    // The window is closed first; EndTender then empties all four fields, shows the registration,
    // batch and Label7 fields and hides the card list.
    pad->done(ui::mrCancel);
    pad->EndTender();
    for (QLineEdit *f : {pad->txtQuantity, pad->txtDrawer, pad->txtBatch, pad->txtRegno})
        EXPECT_EQ(f->text(), "") << f->objectName().toStdString();
    EXPECT_TRUE(pad->txtRegno->isVisibleTo(pad));
    EXPECT_TRUE(pad->txtBatch->isVisibleTo(pad));
    EXPECT_TRUE(pad->Label7->isVisibleTo(pad));
    EXPECT_FALSE(pad->cbCards->isVisibleTo(pad));
}

TEST_F(TenderKeypadTest, AcceptNeedsTheReferenceAndTheSecondField)
{
    struct Case
    {
        QString number, second;
        int result;
    };
    const Case cases[] = {
        {"100234", "J SMITH", ui::mrOk},
        {"100234", "", ui::mrCancel},
        {"", "J SMITH", ui::mrCancel},
        {"100234", " ", ui::mrCancel}, // blanks are no drawer
        {" ", "J SMITH", ui::mrCancel},
    };
    for (const Case &c : cases) {
        fill(Face::Cheque, c.number, c.second);
        EXPECT_EQ(accept(), c.result) << c.number.toStdString() << "/" << c.second.toStdString();
        EXPECT_FALSE(pad->isVisible());
        pad->EndTender();
    }
}

TEST_F(TenderKeypadTest, AcceptStateOutsideTenderEntryFollowsTheReference)
{
    // Outside tender entry, Accept follows the reference text: "12" enables it and blanks disable
    // it. In tender entry, activation enables it regardless of the fields.
    gTenderEntry = false;
    pad->FormActivate();
    EXPECT_FALSE(pad->bbOk->isEnabled());
    pad->txtQuantity->setText(QStringLiteral("12"));
    EXPECT_TRUE(pad->bbOk->isEnabled());
    pad->txtQuantity->setText(QStringLiteral("  "));
    EXPECT_FALSE(pad->bbOk->isEnabled());

    gTenderEntry = true;
    pad->FormActivate();
    EXPECT_TRUE(pad->bbOk->isEnabled()) << "in tender entry Accept is enabled from the start";
    pad->txtBatch->setText(QStringLiteral("9"));
    EXPECT_TRUE(pad->bbOk->isEnabled());
}

TEST_F(TenderKeypadTest, OnScreenKeysTypeIntoTheFocusedFieldAndBackFollowsTheLastField)
{
    // The keys type into the focused batch field, which gKeypadField records as 3. Back still
    // deletes from that field after the focus has left it, gives it the focus back and leaves the
    // cursor at 2.
    test::showWithFocus(*pad, pad->txtBatch);
    press(QStringLiteral("A1 "));
    EXPECT_EQ(pad->txtBatch->text(), "A1 ");
    EXPECT_EQ(pad->txtQuantity->text(), "");
    EXPECT_EQ(pad->gKeypadField, 3);

    pad->txtBatch->clearFocus(); // the focus has left the field
    pad->bbBack->click();
    EXPECT_EQ(pad->txtBatch->text(), "A1");
    EXPECT_TRUE(pad->txtBatch->hasFocus());
    EXPECT_EQ(pad->txtBatch->cursorPosition(), 2);
}

TEST_F(TenderKeypadTest, TypedKeysOfEveryField)
{
    // "#" and "/" are dropped, while apostrophes, full stops and spaces are kept and a backspace
    // deletes; the same rules hold in all four fields.
    const std::pair<QString, QString> cases[]
        = {{"ab#/C1", "abC1"}, {"O'NEIL.", "O'NEIL."}, {"a b", "a b"}, {"x\b", ""}};
    for (QLineEdit *f : {pad->txtQuantity, pad->txtDrawer, pad->txtBatch, pad->txtRegno})
        for (const auto &[typed, kept] : cases) {
            f->setText(QString());
            test::showWithFocus(*pad, f);
            test::typeText(f, typed);
            EXPECT_EQ(f->text(), kept)
                << f->objectName().toStdString() << " " << typed.toStdString();
        }
}

TEST_F(TenderKeypadTest, ActivationClearsTheReferenceUnlessTheProductIsSerialised)
{
    // The first showing clears the reference and focuses it.
    pad->txtQuantity->setText(QStringLiteral("55"));
    test::showWithFocus(*pad, nullptr);
    EXPECT_EQ(pad->txtQuantity->text(), "");
    EXPECT_TRUE(pad->txtQuantity->hasFocus());
    pad->done(ui::mrCancel);

    // When serialised, activation keeps the reference and selects all of it, but leaves the focus
    // on the drawer field.
    gSerialised = true;
    pad->txtQuantity->setText(QStringLiteral("55"));
    pad->txtDrawer->setFocus();
    pad->FormActivate();
    EXPECT_EQ(pad->txtQuantity->text(), "55");
    EXPECT_EQ(pad->txtQuantity->selectedText(), "55");
    EXPECT_FALSE(pad->txtQuantity->hasFocus());
}

TEST_F(TenderKeypadTest, CardListOffersTheCompaniesAndChoosesNoneByItself)
{
    // Starting from VISA, filling the card face lists both descriptions in table order, chooses
    // none and leaves the table on VISA.
    dmRivex->taCCards.last(); // wherever the table stood
    fill(Face::Card, QStringLiteral("4111"), QStringLiteral("A77"));
    ASSERT_EQ(pad->cbCards->count(), 2);
    EXPECT_EQ(pad->cbCards->itemText(0), "American Express");
    EXPECT_EQ(pad->cbCards->itemText(1), "Visa Card");
    EXPECT_EQ(pad->cardCode(), "");
    EXPECT_EQ(pad->cardName(), "");
    EXPECT_EQ(pad->cardCustNo(), "");
    EXPECT_EQ(dmRivex->taCCards.fieldByName(u"CODE")->asString(), "VISA") << "left where it was";

    pad->cbCards->setCurrentIndex(0);
    // The change handler is called by hand with the index; it moves the table to the chosen
    // company, which is how cardCustNo picks up VIS001 below.
    pad->cbCardsChange(0);
    EXPECT_EQ(pad->cardCode(), "AMEX");
    EXPECT_EQ(pad->cardName(), "American Express");
    EXPECT_EQ(pad->cardCustNo(), "") << "a company without a customer number";
    EXPECT_EQ(dmRivex->taCCards.fieldByName(u"CODE")->asString(), "AMEX");

    pad->cbCards->setCurrentIndex(1);
    pad->cbCardsChange(1);
    EXPECT_EQ(pad->cardCustNo(), "VIS001");
    EXPECT_EQ(dmRivex->taCCards.fieldByName(u"CODE")->asString(), "VISA");
    EXPECT_EQ(accept(), ui::mrOk);

    // The next showing starts again with no company chosen.
    pad->EndTender();
    fill(Face::Card, QStringLiteral("4111"), QStringLiteral("A77"));
    EXPECT_EQ(pad->cardCode(), "");
}

TEST_F(TenderKeypadTest, KeysDoNothingWhileTheCardListHasTheFocus)
{
    // With the card list focused, the on-screen keys reach none of the four fields.
    fill(Face::Card, QString(), QString());
    pad->cbCards->setFocus();
    press(QStringLiteral("7A"));
    for (QLineEdit *f : {pad->txtQuantity, pad->txtDrawer, pad->txtBatch, pad->txtRegno})
        EXPECT_EQ(f->text(), "") << f->objectName().toStdString();
}

TEST_F(TenderKeypadTest, ShownThroughTheDialogsWithItsClassName)
{
    // showModal returns the scripted answer and records the class name and the voucher caption.
    pad->SetFace(Face::Voucher);
    dialogs->answerModal(ui::mrCancel);
    EXPECT_EQ(ui::dialogs().showModal(*pad), ui::mrCancel);
    EXPECT_EQ(dialogs->shown().back().text, "TfmpnKeyPad");
    EXPECT_EQ(dialogs->shown().back().caption, "Payment by Voucher");
}

} // namespace
