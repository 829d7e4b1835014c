#pragma once

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"

#include <QDialog>

class QPushButton;
namespace ui {
class DbGrid;
}

// The shift chooser of the shift close: the shift numbers recorded up to the current one
// (the station's), newest first, each once. "&Select" closes with mrYes on the shift of the grid's
// current row.
class TfmQShifts : public QDialog
{
    Q_OBJECT

public:
    explicit TfmQShifts(QWidget *parent = nullptr);
    ~TfmQShifts() override;

    db::Query
        Query1; // the shift numbers up to :mshiftno (set to the station's shift before it opens)
    db::DataSource ActiveSource;
    ui::DbGrid *DBGrid1; // "Shift Number"
    QPushButton *BitBtn1; // "&Select": mrYes

    void Query1BeforeOpen();
    void reject() override; // Escape and the system close give mrCancel
};

extern TfmQShifts *fmQShifts;

// The caller's protocol: opens the query, shows the chooser modally and closes the query again.
// True, with the shift chosen, when the chooser returned mrYes on a row; false otherwise, and the
// caller prints the current shift.
bool ChooseShiftToPrint(qint32 &shift);
