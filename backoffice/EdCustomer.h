#pragma once

#include "backoffice/EntryForm.h"
#include "backoffice/LaunchTarget.h"

#include <vector>

class QLabel;
class QTabWidget;
namespace ui {
class DbText;
} // namespace ui

// The customer and supplier editor: one window over taClients or taSuppliers, whichever its
// launcher makes the active source, with its captions. Users above level 7 add, change and
// delete and see the discount code; level 7 browses with the details shown.
//
// Invariant: a customer or supplier with documents (RvSales, RvPurchases) is never deleted, so
// no document loses its account.
class TfmEdCustomer : public TEntryForm, public CustomerTarget
{
    Q_OBJECT

public:
    explicit TfmEdCustomer(QWidget *parent = nullptr);

    QLabel *Label1; // "Customer Code"
    QLabel *Label2; // "Customer's Name"
    ui::DbEdit *dbCustno;
    ui::DbText *dbCustName; // read-only copy of CUSTNAME
    QWidget *Panel2; // the details panel
    QTabWidget *PageControl1;
    QWidget *CusData; // "Customer Details"
    QWidget *OtherDetails; // nominee, always hidden
    QWidget *Properties; // "Properties Covered", always hidden
    QLabel *lblDiscount;
    QWidget *dbDiscCode;

    void FormActivate();
    void ActiveSourceStateChange() override;
    void FindRecord() override; // F2
    bool MayDelete() override; // Ctrl+D
    void bbSaveClick() override; // a new account's code is required, upper-cased

    // CustomerTarget
    void setCaption(const QString &text) override { setWindowTitle(text); }
    void setNameLabel(const QString &text) override;
    void setCodeLabel(const QString &text) override;
    void setDetailsCaption(const QString &text) override;
    void setTableSource(db::DataSource *source) override { bind(source); }
    int show() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool suppliers() const;
    void bind(db::DataSource *source);
    std::vector<std::function<void(db::DataSource *)>> m_binders;
};

extern TfmEdCustomer *fmEdCustomer;
