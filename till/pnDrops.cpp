/*
 * Implements the cash drop window and its voucher. FormActivate resets the window and fills the
 * pay-type grid from dmRivex->taPaytypes. A click chooses a slot, and showSlot loads that slot's
 * figures from CashierShiftSlot and reopens Query1, whose calculated fields derive each shift
 * row's Available, Droped and Total for the slot. Every change to the amount re-evaluates Accept
 * through updateAccept. bbOkClick posts the drop, reopens Query2 on the new drop number, refreshes
 * the figures, prints two vouchers from DropSlipLines and then opens the drawer.
 */
#include "till/pnDrops.h"

#include "data/Data.h"
#include "data/PosDevices.h"
#include "data/Routines.h"
#include "data/TextWriter.h"
#include "data/VarGlobal.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbFormat.h"
#include "platform/ui/DbGrid.h"
#include "pos/KeypadBase.h"
#include "till/CashMovements.h"
#include "till/EdPayout.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

TfmpnDrops *fmpnDrops = nullptr;

namespace {

// The grid shows nine pay types under its heading.
constexpr int PayTypeRows = 9;

const QString Money12Format = QStringLiteral("###,###,###,##0.00");

QLabel *caption(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    QFont f = l->font();
    f.setPointSize(12);
    f.setBold(true);
    l->setFont(f);
    return l;
}

// Maps the stored Droptype to the word on the voucher. Only 1 to 4 have their own names; any other
// value, 0 included, reads "Debtor Account".
QString dropTypeWord(qint64 type)
{
    switch (type) {
    case 1:
        return QStringLiteral("Cash");
    case 2:
        return QStringLiteral("Cheque");
    case 3:
        return QStringLiteral("Card");
    case 4:
        return QStringLiteral("Voucher");
    default:
        return QStringLiteral("Debtor Account");
    }
}

} // namespace

