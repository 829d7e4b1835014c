#include "platform/ui/DbGrid.h"

#include "platform/db/Field.h"
#include "platform/db/NoReconnect.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbFormat.h"
#include "platform/ui/DbLink.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <utility>

#include <algorithm>

namespace ui {

namespace {
constexpr int kBlock = 64; // rows read at a time
constexpr int kCacheRows = 16 * kBlock; // rows kept

// Marks the model's own changes of its rows while they last.
struct Changing
{
    explicit Changing(bool &flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~Changing() { m_flag = false; }
    bool &m_flag;
};

bool isPlainEnter(const QKeyEvent &event)
{
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)
        && (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Draws the ellipsis button of the grid's current cell and keeps its editor clear of it; an
// editor opens with its text selected, so what is typed replaces it.
class CellDelegate : public QStyledItemDelegate
{
public:
    explicit CellDelegate(DbGrid *grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid)
    { }
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        const QRect button = m_grid->editButtonRect(index);
        if (button.isEmpty())
            return;
        QStyleOptionButton b;
        b.rect = button;
        b.text = QStringLiteral("...");
        b.state = QStyle::State_Enabled | QStyle::State_Raised;
        m_grid->style()->drawControl(QStyle::CE_PushButton, &b, painter, m_grid);
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        QStyledItemDelegate::setEditorData(editor, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->selectAll();
    }
    // Text a number column cannot take is refused where it is typed: the cell keeps its
    // editor and the text, and nothing is written.
    void setModelData(
        QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        const auto *line = qobject_cast<QLineEdit *>(editor);
        if (line && !m_grid->acceptsText(index, line->text()))
            return;
        QStyledItemDelegate::setModelData(editor, model, index);
    }
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override
    {
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
        const QRect button = m_grid->editButtonRect(index);
        if (!button.isEmpty())
            editor->setGeometry(editor->geometry().adjusted(0, 0, -button.width(), 0));
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *line = qobject_cast<QLineEdit *>(object);
        if (line && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            const bool leaves = key == Qt::Key_Tab || key == Qt::Key_Backtab
                || key == Qt::Key_Return || key == Qt::Key_Enter;
            if (leaves && !m_grid->acceptsText(m_grid->currentIndex(), line->text())) {
                line->selectAll();
                return true;
            }
            if (isPlainEnter(*static_cast<QKeyEvent *>(event)) && m_grid->enterMovesOn()) {
                QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
                return QStyledItemDelegate::eventFilter(object, &tab);
            }
        }
        // A message or a menu over the window takes the keyboard for a while: the cell keeps
        // its editor, and the keyboard comes back to it.
        if (line && event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
                return false;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    DbGrid *m_grid;
};
} // namespace

// The model's own trip through the data set: controls stay quiet on the way, and the cursor
// ends where it started.
class DbGridModel::Walk
{
public:
    Walk(const DbGridModel &model, db::DataSet *ds)
        : m_model(model)
        , m_ds(ds)
        , m_home(ds->bookmark())
    {
        m_model.m_busy = true;
        m_ds->disableControls();
    }
    ~Walk()
    {
        try {
            if (m_home.isValid())
                m_ds->gotoBookmark(m_home);
        } catch (...) {
            // The record went while we walked; the data set re-syncs on its next move.
        }
        m_ds->enableControls(); // tells the controls; the model ignores it while busy
        m_model.m_busy = false;
    }
    Walk(const Walk &) = delete;
    Walk &operator=(const Walk &) = delete;

    void go(const db::Bookmark &b)
    {
        m_ds->gotoBookmark(b);
        ++m_model.m_visited;
    }
    // One step; false at either end.
    bool step(bool forward)
    {
        forward ? m_ds->next() : m_ds->prior();
        if (forward ? m_ds->eof() : m_ds->bof())
            return false;
        ++m_model.m_visited;
        return true;
    }
    qint64 id() const { return m_ds->bookmark().id; }
    const db::Bookmark &home() const { return m_home; }

private:
    const DbGridModel &m_model;
    db::DataSet *m_ds;
    db::Bookmark m_home;
};

DbGridModel::DbGridModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

DbGridModel::~DbGridModel()
{
    if (m_source)
        m_source->removeListener(m_listener);
}

void DbGridModel::setDataSource(db::DataSource *source)
{
    if (m_source == source)
        return;
    if (m_source)
        m_source->removeListener(m_listener);
    m_source = source;
    m_listener = 0;
    if (m_source)
        m_listener = m_source->addListener([this](auto e, auto *) { event(e); });
    resetAll();
}

void DbGridModel::setColumns(const QList<DbGridColumn> &columns)
{
    m_userColumns = columns;
    resetAll();
}

db::DataSet *DbGridModel::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

db::Field *DbGridModel::columnField(int column) const
{
    db::DataSet *ds = dataSet();
    if (!ds || !ds->active() || column < 0 || column >= m_columns.size())
        return nullptr;
    return ds->findField(m_columns[column].fieldName);
}

bool DbGridModel::canWalk() const
{
    db::DataSet *ds = dataSet();
    return ds && ds->active() && ds->state() == db::DataSetState::Browse && !ds->controlsDisabled()
        && !m_busy;
}

// ---- following the data set ---------------------------------------------------------------

void DbGridModel::event(db::DataSource::Event event)
{
    using E = db::DataSource::Event;
    if (m_busy)
        return;
    switch (event) {
    case E::Destroyed:
        m_source = nullptr;
        m_listener = 0;
        resetAll();
        break;
    case E::ActiveChanged:
        resetAll();
        break;
    case E::StateChanged:
        stateChanged();
        break;
    case E::Scrolled:
        scrolled();
        break;
    case E::FieldChanged:
        if (m_insertRow >= 0)
            m_insertTouched = true;
        rowChanged(m_current);
        break;
    }
}

void DbGridModel::resetAll()
{
    db::DataSet *ds = dataSet();
    const bool open = ds && ds->active();
    m_columns = m_userColumns;
    if (m_columns.isEmpty() && open)
        for (const db::Field *f : ds->fields())
            if (f->visible)
                m_columns << DbGridColumn {f->fieldName(), {}, 0};
    for (DbGridColumn &c : m_columns) {
        const db::Field *f = open ? ds->findField(c.fieldName) : nullptr;
        if (c.title.isEmpty())
            c.title = f && !f->displayLabel.isEmpty() ? f->displayLabel : c.fieldName;
    }
    m_stale = false;
    resetRows(open ? ds->recordCount() : 0);
    setCurrent(open ? findCurrent() : -1);
}

void DbGridModel::resetRows(int count)
{
    const Changing changing(m_changing);
    beginResetModel();
    m_cache.clear();
    m_rowOf.clear();
    m_insertRow = -1;
    m_current = -1;
    m_currentId = 0;
    m_count = count;
    endResetModel();
}

void DbGridModel::stateChanged()
{
    db::DataSet *ds = dataSet();
    if (!ds)
        return;
    if (ds->state() == db::DataSetState::Insert && m_insertRow < 0) {
        // The new record shows before the current one (an appended one after the last) until
        // it is posted.
        const int row = std::exchange(m_insertAtEnd, false) ? m_count : std::max(m_current, 0);
        m_insertTouched = false;
        const Changing changing(m_changing);
        beginInsertRows({}, row, row);
        m_insertRow = row;
        endInsertRows();
        setCurrent(row);
    } else if (ds->state() == db::DataSetState::Browse) {
        m_stale = true; // the Scrolled that follows re-syncs
    }
    rowChanged(m_current);
}

void DbGridModel::scrolled()
{
    db::DataSet *ds = dataSet();
    if (!ds || !ds->active())
        return;
    if (ds->state() != db::DataSetState::Browse) {
        rowChanged(m_current);
        return;
    }
    const qint64 id = ds->bookmark().id;
    // The same record again: re-read (refresh, or the end of someone's quiet walk).
    if (m_stale || m_insertRow >= 0 || id == m_currentId) {
        resync();
        return;
    }
    if (ds->bof() || ds->eof()) {
        // first() or last(): also how a new view (filter, range, master record) begins, so
        // the rows are kept only when the count and the record at that end still agree.
        const int count = ds->recordCount();
        const int row = ds->bof() ? 0 : count - 1;
        if (count != m_count || knownRow(id) != row)
            resetRows(count);
        setCurrent(ds->hasRecord() ? row : -1);
        return;
    }
    if (const int row = knownRow(id); row >= 0) {
        const QStringList texts = currentTexts();
        if (m_cache[row].texts != texts) {
            m_cache[row].texts = texts;
            rowChanged(row);
        }
        setCurrent(row);
        return;
    }
    const int count = ds->recordCount();
    if (count != m_count)
        resetRows(count);
    setCurrent(findCurrent());
}

void DbGridModel::resync()
{
    m_stale = false;
    if (m_insertRow >= 0) {
        const Changing changing(m_changing);
        beginRemoveRows({}, m_insertRow, m_insertRow);
        m_insertRow = -1;
        endRemoveRows();
    }
    db::DataSet *ds = dataSet();
    const int count = ds->recordCount();
    const db::Bookmark here = ds->bookmark();
    const int row = count == m_count && here.isValid() ? knownRow(here.id) : -1;
    if (row >= 0 && keepsPlace(row)) {
        // The records kept their places: keep the rows, read their texts again.
        m_cache.clear();
        m_rowOf.clear();
        remember(row, Row {here, currentTexts()});
        if (m_count > 0)
            emit dataChanged(index(0, 0), index(m_count - 1, std::max(columnCount() - 1, 0)));
        setCurrent(row);
        return;
    }
    resetRows(count);
    setCurrent(findCurrent());
}

// Whether the current record still lies between the records cached around its row.
bool DbGridModel::keepsPlace(int row)
{
    const auto before = m_cache.find(row - 1), after = m_cache.find(row + 1);
    if ((row > 0 && before == m_cache.end()) || (row < m_count - 1 && after == m_cache.end()))
        return false;
    if (!canWalk())
        return false;
    try {
        Walk walk(*this, dataSet());
        const bool hasBefore = walk.step(false);
        if (hasBefore != (row > 0) || (hasBefore && walk.id() != before->second.bookmark.id))
            return false;
        walk.go(walk.home());
        const bool hasAfter = walk.step(true);
        return hasAfter == (row < m_count - 1)
            && (!hasAfter || walk.id() == after->second.bookmark.id);
    } catch (...) {
        return false;
    }
}

// The row of the current record: steps out from it in both directions, further each round,
// until a cached row or an end of the data set tells where it stands.
int DbGridModel::findCurrent()
{
    db::DataSet *ds = dataSet();
    if (!ds || !ds->active() || !ds->hasRecord() || m_count == 0)
        return -1;
    const qint64 id = ds->bookmark().id;
    if (const int row = knownRow(id); row >= 0)
        return row;
    if (!canWalk())
        return std::clamp(m_current, 0, m_count - 1);
    try {
        Walk walk(*this, ds);
        db::Bookmark back = walk.home(), ahead = walk.home();
        int backSteps = 0, aheadSteps = 0;
        for (int span = 8;; span *= 2) {
            walk.go(back);
            for (int i = 0; i < span; ++i) {
                if (!walk.step(false))
                    return std::min(backSteps, m_count - 1);
                ++backSteps;
                if (const int known = knownRow(walk.id()); known >= 0)
                    return std::min(known + backSteps, m_count - 1);
            }
            back = ds->bookmark();
            walk.go(ahead);
            for (int i = 0; i < span; ++i) {
                if (!walk.step(true))
                    return std::max(m_count - 1 - aheadSteps, 0);
                ++aheadSteps;
                if (const int known = knownRow(walk.id()); known >= 0)
                    return std::max(known - aheadSteps, 0);
            }
            ahead = ds->bookmark();
        }
    } catch (...) {
        return 0;
    }
}

void DbGridModel::setCurrent(int row)
{
    db::DataSet *ds = dataSet();
    m_current = row;
    m_currentId = ds && ds->active() && row >= 0 ? ds->bookmark().id : 0;
    if (row >= 0 && row != m_insertRow && m_currentId != 0)
        remember(storeRow(row), Row {ds->bookmark(), currentTexts()});
    emit currentRowChanged(row);
}

void DbGridModel::rowChanged(int row)
{
    if (row >= 0 && row < rowCount() && columnCount() > 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// ---- reading rows -------------------------------------------------------------------------

QStringList DbGridModel::currentTexts() const
{
    QStringList texts;
    for (int c = 0; c < m_columns.size(); ++c) {
        const db::Field *f = columnField(c);
        texts << (f ? cellText(c, *f, false) : QString());
    }
    return texts;
}

QString DbGridModel::cellText(int column, const db::Field &field, bool editing) const
{
    const DbGridColumn &c = m_columns[column];
    if (c.text)
        return c.text(field);
    return editing ? field.asString() : formatValue(field);
}

int DbGridModel::storeRow(int viewRow) const
{
    if (m_insertRow < 0 || viewRow < m_insertRow)
        return viewRow;
    return viewRow == m_insertRow ? -1 : viewRow - 1;
}

void DbGridModel::remember(int row, Row r) const
{
    if (auto old = m_cache.find(row); old != m_cache.end())
        m_rowOf.remove(old->second.bookmark.id);
    m_rowOf.insert(r.bookmark.id, row);
    m_cache[row] = std::move(r);
}

// Reads the block of rows holding a row, from the nearest known place, then drops the cached
// rows furthest from it.
void DbGridModel::fetch(int row) const
{
    db::DataSet *ds = dataSet();
    const int start = row - row % kBlock;
    const int end = std::min(start + kBlock, m_count);
    enum { First, Last, Cached } from = First;
    int fromRow = 0;
    if (m_count - 1 - start < start) {
        from = Last;
        fromRow = m_count - 1;
    }
    db::Bookmark anchor;
    auto consider = [&](std::map<int, Row>::const_iterator it) {
        if (it != m_cache.end() && std::abs(it->first - start) < std::abs(fromRow - start)) {
            from = Cached;
            fromRow = it->first;
            anchor = it->second.bookmark;
        }
    };
    auto it = m_cache.lower_bound(start);
    consider(it);
    if (it != m_cache.begin())
        consider(std::prev(it));
    try {
        Walk walk(*this, ds);
        if (from == Cached) {
            walk.go(anchor);
        } else {
            from == First ? ds->first() : ds->last();
            ++m_visited;
        }
        for (int r = fromRow; r != start;)
            if (!walk.step(r < start))
                return; // fewer records than counted: the next re-sync tells
            else
                r += r < start ? 1 : -1;
        for (int r = start; r < end; ++r) {
            if (r > start && !walk.step(true))
                break;
            remember(r, Row {ds->bookmark(), currentTexts()});
        }
    } catch (...) {
        return; // a record went meanwhile; the rows show empty until the next re-sync
    }
    while (int(m_cache.size()) > kCacheRows) {
        const auto first = m_cache.begin();
        const auto last = std::prev(m_cache.end());
        const auto drop = row - first->first > last->first - row ? first : last;
        m_rowOf.remove(drop->second.bookmark.id);
        m_cache.erase(drop);
    }
}

bool DbGridModel::moveTo(int row)
{
    db::DataSet *ds = dataSet();
    if (!ds || !ds->active() || row < 0 || row >= rowCount())
        return false;
    if (row == m_current || m_changing)
        return true; // the view's current row moving with the rows is no move of the cursor
    // The rows may move when a pending edit posts: aim by bookmark when the row was read.
    const auto cached = m_cache.find(storeRow(row));
    const db::Bookmark mark = cached != m_cache.end() ? cached->second.bookmark : db::Bookmark {};
    const int insertRow = m_insertRow;
    const bool moved = runAction([&] {
        if (insertRow >= 0 && !m_insertTouched) {
            // A new record left as it came is dropped; the rows after it move up.
            ds->cancel();
            if (row > insertRow)
                --row;
        } else {
            ds->checkBrowseMode(); // a post shows in the rows before the move
        }
        // One notice at the end instead of one per step.
        ds->disableControls();
        try {
            // From the nearest of the cached row, the current row, the first and the last.
            const int toLast = m_count - 1 - row;
            const int fromCurrent = m_current >= 0 ? std::abs(row - m_current) : m_count;
            if (mark.isValid()) {
                ds->gotoBookmark(mark);
            } else if (row <= fromCurrent && row <= toLast) {
                ds->first();
                ds->moveBy(row);
            } else if (toLast < fromCurrent) {
                ds->last();
                ds->moveBy(-toLast);
            } else {
                ds->moveBy(row - m_current);
            }
        } catch (...) {
            ds->enableControls();
            throw;
        }
        ds->enableControls();
    });
    if (m_current != row)
        emit currentRowChanged(m_current); // puts the view back on the cursor
    return moved;
}

// ---- the model interface ------------------------------------------------------------------

int DbGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_count + (m_insertRow >= 0 ? 1 : 0);
}

int DbGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DbGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const db::Field *f = columnField(index.column());
    if (role == Qt::TextAlignmentRole)
        return f && isNumber(f->dataType()) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                            : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    // Asked while painting: a server found gone is not connected to again from here; the
    // action that reads next tells, once. Meanwhile the rows show as they were read.
    const db::NoReconnect held;
    const db::DataSet *ds = dataSet();
    const int row = storeRow(index.row());
    if (index.row() == m_current && ds && !ds->controlsDisabled() && f) { // the buffer, as typed
        try {
            return cellText(index.column(), *f, role == Qt::EditRole);
        } catch (...) {
            // A lookup that cannot be read now: the row as read last.
        }
    }
    auto it = m_cache.find(row);
    if (it == m_cache.end() && row >= 0 && canWalk()) {
        fetch(row);
        it = m_cache.find(row);
    }
    return it == m_cache.end() ? QString() : it->second.texts.value(index.column());
}

QVariant DbGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < m_columns.size())
        return m_columns[section].title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DbGridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    const db::Field *f = columnField(index.column());
    if (!m_readOnly && f && f->kind() == db::Field::Kind::Data && canModify(f->dataSet())
        && !m_columns[index.column()].readOnly)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DbGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (m_readOnly || role != Qt::EditRole || !index.isValid()
        || m_columns[index.column()].readOnly || !moveTo(index.row()))
        return false;
    db::Field *f = columnField(index.column());
    return f && runAction([&] { f->setAsString(value.toString()); });
}

// ---- the view -----------------------------------------------------------------------------

DbGrid::DbGrid(QWidget *parent)
    : QTableView(parent)
    , m_model(new DbGridModel(this))
{
    setModel(m_model);
    setItemDelegate(new CellDelegate(this));
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed); // rows are never measured
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    setTabKeyNavigation(false); // read-only until told otherwise
    connect(m_model, &DbGridModel::currentRowChanged, this, &DbGrid::followCursor);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DbGrid::applyWidths);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DbGrid::fitShownRows);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { ++m_resets; });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex &current) {
            if (!m_following && current.isValid())
                m_model->moveTo(current.row());
        });
    // A click on another row's cell can make the model read its rows again, which drops the
    // view's current cell: the cursor comes back to the column clicked, not the first.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex &current) {
            if (current.isValid())
                m_column = current.column();
        });
    applyWidths();
}

