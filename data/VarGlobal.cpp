#include "data/VarGlobal.h"

#include "platform/devices/Ports.h"

// Set from the start.
bool gItemWeighted = false;
bool gCostByInvoice = false;

// Logged-in user.
QString gUserCode;
QString gUserName;
QString gUserPassword;
int gUserLevel = 0;
QString gUserCategory;
QString gUserAccess;
bool gMultiTerminal = false;
int gLoginAttempts = 0;
bool gLoginOk = false;

// Workstation and till.
bool gBackOfficeActive = false;
qint32 gScreenWidth = 0;
qint32 gScreenHeight = 0;

// Company settings and control accounts.

// The document being entered.
QString gCurrencyCode;
qint32 gLedgerRefNo = 0;
db::Filter gDetailFilter;
double gLastItemPrice = 0;

// The sale or line being entered.
double gLinePrice = 0;
double gMinPrice = 0;
int gPriceKind = 0;
bool gPriceEntry = false;
bool gSerialised = false;
qint64 gSerialFrom = 0;
qint64 gSerialTo = 0;
QString gInputText;
int gDisplayMode = 0;
int gReceiptMode = 0;
bool gPayIn = false;
double gPayoutAmount = 0;
QString gLookupAccount;
QString gLogoFile;
QString gUploadFileName;

// Report settings.
bool gDetailedReport = false;
QDate gReportFromDate;
QDate gReportToDate;
QString gReportCurrency = QStringLiteral("LOC");
bool gStatementCutoff = false;
QDate gCutoffDate;
bool gStockTakeUpdate = false;
QString gLedgerKind;
int gCashSalePayType = 0;
int gAgeBySalesman = 0;
QString gAsAtDateText;
int gFinReportMode = 0;
double gExchangeRate = 0;
double gPeriodResult = 0;

// Other windows' parameters and device streams.
double gOldCostPrice = 0;
bool gHidePurchaseHeader = false;
int gSpecialCopyTable = 0;
std::unique_ptr<devices::TextPort> gPortFile;
std::unique_ptr<devices::TextPort> gPoleFile;

// Variables that always hold one value.
bool gKeySound = false;
QString gVersionText;
QString gCompanyAddress3;
int gAllocationLedger = 0;
int gSpecialDialogMode = 0;
QString gDeliverTo;
QString gDeliverAdd1;
QString gDeliverAdd2;
QString gDeliverCity;
QString gDeliverLpoNo;
