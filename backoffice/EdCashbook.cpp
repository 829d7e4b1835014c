/*
 * Drives the cashbook entry window: header fields on dsCashbook, a grid of lines on dsGrlLine, a
 * control total, and buttons that follow whether the cashbook row is being edited. For a payment
 * the user types a number first; checkPaymentNo checks it and RunCashbookEntry inserts the row.
 * Other types insert at once and run the window modally. bind attaches every control, and the data
 * module's new-line hook, before any data shows. Save checks the date, name, bank and total, then
 * posts through the data module; Cancel and Close discard the entry, deleting stored lines only
 * after a confirmation.
 */
#include "backoffice/EdCashbook.h"

#include "backoffice/EntryWindow.h"
#include "backoffice/SrchDlg.h"
#include "data/Data.h"
#include "data/Routines.h"
#include "data/VarGlobal.h"
#include "platform/db/Connection.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/DbCheckBox.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbLookupComboBox.h"
#include "platform/ui/DbNavigator.h"
#include "platform/ui/DbText.h"
#include "platform/ui/TabOrder.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QFocusEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

TfmEdCashbook *fmEdCashbook = nullptr;

namespace {

// A bound edit with no source yet; bind attaches each one to the cashbook.
ui::DbEdit *edit(QWidget *parent, const char *name, const char *field)
{
    auto *e = new ui::DbEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setDataField(QLatin1String(field));
    return e;
}

} // namespace