void DbGrid::setReadOnly(bool on)
{
    m_model->setReadOnly(on);
    setEditTriggers(on ? NoEditTriggers : DoubleClicked | EditKeyPressed | AnyKeyPressed);
    // Tab moves along the cells being typed; a grid only read passes Tab to the next control,
    // or a keyboard user could never leave it.
    setTabKeyNavigation(!on);
}

bool DbGrid::hasEllipsis(const QModelIndex &index) const
{
    return index.isValid() && !isReadOnly() && isEnabled()
        && index.column() < m_model->columns().size()
        && m_model->columns()[index.column()].ellipsis;
}

QRect DbGrid::editButtonRect(const QModelIndex &index) const
{
    if (index != currentIndex() || !hasEllipsis(index))
        return {};
    const QRect cell = visualRect(index);
    const int width = std::min(cell.height(), 24);
    return {cell.right() - width + 1, cell.top(), width, cell.height()};
}

void DbGrid::commitEditor()
{
    if (state() != EditingState)
        return;
    // The open editor is the viewport's child; anything else is no editor and is left alone.
    for (QWidget *w : viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w->isVisible()) {
            commitData(w);
            closeEditor(w, QAbstractItemDelegate::NoHint);
        }
}

bool DbGrid::acceptsText(const QModelIndex &index, const QString &text)
{
    const db::Field *f = m_model->columnField(index.column());
    if (!f || !isNumber(f->dataType()) || text.trimmed().isEmpty())
        return true;
    bool number = false;
    text.trimmed().toDouble(&number);
    if (number)
        return true;
    if (onRefusedText)
        handled([&] { onRefusedText(index.column()); });
    else
        handled([&] { strToFloat(text); });
    return false;
}

