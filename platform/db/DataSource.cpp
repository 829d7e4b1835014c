#include "platform/db/DataSource.h"

#include "platform/db/DataSet.h"

#include <QScopeGuard>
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
        [](const auto &entry) { return !entry.second.isLink && !entry.second.removed; });
}

int DataSource::addListener(Listener listener, bool isLink)
{
    const int id = m_nextId++;
    m_listeners.emplace(id, Entry {std::move(listener), isLink});
    ++m_live;
    return id;
}

void DataSource::removeListener(int id)
{
    const auto it = m_listeners.find(id);
    if (it == m_listeners.end() || it->second.removed)
        return;
    --m_live;
    // A listener may remove itself, or another, while it is being called: it is kept until
    // the notification ends, and called no more.
    if (m_notifying > 0)
        it->second.removed = true;
    else
        m_listeners.erase(it);
}

void DataSource::notify(Event event, Field *field, bool controlsDisabled)
{
    if (m_listeners.empty())
        return;
    // Every field set of a record comes here: the listeners are called in place, in the order
    // they were added. One added meanwhile is not called this time; one removed is called no
    // more, and erased once no notification runs.
    const int last = m_nextId;
    ++m_notifying;
    const auto done = qScopeGuard([this] {
        if (--m_notifying > 0 || m_live == int(m_listeners.size()))
            return;
        std::erase_if(m_listeners, [](const auto &entry) { return entry.second.removed; });
    });
    for (auto it = m_listeners.begin(); it != m_listeners.end() && it->first < last; ++it) {
        const Entry &e = it->second;
        if (e.removed || (controlsDisabled && !e.isLink))
            continue;
        e.listener(event, field);
    }
}

} // namespace db
