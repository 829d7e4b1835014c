/*
 * Implements the value keypad on KeypadBase. FormActivate reads the shared flags gTenderEntry,
 * gPriceEntry, gPriceKind and gItemWeighted, sets gCalcMode, the prompt and the starting text;
 * every later judgement reads gCalcMode, so it must run before keys arrive. txtQuantityChange
 * re-judges OK on every text change, takesKey and txtQuantityKeyPress filter and sound keys, and
 * bbOkClick turns the text into mrOk or mrCancel. done resets the prompt on every close, Escape
 * included, since QDialog::reject goes through it.
 */
#include "pos/EdCalc.h"

#include "data/VarGlobal.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbFormat.h"
#include "pos/pnCashDrop.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmEdCalc *fmEdCalc = nullptr;
qint16 gCalcMode = 0;

namespace {

// These match the meanings given for gCalcMode.
enum : qint16 { Tender = 0, SellingPrice = 1, Quantity = 2, PriceCharged = 3 };

const QString EnterQuantity = QStringLiteral("Enter Quantity");

} // namespace

TfmEdCalc::TfmEdCalc(QWidget *parent)
    : KeypadBase(Keys::Numeric, parent)
{
    setObjectName(QStringLiteral("fmEdCalc"));
    setWindowTitle(QStringLiteral("Input Value"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("QDialog#fmEdCalc { background: teal; }"));

    Label1 = new QLabel(EnterQuantity, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setStyleSheet(QStringLiteral("color: white; font-size: 16pt; font-weight: bold;"));

    // Twelve characters hold any amount of the till ("999999999.99").
    txtQuantity = addField(1, QStringLiteral("txtQuantity"), FieldKind::Number, 12);
    QFont f = txtQuantity->font();
    f.setPointSize(22);
    f.setBold(true);
    txtQuantity->setFont(f);
    txtQuantity->setMinimumHeight(56);
    txtQuantity->setAlignment(Qt::AlignRight);

    contentLayout()->addWidget(Label1);
    contentLayout()->addWidget(txtQuantity);

    // setText fires textChanged too, so the text FormActivate puts in is judged as well.
    connect(txtQuantity, &QLineEdit::textChanged, this,
        [this] { handled([this] { txtQuantityChange(); }); });
}

TfmEdCalc::~TfmEdCalc() = default;

double TfmEdCalc::value() const
{
    // bbOkClick never returns mrOk for a non-number, so after mrOk this 0 never stands for bad
    // text.
    return numberOf(txtQuantity->text()).value_or(0.0);
}

void TfmEdCalc::setCaptioned(bool on)
{
    // The whole flag set is replaced, not just the frame hint.
    setWindowFlags(on ? Qt::Dialog : Qt::Dialog | Qt::FramelessWindowHint);
}

void TfmEdCalc::FormActivate()
{
    Label1->setText(EnterQuantity);
    // In price entry the proposed price the caller put in the edit is kept.
    if (!gPriceEntry)
        txtQuantity->setText(QString());
    txtQuantity->setFocus();
    if (gTenderEntry) {
        gCalcMode = Tender;
        bbOk->setEnabled(true);
        Label1->setText(QStringLiteral("Amount Tendered"));
        // The amount due as the shortest number (45.50 shows as 45.5), ready to accept.
        txtQuantity->setText(ui::formatFloat(m_amountDue, QString()).trimmed());
        txtQuantity->selectAll();
    } else if (gPriceEntry) {
        // The proposed price can be accepted unchanged, whatever the minimum.
        bbOk->setEnabled(!txtQuantity->text().trimmed().isEmpty());
        txtQuantity->selectAll();
        // Every gPriceKind other than 1 asks the price charged.
        if (gPriceKind == 1) {
            gCalcMode = SellingPrice;
            Label1->setText(QStringLiteral("Enter Selling Price (Incl.)"));
        } else {
            gCalcMode = PriceCharged;
            Label1->setText(QStringLiteral("Enter Price Charged (Incl.)"));
        }
    } else {
        gCalcMode = Quantity;
        // A weighted product starts at "1.00" since it may take decimals; others start at "1".
        txtQuantity->setText(gItemWeighted ? QStringLiteral("1.00") : QStringLiteral("1"));
        bbOk->setEnabled(true);
        txtQuantity->selectAll();
        Label1->setText(EnterQuantity);
    }
}

bool TfmEdCalc::tenderValueValid(double value) const
{
    // With a due of 45.5, values from 45.5 up to just under 1045.5 pass; 45.49 and 1045.5 do not.
    return !moneyBelow(value, m_amountDue) && moneyBelow(value, m_amountDue + 1000);
}

void TfmEdCalc::txtQuantityChange()
{
    const bool filled = !txtQuantity->text().trimmed().isEmpty();
    const std::optional<double> v = numberOf(txtQuantity->text());
    if (gTenderEntry) {
        // Only a too-high amount alerts; a too-low one may be typing still under way (typing 100
        // passes through 1 and 10), so it only disables OK.
        if (v && !moneyBelow(*v, m_amountDue + 1000)) {
            const QString text = QStringLiteral("Invalid Value Entered !!");
            // The alert goes to the cash drop panel when it exists, otherwise to a message box.
            if (fmpnDropCash)
                fmpnDropCash->ShowAlert(text);
            else
                ui::dialogs().showMessage(text);
            bbOk->setEnabled(false);
            txtQuantity->setFocus();
            return;
        }
        bbOk->setEnabled(filled && v && tenderValueValid(*v));
    } else if (gPriceEntry && gPriceKind == 1) {
        // A price charged or quantity needs only to be a number here; bbOkClick requires it above
        // 0.
        bbOk->setEnabled(filled && v && !moneyBelow(*v, gMinPrice));
    } else {
        bbOk->setEnabled(filled && v);
    }
}

bool TfmEdCalc::takesKey(const QLineEdit *field, QChar key, const QString &kept) const
{
    // A product not sold by weight is counted in whole units.
    if (key == u'.' && gCalcMode == Quantity && !gItemWeighted)
        return false;
    return KeypadBase::takesKey(field, key, kept);
}

void TfmEdCalc::FieldKeyPress(QLineEdit *, QChar &key)
{
    txtQuantityKeyPress(key);
}

void TfmEdCalc::txtQuantityKeyPress(QChar &key)
{
    const bool taken = takesKey(txtQuantity, key, keptText(txtQuantity));
    // The point sounds outside tender entry, taken or refused; other keys only when taken.
    const bool sound = key == u'.' ? gCalcMode != Tender : taken;
    if (sound && gKeySound)
        beep();
    // A null key refuses the key to KeypadBase.
    if (!taken)
        key = QChar();
}

void TfmEdCalc::EnterRefused(QLineEdit *)
{
    // Outside tender entry a refused Enter passes silently.
    if (gCalcMode != Tender)
        return;
    ui::dialogs().showMessage(QStringLiteral("Invalid Value !!!!"));
    txtQuantity->setFocus();
}

void TfmEdCalc::bbOkClick()
{
    const std::optional<double> v = numberOf(txtQuantity->text());
    bool ok = v && !txtQuantity->text().trimmed().isEmpty();
    // A selling price may be 0; every other mode needs more than 0, so a quantity of "0" ends as
    // mrCancel.
    if (ok && gCalcMode == SellingPrice)
        ok = *v >= 0;
    else if (ok)
        ok = *v > 0;
    if (ok && gCalcMode == Tender)
        ok = tenderValueValid(*v);
    // A bad value closes the window as mrCancel rather than keeping it open.
    done(ok ? ui::mrOk : ui::mrCancel);
}

void TfmEdCalc::FormCloseQuery()
{
    Label1->setText(EnterQuantity);
}

void TfmEdCalc::done(int result)
{
    FormCloseQuery();
    KeypadBase::done(result);
}