TfmEdCashbook::TfmEdCashbook(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmEdCashbook"));
    resize(720, 520);

    Label7 = new QLabel(QStringLiteral("Receipt No. : "), this);
    Label7->setObjectName(QStringLiteral("Label7"));
    DBText1 = new ui::DbText(this);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    DBText1->setDataField(QStringLiteral("TRANSNO"));
    // Filtered so that a double-click opens the number search.
    DBText1->installEventFilter(this);
    txtTransNo = new QLineEdit(this);
    txtTransNo->setObjectName(QStringLiteral("txtTransNo"));
    txtTransNo->setMaxLength(10);
    // Filtered so that Enter, or leaving the field, checks the typed number.
    txtTransNo->installEventFilter(this);

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    dbDate = edit(Panel2, "dbDate", "TRANSDATE");
    dbDate->setMaxLength(10);
    dbName = edit(Panel2, "dbName", "CUSTNAME");
    dbName->setMaxLength(35);
    DBEdit2 = edit(Panel2, "DBEdit2", "COMMENTS");
    DBEdit2->setCharCase(ui::DbEdit::CharCase::Upper);
    dbAmount = edit(Panel2, "dbAmount", "TRANSNET");
    // Bound to the net total but never shown; Save writes that total from the lines.
    dbAmount->hide();
    dbLookBank = new ui::DbLookupComboBox(Panel2);
    dbLookBank->setObjectName(QStringLiteral("dbLookBank"));
    dbLookBank->setDataField(QStringLiteral("BANK"));
    dbLookBank->setKeyField(QStringLiteral("CODE"));
    dbLookBank->setListField(QStringLiteral("BANK"));
    coDepartment = new ui::DbLookupComboBox(Panel2);
    coDepartment->setObjectName(QStringLiteral("coDepartment"));
    coDepartment->setDataField(QStringLiteral("DEPARTMENT"));
    coDepartment->setKeyField(QStringLiteral("CODE"));
    coDepartment->setListField(QStringLiteral("DESCRIPTION"));
    cbPrinted = new ui::DbCheckBox(Panel2);
    cbPrinted->setObjectName(QStringLiteral("cbPrinted"));
    cbPrinted->setText(QStringLiteral("Receipt Printed ?"));
    cbPrinted->setDataField(QStringLiteral("PRINTED"));
    cbPrinted->setReadOnly(true);
    auto *form = new QFormLayout(Panel2);
    form->addRow(QStringLiteral("Date"), dbDate);
    form->addRow(QStringLiteral("Name"), dbName);
    form->addRow(QStringLiteral("Bank"), dbLookBank);
    form->addRow(QStringLiteral("Department"), coDepartment);
    form->addRow(QStringLiteral("Comments"), DBEdit2);
    form->addRow(QString(), cbPrinted);

    Gitems = new ui::DbGrid(this);
    Gitems->setObjectName(QStringLiteral("Gitems"));
    ui::DbGridColumn code = entry::column(QStringLiteral("ACCOUNTNO"), QStringLiteral("Code"));
    code.ellipsis = true;
    Gitems->setColumns({code, entry::column(QStringLiteral("Description"), {}, true),
        entry::column(QStringLiteral("TRANSAMOUNT"), QStringLiteral("Amount")),
        entry::column(QStringLiteral("COMMENTS"), QStringLiteral("Comments"))});
    // The grid itself is editable; dsCashStateChange enables it only while the header is being
    // edited.
    Gitems->setReadOnly(false);
    Gitems->installEventFilter(this);
    // Leaving a column runs that column's checks in GitemsKeyDown.
    entry::onColumnExit(*Gitems, [this](int column) { GitemsKeyDown(column); });
    // Text the grid refuses shows the amount message.
    Gitems->onRefusedText = [](int) {
        ui::dialogs().showMessage(QStringLiteral("You must enter a valid Amount !!!"));
    };

    txtControl = new QLineEdit(this);
    txtControl->setObjectName(QStringLiteral("txtControl"));
    txtControl->setReadOnly(true);
    nbNavigate = new ui::DbNavigator(this);
    nbNavigate->setObjectName(QStringLiteral("nbNavigate"));
    // A stored entry is posted: it is browsed, never edited, re-posted or deleted here.
    nbNavigate->setVisibleButtons({ui::DbNavigator::First, ui::DbNavigator::Prior,
        ui::DbNavigator::Next, ui::DbNavigator::Last, ui::DbNavigator::Refresh});
    // After every navigator move the total and the number field follow the new row.
    nbNavigate->onClick = [this](ui::DbNavigator::Button) { nbNavigateClick(); };
    bbAdd = ui::button(this, "bbAdd", QStringLiteral("&Add"));
    bbSave = ui::button(this, "bbSave", QStringLiteral("&Save"));
    bbCancel = ui::button(this, "bbCancel", QStringLiteral("&Cancel"));
    bbClose = ui::button(this, "bbClose", QStringLiteral("C&lose"));
    sbPrint = ui::button(this, "sbPrint", QStringLiteral("Print"));
    entry::layOutLineWindow(*this, {Label7, DBText1, txtTransNo}, sbPrint, Panel2, Gitems,
        txtControl, nbNavigate, {bbAdd, bbSave, bbCancel, bbClose});
    ui::onClick(bbAdd, [this] { bbAddClick(); });
    ui::onClick(bbSave, [this] { bbSaveClick(); });
    ui::onClick(bbCancel, [this] { bbCancelClick(); });
    ui::onClick(bbClose, [this] { bbCloseClick(); });
    ui::onClick(sbPrint, [this] { sbPrintClick(); });
    connect(Gitems, &QAbstractItemView::doubleClicked, this,
        [this] { ui::handled([this] { PickItem(); }); });
    connect(Gitems, &ui::DbGrid::editButtonClicked, this,
        [this] { ui::handled([this] { PickItem(); }); });
    // Each state change of the active source switches the buttons.
    m_active.onStateChange = [this] { dsCashStateChange(); };
    // The total follows the lines as each is stored or deleted.
    m_lines.onDataChange = [this] {
        // Skipped while a sum is already running, when the cashbook is not being edited, and while
        // a line is still being typed, so the total counts stored lines only.
        if (m_summingLines || !entry::isEditing(&dmRivex->taCashbook)
            || entry::isEditing(&dmRivex->taGrlLine))
            return;
        const QScopedValueRollback<bool> summing(m_summingLines, true);
        txtControl->setText(entry::controlText(dmRivex->EnteredTotals().net));
    };
    ui::orderTabsByLayout(*this);
    // A click anywhere on the window takes the keyboard from the payment number, the fields
    // still shut included: the mouse gets the number checked, as Enter and Tab do.
    setFocusPolicy(Qt::ClickFocus);
}

