/*
 * Builds the employee entry form on the employees data source: four field edits in a form layout
 * inside the entry form's body, tool tips on the navigator's moving buttons, and the code control
 * and active source handed to TEntryForm.
 */
#include "backoffice/EdEmployees.h"

#include "data/Data.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbNavigator.h"

#include <QFormLayout>
#include <QToolButton>

TfmEdEmployees *fmEdEmployees = nullptr;

TfmEdEmployees::TfmEdEmployees(QWidget *parent)
    : TEntryForm(parent)
{
    setObjectName(QStringLiteral("fmEdEmployees"));
    setWindowTitle(QStringLiteral("Add/Edit Employees"));
    db::DataSource *s = &dmRivex->dsEmployees;
    auto *form = new QFormLayout(Body);
    dbCode = entry::addEdit(form, QStringLiteral("Code"), s, QStringLiteral("Code"), true);
    dbIDNumber = entry::addEdit(form, QStringLiteral("ID Number"), s, QStringLiteral("IDNumber"));
    dbEmployee
        = entry::addEdit(form, QStringLiteral("Names"), s, QStringLiteral("Employee"), true);
    dbSpeciality
        = entry::addEdit(form, QStringLiteral("Speciality"), s, QStringLiteral("Speciality"));
    // Only these four buttons get a hint; any other navigator button keeps what TEntryForm gives
    // it.
    const std::pair<ui::DbNavigator::Button, const char *> hints[]
        = {{ui::DbNavigator::First, "First Record"}, {ui::DbNavigator::Prior, "Previous Record"},
            {ui::DbNavigator::Next, "Next Record"}, {ui::DbNavigator::Last, "Last Record"}};
    for (const auto &[b, hint] : hints)
        Navigator->button(b)->setToolTip(QLatin1String(hint));
    setCodeControl(dbCode);
    setActiveSource(s);
}
