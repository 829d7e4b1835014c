#pragma once

// The warehouse listing (A4 portrait, two columns): code and description of every warehouse,
// down the first column of a page and then the second.

#include "reports/ReportWindow.h"

class TfmListRpt : public ReportWindow
{
public:
    TfmListRpt();

    static QStringList DesignSql();
};

extern TfmListRpt *fmListRpt;
