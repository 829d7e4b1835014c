#pragma once

#include "platform/db/DataSet.h"

#include <QString>

namespace db {

// A field named once and found in a data set by that name once per set of the data set's
// fields, for code that reads the same fields on every row; found again when the data set
// was opened on other columns or is another one.
class FieldRef
{
public:
    explicit FieldRef(QString name)
        : m_name(std::move(name))
    { }

    // Throws as DataSet::fieldByName when the data set has no such field.
    Field *in(const DataSet &dataSet) const
    {
        if (!m_field || m_in != &dataSet || m_stamp != dataSet.fieldsStamp()) {
            m_field = dataSet.fieldByName(m_name);
            m_in = &dataSet;
            m_stamp = dataSet.fieldsStamp();
        }
        return m_field;
    }

private:
    QString m_name;
    mutable Field *m_field = nullptr;
    mutable const DataSet *m_in = nullptr;
    mutable quint64 m_stamp = 0;
};

} // namespace db
