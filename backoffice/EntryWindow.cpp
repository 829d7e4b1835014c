/*
 * Builds the parts that line-entry windows share. layOutLineWindow stacks the number line, header
 * panel, grid, control line and button row. ItemPanel builds the item box, clear panel, line grid
 * and four quick-group buttons, and hands picking and paging to pos::QuickGroups. Smaller helpers
 * add grid columns, a hook for leaving a column, a check on a new document number, a one-page
 * report of a window's picture, and the F6 and F7 browse windows.
 */
#include "backoffice/EntryWindow.h"

#include "data/Routines.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"
#include "platform/ui/DbFormat.h"
#include "platform/ui/DbGrid.h"

#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/UpperCaseValidator.h"
#include "pos/BrDateForm.h"
#include "pos/ItemEntry.h"
#include "pos/QItems.h"
#include "pos/QSerialno.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace entry {

void layOutLineWindow(QWidget &window, std::initializer_list<QWidget *> numberLine, QWidget *print,
    QWidget *panel, QWidget *grid, QWidget *control, QWidget *navigator,
    std::initializer_list<QPushButton *> buttons, const QString &controlCaption)
{
    // The number-line widgets sit at the left, and the stretch pushes Print to the right edge.
    auto *top = new QHBoxLayout;
    for (QWidget *w : numberLine)
        top->addWidget(w);
    top->addStretch(1);
    top->addWidget(print);
    auto *controlLine = new QHBoxLayout;
    // With no control, the control line stays empty but is still added to the layout.
    if (control) {
        controlLine->addStretch(1);
        if (!controlCaption.isEmpty())
            controlLine->addWidget(new QLabel(controlCaption, &window));
        controlLine->addWidget(control);
    }
    auto *buttonLine = new QHBoxLayout;
    buttonLine->addWidget(navigator);
    buttonLine->addStretch(1);
    for (QPushButton *b : buttons)
        buttonLine->addWidget(b);
    auto *layout = new QVBoxLayout(&window);
    layout->addLayout(top);
    layout->addWidget(panel);
    // The grid has stretch factor 1, so it takes any spare height of the window.
    layout->addWidget(grid, 1);
    layout->addLayout(controlLine);
    layout->addLayout(buttonLine);
}

ItemPanel::ItemPanel(QWidget &window, db::DataSource *lines, QString (&groupCodes)[4],
    const QString &quantityTitle, const QString &totalTitle)
{
    panel = new QFrame(&window);
    panel->setObjectName(QStringLiteral("pnItems"));
    item = new QLineEdit(panel);
    item->setObjectName(QStringLiteral("txtItem"));
    item->setValidator(new UpperCaseValidator(item));
    // The window filters the item box's events, and passes them to enterPressed to recognise
    // Enter.
    item->installEventFilter(&window);
    clearPanel = new QFrame(panel);
    clearPanel->setObjectName(QStringLiteral("ClearPanel"));
    clearItem = ui::button(clearPanel, "sbDelete1", QStringLiteral("Clear Item"));
    clearAll = ui::button(clearPanel, "sbDeleteAll", QStringLiteral("Clear All"));
    carryOn = ui::button(clearPanel, "sbContinue", QStringLiteral("Continue"));
    auto *clearRow = new QHBoxLayout(clearPanel);
    clearRow->setContentsMargins(0, 0, 0, 0);
    for (QPushButton *b : {clearItem, clearAll, carryOn})
        clearRow->addWidget(b);
    // The clear panel starts hidden and is shown by the window.
    clearPanel->hide();
    grid = new ui::DbGrid(panel);
    grid->setObjectName(QStringLiteral("dbItems"));
    grid->setDataSource(lines);
    ui::DbGridColumn description = column(QStringLiteral("Description"), {}, true);
    description.width = 207;
    ui::DbGridColumn quantity = column(QStringLiteral("QUANTITY"), quantityTitle, true);
    quantity.width = 55;
    ui::DbGridColumn total = column(QStringLiteral("Total"), totalTitle, true);
    total.width = 77;
    grid->setColumns({description, quantity, total});
    grid->setReadOnly(true);
    for (int i = 0; i < 4; ++i)
        groupButtons[i] = ui::button(panel, qPrintable(QStringLiteral("bb%1").arg(i + 1)), {});
    prior = ui::button(panel, "bbPrior", QStringLiteral("<<"));
    next = ui::button(panel, "bbNext", QStringLiteral(">>"));
    auto *itemColumn = new QVBoxLayout;
    itemColumn->addWidget(item);
    itemColumn->addWidget(clearPanel);
    itemColumn->addWidget(grid, 1);
    auto *itemRow = new QHBoxLayout(panel);
    itemRow->addLayout(itemColumn, 3);
    // QuickGroups keeps pointers to the caller's four codes, so groupCodes must outlive the panel.
    groups = std::make_unique<pos::QuickGroups>(
        std::array<QString *, 4> {&groupCodes[0], &groupCodes[1], &groupCodes[2], &groupCodes[3]},
        groupButtons, prior, next);
    // The stretch factors of 3 and 1 give the item column three quarters of the width and the
    // groups one quarter.
    itemRow->addLayout(groups->layOut(), 1);
}

