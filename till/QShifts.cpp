/*
 * A modal chooser of a shift number for the shift close. Query1 lists each shift number in
 * Rvshifts up to the station's current shift, newest first, in a read-only grid. Select closes the
 * dialog with mrYes, and Escape or the system close gives mrCancel. ChooseShiftToPrint reopens the
 * query on every call, so its parameter is the station's shift at that moment. It then shows the
 * dialog and reads Shiftno from the grid's current row, closing the query on every path.
 */
#include "till/QShifts.h"

#include "data/Data.h"
#include "data/VarGlobal.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

TfmQShifts *fmQShifts = nullptr;

TfmQShifts::TfmQShifts(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , Query1(&dmRivex->dbRivex)
    , ActiveSource(&Query1)
{
    setObjectName(QStringLiteral("fmQShifts"));
    setWindowTitle(QStringLiteral("Print Shift"));

    Query1.name = QStringLiteral("Query1");
    Query1.setSql(QStringLiteral("Select Distinct Shiftno from Rvshifts\n"
                                 "Where Shiftno <= :mshiftno\n"
                                 "Order by Shiftno desc"));
    // The parameter is set just before each open rather than once here, so a shift number changed
    // since construction is still used.
    Query1.beforeOpen = [this](db::DataSet &) { Query1BeforeOpen(); };

    DBGrid1 = new ui::DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setColumns({{QStringLiteral("Shiftno"), QStringLiteral("Shift Number")}});
    DBGrid1->setDataSource(&ActiveSource);
    DBGrid1->setReadOnly(true);
    QFont bold = DBGrid1->horizontalHeader()->font();
    bold.setBold(true);
    DBGrid1->horizontalHeader()->setFont(bold);
    DBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);

    BitBtn1 = new QPushButton(QStringLiteral("&Select"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    auto *root = new QVBoxLayout(this);
    root->addWidget(DBGrid1);
    root->addLayout(buttons);

    // Only this button yields mrYes, the one result ChooseShiftToPrint accepts.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(ui::mrYes); });
}

TfmQShifts::~TfmQShifts()
{
    Query1.close();
}

void TfmQShifts::Query1BeforeOpen()
{
    Query1.setParam(QStringLiteral("mshiftno"), dmRivex->Station.shiftNo);
}

void TfmQShifts::reject()
{
    done(ui::mrCancel);
}

bool ChooseShiftToPrint(qint32 &shift)
{
    db::Query &q = fmQShifts->Query1;
    // Close then open runs the beforeOpen hook again, picking up the current station shift.
    q.close();
    q.open();
    bool chosen = false;
    try {
        // hasRecord guards an empty list: pressing Select with no shift rows still returns false.
        if (ui::dialogs().showModal(*fmQShifts) == ui::mrYes && q.hasRecord()) {
            shift = qint32(q.fieldByName(u"Shiftno")->asInteger());
            chosen = true;
        }
    } catch (...) {
        q.close();
        throw;
    }
    q.close();
    return chosen;
}
