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

ui::DbEdit *codeEdit(const char *name, bool upper)
{
    auto *e = new ui::DbEdit;
    e->setObjectName(QLatin1String(name));
    if (upper)
        e->setCharCase(ui::DbEdit::CharCase::Upper);
    return e;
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
    bbAdd->hide();
    bbCancel->setText(QStringLiteral("Cancel"));
    setCodeControl(DBEdit1);
    resize(520, 460);
}

void TfmEdCodes::set(const QString &property, const LaunchValue &value)
{
    const QString text = WindowTarget::text(value);
    const auto bind = [&](ui::DbEdit *e) {
        e->setDataSource(activeSource());
        e->setDataField(text);
    };
    if (property == QLatin1String("ActiveSource")) {
        db::DataSource *s = WindowTarget::source(value);
        setActiveSource(s);
        List->setDataSource(s);
        for (ui::DbEdit *e : {DBEdit1, DBEdit2, DBEdit3, DBEdit5})
            e->setDataSource(s);
    } else if (property == QLatin1String("List.Columns[1].FieldName")) {
        m_descriptionField = text;
        List->setColumns({entry::column(QStringLiteral("Code"), QStringLiteral("Code"), true),
            entry::column(text, {}, true)});
    } else if (property == QLatin1String("Caption")) {
        setWindowTitle(text);
    } else if (property == QLatin1String("DBEdit1.DataField")) {
        bind(DBEdit1);
    } else if (property == QLatin1String("DBEdit2.DataField")) {
        bind(DBEdit2);
    } else if (property == QLatin1String("DBEdit3.DataField")) {
        bind(DBEdit3);
    } else if (property == QLatin1String("DBEdit5.DataField")) {
        bind(DBEdit5);
    } else if (property.endsWith(QLatin1String(".Visible"))) {
        const bool *on = std::get_if<bool>(&value);
        QWidget *target = nullptr;
        if (property.startsWith(QLatin1String("gbOther")))
            target = gbOther;
        else if (property.startsWith(QLatin1String("Label5")))
            target = Label5;
        else if (property.startsWith(QLatin1String("DBEdit5")))
            target = DBEdit5;
        if (target && on)
            target->setVisible(*on);
    } else if (property == QLatin1String("Label3.Caption")) {
        Label3->setText(text);
    }
    // "ActiveSource.Enabled": the data source follows its data set.
}

int TfmEdCodes::show()
{
    return ShowWindow(*this);
}

void TfmEdCodes::bbSaveClick()
{
    if (!Editing() || !ui::updateFocusedControl())
        return;
    if (!Navigator->click(ui::DbNavigator::Edit))
        return;
    activeSet()->fieldByName(m_descriptionField)->setValue(ProperCase(DBEdit2->text()));
    Navigator->click(ui::DbNavigator::Post);
}

void TfmEdCodes::bbCloseClick()
{
    TEntryForm::bbCloseClick();
    FormCloseQuery();
}

void TfmEdCodes::FormCloseQuery()
{
    for (ui::DbEdit *e : {DBEdit1, DBEdit2, DBEdit3, DBEdit5}) {
        e->setDataField(QString());
        e->setDataSource(nullptr);
    }
    List->setDataSource(nullptr);
    setActiveSource(nullptr);
}

void TfmEdCodes::FindRecord()
{
    const auto answer = ui::dialogs().inputBox(
        QStringLiteral("Item Search"), QStringLiteral("Enter Item to Search"), QString());
    gInputText = answer.value_or(QString());
    db::DataSet *ds = activeSet();
    if (!ds)
        return;
    ds->locate(m_descriptionField, {gInputText}, {.partialKey = true, .caseInsensitive = true});
}

void TfmEdCodes::keyPressEvent(QKeyEvent *event)
{
    // The window previews F2, wherever the focus is.
    if (event->key() == Qt::Key_F2) {
        ui::handled([this] { FindRecord(); });
        return;
    }
    TEntryForm::keyPressEvent(event);
}
