#pragma once

#include "platform/db/Connection.h"

#include <QDialog>

namespace fix {

// The warehouse purge "Purge Data From Warehouse". No command shows it; it is created at
// start-up in its place in the order, and its connection on the alias "Rivex" connects then,
// so the utility does not start where the alias is not defined. It purges nothing yet.
class TfmEdWhouse : public QDialog
{
public:
    explicit TfmEdWhouse(QWidget *parent = nullptr);

    db::Connection CnQuery1; // alias "Rivex"
};

extern TfmEdWhouse *fmEdWhouse;

} // namespace fix
