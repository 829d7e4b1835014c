/*
 * Shows the station row's shift-report flags as ten data-bound check boxes and lets the user save
 * or drop the change. All the boxes and the navigator share ActiveSource over dmRivex->taLastno,
 * so ticking a box edits that table's current row directly. Save posts the row. Every way of
 * closing the window passes through done, which cancels any edit or insert still pending.
 */
#include "till/EdShiftRpt.h"

#include "data/Data.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbCheckBox.h"
#include "platform/ui/DbNavigator.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfmEdShiftRpt *fmEdShiftRpt = nullptr;

TfmEdShiftRpt::TfmEdShiftRpt(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , ActiveSource(&dmRivex->taLastno)
{
    setObjectName(QStringLiteral("fmEdShiftRpt"));
    setWindowTitle(QStringLiteral("Shift Report Setup"));

    // Each entry ties a member pointer to the widget's object name, its caption and the station
    // field it edits, so a single loop can build and store all ten boxes.
    struct Box
    {
        ui::DbCheckBox *TfmEdShiftRpt::*member;
        const char *name;
        const char *caption;
        const char *field;
    };
    static const Box boxes[] = {
        {&TfmEdShiftRpt::DBCheckBox1, "DBCheckBox1", "Print Sales Summary ?", "SHFTOTREP"},
        {&TfmEdShiftRpt::DBCheckBox2, "DBCheckBox2", "Print Payout Summary ?", "SHFPAYREP"},
        {&TfmEdShiftRpt::DBCheckBox3, "DBCheckBox3", "Print Credit Card Sales ?", "SHFCARDREP"},
        {&TfmEdShiftRpt::DBCheckBox4, "DBCheckBox4", "Print Account Summary ?", "SHFINVREP"},
        {&TfmEdShiftRpt::DBCheckBox5, "DBCheckBox5", "Print Total Banking ?", "SHFBANKREP"},
        {&TfmEdShiftRpt::DBCheckBox6, "DBCheckBox6", "Print Zero Sundries ?", "SHFZEROREP"},
        {&TfmEdShiftRpt::DBCheckBox7, "DBCheckBox7", "Print Trend Analysis ? ", "SHFTIMEREP"},
        {&TfmEdShiftRpt::DBCheckBox8, "DBCheckBox8", "Print Cashier Summary ?", "SHFCASHREP"},
        {&TfmEdShiftRpt::DBCheckBox9, "DBCheckBox9", "Print Sundry Sales ?", "SHFSUNREP"},
        {&TfmEdShiftRpt::DBCheckBox10, "DBCheckBox10", "Print Till Summary ?", "SHFATTNREP"},
    };
    auto *grid = new QGridLayout;
    int i = 0;
    for (const Box &b : boxes) {
        auto *box = new ui::DbCheckBox(this);
        box->setObjectName(QLatin1String(b.name));
        box->setText(QLatin1String(b.caption));
        box->setDataSource(&ActiveSource);
        box->setDataField(QLatin1String(b.field));
        this->*b.member = box;
        // Boxes fill the grid column by column, five to a column; for example, the box at index 7
        // lands at row 2, column 1.
        grid->addWidget(box, i % 5, i / 5);
        ++i;
    }

    nbNavigate = new ui::DbNavigator(this);
    nbNavigate->setObjectName(QStringLiteral("nbNavigate"));
    nbNavigate->setDataSource(&ActiveSource);
    // Only Refresh is offered; saving goes through the Save button.
    nbNavigate->setVisibleButtons({ui::DbNavigator::Refresh});

    BitBtn1 = new QPushButton(QStringLiteral("&Save"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("&Close"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // With auto-default off, pressing Enter presses neither Save nor Close.
    for (QPushButton *b : {BitBtn1, BitBtn2})
        b->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(nbNavigate);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *root = new QVBoxLayout(this);
    root->addLayout(grid);
    root->addLayout(buttons);

    const auto handled = [](auto handler) { ui::Application::instance()->run(handler); };
    connect(BitBtn1, &QPushButton::clicked, this,
        [this, handled] { handled([this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this,
        [this, handled] { handled([this] { BitBtn2Click(); }); });
}

TfmEdShiftRpt::~TfmEdShiftRpt() = default;

void TfmEdShiftRpt::BitBtn1Click()
{
    db::Table &station = dmRivex->taLastno;
    // post needs the row in an edit state, so a row still in browse is put into edit first; Save
    // therefore always posts, even when nothing was ticked.
    if (station.state() == db::DataSetState::Browse)
        station.edit();
    station.post();
}

void TfmEdShiftRpt::BitBtn2Click()
{
    done(ui::mrCancel);
}

// QDialog sends accept, reject, Escape and the window's close through done, so the cancel here
// covers Close and every other way out.
void TfmEdShiftRpt::done(int result)
{
    db::Table &station = dmRivex->taLastno;
    if (station.state() == db::DataSetState::Edit || station.state() == db::DataSetState::Insert)
        station.cancel();
    QDialog::done(result);
}