bool DbGrid::canAddRows() const
{
    const db::DataSource *source = dataSource();
    const db::DataSet *ds = source ? source->dataSet() : nullptr;
    return !isReadOnly() && isEnabled() && ds && ds->active() && canModify(ds);
}

namespace {

// The row being typed is stored first, and the rows in sight are read while the data set still
// browses (none is read while a record is inserted), so that they show while the new one is
// typed.
bool startNewRow(DbGrid &grid, db::DataSet *ds)
{
    if (!runAction([ds] { ds->checkBrowseMode(); }))
        return false;
    const DbGridModel *model = grid.gridModel();
    const int bottom = grid.rowAt(grid.viewport()->height() - 1);
    const int last = bottom < 0 ? model->rowCount() - 1 : bottom;
    for (int r = std::max(grid.rowAt(0), 0); r <= last; ++r)
        model->data(model->index(r, 0));
    return true;
}

} // namespace

bool DbGrid::appendRow()
{
    commitEditor();
    db::DataSet *ds = dataSource()->dataSet();
    // A new record still as it came waits for its values rather than making another.
    if (ds->state() == db::DataSetState::Insert && !m_model->insertTouched())
        return true;
    if (!startNewRow(*this, ds))
        return false;
    m_model->showNextInsertAtEnd();
    const bool done = runAction([ds] { ds->append(); });
    m_model->showNextInsertAtEnd(false);
    return done;
}

