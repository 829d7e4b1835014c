#pragma once

#include "backoffice/EntryForm.h"

// "Add/Edit Employees": the employees (taEmployees), who serve as sales persons and receivers
// of transfers.
class TfmEdEmployees : public TEntryForm
{
    Q_OBJECT

public:
    explicit TfmEdEmployees(QWidget *parent = nullptr);

    ui::DbEdit *dbCode;
    ui::DbEdit *dbIDNumber;
    ui::DbEdit *dbEmployee; // "Names"
    ui::DbEdit *dbSpeciality;
};

extern TfmEdEmployees *fmEdEmployees;
