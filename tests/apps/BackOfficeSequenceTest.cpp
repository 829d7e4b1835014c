// A new shop's back office used as a manager uses it, all through the windows: every document
// window saves one real document, one after the other, in several orders. Whatever window was
// open before, each document moves the stock it should and no other, and every ledger reference
// balances after each step: no window leaves another a filter, a range or a table position that
// its document would depend on.
#include "NewShopFixture.h"

#include "backoffice/EdCashbook.h"
#include "backoffice/EdCodes.h"
#include "backoffice/EdDeposits.h"
#include "backoffice/EdGJournal.h"
#include "backoffice/EdInvoice2.h"
#include "backoffice/EdOrders.h"
#include "backoffice/EdProduct.h"
#include "backoffice/EdReceipts.h"
#include "backoffice/EdStockTransfer.h"
#include "platform/db/Query.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbLookupComboBox.h"
#include "pos/EdCalc.h"
#include "support/LedgerCheck.h"

#include <QApplication>
#include <QComboBox>

#include <cmath>
#include <functional>
#include <map>

namespace {

using test::OwnerPassword;

using test::Sold;

// On hand per warehouse and product: "0000:SOAP".
using Stock = std::map<QString, double>;

class BackOfficeSequenceTest : public test::NewShopFixture
{
protected:
    static double stored(const QString &sql)
    {
        db::Query q(&dmRivex->dbRivex);
        q.setSql(sql);
        q.open();
        return q.fields().front()->asFloat();
    }
    static Stock stock()
    {
        Stock out;
        db::Query q(&dmRivex->dbRivex);
        q.setSql("Select WHOUSE, PROD_CODE, ON_HAND From RvStocks");
        q.open();
        for (; !q.eof(); q.next())
            out[q.fields()[0]->asString().trimmed() + ':' + q.fields()[1]->asString().trimmed()]
                = q.fields()[2]->asFloat();
        return out;
    }
    static std::string text(const Stock &s)
    {
        std::string out;
        for (const auto &[key, onHand] : s)
            out += key.toStdString() + '=' + std::to_string(onHand) + ' ';
        return out;
    }

    // The first start, VAT code A at 16 %, soap and rice at a cost, and a second warehouse.
    void setUpShop()
    {
        openNewShop();
        addProducts({{"SOAP", "Bar Soap", "116", "40"}, {"RICE", "Rice", "58", "40"}});
        // "Back Store", warehouse 0001, added in Add/Edit Warehouse.
        dialogs->answerModal(ui::mrOk, [](QDialog &d) {
            auto &w = dynamic_cast<TfmEdCodes &>(d);
            test::showActive(w);
            test::click(w.bbAdd);
            typeOver(w.DBEdit1, "0001");
            typeOver(w.DBEdit2, "Back Store");
            test::click(w.bbSave);
            test::click(w.bbClose);
        });
        test::click(BackOffice->button("sbP7"));
        ASSERT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('|').toStdString();
    }

    // The answers to the two gates of the Manager's [Accounting] menu, before those of the
    // window opened from it.
    void accountingGates()
    {
        typePassword(OwnerPassword); // the manager's gate
        typePassword(OwnerPassword); // the accounting gate
    }
    // The Manager's [Accounting] menu, `button` clicked on it, then Exit.
    static void accounting(const char *button)
    {
        openMenu(BackOffice->sbManager);
        test::click(BackOffice->button("sbM8"));
        test::click(BackOffice->button(QLatin1String(button)));
        test::click(BackOffice->button("sbA12"));
    }

