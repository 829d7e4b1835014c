/*
 * Runs journal entry against either the sales (debtors) or the purchase (creditors) header tables,
 * chosen by the document's module. The constructor builds the widgets unbound. A new number typed
 * in txtInvoiceNo passes checkNumber, which calls BeginJournalEntry to bind the header widgets to
 * dsSales or dsPurchases, insert a header row and show the window modally. Lines are typed into
 * the grid over dsGrlItems, with each account picked through the search dialog and each column
 * exit validated. Save checks the account and totals, then hands the row to PostDocument. Closing
 * cancels any pending edits first and is refused while the header is still in edit.
 */
#include "backoffice/EdJournal.h"

#include "backoffice/EntryWindow.h"
#include "backoffice/SrchDlg.h"
#include "data/Data.h"
#include "data/VarGlobal.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/DbCheckBox.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbLookupComboBox.h"
#include "platform/ui/DbNavigator.h"
#include "platform/ui/DbText.h"
#include "platform/ui/TabOrder.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmEdJournal *fmEdJournal = nullptr;

namespace {

// Creates an edit with only a name and a field; its data source is attached later by
// BeginJournalEntry, so it shows nothing until then.
ui::DbEdit *edit(QWidget *parent, const char *name, const char *field)
{
    auto *e = new ui::DbEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setDataField(QLatin1String(field));
    return e;
}

// Only the header field and the key and list columns are set here; both the data source and the
// list source come from BeginJournalEntry.
ui::DbLookupComboBox *lookupCombo(
    QWidget *parent, const char *name, const char *field, const char *key, const char *list)
{
    auto *c = new ui::DbLookupComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setDataField(QLatin1String(field));
    c->setKeyField(QLatin1String(key));
    c->setListField(QLatin1String(list));
    return c;
}

// Unbound display line, filled only by code such as showCustomer.
QLineEdit *readOnlyLine(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    return e;
}

} // namespace

