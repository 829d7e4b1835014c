#include "reports/EdReports.h"

TfmRepForm *fmRepForm = nullptr;