    // A stock document of the Stock menu ("sbP9" a transfer to the Back Store, "sbP5" an issue,
    // "sbP6" an advice behind the administrator's gate): each product's quantity and code, Save
    // with no employee named, no upload and no note printed, then Close.
    void stockDocument(const char *launcher, std::initializer_list<Sold> lines)
    {
        const bool transfer = QLatin1String(launcher) == QLatin1String("sbP9");
        if (QLatin1String(launcher) == QLatin1String("sbP6"))
            typePassword(OwnerPassword); // "Administrator Mode Entry"
        dialogs->answerModal(ui::mrOk, [this, lines, transfer](QDialog &) {
            TfmEdStockTransfer &w = *fmEdStockTransfer;
            test::showActive(w);
            if (transfer)
                test::chooseByClick(w.cbTo, "Back Store");
            for (const Sold &s : lines) {
                answerQuantity(QLatin1String(s.quantity));
                test::typeInto(w.txtItem, QLatin1String(s.code), Qt::Key_Return);
            }
            if (transfer) {
                dialogs->answerModal(ui::mrCancel); // no receiving employee named
                dialogs->answerNo(); // no upload
            }
            dialogs->answerModal(ui::mrNo); // no note printed
            test::click(w.bbSave);
            test::click(w.bbClose);
        });
        openMenu(BackOffice->sbStocks);
        test::click(BackOffice->button(QLatin1String(launcher)));
    }

    // A sales order of the Stock menu for the cash customer: each product's quantity and code,
    // Save, Close.
    void salesOrder(std::initializer_list<Sold> lines)
    {
        dialogs->answerModal(ui::mrOk, [this, lines](QDialog &) {
            TfmEdOrders &w = *fmEdOrders;
            test::showActive(w);
            test::click(w.bbAdd);
            for (const Sold &s : lines) {
                answerQuantity(QLatin1String(s.quantity));
                test::typeInto(w.txtItem, QLatin1String(s.code), Qt::Key_Return);
            }
            test::click(w.bbSave);
            test::click(w.bbClose);
        });
        openMenu(BackOffice->sbStocks);
        test::click(BackOffice->button("sbP8"));
    }

    // A debtor receipt of the cash customer, unallocated, typed in Receipt Entry.
    void receipt(const QString &amount)
    {
        dialogs->answerModal(ui::mrOk, [amount](QDialog &window) {
            test::showActive(window);
            auto &w = *fmEdReceipts;
            test::click(w.bbAdd);
            test::click(w.DBEdit2);
            test::typeInto(w.DBEdit2, "cash01", Qt::Key_Tab);
            test::typeInto(w.DBEdit8, amount, Qt::Key_Tab);
            test::click(w.bbSave);
            QTest::keyClick(&window, Qt::Key_Escape);
        });
        openMenu(BackOffice->sbDebtors);
        test::click(BackOffice->button("sbD4"));
    }

    // A G/L journal of two lines typed in G/L Journals, which stays open beside the menu: cash
    // in hand from the cash book. Saved, the window closed and the accounting menu left.
    void journal(const QString &amount)
    {
        accountingGates();
        openMenu(BackOffice->sbManager);
        test::click(BackOffice->button("sbM8"));
        test::click(BackOffice->button("sbA3"));
        TfmEdGJournal &w = *fmEdGJournal;
        test::showActive(w);
        for (const auto &[account, value] :
            {std::pair {QStringLiteral("1010"), amount}, {QStringLiteral("1000"), '-' + amount}}) {
            QWidget *focus = QApplication::focusWidget();
            if (focus != w.Gitems && !w.Gitems->isAncestorOf(focus))
                QTest::mouseClick(w.Gitems->viewport(), Qt::LeftButton, {},
                    {5, w.Gitems->viewport()->height() - 5});
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            test::typeCell(*w.Gitems, account);
            test::typeCell(*w.Gitems, "Float");
            test::typeCell(*w.Gitems, value);
        }
        test::click(w.bbSave);
        test::click(w.bbClose);
        test::click(BackOffice->button("sbA12"));
    }

    // Rent paid from the bank in Cashbook Payment, under the number given; the window closed.
    void payment(const QString &number, const QString &amount)
    {
        accountingGates();
        dialogs->answerModal(ui::mrOk, [this, number, amount](QDialog &) {
            typeRentPayment(number, amount);
            test::click(fmEdCashbook->bbClose);
        });
        accounting("sbA8");
    }

