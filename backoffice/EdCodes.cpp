/*
 * Implements the one code-table editor. Its fields, list and active source are bound to whatever
 * table a launcher names through the CodeTableTarget calls. setTableSource has to come first,
 * because the code, description, extra and other field setters bind their edit to activeSource().
 * Save puts the row in edit state, writes the proper-cased description and posts it through the
 * navigator. Closing unbinds every edit, the list and the active source, so configured() reports
 * false until a launcher sets a table again. F2 searches the list's description field.
 */
#include "backoffice/EdCodes.h"

#include "backoffice/EntryWindow.h"
#include "data/Routines.h"
#include "data/VarGlobal.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbLink.h"
#include "platform/ui/DbNavigator.h"
#include "platform/ui/Dialogs.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfmEdCodes *fmEdCodes = nullptr;

namespace {

// The code edit and the further-field edit pass true, so text typed into them is forced to upper
// case.
ui::DbEdit *codeEdit(const char *name, bool upper)
{
    auto *e = new ui::DbEdit;
    e->setObjectName(QLatin1String(name));
    if (upper)
        e->setCharCase(ui::DbEdit::CharCase::Upper);
    return e;
}

// A field's edit is bound to the table given last.
void bindField(ui::DbEdit *e, db::DataSource *source, const QString &field)
{
    e->setDataSource(source);
    e->setDataField(field);
}

} // namespace

TfmEdCodes::TfmEdCodes(QWidget *parent)
    : TEntryForm(parent)
{
    setObjectName(QStringLiteral("fmEdCodes"));
    auto *layout = new QVBoxLayout(Body);
    auto *form = new QFormLayout;
    DBEdit1 = codeEdit("DBEdit1", true);
    DBEdit2 = codeEdit("DBEdit2", false);
    form->addRow(QStringLiteral("Code"), DBEdit1);
    form->addRow(QStringLiteral("Description"), DBEdit2);
    Label5 = new QLabel(QStringLiteral("Abbreviation"));
    DBEdit5 = codeEdit("DBEdit5", false);
    form->addRow(Label5, DBEdit5);
    layout->addLayout(form);
    gbOther = new QGroupBox;
    gbOther->setObjectName(QStringLiteral("gbOther"));
    auto *other = new QFormLayout(gbOther);
    Label3 = new QLabel(QStringLiteral("Clearing Days"));
    Label3->setObjectName(QStringLiteral("Label3"));
    DBEdit3 = codeEdit("DBEdit3", true);
    other->addRow(Label3, DBEdit3);
    layout->addWidget(gbOther);
    List = new ui::DbGrid;
    List->setObjectName(QStringLiteral("List"));
    List->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(List, 1);
    // The entry form's Add button is not shown in this window.
    bbAdd->hide();
    bbCancel->setText(QStringLiteral("Cancel"));
    setCodeControl(DBEdit1);
    resize(520, 460);
}

// The edits get the table here but keep no field until a setter names one.
void TfmEdCodes::setTableSource(db::DataSource *source)
{
    setActiveSource(source);
    List->setDataSource(source);
    for (ui::DbEdit *e : {DBEdit1, DBEdit2, DBEdit3, DBEdit5})
        e->setDataSource(source);
}

// m_descriptionField is used for three things: the list's second column, the field Save
// proper-cases and the field F2 searches. For example, setListField("Name") makes F2 locate on
// "Name".
void TfmEdCodes::setListField(const QString &field)
{
    m_descriptionField = field;
    List->setColumns({entry::column(QStringLiteral("Code"), QStringLiteral("Code"), true),
        entry::column(field, {}, true)});
}

void TfmEdCodes::setCodeField(const QString &field)
{
    bindField(DBEdit1, activeSource(), field);
}

void TfmEdCodes::setDescriptionField(const QString &field)
{
    bindField(DBEdit2, activeSource(), field);
}

void TfmEdCodes::setExtraField(const QString &field)
{
    bindField(DBEdit5, activeSource(), field);
}

void TfmEdCodes::setOtherField(const QString &field)
{
    bindField(DBEdit3, activeSource(), field);
}

void TfmEdCodes::showExtraField(bool shown)
{
    DBEdit5->setVisible(shown);
    Label5->setVisible(shown);
}

void TfmEdCodes::showOther(bool shown)
{
    gbOther->setVisible(shown);
}

void TfmEdCodes::setOtherLabel(const QString &text)
{
    Label3->setText(text);
}

int TfmEdCodes::show()
{
    return ShowWindow(*this);
}

// Nothing happens unless the form is editing and the focused control's pending text was written
// back. If the navigator's Edit click fails, the row is left untouched.
void TfmEdCodes::bbSaveClick()
{
    if (!Editing() || !ui::updateFocusedControl())
        return;
    if (!Navigator->click(ui::DbNavigator::Edit))
        return;
    // The Description edit's text, proper-cased, goes into m_descriptionField, which can be a
    // different field from the one DBEdit2 is bound to.
    activeSet()->fieldByName(m_descriptionField)->setValue(ProperCase(DBEdit2->text()));
    Navigator->click(ui::DbNavigator::Post);
}

void TfmEdCodes::bbCloseClick()
{
    // Unbinding runs only after the base form's close handling has finished.
    TEntryForm::bbCloseClick();
    FormCloseQuery();
}

void TfmEdCodes::FormCloseQuery()
{
    for (ui::DbEdit *e : {DBEdit1, DBEdit2, DBEdit3, DBEdit5}) {
        // For each edit, the field is cleared before the source.
        e->setDataField(QString());
        e->setDataSource(nullptr);
    }
    List->setDataSource(nullptr);
    // With no active source, configured() is false, and the next launcher starts from its own
    // table.
    setActiveSource(nullptr);
}

void TfmEdCodes::FindRecord()
{
    const auto answer = ui::dialogs().inputBox(
        QStringLiteral("Item Search"), QStringLiteral("Enter Item to Search"), QString());
    // A cancelled box leaves gInputText empty. gInputText is updated even when no table is bound.
    gInputText = answer.value_or(QString());
    db::DataSet *ds = activeSet();
    if (!ds)
        return;
    // The key is a prefix and the match is case-insensitive, so "war" can find a row whose
    // description begins with "Warehouse".
    ds->locate(m_descriptionField, {gInputText}, {.partialKey = true, .caseInsensitive = true});
}

void TfmEdCodes::keyPressEvent(QKeyEvent *event)
{
    // The window previews F2, wherever the focus is.
    if (event->key() == Qt::Key_F2) {
        // F2 runs the search inside ui::handled and is not passed on to the base form.
        ui::handled([this] { FindRecord(); });
        return;
    }
    // Every other key goes to TEntryForm's own handling.
    TEntryForm::keyPressEvent(event);
}
