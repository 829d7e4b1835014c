/*
 * Links one control to one named field of a data source. It listens to the source and reports
 * through the onStateChange and onDataChange callbacks, resolving the field anew on each call.
 * Free helpers commit the focused control's edit, decide whether a data set may be modified, and
 * run data set actions that may throw.
 */
#include "platform/ui/DbLink.h"

#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"

#include <QWidget>

namespace ui {

FieldLink::~FieldLink()
{
    // Without this the source would keep calling a destroyed link.
    if (m_source)
        m_source->removeListener(m_listener);
}

void FieldLink::setDataSource(db::DataSource *source)
{
    if (m_source == source)
        return;
    if (m_source)
        m_source->removeListener(m_listener);
    m_source = source;
    m_listener = 0;
    if (m_source)
        m_listener = m_source->addListener([this](auto e, auto *f) { event(e, f); });
    // Both callbacks fire after a switch, even to null, so the control shows the new source at
    // once.
    if (onStateChange)
        onStateChange();
    if (onDataChange)
        onDataChange();
}

void FieldLink::setFieldName(const QString &name)
{
    m_fieldName = name;
    if (onDataChange)
        onDataChange();
}

void FieldLink::event(db::DataSource::Event event, db::Field *field)
{
    using E = db::DataSource::Event;
    // The dying source has already dropped its listeners, so forgetting it keeps the destructor
    // from removing one again.
    if (event == E::Destroyed) {
        m_source = nullptr;
        m_listener = 0;
    }
    // A change to another field is ignored; a null field, meaning the whole record, passes.
    if (event == E::FieldChanged && field && field != this->field())
        return;
    if ((event == E::StateChanged || event == E::ActiveChanged || event == E::Destroyed)
        && onStateChange)
        onStateChange();
    if (event != E::StateChanged && onDataChange)
        onDataChange();
}

db::DataSet *FieldLink::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

db::Field *FieldLink::field() const
{
    db::DataSet *ds = dataSet();
    return ds && ds->active() && !m_fieldName.isEmpty() ? ds->findField(m_fieldName) : nullptr;
}

bool FieldLink::editing() const
{
    db::DataSet *ds = dataSet();
    return ds
        && (ds->state() == db::DataSetState::Edit || ds->state() == db::DataSetState::Insert);
}

bool FieldLink::canModify() const
{
    const db::Field *f = field();
    return f && f->kind() == db::Field::Kind::Data && ui::canModify(f->dataSet());
}

bool FieldLink::edit()
{
    if (!canModify())
        return false;
    if (editing())
        return true;
    // The state is checked again because edit() may return without raising an error.
    return runAction([this] { dataSet()->edit(); }) && editing();
}

bool updateFocusedControl()
{
    // Only the nearest DataControl ancestor of the focus widget commits; with none, there is
    // nothing to refuse.
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto *control = dynamic_cast<DataControl *>(w))
            return control->updateRecord();
    return true;
}

bool canModify(const db::DataSet *dataSet)
{
    // A Query is never modifiable.
    return dataSet && dataSet->active() && !dynamic_cast<const db::Query *>(dataSet);
}

bool runAction(const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (...) {
        if (Application *app = Application::instance())
            app->handleException(std::current_exception());
        return false;
    }
}

} // namespace ui
