/*
 * Builds the "Local System Setup" dialog over the data module's station row (dsLastno), binding
 * each setting to a field of that row through the entry helpers, then checks and posts that row.
 * Save first uses the hidden navigator's Edit so typed text reaches the row, then checks the till
 * code (and, for a new station, the warehouse), posts, and refilters stock. Close cancels through
 * the same navigator. NewStation appends a default row and runs the dialog modally with
 * m_newStation set, then cancels anything left unposted. The printer column count is a radio group
 * kept in step with PRNSIZE through a field link.
 */
#include "backoffice/EdLocalSetup.h"

#include "backoffice/EntryForm.h"
#include "data/Data.h"
#include "data/StartingRows.h"
#include "data/VarGlobal.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbCheckBox.h"
#include "platform/ui/DbComboBox.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLink.h"
#include "platform/ui/DbLookupComboBox.h"
#include "platform/ui/DbNavigator.h"
#include "pos/VendraMain.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfmLocalSetup *fmLocalSetup = nullptr;

namespace {

// These baud, parity and data-bit lists are shared by the pole display, printer and cash drawer
// groups, so all three offer the same choices.
const QStringList Baud {"2400", "4800", "9600"};
const QStringList Parity {"None", "Even", "Odd"};
const QStringList DataBits {"7", "8"};

// Puts a titled group box in the given grid cell and returns a form layout installed on it. The
// grid has no parent widget yet, so the box is reparented once the grid joins the dialog's layout.
QFormLayout *group(QGridLayout *grid, const QString &title, int row, int column)
{
    auto *box = new QGroupBox(title, grid->parentWidget());
    grid->addWidget(box, row, column);
    return new QFormLayout(box);
}

} // namespace

