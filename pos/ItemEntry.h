#pragma once

#include <QDate>
#include <QString>

#include <array>
#include <optional>

class QGridLayout;
class QPushButton;
namespace db {
class DataSet;
class DataSource;
class Table;
} // namespace db

// The one item-entry helper of the till and of the back office's entry windows: finding the
// product typed (code, then barcode, else the product search), the value, quantity and price
// prompts, the quick-group buttons with their paging, the serial capture of a line with its
// memo text, the amounts an open-sale line stores, the price a product sells at today, the
// stock check over the whole open sale, and the bookkeeping of a line taken out again (its log
// row and its captured serial numbers).
//
// Invariants: a line's stored amounts always satisfy Incl = Excl - Disc + VAT + Levy, and Incl
// is quantity x price less the discount, rounded once, plus the levy; nothing is ever divided
// by a quantity of 0 (such a line keeps its price and stores amounts of 0);
// releasing a line's serial numbers touches only the rows this till captured for that product
// in that warehouse and range.
namespace pos {

// Writes the line's AmountExcl, AmountDisc, AmountVAT, AmountLevy and AmountIncl from its own
// Quantity, Unit_price, Disc, Vat and Levy by the one line-value rule of data/, on the 0.05
// grid when `round` says so: whichever till command adds or changes a line, it is charged as
// the back office would charge it.
void putAmounts(db::DataSet &line, bool round);

// The special offer price when today lies inside its date range, else the selling price.
double sellingPrice(const db::DataSet &product, const QDate &today);

// The quantity of a product already in the open sale, all its lines together.
double quantityInSale(db::DataSet &openSale, const QString &productCode, const QString &warehouse);

// Logs a line taken out of the open sale (RvDelitems) and posts the row. A line without a cost
// field (an order line) logs the cost of its product.
void logClearedLine(const db::DataSet &line);
// Deletes the serial numbers this till captured for the line's product, warehouse and range.
void releaseSerials(const db::DataSet &line);
// Logs the current line, gives its serial numbers back and deletes it; a failed log is
// reported (raised again) only after the line is gone.
void clearLine(db::Table &lines);

// ---- finding the product -------------------------------------------------------------------

// Puts the product table on the product of the warehouse (the station's when empty) whose code,
// else whose barcode, is text.
bool locateProduct(const QString &text, const QString &warehouse = {});
// The product search on names beginning with text (every product when it is blank): the code
// chosen, or nothing when it was left otherwise or the list was empty.
std::optional<QString> searchProduct(const QString &text);
// The product search over the product query as it stands (its filter kept), in the station's
// warehouse: the code chosen, or nothing.
std::optional<QString> browseProducts();
// The same in the warehouse given.
std::optional<QString> browseProducts(const QString &warehouse);

// ---- prompts -------------------------------------------------------------------------------

// The number typed into the value keypad under caption, proposed when not null; nothing when it
// was cancelled.
std::optional<double> askValue(const QString &caption, const QString &proposed = QString());
// The quantity keypad, bordered with the product's name while it asks.
std::optional<double> askQuantity(const QString &productName);
// A unit price asked with gPriceEntry set: the price mode dialog when the station opens it for
// a price prompt (its price on OK), else the value keypad proposing the list price (the typed
// value on OK); the product's list price (UNIT_PRICEINCL) on any other way out.
double askUnitPrice();
// "Discount Entry ": true when a percent other than 0 was typed; pct then holds it, or 0 after
// the message when it lay outside 0 to the company's "Max Disc". Typing 0 clears it. pct is the
// discount its own window gives the lines entered next: the till's for its open sale, an office
// window's for its document, never another window's.
bool askLineDiscount(double &pct);
// "Extended Price Change Entry " proposing the line's total: the total typed, when not 0.
std::optional<double> askLineTotal(double currentTotal);

// ---- serial numbers ------------------------------------------------------------------------

// The memo text of a captured range: "first To : last" for a line whose quantity was asked and
// is above 1, else the first number alone; followed by a carriage return.
QString serialMemoText(qint64 first, double quantity, bool quantityAsked);
// Shows the serial capture for the current line of lineSource (with gSerialFrom and gSerialTo
// cleared first); on OK writes the range and its memo text into the line and posts it. False
// when the capture was left without OK (the line is untouched).
bool captureSerials(db::DataSource &lineSource, bool quantityAsked);

// ---- quick groups --------------------------------------------------------------------------

// Four group buttons over the groups table (RvGroups, table order), with "<<" and ">>" paging
// four at a time; each button keeps its group's code (at most 4 characters) in codes, and is
// enabled only when it holds one.
class QuickGroups
{
public:
    QuickGroups(std::array<QString *, 4> codes, std::array<QPushButton *, 4> buttons,
        QPushButton *prior, QPushButton *next);
    // The buttons two by two, "<<" and ">>" below them.
    QGridLayout *layOut() const;
    void fillFirst(); // the first four groups
    void next();
    void prior();
    QString code(int button) const; // 1 to 4, trimmed
    // The group item list of a button's group in the station's warehouse: the code chosen, or
    // nothing.
    std::optional<QString> pick(int button) const;

private:
    void fillFromCurrent();
    std::array<QString *, 4> m_codes;
    std::array<QPushButton *, 4> m_buttons;
    QPushButton *m_prior, *m_next;
};

} // namespace pos
