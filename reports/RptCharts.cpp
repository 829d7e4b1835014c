/*
 * Lists the chart of accounts through ListingReport, with two nested groups on top: one per
 * account category and one per number range inside it. The join matches each account against every
 * range whose Low..High holds it, so an account appears under each such range. The Group, From and
 * To columns name no field; their values print in the group headers instead.
 */
#include "reports/RptCharts.h"

using namespace report;

TfmCharts *fmCharts = nullptr;

namespace {
constexpr double CodeAt = 150, AccountAt = 220, FromAt = 400, ToAt = 460;
}

TfmCharts::TfmCharts()
    : ListingReport(QStringLiteral("Chart of Accounts"), QStringLiteral("CHART OF ACCOUNTS"),
        {QStringLiteral("Select AccountNo, Account,CatCode,b.code,c.Code,b.Description,"
                        "c.Description,Low,High"),
            QStringLiteral("from RvAcCharts a"),
            QStringLiteral(
                "Join RvCatAccounts b On a.AccountNo >= b.Low And a.AccountNo <= b.High"),
            QStringLiteral("Left Join RvCategories c On b.Catcode =  c.Code"),
            QStringLiteral("Order By b.CatCode,b.Code, AccountNo")},
        {{QStringLiteral("Group"), {}, 0, 140},
            {QStringLiteral("Code"), QStringLiteral("AccountNo"), CodeAt, 64},
            {QStringLiteral("Account"), QStringLiteral("Account"), AccountAt, 170},
            {QStringLiteral("From"), {}, FromAt, 56}, {QStringLiteral("To"), {}, ToAt, 56}},
        Footer::None)
{
    Group &category = Report.addGroup([this] { return text(u"CatCode"); });
    category.header.height = 16;
    AddField(category.header, {0, 2, 300, 12}, QStringLiteral("Description_1"), true);
    // The range key joins CatCode and Code with a unit separator. A range code reused in another
    // category still breaks, and "A"+"1" stays distinct from "A1"+"".
    Group &range = Report.addGroup([this] { return text(u"CatCode") + u'\x1f' + text(u"Code"); });
    range.header.height = 14;
    AddField(range.header, {10, 0, 300, 12}, QStringLiteral("Description"), true);
    AddField(range.header, {FromAt, 0, 56, 12}, QStringLiteral("Low"), true);
    AddField(range.header, {ToAt, 0, 56, 12}, QStringLiteral("High"), true);
}
