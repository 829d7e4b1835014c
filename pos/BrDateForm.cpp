/*
 * Implements the date picker dialog, whose own title label and month buttons replace the
 * calendar's hidden navigation bar. Every change of date ends in Calendar1Change, which moves the
 * shown month to the selected date and rewrites the title, so selection, page and title stay
 * together. SetDate is the one entry used by the month buttons and by FormActivate, which resets
 * to today at construction, before PickInto shows the window, and again in each show event.
 */
#include "pos/BrDateForm.h"

#include "platform/ui/Application.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

TBrDateForm *BrDateForm = nullptr;

TBrDateForm::TBrDateForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("BrDateForm"));
    setWindowTitle(QStringLiteral("Select a Date"));

    TitleLabel = new QLabel(this);
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    TitleLabel->setAlignment(Qt::AlignCenter);
    QFont bold = TitleLabel->font();
    bold.setBold(true);
    TitleLabel->setFont(bold);

    PrevMonthBtn = new QPushButton(QStringLiteral("<"), this);
    PrevMonthBtn->setObjectName(QStringLiteral("PrevMonthBtn"));
    NextMonthBtn = new QPushButton(QStringLiteral(">"), this);
    NextMonthBtn->setObjectName(QStringLiteral("NextMonthBtn"));
    for (QPushButton *b : {PrevMonthBtn, NextMonthBtn}) {
        // Without autoDefault, Enter presses OK rather than the focused month button.
        b->setAutoDefault(false);
        b->setFixedWidth(32);
    }

    // The window's own title and buttons stand in for the calendar's navigation bar.
    Calendar1 = new QCalendarWidget(this);
    Calendar1->setObjectName(QStringLiteral("Calendar1"));
    Calendar1->setFirstDayOfWeek(Qt::Sunday);
    Calendar1->setNavigationBarVisible(false);
    Calendar1->setGridVisible(true);
    Calendar1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);

    OkBtn = new QPushButton(QStringLiteral("&OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);

    auto *title = new QHBoxLayout;
    title->addWidget(PrevMonthBtn);
    title->addWidget(TitleLabel, 1);
    title->addWidget(NextMonthBtn);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto *root = new QVBoxLayout(this);
    root->addLayout(title);
    root->addWidget(Calendar1);
    root->addLayout(buttons);

    connect(PrevMonthBtn, &QPushButton::clicked, this, [this] { PrevMonthBtnClick(); });
    connect(NextMonthBtn, &QPushButton::clicked, this, [this] { NextMonthBtnClick(); });
    // A click in the grid changes the selection too, so the title always follows it.
    connect(Calendar1, &QCalendarWidget::selectionChanged, this, [this] { Calendar1Change(); });
    connect(OkBtn, &QPushButton::clicked, this, [this] { done(ui::mrOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(ui::mrCancel); });

    FormActivate();
}

TBrDateForm::~TBrDateForm() = default;

void TBrDateForm::SetDate(const QDate &date)
{
    // An invalid date leaves the selection as it was, but the title and page are still refreshed.
    if (date.isValid())
        Calendar1->setSelectedDate(date);
    Calendar1Change();
}

QDate TBrDateForm::GetDate() const
{
    return Calendar1->selectedDate();
}

bool TBrDateForm::PickInto(QLineEdit *edit)
{
    // The picker opens on today whatever the edit shows; the showing does that too, but the
    // caller's result must not depend on how the window is shown.
    FormActivate();
    // Escape, Cancel and any other result leave the edit untouched.
    if (ui::dialogs().showModal(*this) != ui::mrOk)
        return false;
    edit->setText(ui::Application::dateToStr(GetDate()));
    // Selected so the next typing replaces the date.
    edit->selectAll();
    return true;
}

void TBrDateForm::FormActivate()
{
    SetDate(QDate::currentDate());
}

void TBrDateForm::PrevMonthBtnClick()
{
    // addMonths clamps the day: the 31st of March steps back to the last day of February.
    SetDate(GetDate().addMonths(-1));
}

void TBrDateForm::NextMonthBtnClick()
{
    SetDate(GetDate().addMonths(1));
}

void TBrDateForm::Calendar1Change()
{
    const QDate date = GetDate();
    Calendar1->setCurrentPage(date.year(), date.month());
    // The C locale keeps month names in English whatever the system locale; a date in March shows
    // as "March, " and the four-digit year.
    TitleLabel->setText(QLocale::c().toString(date, QStringLiteral("MMMM, yyyy")));
}

void TBrDateForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Called after the base handling, so each reopening starts on today, not on the last date
    // picked.
    FormActivate();
}