ItemPanel::~ItemPanel() = default;

bool ItemPanel::pickGroup(int button)
{
    // The item box takes the focus back even when nothing was chosen. The result is true only for
    // a choice made by double click.
    const auto chosen = groups->pick(button);
    if (chosen)
        item->setText(*chosen);
    item->setFocus();
    return chosen && fmQItems->pickedByDoubleClick();
}

void ItemPanel::pagePrior()
{
    groups->prior();
    item->setFocus();
}

void ItemPanel::pageNext()
{
    groups->next();
    item->setFocus();
}

bool ItemPanel::enterPressed(const QObject *watched, const QEvent *event) const
{
    // Events from other objects, and anything that is not a key press, are never treated as Enter.
    if (watched != item || event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

void ItemPanel::searchProduct()
{
    // If the search is cancelled, the box keeps its old text, but that text is still focused and
    // selected for retyping.
    if (const auto chosen = pos::browseProducts())
        item->setText(*chosen);
    item->setFocus();
    item->selectAll();
}

bool isEditing(const db::DataSet *ds)
{
    return ds
        && (ds->state() == db::DataSetState::Edit || ds->state() == db::DataSetState::Insert);
}

ui::DbGridColumn column(const QString &field, const QString &title, bool readOnly)
{
    ui::DbGridColumn c;
    c.fieldName = field;
    c.title = title;
    c.readOnly = readOnly;
    return c;
}

int selectedColumn(const ui::DbGrid &grid)
{
    return grid.currentIndex().column();
}

void selectColumn(ui::DbGrid &grid, int column)
{
    // currentRow can be negative when no row is current, so it is clamped to row 0.
    const int row = std::max(0, grid.gridModel()->currentRow());
    grid.setCurrentIndex(grid.gridModel()->index(row, column));
}

void onColumnExit(ui::DbGrid &grid, std::function<void(int)> handler)
{
    // The busy flag is shared by the connection's copies of the lambda. A cell move made by the
    // handler itself fires currentChanged again and is ignored while the flag is set.
    auto busy = std::make_shared<bool>(false);
    QObject::connect(grid.selectionModel(), &QItemSelectionModel::currentChanged, &grid,
        [handler = std::move(handler), busy](const QModelIndex &now, const QModelIndex &before) {
            // A move from row 2, column 1 to row 2, column 3 calls handler(1). A move to another
            // row, or to the same cell, calls nothing.
            if (*busy || !before.isValid() || !now.isValid() || now.row() != before.row()
                || now.column() == before.column())
                return;
            *busy = true;
            ui::handled([&] { handler(before.column()); });
            *busy = false;
        });
}

QString controlText(double value)
{
    // With this pattern, 1234.5 shows as 1,234.50.
    return ui::formatFloat(value, QStringLiteral("###,###,##0.00"));
}

NewNumber checkNewNumber(db::Table &table, const QString &type, const QString &number, bool enter)
{
    // Whitespace counts as blank. The message appears only when enter is true, but Empty is
    // returned either way.
    if (number.trimmed().isEmpty()) {
        if (enter)
            ui::dialogs().showMessage(QStringLiteral("Entry Cannot be left blank."));
        return NewNumber::Empty;
    }
    // A closed table is opened before the lookup.
    if (!table.active())
        table.open();
    // The lookup matches the type and the trimmed number together. It returns the TRANSNO of the
    // matching row, or null when there is none.
    const QVariant found = table.lookup(
        QStringLiteral("TRANSTYPE;TRANSNO"), {type, number.trimmed()}, QStringLiteral("TRANSNO"));
    if (!found.isNull()) {
        ui::dialogs().showMessage(QStringLiteral("Entry already posted."));
        return NewNumber::Used;
    }
    return NewNumber::New;
}

std::unique_ptr<report::Report> FormImageReport(const QImage &image)
{
    auto r = std::make_unique<report::Report>();
    r->title = QStringLiteral("Form Image");
    // A picture wider than it is tall prints landscape. A square picture prints portrait.
    r->page = report::PageSetup::a4(
        image.width() > image.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
    const QSizeF page = r->page.size();
    const QMarginsF m = r->page.margins;
    report::Band &detail = r->band(report::BandType::Detail);
    // With 10 mm top and bottom margins on a 297 mm page, the band is 297 - 10 - 10 - 5 = 272 mm
    // high.
    detail.height = page.height() - m.top() - m.bottom() - report::mm(5);
    report::Picture &picture
        = detail.addPicture(QRectF(0, 0, page.width() - m.left() - m.right(), detail.height));
    picture.image = image;
    picture.keepAspect = true;
    return r;
}

void PrintFormImage(QWidget &window)
{
    if (!ConfirmYesNo(QStringLiteral("Print Image of this form window?")))
        return;
    FormImageReport(window.grab().toImage())->print();
}

bool showBrowseWindow(int key)
{
    QDialog *window = nullptr;
    // For F6 or F7 the result is true even when the matching window pointer is null and nothing is
    // shown.
    if (key == Qt::Key_F6)
        window = fmQSerialno;
    else if (key == Qt::Key_F7)
        window = BrDateForm;
    else
        return false;
    if (window)
        ui::dialogs().showModal(*window);
    return true;
}

} // namespace entry
