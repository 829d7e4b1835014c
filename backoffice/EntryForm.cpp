/*
 * Implements the shared entry dialog and a few free helpers. The constructor builds Body, the
 * navigator and four buttons, all acting through navigator clicks. setActiveSource subscribes to
 * the data source's events, so each state or active change reruns ActiveSourceStateChange, which
 * sets the buttons and the code field. An event filter on the code control turns F2 and Ctrl+D
 * into FindRecord and DeleteCurrent. SaveTogether wraps writes in a transaction, and the entry
 * functions add data-aware rows to a form layout.
 */
#include "backoffice/EntryForm.h"

#include "data/Data.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbCheckBox.h"
#include "platform/ui/DbComboBox.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupComboBox.h"
#include "platform/ui/DbNavigator.h"
#include "platform/ui/TabOrder.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

TEntryForm::TEntryForm(QWidget *parent)
    : QDialog(parent)
{
    Body = new QWidget(this);
    Body->setObjectName(QStringLiteral("Body"));
    Navigator = new ui::DbNavigator(this);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    Navigator->setVisibleButtons({ui::DbNavigator::First, ui::DbNavigator::Prior,
        ui::DbNavigator::Next, ui::DbNavigator::Last});
    // autoDefault is off, so Enter pressed in a field does not fire Add, Save, Cancel or Close as
    // the dialog's default button.
    const auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    bbAdd = button("bbAdd", QStringLiteral("&Add"));
    bbSave = button("bbSave", QStringLiteral("&Save"));
    bbCancel = button("bbCancel", QStringLiteral("&Cancel"));
    bbClose = button("bbClose", QStringLiteral("C&lose"));
    Buttons = new QHBoxLayout;
    Buttons->addWidget(Navigator);
    Buttons->addStretch(1);
    for (QPushButton *b : {bbAdd, bbSave, bbCancel, bbClose})
        Buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Body, 1);
    layout->addLayout(Buttons);

    // A code another row holds is refused by the post; the keyboard stays on the code, to be
    // typed again.
    Navigator->beforeAction = [this](ui::DbNavigator::Button b) {
        if (b == ui::DbNavigator::Post)
            FocusCodeOnFile();
    };
    connect(bbAdd, &QPushButton::clicked, this, [this] { ui::handled([this] { bbAddClick(); }); });
    connect(
        bbSave, &QPushButton::clicked, this, [this] { ui::handled([this] { bbSaveClick(); }); });
    connect(bbCancel, &QPushButton::clicked, this,
        [this] { ui::handled([this] { bbCancelClick(); }); });
    connect(
        bbClose, &QPushButton::clicked, this, [this] { ui::handled([this] { bbCloseClick(); }); });
}

// Detaching the listener stops the data source from calling back into this window after it is
// gone.
TEntryForm::~TEntryForm()
{
    setActiveSource(nullptr);
}

void TEntryForm::setActiveSource(db::DataSource *source)
{
    // An id of 0 means nothing is registered, so there is nothing to remove.
    if (m_source && m_listener)
        m_source->removeListener(m_listener);
    m_listener = 0;
    m_source = source;
    Navigator->setDataSource(source);
    if (m_source)
        m_listener = m_source->addListener([this](db::DataSource::Event e, db::Field *) {
            if (e == db::DataSource::Event::Destroyed) {
                m_source = nullptr;
                m_listener = 0;
            } else if (e == db::DataSource::Event::StateChanged
                || e == db::DataSource::Event::ActiveChanged) {
                ActiveSourceStateChange();
            }
        });
    // This refresh brings the buttons in line with the new source's current state at once, instead
    // of waiting for its next event.
    if (m_source)
        ActiveSourceStateChange();
}

db::DataSet *TEntryForm::activeSet() const
{
    // Without a source there is no data set, so Editing and Inserting both report false.
    return m_source ? m_source->dataSet() : nullptr;
}

bool TEntryForm::Editing() const
{
    const db::DataSet *ds = activeSet();
    return ds
        && (ds->state() == db::DataSetState::Edit || ds->state() == db::DataSetState::Insert);
}

bool TEntryForm::Inserting() const
{
    const db::DataSet *ds = activeSet();
    return ds && ds->state() == db::DataSetState::Insert;
}

void TEntryForm::setCodeControl(ui::DbEdit *code)
{
    if (m_code)
        m_code->removeEventFilter(this);
    m_code = code;
    if (m_code)
        m_code->installEventFilter(this);
    // The filter is moved from the old control to the new one, so F2 and Ctrl+D act only in the
    // current code field. The state refresh then sets the new field's read-only flag.
    ActiveSourceStateChange();
}

void TEntryForm::FocusCodeOnFile()
{
    const db::DataSet *ds = activeSet();
    // Focus moves only when MasterKeyRefusal returns non-empty text. Otherwise the keyboard stays
    // where it was.
    if (m_code && ds && dmRivex && !dmRivex->MasterKeyRefusal(*ds).isEmpty())
        m_code->setFocus();
}

void TEntryForm::ActiveSourceStateChange()
{
    const bool editing = Editing();
    // bbSave's enabled flag still holds the previous state at this point, because it is only
    // updated further down. Reading it after that update would make wasEditing always equal
    // editing, and the focus move to Add would never happen.
    const bool wasEditing = bbSave->isEnabled();
    bbAdd->setVisible(!editing);
    // Saved or given up, the record leaves the keyboard at the window's start, Add, rather
    // than in a field that would begin another edit.
    if (wasEditing && !editing)
        bbAdd->setFocus();
    bbSave->setEnabled(editing);
    bbCancel->setEnabled(editing);
    bbClose->setEnabled(!editing);
    Navigator->setEnabled(!editing);
    // Outside insert the code field is read-only, so an existing record's code cannot be retyped.
    if (m_code)
        m_code->setReadOnly(!Inserting());
}

