#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Table.h"

#include <QWidget>

class QLabel;
class QProgressBar;

// The start-up splash: the product's picture, the company's name and address, and the load
// gauge that advances while the windows and data modules are created.
class TfmSplash : public QWidget
{
public:
    TfmSplash();
    ~TfmSplash() override;

    QLabel *COMPANY;
    QLabel *ADDRESS1;
    QLabel *ADDRESS2;
    QProgressBar *Loading;

    void FormCreate();
    void FormActivate();
    void FormClose();

    // Advances the gauge, never past its maximum.
    void advance(int step);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    db::Connection m_connection;
    db::Table m_company;
};

extern TfmSplash *fmSplash;