TfmLocalSetup::TfmLocalSetup(QWidget *parent)
    : QDialog(parent)
    , m_columns(std::make_unique<ui::FieldLink>())
{
    setObjectName(QStringLiteral("fmLocalSetup"));
    setWindowTitle(QStringLiteral("Local System Setup"));
    TdmRivex &dm = *dmRivex;
    // Every bound control below reads and writes this one station row.
    db::DataSource *s = &dm.dsLastno;
    auto *heading = new QLabel(QStringLiteral("LOCAL SYSTEM SETUP"), this);
    heading->setAlignment(Qt::AlignCenter);
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSize(14);
    heading->setFont(f);

    // Three columns of two groups each: the whole window, Save included, fits the smallest
    // screen a till has (1024 x 768).
    auto *grid = new QGridLayout;
    QFormLayout *till = group(grid, QStringLiteral("Till"), 0, 0);
    entry::addEdit(till, QStringLiteral("Code"), s, QStringLiteral("TILLNO"), true);
    entry::addLookup(till, QStringLiteral("Warehouse"), s, QStringLiteral("WHOUSE"), &dm.dsWhouse,
        QStringLiteral("CODE"), QStringLiteral("DESCRIPTION"));
    entry::addEdit(till, QStringLiteral("Cash Drawer Limit "), s, QStringLiteral("DRAWLIMIT"));
    entry::addEdit(till, QStringLiteral("Float Amount"), s, QStringLiteral("FLOAT"));
    entry::addLookup(till, QStringLiteral("Default Bank"), s, QStringLiteral("GST"), &dm.dsBanks,
        QStringLiteral("CODE"), QStringLiteral("BANK"));
    entry::addEdit(till, QStringLiteral("CSL Category"), s, QStringLiteral("CSLCAT"));
    entry::addEdit(till, QStringLiteral("Stack"), s, QStringLiteral("STACK"));
    auto *columns = new QWidget(this);
    auto *columnsRow = new QHBoxLayout(columns);
    columnsRow->setContentsMargins(0, 0, 0, 0);
    rgColumns = new QButtonGroup(this);
    // Each radio's id is its column count. The id clicked is the value written to PRNSIZE, and a
    // stored 30 or 40 selects its button again in loadColumns.
    for (const int size : {30, 40}) {
        auto *r = new QRadioButton(QString::number(size), columns);
        r->setObjectName(QStringLiteral("rbColumns%1").arg(size));
        rgColumns->addButton(r, size);
        columnsRow->addWidget(r);
    }
    till->addRow(QStringLiteral("Columns"), columns);

    QFormLayout *options = group(grid, QStringLiteral("Options"), 0, 1);
    cbOpenDrawer = entry::addCheck(
        options, QStringLiteral("Open Cash Drawer Always"), s, QStringLiteral("TILLOPEN"));
    cbDisableDrawer = entry::addCheck(
        options, QStringLiteral("Disable Drawer Button "), s, QStringLiteral("TILLOPEN"));
    // Both boxes are bound to TILLOPEN, so the second gets its own object name to tell it apart.
    // controlFor returns whichever of the two it meets first.
    cbDisableDrawer->setObjectName(QStringLiteral("cbTILLOPEN2"));
    const std::pair<const char *, const char *> boxes[] = {
        {"Enable Cash Drop Notification ", "PRINTDROP"},
        {"Print Shift Report at Shift End", "PRINTSHIFT"},
        {"Enable Negative Receipts", "NEGRECEIPT"},
        {"Enable Extended Price Edit", "AUTOAUTH"},
        {"Enable Rounding", "CLOCKPRN"},
        {"Auto Print Receipt ?", "RECDET"},
        {"ForeCourt", "FCourt"},
        {"POS", "POS"},
        {"BackOffice", "BOffice"},
        {"CR Printing ", "AUTOPRN"},
    };
    // Each caption and field pair becomes a check box bound to that field, added in the order
    // listed.
    for (const auto &[caption, field] : boxes)
        entry::addCheck(options, QLatin1String(caption), s, QLatin1String(field));
    cbDisableSound = new QCheckBox(QStringLiteral("Disable Sound"), this);
    cbDisableSound->setObjectName(QStringLiteral("cbDisableSound"));
    options->addRow(QString(), cbDisableSound);
    entry::addCheck(
        options, QStringLiteral("Ask for Selling Price ? "), s, QStringLiteral("ASKPRICE"));
    entry::addCheck(
        options, QStringLiteral("Multiple Selling Price ? "), s, QStringLiteral("AUTOMODE"));

    QFormLayout *prompt = group(grid, QStringLiteral("Prompt for"), 1, 1);
    entry::addCheck(
        prompt, QStringLiteral("Vehicle Registration No. "), s, QStringLiteral("REGISTRATION"));
    entry::addCheck(
        prompt, QStringLiteral("Details on Card Transactions "), s, QStringLiteral("CARDDETAIL"));
    entry::addCheck(prompt, QStringLiteral("Odometer Reading"), s, QStringLiteral("ODOMETER"));

    QFormLayout *pole = group(grid, QStringLiteral("Pole Display Configuration"), 1, 0);
    entry::addList(pole, QStringLiteral("Type"), s, QStringLiteral("POLETYPE"),
        {"0-None", "1-PD-2000", "2-PD-2001"});
    entry::addList(pole, QStringLiteral("Port"), s, QStringLiteral("POLEPORT"),
        {"1-COM 1", "2-COM 2", "3-COM 3", "4-COM 4", "5-COM 5", "6-COM 6"});
    entry::addList(pole, QStringLiteral("Baud"), s, QStringLiteral("POLEBAUD"), Baud);
    entry::addList(pole, QStringLiteral("Parity"), s, QStringLiteral("POLEPARITY"), Parity);
    entry::addList(pole, QStringLiteral("Data"), s, QStringLiteral("POLEDATA"), DataBits);

    QFormLayout *printer = group(grid, QStringLiteral("Printer Configuration"), 0, 2);
    entry::addList(printer, QStringLiteral("Type"), s, QStringLiteral("PRNTYPE"),
        {"0-None", "1-Parallel", "2-Serial"});
    entry::addList(printer, QStringLiteral("Port"), s, QStringLiteral("PRNPORT"),
        {"LPT1", "LPT2", "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "PRN"});
    entry::addList(printer, QStringLiteral("Baud"), s, QStringLiteral("PRNBAUD"), Baud);
    entry::addList(printer, QStringLiteral("Parity"), s, QStringLiteral("PRNPARITY"), Parity);
    entry::addList(printer, QStringLiteral("Data"), s, QStringLiteral("PRNDATA"), DataBits);
    entry::addList(printer, QStringLiteral("Printer"), s, QStringLiteral("PRNNAME"),
        {"POS Printer", "MICRELEC ES Printer Driver"});

    QFormLayout *drawer = group(grid, QStringLiteral("Cash Drawer Congiguration"), 1, 2);
    entry::addList(drawer, QStringLiteral("Type"), s, QStringLiteral("DRAWTYPE"),
        {"0-No Cash Drawer", "1-COM 1", "2-COM 2", "3-COM 3", "4-COM 4", "5-Epson Slip Printer",
            "6-Citizen Slip Printer"});
    entry::addList(drawer, QStringLiteral("Baud"), s, QStringLiteral("DRAWBAUD"), Baud);
    entry::addList(drawer, QStringLiteral("Parity"), s, QStringLiteral("DRAWPARITY"), Parity);
    entry::addList(drawer, QStringLiteral("Data"), s, QStringLiteral("DRAWDATA"), DataBits);
    entry::addEdit(drawer, QStringLiteral("Open Code"), s, QStringLiteral("DRAWCODE"));

    // The navigator is never shown. It exists so Save and Close can drive Edit, Post and Cancel on
    // the station row.
    Navigator = new ui::DbNavigator(this);
    Navigator->setDataSource(s);
    Navigator->hide();
    BitBtn2 = new QPushButton(QStringLiteral("&Save"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setDefault(true);
    BitBtn1 = new QPushButton(QStringLiteral("&Close"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    m_columns->setDataSource(s);
    m_columns->setFieldName(QStringLiteral("PRNSIZE"));
    // Moving to another row or changing PRNSIZE reselects the radio buttons.
    m_columns->onDataChange = [this] { loadColumns(); };
    connect(rgColumns, &QButtonGroup::idClicked, this, [this](int size) {
        ui::handled([this, size] {
            // The value is written only when the link can put the row into edit. A refused edit
            // leaves the field unchanged.
            if (m_columns->edit())
                m_columns->field()->setValue(size);
        });
    });
    // Brings the radios into line with the row already loaded when the window is built.
    loadColumns();
    connect(
        BitBtn2, &QPushButton::clicked, this, [this] { ui::handled([this] { BitBtn2Click(); }); });
    connect(
        BitBtn1, &QPushButton::clicked, this, [this] { ui::handled([this] { BitBtn1Click(); }); });
}

TfmLocalSetup::~TfmLocalSetup() = default;

void TfmLocalSetup::loadColumns()
{
    const db::Field *f = m_columns->field();
    QAbstractButton *b = f ? rgColumns->button(int(f->asInteger())) : nullptr;
    // Exclusivity is lifted so that every button can end up unchecked. That happens when the field
    // is missing or holds a value with no button: for 35, button() returns null and r == b is
    // false for both radios. An exclusive group would keep one checked. For 40, only "40" is
    // checked.
    rgColumns->setExclusive(false);
    for (QAbstractButton *r : rgColumns->buttons())
        r->setChecked(r == b);
    rgColumns->setExclusive(true);
}

QWidget *TfmLocalSetup::controlFor(const QString &field) const
{
    // Searches all descendant widgets in findChildren order and compares field names
    // case-insensitively. A widget of another kind leaves bound empty, so it could match only an
    // empty field name.
    for (QWidget *w : findChildren<QWidget *>()) {
        QString bound;
        if (auto *e = qobject_cast<ui::DbEdit *>(w))
            bound = e->dataField();
        else if (auto *c = qobject_cast<ui::DbCheckBox *>(w))
            bound = c->dataField();
        else if (auto *l = qobject_cast<ui::DbComboBox *>(w))
            bound = l->dataField();
        else if (auto *k = qobject_cast<ui::DbLookupComboBox *>(w))
            bound = k->dataField();
        if (bound.compare(field, Qt::CaseInsensitive) == 0)
            return w;
    }
    return nullptr;
}

bool TfmLocalSetup::NewStation()
{
    db::Table &station = dmRivex->taLastno;
    // The new row's defaults come from AppendStation, on the same table the dialog's controls are
    // bound to.
    data::AppendStation(station);
    // The flag is set only while the modal run lasts. During that time stationRowValid also checks
    // the warehouse, and a successful Save ends the dialog with mrOk.
    m_newStation = true;
    const int result = ui::dialogs().showModal(*this);
    m_newStation = false;
    // A Close, or a Save refused by the checks, can leave the row in insert or edit, and that row
    // is dropped here.
    if (station.state() != db::DataSetState::Browse)
        station.cancel();
    // The result is true only when Save ended the dialog and a station row is present.
    return result == ui::mrOk && !station.isEmpty();
}

// Another till works under the code: the tills table knows it, and this station's saved row
// does not hold it (a new station has none saved). The refusal says whose it is, as a shop
// restored without its till folders meets it: empty when the code is free.
QString TfmLocalSetup::tillCodeHolder(const QString &till)
{
    // A code already on one of this station's saved rows belongs to this station, so no holder is
    // reported and RvTills is not asked.
    db::Query saved(&dmRivex->AdsCon);
    saved.setSql(QStringLiteral("Select TILLNO from RvLastno where TILLNO = :till"));
    saved.setParam(QStringLiteral("till"), till);
    saved.open();
    if (!saved.isEmpty())
        return {};
    db::Query tills(&dmRivex->dbRivex);
    tills.setSql(
        QStringLiteral("Select Code, Shiftno, Startdate from RvTills where Code = :till"));
    tills.setParam(QStringLiteral("till"), till);
    tills.open();
    if (tills.isEmpty())
        return {};
    // For example, a tills row " 03 " from shift 7 gives "Till 03 is held by another station, at
    // work since <date> (shift 7): …". The code is trimmed and the date is formatted by the
    // application.
    return QStringLiteral("Till %1 is held by another station, at work since %2 (shift %3): "
                          "the till folder that keeps its station.id.")
        .arg(tills.fieldByName(u"Code")->asString().trimmed(),
            ui::Application::dateToStr(tills.fieldByName(u"Startdate")->asDate()),
            QString::number(tills.fieldByName(u"Shiftno")->asInteger()));
}

// The row about to be saved, as typed: a till code, not blank and no other till's; a new
// station's warehouse on file.
bool TfmLocalSetup::stationRowValid()
{
    const db::Table &station = dmRivex->taLastno;
    const QString till = station.fieldByName(u"TILLNO")->asString();
    // A code made only of spaces counts as blank, and for a blank code the tills are not queried.
    const bool blank = till.trimmed().isEmpty();
    const QString holder = blank ? QString() : tillCodeHolder(till);
    // Either refusal shows one message and moves focus to the till code control when one is found.
    if (blank || !holder.isEmpty()) {
        ui::dialogs().showMessage(blank
                ? QStringLiteral("Till Code cannot be Blank !!!")
                : QStringLiteral("Till Code already exists !!!\r") + holder);
        if (QWidget *code = controlFor(QStringLiteral("TILLNO")))
            code->setFocus();
        return false;
    }
    // An existing station's warehouse is not checked again.
    if (!m_newStation)
        return true;
    const QString warehouse = station.fieldByName(u"WHOUSE")->asString();
    db::Query found(&dmRivex->dbRivex);
    found.setSql(QStringLiteral("Select CODE from RvWarehouse where CODE = :code"));
    found.setParam(QStringLiteral("code"), warehouse);
    found.open();
    // A blank warehouse and a code absent from RvWarehouse are refused with the same message.
    if (warehouse.trimmed().isEmpty() || found.isEmpty()) {
        ui::dialogs().showMessage(QStringLiteral("Warehouse not on File !!!"));
        if (QWidget *choice = controlFor(QStringLiteral("WHOUSE")))
            choice->setFocus();
        return false;
    }
    return true;
}

void TfmLocalSetup::BitBtn2Click()
{
    // What was typed into the focused control reaches the row before it is checked.
    if (!Navigator->click(ui::DbNavigator::Edit) || !stationRowValid()
        || !Navigator->click(ui::DbNavigator::Post))
        return;
    // The data module's station settings followed the row when it was posted; the stock the
    // till shows follows its warehouse.
    FilterStockOnStation();
    // Only a new station closes the window on Save. An existing station's window stays open for
    // further changes.
    if (m_newStation)
        done(ui::mrOk);
}

void TfmLocalSetup::BitBtn1Click()
{
    // The Cancel click's result is ignored, so the window closes even when there was nothing to
    // cancel.
    Navigator->click(ui::DbNavigator::Cancel);
    done(ui::mrCancel);
}

void TfmLocalSetup::reject()
{
    // Escape comes through here, so it discards typed changes exactly as Close does.
    ui::handled([this] { BitBtn1Click(); });
}
