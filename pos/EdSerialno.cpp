/*
 * Builds the serial capture dialog and runs its flow. txtFrom takes the first number; Insert
 * derives the last number from the line's quantity; takeRange checks the range and writes its rows
 * in one transaction. m_capture remembers what was written, so undoCapture can later delete
 * exactly those rows. Key presses in the two number fields pass through eventFilter into the
 * KeyPress handlers, which may swallow them. Every close goes through done, which closes the
 * shared queries and either keeps the capture (OK) or undoes it, and FormActivate resets the
 * fields and grid on each showing.
 */
#include "pos/EdSerialno.h"

#include "data/Data.h"
#include "data/VarGlobal.h"
#include "platform/db/Error.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/KeyPress.h"
#include "pos/QSerialno.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

// The instance captureSerials shows and binds to its line.
TfmEdSerialno *fmEdSerialno = nullptr;

namespace {

// Rows in the grid; FormActivate blanks rows 1 onward, and only row 1 ever receives a range.
const int kRangeRows = 50;
// The longest first number Insert accepts; fifteen digits always fit a qint64, so toLongLong
// cannot overflow on text that passes this check.
const int kMaxDigits = 15;

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false); // Enter belongs to the first-number field
    return b;
}

// A read-only, unfocusable field bound to one column through the given source, so it follows the
// caller's current line.
ui::DbEdit *lineField(QWidget *parent, const char *name, db::DataSource *source, const char *field)
{
    auto *e = new ui::DbEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setDataSource(source);
    e->setDataField(QLatin1String(field));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// ASCII digits only; QChar::isDigit would also accept digits of other scripts.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The number of rows of a table holding a product's numbers first..last, in any warehouse.
qint64 countInAnyWarehouse(
    const QString &table, const QString &prodCode, qint64 first, qint64 last)
{
    // No warehouse parameter is bound, so the count covers every warehouse; the table name is
    // spliced into the SQL because it cannot be a parameter.
    db::Query q(&dmRivex->dbRivex);
    q.setSql(QStringLiteral("Select Count(*) As N From %1\n"
                            "Where Prod_Code = :mprod\n"
                            "And Serialno Between :mfrom and :mto")
                 .arg(table));
    q.setParam(QStringLiteral("mprod"), prodCode);
    // The bounds are bound as decimal text, the same form takeRange and undoCapture use.
    q.setParam(QStringLiteral("mfrom"), QString::number(first));
    q.setParam(QStringLiteral("mto"), QString::number(last));
    q.open();
    return q.fieldByName(u"N")->asInteger();
}

} // namespace

