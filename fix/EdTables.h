#pragma once

#include <QDialog>

namespace fix {

// The table editor "Table Edit". Created at start-up in its place in the order; it edits no
// table yet, and the maintenance window's "Tables" button that would show it stays disabled.
class TfmEditTable : public QDialog
{
public:
    explicit TfmEditTable(QWidget *parent = nullptr);
};

extern TfmEditTable *fmEditTable;

} // namespace fix
