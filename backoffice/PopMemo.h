#pragma once

#include "platform/db/DataSource.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
namespace ui {
class DbMemo;
}

// The line memo dialog ("Service Description"): the description of a described item, typed
// into item_memo while the item is entered. The caller points DataSource at its line table,
// empties item_memo, shows the dialog modally and, on result 1, reads item_memo as one text.
class TPopMemo : public QDialog
{
    Q_OBJECT

public:
    explicit TPopMemo(QWidget *parent = nullptr);
    ~TPopMemo() override;

    db::DataSource DataSource; // the caller's line table
    QPlainTextEdit *item_memo; // the text typed; the active control
    ui::DbMemo *DBMemo1; // bound to DataSource without a field
    QPushButton *OKBtn; // "OK", result 1
    QPushButton *CancelBtn; // "Cancel", result 2, also Esc

    void FormActivate();
    // Empties the memo, shows the dialog over the line source; the text on OK, else nothing.
    std::optional<QString> Ask(db::DataSource *lines);

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
};

extern TPopMemo *PopMemo;