    // One step of a sequence: the document it saves, how it saves it and what it moves.
    struct Step
    {
        const char *name, *table, *type;
        std::function<void()> save;
        Stock moves;
    };
    std::vector<Step> steps()
    {
        return {
            {"delivery note", "RvLocal", "DNO",
                [this] {
                    accountingGates();
                    officeDocumentIn([] { accounting("sbA5"); }, {{"SOAP", "2"}}, true);
                },
                {}},
            {"transfer", "RvLocal", "TRN",
                [this] {
                    stockDocument("sbP9", {{"SOAP", "3"}, {"RICE", "1"}});
                },
                {{"0000:SOAP", -3}, {"0001:SOAP", 3}, {"0000:RICE", -1}, {"0001:RICE", 1}}},
            {"issue", "RvLocal", "ISS",
                [this] {
                    stockDocument("sbP5", {{"SOAP", "2"}});
                },
                {{"0000:SOAP", -2}}},
            {"advice", "RvLocal", "GRA",
                [this] {
                    stockDocument("sbP6", {{"SOAP", "10"}, {"RICE", "4"}});
                },
                {{"0000:SOAP", 10}, {"0000:RICE", 4}}},
            {"invoice", "RvSales", "INV",
                [this] {
                    officeDocumentIn(
                        [] {
                            openMenu(BackOffice->sbDebtors);
                            test::click(BackOffice->button("sbD8"));
                        },
                        {{"RICE", "1"}}, false);
                },
                {{"0000:RICE", -1}}},
            {"order", "RvLocal", "SOP",
                [this] {
                    salesOrder({{"SOAP", "1"}});
                },
                {}},
            {"receipt", "RvCashbook", "RCT", [this] { receipt("20"); }, {}},
            {"journal", "RvJournals", "JRN", [this] { journal("5"); }, {}},
            {"payment", "RvCashbook", "PMT",
                [this] { payment(QStringLiteral("CHQ%1").arg(++m_cheques), "30"); }, {}},
        };
    }
    // The steps in the order given by their names, each checked once saved.
    void run(const std::vector<const char *> &order, Stock &expected)
    {
        const std::vector<Step> all = steps();
        for (const char *name : order) {
            const auto step = std::find_if(all.cbegin(), all.cend(),
                [name](const Step &s) { return QLatin1String(s.name) == QLatin1String(name); });
            ASSERT_NE(step, all.cend()) << name;
            SCOPED_TRACE(name);
            const QString saved = QStringLiteral("Select Count(*) From %1 Where TRANSTYPE = '%2'")
                                      .arg(QLatin1String(step->table), QLatin1String(step->type));
            const double before = stored(saved);
            step->save();
            EXPECT_EQ(stored(saved), before + 1) << dialogs->messages().join('|').toStdString();
            for (const auto &[key, change] : step->moves)
                expected[key] += change;
            for (auto &[key, onHand] : expected)
                if (std::fabs(onHand) < 1e-9)
                    onHand = 0;
            Stock now = stock();
            std::erase_if(now, [](const auto &row) { return std::fabs(row.second) < 1e-9; });
            std::erase_if(expected, [](const auto &row) { return std::fabs(row.second) < 1e-9; });
            EXPECT_EQ(text(now), text(expected));
            EXPECT_LEDGER_BALANCED(dmRivex->dbRivex);
            EXPECT_TRUE(dialogs->faults().isEmpty())
                << dialogs->faults().join(" | ").toStdString();
        }
    }

    int m_cheques = 0;
};

// Right after a delivery note, a transfer, an issue and an advice each move their stock.
TEST_F(BackOfficeSequenceTest, StockDocumentsAfterADeliveryNoteMoveTheirStock)
{
    setUpShop();
    Stock expected;
    run({"delivery note", "transfer", "delivery note", "issue", "delivery note", "advice"},
        expected);
}

// Every document window saves one document, in four orders; after each the stock of every
// product in every warehouse is what the documents so far moved, and every reference balances.
TEST_F(BackOfficeSequenceTest, EveryWindowSavesItsDocumentWhateverCameBefore)
{
    setUpShop();
    Stock expected;
    run({"delivery note", "transfer", "issue", "advice", "invoice", "order", "receipt", "journal"},
        expected);
    run({"journal", "receipt", "order", "invoice", "advice", "issue", "transfer", "delivery note"},
        expected);
    run({"invoice", "delivery note", "advice", "order", "transfer", "receipt", "issue", "journal"},
        expected);
    run({"payment", "receipt", "payment", "transfer", "payment", "delivery note", "advice"},
        expected);
}

} // namespace