TfmEdJournal::TfmEdJournal(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmEdJournal"));
    setWindowTitle(QStringLiteral("Debtors Journal Entry"));
    resize(720, 540);

    // Starts hidden; the event filter turns Enter and focus loss in this box into checkNumber, and
    // FormClose hides it again.
    txtInvoiceNo = new QLineEdit(this);
    txtInvoiceNo->setObjectName(QStringLiteral("txtInvoiceNo"));
    txtInvoiceNo->setMaxLength(10);
    txtInvoiceNo->hide();
    txtInvoiceNo->installEventFilter(this);
    DBText1 = new ui::DbText(this);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    DBText1->setDataField(QStringLiteral("TRANSNO"));

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    DBEdit18 = edit(Panel2, "DBEdit18", "TRANSDATE");
    DBEdit18->setMaxLength(10);
    DBLookup = lookupCombo(Panel2, "DBLookup", "CUSTNO", "CUSTNO", "CUSTNAME");
    // Read-only, so the code changes only through DBLookup or the search dialog that a
    // double-click opens via the event filter.
    DBEdit1 = edit(Panel2, "DBEdit1", "CUSTNO");
    DBEdit1->setReadOnly(true);
    DBEdit1->installEventFilter(this);
    txtAdd1 = readOnlyLine(Panel2, "txtAdd1");
    txtAdd2 = readOnlyLine(Panel2, "txtAdd2");
    txtTown = readOnlyLine(Panel2, "txtTown");
    DBEdit2 = edit(Panel2, "DBEdit2", "COMMENTS");
    DBEdit2->setCharCase(ui::DbEdit::CharCase::Upper);
    dbLCurrency = lookupCombo(Panel2, "dbLCurrency", "TCURRENCY", "CODE", "CURRENCY");
    coDepartment = lookupCombo(Panel2, "coDepartment", "DEPARTMENT", "CODE", "DESCRIPTION");
    // Hidden but still bound to TRANSNET, and its read-only state is toggled with the others.
    dbAmount = edit(Panel2, "dbAmount", "TRANSNET");
    dbAmount->hide();
    // Bound only on the sales side; BeginJournalEntry clears both its source and its field on the
    // purchase side.
    cbPrinted = new ui::DbCheckBox(Panel2);
    cbPrinted->setObjectName(QStringLiteral("cbPrinted"));
    cbPrinted->setText(QStringLiteral("Journal Printed ?"));
    auto *form = new QFormLayout(Panel2);
    form->addRow(QStringLiteral("Date"), DBEdit18);
    auto *customer = new QHBoxLayout;
    customer->addWidget(DBEdit1);
    customer->addWidget(DBLookup, 1);
    form->addRow(QStringLiteral("Account"), customer);
    form->addRow(QString(), txtAdd1);
    form->addRow(QString(), txtAdd2);
    form->addRow(QString(), txtTown);
    form->addRow(QStringLiteral("Comments"), DBEdit2);
    form->addRow(QStringLiteral("Currency"), dbLCurrency);
    form->addRow(QStringLiteral("Department"), coDepartment);
    form->addRow(QString(), cbPrinted);

    Gitems = new ui::DbGrid(this);
    Gitems->setObjectName(QStringLiteral("Gitems"));
    // The account is picked from the Code cell's ellipsis: a double click edits the cell.
    ui::DbGridColumn code = entry::column(QStringLiteral("PROD_CODE"), QStringLiteral("Code"));
    // The ellipsis button sends editButtonClicked, which runs PickItem just as a double-click
    // does.
    code.ellipsis = true;
    Gitems->setColumns({code, entry::column(QStringLiteral("Description"), {}, true),
        entry::column(QStringLiteral("UNIT_PRICE"), QStringLiteral("Amount"))});
    Gitems->setReadOnly(false);
    // Every column exit is validated by GitemsColExit, which also refreshes the control total.
    entry::onColumnExit(*Gitems, [this](int column) { GitemsColExit(column); });

    txtControl = readOnlyLine(this, "txtControl");
    nbNavigate = new ui::DbNavigator(this);
    nbNavigate->setObjectName(QStringLiteral("nbNavigate"));
    // Whichever navigator button is pressed, nbNavigateClick refreshes the control total and the
    // number box from the current header row.
    nbNavigate->onClick = [this](ui::DbNavigator::Button) { nbNavigateClick(); };
    bbAdd = ui::button(this, "bbAdd", QStringLiteral("&Add"));
    bbSave = ui::button(this, "bbSave", QStringLiteral("&Save"));
    bbCancel = ui::button(this, "bbCancel", QStringLiteral("&Cancel"));
    bbClose = ui::button(this, "bbClose", QStringLiteral("C&lose"));
    sbPrint = ui::button(this, "sbPrint", QStringLiteral("Print"));
    entry::layOutLineWindow(*this,
        {new QLabel(QStringLiteral("Journal No. : "), this), DBText1, txtInvoiceNo}, sbPrint,
        Panel2, Gitems, txtControl, nbNavigate, {bbAdd, bbSave, bbCancel, bbClose});
    ui::onClick(bbAdd, [this] { bbAddClick(); });
    ui::onClick(bbSave, [this] { bbSaveClick(); });
    ui::onClick(bbCancel, [this] { bbCancelClick(); });
    ui::onClick(bbClose, [this] { bbCloseClick(); });
    ui::onClick(sbPrint, [this] { sbPrintClick(); });
    connect(Gitems, &QAbstractItemView::doubleClicked, this,
        [this] { ui::handled([this] { PickItem(); }); });
    connect(Gitems, &ui::DbGrid::editButtonClicked, this,
        [this] { ui::handled([this] { PickItem(); }); });
    // State changes of the bound header drive the button and read-only states.
    m_active.onStateChange = [this] { dsSalesStateChange(); };
    m_customer.setFieldName(QStringLiteral("CUSTNO"));
    // Any change to CUSTNO refreshes the three address lines.
    m_customer.onDataChange = [this] { showCustomer(); };
    ui::orderTabsByLayout(*this);
}

TfmEdJournal::~TfmEdJournal() = default;

