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

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Where a control stands in its window.
QRect placeOf(const QWidget *control, const QWidget *window)
{
    return QRect(control->mapTo(window, QPoint(0, 0)), control->size());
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

class EntryWindowTest : public test::BackOfficeFixture
{
};

// In every entry window Tab reads the window as it stands: from each control to one on the same
// line or below it, or up only into a column to its right; only the step from the last control
// round to the first goes back up-left.
TEST_F(EntryWindowTest, TabReadsEachWindowTopToBottomAndLeftToRight)
{
    gUserLevel = 9;
    const std::vector<std::pair<const char *, std::function<QDialog *()>>> windows = {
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
    for (const auto &[name, make] : windows) {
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

} // namespace