TfmEdSerialno::TfmEdSerialno(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("fmEdSerialno"));
    setWindowTitle(QStringLiteral("Serial Number Tracking"));

    // ActiveSource is pointed at the caller's line data set by setActiveSource, so these fields
    // show whatever line is current.
    DBEdit1 = lineField(this, "DBEdit1", &ActiveSource, "PROD_CODE");
    DBEdit2 = lineField(this, "DBEdit2", &ActiveSource, "Description");
    DBEdit3 = lineField(this, "DBEdit3", &ActiveSource, "QUANTITY");
    auto *line = new QFormLayout;
    line->addRow(QStringLiteral("Product Code"), DBEdit1);
    line->addRow(QStringLiteral("Product"), DBEdit2);
    line->addRow(QStringLiteral("Quantity"), DBEdit3);

    gbSer1 = new QGroupBox(QStringLiteral("Serial Number Range"), this);
    gbSer1->setObjectName(QStringLiteral("gbSer1"));
    txtFrom = new QLineEdit(gbSer1);
    txtFrom->setObjectName(QStringLiteral("txtFrom"));
    txtTo = new QLineEdit(gbSer1);
    txtTo->setObjectName(QStringLiteral("txtTo"));
    txtTo->setEnabled(false);
    // Pasted text too can only be digits, so the number typed always converts.
    for (QLineEdit *e : {txtFrom, txtTo}) {
        e->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
        // The dialog filters these fields' key presses itself; see eventFilter.
        e->installEventFilter(this);
    }
    bbInsert = button(gbSer1, "bbInsert", QStringLiteral("&Insert"));
    auto *range = new QGridLayout(gbSer1);
    range->addWidget(new QLabel(QStringLiteral("From"), gbSer1), 0, 0);
    range->addWidget(txtFrom, 0, 1);
    range->addWidget(new QLabel(QStringLiteral("To"), gbSer1), 1, 0);
    range->addWidget(txtTo, 1, 1);
    range->addWidget(bbInsert, 0, 2);

    RangeSerial = new QTableWidget(kRangeRows, 2, this);
    RangeSerial->setObjectName(QStringLiteral("RangeSerial"));
    RangeSerial->horizontalHeader()->hide();
    RangeSerial->verticalHeader()->hide();
    RangeSerial->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    RangeSerial->setSelectionBehavior(QAbstractItemView::SelectRows);
    RangeSerial->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RangeSerial->setFocusPolicy(Qt::NoFocus);
    for (int r = 0; r < kRangeRows; ++r)
        for (int c = 0; c < 2; ++c)
            RangeSerial->setItem(r, c, new QTableWidgetItem);
    // Row 0 is the bold title row; FormActivate rewrites its titles, and only row 1 holds a range.
    for (int c = 0; c < 2; ++c) {
        QFont f = RangeSerial->item(0, c)->font();
        f.setBold(true);
        RangeSerial->item(0, c)->setFont(f);
    }

    bbManual = button(this, "bbManual", QStringLiteral("&Cancel"));
    bbSave = button(this, "bbSave", QStringLiteral("&Save"));
    bbClose = button(this, "bbClose", QStringLiteral("&Close"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bbManual);
    buttons->addWidget(bbSave);
    buttons->addWidget(bbClose);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(line);
    layout->addWidget(gbSer1);
    layout->addWidget(RangeSerial, 1);
    layout->addLayout(buttons);
    resize(420, 420);

    // The handlers run inside ui::handled; Save calls done directly, and done keeps the capture on
    // OK.
    connect(bbInsert, &QPushButton::clicked, this,
        [this] { ui::handled([this] { bbInsertClick(); }); });
    connect(bbManual, &QPushButton::clicked, this,
        [this] { ui::handled([this] { bbManualClick(); }); });
    // Save is enabled only after a successful Insert and disabled again by Cancel and
    // FormActivate, so an OK here always follows a taken range.
    connect(bbSave, &QPushButton::clicked, this, [this] { done(ui::mrOk); });
    connect(
        bbClose, &QPushButton::clicked, this, [this] { ui::handled([this] { bbCloseClick(); }); });
}

TfmEdSerialno::~TfmEdSerialno() = default;

void TfmEdSerialno::FormActivate()
{
    // Resets the inputs on every showing; m_capture is not touched here and stays as done left it.
    txtFrom->setEnabled(true);
    txtFrom->clear();
    txtTo->clear();
    txtTo->setEnabled(false);
    bbManual->setEnabled(true);
    bbInsert->setEnabled(true);
    bbSave->setEnabled(false);
    RangeSerial->item(0, 0)->setText(QStringLiteral("From Serial Number"));
    RangeSerial->item(0, 1)->setText(QStringLiteral("To Serial Number"));
    // Rows 1 to 49 are blanked, leaving only the titles.
    for (int r = 1; r < kRangeRows; ++r)
        for (int c = 0; c < 2; ++c)
            RangeSerial->item(r, c)->setText(QString());
    txtFrom->setFocus();
}

void TfmEdSerialno::txtFromKeyPress(QChar &key)
{
    // Digits and backspace pass on, with a beep when gKeySound is set.
    if (isDigit(key) || key == QLatin1Char('\b')) {
        if (gKeySound)
            QApplication::beep();
    } else if (key == QLatin1Char('\r')) {
        // Enter is nulled before the click so the field does not also receive it; with nothing
        // typed, Enter is simply dropped.
        key = QChar();
        if (!txtFrom->text().isEmpty())
            bbInsert->click();
    } else {
        key = QChar();
    }
}

void TfmEdSerialno::txtToKeyPress(QChar &key)
{
    // The same filter as txtFrom without the Enter case, so Enter is dropped here too.
    if (isDigit(key) || key == QLatin1Char('\b')) {
        if (gKeySound)
            QApplication::beep();
    } else {
        key = QChar();
    }
}

