#pragma once

#include <QString>

#include <functional>

struct PostingDocument;

namespace db {
class DataSource;
class Query;
} // namespace db

// A back-office window as the Back Office page's launchers see it. Each window registers itself
// under its class name when it is built (RegisterBackOfficeWindow); until then the buttons that
// open it stay disabled. A window that its launcher prepares before showing it implements the
// interface of its kind below, whose setters say what they set (the control in the comment), so
// a launcher cannot set what its window does not have: a wrong name does not build.
class LaunchTarget
{
public:
    virtual ~LaunchTarget() = default;
    // Shows the window modally and returns its modal result.
    virtual int show() = 0;
    // Whether the window still holds the table a launcher gave it; a window that forgets it
    // on closing is configured again before it is shown.
    virtual bool configured() const { return true; }
    // The window's own entry routine (RunCashbookEntry, RunJournalEntry); by default it is
    // shown.
    virtual void runEntry() { show(); }
    // Gives up a document left in entry, as closing the window does (with its question); false
    // when the user keeps it. Called as the program ends.
    virtual bool cancelEntry() { return true; }
};

// A window that enters a document: the launcher hands it the document (type, module, title,
// till or office) before showing it, and the window keeps it as its own.
class DocumentTarget : public virtual LaunchTarget
{
public:
    virtual void setDocument(const PostingDocument &document) = 0;
};

// A document entry window: its caption, the label before its number and its header table.
class EntryTarget : public virtual DocumentTarget
{
public:
    virtual void setCaption(const QString &text) = 0;
    virtual void setNumberLabel(const QString &text) = 0;
    virtual void setActiveSource(db::DataSource *source) = 0;
};

// An entry window whose number may be typed (purchases, cash-book payments): the number's box
// is shown or hidden, emptied and given the focus.
class TypedNumberTarget : public virtual EntryTarget
{
public:
    virtual void showTypedNumber(bool shown) = 0;
    virtual void setTypedNumber(const QString &text) = 0;
    virtual void focusTypedNumber() = 0;
};

// TfmEdInvoice2: the header table is its ActiveSource, the number label Label2, the typed
// number txtInvoiceNo.
class InvoiceTarget : public virtual TypedNumberTarget
{
public:
    virtual void setLineSource(db::DataSource *source) = 0; // DataSource
    virtual void setCustomerList(db::DataSource *source) = 0; // dbCustLook's list
};

// TfmEdCashbook: the number label is Label7, the typed number txtTransNo.
class CashbookTarget : public virtual TypedNumberTarget
{
};

// TfmEdReceipts (the number label is Label1): the open items of the customer (Query1).
class ReceiptTarget : public virtual EntryTarget
{
public:
    virtual db::Query &openItems() = 0;
};

// TfmEdDeposits: the number label is Label1.
class DepositTarget : public virtual EntryTarget
{
};

// TfmQSales: the open items offered for a receipt (Query1).
class OpenItemsTarget : public virtual LaunchTarget
{
public:
    virtual db::Query &openItems() = 0;
};

// TfmEdBulkAllocate: the customer's unpaid credits (Query1) and debits (Query2).
class BulkAllocationTarget : public virtual LaunchTarget
{
public:
    virtual void setCaption(const QString &text) = 0;
    virtual void setActiveSource(db::DataSource *source) = 0;
    virtual db::Query &credits() = 0;
    virtual db::Query &debits() = 0;
};

// TfmEdStockTransfer: the number label is Last, the warehouse label Label2, the destination
// Label3 with cbTo.
class StockDocumentTarget : public virtual DocumentTarget
{
public:
    virtual void setCaption(const QString &text) = 0;
    virtual void setNumberLabel(const QString &text) = 0;
    virtual void setWarehouseLabel(const QString &text) = 0;
    virtual void showDestination(bool shown) = 0;
};

// TfmEdCustomer: the labels of the name (Label2) and code (Label1) and the details' tab
// (CusData).
class CustomerTarget : public virtual LaunchTarget
{
public:
    virtual void setCaption(const QString &text) = 0;
    virtual void setNameLabel(const QString &text) = 0;
    virtual void setCodeLabel(const QString &text) = 0;
    virtual void setDetailsCaption(const QString &text) = 0;
    virtual void setTableSource(db::DataSource *source) = 0; // its ActiveSource
};

// TfmEdCodes: the table, the fields of its controls (List's second column, DBEdit1, DBEdit2,
// DBEdit5, and DBEdit3 in gbOther under Label3) and which of them are shown.
class CodeTableTarget : public virtual LaunchTarget
{
public:
    virtual void setCaption(const QString &text) = 0;
    virtual void setTableSource(db::DataSource *source) = 0; // its ActiveSource
    virtual void setListField(const QString &field) = 0;
    virtual void setCodeField(const QString &field) = 0;
    virtual void setDescriptionField(const QString &field) = 0;
    virtual void setExtraField(const QString &field) = 0; // DBEdit5
    virtual void showExtraField(bool shown) = 0; // DBEdit5 with Label5
    virtual void showOther(bool shown) = 0; // gbOther
    virtual void setOtherLabel(const QString &text) = 0;
    virtual void setOtherField(const QString &field) = 0;
};

// Registers the window of a class ("TfmEdCodes"); a null target takes it away again.
void RegisterBackOfficeWindow(const QString &className, LaunchTarget *target);
// Registers a window that its launcher only shows.
void RegisterBackOfficeWindow(const QString &className, std::function<void()> show);
LaunchTarget *BackOfficeWindow(const QString &className);
