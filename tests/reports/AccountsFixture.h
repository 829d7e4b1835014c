#pragma once

#include "ReportFixture.h"

#include "pos/PrintDlg.h"
#include "reports/EdReports.h"
#include "support/GlobalWindows.h"

namespace test {

// Debtors and a general ledger written straight into the tables, for the account and ledger
// reports. The report date T is 31 March 2023.
//   C001 Acme Hardware, category 0001 Retail, sales rep S1
//        INV 1001 02/03/2023  100.00 part paid 40  INV 1002 30/01/2023  200.00
//        RCT R001 01/03/2023   40.00 allocated     INV 1003 USD 999.00, INV 1004 after T
//   C002 Baraka Stores, category 0002 Wholesale
//        INV 2001 31/12/2022  452.40 paid 300      CRN 2002 31/01/2023  116.00
//        RCT 2003 02/03/2023  300.00 allocated     (owes 36.40)
//   C003 Coast Traders, category 0009 (no row)
//        RCT 3001 15/03/2023 deposit 1000.00       JRN 3002 -20.00, RCT 3003 -50.00
//   C004 Dormant Ltd (no customer row): INV 4001 50.00 and CRN 4002 50.00 (owes nothing)
// Ledger (company control accounts: cash book 1000, debtors 2000, creditors 3000):
//   ref 1 (01/03) 1000 +250 / 4000 -250      ref 3 (10/03) 9999 +30 (not in the chart) / 1000 -30
//   ref 4 (12/03) 5000 +75 / 1000 -75       ref 5 (13/03) 5000 -75 / 1000 +75
//   ref 2 (05/04) 2000 +100 / 4100 -90 (does not balance)
class AccountsFixture : public ReportFixture
{
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        gDetailedReport = false;
        gReportCurrency = "LOC";
        gAgeBySalesman = false;
        gAsAtDateText.clear();
        fmPrintDlg = new TfmPrintDlg;
        fmRepForm = new TfmRepForm;
        dmRivex->taSystemId.edit();
        for (const auto &[field, value] :
            {std::pair {"CASHBOOK", "1000"}, {"DEBTORS", "2000"}, {"CREDITORS", "3000"},
                {"ADDRESS1", "P.O. Box 1"}, {"ADDRESS2", "Mombasa"}, {"TELEPHONE", "041 222"}})
            dmRivex->taSystemId.fieldByName(QString::fromLatin1(field))->setValue(value);
        dmRivex->taSystemId.post();
        insert("RvCurrency", {{"CODE", "LOC"}, {"CURRENCY", "Kenya Shillings"}});
        dmRivex->taCurrency.refresh();

        insert("RvLocations", {{"Code", "0001"}, {"Description", "Retail"}});
        insert("RvLocations", {{"Code", "0002"}, {"Description", "Wholesale"}});
        insert("RvEmployees", {{"CODE", "S1"}, {"EMPLOYEE", "Sam Otieno"}});
        dmRivex->taLocations.refresh();
        dmRivex->taEmployees.refresh();
        customer("C001", "Acme Hardware", "0001", "S1");
        customer("C002", "Baraka Stores", "0002", "S2");
        customer("C003", "Coast Traders", "0009", "S1");

        document("C001", "INV", "1001", {2023, 3, 2}, 100, "PP", 40);
        document("C001", "INV", "1002", {2023, 1, 30}, 200);
        document("C001", "RCT", "R001", {2023, 3, 1}, 40, "PD", 40);
        document("C001", "INV", "1003", {2023, 3, 5}, 999, "NP", 0, "USD");
        document("C001", "INV", "1004", {2023, 4, 2}, 70);
        document("C002", "INV", "2001", {2022, 12, 31}, 452.40, "PP", 300);
        document("C002", "CRN", "2002", {2023, 1, 31}, 116);
        document("C002", "RCT", "2003", {2023, 3, 2}, 300, "PD", 300);
        document("C003", "RCT", "3001", {2023, 3, 15}, 1000, "NP", 1000);
        document("C003", "JRN", "3002", {2023, 3, 20}, -20);
        document("C003", "RCT", "3003", {2023, 3, 21}, -50);
        document("C004", "INV", "4001", {2023, 2, 1}, 50);
        document("C004", "CRN", "4002", {2023, 2, 10}, 50);

