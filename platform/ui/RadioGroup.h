#pragma once

#include <QString>
#include <QStringList>

class QButtonGroup;
class QGroupBox;
class QWidget;

namespace ui {

// A radio group: a titled box of radio buttons laid out in columns, chosen by index (-1 when
// none is chosen). The box owns the buttons.
struct RadioGroup
{
    QGroupBox *box = nullptr;
    QButtonGroup *group = nullptr;
    int itemIndex() const;
    void setItemIndex(int index);
    QString item(int index) const;
    void setItem(int index, const QString &text);
    bool itemEnabled(int index) const;
    int count() const;
};

// The items fill the columns top to bottom, the first column first; none is chosen.
RadioGroup makeRadioGroup(QWidget *parent, const char *name, const QString &caption,
    const QStringList &items, int columns = 1);

} // namespace ui