TfmEdCashbook::~TfmEdCashbook()
{
    // Clears the hook that bind set, which captures this window.
    if (dmRivex)
        dmRivex->GrlLineNewRecordFocus = nullptr;
}

bool TfmEdCashbook::paymentEntry() const
{
    // A payment changes the flow: its number is typed first, there is no Add button, and focus
    // goes back to the number after Save.
    return type() == TransType::Payment;
}

// ---- launcher --------------------------------------------------------------------------------

void TfmEdCashbook::setNumberLabel(const QString &text)
{
    Label7->setText(text);
}

void TfmEdCashbook::setActiveSource(db::DataSource *source)
{
    // Opened afresh: no total of a document posted while it was closed (a till sale's) stays.
    txtControl->setText(entry::controlText(0));
    m_active.setDataSource(source);
    // The buttons follow the new source's state at once.
    dsCashStateChange();
}

void TfmEdCashbook::showTypedNumber(bool shown)
{
    txtTransNo->setVisible(shown);
}

void TfmEdCashbook::setTypedNumber(const QString &text)
{
    txtTransNo->setText(text);
}

void TfmEdCashbook::focusTypedNumber()
{
    txtTransNo->setFocus();
}

int TfmEdCashbook::show()
{
    // Runs modally and returns the dialog's result.
    return ui::dialogs().showModal(*this);
}

void TfmEdCashbook::showEvent(QShowEvent *event)
{
    m_document.shown(*event);
    QDialog::showEvent(event);
}

void TfmEdCashbook::hideEvent(QHideEvent *event)
{
    m_document.hidden(*event);
    QDialog::hideEvent(event);
}

void TfmEdCashbook::bind()
{
    db::DataSource *cashbook = &dmRivex->dsCashbook;
    for (ui::DbEdit *e : {dbDate, dbName, DBEdit2, dbAmount})
        e->setDataSource(cashbook);
    DBText1->setDataSource(cashbook);
    cbPrinted->setDataSource(cashbook);
    dbLookBank->setDataSource(cashbook);
    dbLookBank->setListSource(&dmRivex->dsBanks);
    coDepartment->setDataSource(cashbook);
    coDepartment->setListSource(&dmRivex->dsDepartments);
    Gitems->setDataSource(&dmRivex->dsGrlLine);
    m_lines.setDataSource(&dmRivex->dsGrlLine);
    nbNavigate->setDataSource(cashbook);
    // Called by the data module when it starts a new line.
    dmRivex->GrlLineNewRecordFocus = [this] {
        Gitems->setFocus();
        // The new line starts at its code: the empty cell this leaves is not the user's to
        // be told about.
        const QScopedValueRollback placing(m_placingNewLine, true);
        entry::selectColumn(*Gitems, colCode);
    };
}

void TfmEdCashbook::RunCashbookEntry()
{
    // Falls back to the cashbook source when no launcher set one.
    if (!m_active.dataSource())
        m_active.setDataSource(&dmRivex->dsCashbook);
    bind();
    db::Table &cashbook = dmRivex->taCashbook;
    if (!cashbook.active())
        cashbook.open();
    m_document.enter(); // the row inserted below is already the window's
    // The row is inserted before the total is reset and the state is read, so the buttons come up
    // in edit mode.
    cashbook.insert();
    txtControl->setText(entry::controlText(0));
    txtControl->setVisible(true);
    dsCashStateChange();
    // A new entry starts at its date, whichever control the last one was left in.
    dbDate->setFocus();
    // Other entry types run the window modally from here; a payment's window is already showing,
    // since its number was typed there.
    if (!paymentEntry()) {
        ui::dialogs().showModal(*this);
        // The document is left only once the modal run has ended with the window hidden.
        if (isHidden())
            m_document.leave();
    }
}

// ---- state -----------------------------------------------------------------------------------

