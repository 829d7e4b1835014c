#pragma once

// The ledger entry windows' world: a chart of accounts, two banks (one booked to its own
// account, one to the cash-book account), a department, customers and suppliers, and the
// search dialog; over the bare data module, or over the main window with its Back Office page.
#include "backoffice/SrchDlg.h"
#include "platform/db/Query.h"
#include "platform/ui/DbGrid.h"
#include "pos/PosFixture.h"
#include "support/GlobalWindows.h"
#include "support/LedgerAccountsRow.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace test {

// The ledger rows of one reference in the order written, each as "account amount <column>".
inline QStringList ledgerRows(db::Connection &db, const QString &ref, const QString &column)
{
    db::Query q(&db);
    q.setSql("Select ACCOUNTNO, TRNSAMOUNT, " + column
        + " As THIRD From RvGeneral Where TRANSNO = :r Order By TRANSREC");
    q.setParam("r", ref);
    q.open();
    QStringList rows;
    for (; !q.eof(); q.next())
        rows << q.fieldByName(u"ACCOUNTNO")->asString() + " "
                + QString::number(q.fieldByName(u"TRNSAMOUNT")->asFloat()) + " "
                + q.fieldByName(u"THIRD")->asString();
    return rows;
}

template<typename Base> class LedgerWorld : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        setLedgerAccounts(*dmRivex, {{"CASHBOOK", "1200"}});
        for (const auto &[code, name] : {std::pair {"1200", "Cash Book"}, {"1210", "Bank Current"},
                 {"4000", "Sales Income"}, {"4010", "Rent O'Brien"}, {"5000", "Salaries"}})
            setChartAccount(*dmRivex, code, name);
        this->set(dmRivex->taBanks,
            {{"CODE", "B01"}, {"BANK", "First Bank"}, {"NACC", "1210"}, {"TCURRENCY", "LOC"}});
        this->set(dmRivex->taBanks,
            {{"CODE", "B02"}, {"BANK", "Other Bank"}, {"NACC", ""}, {"TCURRENCY", "LOC"}});
        this->set(dmRivex->taDepartments, {{"CODE", "0000"}, {"DESCRIPTION", "General"}});
        this->set(dmRivex->taClients, {{"CUSTNO", "C001"}, {"CUSTNAME", "Alpha Traders"}});
        this->set(dmRivex->taSuppliers, {{"CUSTNO", "S001"}, {"CUSTNAME", "Supply Co"}});
        xSearchDlg = new TxSearchDlg;
    }
    void TearDown() override
    {
        test::dropGlobal(xSearchDlg);
        Base::TearDown();
    }

    // Shows a window and waits (by events, not time) until it is the active one, so that keys
    // go where a user's would.
    static bool activate(QWidget &window)
    {
        window.show();
        window.activateWindow();
        for (int i = 0; i < 200 && QApplication::activeWindow() != &window; ++i)
            QApplication::processEvents();
        return QApplication::activeWindow() == &window;
    }
    // A key pressed wherever the keyboard is.
    static void press(Qt::Key key)
    {
        ASSERT_TRUE(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), key);
    }
    // A click on the ellipsis of the grid's current cell.
    static void clickEllipsis(ui::DbGrid &grid)
    {
        const QRect button = grid.editButtonRect(grid.currentIndex());
        ASSERT_FALSE(button.isEmpty());
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, button.center());
    }

    // A scripted pick in the search dialog: the account made current, then OK.
    void answerAccount(const QString &account)
    {
        this->dialogs->answerModal(ui::mrOk, [account](QDialog &) {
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
    // The journal lines this station is typing (all of them, or one journal's), outside the
    // ledger until their journal is saved.
    static int workingJournalLines(const QVariant &lineNo = {})
    {
        db::Query q(&dmRivex->AdsCon);
        q.setSql(lineNo.isNull()
                ? QStringLiteral("Select Count(*) From RvJournalLines")
                : QStringLiteral("Select Count(*) From RvJournalLines Where LINENO = :p0"));
        if (!lineNo.isNull())
            q.setParam(QStringLiteral("p0"), lineNo);
        q.open();
        return q.fields().front()->asInteger();
    }
    static double ledgerSum()
    {
        return value("Select Coalesce(Sum(TRNSAMOUNT), 0) From RvGeneral").toDouble();
    }
    // Every ledger reference sums to 0 within half a cent; gives the number of references.
    static int expectEachReferenceBalances()
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql("Select TRANSNO, Sum(TRNSAMOUNT) As BALANCE From RvGeneral Group By TRANSNO");
        q.open();
        int refs = 0;
        for (; !q.eof(); q.next(), ++refs)
            EXPECT_NEAR(q.fieldByName(u"BALANCE")->asFloat(), 0, 0.005)
                << "reference " << q.fieldByName(u"TRANSNO")->asString().toStdString();
        return refs;
    }
};

using LedgerEntryFixture = LedgerWorld<PosFixture>;

} // namespace test
