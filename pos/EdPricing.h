#pragma once

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;

// The price mode dialog: picks the retail, wholesale or distributor price of the product the
// product table stands on. Opened while an item is entered and its price is asked under the
// station's auto mode. Every choice (and the opening itself, which chooses retail) puts the price
// into gLinePrice and, as text, into txtPrice; OK closes with result 1 and the caller reads
// txtPrice. Any other way out leaves the caller to take the retail price.
class TfmEdPricing : public QDialog
{
    Q_OBJECT

public:
    explicit TfmEdPricing(QWidget *parent = nullptr);
    ~TfmEdPricing() override;

    QPushButton *bbRetail; // "R E T A I L"
    QPushButton *bbWsale; // "W H O L E S A L E"
    QPushButton *bbDist; // "D I S T R I B U T O R"
    QLineEdit *txtPrice; // read-only
    QPushButton *bbOk; // modal result 1

    void FormActivate();
    void bbRetailClick();
    void bbWsaleClick();
    void bbDistClick();

    // The price of the dialog's last choice, or nothing when it closed otherwise than OK.
    static std::optional<double> Ask();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void choose(const char16_t *priceField);
};

extern TfmEdPricing *fmEdPricing;