void TfmEdCashbook::dsCashStateChange()
{
    // While editing, Save, Cancel and the lines are open, Close and the navigator are shut, and
    // Add is hidden.
    const bool editing = entry::isEditing(m_active.dataSet());
    bbSave->setEnabled(editing);
    bbCancel->setEnabled(editing);
    Gitems->setEnabled(editing);
    bbClose->setEnabled(!editing);
    nbNavigate->setEnabled(!editing);
    bbAdd->setVisible(!editing && !paymentEntry());
    for (ui::DbEdit *e : {DBEdit2, dbAmount, dbDate})
        e->setReadOnly(!editing);
    // The header panel is enabled exactly when Close is shut, that is, while editing.
    Panel2->setEnabled(!bbClose->isEnabled());
}

// ---- buttons ---------------------------------------------------------------------------------

void TfmEdCashbook::bbAddClick()
{
    // Add is the navigator's Insert.
    nbNavigate->click(ui::DbNavigator::Insert);
}

void TfmEdCashbook::bbCancelClick()
{
    // A line being typed goes with the document it belongs to.
    if (entry::isEditing(&dmRivex->taGrlLine))
        dmRivex->taGrlLine.cancel();
    db::Table &row = dmRivex->taCashbook;
    // Only an inserted entry with stored lines asks first; an empty one, or one being edited, is
    // simply cancelled.
    if (row.state() == db::DataSetState::Insert && !dmRivex->taGrlLine.isEmpty()) {
        // The entry's stored lines go after the question, all together or none.
        if (!ConfirmYesNo(
                QStringLiteral("Cancel Transaction being inserted and delete all line items?")))
            return;
        db::Connection &c = dmRivex->dbRivex;
        c.startTransaction();
        try {
            dmRivex->DeleteItems();
            c.commit();
        } catch (...) {
            if (c.inTransaction())
                c.rollback();
            // The lines are read again so the grid shows what the rollback kept.
            dmRivex->taGrlLine.refresh();
            throw;
        }
    }
    if (entry::isEditing(&row))
        nbNavigate->click(ui::DbNavigator::Cancel);
    // The total and the number field then show the row the cancel lands on.
    nbNavigateClick();
}

void TfmEdCashbook::reject()
{
    // Escape goes through close, so it gets the same cancel and check as the Close button.
    close();
}

void TfmEdCashbook::bbCloseClick()
{
    close();
}

bool TfmEdCashbook::FormCloseQuery()
{
    bbCancelClick();
    // Always true; closeEvent decides by the cashbook's state instead.
    return true;
}

void TfmEdCashbook::closeEvent(QCloseEvent *event)
{
    ui::handled([this] { FormCloseQuery(); });
    // Nothing pending may stay behind a closed window: a refused cancel keeps it open.
    if (entry::isEditing(&dmRivex->taCashbook)) {
        event->ignore();
        return;
    }
    QDialog::reject(); // hides, and ends a modal run; this reject() would close again
    event->accept();
}

