#include "pos/Startup.h"

#include "data/DNote.h"
#include "data/Data.h"
#include "data/Invoice2.h"
#include "data/Querys.h"
#include "data/VarGlobal.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/ui/Application.h"
#include "pos/BrDateForm.h"
#include "pos/EdCalc.h"
#include "pos/EdPassWord.h"
#include "pos/EdPricing.h"
#include "pos/EdSerialno.h"
#include "pos/Logform.h"
#include "pos/PasswordGate.h"
#include "pos/PrintDlg.h"
#include "pos/QClients.h"
#include "pos/QItems.h"
#include "pos/QOrderItems.h"
#include "pos/QOrders.h"
#include "pos/QSerialno.h"
#include "pos/Qproducts.h"
#include "pos/ReceiptRpt.h"
#include "pos/Splash.h"
#include "pos/VendraMain.h"
#include "pos/pnCashDrop.h"
#include "pos/pnChange.h"
#include "pos/pnDebtors.h"
#include "pos/pnKeyPad.h"

#include <QProgressBar>

namespace {

// ---- the databases the start-up's checks open -----------------------------------------------
//
// Each check opens the databases through a data module of its own, and opening an encrypted
// file derives its key from the table password, slow on purpose. The start-up keeps each
// database a check opened until the data module is made, which then finds it open: the key is
// derived once per file. They are let go before anything may remove a station's file.

std::vector<std::shared_ptr<db::Database>> &keptOpen()
{
    static std::vector<std::shared_ptr<db::Database>> databases;
    return databases;
}

void keepOpen(const db::Connection &con)
{
    if (con.connected())
        keptOpen().push_back(con.databasePtr());
}

void letGoKeptOpen()
{
    keptOpen().clear();
}

// ---- the working directory's station ---------------------------------------------------------
//
// A workstation sells as a till of its own code: one with a blank code would share a blank till
// with every other such workstation, so it is refused before anything is written. A working
// directory without a station row gets one: on a data directory with no till yet (a new
// installation) with the row's defaults and till "01"; on one that has tills, through the
// setup gate and the station setup window, whose Save alone keeps the station.

QString noTillCodeMessage()
{
    return QStringLiteral("This workstation has no till code. Give it one (TILLNO of RvLastno) "
                          "before starting Vendra here.");
}

enum class StationStart { Ready, NewInstallation, NewStation };

StationStart gStationStart = StationStart::Ready;
// The station's file (or its tables on a server) did not exist before this start.
bool gStationMadeHere = false;

// A data directory where a till has worked, or whose company is set up (its first station is
// made with it, as the demo data's is): a new station there is set up, never given till "01".
bool dataHasTills(db::Connection &data)
{
    data.open();
    for (const char *name : {"RvTills", "RvSystemid"}) {
        if (!data.database().hasTable(QLatin1String(name)))
            continue;
        db::Table rows(&data, QLatin1String(name));
        rows.open();
        keepOpen(data);
        if (!rows.isEmpty())
            return true;
    }
    return false;
}

// Reads only: nothing of the station is made here.
StationStart stationAtStart()
{
    gStationMadeHere = false;
    TdmRivex probe;
    db::Connection &station = probe.AdsCon;
    station.setExistingOnly(true);
    const bool there = station.exists();
    if (there) {
        station.open();
        keepOpen(station);
        if (station.database().hasTable(QStringLiteral("RvLastno"))) {
            db::Table row(&station, QStringLiteral("RvLastno"));
            row.open();
            if (!row.isEmpty()) {
                if (row.fieldByName(u"TILLNO")->asString().trimmed().isEmpty())
                    throw db::Error(noTillCodeMessage());
                return StationStart::Ready;
            }
        }
    }
    gStationMadeHere = !there;
    return dataHasTills(probe.dbRivex) ? StationStart::NewStation : StationStart::NewInstallation;
}

// The first till of a new installation: the station row's defaults and till "01".
void makeFirstStation()
{
    db::Table &station = dmRivex->taLastno;
    if (!station.active())
        station.open();
    station.append();
    station.fieldByName(u"TILLNO")->setValue(QStringLiteral("01"));
    station.post();
}

// The setup gate, then the setup window on a new station row: true when it was saved.
bool setUpNewStation()
{
    if (!PasswordGate(QStringLiteral("Setup Mode Entry"), {CompanyPassword("SPASSWORD")}, false))
        return false;
    return NewStationWindow() && NewStationWindow()();
}

// A new station that was not saved: the station made for its setup goes again, and the
// program ends with the refusal of a workstation without a till code.
void endWithoutStation()
{
    VendraShutdown();
    try {
        if (gStationMadeHere) {
            TdmRivex probe;
            probe.AdsCon.removeDatabase();
        }
    } catch (const std::exception &e) {
        ui::dialogs().showMessage(QString::fromUtf8(e.what()));
    }
    ui::dialogs().showMessage(noTillCodeMessage());
}

// The windows and data modules in the order they are created. Windows join the list as they
// are built; the main window comes first and the data modules after the login dialog.
std::vector<Creation> creationOrder()
{
    return {
        {"TVendraMain", 0, [] { VendraMain = new TVendraMain; },
            [] {
                delete VendraMain;
                VendraMain = nullptr;
            }},
        window("TLogform", Logform),
        {"TdmRivex", 14,
            [] {
                gStationStart = stationAtStart();
                dmRivex = new TdmRivex;
                dmRivex->DataModuleCreate();
                if (gStationStart == StationStart::NewInstallation)
                    makeFirstStation();
            },
            [] {
                delete dmRivex;
                dmRivex = nullptr;
            }},
        {"TdmQuery", 2,
            [] {
                dmQuery = new TdmQuery(*dmRivex);
                dmQuery->DataModuleCreate();
            },
            [] {
                delete dmQuery;
                dmQuery = nullptr;
            }},
        window("TfmEdCalc", fmEdCalc),
        window("TfmPrintDlg", fmPrintDlg),
        window("TfmpnKeyPad", fmpnKeyPad),
        window("TfmQItems", fmQItems),
        window("TfmpnDebtors", fmpnDebtors),
        window("TfmQClients", fmQClients),
        window("TfmpnDropCash", fmpnDropCash),
        window("TfmPassword", fmPassword),
        window("TfmpnChange", fmpnChange),
        window("TfmQproducts", fmQproducts),
        window("TfmEdSerialno", fmEdSerialno),
        window("TfmQSerialno", fmQSerialno),
        window("TfmQOrders", fmQOrders),
        window("TfmQOrderItems", fmQOrderItems),
        window("TfmReceiptRpt", fmReceiptRpt),
        window("TfmDNote", fmDNote),
        window("TfmInvoice2", fmInvoice2),
        window("TBrDateForm", BrDateForm),
        window("TfmEdPricing", fmEdPricing),
    };
}

std::vector<Creation> &created()
{
    static std::vector<Creation> list;
    return list;
}

void freeSplash()
{
    if (!fmSplash)
        return;
    fmSplash->Loading->hide();
    fmSplash->hide();
    delete fmSplash;
    fmSplash = nullptr;
}

// Opens the two databases of the data module and closes them again: a missing configuration
// or data directory, a wrong table password, a damaged or read-only file is known before any
// window asks anything. A station that is not there is not made here, but when the data module
// is made.
void checkDataFiles()
{
    TdmRivex probe;
    probe.dbRivex.open();
    keepOpen(probe.dbRivex);
    probe.AdsCon.setExistingOnly(true);
    if (probe.AdsCon.exists()) {
        probe.AdsCon.open();
        keepOpen(probe.AdsCon);
    }
}

// Writes to each database file the program will write to, and takes the write back: a full
// disk, a read-only file or folder ends the start-up with one message naming the file before
// any question is asked, where the first write would otherwise fail after the questions. A
// server's tables are not files of this machine and are not probed here.
void checkDataWritable()
{
    TdmRivex probe;
    const auto tryWrite = [](db::Connection &con) {
        db::Database &file = con.database();
        if (file.onServer())
            return;
        try {
            file.startTransaction();
            file.exec(QStringLiteral("Create Table %1 (x)")
                          .arg(file.qualified(QStringLiteral("vendra_write_probe"))));
            file.rollback();
        } catch (const std::exception &e) {
            if (file.inTransaction()) {
                try {
                    file.rollback();
                } catch (const std::exception &) {
                    // the write it would take back failed already: that is the one told
                }
            }
            throw db::Error(QStringLiteral("Vendra could not start: %1 cannot be written (%2).")
                                .arg(con.databaseFile(), QString::fromUtf8(e.what())));
        }
    };
    probe.dbRivex.open();
    keepOpen(probe.dbRivex);
    tryWrite(probe.dbRivex);
    probe.AdsCon.setExistingOnly(true);
    if (probe.AdsCon.exists()) {
        probe.AdsCon.open();
        keepOpen(probe.AdsCon);
        tryWrite(probe.AdsCon);
    }
}

} // namespace

