#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QPushButton;
namespace ui {
class DbCheckBox;
class DbNavigator;
class FieldLink;
} // namespace ui

// "Local System Setup": the station row (RvLastno of the working directory), each setting under
// the caption this site knows it by. Save posts the row and reloads the shared variables the
// till reads, so the new till code and warehouse hold at once; Close drops what was typed.
// A till code is required (blank is never stored); a new station's warehouse must be on file.
//
// The device settings are stored as typed: a device is opened only through the port map of
// the client configuration, so nothing typed here names a file.
class TfmLocalSetup : public QDialog
{
    Q_OBJECT

public:
    explicit TfmLocalSetup(QWidget *parent = nullptr);
    ~TfmLocalSetup() override;

    ui::DbNavigator *Navigator; // hidden
    ui::DbCheckBox *cbOpenDrawer; // "Open Cash Drawer Always" (TILLOPEN)
    ui::DbCheckBox *cbDisableDrawer; // "Disable Drawer Button " (TILLOPEN too)
    QCheckBox *cbDisableSound; // bound to no field
    QButtonGroup *rgColumns; // PRNSIZE: "30" or "40"
    QPushButton *BitBtn2; // Save, the default button
    QPushButton *BitBtn1; // Close

    // The control showing a field of the station row (the first, when two share it).
    QWidget *controlFor(const QString &field) const;

    // Opens on a new station row with its defaults (a working directory's first start): Save
    // keeps it and closes the window; true when it was saved.
    bool NewStation();

    void BitBtn2Click();
    void BitBtn1Click();
    void reject() override;

private:
    void loadColumns();
    bool stationRowValid();
    QString tillCodeHolder(const QString &till);
    bool m_newStation = false;
    std::unique_ptr<ui::FieldLink> m_columns;
};

extern TfmLocalSetup *fmLocalSetup;
