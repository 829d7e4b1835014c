#pragma once

#include <QDialog>

class QPushButton;
namespace ui {
class DbGrid;
class DbNavigator;
} // namespace ui

// "Chart of Accounts": the account categories (taCategories) and, below the current one, its
// groups with the range of account codes each covers (taCatAccounts). Both grids edit their
// rows; the navigator works on the table of the grid last entered.
class TfmEdCategories : public QDialog
{
    Q_OBJECT

public:
    explicit TfmEdCategories(QWidget *parent = nullptr);

    ui::DbGrid *dgCategories;
    ui::DbGrid *dgGroups;
    ui::DbNavigator *Navigator;
    QPushButton *bbSave; // no action of its own
    QPushButton *bbClose;

    void dgCategoriesEnter();
    void dgGroupsEnter();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

extern TfmEdCategories *fmEdCategories;
