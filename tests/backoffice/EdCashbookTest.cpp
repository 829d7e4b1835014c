#include "backoffice/EdCashbook.h"

#include "LedgerEntryFixture.h"
#include "backoffice/EntryWindow.h"
#include "platform/report/Report.h"
#include "platform/ui/DbGrid.h"

#include <QDate>
#include <QLineEdit>
#include <QPushButton>

namespace {

struct Line
{
    const char *account;
    double amount;
};

// The window opened as its launchers open it: module "CB", the type's filter, title and caption,
// the lines following the cash-book row.
class EdCashbookTest : public test::LedgerEntryFixture
{
protected:
    void SetUp() override
    {
        LedgerEntryFixture::SetUp();
        fmEdCashbook = new TfmEdCashbook;
        w = fmEdCashbook;
    }
    void TearDown() override
    {
        delete fmEdCashbook;
        fmEdCashbook = nullptr;
        LedgerEntryFixture::TearDown();
    }

    void launch(const QString &type)
    {
        gModule = "CB";
        gTransType = type;
        gTransTitle = type == "RCT" ? "CashBook Receipt"
            : type == "PMT"         ? "CashBook Payment"
                                    : "CashBook Journal";
        dmRivex->taCashbook.setFilter(db::Filter::eq("TransType", type));
        dmRivex->taCashbook.setFiltered(true);
        w->set("txtTransNo.Visible", type == "PMT");
        w->set("ActiveSource", &dmRivex->dsCashbook);
        dmRivex->taGrlLine.setMasterSource(
            &dmRivex->dsCashbook, dmRivex->taGrlLine.masterFields());
        if (type != "PMT") {
            dialogs->answerModal(ui::mrOk);
            w->RunCashbookEntry();
        }
    }
    void fill(const QDate &date, const QString &name, const QString &bank,
        const std::vector<Line> &lines)
    {
        db::Table &row = dmRivex->taCashbook;
        row.fieldByName(u"TRANSDATE")->setValue(date);
        row.fieldByName(u"CUSTNAME")->setValue(name);
        row.fieldByName(u"BANK")->setValue(bank);
        row.fieldByName(u"COMMENTS")->setValue("OFFICE");
        for (const Line &l : lines)
            addLine(l.account, l.amount);
    }
    void addLine(const QString &account, double amount)
    {
        db::Table &t = dmRivex->taGrlLine;
        t.append();
        t.fieldByName(u"ACCOUNTNO")->setValue(account);
        t.fieldByName(u"TRANSAMOUNT")->setValue(amount);
        t.post();
    }
    static int rows(const QString &type)
    {
        return test::LedgerEntryFixture::value(
            "Select Count(*) From RvCashbook Where TRANSTYPE = :p0", {type})
            .toInt();
    }
    bool editing() const { return entry::isEditing(&dmRivex->taCashbook); }

    TfmEdCashbook *w = nullptr;
    const QDate today = QDate::currentDate();
};

// The Save checks in their order; each refusal posts nothing and keeps the entry.
TEST_F(EdCashbookTest, SaveChecksDateNameBankAndTotalInTurn)
{
    struct Case
    {
        const char *label;
        int days; // from today
        const char *name;
        const char *bank;
        std::vector<Line> lines;
        const char *message; // nullptr: saved
    };
    const Case cases[] = {
        {"tomorrow", 1, "Landlord", "B01", {{"4000", 10}},
            "You must Enter a Valid Date, Current or Prior"},
        {"no name", 0, " ", "B01", {{"4000", 10}}, "Name Field cannot be left BLANK !!!"},
        {"no bank", 0, "Landlord", "", {{"4000", 10}}, "Bank Field cannot be left BLANK !!!"},
        {"an unknown bank", 0, "Landlord", "B99", {}, "Bank Field cannot be left BLANK !!!"},
        {"a negative total", 0, "Landlord", "B01", {{"4000", -10}},
            "Invalid amount entered !!!!\rPlease recheck entries ...."},
        {"a total of 0", 0, "Landlord", "B01", {}, nullptr},
        {"today", 0, "Landlord", "B01", {{"4000", 10}}, nullptr},
    };
    int saved = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        launch("RCT");
        fill(today.addDays(c.days), c.name, c.bank, c.lines);
        dialogs->clear();
        w->bbSaveClick();
        if (c.message) {
            EXPECT_EQ(dialogs->messages(), QStringList {c.message});
            EXPECT_TRUE(editing());
            EXPECT_EQ(rows("RCT"), saved);
            if (!c.lines.empty())
                dialogs->answerYes();
            w->bbCancelClick();
        } else {
            EXPECT_TRUE(dialogs->messages().isEmpty());
            EXPECT_FALSE(editing());
            EXPECT_EQ(rows("RCT"), ++saved);
        }
        EXPECT_FALSE(editing());
    }
    // The abandoned entries left no line behind.
    EXPECT_EQ(value("Select Count(*) From RvGrlItems").toInt(), 1);
    EXPECT_NEAR(ledgerSum(), 0, 0.005);
}

