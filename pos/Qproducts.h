#pragma once

#include "platform/db/Filter.h"

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace ui {
class DbGrid;
class DbNavigator;
} // namespace ui

// The search text last typed into the product finder.
extern QString gProductSearchText;

// The product finder ("Find an Item") of the till and of the back-office entry windows: a
// read-only list of the query module's product query QProducts, searched by description, code
// or barcode as the user types.
//
// The caller sets the query's warehouse (and, if it likes, a filter or a search text), shows the
// window modally and, on OK, reads PROD_CODE of the query's current row; on an empty list that
// is an empty code. The search filter stays on QProducts after the window closes, and the search
// text stays in txtProduct, so the next showing starts where this one ended.
//
// Invariants: typed text is matched literally (a quote, %, _ or * is just a character); the
// window never writes a record.
class TfmQproducts : public QDialog
{
    Q_OBJECT

public:
    // The columns the search text can match, in the order of the radio group.
    enum SearchKey { skDescription = 0, skCode = 1, skBarcode = 2 };

    explicit TfmQproducts(QWidget *parent = nullptr);
    ~TfmQproducts() override;

    QLabel *Label1;
    QLineEdit *txtProduct; // upper case; every change searches
    QGroupBox *SrchKey; // "Search Key"
    QButtonGroup *SrchKeyItems; // ids are SearchKey values
    ui::DbGrid *DBGrid1;
    ui::DbNavigator *nbNavigate; // refresh only
    QPushButton *bbTop, *bbUp, *bbDown, *bbBottom;
    QPushButton *bbSelect; // closes with OK
    QPushButton *bbCancel; // closes with Cancel

    SearchKey searchKey() const;
    void setSearchKey(SearchKey key);

    // The products whose column chosen by key, in upper case, begins with the trimmed text.
    static db::Filter SearchFilter(SearchKey key, const QString &text);

    void txtProductChange();
    void bbTopClick();
    void bbUpClick();
    void bbDownClick();
    void bbBottomClick();
    void FormActivate();
    void DBGrid1DblClick();
    // Enter (a carriage return) presses Select.
    void DBGrid1KeyPress(QChar &key);

    // Escape closes with Cancel, as the cancel button does.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

extern TfmQproducts *fmQproducts;
