#include "reports/StockReportCommands.h"

#include "data/Data.h"
#include "data/VarGlobal.h"
#include "platform/ui/Application.h"
#include "reports/ReportCommand.h"
#include "reports/RptCStockTake.h"
#include "reports/RptProductLbl.h"
#include "reports/RptProducts.h"
#include "reports/RptReorder.h"
#include "reports/RptSerialno.h"
#include "reports/RptSpecial.h"
#include "reports/RptStockHist.h"
#include "reports/RptStockStatus.h"
#include "reports/RptStockTake.h"
#include "reports/RptStockVar.h"

#include <QDate>
#include <QEvent>
#include <QFocusEvent>
#include <QWidget>

namespace {

// The window's query from its command lines (the warehouse line only away from till "Z"),
// then the protocol.
template<typename Window> void runLines(Window *window, ReportParams params = {})
{
    Q_ASSERT(window);
    SetReportQuery(*window, Window::QueryLines(), params);
    RunReportCommand(*window);
}

// A report that keeps the text and parameters it has.
void rerun(ReportWindow *window)
{
    Q_ASSERT(window);
    RunReportCommand(*window);
}

class FocusWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    // A question, a popup or another window taking the keyboard leaves the button the focus
    // of its own window: only a move within the window enters or leaves it. So the print
    // question does not clear the switch before the report is laid out, and the way back from
    // the popup does not undo its choice.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            const bool withinWindow
                = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
            if (withinWindow && event->type() == QEvent::FocusIn)
                sbPR4Enter();
            else if (withinWindow)
                sbPR4Exit();
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void sbPR1Click()
{
    runLines(fmStockStatus);
}

void sbPR2Click()
{
    rerun(fmReorderrpt);
}

void sbPR4Click()
{
    runLines(fmStockHist,
        {{QStringLiteral("mfromDate"), QDate(2001, 1, 1)},
            {QStringLiteral("mtoDate"), QDate::currentDate()}});
}

void sbPR5Click()
{
    runLines(fmProducts);
}

void sbPR6Click()
{
    runLines(fmStockSheets);
}

// The variances of the station's warehouse on every station. The update itself posts once,
// when the report is laid out with gStockTakeUpdate set (TfmStockVar).
void sbPR7Click()
{
    TfmStockVar &w = *fmStockVar;
    w.Query1.setParam(QStringLiteral("mwhouse"), dmRivex->Station.warehouse);
    AskStockTakeUpdate("MPASSWORD", w);
    RunReportCommand(w);
}

void sbPR9Click()
{
    rerun(fmProductLblRpt);
}

void sbPR10Click()
{
    runLines(fmSpecialRpt, {{QStringLiteral("mdate"), QDate::currentDate()}});
}

void sbPR11Click()
{
    runLines(fmCStockTake);
}

// Units in stock; only a level-9 user at till "Z" may ask for every status.
void sbPR13Click()
{
    TfmSerialnorpt &w = *fmSerialnorpt;
    const bool askable = dmRivex->Station.tillNo == QLatin1String("Z") && gUserLevel == 9;
    const bool available
        = !askable || ui::dialogs().confirm(QStringLiteral("Available Stocks Only ?"));
    if (available)
        SetReportQuery(
            w, TfmSerialnorpt::QueryLines(), {{QStringLiteral("mtype"), QStringLiteral("A")}});
    else
        SetReportQuery(w, TfmSerialnorpt::EveryStatusLines(), {});
    RunReportCommand(w);
}

void sbPR4Enter()
{
    gDetailedReport = true;
}

void sbPR4Exit()
{
    gDetailedReport = false;
}

void WatchStockMovementFocus(QWidget &button)
{
    button.installEventFilter(new FocusWatch(&button));
}
