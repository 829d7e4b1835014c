#include "fix/EdTables.h"

namespace fix {

TfmEditTable *fmEditTable = nullptr;

TfmEditTable::TfmEditTable(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmEditTable"));
    setWindowTitle(QStringLiteral("Table Edit"));
}

} // namespace fix
