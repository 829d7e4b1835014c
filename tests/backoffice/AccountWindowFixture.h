#pragma once

// The Back Office page with the real account windows registered (receipts and payments, the
// open-items list, bulk allocation, deposits and journals), a customer "C001", a supplier
// "S001", the bank "B01" on account 1210, the control accounts and the cashier's shift row.
#include "BackOfficeFixture.h"

#include "backoffice/EdBulkAllocate.h"
#include "backoffice/EdDeposits.h"
#include "backoffice/EdReceipts.h"
#include "backoffice/QSales.h"
#include "backoffice/Rptrct.h"
#include "support/GlobalWindows.h"
#include "support/LedgerAccountsRow.h"
#include "support/StationRow.h"

namespace test {

class AccountWindowFixture : public BackOfficeFixture
{
protected:
    void SetUp() override
    {
        BackOfficeFixture::SetUp();
        test::setShift(*dmRivex, 7);
        test::setCashier(*dmRivex, "CLERK");
        test::setTill(*dmRivex, "02");
        setChartedLedgerAccounts(*dmRivex,
            {{"DEBTORS", "1100"}, {"CREDITORS", "2100"}, {"CASHBOOK", "1200"}, {"SALES", "4000"}});
        setChartAccount(*dmRivex, "1210", "1210");
        set(dmRivex->taBanks,
            {{"CODE", "B01"}, {"BANK", "First Bank"}, {"NACC", "1210"}, {"TCURRENCY", "LOC"}});
        set(dmRivex->taClients,
            {{"CUSTNO", "C001"}, {"CUSTNAME", "Acme Traders"}, {"CREDIT_LMT", 5000.0},
                {"CURR_BAL", 1200.0}});
        set(dmRivex->taSuppliers, {{"CUSTNO", "S001"}, {"CUSTNAME", "Mills Ltd"}});
        dmRivex->EnsureShiftRow(
            dmRivex->Station.shiftNo, dmRivex->Station.cashier, dmRivex->Station.tillNo);
        fmEdReceipts = new TfmEdReceipts;
        fmQSales = new TfmQSales;
        fmReceipt = new TfmReceipt;
        fmEdBulkAllocate = new TfmEdBulkAllocate;
        fmEdDeposits = new TfmEdDeposits;
        RegisterBackOfficeWindow("TfmEdReceipts", &fmEdReceipts->target());
        RegisterBackOfficeWindow("TfmQSales", &fmQSales->target());
        RegisterBackOfficeWindow("TfmEdBulkAllocate", &fmEdBulkAllocate->target());
        RegisterBackOfficeWindow("TfmEdDeposits", &fmEdDeposits->target());
        everyRight();
    }
    void TearDown() override
    {
        for (const char *c : {"TfmEdReceipts", "TfmQSales", "TfmEdBulkAllocate", "TfmEdDeposits"})
            RegisterBackOfficeWindow(c, static_cast<LaunchTarget *>(nullptr));
        test::dropGlobals(fmEdReceipts, fmQSales, fmReceipt, fmEdBulkAllocate, fmEdDeposits);
        gAllocationLedger = 0;
        BackOfficeFixture::TearDown();
    }

    // Runs a button's launcher; the window it shows is answered OK at once and stays up, driven
    // by its handlers as the user would.
    void launch(const char *button)
    {
        dialogs->answerModal(ui::mrOk, [](QDialog &window) { test::showAfresh(window); });
        ASSERT_TRUE(page->RunCommand(button));
    }

    // A stored document row written as a posting left it (no posting events run here).
    void document(const QString &table, const QString &type, const QString &number, double net,
        const QString &customer = "C001", double paid = 0, int payType = 2,
        const QString &status = "NP")
    {
        db::Table t(&dmRivex->dbRivex, table);
        t.open();
        t.append();
        const QVariantMap values {{"LINENO", 500 + ++m_lines}, {"TRANSTYPE", type},
            {"TRANSNO", number}, {"CUSTNO", customer}, {"TRANSNET", net}, {"AMOUNTPAID", paid},
            {"PAYTYPE", payType}, {"TRANSST", status},
            {"TRANSDATE", QDate(2026, 3, m_lines % 28 + 1)}, {"VSP", "A"}};
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            t.fieldByName(it.key())->setValue(it.value());
        t.post();
        t.close();
        for (db::Table *shown : {&dmRivex->taSales, &dmRivex->taPurchases})
            if (shown->active() && shown->state() == db::DataSetState::Browse)
                shown->refresh();
    }

    // A field of the document of that type and number, as stored.
    QVariant field(
        const QString &table, const QString &type, const QString &number, const QString &name)
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql(
            QString("Select %1 From %2 Where TRANSTYPE = :t And TRANSNO = :n").arg(name, table));
        q.setParam("t", type);
        q.setParam("n", number);
        q.open();
        return q.isEmpty() ? QVariant() : q.fields().front()->value();
    }
    int count(const QString &table, const QString &type)
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql(QString("Select Count(*) As N From %1 Where TRANSTYPE = :t").arg(table));
        q.setParam("t", type);
        q.open();
        return int(q.fieldByName(u"N")->asInteger());
    }
    double shiftCash(int payType)
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql(QString("Select Cash%1 As C From RvShifts Where Shiftno = :s").arg(payType));
        q.setParam("s", dmRivex->Station.shiftNo);
        q.open();
        return q.fieldByName(u"C")->asFloat();
    }
    // The sum of the ledger rows of the document's ledger reference, and how many there are.
    std::pair<double, int> ledger(const QString &table, const QString &type, const QString &number)
    {
        const QString lineNo = field(table, type, number, "LINENO").toString();
        db::Query ref(&dmRivex->dbRivex);
        ref.setSql("Select REF_NO From RvCashbook Where TRANSTYPE = :t And TRANSNO = :n");
        ref.setParam("t", type);
        ref.setParam("n", number);
        ref.open();
        db::Query q(&dmRivex->dbRivex);
        q.setSql("Select Sum(TRNSAMOUNT) As S, Count(*) As N From RvGeneral Where TRANSNO = :r");
        q.setParam("r", ref.isEmpty() ? QString() : ref.fieldByName(u"REF_NO")->asString());
        q.open();
        return {q.fieldByName(u"S")->asFloat(), int(q.fieldByName(u"N")->asInteger())};
    }

private:
    int m_lines = 0;
};

} // namespace test