bool DbGrid::insertRow()
{
    commitEditor();
    db::DataSet *ds = dataSource()->dataSet();
    if (ds->state() == db::DataSetState::Insert && !m_model->insertTouched())
        return true;
    return startNewRow(*this, ds) && runAction([ds] { ds->insert(); });
}

void DbGrid::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (isPlainEnter(*event) && enterMovesOn()) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QTableView::keyPressEvent(&tab);
        return;
    }
    if (canAddRows()) {
        const QModelIndex here = currentIndex();
        if (event->key() == Qt::Key_Down && mods == Qt::NoModifier
            && (m_model->rowCount() == 0 || here.row() >= m_model->rowCount() - 1)) {
            appendRow();
            return;
        }
        if (event->key() == Qt::Key_Insert && mods == Qt::NoModifier) {
            insertRow();
            return;
        }
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            && mods == Qt::ControlModifier && hasEllipsis(here)) {
            commitEditor();
            emit editButtonClicked();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void DbGrid::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton && editButtonRect(indexAt(at)).contains(at)) {
        commitEditor();
        setFocus(Qt::MouseFocusReason);
        emit editButtonClicked();
        return;
    }
    // A click in the empty part below the last row starts a new row, as Down on the last row
    // does: the mouse's way to a new line.
    if (event->button() == Qt::LeftButton && !indexAt(at).isValid() && canAddRows()) {
        const int rows = m_model->rowCount();
        const int below = rows > 0 ? rowViewportPosition(rows - 1) + rowHeight(rows - 1) : 0;
        if (at.y() >= below && at.x() < horizontalHeader()->length()) {
            setFocus(Qt::MouseFocusReason);
            appendRow();
            return;
        }
    }
    const bool was = std::exchange(m_clicking, true);
    const int resets = m_resets;
    QTableView::mousePressEvent(event);
    // Moving to the row pressed can make the model read its rows again, which forgets the
    // press, and a double click on that row would be taken for a first press: the row is
    // pressed again as it now stands (it is current already, so nothing moves).
    if (m_resets != resets && indexAt(at).isValid())
        QTableView::mousePressEvent(event);
    m_clicking = was;
}

