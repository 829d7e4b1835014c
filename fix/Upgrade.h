#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace fix {

// The utility's main window, its access gate "Vendra Upgrade Module": the right access code
// opens the maintenance window; a wrong one does nothing at all. The code is a setting of the
// client configuration ([Security] UtilityCode), kept there only as its Argon2id hash and
// checked through the one password verifier; the typed text is wiped after every check.
class TfmUpgrade : public QWidget
{
public:
    explicit TfmUpgrade(QWidget *parent = nullptr);
    ~TfmUpgrade() override;

    QLabel *Label1; // "Enter Password"
    QLineEdit *txtPassword; // upper case, shown as "*"
    QPushButton *bbOkay;
    QPushButton *bbClose;

    void FormActivate();
    void bbOkayClick();

protected:
    bool event(QEvent *event) override;

private:
    QString m_accessHash;
};

extern TfmUpgrade *fmUpgrade;

} // namespace fix
