#pragma once

// The till's receipts: the receipt of a sale in the layouts the station chooses (40 or 30
// columns through the print spooler as raw ESC/POS text, 40 or 30 columns as text to the
// receipt printer's port or to the file ReceiptFileName names in the working directory), the
// printer test page, and the dispatch that picks the layout after a sale is posted.
//
// Calling order of the layouts: open dmQuery->QSales on the sale (OpenSaleQuery: its type,
// number and internal line number) and set gReceiptMode (1 prints the reprint banner); call the
// layout. It reads the header from the row QSales stands on, walks the lines from the first to the
// last, closes QSales, writes the receipt to its target and closes the target, then sends the
// paper cut (CutReceiptPaper). The station's settings (width, printer, header lines) come from
// the station settings value, dmRivex->Station.
//
// A sale the till has just posted is printed from what it holds (ReceiptSale, read inside the
// posting's own transaction), so a connection lost after the commit does not stop its receipt;
// a receipt that did not reach its printer is kept and tried once more at the cashier's next
// action (RetryPendingReceipt).
//
// Invariants: a receipt is composed whole before its target is opened, so nothing half-made
// reaches the printer; every routine leaves QSales closed; a printer or port that cannot be
// opened or written, and anything else that stops a receipt, is told to the cashier in a
// message and the routine returns false: the sale stays posted, and no paper cut is sent to a
// printer that failed; money is compared with a tolerance of half a cent.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

enum class ReceiptLayout {
    Spooler40, // 40 columns through the spooler
    Spooler30, // 30 columns through the spooler
    Text40, // 40 columns to the port or the text file
    Text30, // 30 columns to the port or the text file
};

// One receipt as its layout writes it: the sale's type and number and the lines without their
// line ends.
struct ReceiptText
{
    QString transType, transNo;
    QStringList lines;
};

// Everything a receipt prints of one sale: its header, its lines with their products' names and
// VAT codes, the customer's name and address, the card's name and the rate labels of the VAT
// codes A to E. Held in memory, it prints without reading the data again.
struct ReceiptSale
{
    struct Line
    {
        QString name, code, vatCode, serials;
        double quantity = 0, incl = 0, excl = 0, disc = 0, vat = 0;
        double discPercent = 0, unitPrice = 0, vatPercent = 0;
        bool serialised = false;
    };
    QString type, number, time, custNo, chequeNo, cardNo, drawer, deliverTo, salesPerson, till;
    QVariant lineNo;
    QDate date;
    int payType = 0;
    qint64 shiftNo = 0;
    double net = 0, paid = 0;
    QString clientCode, clientName, clientAddress1, clientAddress2, clientTown, cardName;
    QString rateLabels[5];
    std::vector<Line> lines;
};

// Reads the receipt of one sales document through the main connection (so, inside a posting,
// the rows it wrote). Raises when it cannot be read or has no lines.
ReceiptSale ReadPostedSale(
    const QString &transType, const QString &transNo, const QVariant &lineNo);

// The text file of a document's receipt in the working directory, named by its type and number,
// so that no document's receipt replaces another's: "RCT" + type + number + ".txt".
QString ReceiptFileName(const QString &transType, const QString &transNo);

// Composes the receipt of the sale dmQuery->QSales holds (opened on its parameters when it is
// closed) and closes QSales. Raises on what stops a receipt: a missing data module, an amount
// that cannot be worded.
ReceiptText ComposeReceipt(ReceiptLayout layout);
// The same of a sale held in memory; reads nothing.
ReceiptText ComposeReceipt(ReceiptLayout layout, const ReceiptSale &sale);

// One sold line of a fiscal receipt: the index of the first of its text lines, and what the
// item sale registers (code and name in their 10 and 30 columns, the unit price without VAT
// after discount, the quantity and the VAT percent).
struct FiscalItem
{
    int firstLine;
    QString code, name;
    double unitPrice, quantity, vatPercent;
};

// The fiscal receipt of the sale QSales holds: the text of the 30-column receipt without the
// company block and the printer's size, feed and reset codes; its sold lines; the net sums of
// the VAT codes A to E; the sale's total, amount paid and pay type. Closes QSales.
struct FiscalReceiptText
{
    ReceiptText text;
    std::vector<FiscalItem> items;
    double netSums[5] = {};
    double total = 0, paid = 0;
    int payType = 0;
};
FiscalReceiptText ComposeFiscalReceipt();
FiscalReceiptText ComposeFiscalReceipt(const ReceiptSale &sale);

// The layouts; each returns true when the receipt reached its target and the paper cut was
// sent (or needed none).
bool ReceiptprintClick(); // 40 columns through the spooler, document "POS Printer"
bool Receiptprint2Click(); // 30 columns through the spooler
bool PrintTextReceipt40(); // 40 columns to the port or the text file
bool PrintTextReceipt30(); // 30 columns to the port or the text file

// The printer test page through the spooler (the hidden "Test" button), then the paper cut.
bool PrintReceiptTestPage();

// Opens dmQuery->QSales on one sales document: closed, its parameters set, opened. A null
// lineNo takes the document by type and number alone.
void OpenSaleQuery(const QString &transType, const QString &transNo, const QVariant &lineNo = {});

// Prints the sale dmQuery->QSales holds on the printer the reprint and the void use: when the
// station prints through the fiscal printer the text layouts (40 columns when the station's
// PRNSIZE is 40, else 30), otherwise the spooler layouts. It never uses the fiscal printer and
// does not consult whether the station prints receipts.
bool PrintOpenSaleReceipt();

// Shows the A4 document of the sales header of that type and number (and internal line number,
// when given) in the report preview. taSales is left on the header. A header that cannot be
// found or printed is told, and it returns false.
bool PreviewSaleDocument(
    const QString &transType, const QString &transNo, const QVariant &lineNo = {});

// After a sale of type lastTransType numbered lastTransNo, of internal line number lastLineNo, was
// posted (the main window's Print command); the sale is selected by both, since stations of
// different categories number their cash sales alike. Nothing when the station prints no
// receipts (dmRivex->Station.printing.receipts clear); with its autoPrint set, QSales is opened
// on the sale and the layout printed by its fiscalPrinter and the station's PRNSIZE (40 selects
// the 40-column layouts; with fiscalPrinter set any other size goes to fiscalReceipt, which then
// finds QSales open on the sale); with autoPrint clear, the sale's A4 document is shown in the
// report preview. True when the receipt was printed or shown, or none was asked for.
bool PrintPosReceipt(const QString &lastTransType, const QString &lastTransNo,
    const QVariant &lastLineNo, const std::function<void()> &fiscalReceipt = {});

// The receipt of a sale just posted, from the sale held: as PrintPosReceipt, with
// `fiscalReceipt` printing it on the fiscal printer. A receipt that did not reach the
// station's receipt printer is told once, saying it comes at the next key, and kept
// (ReceiptPending); the fiscal printer's receipt is never kept, as it registers what it prints.
bool PrintPostedReceipt(
    const ReceiptSale &sale, const std::function<bool(const ReceiptSale &)> &fiscalReceipt = {});
bool ReceiptPending();
// The program ends: a receipt kept is no longer tried.
void DropPendingReceipt() noexcept;
// At the cashier's next action: the receipt kept is printed, once; a second failure is told,
// pointing to Reprint, and the receipt is no longer kept.
void RetryPendingReceipt();
