#pragma once

#include <QDialog>

class QPushButton;
namespace ui {
class DbGrid;
class DbNavigator;
} // namespace ui

// The pick list behind the quick-group buttons ("LookUp Items"): a read-only list of the query
// module's product query QProducts, which the caller has narrowed to one group. It has no search
// of its own.
//
// The caller sets the query's warehouse and group filter, shows the window modally and, on OK,
// reads PROD_CODE of the query's current row (an empty code on an empty list). The caller's
// filter stays on QProducts.
class TfmQItems : public QDialog
{
    Q_OBJECT

public:
    explicit TfmQItems(QWidget *parent = nullptr);
    ~TfmQItems() override;

    ui::DbGrid *DBGrid1;
    ui::DbNavigator *nbNavigate; // refresh only
    QPushButton *bbTop, *bbUp, *bbDown, *bbBottom;
    QPushButton *bbSelect; // closes with OK
    QPushButton *bbCancel; // closes with Cancel

    void bbTopClick();
    void bbUpClick();
    void bbDownClick();
    void bbBottomClick();
    void DBGrid1DblClick();
    void bbCancelClick();
    // Whether the last pick was a double click in the list: a mouse user's pick, which the
    // entry windows enter at once instead of waiting for Enter in their item box.
    bool pickedByDoubleClick() const { return m_pickedByDoubleClick; }
    // Enter (a carriage return) presses Select.
    void DBGrid1KeyPress(QChar &key);

    // Escape closes with Cancel.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool m_pickedByDoubleClick = false;
};

extern TfmQItems *fmQItems;