void TfmEdCashbook::bbSaveClick()
{
    // Whatever way Save returns, a payment window gives the keyboard back to the number field.
    struct Refocus
    {
        TfmEdCashbook *w;
        ~Refocus()
        {
            if (w->paymentEntry())
                w->txtTransNo->setFocus();
        }
    } refocus {this};
    ui::updateFocusedControl();
    db::Table &row = dmRivex->taCashbook;
    db::Table &line = dmRivex->taGrlLine;
    // Outside editing Save does nothing apart from that refocus.
    if (!entry::isEditing(&row))
        return;
    // A line still being typed counts once it names an account; an empty one is dropped.
    if (entry::isEditing(&line)) {
        if (line.fieldByName(u"ACCOUNTNO")->asString().trimmed().isEmpty())
            line.cancel();
        else
            line.post();
    }
    const QDate date = row.fieldByName(u"TRANSDATE")->asDate();
    // An invalid or future date is refused; today's date is allowed.
    if (!date.isValid() || date > QDate::currentDate()) {
        ui::dialogs().showMessage(QStringLiteral("You must Enter a Valid Date, Current or Prior"));
        dbDate->setFocus();
        return;
    }
    if (row.fieldByName(u"CUSTNAME")->asString().trimmed().isEmpty()) {
        ui::dialogs().showMessage(QStringLiteral("Name Field cannot be left BLANK !!!"));
        dbName->setFocus();
        return;
    }
    // The bank booked is the bank chosen, when the bank table has it.
    const QString bank = row.fieldByName(u"BANK")->asString().trimmed();
    // A blank bank and a code that taBanks does not have both get the blank-bank message.
    if (bank.isEmpty()
        || dmRivex->taBanks.lookup(QStringLiteral("CODE"), {bank}, QStringLiteral("CODE"))
               .isNull()) {
        ui::dialogs().showMessage(QStringLiteral("Bank Field cannot be left BLANK !!!"));
        dbLookBank->setFocus();
        return;
    }
    const double net = dmRivex->EnteredTotals().net;
    // The net is set from the lines before it is checked, so even a refused total stays in the
    // pending row.
    row.fieldByName(u"TRANSNET")->setValue(net);
    // Half a cent of negative rounding passes: 0 and -0.004 are saved, -0.01 is refused.
    if (net < -0.005) {
        ui::dialogs().showMessage(
            QStringLiteral("Invalid amount entered !!!!\rPlease recheck entries ...."));
        Gitems->setFocus();
        return;
    }
    // The posted document is a copy of the current one with the chosen bank added.
    PostingDocument document = *m_document;
    document.bank = bank;
    dmRivex->PostDocument(row, document);
    nbNavigateClick();
}

// ---- payment number --------------------------------------------------------------------------

void TfmEdCashbook::checkPaymentNo(bool leaving)
{
    // A payment being entered already has its number.
    if (entry::isEditing(&dmRivex->taCashbook))
        return;
    const QString number = txtTransNo->text().trimmed();
    switch (entry::checkNewNumber(dmRivex->taCashbook, type(), number, !leaving)) {
    case entry::NewNumber::Empty:
        // An empty number when leaving sends focus to Close; after Enter the focus stays where it
        // is.
        if (leaving)
            bbClose->setFocus();
        return;
    case entry::NewNumber::Used:
        // A number already in use keeps the keyboard in the field.
        txtTransNo->setFocus();
        return;
    case entry::NewNumber::New:
        break;
    }
    // The number checked is the number the payment takes, however the field was left.
    PostingDocument typed = *m_document;
    typed.number = number;
    m_document.set(typed);
    RunCashbookEntry();
}

void TfmEdCashbook::txtTransNoKeyPress()
{
    checkPaymentNo(false);
}

void TfmEdCashbook::txtTransNoExit()
{
    checkPaymentNo(true);
}

// ---- navigation ------------------------------------------------------------------------------

void TfmEdCashbook::nbNavigateClick()
{
    const db::Table &row = dmRivex->taCashbook;
    // With no current row, the fields keep what they show.
    if (!row.active() || !row.hasRecord())
        return;
    txtControl->setText(entry::controlText(row.fieldByName(u"TRANSNET")->asFloat()));
    // Only payments show the row's number in the typed field.
    if (paymentEntry())
        txtTransNo->setText(row.fieldByName(u"TRANSNO")->asString());
}

void TfmEdCashbook::DBText1DblClick()
{
    const std::optional<QString> number
        = ui::dialogs().inputBox(QStringLiteral("Search for a transaction"),
            QStringLiteral("Enter ") + type() + QStringLiteral(" No."));
    // A cancelled input box searches nothing.
    if (!number)
        return;
    // The entry is sought by number and by this window's type together; either way the fields then
    // follow the current row.
    if (!dmRivex->taCashbook.locate(QStringLiteral("Transno;Transtype"), {*number, type()}))
        ui::dialogs().showMessage(
            type() + QLatin1Char(' ') + *number + QStringLiteral(" Not found on file !!!"));
    nbNavigateClick();
}

// ---- lines -----------------------------------------------------------------------------------

