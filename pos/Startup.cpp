#include "pos/Startup.h"

#include "data/DNote.h"
#include "data/Data.h"
#include "data/Invoice2.h"
#include "data/Querys.h"
#include "data/StartingRows.h"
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

#include <QApplication>
#include <QDialog>
#include <QProgressBar>
#include <QTimer>
#include <optional>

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

// The first till of a new installation: a new station's row and till "01".
void makeFirstStation()
{
    db::Table &station = dmRivex->taLastno;
    data::AppendStation(station);
    station.fieldByName(u"TILLNO")->setValue(QStringLiteral("01"));
    station.post();
}

// ---- a new installation's company --------------------------------------------------------
//
// A data directory without a company row has nobody to log in: the first start asks the
// company's name and the administrator's password, then writes the rows a shop starts with.
// Cancelling any question writes none of them and ends the program.

struct Opening
{
    QString company, password;
};

// How this start's company questions ended: the start ends without the company unless done.
enum class OpeningEnd { Done, Cancelled, Failed };
OpeningEnd gOpeningEnd = OpeningEnd::Done;

const QString OpeningCaption = QStringLiteral("New Installation");
constexpr int CompanyNameWidth = 40;

std::optional<QString> askCompanyName()
{
    for (;;) {
        const std::optional<QString> typed = ui::dialogs().inputBox(OpeningCaption,
            QStringLiteral("Company name, as receipts, invoices and reports print it :"));
        if (!typed)
            return std::nullopt;
        const QString name = typed->trimmed();
        if (name.isEmpty())
            ui::dialogs().showMessage(QStringLiteral("The company's name cannot be left blank."));
        else if (name.size() > CompanyNameWidth)
            ui::dialogs().showMessage(
                QStringLiteral("The company's name has at most %1 characters.")
                    .arg(CompanyNameWidth));
        else
            return name;
    }
}

// Typed twice, as the login's password field gives it (in upper case).
std::optional<QString> askAdministratorPassword()
{
    for (;;) {
        std::optional<QString> first = ui::dialogs().passwordBox(
            OpeningCaption, QStringLiteral("Password of the administrator (user ADMIN) :"));
        if (!first)
            return std::nullopt;
        if (first->trimmed().isEmpty()) {
            ui::dialogs().showMessage(QStringLiteral("The password cannot be left blank."));
            continue;
        }
        std::optional<QString> second = ui::dialogs().passwordBox(
            OpeningCaption, QStringLiteral("Type the password again :"));
        if (!second)
            return std::nullopt;
        const bool same = first->toUpper() == second->toUpper();
        second->fill(QChar(0));
        if (same) {
            const QString typed = first->toUpper();
            first->fill(QChar(0));
            return typed;
        }
        first->fill(QChar(0));
        ui::dialogs().showMessage(
            QStringLiteral("The two passwords are not the same. Please type them again."));
    }
}

std::optional<Opening> askOpening()
{
    // The questions are not to be hidden behind the splash.
    struct SplashAside
    {
        SplashAside()
        {
            if (fmSplash)
                fmSplash->hide();
        }
        ~SplashAside()
        {
            if (fmSplash)
                fmSplash->show();
        }
    } aside;
    const std::optional<QString> company = askCompanyName();
    if (!company)
        return std::nullopt;
    const std::optional<QString> password = askAdministratorPassword();
    if (!password)
        return std::nullopt;
    return Opening {*company, *password};
}

// The data module's tables are made: a new installation's company and first station are
// written, or the start is cancelled with neither.
void makeWhatIsMissing()
{
    const bool firstStation = gStationStart == StationStart::NewInstallation;
    if (data::HasCompanyRow(*dmRivex)) {
        if (firstStation)
            makeFirstStation();
        return;
    }
    std::optional<Opening> opening = askOpening();
    if (!opening) {
        gOpeningEnd = OpeningEnd::Cancelled;
        return;
    }
    try {
        dmRivex->dbRivex.database().atomically([&] {
            if (firstStation)
                makeFirstStation();
            data::WriteStartingRows(*dmRivex, opening->company, opening->password);
        });
    } catch (...) {
        opening->password.fill(QChar(0));
        gOpeningEnd = OpeningEnd::Failed;
        throw;
    }
    opening->password.fill(QChar(0));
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
void removeStationMadeHere()
{
    try {
        if (gStationMadeHere) {
            TdmRivex probe;
            probe.AdsCon.removeDatabase();
        }
    } catch (const std::exception &e) {
        ui::dialogs().showMessage(QString::fromUtf8(e.what()));
    }
}

void endWithoutStation()
{
    VendraShutdown();
    removeStationMadeHere();
    ui::dialogs().showMessage(noTillCodeMessage());
}

// The company's questions were cancelled: nothing is kept of this start but the tables, and
// no station made for it.
void endWithoutCompany()
{
    VendraShutdown();
    removeStationMadeHere();
}

// What the splash waits for: the main window, the login dialog and the data modules, in the
// order they are created.
std::vector<Creation> startOrder()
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
                makeWhatIsMissing();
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
    };
}