void TfmEdSerialno::bbInsertClick()
{
    if (m_capture)
        return; // one range at a time: "&Cancel" gives the first number back
    // Zeroed first, so an empty or over-long number leaves the caller with no range.
    gSerialFrom = 0;
    gSerialTo = 0;
    const QString typed = txtFrom->text();
    if (typed.isEmpty()) {
        ui::dialogs().showMessage(QStringLiteral(
            "You must Define a Starting Serial Number\rTo Auto Generate Serial Numbers"));
        txtFrom->setFocus();
        return;
    }
    // Counts characters; the validator admits only digits, so this is the digit count.
    if (typed.size() > kMaxDigits) {
        ui::dialogs().showMessage(
            QStringLiteral("Serial number cannot be more than 15 Characters Long !!!!"));
        txtFrom->setFocus();
        txtFrom->selectAll();
        return;
    }
    bool converted = false;
    // With the validator and the length check, one to fifteen digits always convert; any other
    // text raises a db::Error.
    const qint64 first = typed.toLongLong(&converted);
    if (!converted)
        throw db::Error(QStringLiteral("'%1' is not a valid integer value").arg(typed));

    // The line to capture for; without one there is nothing to take.
    db::DataSet *line = ActiveSource.dataSet();
    if (!line || !line->active() || !line->hasRecord())
        throw SilentAbort();
    const QString prodCode = line->fieldByName(u"Prod_Code")->asString();
    const QString whouse = line->fieldByName(u"Whouse")->asString();
    // Quantity is a float, so it is rounded: 2.9999 gives 3, keeping the range length equal to the
    // units.
    const qint64 quantity = std::llround(line->fieldByName(u"Quantity")->asFloat());
    // Example: first 1000 with quantity 5 gives last 1004, the numbers 1000 to 1004.
    const qint64 last = first + quantity - 1;
    // Set before the checks, so after a refusal they hold the refused range; captureSerials reads
    // them only after OK.
    gSerialFrom = first;
    gSerialTo = last;

    // On a refusal takeRange has already told the user, and the number stays typed for another
    // try.
    if (!takeRange(first, last, quantity, prodCode, whouse))
        return;

    RangeSerial->item(1, 0)->setText(QString::number(first));
    RangeSerial->item(1, 1)->setText(QString::number(last));
    txtFrom->clear();
    txtTo->clear();
    bbInsert->setEnabled(false);
    txtFrom->setEnabled(false);
    bbSave->setEnabled(true);
    bbSave->setFocus();

    // A product whose quantity is not asked has a line of one unit: nothing is left to decide.
    const db::Field *askQty = line->findField(u"AskQty");
    // findField is used because not every line table has AskQty; without that field the user
    // presses Save.
    if (askQty && !askQty->asBoolean())
        bbSave->click();
}

