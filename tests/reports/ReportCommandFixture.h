#pragma once

#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"
#include "pos/PrintDlg.h"
#include "reports/EdReports.h"
#include "reports/ReportCommand.h"
#include "support/GlobalWindows.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace test {

// The main window's report commands over a fixture of report data: the print question and the
// report launcher exist, and Yes records the report as printed instead of reaching a printer.
template<typename Base> class ReportCommandFixture : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        fmPrintDlg = new TfmPrintDlg;
        fmRepForm = new TfmRepForm;
        savedPrint = PrintReport;
        PrintReport = [this](report::Report &r) { printed.push_back(&r); };
    }
    void TearDown() override
    {
        PrintReport = savedPrint;
        test::dropGlobals(fmRepForm, fmPrintDlg);
        Base::TearDown();
    }
    std::function<void(report::Report &)> savedPrint;
    std::vector<report::Report *> printed;
};

} // namespace test
