/*
 * Extends the customer listing with a child band under each detail row. The child holds four
 * lines, address 1 and 2, town and e-mail, aligned with the name column, and prints only while
 * gDetailedReport is set.
 */
#include "reports/RptCustomers.h"

#include "data/VarGlobal.h"

using namespace report;

TfmCustomersRpt *fmCustomersRpt = nullptr;

namespace {
constexpr double NameAt = 60;
}

TfmCustomersRpt::TfmCustomersRpt()
    : ListingReport(QStringLiteral("Customer Listing"), QStringLiteral("CUSTOMER LISTING"),
        {QStringLiteral("Select * from Rvclients"), QStringLiteral("Order by CustNo")},
        {{QStringLiteral("Code"), QStringLiteral("CUSTNO"), 0, 56},
            {QStringLiteral("Name"), QStringLiteral("CUSTNAME"), NameAt, 220},
            {QStringLiteral("Telephone"), QStringLiteral("TELEPHONE"), 290, 110},
            {QStringLiteral("SalesMan"), QStringLiteral("SALESMAN"), 410, 60}})
{
    Band &address = DetailBand().addChild();
    address.height = 48;
    double y = 0;
    // y steps by 12 for each field (0, 12, 24, 36), which fills the child's 48-point height.
    for (const char *field : {"ADD1", "ADD2", "TOWN", "EMAIL"}) {
        AddField(address, {NameAt, y, 220, 12}, QLatin1String(field));
        y += 12;
    }
    address.beforePrint = [](Band &, bool &print) { print = gDetailedReport; };
}
