#pragma once

#include "platform/db/DataSource.h"

#include <QString>
#include <functional>

namespace db {
class DataSet;
class Field;
} // namespace db

namespace ui {

// Ties a control to one field of a data source's current record. The field is looked up by
// name on each use, because a data set that declares no fields makes new ones at every open.
class FieldLink
{
public:
    FieldLink() = default;
    ~FieldLink();
    FieldLink(const FieldLink &) = delete;
    FieldLink &operator=(const FieldLink &) = delete;

    void setDataSource(db::DataSource *source);
    db::DataSource *dataSource() const { return m_source; }
    void setFieldName(const QString &name);
    QString fieldName() const { return m_fieldName; }

    db::DataSet *dataSet() const; // nullptr without a source
    db::Field *field() const; // nullptr unless the data set is open and has the field
    bool editing() const; // the data set is in edit or insert
    bool canModify() const; // a stored field of an open, writable data set
    // Puts the data set in edit (or insert when empty); false, with the error shown, when it
    // cannot.
    bool edit();

    std::function<void()> onDataChange; // another record, this field assigned, open or close
    std::function<void()> onStateChange; // browse, edit or insert

private:
    void event(db::DataSource::Event event, db::Field *field);
    db::DataSource *m_source = nullptr;
    int m_listener = 0;
    QString m_fieldName;
};

// A control that may hold typed text not yet written to its field.
class DataControl
{
public:
    virtual ~DataControl() = default;
    // Writes what was typed; false when the field refused it (the message is shown).
    virtual bool updateRecord() = 0;
};

// Writes what the focused data-aware control holds, as a post does before it runs; false when
// the value was refused.
bool updateFocusedControl();

// Whether a data set accepts changes (a query's result does not).
bool canModify(const db::DataSet *dataSet);

// Runs an action as an event handler would: errors are shown (a SilentAbort quietly); false
// when it failed.
bool runAction(const std::function<void()> &action);

} // namespace ui
