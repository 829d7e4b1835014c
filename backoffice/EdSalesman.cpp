/*
 * Builds the chooser of an employee: a combo box of every employee's name, each entry carrying
 * that employee's code, with an Assign button and a Close button. Each time the window is shown,
 * FormActivate refills the list from the employee table and preselects the employee the table
 * stood on. Assign locates the chosen code in that table and closes with OK, so the table is left
 * on the chosen employee. Close returns with no result and leaves the table wherever the refill
 * walk left it.
 */
#include "backoffice/EdSalesman.h"

#include "data/Data.h"
#include "platform/db/Table.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

TfmEdSalesman *fmEdSalesman = nullptr;

TfmEdSalesman::TfmEdSalesman(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmEdSalesman"));
    setWindowTitle(QStringLiteral("Select Salesman/Employee"));
    DBComboBox1 = new QComboBox(this);
    DBComboBox1->setObjectName(QStringLiteral("DBComboBox1"));
    BitBtn1 = ui::button(this, "BitBtn1", QStringLiteral("&Assign"));
    BitBtn1->setDefault(true); // Enter assigns the employee shown
    BitBtn2 = ui::button(this, "BitBtn2", QStringLiteral("Close"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *column = new QVBoxLayout(this);
    column->addWidget(DBComboBox1);
    column->addLayout(buttons);
    // Wide enough for a window manager to show the whole caption beside its buttons.
    setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + 160);
    ui::onClick(BitBtn1, [this] { BitBtn1Click(); });
    ui::onClick(BitBtn2, [this] { BitBtn2Click(); });
}

TfmEdSalesman::~TfmEdSalesman() = default;

void TfmEdSalesman::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

// Every employee is offered, the current one first selected.
void TfmEdSalesman::FormActivate()
{
    db::Table &employees = dmRivex->taEmployees;
    // The current code is read before the walk below, because stepping through the table moves its
    // cursor off that row; an empty table gives no code.
    const QString current
        = employees.hasRecord() ? employees.fieldByName(u"CODE")->asString() : QString();
    DBComboBox1->clear();
    {
        const db::ControlsOff quiet(employees);
        for (employees.first(); !employees.eof(); employees.next())
            DBComboBox1->addItem(employees.fieldByName(u"EMPLOYEE")->asString(),
                employees.fieldByName(u"CODE")->asString());
    }
    // The code is matched against each entry's data, not its shown name, so two employees with the
    // same name stay apart.
    const int index = DBComboBox1->findData(current);
    // A current code missing from the list, or no current row at all, falls back to the first
    // name; with an empty list this leaves no selection, and Assign then does nothing.
    DBComboBox1->setCurrentIndex(index >= 0 ? index : 0);
}

// The chosen employee becomes the current row; with none to choose nothing is assigned.
void TfmEdSalesman::BitBtn1Click()
{
    // A code that can no longer be located keeps the window open, so OK is only returned with the
    // table on the chosen row.
    if (DBComboBox1->currentIndex() < 0
        || !dmRivex->taEmployees.locate(
            QStringLiteral("CODE"), {DBComboBox1->currentData().toString()}))
        return;
    done(ui::mrOk);
}

void TfmEdSalesman::BitBtn2Click()
{
    // Closing with no result tells the opener that nothing was assigned.
    done(ui::mrNone);
}
