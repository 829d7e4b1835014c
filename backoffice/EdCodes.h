#pragma once

#include "backoffice/EntryForm.h"
#include "backoffice/LaunchTarget.h"

class QGroupBox;
class QLabel;
namespace ui {
class DbGrid;
} // namespace ui

// The one editor of the code tables (warehouses, departments, categories, groups, sub-groups):
// a code, a description and, for some tables, one further field. The window knows no table of
// its own: a launcher points it at one and labels it, and closing forgets the table again, so
// the next "Add/Edit Groups" starts from the groups.
class TfmEdCodes : public TEntryForm, public CodeTableTarget
{
    Q_OBJECT

public:
    explicit TfmEdCodes(QWidget *parent = nullptr);

    ui::DbEdit *DBEdit1; // "Code"
    ui::DbEdit *DBEdit2; // "Description"
    ui::DbEdit *DBEdit3; // the further field
    ui::DbEdit *DBEdit5; // never bound
    QGroupBox *gbOther;
    QLabel *Label3, *Label5;
    ui::DbGrid *List;

    // CodeTableTarget
    void setCaption(const QString &text) override { setWindowTitle(text); }
    void setTableSource(db::DataSource *source) override;
    void setListField(const QString &field) override;
    void setCodeField(const QString &field) override;
    void setDescriptionField(const QString &field) override;
    void setExtraField(const QString &field) override;
    void showExtraField(bool shown) override;
    void showOther(bool shown) override;
    void setOtherLabel(const QString &text) override;
    void setOtherField(const QString &field) override;
    int show() override;
    bool configured() const override { return activeSource() != nullptr; }

    void bbSaveClick() override;
    void bbCloseClick() override;
    void FindRecord() override; // F2: "Item Search"
    void FormCloseQuery();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_descriptionField = QStringLiteral("Description");
};

extern TfmEdCodes *fmEdCodes;
