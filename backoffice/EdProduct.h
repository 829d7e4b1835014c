#pragma once

#include "backoffice/EntryForm.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"

class QLabel;
class QTabWidget;
namespace ui {
class DbGrid;
} // namespace ui

// "Add/Edit Stock Products": the products of the station's view of the stock table (every
// warehouse at the head office till), with their prices, costs and till settings, the
// product's sales lines, and the commands over the whole table (F2 search, F3 price
// recalculation, F4 to F6 copies and the price list, "A" on-hand rebuild).
//
// Price rules act only while the row is edited or inserted (the VAT code's in any state); the
// data layer then recomputes the markup (on the 0.05 grid) and the margin. The batch commands
// run only while the row browses, each in one transaction.
class TfmEdProduct : public TEntryForm
{
    Q_OBJECT

public:
    explicit TfmEdProduct(QWidget *parent = nullptr);
    ~TfmEdProduct() override;

    // The product and warehouse the window stands on (empty when none), for the reports its
    // buttons start.
    QString CurrentProduct() const;
    QString CurrentWarehouse() const;

    QTabWidget *mpages;
    QWidget *Details, *Sales, *Movement, *Discounts;
    QTabWidget *pcPrices; // the multi-price pages, shown under AUTOMODE
    ui::DbEdit *DBEdit1; // "Product Code"
    ui::DbEdit *DBEdit17; // "Markup %"
    ui::DbEdit *DBEdit18; // "Sales Price" (without VAT)
    ui::DbEdit *DBEdit20; // "Sales Price Inclusive"
    ui::DbLookupComboBox *DBLookupComboBox2; // "VAT Code"
    ui::DbCheckBox *cbSerialised; // "Has Serial No's"
    ui::DbCheckBox *cbPrice; // "Ask Price ?"
    QLabel *Label17; // "Sales Price": click
    QLabel *Label18; // "Cost Price": double-click
    QLabel *lbCost; // "Cost" of the pricing page: double-click
    ui::DbGrid *SalesGrid, *MovementGrid;
    QPushButton *bbPreview; // "&Movement"
    QPushButton *bbSerial; // "&Serial No's"
    QPushButton *sbUpdate; // "A"
    QPushButton *sbup; // "UP", hidden
    QPushButton *F2, *F3, *F4, *F5, *F6; // hidden, pressed by the keys

    db::Query Query1; // the product's lines in its warehouse
    db::DataSource QuerySource;

    void FormActivate();
    void ActiveSourceStateChange() override;
    void ActiveSourceDataChange();
    // Re-reads the current product's lines (navigator, page change, state change).
    void RequeryLines();
    void SalesEnter();
    void MovementEnter();
    void FormCloseQuery();
    void bbCloseClick() override;
    void bbSaveClick() override; // a price being typed counts as left

    // Price rules.
    void DBEdit17Exit(); // leaving the markup
    void DBEdit18Exit(); // leaving the selling price
    void DBEdit20KeyPress(); // Enter in the inclusive price
    void DBLookupComboBox2CloseUp(); // a VAT code chosen
    // Leaving a price box by any way (Tab, Enter, a click elsewhere, Save) applies its rule.
    void PriceLeft(QObject *box);
    void Label17Click(); // "Sales Price": the price including VAT
    void Label18DblClick(); // "Cost Price": the cost including VAT

    // Commands.
    void FindRecord() override { F2Click(); }
    bool MayDelete() override;
    void F2Click(); // search
    void F3Click(); // price recalculation
    void F4Click(); // "Copy to Whouse"
    void F5Click(); // "Copy to All Whouse"
    void F6Click(); // "Copy Price List"
    void sbUpdateClick(); // "A": on hand from the item lines
    void sbupClick(); // "UP": import of the older product table
    void SpeedButton1Click(); // shows the code with the two zeros it would take

    void FormKeyDown(int key, bool inCodeBox);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildDetails();
    void buildPrices(QWidget *parent);
    void QueryCalcFields(db::DataSet &ds);
    void openLines(const QString &sql);
    bool mayRunBatch() const;
    void runBatch(const std::function<void()> &work);
    double vatRate() const;
    int m_dataListener = 0;
    double m_markupOnEntry = 0; // MARKUP as the markup box was entered
};

extern TfmEdProduct *fmEdProduct;
