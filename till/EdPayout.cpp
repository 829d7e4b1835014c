/*
 * Builds the keypad window for a pay-out or pay-in, enables Accept only for an amount that can be
 * stored, stores the movement and prints its voucher. FormActivate clears the fields and disables
 * Accept each time the window is shown. Each change to the amount text rereads the cashier's
 * available cash from shift slot 1 and re-evaluates Accept. bbOkClick parses the amount again and
 * passes it to storeMovement, which calls PostPayout and turns a CashRefused into an alert. Only
 * when a voucher number comes back does it open Query1 on that row, close the window, write the
 * slip twice and open the drawer. PayoutSlipLines turns the Query1 row into the printed text and
 * words it by the row's Transtype.
 */
#include "till/EdPayout.h"

#include "data/Data.h"
#include "data/PosDevices.h"
#include "data/Routines.h"
#include "data/TextWriter.h"
#include "data/VarGlobal.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbFormat.h"
#include "pos/KeypadBase.h"
#include "pos/pnCashDrop.h"
#include "till/CashMovements.h"

#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>

TfmEdPayout *fmEdPayout = nullptr;

// While the drop window exists, its alert shows the text; without it, the text goes to the
// ordinary message dialog.
void ShowCashAlert(const QString &text)
{
    if (fmpnDropCash)
        fmpnDropCash->ShowAlert(text);
    else
        ui::dialogs().showMessage(text);
}

