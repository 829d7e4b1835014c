#include "backoffice/EdJournal.h"

#include "LedgerEntryFixture.h"
#include "backoffice/EntryWindow.h"
#include "platform/ui/DbCheckBox.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbLookupComboBox.h"
#include "support/GlobalWindows.h"
#include "support/LedgerCheck.h"
#include "support/WidgetDriving.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// No command opens the window: a caller sets the module, type and title and begins the entry.
class EdJournalTest : public test::LedgerEntryFixture
{
protected:
    void SetUp() override
    {
        test::LedgerEntryFixture::SetUp();
        fmEdJournal = new TfmEdJournal;
        w = fmEdJournal;
    }
    void TearDown() override
    {
        test::dropGlobal(fmEdJournal);
        test::LedgerEntryFixture::TearDown();
    }
    // The journal its caller hands the window: its type, its side as its module and its title.
    void hand(const QString &module, const QString &type, bool till = false)
    {
        PostingDocument journal;
        journal.transType = type;
        journal.module = module;
        journal.title = "Journal";
        journal.till = till;
        w->setDocument(journal);
    }
    void begin(const QString &module, const QString &type)
    {
        hand(module, type);
        dialogs->answerModal(ui::mrOk);
        w->BeginJournalEntry();
    }
    db::Table &header()
    {
        return w->document().module == "DR" ? dmRivex->taSales : dmRivex->taPurchases;
    }

    TfmEdJournal *w = nullptr;
};

// A journal without a customer the customer table knows is refused and stays in entry.
TEST_F(EdJournalTest, AMissingCustomerIsRefused)
{
    for (const auto &[module, type, code] : {std::tuple {"DR", "JRN", ""}, {"DR", "JRN", "C999"},
             {"CR", "JRV", ""}, {"CR", "JRV", "C001"}}) {
        SCOPED_TRACE(std::string(module) + " " + code);
        hand(module, type);
        // Typed while the window is up, as only then can it be.
        dialogs->answerModal(ui::mrOk, [this, module, code](QDialog &) {
            EXPECT_EQ(w->cbPrinted->dataField(), QString(module) == "DR" ? "PRINT_FLAG" : "");
            EXPECT_TRUE(w->bbSave->isEnabled());
            header().fieldByName(u"CUSTNO")->setValue(code);
            dialogs->clear();
            w->bbSaveClick();
            EXPECT_EQ(dialogs->messages(),
                QStringList {
                    "A required field has been left blank !!!!\rPlease check and rectify."});
            EXPECT_TRUE(entry::isEditing(&header()));
            w->bbCancelClick();
            EXPECT_FALSE(entry::isEditing(&header()));
        });
        w->BeginJournalEntry();
    }
}

TEST_F(EdJournalTest, TheCustomerIsPickedInTheSearchDialog)
{
    begin("DR", "JRN");
    dialogs->answerModal(
        ui::mrOk, [](QDialog &) { ASSERT_TRUE(dmRivex->taClients.locate("CUSTNO", {"C001"})); });
    w->DBEdit1DblClick();
    EXPECT_EQ(header().fieldByName(u"CUSTNO")->asString(), "C001");
    // Cancelled, the search changes nothing.
    header().fieldByName(u"CUSTNO")->setValue("");
    dialogs->answerModal(ui::mrCancel);
    w->DBEdit1DblClick();
    EXPECT_EQ(header().fieldByName(u"CUSTNO")->asString(), "");
    w->bbCancelClick();
}

TEST_F(EdJournalTest, AJournalNumberMustBeNewAndGiven)
{
    hand("CR", "JRV");
    // A journal posted before, as the file holds it.
    db::Query q(&dmRivex->dbRivex);
    q.setSql("Insert Into RvPurchases (TRANSTYPE, TRANSNO) Values ('JRV', 'J1')");
    q.execSql();
    dmRivex->taPurchases.refresh();
    w->txtInvoiceNo->setText("");
    w->txtInvoiceNoKeyPress();
    w->txtInvoiceNo->setText("J1");
    w->txtInvoiceNoKeyPress();
    EXPECT_EQ(dialogs->messages(),
        (QStringList {"Entry Cannot be left blank.", "Entry already posted."}));
    EXPECT_FALSE(entry::isEditing(&dmRivex->taPurchases));
    dialogs->answerModal(ui::mrOk);
    w->txtInvoiceNo->setText("J2");
    w->txtInvoiceNoExit();
    EXPECT_TRUE(entry::isEditing(&dmRivex->taPurchases));
    w->bbCancelClick();
}

