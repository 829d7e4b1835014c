#pragma once

#include "backoffice/LaunchTarget.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"

#include <QDialog>

#include <memory>

class QPushButton;
namespace ui {
class DbGrid;
} // namespace ui

// "Debtors Open Items": the open documents of one account, from which the receipt window takes
// the number of the row chosen. The receipt launchers set the statement of Query1 (:mcustno);
// the receipt window binds the account and opens it. The window only reads.
class TfmQSales : public QDialog
{
    Q_OBJECT

public:
    explicit TfmQSales(QWidget *parent = nullptr);
    ~TfmQSales() override;

    db::Query Query1;
    db::DataSource dsQuery1;
    ui::DbGrid *dbItems; // "Type", "Number", "Date", "Balance"
    QPushButton *bbClose;

    // What is open of the current row: its amount for a cash sale, else what is still unpaid.
    double Balance() const;

    LaunchTarget &target();

private:
    class Target;
    std::unique_ptr<Target> m_target;
};

extern TfmQSales *fmQSales;
