#pragma once

#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QRect>
#include <QTableView>
#include <functional>
#include <map>

namespace ui {

struct DbGridColumn
{
    QString fieldName;
    QString title; // the field's display label, or its name, when empty
    int width = 0; // pixels; 0 sizes the column from the field
    bool readOnly = false; // never edited, even in an editable grid
    // How the cell shows its field; the field's formatted value when empty.
    std::function<QString(const db::Field &)> text {};
    // The current cell shows an ellipsis button; a click on it, or Ctrl+Enter, is the grid's
    // editButtonClicked.
    bool ellipsis = false;
};

// The rows of a data set as a table model, read through the data set's own cursor. A row is
// read by moving the cursor there from the nearest known place (a cached row, the first or the
// last record) and back, a block at a time, into a bounded cache; so a big table is never
// copied, and only the rows shown are read. The data set's current record is the current row;
// it is always read from the record buffer, so edits show as they are typed.
//
// Rows are read only while the data set browses with its controls enabled: moving a data set
// in edit would post it, and one walked with its controls disabled belongs to its walker.
class DbGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DbGridModel(QObject *parent = nullptr);
    ~DbGridModel() override;

    void setDataSource(db::DataSource *source);
    db::DataSource *dataSource() const { return m_source; }
    // The columns to show; none shows every visible field of the data set.
    void setColumns(const QList<DbGridColumn> &columns);
    const QList<DbGridColumn> &columns() const { return m_columns; } // as shown, with titles
    db::Field *columnField(int column) const;
    void setReadOnly(bool on) { m_readOnly = on; }
    bool isReadOnly() const { return m_readOnly; }

    int currentRow() const { return m_current; }
    // The next record inserted shows after the last row, as an appended one does.
    void showNextInsertAtEnd(bool on = true) { m_insertAtEnd = on; }
    // Whether the record being inserted was given a value since its defaults: one that was not
    // is dropped, not posted, when the grid leaves it.
    bool insertTouched() const { return m_insertRow >= 0 && m_insertTouched; }
    // Makes a row's record current; false when the data set refused to move (the error is
    // shown) and the current row stays.
    bool moveTo(int row);
    // Records the model read or stepped over, for tests and tuning.
    int recordsVisited() const { return m_visited; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(
        const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    void currentRowChanged(int row);

private:
    struct Row
    {
        db::Bookmark bookmark;
        QStringList texts;
    };
    class Walk;

    db::DataSet *dataSet() const;
    bool canWalk() const;
    void event(db::DataSource::Event event);
    void resetAll();
    void resetRows(int count);
    void stateChanged();
    void scrolled();
    void resync();
    void setCurrent(int row);
    int findCurrent();
    bool keepsPlace(int row);
    QStringList currentTexts() const;
    QString cellText(int column, const db::Field &field, bool editing) const;
    void fetch(int row) const;
    void remember(int row, Row r) const;
    int storeRow(int viewRow) const;
    int knownRow(qint64 id) const { return m_rowOf.value(id, -1); }
    void rowChanged(int row);

    db::DataSource *m_source = nullptr;
    int m_listener = 0;
    QList<DbGridColumn> m_userColumns, m_columns;
    int m_count = 0; // records in view
    int m_current = -1; // the current record's row
    qint64 m_currentId = 0;
    int m_insertRow = -1; // the row of a record being inserted
    bool m_insertAtEnd = false;
    bool m_insertTouched = false;
    bool m_stale = false; // posted, cancelled or deleted: the rows may have moved
    bool m_readOnly = true;
    mutable bool m_busy = false; // walking the data set
    bool m_changing = false; // adding, removing or resetting rows
    mutable int m_visited = 0;
    mutable std::map<int, Row> m_cache; // by row of the data set (the inserted row aside)
    mutable QHash<qint64, int> m_rowOf; // cached rows by record id
};

// A grid over a data source: a table view of a DbGridModel whose current row follows the data
// set's cursor, and whose clicks and keys move it. Read-only unless asked; an edited cell
// writes its field, and leaving the row posts it (the data set posts on any move). An editable
// grid adds rows as data grids do: Down on the last row (or in an empty grid) appends a
// record, unless the one being inserted is still untouched, as does a click below the last row,
// and Insert inserts one before the current row; Tab and Shift+Tab move along the row and stay in
// it. In a read-only grid Tab goes on to the window's next control.
class DbGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DbGrid(QWidget *parent = nullptr);

    void setDataSource(db::DataSource *source)
    {
        m_column = 0;
        m_model->setDataSource(source);
    }
    db::DataSource *dataSource() const { return m_model->dataSource(); }
    void setColumns(const QList<DbGridColumn> &columns)
    {
        m_column = 0;
        m_model->setColumns(columns);
    }
    void setReadOnly(bool on);
    bool isReadOnly() const { return m_model->isReadOnly(); }
    DbGridModel *gridModel() const { return m_model; }

    // Where the ellipsis button of a cell lies, in viewport coordinates; empty when the cell
    // shows none.
    QRect editButtonRect(const QModelIndex &index) const;
    // Writes what the open cell editor holds and closes it.
    void commitEditor();
    // Whether text typed into a cell can be written to its field: a number column takes only
    // a number (or nothing). Text it refuses is never written; the grid says so through
    // onRefusedText, or with the field's own error when that is unset.
    bool acceptsText(const QModelIndex &index, const QString &text);
    std::function<void(int column)> onRefusedText;
    // Whether the current cell is being moved by a click (not by a key).
    bool clicking() const { return m_clicking; }
    // Enter in an editable grid leaves the cell as Tab does, for windows whose lines are typed
    // with Enter; off, Enter only closes the cell's editor.
    void setEnterMovesOn(bool on) { m_enterMovesOn = on; }
    bool enterMovesOn() const { return m_enterMovesOn && !isReadOnly(); }
    // A new record after the last row, or before the current one; false when refused.
    bool appendRow();
    bool insertRow();

signals:
    // The ellipsis button of the current cell was clicked.
    void editButtonClicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool hasEllipsis(const QModelIndex &index) const;
    bool canAddRows() const;
    void followCursor(int row);
    void applyWidths();
    void fitShownRows();
    void widenWindow(int more);
    DbGridModel *m_model;
    QStringList m_widthsFor; // the columns the widths were set for
    bool m_following = false;
    bool m_clicking = false;
    int m_resets = 0; // how often the model has read its rows again
    bool m_enterMovesOn = false;
    int m_column = 0; // the current cell's column, kept when the rows are read again
};

} // namespace ui
