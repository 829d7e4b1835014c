/*
 * A dialog that lists the working folder's tables and edits the chosen one in a grid. The list
 * comes from FileFolder, opened once when the dialog is created. The rows come from tablecon,
 * which is the working directory or another folder chosen through Source, and EditTable is bound
 * to its table of the same name. Every action that would leave a typed row (Edit, a change of
 * source, closing) first passes through keepOrDropPendingRow. Password fields are read-only and
 * show their stored hash or a mask.
 */
#include "fix/EdTables.h"

#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbNavigator.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace fix {

TfmEditTable *fmEditTable = nullptr;

namespace {

// A stored password as the editor shows it: the hash, never a clear text.
QString passwordText(const db::Field &field)
{
    const QString stored = field.asString().trimmed();
    // An empty value, or one in the "$argon2" hash form, is shown as stored; any other value, such
    // as "abc", is shown as "********".
    if (stored.isEmpty() || stored.startsWith(QLatin1String("$argon2")))
        return stored;
    return QString(8, QChar('*'));
}

// Enter in the name edit opens the table typed.
class EnterFilter : public QObject
{
public:
    EnterFilter(QObject *parent, std::function<void()> onEnter)
        : QObject(parent)
        , m_onEnter(std::move(onEnter))
    { }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Only Return and Enter are taken. Returning true keeps the line edit from also handling
        // the key, and every other event passes on.
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        m_onEnter();
        return true;
    }

private:
    std::function<void()> m_onEnter;
};

} // namespace

