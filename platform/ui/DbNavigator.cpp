/*
 * Builds a row of tool buttons, one per Button value, and keeps their enabled state in step with a
 * data source through a listener that calls updateButtons() on every event. A click goes through
 * click(). Except for Cancel, it first writes the focused control's pending text, then performs
 * the data set operation inside runAction, so errors are shown and reported as false. The
 * beforeAction and onClick hooks wrap each action, and the buttons are refreshed after every
 * click, whether it succeeded or not.
 */
#include "platform/ui/DbNavigator.h"

#include "platform/db/DataSet.h"
#include "platform/db/Error.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbLink.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace ui {

namespace {
struct ButtonInfo
{
    const char *name;
    const char *text;
    const char *hint;
};
// The entries follow the order of the Button enum, because the constructor turns each index into a
// Button. The text is read as UTF-8 so the symbols survive, while names and hints are read as
// Latin-1.
constexpr ButtonInfo kButtons[] = {
    {"nbFirst", "|<", "First record"},
    {"nbPrior", "<", "Prior record"},
    {"nbNext", ">", "Next record"},
    {"nbLast", ">|", "Last record"},
    {"nbInsert", "+", "Insert record"},
    {"nbDelete", "-", "Delete record"},
    {"nbEdit", "^", "Edit record"},
    {"nbPost", "\u2713", "Post edit"},
    {"nbCancel", "\u2715", "Cancel edit"},
    {"nbRefresh", "\u21bb", "Refresh data"},
};
} // namespace

DbNavigator::DbNavigator(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < buttonCount; ++i) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(kButtons[i].name));
        b->setText(QString::fromUtf8(kButtons[i].text));
        b->setToolTip(QString::fromLatin1(kButtons[i].hint));
        b->setFocusPolicy(Qt::NoFocus); // the edited control keeps the focus
        connect(b, &QToolButton::clicked, this, [this, i] { click(Button(i)); });
        layout->addWidget(b);
        m_buttons[size_t(i)] = b;
    }
    updateButtons();
}

DbNavigator::~DbNavigator()
{
    if (m_source)
        m_source->removeListener(m_listener);
}

void DbNavigator::setDataSource(db::DataSource *source)
{
    if (m_source == source)
        return;
    if (m_source)
        m_source->removeListener(m_listener);
    m_source = source;
    m_listener = 0;
    if (m_source)
        m_listener = m_source->addListener([this](db::DataSource::Event e, db::Field *) {
            if (e == db::DataSource::Event::Destroyed) {
                m_source = nullptr;
                m_listener = 0;
            }
            updateButtons();
        });
    updateButtons();
}

void DbNavigator::setVisibleButtons(const QList<Button> &buttons)
{
    for (int i = 0; i < buttonCount; ++i)
        m_buttons[size_t(i)]->setVisible(buttons.contains(Button(i)));
}

void DbNavigator::updateButtons()
{
    db::DataSet *ds = m_source ? m_source->dataSet() : nullptr;
    const bool active = ds && ds->active();
    const bool editing = active
        && (ds->state() == db::DataSetState::Edit || ds->state() == db::DataSetState::Insert);
    const bool writable = canModify(ds);
    // There is one entry per Button, in enum order. First and Prior are off at the beginning, and
    // Next and Last are off at the end. Delete also needs a record. Post and Cancel apply only
    // while editing, when Edit and Refresh are off.
    const bool enabled[buttonCount] = {
        active && !ds->bof(),
        active && !ds->bof(),
        active && !ds->eof(),
        active && !ds->eof(),
        writable,
        writable && !ds->isEmpty(),
        writable && !editing,
        writable && editing,
        writable && editing,
        active && !editing,
    };
    for (int i = 0; i < buttonCount; ++i)
        m_buttons[size_t(i)]->setEnabled(enabled[i]);
}

bool DbNavigator::click(Button b)
{
    db::DataSet *ds = m_source ? m_source->dataSet() : nullptr;
    if (!ds)
        return false;
    // A cancel drops what was typed; every other action keeps it, as a post would.
    if (b != Cancel && !updateFocusedControl())
        return false;
    const bool done = runAction([&] {
        // The hook runs inside runAction, so a SilentAbort it throws ends the action quietly;
        // click then returns false and onClick is not called.
        if (beforeAction)
            beforeAction(b);
        switch (b) {
        case First:
            ds->first();
            break;
        case Prior:
            ds->prior();
            break;
        case Next:
            ds->next();
            break;
        case Last:
            ds->last();
            break;
        case Insert:
            ds->insert();
            break;
        case Delete:
            if (confirmDelete
                && !dialogs().confirmDestructive(
                    QStringLiteral("Delete record?"), QStringLiteral("Confirm")))
                throw SilentAbort();
            ds->remove();
            break;
        case Edit:
            ds->edit();
            break;
        case Post:
            ds->post();
            break;
        case Cancel:
            ds->cancel();
            break;
        case Refresh:
            ds->refresh();
            break;
        }
    });
    if (done && onClick)
        onClick(b);
    updateButtons();
    return done;
}

} // namespace ui