bool TfmEdJournal::salesSide() const
{
    // Only module "DR" uses the sales tables; every other module uses the purchase tables,
    // suppliers list included.
    return m_document->module == QLatin1String("DR");
}

db::Table &TfmEdJournal::header() const
{
    return salesSide() ? dmRivex->taSales : dmRivex->taPurchases;
}

// Binds every header widget to the side's source and opens the header table if it is closed. It
// then inserts a new row and syncs the buttons to the insert state. The window is shown modally
// only for the sales side or a creditor journal; for any other type it returns with the row
// inserted and the window not shown.
void TfmEdJournal::BeginJournalEntry()
{
    const bool sales = salesSide();
    db::DataSource *source = sales ? &dmRivex->dsSales : &dmRivex->dsPurchases;
    m_active.setDataSource(source);
    m_customer.setDataSource(source);
    for (ui::DbEdit *e : {DBEdit18, DBEdit1, DBEdit2, dbAmount})
        e->setDataSource(source);
    DBText1->setDataSource(source);
    for (ui::DbLookupComboBox *c : {DBLookup, dbLCurrency, coDepartment})
        c->setDataSource(source);
    DBLookup->setListSource(sales ? &dmRivex->dsClients : &dmRivex->dsSuppliers);
    dbLCurrency->setListSource(&dmRivex->dsCurrency);
    coDepartment->setListSource(&dmRivex->dsDepartments);
    // The purchase side has no printed flag.
    cbPrinted->setDataSource(sales ? source : nullptr);
    cbPrinted->setDataField(sales ? QStringLiteral("PRINT_FLAG") : QString());
    Gitems->setDataSource(&dmRivex->dsGrlItems);
    nbNavigate->setDataSource(source);
    db::Table &row = header();
    if (!row.active())
        row.open();
    m_document.enter(); // the row inserted below is already the window's
    row.insert();
    // A fresh document starts with a control total of 0.00-style text from controlText(0).
    txtControl->setText(entry::controlText(0));
    // Called directly so Save, Cancel and the panel match the insert state before the window
    // appears.
    dsSalesStateChange();
    if (sales || m_document->transType == TransType::CreditorJournal) {
        ui::dialogs().showModal(*this);
        // When the modal run ends with the window hidden, the entry begun before the insert is
        // ended.
        if (isHidden())
            m_document.leave();
    }
}

void TfmEdJournal::showEvent(QShowEvent *event)
{
    m_document.shown(*event);
    QDialog::showEvent(event);
}

void TfmEdJournal::hideEvent(QHideEvent *event)
{
    m_document.hidden(*event);
    QDialog::hideEvent(event);
}

void TfmEdJournal::dsSalesStateChange()
{
    // While the header is in insert or edit, saving and cancelling are offered and closing and
    // navigating are not; browsing reverses this.
    const bool editing = entry::isEditing(m_active.dataSet());
    bbSave->setEnabled(editing);
    bbCancel->setEnabled(editing);
    bbClose->setEnabled(!editing);
    nbNavigate->setEnabled(!editing);
    // Add stays hidden on the purchase side even while browsing.
    bbAdd->setVisible(!editing && salesSide());
    for (ui::DbEdit *e : {DBEdit2, dbAmount, DBEdit18})
        e->setReadOnly(!editing);
    DBLookup->setReadOnly(!editing);
    // The whole panel follows Save, so nothing in it can be changed while browsing.
    Panel2->setEnabled(bbSave->isEnabled());
}

void TfmEdJournal::showCustomer()
{
    // A null field, a blank code or a closed customer table blanks all three lines; otherwise each
    // line is one lookup by CUSTNO on the side's customer table.
    const db::Field *code = m_customer.field();
    db::Table &customers = salesSide() ? dmRivex->taClients : dmRivex->taSuppliers;
    const auto part = [&](const char *field) {
        if (!code || code->asString().trimmed().isEmpty() || !customers.active())
            return QString();
        return customers.lookup(QStringLiteral("CUSTNO"), {code->asString()}, QLatin1String(field))
            .toString();
    };
    txtAdd1->setText(part("ADD1"));
    txtAdd2->setText(part("ADD2"));
    txtTown->setText(part("TOWN"));
}

