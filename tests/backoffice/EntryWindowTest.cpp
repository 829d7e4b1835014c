// What the entry windows share, seen across all of them: Tab reads each window as it stands.
#include "BackOfficeFixture.h"

#include "backoffice/EdAccount.h"
#include "backoffice/EdBank.h"
#include "backoffice/EdBulkAllocate.h"
#include "backoffice/EdCashbook.h"
#include "backoffice/EdCustomer.h"
#include "backoffice/EdGJournal.h"
#include "backoffice/EdInvoice2.h"
#include "backoffice/EdJournal.h"
#include "backoffice/EdOrders.h"
#include "backoffice/EdProduct.h"
#include "backoffice/EdPurchases.h"
#include "backoffice/EdReceipts.h"
#include "backoffice/EdStockTransfer.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Where a control stands in its window.
QRect placeOf(const QWidget *control, const QWidget *window)
{
    return QRect(control->mapTo(window, QPoint(0, 0)), control->size());
}

// The controls the keyboard reaches by pressing the key from `start`, `start` first, until it
// comes back to `start`; a control that keeps the keyboard on a press (a grid going from cell
// to cell) or a walk that never comes back ends the list with a null.
QList<QWidget *> walk(QWidget *start, bool backwards)
{
    start->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    QList<QWidget *> reached;
    for (QWidget *at = QApplication::focusWidget(); reached.size() < 80;) {
        reached << at;
        if (backwards)
            QTest::keyClick(at, Qt::Key_Backtab, Qt::ShiftModifier);
        else
            QTest::keyClick(at, Qt::Key_Tab);
        QWidget *next = QApplication::focusWidget();
        if (next == start)
            return reached;
        if (!next || next == at)
            break;
        at = next;
    }
    reached << nullptr;
    return reached;
}

// The controls Tab stops at, in the order Tab reaches them from the window's first.
QList<QWidget *> tabStops(QWidget &window)
{
    QList<QWidget *> stops;
    for (QWidget *w = window.nextInFocusChain(); w && w != &window; w = w->nextInFocusChain()) {
        const bool inGrid = qobject_cast<QAbstractItemView *>(
            w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr);
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&window) && !inGrid
            && !w->focusProxy())
            stops << w;
    }
    return stops;
}

QStringList names(const QList<QWidget *> &controls)
{
    QStringList out;
    for (const QWidget *w : controls)
        out << (w ? w->objectName() + ":" + w->metaObject()->className() : QString("(stuck)"));
    return out;
}

class EntryWindowTest : public test::BackOfficeFixture
{
protected:
    static std::vector<std::pair<const char *, std::function<QDialog *()>>> entryWindows()
    {
        return {
            {"cash book", [] { return new TfmEdCashbook; }},
            {"G/L journal", [] { return new TfmEdGJournal; }},
            {"receipts", [] { return new TfmEdReceipts; }},
            {"invoice", [] { return new TfmEdInvoice2; }},
            {"purchases", [] { return new TfmEdPurchases; }},
            {"orders", [] { return new TfmEdOrders; }},
            {"debtors journal", [] { return new TfmEdJournal; }},
            {"bulk allocation", [] { return new TfmEdBulkAllocate; }},
            {"stock transfer", [] { return new TfmEdStockTransfer; }},
            {"customer", [] { return new TfmEdCustomer; }},
            {"product", [] { return new TfmEdProduct; }},
            {"account", [] { return new TfmEdAccount; }},
            {"bank", [] { return new TfmEdBank; }},
        };
    }
};

// In every entry window Tab reads the window as it stands: from each control to one on the same
// line or below it, or up only into a column to its right; only the step from the last control
// round to the first goes back up-left.
TEST_F(EntryWindowTest, TabReadsEachWindowTopToBottomAndLeftToRight)
{
    gUserLevel = 9;
    for (const auto &[name, make] : entryWindows()) {
        SCOPED_TRACE(name);
        std::unique_ptr<QDialog> window(make());
        window->resize(1000, 700);
        window->show();
        QApplication::processEvents();
        const QList<QWidget *> stops = tabStops(*window);
        EXPECT_GE(stops.size(), 3);
        // Tab goes round: once only, from the last control back to the first, does it go up.
        QStringList backwards;
        for (qsizetype i = 0; i < stops.size(); ++i) {
            QWidget *from = stops[i], *to = stops[(i + 1) % stops.size()];
            const QRect a = placeOf(from, window.get()), b = placeOf(to, window.get());
            const bool downOrAlong = b.top() >= a.top() - 2;
            const bool intoAColumnRight = b.left() > a.right();
            if (!downOrAlong && !intoAColumnRight)
                backwards << from->objectName() + " -> " + to->objectName();
        }
        EXPECT_LE(backwards.size(), 1) << backwards.join(", ").toStdString();
        window->hide();
    }
}

// Pressed from the first open control of each entry window, Tab goes once round the window
// and back to it, never twice through a control and never held by one (a grid that is only
// read is one stop, left by the next Tab), and Shift+Tab goes the same way round backwards.
TEST_F(EntryWindowTest, TabAndShiftTabGoOnceRoundEachWindow)
{
    gUserLevel = 9;
    for (const auto &[name, make] : entryWindows()) {
        SCOPED_TRACE(name);
        std::unique_ptr<QDialog> window(make());
        window->resize(1000, 700);
        test::showActive(*window);
        QList<QWidget *> open = tabStops(*window);
        open.removeIf([](const QWidget *w) { return !w->isEnabled(); });
        ASSERT_FALSE(open.isEmpty());
        const QList<QWidget *> round = walk(open.front(), false);
        SCOPED_TRACE(names(round).join(" -> ").toStdString());
        EXPECT_FALSE(round.contains(nullptr));
        EXPECT_EQ(QSet<QWidget *>(round.begin(), round.end()).size(), round.size());
        // A field's own rule may send the keyboard elsewhere (a blank payment number goes to
        // Close); where none does, Shift+Tab retraces Tab.
        if (round == open) {
            QList<QWidget *> back = walk(open.front(), true);
            std::reverse(back.begin() + 1, back.end());
            EXPECT_EQ(names(back), names(round));
        }
        window->hide();
    }
}

// The entry windows save with Alt+S, as their Save buttons say, and no other control of the
// window takes that key.
TEST_F(EntryWindowTest, SaveIsAltSInEveryEntryWindow)
{
    const std::vector<std::pair<const char *, std::function<QDialog *()>>> windows = {
        {"cash book", [] { return new TfmEdCashbook; }},
        {"G/L journal", [] { return new TfmEdGJournal; }},
        {"invoice", [] { return new TfmEdInvoice2; }},
        {"purchases", [] { return new TfmEdPurchases; }},
        {"orders", [] { return new TfmEdOrders; }},
        {"debtors journal", [] { return new TfmEdJournal; }},
        {"bulk allocation", [] { return new TfmEdBulkAllocate; }},
        {"stock transfer", [] { return new TfmEdStockTransfer; }},
    };
    for (const auto &[name, make] : windows) {
        SCOPED_TRACE(name);
        std::unique_ptr<QDialog> window(make());
        auto *save = window->findChild<QAbstractButton *>("bbSave");
        ASSERT_TRUE(save);
        EXPECT_EQ(save->shortcut(), QKeySequence(Qt::ALT | Qt::Key_S));
        for (const QAbstractButton *other : window->findChildren<QAbstractButton *>())
            if (other != save)
                EXPECT_NE(other->shortcut(), QKeySequence(Qt::ALT | Qt::Key_S))
                    << other->objectName().toStdString();
    }
}

} // namespace
