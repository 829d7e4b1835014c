#include "platform/db/DataSource.h"

#include "platform/db/DataSet.h"

#include <QVarLengthArray>
#include <algorithm>

namespace db {

DataSource::DataSource(DataSet *dataSet)
{
    setDataSet(dataSet);
}

DataSource::~DataSource()
{
    if (m_dataSet) {
        auto &v = m_dataSet->m_sources;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        m_dataSet = nullptr;
    }
    notify(Event::Destroyed, nullptr, false);
}

void DataSource::setDataSet(DataSet *dataSet)
{
    if (m_dataSet == dataSet)
        return;
    if (m_dataSet) {
        auto &v = m_dataSet->m_sources;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->m_sources.push_back(this);
    // Followers see the new data set as if it had just opened or closed.
    notify(Event::ActiveChanged, nullptr, false);
}

bool DataSource::hasControls() const
{
    return std::any_of(m_listeners.begin(), m_listeners.end(),
        [](const auto &entry) { return !entry.second.isLink; });
}

int DataSource::addListener(Listener listener, bool isLink)
{
    const int id = m_nextId++;
    m_listeners.emplace(id, Entry {std::move(listener), isLink});
    return id;
}

void DataSource::removeListener(int id)
{
    m_listeners.erase(id);
}

void DataSource::notify(Event event, Field *field, bool controlsDisabled)
{
    if (m_listeners.empty())
        return;
    // Every field set of a record comes here; a source with one follower calls it straight.
    // The listener is called through a copy: it may remove itself.
    if (m_listeners.size() == 1) {
        const Entry &only = m_listeners.begin()->second;
        if (controlsDisabled && !only.isLink)
            return;
        const Listener l = only.listener;
        l(event, field);
        return;
    }
    // Copy ids first: a listener may add or remove listeners. Most sources have a few.
    QVarLengthArray<int, 16> ids;
    for (const auto &[id, e] : m_listeners)
        ids.push_back(id);
    for (int id : ids) {
        auto it = m_listeners.find(id);
        if (it == m_listeners.end())
            continue;
        if (controlsDisabled && !it->second.isLink)
            continue;
        Listener l = it->second.listener;
        l(event, field);
    }
}

} // namespace db
