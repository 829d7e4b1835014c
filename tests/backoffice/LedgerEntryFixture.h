#pragma once

// The ledger entry windows' world: a chart of accounts, two banks (one booked to its own
// account, one to the cash-book account), a department, customers and suppliers, and the
// search dialog.
#include "backoffice/SrchDlg.h"
#include "platform/db/Query.h"
#include "pos/PosFixture.h"

namespace test {

class LedgerEntryFixture : public PosFixture
{
protected:
    void SetUp() override
    {
        PosFixture::SetUp();
        gAccCashbook = "1200";
        for (const auto &[code, name] : {std::pair {"1200", "Cash Book"}, {"1210", "Bank Current"},
                 {"4000", "Sales Income"}, {"4010", "Rent O'Brien"}, {"5000", "Salaries"}})
            set(dmRivex->taAccCharts, {{"ACCOUNTNO", code}, {"ACCOUNT", name}});
        set(dmRivex->taBanks,
            {{"CODE", "B01"}, {"BANK", "First Bank"}, {"NACC", "1210"}, {"TCURRENCY", "LOC"}});
        set(dmRivex->taBanks,
            {{"CODE", "B02"}, {"BANK", "Other Bank"}, {"NACC", ""}, {"TCURRENCY", "LOC"}});
        set(dmRivex->taDepartments, {{"CODE", "0000"}, {"DESCRIPTION", "General"}});
        set(dmRivex->taClients, {{"CUSTNO", "C001"}, {"CUSTNAME", "Alpha Traders"}});
        set(dmRivex->taSuppliers, {{"CUSTNO", "S001"}, {"CUSTNAME", "Supply Co"}});
        xSearchDlg = new TxSearchDlg;
    }
    void TearDown() override
    {
        delete xSearchDlg;
        xSearchDlg = nullptr;
        PosFixture::TearDown();
    }

    // A scripted pick in the search dialog: the account made current, then OK.
    void answerAccount(const QString &account)
    {
        dialogs->answerModal(ui::mrOk, [account](QDialog &) {
            ASSERT_TRUE(dmRivex->taAccCharts.locate("ACCOUNTNO", {account}));
        });
    }

    // One value of a query over the data directory.
    static QVariant value(const QString &sql, const QVariantList &params = {})
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql(sql);
        for (int i = 0; i < params.size(); ++i)
            q.setParam(QStringLiteral("p%1").arg(i), params[i]);
        q.open();
        return q.isEmpty() ? QVariant() : q.fields().front()->value();
    }
    static double ledgerSum()
    {
        return value("Select Coalesce(Sum(TRNSAMOUNT), 0) From RvGeneral").toDouble();
    }
};

} // namespace test