bool TfmEdSerialno::takeRange(
    qint64 first, qint64 last, qint64 quantity, const QString &prodCode, const QString &whouse)
{
    // Only the parameters and filter of these shared queries are set here, not their SQL.
    db::Query &batch = dmRivex->BatchQuery;
    db::Query &captured = dmRivex->SerialQuery;
    db::Table &serials = dmRivex->taSerialno;
    db::Connection &con = dmRivex->dbRivex;
    // The numbers are captured for the document being entered, as its type.
    const QString type = dmRivex->Posting().transType;
    // GRA and GRN get the new-number check; every other type gets the existing-unit check.
    const bool goodsReceived = type == QLatin1String("GRA") || type == QLatin1String("GRN");

    // The checks and the rows written share one transaction: another till cannot take the same
    // numbers in between, and a failed write leaves nothing behind.
    const bool ownTransaction = !con.inTransaction();
    if (ownTransaction)
        con.startTransaction();
    bool accepted = false;
    try {
        // Both queries are closed first so that the new parameters apply when they are opened.
        for (db::Query *q : {&batch, &captured}) {
            q->close();
            q->setParam(QStringLiteral("mprod"), prodCode);
            q->setParam(QStringLiteral("mwhouse"), whouse);
            q->setParam(QStringLiteral("mfrom"), QString::number(first));
            q->setParam(QStringLiteral("mto"), QString::number(last));
        }
        // A CRN looks for units of status S, other types for status A; for goods received the
        // filter is off and batch's rows go unused.
        batch.setFilter(db::Filter::eq(QStringLiteral("Status"),
            type == QLatin1String("CRN") ? QStringLiteral("S") : QStringLiteral("A")));
        batch.setFiltered(!goodsReceived);
        batch.open();
        captured.open();

        if (goodsReceived) {
            // Received numbers must be new to the product everywhere: no unit and no number
            // captured for an open document, in this or any other warehouse.
            accepted = countInAnyWarehouse(QStringLiteral("RvBatch"), prodCode, first, last) == 0
                && countInAnyWarehouse(QStringLiteral("RvSerialno"), prodCode, first, last) == 0;
        } else {
            // Every number of the range is a unit here (available, or sold for a credit note)
            // and none is captured for an open document of this warehouse.
            QSet<qint64> units;
            // A set counts a repeated number once: rows 1000, 1001, 1001, 1003, 1004 for a range
            // of five give four, and the range is refused.
            for (batch.first(); !batch.eof(); batch.next())
                units.insert(std::llround(batch.fieldByName(u"Serialno")->asFloat()));
            // The query bounds the serials by the range, so quantity distinct numbers means every
            // number of first..last is a unit.
            accepted = units.size() == quantity && captured.isEmpty();
        }

        if (accepted) {
            // One row per number; if a post throws and this call started the transaction, the
            // catch rolls it back, so none of the range's rows remain.
            for (qint64 n = first; n <= last; ++n) {
                serials.append();
                serials.fieldByName(u"Transtype")->setValue(type);
                serials.fieldByName(u"Prod_Code")->setValue(prodCode);
                serials.fieldByName(u"Serialno")->setValue(double(n));
                serials.fieldByName(u"WHOUSE")->setValue(whouse);
                serials.fieldByName(u"TILLNO")->setValue(dmRivex->Station.tillNo);
                serials.post();
            }
        }
        if (ownTransaction)
            accepted ? con.commit() : con.rollback();
    } catch (...) {
        // When the transaction is this call's own, roll back and let the table drop the undone
        // rows; inside the caller's transaction, only an unposted append is cancelled. In both
        // cases the exception goes on.
        if (ownTransaction && con.inTransaction()) {
            con.rollback();
            serials.resetAfterRollback();
        } else if (serials.state() != db::DataSetState::Browse) {
            serials.cancel();
        }
        throw;
    }

    // The message is shown after the transaction has ended, so no transaction is held open while
    // the box waits.
    if (!accepted) {
        const QString range = QStringLiteral("[%1] TO [%2]").arg(first).arg(last);
        ui::dialogs().showMessage(goodsReceived
                ? QStringLiteral("Serial Nos in the Range of ") + range
                    + QStringLiteral("\rAlready Exist in THIS or another Warehouse !!!.\r"
                                     "Please Check Serial Numbers Again")
                : QStringLiteral("Some/All Serial No's in the Range of ") + range
                    + QStringLiteral("\rCould not be Found !!!. Please Check Serial No's Again"));
        return false;
    }
    // Recorded only after success, with this till, so undoCapture deletes just this range for this
    // product, warehouse and till.
    m_capture = Capture {prodCode, whouse, dmRivex->Station.tillNo, first, last};
    return true;
}

void TfmEdSerialno::undoCapture()
{
    // With no capture there is nothing to delete; this also makes a second call harmless.
    if (!m_capture)
        return;
    const Capture c = *m_capture;
    // Deletes by the recorded keys rather than by row, so it works wherever the dialog's table now
    // stands.
    db::Query del(&dmRivex->dbRivex);
    del.setSql(QStringLiteral("Delete From RvSerialno\n"
                              "Where Prod_Code = :mprod\n"
                              "And Whouse = :mwhouse\n"
                              "And TillNo = :mtill\n"
                              "And Serialno Between :mfrom and :mto"));
    del.setParam(QStringLiteral("mprod"), c.prodCode);
    del.setParam(QStringLiteral("mwhouse"), c.whouse);
    del.setParam(QStringLiteral("mtill"), c.tillNo);
    del.setParam(QStringLiteral("mfrom"), QString::number(c.first));
    del.setParam(QStringLiteral("mto"), QString::number(c.last));
    del.execSql();
    // Reset only after the delete succeeds; if execSql throws, m_capture stays and a later Cancel
    // can try again.
    m_capture.reset();
    // The range is no longer captured: nothing may hand it back.
    gSerialFrom = 0;
    gSerialTo = 0;
    db::Table &serials = dmRivex->taSerialno;
    // Refreshed only in browse state, so an edit in progress is not lost.
    if (serials.active() && serials.state() == db::DataSetState::Browse)
        serials.refresh();
}

