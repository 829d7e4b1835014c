#pragma once

#include "fix/DataFiles.h"
#include "platform/db/DataSource.h"
#include "platform/db/Table.h"

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QGroupBox;

namespace ui {
class DbGrid;
class DbNavigator;
} // namespace ui

namespace fix {

// The table editor "Table Edit": any table of the working directory, or of the same name in
// a chosen data folder, in a grid that edits the current row at once; a changed row is written
// when the grid or the navigator leaves it. Password fields show only their stored hash (a
// value that is not a hash shows as stars) and are never edited here.
class TfmEditTable : public QDialog
{
public:
    explicit TfmEditTable(QWidget *parent = nullptr);
    ~TfmEditTable() override;

    DataFiles FileFolder; // the working directory, whose tables the list shows
    std::unique_ptr<DataFiles> tablecon; // where the tables are opened: local or remote
    db::Table EditTable;
    db::DataSource dsEditTable {&EditTable};

    QLabel *Label1; // "Edit Table"
    QListWidget *FileList;
    QLineEdit *txtFile;
    QPushButton *sbEdit; // "Edit"
    QGroupBox *rgSource; // "Source"
    QRadioButton *rbLocal; // "Local"
    QRadioButton *rbRemote; // "Remote"
    ui::DbGrid *DBGrid1;
    ui::DbNavigator *nbNavigate;
    QPushButton *BitBtn1; // "Cancel"
    QPushButton *bbClose; // "Close"

    void FormCreate();
    void FormActivate();
    void sbEditClick();
    void rgSourceClick();
    void BitBtn1Click();
    void FormCloseQuery();
    void bbCloseClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void keepOrDropPendingRow();
    void connectTo(const QString &folder);
    void showColumns();
};

extern TfmEditTable *fmEditTable;

} // namespace fix