TfmpnDrops::TfmpnDrops(QWidget *parent)
    : KeypadBase(Keys::Numeric, parent)
    , Query1(&dmRivex->dbRivex)
    , dsQuery1(&Query1)
    , Query2(&dmRivex->dbRivex)
{
    setObjectName(QStringLiteral("fmpnDrops"));
    setWindowTitle(QStringLiteral("Cash Drops"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    sgItems = new QTableWidget(PayTypeRows, 1, this);
    sgItems->setObjectName(QStringLiteral("sgItems"));
    sgItems->setHorizontalHeaderLabels({QStringLiteral("Drop Type")});
    sgItems->verticalHeader()->hide();
    sgItems->horizontalHeader()->setStretchLastSection(true);
    sgItems->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgItems->setSelectionMode(QAbstractItemView::SingleSelection);
    sgItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgItems->setFocusPolicy(Qt::NoFocus); // the amount keeps the focus
    // Every row gets an item up front, so FormActivate and sgItemsClick can call item(r, 0)
    // without a null check.
    for (int r = 0; r < PayTypeRows; ++r)
        sgItems->setItem(r, 0, new QTableWidgetItem);

    Label1 = caption(this, "Label1", QStringLiteral("Amount Available"));
    Label2 = caption(this, "Label2", QStringLiteral("Amount Droped"));
    Label3 = caption(this, "Label3", QStringLiteral("Drops Made"));
    Label4 = caption(this, "Label4", QStringLiteral("Drop Amount"));
    txtQuantity = addField(1, QStringLiteral("txtQuantity"), FieldKind::Text, 20);
    txtDrawer = addField(2, QStringLiteral("txtDrawer"), FieldKind::Text, 20);
    txtBatch = addField(3, QStringLiteral("txtBatch"), FieldKind::Text, 10);
    txtRegno = addField(4, QStringLiteral("txtRegno"), FieldKind::Number, 12);
    // The three figure fields are output only. Click focus still lets the user select their text.
    for (QLineEdit *figure : {txtQuantity, txtDrawer, txtBatch}) {
        figure->setReadOnly(true);
        figure->setFocusPolicy(Qt::ClickFocus);
        figure->setAlignment(Qt::AlignRight);
        figure->setStyleSheet(QStringLiteral("background: lime;"));
    }
    txtRegno->setAlignment(Qt::AlignRight);
    bbClear->hide();

    gtotals = new ui::DbGrid(this);
    gtotals->setObjectName(QStringLiteral("gtotals"));
    gtotals->setColumns({{QStringLiteral("Till"), QStringLiteral("Till No")},
        {QStringLiteral("Available"), QStringLiteral("Available")},
        {QStringLiteral("Droped"), QStringLiteral("Droped")},
        {QStringLiteral("Total"), QStringLiteral("Total")}});
    // Shows Query1's three calculated columns next to the Till No. FormActivate hides the grid
    // everywhere except at head office.
    gtotals->setDataSource(&dsQuery1);
    gtotals->setReadOnly(true);

    auto *figures = new QGridLayout;
    QLabel *labels[] = {Label1, Label2, Label3, Label4};
    QLineEdit *edits[] = {txtQuantity, txtDrawer, txtBatch, txtRegno};
    for (int i = 0; i < 4; ++i) {
        figures->addWidget(labels[i], i, 0);
        figures->addWidget(edits[i], i, 1);
    }
    auto *top = new QHBoxLayout;
    top->addWidget(sgItems, 1);
    top->addLayout(figures, 1);
    contentLayout()->addLayout(top);
    contentLayout()->addWidget(gtotals);

    Query1.name = QStringLiteral("Query1");
    // These fields exist only in the dataset. Query1CalcFields fills them for each row from the
    // chosen slot's columns.
    for (const char *name : {"Available", "Droped", "Total"})
        Query1.addCalcField(QLatin1String(name), db::FieldType::Double)->displayFormat
            = Money12Format;
    Query1.onCalcFields = [this](db::DataSet &ds) { Query1CalcFields(ds); };

    Query2.name = QStringLiteral("Query2");
    // The cashier is joined outer: a voucher prints its row even when the user row is gone.
    Query2.setSql(QStringLiteral("Select a.*, b.NAME From RvDrops a\n"
                                 "Left Join RvUsers b On a.Cashier = b.\"User\"\n"
                                 "Where a.Dropno = :mtransno\n"
                                 "And a.Shiftno = :mshiftno\n"
                                 "And a.Tillno = :mtillno\n"
                                 "Order By a.Shiftno, a.Tillno, a.Dropno"));

    // The grid's rows count from 0 and the slots from 1, so clicking row 0 chooses pay type 1.
    connect(sgItems, &QTableWidget::cellClicked, this,
        [this](int row, int) { handled([this, row] { sgItemsClick(row + 1); }); });
    // Each keystroke in the amount re-checks Accept and may raise the alert about the available
    // cash.
    connect(txtRegno, &QLineEdit::textChanged, this,
        [this] { handled([this] { txtRegnoChange(); }); });

    // The window starts as a till window. ShowCashDrops calls PrepareFor again before every
    // showing.
    PrepareFor(false);
}

TfmpnDrops::~TfmpnDrops()
{
    Query1.close();
}

// Query1 is closed before its SQL is swapped, so the next open in showSlot uses the new text. At
// head office the till filter and its :mtill parameter drop out, so every till's rows for the
// shift are listed in till order.
void TfmpnDrops::PrepareFor(bool headOffice)
{
    m_headOffice = headOffice;
    Query1.close();
    QString sql = QStringLiteral("Select * From RvShifts\nWhere Shiftno = :mShiftno\n");
    if (!headOffice)
        sql += QStringLiteral("And till = :mtill\n");
    Query1.setSql(sql + QStringLiteral("Order by Till"));
    // A till drops without seeing what the drawer should hold.
    txtQuantity->setVisible(headOffice);
    txtDrawer->setVisible(headOffice);
}

void TfmpnDrops::FormActivate()
{
    gtotals->setVisible(m_headOffice);
    txtRegno->clear();
    txtRegno->setFocus();

    // All nine rows are blanked first, so rows beyond the current pay types show empty and
    // sgItemsClick treats them as no choice.
    for (int r = 0; r < PayTypeRows; ++r)
        sgItems->item(r, 0)->setText(QString());
    int row = 0;
    // Fills the rows in the table's order. A tenth pay type and any later ones are walked but
    // skipped.
    WalkRows(dmRivex->taPaytypes, [&row, this] {
        if (row < PayTypeRows)
            sgItems->item(row++, 0)->setText(
                dmRivex->taPaytypes.fieldByName(u"DESCRIPTION")->asString());
    });
    sgItems->clearSelection();
    sgItems->setCurrentItem(nullptr);

    // Nothing is chosen at first: no figures, and Accept waits for a pay type.
    m_slot = 0;
    m_available = 0;
    for (QLineEdit *figure : {txtQuantity, txtDrawer, txtBatch})
        figure->clear();
    // Closing Query1 also empties the head-office grid until a pay type is chosen again.
    Query1.close();
    updateAccept();
    txtRegno->selectAll();
}

void TfmpnDrops::sgItemsClick(int n)
{
    // An n outside 1..9, or an empty row, resets the choice to 0. showSlot turns that into cleared
    // figures and a disabled Accept.
    const bool isPayType
        = n >= 1 && n <= PayTypeRows && !sgItems->item(n - 1, 0)->text().isEmpty();
    m_slot = isPayType ? n : 0;
    if (isPayType)
        sgItems->selectRow(n - 1);
    else
        sgItems->clearSelection();
    showSlot(true);
}

void TfmpnDrops::showSlot(bool tellMissingRow)
{
    // tellMissingRow decides whether a missing shift row raises an alert. Only a user's click
    // passes true; the refreshes after a posting, or after a refused posting, stay quiet.
    if (m_slot == 0) {
        m_available = 0;
        for (QLineEdit *figure : {txtQuantity, txtDrawer, txtBatch})
            figure->clear();
        Query1.close();
        updateAccept();
        return;
    }
    const ShiftSlot slot = CashierShiftSlot(m_slot);
    // This becomes the ceiling that updateAccept and txtRegnoChange compare the typed amount
    // against.
    m_available = slot.available;
    txtQuantity->setText(textout::money(slot.available));
    txtDrawer->setText(textout::money(slot.dropped));
    txtBatch->setText(ui::formatFloat(slot.drops, QStringLiteral("#,##0")));
    // Query1 is closed and reopened with fresh parameters so its calculated fields are recomputed
    // for the new slot. :mtill is set only when PrepareFor kept the till filter.
    Query1.close();
    Query1.setParam(QStringLiteral("mShiftno"), dmRivex->Station.shiftNo);
    if (!m_headOffice)
        Query1.setParam(QStringLiteral("mtill"), dmRivex->Station.tillNo);
    Query1.open();
    updateAccept();
    if (!slot.found && tellMissingRow)
        ShowCashAlert(NoShiftRowMessage);
}

void TfmpnDrops::Query1CalcFields(db::DataSet &ds)
{
    double available = 0, dropped = 0;
    // Slot n reads the columns that end in n; slot 2, for example, reads Cash2, Void2, Payout2 and
    // Amount2. With Cash 1000, Void 50, Payout 200 and Amount 300, the row shows Available 450,
    // Droped 300 and Total 750. For slots outside 1..10, all three are 0.
    if (m_slot >= 1 && m_slot <= 10) {
        const QString n = QString::number(m_slot);
        const auto value = [&ds, &n](const char *name) {
            return ds.fieldByName(QLatin1String(name) + n)->asFloat();
        };
        dropped = value("Amount");
        available = value("Cash") - value("Void") - value("Payout") - dropped;
    }
    ds.fieldByName(u"Available")->setAsFloat(available);
    ds.fieldByName(u"Droped")->setAsFloat(dropped);
    ds.fieldByName(u"Total")->setAsFloat(available + dropped);
}

void TfmpnDrops::updateAccept()
{
    const std::optional<double> amount = numberOf(txtRegno->text());
    // Accept needs all of these: a chosen slot, text that is not blank and parses as a number, an
    // amount IsPositiveAmount accepts, and one ExceedsAvailable does not flag against m_available.
    bbOk->setEnabled(m_slot > 0 && !txtRegno->text().trimmed().isEmpty() && amount
        && IsPositiveAmount(*amount) && !ExceedsAvailable(*amount, m_available));
}

void TfmpnDrops::txtRegnoChange()
{
    const std::optional<double> amount = numberOf(txtRegno->text());
    if (!amount)
        return; // not a number yet: Accept stays as it was
    // The alert comes on each change that leaves the amount above the available cash; updateAccept
    // then disables Accept.
    if (m_slot > 0 && ExceedsAvailable(*amount, m_available))
        ShowCashAlert(DropAboveAvailable(m_available));
    updateAccept();
}

void TfmpnDrops::bbOkClick()
{
    // With no amount typed, the click closes the window with mrCancel instead of posting.
    if (txtRegno->text().isEmpty()) {
        done(ui::mrCancel);
        return;
    }
    const std::optional<double> amount = numberOf(txtRegno->text());
    // If no slot is chosen, or the amount is not a number, the click returns without posting and
    // without closing the window.
    if (m_slot == 0 || !amount)
        return;
    qint32 number = 0;
    try {
        number = PostDrop(m_slot, *amount);
    } catch (const CashRefused &refused) {
        // A refused posting shows its message and reloads the slot's figures without the
        // missing-row alert. The typed amount stays in the field for correction.
        ShowCashAlert(refused.message());
        showSlot(false);
        return;
    }
    // Query2 is reopened on the new drop's number, shift and till, so PrintDropSlip reads the
    // stored row together with its cashier's name.
    Query2.close();
    Query2.setParam(QStringLiteral("mshiftno"), dmRivex->Station.shiftNo);
    Query2.setParam(QStringLiteral("mtransno"), number);
    Query2.setParam(QStringLiteral("mtillno"), dmRivex->Station.tillNo);
    Query2.open();
    // Stored: the amount goes and the figures follow before printing, so a failed print can
    // never store the drop twice.
    txtRegno->clear();
    showSlot(false);
    // Two copies of the same voucher, both taken from Query2's current row.
    PrintDropSlip();
    PrintDropSlip();
    OpenCashDrawer();
}

void TfmpnDrops::PrintDropSlip()
{
    // The drop number names the output handed to the receipt printer target; drop 42, for example,
    // writes Drop42.txt.
    const qint64 number = Query2.fieldByName(u"Dropno")->asInteger();
    WriteTextLines(TextTarget::receiptPrinter(QStringLiteral("Drop%1.txt").arg(number)),
        DropSlipLines(Query2));
}

void TfmpnDrops::done(int result)
{
    // Every close path, Cancel included, closes Query1 before KeypadBase finishes the dialog.
    Query1.close();
    KeypadBase::done(result);
}

// Builds the voucher from any dataset positioned on a drop row that has Dropno, Droptype, Date,
// Time, Shiftno, NAME and Amount. The station's wide setting only chooses the company header. The
// amount appears both in figures and in words.
QStringList DropSlipLines(const db::DataSet &row)
{
    using namespace textout;
    const auto value = [&row](const char16_t *field) { return row.fieldByName(field); };
    const double amount = value(u"Amount")->asFloat();
    const bool wide = dmRivex->Station.printing.wide();

    QStringList out = companyHeader(wide);
    out << doubleHeight(QStringLiteral("* * * D R O P  R E C E I P T * * *")) << QString()
        << QStringLiteral("Drop No. : ")
            + padded(QString::number(value(u"Dropno")->asInteger()), 6)
            + QStringLiteral(" Drop Type : ")
            + padded(dropTypeWord(value(u"Droptype")->asInteger()), 15)
        << QStringLiteral("Date : ") + ui::Application::dateToStr(value(u"Date")->asDate())
            + QStringLiteral("     Time : ")
            + value(u"Time")->asTime().toString(QStringLiteral("HH:mm:ss"))
        << branchLine(13) << pinVatLine()
        << QStringLiteral("Shift No. : ")
            + padded(QString::number(value(u"Shiftno")->asInteger()), 5)
        << QStringLiteral("Cashier : ") + padded(value(u"NAME")->asString().trimmed(), 40)
        << QStringLiteral("Amount Droped  : ") + money(amount)
        << u'(' + AmountInWords(QStringLiteral("Shillings"), QStringLiteral("Cents"), amount)
            + u')'
        << QString() << QStringLiteral("Droped By : ________________________") << QString()
        << QStringLiteral("Sign :______________________________") << codes({0x1b, 0x0d})
        << codes({0x1b, 0x0d}) << feedLines(dmRivex->Station.printing.feedLines)
        << codes({0x1b, 0x40}) << codes({0x1b, 0x21});
    return out;
}

void ShowCashDrops(bool headOffice)
{
    // fmpnDrops is dereferenced without a check, so the window must already exist. PrepareFor sets
    // the query and the visible figures before the modal show.
    fmpnDrops->PrepareFor(headOffice);
    ui::dialogs().showModal(*fmpnDrops);
}
