#pragma once

#include <functional>
#include <map>

namespace db {

class DataSet;
class Field;

// Links a data set to the controls and detail data sets that follow its current record.
class DataSource
{
public:
    enum class Event {
        ActiveChanged, // opened or closed
        Scrolled, // another record became current, or the records were re-read
        FieldChanged, // a field of the current record was assigned
        StateChanged, // browse, edit or insert
        Destroyed, // the data source goes; followers must forget it
    };
    using Listener = std::function<void(Event, Field *)>;

    explicit DataSource(DataSet *dataSet = nullptr);
    ~DataSource();
    DataSource(const DataSource &) = delete;
    DataSource &operator=(const DataSource &) = delete;

    DataSet *dataSet() const { return m_dataSet; }
    void setDataSet(DataSet *dataSet);

    // Controls are muted while the data set's controls are disabled; links never are.
    int addListener(Listener listener, bool isLink = false);
    void removeListener(int id);
    bool hasControls() const;
    bool hasListeners() const { return m_live > 0; }

private:
    friend class DataSet;
    void notify(Event event, Field *field, bool controlsDisabled);
    DataSet *m_dataSet = nullptr;
    struct Entry
    {
        Listener listener;
        bool isLink;
        bool removed = false; // while a notification runs: erased when it ends
    };
    std::map<int, Entry> m_listeners;
    int m_nextId = 1;
    int m_live = 0; // listeners not removed
    int m_notifying = 0; // notifications under way (a listener may cause another)
};

} // namespace db
