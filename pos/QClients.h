#pragma once

#include "platform/db/DataSource.h"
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

// The customer or supplier lookup: a read-only list of the customer table taClients or the
// supplier table taSuppliers of the main data module, searched by name or code as the user types
// and sorted by code or name.
//
// The caller binds QSource to dmRivex->taClients or dmRivex->taSuppliers and shows the window
// modally; on OK it reads gLookupAccount (or CUSTNO and CUSTNAME of the table's current row).
// Select on an empty list hands back an empty code. Each opening switches the table's order
// between code and name and says which in the caption. The search filter and the order stay on
// the table after the window closes.
//
// Invariants: typed text is matched literally (a quote, %, _ or * is just a character); the
// window never writes a record.
class TfmQClients : public QDialog
{
    Q_OBJECT

public:
    // The columns the search text can match, in the order of the radio group.
    enum SearchKey { skName = 0, skCode = 1 };

    explicit TfmQClients(QWidget *parent = nullptr);
    ~TfmQClients() override;

    db::DataSource QSource; // its data set is set by the caller
    ui::DbGrid *dbItems; // a click on a column title switches the order
    QLabel *Label1;
    QLineEdit *txtProduct; // upper case; every change searches
    QGroupBox *SrchKey; // "Search Key"
    QButtonGroup *SrchKeyItems; // ids are SearchKey values
    ui::DbNavigator *nbNavigate; // refresh only
    QPushButton *bbTop, *bbUp, *bbDown, *bbBottom;
    QPushButton *bbSelect; // sets gLookupAccount, closes with OK
    QPushButton *bbCancel; // closes with Cancel

    SearchKey searchKey() const;
    void setSearchKey(SearchKey key);

    // The accounts whose column chosen by key, in upper case, begins with the trimmed text.
    static db::Filter SearchFilter(SearchKey key, const QString &text);

    void bbUpClick();
    void bbDownClick();
    void bbTopClick();
    void bbBottomClick();
    // Switches the bound table between the order by code and the order by name ("idxDesc").
    void dbItemsTitleClick(int column);
    bool FormCloseQuery(); // closing is always allowed
    void dbItemsDblClick();
    void bbCancelClick();
    void txtProductChange();
    void bbSelectClick();
    void FormActivate();

    // Escape closes with Cancel.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
};

extern TfmQClients *fmQClients;
