#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <variant>

class QDialog;

namespace db {
class DataSource;
class Query;
} // namespace db

// A value a launcher puts on a back-office window: a text, a switch or a data source.
using LaunchValue = std::variant<QString, bool, db::DataSource *>;

// A back-office window as the Back Office page's launchers see it: they set its properties by
// the window's own control names ("Caption", "Label2.Caption", "ActiveSource",
// "txtInvoiceNo.Visible", "ActiveControl" ...), rebuild its queries and show it. Each window
// registers itself under its class name when it is built (RegisterBackOfficeWindow); until
// then the buttons that open it stay disabled.
class LaunchTarget
{
public:
    virtual ~LaunchTarget() = default;
    virtual void set(const QString &property, const LaunchValue &value)
    {
        (void)property;
        (void)value;
    }
    // The window's query of that name ("Query1"), or null when it has none.
    virtual db::Query *query(const QString &name)
    {
        (void)name;
        return nullptr;
    }
    // Shows the window modally and returns its modal result.
    virtual int show() = 0;
    // Whether the window still holds the table a launcher gave it; a window that forgets it
    // on closing is configured again before it is shown.
    virtual bool configured() const { return true; }
    // The window's own entry routine (RunCashbookEntry, RunJournalEntry); by default it is
    // shown.
    virtual void runEntry() { show(); }
    // Gives up a document left in entry, as closing the window does (with its question); false
    // when the user keeps it. Called as the program ends.
    virtual bool cancelEntry() { return true; }
};

// Registers the window of a class ("TfmEdCodes"); a null target takes it away again.
void RegisterBackOfficeWindow(const QString &className, LaunchTarget *target);
// Registers a window that its launcher only shows.
void RegisterBackOfficeWindow(const QString &className, std::function<void()> show);
LaunchTarget *BackOfficeWindow(const QString &className);

// The launch target of a window built as a dialog: "Caption" sets its title, every other
// property goes to the setter the window gave for it, and show runs it modally through the
// application's dialogs. A property the window does not know is a programming error.
class WindowTarget : public LaunchTarget
{
public:
    explicit WindowTarget(QDialog &window)
        : m_window(window)
    { }
    void on(const QString &property, std::function<void(const LaunchValue &)> setter)
    {
        m_setters.insert(property, std::move(setter));
    }
    void addQuery(const QString &name, db::Query *query) { m_queries.insert(name, query); }
    void set(const QString &property, const LaunchValue &value) override;
    db::Query *query(const QString &name) override { return m_queries.value(name); }
    int show() override;

    static QString text(const LaunchValue &value);
    static db::DataSource *source(const LaunchValue &value);

private:
    QDialog &m_window;
    QHash<QString, std::function<void(const LaunchValue &)>> m_setters;
    QHash<QString, db::Query *> m_queries;
};
