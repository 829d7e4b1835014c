/*
 * Builds the reports' shift-or-period selector into a caller's panel and leaves it hidden. The
 * "Select By" group drives rgByClick, which relabels and refills the edits. An event filter on
 * both edits turns focus loss into the exit handlers, which parse the dates into the report
 * period, and turns double clicks into the date picker.
 */
#include "pos/ReportSelector.h"

#include "data/Data.h"
#include "data/VarGlobal.h"
#include "platform/db/Error.h"
#include "platform/ui/Application.h"
#include "pos/BrDateForm.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

TReportSelector *ReportSelector = nullptr;

namespace {

// Parses the trimmed text in the application's short date format. Empty or unparsable text throws
// db::Error quoting the text as typed, so the error comes up when the edit is left.
QDate dateOf(const QLineEdit *edit)
{
    const QString typed = edit->text().trimmed();
    const QDate date = QDate::fromString(typed, ui::Application::shortDateFormat());
    if (!date.isValid())
        throw db::Error(QStringLiteral("'%1' is not a valid date").arg(edit->text()));
    return date;
}

} // namespace

TReportSelector::TReportSelector(QFrame *panel)
    : QObject(panel)
    , pnSelector(panel)
{
    pnSelector->hide();
    auto *layout = new QGridLayout(pnSelector);
    rgBy = new QGroupBox(QStringLiteral("Select By"), pnSelector);
    rgBy->setObjectName(QStringLiteral("rgBy"));
    auto *items = new QHBoxLayout(rgBy);
    rbShift = new QRadioButton(QStringLiteral("Shift"), rgBy);
    rbDate = new QRadioButton(QStringLiteral("Date"), rgBy);
    items->addWidget(rbShift);
    items->addWidget(rbDate);
    auto *group = new QButtonGroup(rgBy);
    group->addButton(rbShift, 0);
    group->addButton(rbDate, 1);
    rbShift->setChecked(true);
    Label21 = new QLabel(QStringLiteral("Shift"), pnSelector);
    Label21->setObjectName(QStringLiteral("Label21"));
    txtFromDate = new QLineEdit(pnSelector);
    txtFromDate->setObjectName(QStringLiteral("txtFromDate"));
    Label22 = new QLabel(QStringLiteral("To"), pnSelector);
    Label22->setObjectName(QStringLiteral("Label22"));
    txttoDate = new QLineEdit(pnSelector);
    txttoDate->setObjectName(QStringLiteral("txttoDate"));
    // Only date mode uses the second edit, and rgByClick shows it. Both edits stay empty until
    // rgByClick or ShowCurrentShift fills them.
    Label22->hide();
    txttoDate->hide();
    layout->addWidget(rgBy, 0, 0, 2, 1);
    layout->addWidget(Label21, 0, 1);
    layout->addWidget(txtFromDate, 0, 2);
    layout->addWidget(Label22, 1, 1);
    layout->addWidget(txttoDate, 1, 2);
    connect(
        group, &QButtonGroup::idClicked, this, [this] { ui::handled([this] { rgByClick(); }); });
    txtFromDate->installEventFilter(this);
    txttoDate->installEventFilter(this);
    ReportSelector = this;
}

TReportSelector::~TReportSelector()
{
    // Clears the global only while it still points here, so destroying an older selector leaves a
    // newer one registered.
    if (ReportSelector == this)
        ReportSelector = nullptr;
}

int TReportSelector::ItemIndex() const
{
    return rbDate->isChecked() ? 1 : 0;
}

void TReportSelector::SetItemIndex(int index)
{
    (index == 1 ? rbDate : rbShift)->setChecked(true);
    // Any index other than 1 selects Shift. setChecked does not emit idClicked, so the labels and
    // texts are refreshed by calling rgByClick directly.
    rgByClick();
}

bool TReportSelector::Shown() const
{
    return !pnSelector->isHidden();
}

void TReportSelector::rgByClick()
{
    const bool byDate = ItemIndex() == 1;
    if (byDate) {
        const QDate today = QDate::currentDate();
        // Date mode resets the period to the 730 days before today through today, as text only.
        // gReportFromDate and gReportToDate change only when an edit is left.
        txtFromDate->setText(ui::Application::dateToStr(today.addDays(-730)));
        txttoDate->setText(ui::Application::dateToStr(today));
        Label21->setText(QStringLiteral("From"));
    } else {
        Label21->setText(QStringLiteral("Shift"));
        txtFromDate->setText(QString::number(dmRivex->Station.shiftNo));
    }
    Label22->setVisible(byDate);
    txttoDate->setVisible(byDate);
}

void TReportSelector::txtFromDateDblClick()
{
    if (ItemIndex() == 1 && BrDateForm)
        BrDateForm->PickInto(txtFromDate);
}

void TReportSelector::txttoDateDblClick()
{
    if (ItemIndex() == 1 && BrDateForm)
        BrDateForm->PickInto(txttoDate);
}

void TReportSelector::txtFromDateExit()
{
    // In shift mode this edit holds a shift number rather than a date, so it is not parsed.
    if (ItemIndex() == 1)
        gReportFromDate = dateOf(txtFromDate);
}

void TReportSelector::txttoDateExit()
{
    gReportToDate = dateOf(txttoDate);
}

void TReportSelector::ShowCurrentShift()
{
    SetItemIndex(0);
    txtFromDate->setText(QString::number(dmRivex->Station.shiftNo));
}

bool TReportSelector::eventFilter(QObject *watched, QEvent *event)
{
    const bool from = watched == txtFromDate;
    if (event->type() == QEvent::FocusOut)
        ui::handled([&] { from ? txtFromDateExit() : txttoDateExit(); });
    else if (event->type() == QEvent::MouseButtonDblClick) {
        ui::handled([&] { from ? txtFromDateDblClick() : txttoDateDblClick(); });
        return true;
    }
    return QObject::eventFilter(watched, event);
}