        account("1000", "Cash at Bank", "ADM");
        account("2000", "Debtors Control", "ADM");
        account("4000", "Sales", "SAL");
        account("4100", "Other Income", "SAL");
        account("5000", "Rent", "ADM");
        ledger("1", {2023, 3, 1}, "1000", 250, "2000", "Takings");
        ledger("1", {2023, 3, 1}, "4000", -250, "2000", "Takings");
        ledger("3", {2023, 3, 10}, "9999", 30, "", "Suspense");
        ledger("3", {2023, 3, 10}, "1000", -30, "", "Suspense");
        ledger("4", {2023, 3, 12}, "5000", 75, "1000", "Rent paid");
        ledger("4", {2023, 3, 12}, "1000", -75, "1000", "Rent paid");
        ledger("5", {2023, 3, 13}, "5000", -75, "3000", "Rent refund");
        ledger("5", {2023, 3, 13}, "1000", 75, "3000", "Rent refund");
        ledger("2", {2023, 4, 5}, "2000", 100, "2000", "Odd entry");
        ledger("2", {2023, 4, 5}, "4100", -90, "2000", "Odd entry");
    }
    void TearDown() override
    {
        test::dropGlobals(fmRepForm, fmPrintDlg);
        gDetailedReport = false;
        gReportCurrency.clear();
        gAgeBySalesman = false;
        gStatementCutoff = false;
        ReportFixture::TearDown();
    }

    static QDate reportDate() { return {2023, 3, 31}; }

    // A journal typed in the journal window on 20/03/2023 and never saved (the program ended
    // under it): its lines 1000 +500 and 4000 -200 are stored without a ledger reference.
    static void abandonedJournal()
    {
        TdmRivex &dm = *dmRivex;
        dm.taJournals.open();
        dm.taJournals.insert();
        dm.taJournals.fieldByName(u"TRANSDATE")->setValue(QDate(2023, 3, 20));
        if (!dm.taGjournal.active())
            dm.taGjournal.open();
        for (const auto &[account, amount] : {std::pair {"1000", 500.0}, {"4000", -200.0}}) {
            dm.taGjournal.append();
            dm.taGjournal.fieldByName(u"ACCOUNTNO")->setValue(account);
            dm.taGjournal.fieldByName(u"TRNSAMOUNT")->setValue(amount);
            dm.taGjournal.post();
        }
        dm.taGjournal.close();
        dm.taJournals.close(); // nothing cancelled
        dm.taGjournal.open();
    }

    // A supplier with a goods-received note paid in full and one not paid.
    static void creditor()
    {
        insert("RvSuppliers",
            {{"CUSTNO", "S001"}, {"CUSTNAME", "Supplies Ltd"}, {"LOCATION", "0001"}});
        for (const auto &[number, state, paid] :
            {std::tuple {"G1", "PD", 500.0}, std::tuple {"G2", "NP", 0.0}})
            insert("RvPurchases",
                {{"TRANSTYPE", "GRN"}, {"TRANSNO", number}, {"TRANSDATE", QDate(2023, 3, 1)},
                    {"CUSTNO", "S001"}, {"TRANSNET", 500.0}, {"TRANSST", state},
                    {"AMOUNTPAID", paid}, {"TCURRENCY", "LOC"}});
    }
    // Runs a report command answered No to the print question, its preview closed.
    void runCommand(void (*command)())
    {
        dialogs->answerModal(ui::mrNo).answerModal(ui::mrCancel);
        command();
    }

    static void customer(
        const char *code, const char *name, const char *location, const char *salesman)
    {
        insert("RvClients",
            {{"CUSTNO", code}, {"CUSTNAME", name}, {"ADD1", "Box 9"}, {"TOWN", "Nairobi"},
                {"LOCATION", location}, {"SALESMAN", salesman}});
    }
    static void document(const char *custNo, const char *type, const char *number,
        const QDate &date, double net, const char *state = "NP", double paid = 0,
        const char *currency = "LOC")
    {
        static int lineNo = 100;
        insert("RvSales",
            {{"TRANSTYPE", type}, {"TRANSNO", number}, {"LINENO", ++lineNo}, {"TRANSDATE", date},
                {"TRANSTIME", QTime(9, 0)}, {"CUSTNO", custNo}, {"TRANSNET", net},
                {"TRNSAMOUNT", net}, {"TRANSST", state}, {"AMOUNTPAID", paid},
                {"TCURRENCY", currency}, {"COMMENTS", QString(type) + ' ' + number}});
    }
    static void account(const char *number, const char *name, const char *category)
    {
        insert("RvAcCharts", {{"ACCOUNTNO", number}, {"ACCOUNT", name}, {"SCODE1", category}});
    }
    static void ledger(const char *ref, const QDate &date, const char *account, double amount,
        const char *ref1, const char *comments)
    {
        insert("RvGeneral",
            {{"TRANSNO", ref}, {"TRANSDATE", date}, {"ACCOUNTNO", account}, {"TRNSAMOUNT", amount},
                {"REF_1", ref1}, {"TCURRENCY", "LOC"}, {"COMMENTS", comments}});
    }
    static int count(const QString &table)
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql("Select Count(*) As N From " + table);
        q.open();
        return int(q.fieldByName(u"N")->asInteger());
    }
};

} // namespace test
