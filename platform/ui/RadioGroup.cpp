/*
 * Builds a group box of radio buttons in a grid, and lets a RadioGroup reach each button through
 * its QButtonGroup by index. Each button's id equals its item index, so itemIndex() is the checked
 * id, or -1 when none is checked. For an index with no button, the setters do nothing and the
 * getters give an empty text or false.
 */
#include "platform/ui/RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>

namespace ui {

int RadioGroup::itemIndex() const
{
    return group->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    if (QAbstractButton *b = group->button(index))
        b->setChecked(true);
}

QString RadioGroup::item(int index) const
{
    const QAbstractButton *b = group->button(index);
    return b ? b->text() : QString();
}

void RadioGroup::setItem(int index, const QString &text)
{
    if (QAbstractButton *b = group->button(index))
        b->setText(text);
}

bool RadioGroup::itemEnabled(int index) const
{
    const QAbstractButton *b = group->button(index);
    return b && b->isEnabled();
}

int RadioGroup::count() const
{
    return int(group->buttons().size());
}

RadioGroup makeRadioGroup(QWidget *parent, const char *name, const QString &caption,
    const QStringList &items, int columns)
{
    RadioGroup rg;
    rg.box = new QGroupBox(caption, parent);
    rg.box->setObjectName(QLatin1String(name));
    rg.group = new QButtonGroup(rg.box);
    auto *grid = new QGridLayout(rg.box);
    // Rows are rounded up: 5 items in 2 columns give 3 rows, so item 3 lands at row 0, column 1.
    const int rows = (int(items.size()) + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], rg.box);
        rg.group->addButton(b, i);
        grid->addWidget(b, i % rows, i / rows);
    }
    return rg;
}

} // namespace ui