QModelIndex DbGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex here = currentIndex();
    const int columns = m_model->columnCount();
    if (isReadOnly() || !here.isValid() || (action != MoveNext && action != MovePrevious))
        return QTableView::moveCursor(action, modifiers);
    // Along the row and round again: a new row comes from Down or Insert, never from Tab.
    const int step = action == MoveNext ? 1 : -1;
    for (int c = here.column(), n = 0; n < columns; ++n) {
        c = (c + step + columns) % columns;
        if (!isColumnHidden(c))
            return m_model->index(here.row(), c);
    }
    return here;
}

bool DbGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // Only the current cell is edited: a check that moved the cell back keeps its editor away
    // from the cell a Tab was heading for.
    if (index.isValid() && index != currentIndex())
        return false;
    return QTableView::edit(index, trigger, event);
}

void DbGrid::followCursor(int row)
{
    m_following = true;
    if (row < 0) {
        selectionModel()->clear();
    } else {
        const int column = currentIndex().isValid()
            ? currentIndex().column()
            : std::clamp(m_column, 0, std::max(m_model->columnCount() - 1, 0));
        const QModelIndex index = m_model->index(row, column);
        selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
    }
    m_following = false;
}

void DbGrid::applyWidths()
{
    // A column is sized again once its field can be read: a grid given its columns before its
    // table opened would otherwise keep the narrow width guessed without the field.
    QStringList names;
    for (int c = 0; c < m_model->columns().size(); ++c) {
        const DbGridColumn &col = m_model->columns()[c];
        const db::Field *f = col.width > 0 ? nullptr : m_model->columnField(c);
        names << col.fieldName + '\n' + QString::number(col.width) + '\n'
                + QString::number(f ? f->size() : -1);
    }
    if (names == m_widthsFor)
        return; // the same columns: keep what the user sized
    m_widthsFor = names;
    const int charWidth = fontMetrics().averageCharWidth();
    for (int c = 0; c < m_model->columns().size(); ++c) {
        const DbGridColumn &col = m_model->columns()[c];
        if (col.width > 0) {
            // A title wider than its column shows whole.
            setColumnWidth(c, std::max(col.width, horizontalHeader()->sectionSizeHint(c)));
            continue;
        }
        int chars = 10;
        if (const db::Field *f = m_model->columnField(c)) {
            using db::FieldType;
            switch (f->dataType()) {
            case FieldType::String:
                chars = f->size();
                break;
            case FieldType::Double:
                chars = 14;
                break;
            case FieldType::Memo:
                chars = 30;
                break;
            case FieldType::Boolean:
                chars = 5;
                break;
            default:
                break;
            }
        }
        chars = std::clamp(std::max<int>(chars, col.title.size()), 4, 40);
        setColumnWidth(c, chars * charWidth + 12);
    }
}

