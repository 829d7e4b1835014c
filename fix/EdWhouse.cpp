#include "fix/EdWhouse.h"

namespace fix {

TfmEdWhouse *fmEdWhouse = nullptr;

TfmEdWhouse::TfmEdWhouse(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmEdWhouse"));
    setWindowTitle(QStringLiteral("Purge Data From Warehouse"));
    CnQuery1.name = QStringLiteral("CnQuery1");
    CnQuery1.setAliasName(QStringLiteral("Rivex"));
    CnQuery1.open();
}

} // namespace fix
