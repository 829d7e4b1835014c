#include "backoffice/EntryWindow.h"

#include "data/Routines.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"
#include "platform/ui/DbFormat.h"
#include "platform/ui/DbGrid.h"

#include "platform/ui/Application.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace entry {

void layOutLineWindow(QWidget &window, std::initializer_list<QWidget *> numberLine, QWidget *print,
    QWidget *panel, QWidget *grid, QWidget *control, QWidget *navigator,
    std::initializer_list<QPushButton *> buttons)
{
    auto *top = new QHBoxLayout;
    for (QWidget *w : numberLine)
        top->addWidget(w);
    top->addStretch(1);
    top->addWidget(print);
    auto *controlLine = new QHBoxLayout;
    if (control) {
        controlLine->addStretch(1);
        controlLine->addWidget(new QLabel(QStringLiteral("Control"), &window));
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
    layout->addWidget(grid, 1);
    layout->addLayout(controlLine);
    layout->addLayout(buttonLine);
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
    const int row = std::max(0, grid.gridModel()->currentRow());
    grid.setCurrentIndex(grid.gridModel()->index(row, column));
}

void onColumnExit(ui::DbGrid &grid, std::function<void(int)> handler)
{
    auto busy = std::make_shared<bool>(false);
    QObject::connect(grid.selectionModel(), &QItemSelectionModel::currentChanged, &grid,
        [handler = std::move(handler), busy](const QModelIndex &now, const QModelIndex &before) {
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
    return ui::formatFloat(value, QStringLiteral("###,###,##0.00"));
}

NewNumber checkNewNumber(db::Table &table, const QString &type, const QString &number, bool enter)
{
    if (number.trimmed().isEmpty()) {
        if (enter)
            ui::dialogs().showMessage(QStringLiteral("Entry Cannot be left blank."));
        return NewNumber::Empty;
    }
    if (!table.active())
        table.open();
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
    r->page = report::PageSetup::a4(
        image.width() > image.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
    const QSizeF page = r->page.size();
    const QMarginsF m = r->page.margins;
    report::Band &detail = r->band(report::BandType::Detail);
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

} // namespace entry