std::function<bool()> &NewStationWindow()
{
    static std::function<bool()> window;
    return window;
}

std::vector<std::function<void()>> &StartupChecks()
{
    static std::vector<std::function<void()>> checks {checkDataFiles, checkDataWritable};
    return checks;
}

bool VendraStartup(const std::vector<Creation> &more)
{
    struct LetGo
    {
        ~LetGo() { letGoKeptOpen(); }
    } letGo;
    fmSplash = new TfmSplash;
    fmSplash->Loading->show();
    fmSplash->show();
    fmSplash->repaint();
    fmSplash->Loading->setMaximum(100);
    ui::Application::setTitle(
        QStringLiteral("Vendra 1.01 for Windows - Retail / Wholesale Point of Sale"));

    for (const std::function<void()> &check : StartupChecks()) {
        try {
            check();
        } catch (const std::exception &e) {
            letGoKeptOpen();
            freeSplash();
            ui::dialogs().showMessage(QString::fromUtf8(e.what()));
            return false;
        }
    }

    std::vector<Creation> order = creationOrder();
    order.insert(order.end(), more.begin(), more.end());
    for (size_t i = 0; i < order.size(); ++i) {
        Creation &c = order[i];
        try {
            c.create();
        } catch (const std::exception &e) {
            // A window or data module that cannot be built ends the program after its message.
            letGoKeptOpen();
            created().push_back(c);
            freeSplash();
            ui::dialogs().showMessage(QString::fromUtf8(e.what()));
            VendraShutdown();
            return false;
        }
        created().push_back(c);
        if (i == 0 && VendraMain->refused()) {
            letGoKeptOpen();
            freeSplash();
            VendraShutdown();
            return false;
        }
        fmSplash->advance(i + 1 == order.size() ? 8 : c.gaugeStep);
    }
    letGoKeptOpen();
    freeSplash();

    if (gStationStart == StationStart::NewStation && !setUpNewStation()) {
        endWithoutStation();
        return false;
    }

    gLoginOk = false;
    ui::dialogs().showModal(*Logform);
    if (!gLoginOk)
        return false;
    VendraMain->show();
    // Without a window manager the window is never "activated"; it loads the till all the same.
    ui::Application::instance()->run([] { VendraMain->FormActivate(); });
    return true;
}

void VendraShutdown()
{
    std::vector<Creation> &list = created();
    while (!list.empty()) {
        list.back().destroy();
        list.pop_back();
    }
}