// A receipt debits its bank's account and credits each line's.
TEST_F(EdCashbookTest, AReceiptOfTwoLinesBooksItsBankAgainstTheLines)
{
    launch("RCT");
    EXPECT_FALSE(w->bbClose->isEnabled());
    EXPECT_TRUE(w->bbSave->isEnabled());
    fill(today, "Tenant", "B01", {{"4000", 100}, {"4010", 200.5}});
    w->bbSaveClick();
    ASSERT_FALSE(editing());
    EXPECT_TRUE(w->bbClose->isEnabled());
    EXPECT_EQ(w->txtControl->text(), "300.50");
    const QString ref = dmRivex->taCashbook.fieldByName(u"REF_NO")->asString();
    db::Query q(&dmRivex->dbRivex);
    q.setSql("Select ACCOUNTNO, TRNSAMOUNT, TRANSTYPE From RvGeneral Where TRANSNO = :r"
             " Order By TRANSREC");
    q.setParam("r", ref);
    q.open();
    QStringList got;
    for (; !q.eof(); q.next())
        got << q.fieldByName(u"ACCOUNTNO")->asString() + " "
                + QString::number(q.fieldByName(u"TRNSAMOUNT")->asFloat()) + " "
                + q.fieldByName(u"TRANSTYPE")->asString();
    EXPECT_EQ(got, (QStringList {"1210 300.5 DR", "4000 -100 CR", "4010 -200.5 CR"}));
    EXPECT_NEAR(ledgerSum(), 0, 0.005);
}

// A used number is refused before any row is made; the number checked is the one posted,
// however the field was left.
TEST_F(EdCashbookTest, APaymentTakesTheNumberCheckedAndAUsedOneIsRefused)
{
    launch("PMT");
    EXPECT_FALSE(w->txtTransNo->isHidden());
    w->txtTransNoKeyPress();
    EXPECT_EQ(dialogs->messages(), QStringList {"Entry Cannot be left blank."});
    EXPECT_FALSE(editing());

    for (const char *number : {"CHQ1", "CHQ2"}) {
        gPaymentNo = "STALE";
        w->txtTransNo->setText(number);
        if (QString(number) == "CHQ1")
            w->txtTransNoKeyPress();
        else
            w->txtTransNoExit();
        ASSERT_TRUE(editing());
        fill(today, "Supplier", "B02", {{"5000", 40}});
        w->bbSaveClick();
        ASSERT_FALSE(editing());
        EXPECT_EQ(dmRivex->taCashbook.fieldByName(u"TRANSNO")->asString(), number);
    }
    dialogs->clear();
    w->txtTransNo->setText("CHQ1");
    w->txtTransNoKeyPress();
    EXPECT_EQ(dialogs->messages(), QStringList {"Entry already posted."});
    EXPECT_FALSE(editing());
    EXPECT_EQ(rows("PMT"), 2);
    EXPECT_NEAR(ledgerSum(), 0, 0.005);
}

TEST_F(EdCashbookTest, TabChecksTheCodeAndTheAmountOfTheLine)
{
    launch("RCT");
    dmRivex->taGrlLine.append();
    entry::selectColumn(*w->Gitems, TfmEdCashbook::colCode);
    // An empty code opens the search; the account picked fills it.
    answerAccount("4010");
    w->GitemsKeyDown(TfmEdCashbook::colCode);
    EXPECT_EQ(dialogs->messages(), QStringList {"You must enter a valid Account number !!!"});
    EXPECT_EQ(dmRivex->taGrlLine.fieldByName(u"ACCOUNTNO")->asString(), "4010");
    EXPECT_EQ(entry::selectedColumn(*w->Gitems), TfmEdCashbook::colAmount);

    struct Case
    {
        int column;
        double amount;
        const char *message;
        int next;
    };
    const Case cases[] = {
        {TfmEdCashbook::colAmount, 0, "You must enter a valid Amount !!!",
            TfmEdCashbook::colAmount},
        {TfmEdCashbook::colAmount, -3, "You must enter a valid Amount !!!",
            TfmEdCashbook::colAmount},
        {TfmEdCashbook::colAmount, 25, nullptr, TfmEdCashbook::colComments},
        {TfmEdCashbook::colComments, 25, nullptr, TfmEdCashbook::colCode},
        {TfmEdCashbook::colCode, 25, nullptr, TfmEdCashbook::colAmount},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.amount);
        dialogs->clear();
        dmRivex->taGrlLine.fieldByName(u"TRANSAMOUNT")->setValue(c.amount);
        entry::selectColumn(*w->Gitems, c.column);
        w->GitemsKeyDown(c.column);
        EXPECT_EQ(dialogs->messages(), c.message ? QStringList {c.message} : QStringList {});
        EXPECT_EQ(entry::selectedColumn(*w->Gitems), c.next);
    }
    dmRivex->taGrlLine.post();
    w->GitemsKeyDown(TfmEdCashbook::colComments);
    EXPECT_EQ(w->txtControl->text(), "25.00");
    dialogs->answerYes(); // "Cancel Transaction being inserted and delete all line items?"
    w->bbCancelClick();
    EXPECT_EQ(value("Select Count(*) From RvGrlItems").toInt(), 0);
}

TEST_F(EdCashbookTest, TheNumberSearchFindsARowOfItsOwnType)
{
    launch("RCT");
    fill(today, "Tenant", "B01", {{"4000", 5}});
    w->bbSaveClick();
    const QString number = dmRivex->taCashbook.fieldByName(u"TRANSNO")->asString();
    dialogs->answerText("77");
    w->DBText1DblClick();
    EXPECT_EQ(dialogs->messages(), QStringList {"RCT 77 Not found on file !!!"});
    dialogs->clear();
    dialogs->answerText(number);
    w->DBText1DblClick();
    EXPECT_TRUE(dialogs->messages().isEmpty());
    EXPECT_EQ(dmRivex->taCashbook.fieldByName(u"TRANSNO")->asString(), number);
    EXPECT_EQ(w->txtControl->text(), "5.00");
}

TEST_F(EdCashbookTest, ThePrintQuestionAnsweredNoPrintsNothing)
{
    launch("JRN");
    dialogs->answerNo();
    w->sbPrintClick();
    EXPECT_EQ(dialogs->shown().back().text, "Print Image of this form window?");
    const auto report = entry::FormImageReport(w->grab().toImage());
    EXPECT_EQ(report->band(report::BandType::Detail).items().size(), 1u);
    w->bbCancelClick();
}

} // namespace