// ---- the journal number ----------------------------------------------------------------------

void TfmEdJournal::checkNumber(bool leaving)
{
    // Skipped while the header is already in edit, so a second Enter or focus loss cannot insert
    // another row. The number is checked against taPurchases on either side.
    if (entry::isEditing(&header()))
        return;
    switch (entry::checkNewNumber(
        dmRivex->taPurchases, m_document->transType, txtInvoiceNo->text(), !leaving)) {
    // An empty number does nothing on Enter; when the box is left, focus moves to Close.
    case entry::NewNumber::Empty:
        if (leaving)
            bbClose->setFocus();
        return;
    // A number already in use sends focus back to the box for another try.
    case entry::NewNumber::Used:
        txtInvoiceNo->setFocus();
        return;
    case entry::NewNumber::New:
        break;
    }
    BeginJournalEntry();
}

void TfmEdJournal::txtInvoiceNoKeyPress()
{
    checkNumber(false);
}

void TfmEdJournal::txtInvoiceNoExit()
{
    checkNumber(true);
}

// ---- customer and lines ----------------------------------------------------------------------

void TfmEdJournal::DBEdit1DblClick()
{
    // Returns without change unless the dialog ends with OK and its data set is open with a
    // current record.
    if (xSearchDlg->SelectCustomer(!salesSide()) != ui::mrOk)
        return;
    const db::DataSet *customers = xSearchDlg->DataSource1.dataSet();
    if (!customers || !customers->active() || !customers->hasRecord())
        return;
    db::Table &row = header();
    // Puts the header into edit if needed so the chosen CUSTNO can be written.
    if (!entry::isEditing(&row))
        row.edit();
    row.fieldByName(u"CUSTNO")->setValue(customers->fieldByName(u"CUSTNO")->asString());
}

void TfmEdJournal::PickItem()
{
    // Only the Code column picks an account; double-clicks elsewhere do nothing.
    if (entry::selectedColumn(*Gitems) != colCode)
        return;
    db::Table &line = dmRivex->taGrlItems;
    // Positions the search on the current line's code, or on nothing when the table has no record.
    xSearchDlg->LocateAccount(
        line.hasRecord() ? line.fieldByName(u"PROD_CODE")->asString().trimmed() : QString());
    if (xSearchDlg->SelectAccount() != ui::mrOk)
        return;
    // An empty line table gets a first line appended; otherwise the current line is edited, never
    // a new one added.
    if (!entry::isEditing(&line)) {
        if (line.isEmpty())
            line.append();
        else
            line.edit();
    }
    line.fieldByName(u"PROD_CODE")->setValue(xSearchDlg->CurrentAccountNo());
    // Moves on to Amount once the account is set.
    entry::selectColumn(*Gitems, colAmount);
}

void TfmEdJournal::GitemsColExit(int column)
{
    const db::Table &line = dmRivex->taGrlItems;
    const auto field = [&](const char16_t *name) {
        return line.hasRecord() ? line.fieldByName(name) : nullptr;
    };
    if (column == colCode) {
        const db::Field *code = field(u"PROD_CODE");
        if (!code || code->asString().trimmed().isEmpty()) {
            ui::dialogs().showMessage(QStringLiteral("You must enter a valid Account number !!!"));
            entry::selectColumn(*Gitems, colCode);
        } else
            entry::selectColumn(*Gitems, colAmount);
    } else if (column == colAmount) {
        const db::Field *amount = field(u"UNIT_PRICE");
        if (!amount || amount->isNull() || !(amount->asFloat() > 0)) {
            ui::dialogs().showMessage(QStringLiteral("You must enter a valid Amount !!!"));
            entry::selectColumn(*Gitems, colAmount);
        } else
            entry::selectColumn(*Gitems, colCode);
    }
    // Refreshed after every column exit, whichever column it was, from the net of the entered
    // lines.
    txtControl->setText(entry::controlText(dmRivex->EnteredTotals().net));
}

// ---- buttons ---------------------------------------------------------------------------------

