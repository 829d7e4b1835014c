#pragma once

#include "platform/db/DataSource.h"

#include <QWidget>
#include <array>
#include <functional>

class QToolButton;

namespace ui {

// A row of buttons that move and edit a data source's data set: first, prior, next, last,
// insert, delete, edit, post, cancel, refresh. Buttons are enabled as the data set's state
// and ends allow. Every action first writes what the focused control holds, as a post would;
// delete asks "Delete record?" unless confirmDelete is off. Errors are shown.
class DbNavigator : public QWidget
{
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };
    static constexpr int buttonCount = Refresh + 1;

    explicit DbNavigator(QWidget *parent = nullptr);
    ~DbNavigator() override;

    void setDataSource(db::DataSource *source);
    db::DataSource *dataSource() const { return m_source; }
    void setVisibleButtons(const QList<Button> &buttons);
    QToolButton *button(Button b) const { return m_buttons[size_t(b)]; }
    // Does what the button does, enabled or not; false when refused or failed.
    bool click(Button b);

    bool confirmDelete = true;
    // Runs before an action; a SilentAbort refuses it.
    std::function<void(Button)> beforeAction;
    // Runs after an action that succeeded.
    std::function<void(Button)> onClick;

private:
    void updateButtons();
    db::DataSource *m_source = nullptr;
    int m_listener = 0;
    std::array<QToolButton *, buttonCount> m_buttons {};
};

} // namespace ui
