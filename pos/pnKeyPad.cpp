/*
 * The cheque, card and voucher tender keypad, built on TenderKeypad. SetFace sets the title, the
 * captions of fields 1, 2 and 4 and the length of field 1, and on the card face shows a list of
 * card companies in place of the batch and registration fields. Each activation refills that list
 * from dmRivex->taCCards with nothing chosen. Choosing a company makes it the current row of that
 * table, and cardCode, cardName, cardCustNo and Details read the choice back.
 */
#include "pos/pnKeyPad.h"

#include "data/Data.h"
#include "data/VarGlobal.h"
#include "pos/PostSale.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

TfmpnKeyPad *fmpnKeyPad = nullptr;

namespace {

// The reference columns of the sale: a cheque or voucher number (CHEQUENO), a card number
// (CARDNO).
constexpr int ChequeNoWidth = 8;
constexpr int CardNoWidth = 20;

} // namespace

TfmpnKeyPad::TfmpnKeyPad(QWidget *parent)
    : TenderKeypad(parent)
{
    setObjectName(QStringLiteral("fmpnKeyPad"));
    setWindowTitle(QStringLiteral("Payment by Cheque"));
    Label5->setText(QStringLiteral("Cheque No. : "));
    Label6->setText(QStringLiteral("Drawer : "));
    Label7->setText(QStringLiteral("Batch No. : "));
    Label8->setText(QStringLiteral("Registration No.  : "));
    // The window opens on the cheque face. Label7's caption is set only here, because SetFace
    // never changes it.
    txtQuantity->setMaxLength(ChequeNoWidth);

    cbCards = new QComboBox(this);
    cbCards->setObjectName(QStringLiteral("cbCards"));
    cbCards->setMinimumHeight(40);
    fieldGrid->addWidget(cbCards, 3, 1);
    cbCards->hide();
    // QComboBox::activated fires only on a user's choice, so the clear and the index reset in
    // fillCards never move the card table.
    connect(cbCards, &QComboBox::activated, this,
        [this](int index) { handled([this, index] { cbCardsChange(index); }); });
}

TfmpnKeyPad::~TfmpnKeyPad() = default;

void TfmpnKeyPad::showCardList(bool on)
{
    txtRegno->setVisible(!on);
    Label7->setVisible(!on);
    txtBatch->setVisible(!on);
    cbCards->setVisible(on);
    if (on)
        cbCards->raise();
    else
        cbCards->lower();
}

void TfmpnKeyPad::SetFace(Face face)
{
    switch (face) {
    case Face::Cheque:
        setWindowTitle(QStringLiteral("Payment by Cheque"));
        Label5->setText(QStringLiteral("Cheque No. : "));
        Label6->setText(QStringLiteral("Drawer : "));
        Label8->setText(QStringLiteral("Registration No. : "));
        txtQuantity->setMaxLength(ChequeNoWidth);
        break;
    case Face::Card:
        setWindowTitle(QStringLiteral("Payment by Credit Card"));
        Label5->setText(QStringLiteral("Card No. : "));
        Label6->setText(QStringLiteral("Authority No. : "));
        Label8->setText(QStringLiteral("Cr/Card Company : "));
        txtQuantity->setMaxLength(CardNoWidth);
        break;
    case Face::Voucher:
        setWindowTitle(QStringLiteral("Payment by Voucher"));
        Label5->setText(QStringLiteral("Voucher No. : "));
        Label6->setText(QStringLiteral("Sequence No. : "));
        Label8->setText(QStringLiteral("Registration No. : "));
        txtQuantity->setMaxLength(ChequeNoWidth);
        break;
    }
    showCardList(face == Face::Card);
}

void TfmpnKeyPad::EndTender()
{
    TenderKeypad::EndTender();
    // Hiding the list after the base's EndTender leaves the batch and registration fields shown
    // until SetFace(Face::Card) hides them again.
    showCardList(false);
}

bool TfmpnKeyPad::clearsFirstField() const
{
    return !gSerialised;
}

void TfmpnKeyPad::beforeActivate()
{
    // The list is refilled on every activation, so it follows changes to the card table and each
    // tender starts with no company chosen.
    fillCards();
}

// The list is read afresh, the card table left on the row it stood on, and nothing chosen.
void TfmpnKeyPad::fillCards()
{
    // The list is cleared first, so an inactive table leaves it empty rather than stale.
    cbCards->clear();
    db::Table &cards = dmRivex->taCCards;
    if (!cards.active())
        return;
    // The scan moves the table's current row, and the bookmark puts the row back.
    const db::Bookmark home = cards.bookmark();
    // Bound controls are not updated at each row of the scan. The catch turns them back on before
    // the exception passes on.
    cards.disableControls();
    try {
        for (cards.first(); !cards.eof(); cards.next())
            cbCards->addItem(cards.fieldByName(u"DESCRIPTION")->asString(),
                cards.fieldByName(u"CODE")->asString());
        if (home.isValid())
            cards.gotoBookmark(home);
    } catch (...) {
        cards.enableControls();
        throw;
    }
    cards.enableControls();
    // Index -1 is no choice, so cardCode and cardName stay empty until the cashier picks a
    // company.
    cbCards->setCurrentIndex(-1);
}

void TfmpnKeyPad::cbCardsChange(int index)
{
    if (index < 0)
        return;
    // The item data is the company's CODE.
    dmRivex->taCCards.locate(QStringLiteral("CODE"), {cbCards->itemData(index)});
}

QString TfmpnKeyPad::cardCode() const
{
    return cbCards->currentIndex() < 0 ? QString() : cbCards->currentData().toString();
}

QString TfmpnKeyPad::cardName() const
{
    return cbCards->currentIndex() < 0 ? QString() : cbCards->currentText();
}

KeypadDetails TfmpnKeyPad::Details() const
{
    return {txtQuantity->text(), txtDrawer->text(), txtBatch->text(), txtRegno->text(), cardCode(),
        cardName()};
}

QString TfmpnKeyPad::cardCustNo() const
{
    const QString code = cardCode();
    if (code.isEmpty())
        return {};
    return dmRivex->taCCards.lookup(QStringLiteral("CODE"), {code}, QStringLiteral("CUSTNO"))
        .toString();
}