// The till's windows, in the order they are created after the data modules.
std::vector<Creation> windowOrder()
{
    return {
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

// Creates one entry of the creation order and notes it for VendraShutdown, also when it failed
// half-way: its destroy frees what it made. The error's text when it failed.
std::optional<QString> make(const Creation &c)
{
    try {
        c.create();
    } catch (const std::exception &e) {
        created().push_back(c);
        return QString::fromUtf8(e.what());
    }
    created().push_back(c);
    return std::nullopt;
}

// ---- the windows made behind the login dialog ------------------------------------------------
//
// No window but the login dialog is used before the login is accepted, so the start-up shows
// the login as soon as the data modules are made and creates the windows while it waits for
// the user: one window per pass of the event loop, so typing is never held up, and none while
// another modal window (a message of the login) is over it. Whatever is left when the login
// closes is made then, before anything else runs. The order is the creation order's. A window
// that cannot be built closes the login dialog; the start-up then tells its error and ends, as
// for one built under the splash.
class WindowsBehindLogin
{
public:
    WindowsBehindLogin(std::vector<Creation> order, QDialog &login)
        : m_order(std::move(order))
        , m_login(login)
    {
        // Started again after each window: the next is never begun while one whose making runs
        // the event loop is still being made.
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { makeOneBehind(); });
    }

    void start()
    {
        if (!done())
            m_timer.start(0);
    }

    // The rest, once the login has closed: false when one could not be built.
    bool finish()
    {
        m_timer.stop();
        while (!done())
            makeNext();
        return !m_error;
    }

    const std::optional<QString> &error() const { return m_error; }

private:
    bool done() const { return m_error || m_next == m_order.size(); }

    void makeNext() { m_error = make(m_order[m_next++]); }

    void makeOneBehind()
    {
        // A message over the login waits for its answer; the windows wait with it.
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal != &m_login) {
            m_timer.start(kWaitBehindMessage);
            return;
        }
        makeNext();
        if (m_error)
            m_login.done(ui::mrCancel);
        else if (!done())
            m_timer.start(0);
    }

    static constexpr int kWaitBehindMessage = 50; // ms between looks while a message is up

    std::vector<Creation> m_order;
    QDialog &m_login;
    QTimer m_timer;
    size_t m_next = 0;
    std::optional<QString> m_error;
};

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
    gOpeningEnd = OpeningEnd::Done;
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

    // A window or data module that cannot be built ends the program after its message.
    const auto endWith = [](const QString &error) {
        letGoKeptOpen();
        freeSplash();
        ui::dialogs().showMessage(error);
        VendraShutdown();
        return false;
    };
    const std::vector<Creation> first = startOrder();
    for (size_t i = 0; i < first.size(); ++i) {
        if (const std::optional<QString> error = make(first[i])) {
            const bool noCompany = gOpeningEnd == OpeningEnd::Failed;
            endWith(*error);
            if (noCompany)
                removeStationMadeHere();
            return false;
        }
        if (i == 0 && VendraMain->refused()) {
            letGoKeptOpen();
            freeSplash();
            VendraShutdown();
            return false;
        }
        if (gOpeningEnd == OpeningEnd::Cancelled) {
            letGoKeptOpen();
            freeSplash();
            endWithoutCompany();
            return false;
        }
        fmSplash->advance(first[i].gaugeStep);
    }
    std::vector<Creation> windows = windowOrder();
    windows.insert(windows.end(), more.begin(), more.end());
    // A new station is set up in a window of its own before the login: all are made first.
    if (gStationStart == StationStart::NewStation) {
        for (size_t i = 0; i < windows.size(); ++i) {
            if (const std::optional<QString> error = make(windows[i]))
                return endWith(*error);
            fmSplash->advance(i + 1 == windows.size() ? 8 : windows[i].gaugeStep);
        }
        windows.clear();
    }
    fmSplash->advance(fmSplash->Loading->maximum());
    letGoKeptOpen();
    freeSplash();

    if (gStationStart == StationStart::NewStation && !setUpNewStation()) {
        endWithoutStation();
        return false;
    }

    gLoginOk = false;
    WindowsBehindLogin behind(std::move(windows), *Logform);
    behind.start();
    ui::dialogs().showModal(*Logform);
    if (behind.error())
        return endWith(*behind.error());
    if (!gLoginOk)
        return false;
    if (!behind.finish())
        return endWith(*behind.error());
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