namespace {

// Every caption gets the same 13-point bold font and is tagged with the object name it is stored
// under, so the five labels differ only in text.
QLabel *caption(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    QFont f = l->font();
    f.setPointSize(13);
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

TfmEdPayout::TfmEdPayout(QWidget *parent)
    : KeypadBase(Keys::Full, parent)
    , Query1(&dmRivex->dbRivex)
{
    setObjectName(QStringLiteral("fmEdPayout"));
    setWindowTitle(QStringLiteral("Payout Screen"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    Label1 = caption(this, "Label1", QStringLiteral("Date : "));
    Label2 = caption(this, "Label2", QStringLiteral("Time : "));
    Label3 = caption(this, "Label3", QStringLiteral("Description : "));
    Label4 = caption(this, "Label4", QStringLiteral("Document No.  : "));
    Label5 = caption(this, "Label5", QStringLiteral("Amount : "));

    // The first argument numbers each field in the same order as the grid rows built below, and
    // the last argument is its length in characters.
    txtQuantity = addField(1, QStringLiteral("txtQuantity"), FieldKind::Text, 10);
    txtDrawer = addField(2, QStringLiteral("txtDrawer"), FieldKind::Text, 8);
    txtBatch = addField(3, QStringLiteral("txtBatch"), FieldKind::Text, 100);
    txtRegno = addField(4, QStringLiteral("txtRegno"), FieldKind::Text, 50);
    // Twelve characters hold any amount of the till ("999999999.99").
    txtAmount = addField(5, QStringLiteral("txtAmount"), FieldKind::Number, 12);
    // Date and time are filled in by FormActivate and cannot be typed into. ClickFocus keeps them
    // out of the Tab order, and the red background marks them as display-only.
    for (QLineEdit *shown : {txtQuantity, txtDrawer}) {
        shown->setReadOnly(true);
        shown->setFocusPolicy(Qt::ClickFocus);
        shown->setStyleSheet(QStringLiteral("background: red; color: white;"));
    }
    // The window has Back, Cancel and Accept; a wrong amount is taken back key by key.
    bbClear->hide();

    auto *grid = new QGridLayout;
    QLabel *labels[] = {Label1, Label2, Label3, Label4, Label5};
    QLineEdit *edits[] = {txtQuantity, txtDrawer, txtBatch, txtRegno, txtAmount};
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(labels[i], i, 0);
        grid->addWidget(edits[i], i, 1);
    }
    contentLayout()->addLayout(grid);

    Query1.name = QStringLiteral("Query1");
    // The voucher SQL is set only once, here; each Accept just rebinds :mtransno and reopens the
    // query.
    Query1.setSql(PayoutVoucherSql());

    // Every keystroke in the amount re-runs txtAmountChange, so Accept always reflects the current
    // text.
    connect(txtAmount, &QLineEdit::textChanged, this,
        [this] { handled([this] { txtAmountChange(); }); });
}

TfmEdPayout::~TfmEdPayout() = default;

QString PayoutVoucherSql()
{
    // The cashier is joined outer: a voucher prints its row even when the user row is gone.
    return QStringLiteral("Select a.*, b.NAME From RvPayout a\n"
                          "Left Join RvUsers b On a.Cashier = b.\"User\"\n"
                          "Where a.Payoutno = :mtransno\n"
                          "Order By a.Payoutno");
}

// Resets the window for a new movement each time it is activated. The earlier description,
// document and amount are cleared, date and time are stamped with now, and Accept stays off until
// an amount passes txtAmountChange. m_available is zeroed so no figure from an earlier opening is
// reported.
void TfmEdPayout::FormActivate()
{
    txtBatch->clear();
    txtRegno->clear();
    txtAmount->clear();
    txtBatch->setFocus();
    txtQuantity->setText(ui::Application::dateToStr(QDate::currentDate()));
    txtDrawer->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    m_available = 0;
    bbOk->setEnabled(false);
    txtBatch->selectAll();
}

void TfmEdPayout::txtAmountChange()
{
    // The available cash is reread on every change, even for text that is not a number yet, so
    // availableCash reports the shift row as it stood at the last keystroke.
    m_available = CashierShiftSlot(1).available;
    const std::optional<double> amount = numberOf(txtAmount->text());
    if (!amount)
        return; // not a number yet: the amount and Accept stay as they were
    gPayoutAmount = *amount;
    const bool payIn = payingIn();
    // Only a pay-out is checked against the cash; a pay-in of any size is allowed. For example,
    // with 500 available, typing 600 raises the alert and leaves Accept off, and deleting it back
    // to 60 turns Accept on.
    if (!payIn && ExceedsAvailable(*amount, m_available))
        ShowCashAlert(NoCashMessage);
    // Accept needs non-blank text, an amount that IsPositiveAmount accepts and, for a pay-out, no
    // more than m_available.
    bbOk->setEnabled(!txtAmount->text().trimmed().isEmpty() && IsPositiveAmount(*amount)
        && (payIn || !ExceedsAvailable(*amount, m_available)));
}

void TfmEdPayout::bbOkClick()
{
    const std::optional<double> amount = numberOf(txtAmount->text());
    // A missing description or amount closes the window as cancelled instead of leaving it open,
    // so nothing is stored.
    if (txtBatch->text().isEmpty() || txtAmount->text().isEmpty() || !amount) {
        done(ui::mrCancel);
        return;
    }
    gPayoutAmount = *amount;
    // On a refusal, storeMovement has already alerted the cashier and decided whether the window
    // stays open, so nothing more is done here.
    const std::optional<qint32> number = storeMovement(*amount);
    if (!number)
        return;
    // Query1 is closed before the new parameter is set so that reopening runs with it; afterwards
    // it holds the one row just stored, which PrintPayoutSlip reads.
    Query1.close();
    Query1.setParam(QStringLiteral("mtransno"), *number);
    Query1.open();
    txtRegno->clear();
    // Stored: the window closes before printing, so a failed print can never store it twice.
    done(ui::mrOk);
    // Both copies are written from the same Query1 row, and the drawer opens only after both.
    PrintPayoutSlip();
    PrintPayoutSlip();
    OpenCashDrawer();
}

std::optional<qint32> TfmEdPayout::storeMovement(double amount)
{
    try {
        return PostPayout(payingIn(), amount, txtRegno->text(), txtBatch->text());
    } catch (const CashRefused &refused) {
        ShowCashAlert(refused.message());
        // Without a shift row no amount can be stored at all, so the window closes as cancelled.
        if (refused.reason() == CashRefused::Reason::NoShiftRow) {
            done(ui::mrCancel);
            return std::nullopt;
        }
        // The shift row changed since the amount was typed: show what it allows now.
        m_available = CashierShiftSlot(1).available;
        // After any other refusal Accept goes off; the next edit of the amount turns it back on
        // only if the new shift figures allow it.
        bbOk->setEnabled(false);
        return std::nullopt;
    }
}

void TfmEdPayout::PrintPayoutSlip()
{
    // The voucher number also names the output file; for example, voucher 17 is written as
    // PayIn_Out17.txt.
    const qint64 number = Query1.fieldByName(u"Payoutno")->asInteger();
    WriteTextLines(TextTarget::receiptPrinter(QStringLiteral("PayIn_Out%1.txt").arg(number)),
        PayoutSlipLines(Query1));
}

// The wording follows the row's Transtype, not gPayIn: true prints the pay-in title and "Amount
// Received", false prints the pay-out title and "Amount Paid". The amount appears twice, once as
// money and once in words of Shilling and Cents.
QStringList PayoutSlipLines(const db::DataSet &row)
{
    using namespace textout;
    const auto value = [&row](const char16_t *field) { return row.fieldByName(field); };
    const bool payIn = value(u"Transtype")->asBoolean();
    const double amount = value(u"Amount")->asFloat();
    // The station's wide-printing setting decides which company header is used.
    const bool wide = dmRivex->Station.printing.wide();

    QStringList out = companyHeader(wide);
    out << doubleHeight(payIn ? QStringLiteral("** P A Y - I N  R E C E I P T **")
                              : QStringLiteral("** P A Y O U T  R E C E I P T **"))
        << QString()
        << QStringLiteral("Voucher No. : ") + QString::number(value(u"Payoutno")->asInteger())
        << QStringLiteral("Date : ") + ui::Application::dateToStr(value(u"Date")->asDate())
            + QStringLiteral("     Time : ")
            + value(u"Time")->asTime().toString(QStringLiteral("HH:mm:ss"))
        << branchLine(15) << pinVatLine()
        << QStringLiteral("Shift No. : ")
            + padded(QString::number(value(u"Shiftno")->asInteger()), 5)
        << QStringLiteral("Cashier : ") + padded(value(u"NAME")->asString(), 40) << QString()
        << QStringLiteral("Document No. : ") + value(u"Document")->asString()
        << QStringLiteral("Description  : ") + value(u"Description")->asString()
        << (payIn ? QStringLiteral("Amount Received  : ") : QStringLiteral("Amount Paid  : "))
            + money(amount)
        << u'(' + AmountInWords(QStringLiteral("Shilling"), QStringLiteral("Cents"), amount) + u')'
        << QString() << QStringLiteral("Name :___________________________") << QString()
        << QStringLiteral("Sign :___________________________") << codes({0x1b, 0x0d})
        << codes({0x1b, 0x0d}) << feedLines(dmRivex->Station.printing.feedLines)
        << codes({0x1b, 0x40}) << codes({0x1b, 0x21});
    return out;
}

// The caption is chosen from gPayIn each time the window is shown, so the one shared window
// carries the title of the current request.
void ShowPayoutWindow()
{
    fmEdPayout->setWindowTitle(
        gPayIn ? QStringLiteral("Pay-In Screen (Receive Cash)") : QStringLiteral("Payout Screen"));
    ui::dialogs().showModal(*fmEdPayout);
}