void TfmEdSerialno::clearRangeRow()
{
    // A single space rather than empty text; the Cancel and Close handlers trim it, so both read
    // this as no range.
    RangeSerial->item(1, 0)->setText(QStringLiteral(" "));
    RangeSerial->item(1, 1)->setText(QStringLiteral(" "));
}

void TfmEdSerialno::bbManualClick()
{
    // Row 1 holds a number only after a successful Insert, so only a taken range is undone.
    if (!RangeSerial->item(1, 0)->text().trimmed().isEmpty())
        undoCapture();
    txtFrom->clear();
    txtTo->clear();
    txtFrom->setEnabled(true);
    txtFrom->setFocus();
    clearRangeRow();
    bbInsert->setEnabled(true);
    bbSave->setEnabled(false);
}

void TfmEdSerialno::bbCloseClick()
{
    // Cancelling first deletes the rows, and done(mrCancel) then calls undoCapture again, which
    // finds no capture and returns.
    if (!RangeSerial->item(1, 0)->text().trimmed().isEmpty())
        bbManualClick();
    txtFrom->clear();
    txtTo->clear();
    txtFrom->setEnabled(true);
    txtFrom->setFocus();
    clearRangeRow();
    done(ui::mrCancel);
}

void TfmEdSerialno::FormCloseQuery()
{
    // Runs on every close, whatever the result, before the capture is kept or undone.
    dmRivex->BatchQuery.close();
    dmRivex->SerialQuery.close();
}

void TfmEdSerialno::FormKeyDown(int key)
{
    // The null check lets F6 do nothing when no query window exists.
    if (key == Qt::Key_F6 && fmQSerialno)
        ui::dialogs().showModal(*fmQSerialno);
}

void TfmEdSerialno::reject()
{
    // Nothing here calls done, so Escape and a close request reset the range and the dialog stays
    // shown.
    ui::handled([this] { bbManualClick(); });
}

void TfmEdSerialno::done(int result)
{
    // The queries are closed before the result decides the capture's fate.
    ui::handled([this] { FormCloseQuery(); });
    if (result == ui::mrOk)
        m_capture.reset(); // the rows now belong to the caller's line
    else
        ui::handled([this] { undoCapture(); });
    QDialog::done(result);
}

void TfmEdSerialno::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs after the base show, so every opening starts from the empty state.
    ui::handled([this] { FormActivate(); });
}

void TfmEdSerialno::keyPressEvent(QKeyEvent *event)
{
    // F6 is handled at dialog level, because the number fields' filter passes function keys on
    // unchanged.
    if (event->key() == Qt::Key_F6) {
        ui::handled([this] { FormKeyDown(Qt::Key_F6); });
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfmEdSerialno::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == txtFrom || watched == txtTo) && event->type() == QEvent::KeyPress) {
        // Keys that produce no character give nothing and pass on unchanged.
        const std::optional<QChar> pressed = ui::keyPressChar(*static_cast<QKeyEvent *>(event));
        if (!pressed)
            return QDialog::eventFilter(watched, event); // moves, Escape, Tab, function keys
        QChar key = *pressed;
        // The handler gets key by reference; setting it to null is how it swallows the press.
        if (watched == txtFrom)
            ui::handled([&] { txtFromKeyPress(key); });
        else
            ui::handled([&] { txtToKeyPress(key); });
        // Returning true keeps the key from the field; a key left non-null reaches the field as it
        // was pressed.
        if (key.isNull())
            return true;
    }
    return QDialog::eventFilter(watched, event);
}
