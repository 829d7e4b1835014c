/*
 * Runs the manual general ledger journal window: a journal header bound to dsJournals and a grid
 * of its lines bound to dsGJournal. RunJournalEntry binds every control, drops lines left from an
 * unfinished journal, inserts a header unless one is already in edit and shows the window without
 * waiting. Leaving each grid column fills the line in turn: an account code checked against the
 * chart or picked through the search dialog, details that default to the journal's comment, and an
 * amount that must not be zero. Save posts a line still being typed, refuses a line with no chart
 * account or a journal whose debits and credits differ, and then hands the header to PostDocument.
 * Close, Escape and cancelEntry all pass through Cancel, and the window stays open while the
 * journal is still in edit.
 */
#include "backoffice/EdGJournal.h"

#include "backoffice/EntryWindow.h"
#include "backoffice/SrchDlg.h"
#include "data/Data.h"
#include "data/PostingHelpers.h"
#include "data/VarGlobal.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbFormat.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbLookupComboBox.h"
#include "platform/ui/DbNavigator.h"
#include "platform/ui/DbText.h"
#include "platform/ui/TabOrder.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

TfmEdGJournal *fmEdGJournal = nullptr;

TfmEdGJournal::TfmEdGJournal(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmEdGJournal"));
    setWindowTitle(QStringLiteral("General Ledger Manual Journal Entry"));
    resize(720, 500);

    DBText1 = new ui::DbText(this);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    DBText1->setDataField(QStringLiteral("TRANSNO"));
    DBEdit18 = new ui::DbEdit(this);
    DBEdit18->setObjectName(QStringLiteral("DBEdit18"));
    DBEdit18->setDataField(QStringLiteral("TRANSDATE"));
    DBEdit18->setMaxLength(10);
    DBEdit1 = new ui::DbEdit(this);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setDataField(QStringLiteral("COMMENTS"));
    DBEdit1->setMaxLength(50);
    DBLookupComboBox1 = new ui::DbLookupComboBox(this);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setDataField(QStringLiteral("DEPARTMENT"));
    DBLookupComboBox1->setKeyField(QStringLiteral("CODE"));
    DBLookupComboBox1->setListField(QStringLiteral("DESCRIPTION"));

    Gitems = new ui::DbGrid(this);
    Gitems->setObjectName(QStringLiteral("Gitems"));
    ui::DbGridColumn code = entry::column(QStringLiteral("ACCOUNTNO"), QStringLiteral("Code"));
    // The ellipsis gives the code cells the edit button that opens the account search through
    // PickItem.
    code.ellipsis = true;
    Gitems->setColumns({code, entry::column(QStringLiteral("Description"), {}, true),
        entry::column(QStringLiteral("COMMENTS"), QStringLiteral("Details")),
        entry::column(QStringLiteral("TRNSAMOUNT"), QStringLiteral("Amount"))});
    Gitems->setReadOnly(false);
    Gitems->setEnterMovesOn(true); // lines are typed with Enter as with Tab
    // Focus entering or leaving the grid switches the navigator between the lines and the journals
    // in eventFilter.
    Gitems->installEventFilter(this);
    entry::onColumnExit(*Gitems, [this](int column) { GitemsColExit(column); });
    Gitems->onRefusedText
        = [](int) { ui::dialogs().showMessage(QStringLiteral("You must enter an Amount !!!")); };

    txtBalance = new QLineEdit(QStringLiteral("0.00"), this);
    txtBalance->setObjectName(QStringLiteral("txtBalance"));
    txtBalance->setReadOnly(true);
    DBNavigator1 = new ui::DbNavigator(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setVisibleButtons({ui::DbNavigator::First, ui::DbNavigator::Prior,
        ui::DbNavigator::Next, ui::DbNavigator::Last, ui::DbNavigator::Insert});
    bbSave = ui::button(this, "bbSave", QStringLiteral("&Save"));
    bbCancel = ui::button(this, "bbCancel", QStringLiteral("&Cancel"));
    bbClose = ui::button(this, "bbClose", QStringLiteral("C&lose"));
    sbPrint = ui::button(this, "sbPrint", QStringLiteral("Print"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Journal No. :"), DBText1);
    form->addRow(QStringLiteral("Date"), DBEdit18);
    form->addRow(QStringLiteral("Department"), DBLookupComboBox1);
    form->addRow(QStringLiteral("Comments"), DBEdit1);
    auto *balance = new QHBoxLayout;
    balance->addStretch(1);
    balance->addWidget(new QLabel(QStringLiteral("Balance :"), this));
    balance->addWidget(txtBalance);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(DBNavigator1);
    buttons->addStretch(1);
    for (QPushButton *b : {sbPrint, bbSave, bbCancel, bbClose})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(Gitems, 1);
    layout->addLayout(balance);
    layout->addLayout(buttons);

    ui::onClick(bbSave, [this] { bbSaveClick(); });
    ui::onClick(bbCancel, [this] { bbCancelClick(); });
    ui::onClick(bbClose, [this] { bbCloseClick(); });
    ui::onClick(sbPrint, [this] { sbPrintClick(); });
    connect(Gitems, &QAbstractItemView::doubleClicked, this,
        [this] { ui::handled([this] { PickItem(); }); });
    connect(Gitems, &ui::DbGrid::editButtonClicked, this,
        [this] { ui::handled([this] { PickItem(); }); });
    // m_active drives the enabling of the controls from the journal's state; m_lines refreshes the
    // balance whenever stored lines change.
    m_active.onStateChange = [this] { dsSalesStateChange(); };
    m_lines.onDataChange = [this] { showBalance(); };
    ui::orderTabsByLayout(*this);
}

TfmEdGJournal::~TfmEdGJournal()
{
    // The data layer's hook captures this window, so it is cleared here; dmRivex may already be
    // gone when the program ends.
    if (dmRivex)
        dmRivex->GjournalBeforeInsertFocus = nullptr;
}

int TfmEdGJournal::show()
{
    // Runs the window modally, unlike RunJournalEntry, which shows it and returns at once.
    return ui::dialogs().showModal(*this);
}

void TfmEdGJournal::RunJournalEntry()
{
    // Every control is bound before the header is inserted, so the insert's state change already
    // reaches the buttons and the grid.
    db::DataSource *journals = &dmRivex->dsJournals;
    m_active.setDataSource(journals);
    DBText1->setDataSource(journals);
    DBEdit18->setDataSource(journals);
    DBEdit1->setDataSource(journals);
    DBLookupComboBox1->setDataSource(journals);
    DBLookupComboBox1->setListSource(&dmRivex->dsDepartments);
    DBNavigator1->setDataSource(journals);
    Gitems->setDataSource(&dmRivex->dsGJournal);
    m_lines.setDataSource(&dmRivex->dsGJournal);
    // The data layer calls this hook to put the keyboard on the grid's code column.
    dmRivex->GjournalBeforeInsertFocus = [this] {
        Gitems->setFocus();
        entry::selectColumn(*Gitems, colCode);
    };
    m_document.enter(); // the journal inserted below is already the window's
    db::Table &header = dmRivex->taJournals;
    if (!header.active())
        header.open();
    // This runs before the insert: a journal already in edit passes its LINENO and keeps its
    // lines, and otherwise no LINENO is passed and all the leftover lines go.
    removeLeftLines();
    if (!entry::isEditing(&header))
        header.insert();
    // Called directly as well, because the insert may be skipped and would then report no state
    // change.
    dsSalesStateChange();
    QDialog::show();
    raise();
    activateWindow();
}

void TfmEdGJournal::dsSalesStateChange()
{
    const bool editing = entry::isEditing(m_active.dataSet());
    // The Save button's enabled state records the previous state, so it must be read before it is
    // set below.
    const bool wasEditing = bbSave->isEnabled();
    bbSave->setEnabled(editing);
    bbCancel->setEnabled(editing);
    Gitems->setEnabled(editing);
    bbClose->setEnabled(!editing);
    DBNavigator1->setEnabled(!editing);
    DBEdit18->setReadOnly(!editing);
    DBEdit1->setReadOnly(!editing);
    // Saved or given up, the journal leaves the keyboard at the window's start, not on the
    // read-only balance that follows the lines' grid.
    if (wasEditing && !editing)
        DBEdit18->setFocus();
}

void TfmEdGJournal::bbSaveClick()
{
    // Commits the value still being typed in the focused control before the tables are read.
    ui::updateFocusedControl();
    db::Table &header = dmRivex->taJournals;
    db::Table &lines = dmRivex->taGjournal;
    if (!entry::isEditing(&header))
        return;
    // A line still being typed counts once it names an account; an empty one is dropped.
    if (entry::isEditing(&lines)) {
        if (lines.fieldByName(u"ACCOUNTNO")->asString().trimmed().isEmpty())
            lines.cancel();
        else
            lines.post();
    }
    // Lines with a null amount are skipped, even when they have no account. For lines +100, -60
    // and -40 the debits are 100, the credits 100 and the total 0, so the journal posts.
    m_total = m_debits = m_credits = 0;
    std::optional<db::Bookmark> unaccounted;
    {
        // ControlsOff keeps the grid from following the scan; afterwards the cursor lands on the
        // first line that has no account, or goes back to where it was.
        const db::ControlsOff quiet(lines);
        const db::Bookmark here = lines.bookmark();
        for (lines.first(); !lines.eof(); lines.next()) {
            const db::Field *amount = lines.fieldByName(u"TRNSAMOUNT");
            if (amount->isNull())
                continue;
            // A line without an account in the chart would post to no account at all.
            const QString account = lines.fieldByName(u"ACCOUNTNO")->asString().trimmed();
            if (!unaccounted
                && (account.isEmpty()
                    || !dmRivex->taAccCharts.locate(QStringLiteral("AccountNo"), {account})))
                unaccounted = lines.bookmark();
            const double a = amount->asFloat();
            (a >= 0 ? m_debits : m_credits) += std::abs(a);
            m_total += a;
        }
        // An empty table has no row to go back to.
        if (!lines.isEmpty())
            lines.gotoBookmark(unaccounted ? *unaccounted : here);
    }
    if (unaccounted) {
        ui::dialogs().showMessage(
            QStringLiteral("A line has no account of the chart !!! Cannot be posted !!!"));
        Gitems->setFocus();
        entry::selectColumn(*Gitems, colCode);
        return;
    }
    // Debits and credits agree to half a cent, or the journal stays in entry.
    if (!posting::isZeroMoney(m_debits - m_credits)) {
        ui::dialogs().showMessage(
            QStringLiteral("This Journal does not balance !!! Cannot be posted !!!"));
        txtBalance->setText(ui::formatFloat(m_total, QStringLiteral("0.00")));
        return;
    }
    dmRivex->PostDocument(header, *m_document);
    m_total = 0;
}

void TfmEdGJournal::bbCancelClick()
{
    db::Table &header = dmRivex->taJournals;
    // Nothing is in edit, so there is nothing to give up.
    if (!entry::isEditing(&header) && !entry::isEditing(&dmRivex->taGjournal))
        return;
    dmRivex->taJournalsAfterCancel(header);
    // Rebinds m_active to the journals source and refreshes the controls once the cancel has run.
    m_active.setDataSource(&dmRivex->dsJournals);
    dsSalesStateChange();
}

void TfmEdGJournal::bbCloseClick()
{
    close();
}

void TfmEdGJournal::showEvent(QShowEvent *event)
{
    m_document.shown(*event);
    QDialog::showEvent(event);
}

void TfmEdGJournal::hideEvent(QHideEvent *event)
{
    m_document.hidden(*event);
    QDialog::hideEvent(event);
}

void TfmEdGJournal::closeEvent(QCloseEvent *event)
{
    // A journal left unsaved takes its lines with it; kept, the window stays.
    ui::handled([this] { bbCancelClick(); });
    if (entry::isEditing(&dmRivex->taJournals)) {
        event->ignore();
        return;
    }
    QDialog::reject(); // hides, and ends a modal run; this reject() would close again
    event->accept();
}

void TfmEdGJournal::reject()
{
    close();
}

bool TfmEdGJournal::cancelEntry()
{
    // Nothing is in entry, so the window may go. Otherwise close() asks through Cancel, and the
    // result reports whether the journal actually left edit.
    if (!entry::isEditing(&dmRivex->taJournals))
        return true;
    close();
    return !entry::isEditing(&dmRivex->taJournals);
}

void TfmEdGJournal::removeLeftLines()
{
    // Lines this station typed for a journal that was neither saved nor cancelled (the program
    // ended under it) are given up; the journal in entry now keeps its own.
    db::Table &header = dmRivex->taJournals;
    dmRivex->RemoveLeftJournalLines(
        entry::isEditing(&header) ? header.fieldByName(u"LINENO")->value() : QVariant());
}

void TfmEdGJournal::showBalance()
{
    const db::Table &header = dmRivex->taJournals;
    const db::Table &lines = dmRivex->taGjournal;
    // A line in edit has not been stored yet, so the query would miss it; the balance waits until
    // that line is posted.
    if (entry::isEditing(&lines) || !header.active() || !header.hasRecord())
        return;
    // The lines' own table: the working lines of a journal being typed, else the ledger.
    db::Query q(lines.connection());
    // Coalesce makes a journal with no lines show 0.00 instead of null.
    q.setSql(QStringLiteral("Select Coalesce(Sum(TRNSAMOUNT), 0) As BALANCE From %1"
                            " Where LINENO = :mline")
                 .arg(lines.tableName()));
    q.setParam(QStringLiteral("mline"), header.fieldByName(u"LINENO")->value());
    q.open();
    txtBalance->setText(
        ui::formatFloat(q.fieldByName(u"BALANCE")->asFloat(), QStringLiteral("0.00")));
}

void TfmEdGJournal::GitemsEnter()
{
    // While the grid has focus, the navigator moves through the lines.
    DBNavigator1->setDataSource(&dmRivex->dsGJournal);
}

void TfmEdGJournal::GitemsExit()
{
    DBNavigator1->setDataSource(&dmRivex->dsJournals);
}

db::Table &TfmEdGJournal::editLine()
{
    db::Table &line = dmRivex->taGjournal;
    if (!entry::isEditing(&line)) {
        if (line.isEmpty())
            line.append();
        else
            line.edit();
    }
    return line;
}

bool TfmEdGJournal::pickAccount()
{
    const db::Table &line = dmRivex->taGjournal;
    const QString account
        = line.hasRecord() ? line.fieldByName(u"ACCOUNTNO")->asString().trimmed() : QString();
    // The search starts on the line's current account, or on nothing when there is no line.
    xSearchDlg->LocateAccount(account);
    if (xSearchDlg->SelectAccount() != ui::mrOk)
        return false;
    // Writes the chosen account into the current line, opening a line first when needed, and moves
    // the cursor on to Details.
    editLine().fieldByName(u"ACCOUNTNO")->setValue(xSearchDlg->CurrentAccountNo());
    entry::selectColumn(*Gitems, colDetails);
    return true;
}

void TfmEdGJournal::PickItem()
{
    if (entry::selectedColumn(*Gitems) == colCode)
        pickAccount();
}

void TfmEdGJournal::GitemsColExit(int column)
{
    db::Table &line = dmRivex->taGjournal;
    if (!line.hasRecord())
        return;
    // A click puts the cursor where the user clicked; the keys move it along the line.
    const auto moveOn = [this](int next) {
        if (!Gitems->clicking())
            entry::selectColumn(*Gitems, next);
    };
    // An empty Details takes the journal's comment as it is left.
    const auto fillDetails = [this, &line] {
        const db::Field *comment = line.fieldByName(u"COMMENTS");
        // A lone space counts as empty, just as null does.
        if (comment->isNull() || comment->asString() == QLatin1String(" "))
            editLine().fieldByName(u"COMMENTS")->setValue(DBEdit1->text());
    };
    switch (column) {
    case colCode: {
        const QString account = line.fieldByName(u"ACCOUNTNO")->asString().trimmed();
        // The search dialog reads the chart's current row: locating it positions the dialog.
        if (account.isEmpty()
            || !dmRivex->taAccCharts.locate(QStringLiteral("AccountNo"), {account}))
            pickAccount();
        // A click past Details leaves it as the keys would have.
        if (Gitems->clicking() && entry::selectedColumn(*Gitems) != colDetails)
            fillDetails();
        moveOn(colDetails);
        break;
    }
    case colDetails:
        fillDetails();
        moveOn(colAmount);
        break;
    case colAmount: {
        const db::Field *amount = line.fieldByName(u"TRNSAMOUNT");
        // A null or zero amount is refused, and the cursor stays on the amount until one is typed.
        if (amount->isNull() || posting::isZeroMoney(amount->asFloat())) {
            ui::dialogs().showMessage(QStringLiteral("You must enter an Amount !!!"));
            entry::selectColumn(*Gitems, colAmount);
        } else
            moveOn(colCode);
        break;
    }
    default:
        break;
    }
}

void TfmEdGJournal::sbPrintClick()
{
    entry::PrintFormImage(*this);
}

bool TfmEdGJournal::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Gitems) {
        if (event->type() == QEvent::FocusIn)
            GitemsEnter();
        else if (event->type() == QEvent::FocusOut)
            GitemsExit();
    }
    // The filter only watches the focus; it never consumes the event.
    return QDialog::eventFilter(watched, event);
}