void TfmEdCashbook::GitemsEnter()
{
    // While the grid has focus the navigator steps through lines.
    nbNavigate->setDataSource(&dmRivex->dsGrlLine);
}

void TfmEdCashbook::GitemsExit()
{
    // On leaving, the navigator gets back the header's source.
    nbNavigate->setDataSource(m_active.dataSource());
}

void TfmEdCashbook::PickItem()
{
    // Only the code column opens the account search.
    if (entry::selectedColumn(*Gitems) != colCode)
        return;
    db::Table &line = dmRivex->taGrlLine;
    // The search starts at the line's current code, if any.
    const QString account
        = line.hasRecord() ? line.fieldByName(u"ACCOUNTNO")->asString().trimmed() : QString();
    xSearchDlg->LocateAccount(account);
    if (xSearchDlg->SelectAccount() != ui::mrOk)
        return;
    // A chosen account needs a line in edit: an empty grid gets a new line, and otherwise the
    // current line is edited.
    if (!entry::isEditing(&line)) {
        if (line.isEmpty())
            line.append();
        else
            line.edit();
    }
    line.fieldByName(u"ACCOUNTNO")->setValue(xSearchDlg->CurrentAccountNo());
    // The cursor then moves on to the amount.
    entry::selectColumn(*Gitems, colAmount);
}

void TfmEdCashbook::GitemsKeyDown(int column)
{
    // Placing a new line at its empty code is not a refusal.
    if (m_placingNewLine)
        return;
    const db::Table &line = dmRivex->taGrlLine;
    const auto field = [&](const char16_t *name) {
        return line.hasRecord() ? line.fieldByName(name) : nullptr;
    };
    // A click puts the cursor where the user clicked; Tab moves it along the line.
    const auto moveOn = [this](int next) {
        if (!Gitems->clicking())
            entry::selectColumn(*Gitems, next);
    };
    switch (column) {
    case colCode: {
        const db::Field *account = field(u"ACCOUNTNO");
        // An empty code is refused and the account search opens.
        if (!account || account->asString().trimmed().isEmpty()) {
            ui::dialogs().showMessage(QStringLiteral("You must enter a valid Account number !!!"));
            entry::selectColumn(*Gitems, colCode);
            PickItem();
        } else
            moveOn(colAmount);
        break;
    }
    case colAmount: {
        const db::Field *amount = field(u"TRANSAMOUNT");
        // Amounts must be above zero: 0 and -5 are refused and 0.01 passes; a NaN also fails the
        // comparison.
        if (!amount || !(amount->asFloat() > 0)) {
            ui::dialogs().showMessage(QStringLiteral("You must enter a valid Amount !!!"));
            entry::selectColumn(*Gitems, colAmount);
        } else
            moveOn(colComments);
        break;
    }
    case colComments:
        // From Comments, Tab wraps round to the next line's code.
        moveOn(colCode);
        break;
    default:
        break;
    }
    // Leaving any column refreshes the total.
    txtControl->setText(entry::controlText(dmRivex->EnteredTotals().net));
}

void TfmEdCashbook::sbPrintClick()
{
    entry::PrintFormImage(*this);
}

bool TfmEdCashbook::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtTransNo) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Enter is consumed here, so it never reaches a default button.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                ui::handled([this] { txtTransNoKeyPress(); });
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Leaving the field, not the window for a message box or a menu, nor for Close,
            // which closes rather than starting a payment.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
                && QApplication::focusWidget() != bbClose)
                ui::handled([this] { txtTransNoExit(); });
        }
    } else if (watched == DBText1 && event->type() == QEvent::MouseButtonDblClick) {
        ui::handled([this] { DBText1DblClick(); });
        // The double-click is consumed once the search has run.
        return true;
    } else if (watched == Gitems) {
        // Focus moving into or out of the grid switches the navigator's source.
        if (event->type() == QEvent::FocusIn)
            GitemsEnter();
        else if (event->type() == QEvent::FocusOut)
            GitemsExit();
    }
    return QDialog::eventFilter(watched, event);
}