void TEntryForm::bbAddClick()
{
    // The code field takes the focus only when the insert click reports success.
    if (Navigator->click(ui::DbNavigator::Insert) && m_code)
        m_code->setFocus();
}

void TEntryForm::bbSaveClick()
{
    // Save is only offered while editing; a browsing table has nothing to save.
    if (!Editing())
        return;
    // Post is tried only after Edit reports success. A refused post leaves the table editing, so
    // Save stays enabled.
    if (Navigator->click(ui::DbNavigator::Edit))
        Navigator->click(ui::DbNavigator::Post);
}

void TEntryForm::bbCancelClick()
{
    Navigator->click(ui::DbNavigator::Cancel);
}

void TEntryForm::bbCloseClick()
{
    // What was typed and not saved goes with the window, never posted later by another one.
    if (Editing())
        Navigator->click(ui::DbNavigator::Cancel);
    // The dialog always closes with mrCancel, even when records were saved earlier.
    done(ui::mrCancel);
}

void TEntryForm::reject()
{
    ui::handled([this] { bbCloseClick(); });
}

void TEntryForm::showEvent(QShowEvent *event)
{
    // The tab order is rebuilt before the base class shows the window, so it also covers controls
    // added after construction.
    ui::orderTabsByLayout(*this);
    QDialog::showEvent(event);
}

void TEntryForm::DeleteCurrent()
{
    // The MayDelete hook is asked first. Then Delete is clicked only when the set is open and has
    // a current record, so an empty table is never asked to delete.
    if (!MayDelete())
        return;
    const db::DataSet *ds = activeSet();
    if (ds && ds->active() && ds->hasRecord())
        Navigator->click(ui::DbNavigator::Delete);
}

bool TEntryForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses in the code field are examined. Returning true consumes the key, so the
    // field itself never receives F2 or Ctrl+D.
    if (watched == m_code && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F2) {
            ui::handled([this] { FindRecord(); });
            return true;
        }
        // Ctrl+D can arrive in two forms: as the control character 4, or as the key D with the
        // Ctrl modifier.
        const bool ctrlD = key->text() == QChar(4)
            || (key->key() == Qt::Key_D && (key->modifiers() & Qt::ControlModifier));
        if (ctrlD) {
            ui::handled([this] { DeleteCurrent(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SaveTogether(db::Connection &connection, const std::function<void()> &writes,
    const std::function<void()> &undo)
{
    // The transaction is started here only when none is open. Inside a caller's transaction the
    // writes simply join it, and commit, rollback and undo are left to whoever opened it.
    const bool own = !connection.inTransaction();
    if (own)
        connection.startTransaction();
    try {
        writes();
    } catch (...) {
        if (own) {
            // The rollback happens before undo, so undo re-reads the tables against a file that
            // has already been restored. In every case the exception is rethrown.
            connection.rollback();
            if (undo)
                undo();
        }
        throw;
    }
    if (own)
        connection.commit();
}

int ShowWindow(QDialog &window)
{
    // The value returned is the one showModal gives back for the window.
    return ui::dialogs().showModal(window);
}

namespace entry {

ui::DbEdit *addEdit(QFormLayout *form, const QString &label, db::DataSource *source,
    const QString &field, bool upperCase)
{
    // The control takes the form's parent widget as its parent. Its object name is "db" plus the
    // field, so field MSG1 gives dbMSG1.
    auto *edit = new ui::DbEdit(form->parentWidget());
    edit->setObjectName(QStringLiteral("db") + field);
    edit->setDataSource(source);
    edit->setDataField(field);
    // Upper case is applied only when the caller asks for it. The default is mixed case.
    if (upperCase)
        edit->setCharCase(ui::DbEdit::CharCase::Upper);
    form->addRow(label, edit);
    return edit;
}

ui::DbCheckBox *addCheck(
    QFormLayout *form, const QString &caption, db::DataSource *source, const QString &field)
{
    auto *box = new ui::DbCheckBox(form->parentWidget());
    box->setObjectName(QStringLiteral("cb") + field);
    box->setText(caption);
    box->setDataSource(source);
    box->setDataField(field);
    // The row has an empty label because the check box shows its caption beside itself.
    form->addRow(QString(), box);
    return box;
}

ui::DbComboBox *addList(QFormLayout *form, const QString &label, db::DataSource *source,
    const QString &field, const QStringList &items)
{
    auto *list = new ui::DbComboBox(form->parentWidget());
    list->setObjectName(QStringLiteral("db") + field);
    // The items are filled in before the data binding is made.
    list->addItems(items);
    list->setDataSource(source);
    list->setDataField(field);
    form->addRow(label, list);
    return list;
}

ui::DbLookupComboBox *addLookup(QFormLayout *form, const QString &label, db::DataSource *source,
    const QString &field, db::DataSource *list, const QString &key, const QString &listField)
{
    auto *lookup = new ui::DbLookupComboBox(form->parentWidget());
    lookup->setObjectName(QStringLiteral("db") + field);
    lookup->setDataSource(source);
    lookup->setDataField(field);
    lookup->setListSource(list);
    lookup->setKeyField(key);
    lookup->setListField(listField);
    form->addRow(label, lookup);
    return lookup;
}

} // namespace entry