void TfmEdJournal::nbNavigateClick()
{
    // Does nothing without an open table and a current record.
    const db::Table &row = header();
    if (!row.active() || !row.hasRecord())
        return;
    txtControl->setText(entry::controlText(row.fieldByName(u"TRANSNET")->asFloat()));
    if (!salesSide())
        txtInvoiceNo->setText(row.fieldByName(u"TRANSNO")->asString());
}

void TfmEdJournal::bbAddClick()
{
    // Goes through the navigator's Insert so the usual state change updates the buttons.
    nbNavigate->click(ui::DbNavigator::Insert);
    DBLookup->setFocus();
}

void TfmEdJournal::bbSaveClick()
{
    // Writes the focused control's pending text into its field before anything is checked.
    ui::updateFocusedControl();
    db::Table &row = header();
    if (!entry::isEditing(&row))
        return;
    // A line still being typed counts once it names an account; an empty one is dropped.
    db::Table &lines = dmRivex->taGrlItems;
    if (entry::isEditing(&lines)) {
        if (lines.fieldByName(u"PROD_CODE")->asString().trimmed().isEmpty())
            lines.cancel();
        else
            lines.post();
    }
    const QString customer = row.fieldByName(u"CUSTNO")->asString().trimmed();
    db::Table &customers = salesSide() ? dmRivex->taClients : dmRivex->taSuppliers;
    // A customer is shown only when the customer table has it.
    if (customer.isEmpty()
        || customers.lookup(QStringLiteral("CUSTNO"), {customer}, QStringLiteral("CUSTNO"))
               .isNull()) {
        ui::dialogs().showMessage(QStringLiteral(
            "A required field has been left blank !!!!\rPlease check and rectify."));
        DBLookup->setFocus();
        return;
    }
    const QString &type = m_document->transType;
    // Only non-journal types must net at least zero, with a 0.005 tolerance: a net of -0.004
    // passes, while -0.01 is refused. Journals may be negative.
    const bool journal = type == TransType::Journal || type == TransType::CreditorJournal;
    if (!journal && dmRivex->EnteredTotals().net < -0.005) {
        ui::dialogs().showMessage(
            QStringLiteral("Invalid amount entered !!!!\rPlease recheck entries ...."));
        return;
    }
    // A copy carries the typed number, so the window's own document is left as it was.
    PostingDocument document = *m_document;
    document.number = txtInvoiceNo->text();
    dmRivex->PostDocument(row, document);
    // Refreshes the control total and the number box from the row after posting.
    nbNavigateClick();
}

void TfmEdJournal::bbCancelClick()
{
    // Lines are cancelled before the header so that no half-typed line outlives the header's
    // cancel.
    if (entry::isEditing(&dmRivex->taGrlItems))
        dmRivex->taGrlItems.cancel();
    if (entry::isEditing(&header()))
        nbNavigate->click(ui::DbNavigator::Cancel);
}

void TfmEdJournal::bbCloseClick()
{
    close();
}

// Detaches the printed flag so the next document's side decides its binding afresh.
void TfmEdJournal::FormClose()
{
    cbPrinted->setDataSource(nullptr);
    txtInvoiceNo->hide();
}

void TfmEdJournal::closeEvent(QCloseEvent *event)
{
    // Pending edits are cancelled first; if the header is still in edit afterwards, the close is
    // refused and the window stays open.
    ui::handled([this] { bbCancelClick(); });
    if (entry::isEditing(&header())) {
        event->ignore();
        return;
    }
    FormClose();
    QDialog::closeEvent(event);
}

void TfmEdJournal::sbPrintClick()
{
    entry::PrintFormImage(*this);
}

bool TfmEdJournal::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the number box is consumed and checks the number. Focus loss also checks it, unless
    // it comes from a window switch or a popup.
    if (watched == txtInvoiceNo) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                ui::handled([this] { txtInvoiceNoKeyPress(); });
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                ui::handled([this] { txtInvoiceNoExit(); });
        }
    } else if (watched == DBEdit1 && event->type() == QEvent::MouseButtonDblClick) {
        ui::handled([this] { DBEdit1DblClick(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