void DbGrid::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    fitShownRows();
}

// The widths guessed from the fields are widened to the values on view, whatever the font: a
// name, code or date longer than its guess shows whole. A column is never narrowed here, so
// what the user widened stays, and only the rows on view are read. A grid that then no longer
// shows all its columns widens its window, as far as the screen allows.
void DbGrid::fitShownRows()
{
    if (!isVisible() || m_model->rowCount() == 0)
        return;
    const int rows = m_model->rowCount();
    const int top = std::max(0, rowAt(0));
    int bottom = rowAt(viewport()->height() - 1);
    if (bottom < 0)
        bottom = rows - 1;
    bottom = std::min(bottom, top + 100); // a grid not yet laid out reads no more than a page
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    bool widened = false;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        int wanted = horizontalHeader()->sectionSizeHint(c);
        for (int r = top; r <= bottom; ++r) {
            const QModelIndex index = m_model->index(r, c);
            wanted = std::max(wanted,
                itemDelegateForIndex(index)->sizeHint(option, index).width()
                    + (showGrid() ? 1 : 0));
        }
        if (wanted > columnWidth(c)) {
            setColumnWidth(c, wanted);
            widened = true;
        }
    }
    if (!widened || viewport()->width() >= horizontalHeader()->length())
        return;
    widenWindow(horizontalHeader()->length() - viewport()->width());
}

// The grid's window made wider by `more`, as far as the screen allows, and kept within the
// screen: none of its buttons is left where no click reaches. The window is resized, not given a
// minimum, so a window manager may still place and size it, and the user narrow it again.
void DbGrid::widenWindow(int more)
{
    QWidget *top = window();
    const QScreen *s = screen();
    if (!top || !top->isWindow() || !s || top->isMaximized() || top->isFullScreen())
        return;
    const QRect available = s->availableGeometry();
    const int frame = top->frameGeometry().width() - top->width();
    const int width = std::min(top->width() + more, available.width() - frame);
    if (width > top->width())
        top->resize(width, top->height());
    const QRect placed = top->frameGeometry();
    if (placed.right() > available.right())
        top->move(std::max(available.left(), available.right() + 1 - placed.width()), placed.y());
}

} // namespace ui