TEST_F(EdJournalTest, LeavingACellChecksTheAccountAndTheAmount)
{
    hand("DR", "JRN");
    // Typed while the window is up, as only then can it be.
    dialogs->answerModal(ui::mrOk, [this](QDialog &) {
        dmRivex->taGrlItems.append();
        entry::selectColumn(*w->Gitems, TfmEdJournal::colCode);
        w->GitemsColExit(TfmEdJournal::colCode);
        EXPECT_EQ(dialogs->messages(), QStringList {"You must enter a valid Account number !!!"});
        EXPECT_EQ(entry::selectedColumn(*w->Gitems), TfmEdJournal::colCode);
        answerAccount("4000");
        w->PickItem();
        EXPECT_EQ(dmRivex->taGrlItems.fieldByName(u"PROD_CODE")->asString(), "4000");
        EXPECT_EQ(entry::selectedColumn(*w->Gitems), TfmEdJournal::colAmount);
        dialogs->clear();
        w->GitemsColExit(TfmEdJournal::colAmount);
        EXPECT_EQ(dialogs->messages(), QStringList {"You must enter a valid Amount !!!"});
        dmRivex->taGrlItems.fieldByName(u"UNIT_PRICE")->setValue(15.0);
        w->GitemsColExit(TfmEdJournal::colAmount);
        EXPECT_EQ(entry::selectedColumn(*w->Gitems), TfmEdJournal::colCode);
        w->bbCancelClick();
    });
    w->BeginJournalEntry();
}

// A journal entered as a user does once its caller opened it: the customer picked from the
// drop-down, the comment typed, a line started with Down, its account picked by the Code cell's
// ellipsis and its amount typed, Save clicked at once.
TEST_F(EdJournalTest, AJournalIsTypedAndSavedThroughItsControls)
{
    // A debtor journal books to the debtors and sales accounts.
    test::setChartedLedgerAccounts(*dmRivex, {{"DEBTORS", "1200"}, {"SALES", "4000"}});
    hand("DR", "JRN", true); // a debtor journal is entered the till way
    dialogs->answerModal(ui::mrOk, [this](QDialog &) {
        ASSERT_TRUE(activate(*w));
        test::chooseByClick(w->DBLookup, "Alpha Traders");
        EXPECT_EQ(w->DBEdit1->text(), "C001");
        test::click(w->DBEdit2);
        test::typeInto(w->DBEdit2, "year end");
        QTest::mouseClick(
            w->Gitems->viewport(), Qt::LeftButton, {}, {5, w->Gitems->viewport()->height() - 5});
        press(Qt::Key_Down);
        ASSERT_EQ(dmRivex->taGrlItems.state(), db::DataSetState::Insert);
        answerAccount("4000");
        clickEllipsis(*w->Gitems);
        ASSERT_EQ(entry::selectedColumn(*w->Gitems), TfmEdJournal::colAmount);
        test::typeCell(*w->Gitems, "150");
        test::click(w->bbSave); // the line still being typed is saved with the journal
    });
    w->BeginJournalEntry();
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('|').toStdString();
    db::Table &h = dmRivex->taSales;
    ASSERT_FALSE(entry::isEditing(&h));
    EXPECT_EQ(h.fieldByName(u"CUSTNO")->asString(), "C001");
    EXPECT_TRUE(h.fieldByName(u"COMMENTS")->asString().startsWith("YEAR END"));
    EXPECT_EQ(value("Select Count(*) From Rvitems Where PROD_CODE = '4000' And UNIT_PRICE = 150 "
                    "And LINENO = :p0",
                  {h.fieldByName(u"LINENO")->value()})
                  .toInt(),
        1);
    EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
}

} // namespace