TfmEditTable::TfmEditTable(QWidget *parent)
    : QDialog(parent)
    , FileFolder(QStringLiteral("."), true)
{
    setObjectName(QStringLiteral("fmEditTable"));
    setWindowTitle(QStringLiteral("Table Edit"));
    EditTable.name = QStringLiteral("EditTable");

    Label1 = new QLabel(QStringLiteral("Edit Table"), this);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    FileList = new QListWidget(this);
    FileList->setObjectName(QStringLiteral("FileList"));
    FileList->setStyleSheet(QStringLiteral("QListWidget { background: #ffffe1; }"));
    FileList->setFixedHeight(FileList->fontMetrics().height() * 4);
    txtFile = new QLineEdit(this);
    txtFile->setObjectName(QStringLiteral("txtFile"));
    sbEdit = new QPushButton(QStringLiteral("Edit"), this);
    sbEdit->setObjectName(QStringLiteral("sbEdit"));
    sbEdit->setAutoDefault(false);
    rgSource = new QGroupBox(QStringLiteral("Source"), this);
    rbLocal = new QRadioButton(QStringLiteral("Local"), rgSource);
    rbRemote = new QRadioButton(QStringLiteral("Remote"), rgSource);
    rbLocal->setChecked(true);
    auto *sources = new QHBoxLayout(rgSource);
    sources->addWidget(rbLocal);
    sources->addWidget(rbRemote);

    DBGrid1 = new ui::DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(&dsEditTable);
    DBGrid1->setReadOnly(false);
    nbNavigate = new ui::DbNavigator(this);
    nbNavigate->setObjectName(QStringLiteral("nbNavigate"));
    nbNavigate->setDataSource(&dsEditTable);
    nbNavigate->setVisibleButtons({ui::DbNavigator::First, ui::DbNavigator::Prior,
        ui::DbNavigator::Next, ui::DbNavigator::Last});
    BitBtn1 = new QPushButton(QStringLiteral("Cancel"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    bbClose = new QPushButton(QStringLiteral("Close"), this);
    bbClose->setObjectName(QStringLiteral("bbClose"));
    bbClose->setAutoDefault(false);

    auto *name = new QVBoxLayout;
    name->addWidget(FileList);
    name->addWidget(txtFile);
    auto *top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addLayout(name, 1);
    top->addWidget(sbEdit);
    top->addWidget(rgSource);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(nbNavigate);
    bottom->addStretch(1);
    bottom->addWidget(BitBtn1);
    bottom->addWidget(bbClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(bottom);
    resize(760, 480);

    // Wires a signal to a member handler and runs the handler inside ui::handled, as showEvent and
    // done do.
    const auto on = [this](auto *sender, auto signal, void (TfmEditTable::*handler)()) {
        connect(sender, signal, this,
            [this, handler] { ui::handled([this, handler] { (this->*handler)(); }); });
    };
    on(sbEdit, &QPushButton::clicked, &TfmEditTable::sbEditClick);
    // Clicking a list item does the same as pressing Edit.
    on(FileList, &QListWidget::itemClicked, &TfmEditTable::sbEditClick);
    on(rbLocal, &QRadioButton::clicked, &TfmEditTable::rgSourceClick);
    on(rbRemote, &QRadioButton::clicked, &TfmEditTable::rgSourceClick);
    on(BitBtn1, &QPushButton::clicked, &TfmEditTable::BitBtn1Click);
    on(bbClose, &QPushButton::clicked, &TfmEditTable::bbCloseClick);
    txtFile->installEventFilter(
        new EnterFilter(txtFile, [this] { ui::handled([this] { sbEditClick(); }); }));

    // Runs last, so every widget it fills already exists.
    FormCreate();
}

TfmEditTable::~TfmEditTable()
{
    EditTable.close();
}

void TfmEditTable::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui::handled([this] { FormActivate(); });
}

void TfmEditTable::done(int result)
{
    // A row that cannot be written keeps the window open, with the row as typed.
    bool closed = false;
    // closed becomes true only when FormCloseQuery returns normally; otherwise QDialog::done is
    // skipped and the window stays open.
    ui::handled([&] {
        FormCloseQuery();
        closed = true;
    });
    if (closed)
        QDialog::done(result);
}

void TfmEditTable::connectTo(const QString &folder)
{
    // EditTable holds a pointer to one of tablecon's connections, so the table is closed before
    // tablecon is dropped.
    EditTable.close();
    tablecon.reset();
    // The working directory's tables are the server's when the tables live on one.
    const bool here = folder == QLatin1String(".");
    auto files = std::make_unique<DataFiles>(folder, here);
    if (here)
        files->open();
    else if (!openOlderFolder(*files)) {
        rbLocal->setChecked(true);
        // Falls back to the working directory with Local checked. The recursion ends because "."
        // takes the other branch.
        return connectTo(QStringLiteral("."));
    }
    // tablecon is replaced only once the new folder has opened.
    tablecon = std::move(files);
}

void TfmEditTable::FormCreate()
{
    connectTo(QStringLiteral("."));
    // Opened once: the list keeps the working folder's tables whichever source is chosen later.
    FileFolder.open();
    FileList->clear();
    for (const TableEntry &e : FileFolder.tables())
        FileList->addItem(e.name);
}

void TfmEditTable::FormActivate()
{
    // This only selects the first row; it does not open that table.
    if (FileList->count() > 0)
        FileList->setCurrentRow(0);
}

// Password fields show their stored hash only and take no typing; every other field edits.
void TfmEditTable::showColumns()
{
    QList<ui::DbGridColumn> columns;
    for (const db::Field *f : EditTable.fields()) {
        ui::DbGridColumn c {f->fieldName(), {}, 0};
        if (isPasswordField(EditTable.tableName(), f->fieldName())) {
            c.readOnly = true;
            c.text = passwordText;
        }
        columns << c;
    }
    DBGrid1->setColumns(columns);
}

void TfmEditTable::sbEditClick()
{
    // A row that fails to post throws from here, before the open table is closed.
    keepOrDropPendingRow();
    EditTable.close();
    // Clearing the name and the columns first leaves the grid empty whenever a later check returns
    // early.
    EditTable.setTableName(QString());
    DBGrid1->setColumns({});
    const QListWidgetItem *item = FileList->currentItem();
    // The box is overwritten with the list's current item, or emptied when none is current, so
    // text typed into it is not what gets opened.
    txtFile->setText(item ? item->text() : QString());
    const QString name = txtFile->text().trimmed();
    // A table is opened only when the working folder's list has its name.
    if (name.isEmpty() || !FileFolder.find(name) || !tablecon)
        return;
    // The name is looked up again in tablecon, because the chosen folder's file may give the same
    // table under another connection or not at all.
    const TableEntry *e = tablecon->find(name);
    if (!e)
        return; // the chosen folder has no such table: the grid stays empty
    EditTable.setConnection(e->connection);
    EditTable.setTableName(e->name);
    EditTable.open();
    showColumns();
    // The grid edits: typing into a cell puts its row in edit at once, and leaving the row
    // writes it.
}

void TfmEditTable::rgSourceClick()
{
    try {
        keepOrDropPendingRow();
    } catch (...) {
        // The row stays, and so does the folder it belongs to.
        (rbRemote->isChecked() ? rbLocal : rbRemote)->setChecked(true);
        throw;
    }
    QString path = QStringLiteral(".");
    if (rbRemote->isChecked()) {
        const std::optional<QString> answer = ui::dialogs().inputBox(
            QStringLiteral("Select Data Path"), QStringLiteral("Enter Data Path "),
            QStringLiteral("c:\\Program Files\\Vendra 1.01 for Windows"));
        const QString typed = answer.value_or(QString()).trimmed();
        // A path that is not a folder puts Local back and keeps ".". An empty or cancelled answer
        // also connects to ".".
        if (!typed.isEmpty() && !QFileInfo(typed).isDir()) {
            ui::dialogs().showMessage(
                QStringLiteral("The Data Path [%1] is not a folder !!!").arg(typed));
            rbLocal->setChecked(true);
        } else if (!typed.isEmpty()) {
            path = typed;
        }
    }
    connectTo(path);
}

void TfmEditTable::BitBtn1Click()
{
    // Drops the unsaved changes of the current row and leaves the table open.
    if (EditTable.active())
        EditTable.cancel();
}

// A row typed into and not yet written is the user's to keep or drop, whatever would leave it:
// closing, another table, Edit again or the other folder. A row that cannot be written stops
// the action, with the row as typed.
void TfmEditTable::keepOrDropPendingRow()
{
    const auto state = EditTable.state();
    // Only a row in edit or insert state asks the question; a browsing table passes through
    // unchanged.
    if (state == db::DataSetState::Edit || state == db::DataSetState::Insert) {
        // If the post throws, the exception leaves this method, so the caller's action stops with
        // the row still in edit.
        if (ui::dialogs().confirm(
                QStringLiteral("The row being edited is not saved yet.\r\rSave it ?")))
            EditTable.post();
        else
            EditTable.cancel();
    }
}

void TfmEditTable::FormCloseQuery()
{
    keepOrDropPendingRow();
    // The table is closed only after the pending row has been kept or dropped.
    EditTable.close();
}

void TfmEditTable::bbCloseClick()
{
    // Closing goes through done(), so the pending-row question also runs here.
    done(ui::mrCancel);
}

} // namespace fix
