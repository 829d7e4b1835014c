#pragma once

#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"
#include "pos/PrintDlg.h"
#include "reports/EdReports.h"
#include "reports/ReportCommand.h"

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
        delete fmRepForm;
        delete fmPrintDlg;
        fmRepForm = nullptr;
        fmPrintDlg = nullptr;
        Base::TearDown();
    }
    // The print question answered No, then the preview closed; what was shown meanwhile.
    QStringList runPreviewing(void (*command)())
    {
        this->dialogs->answerModal(ui::mrNo).answerModal(ui::mrOk);
        const size_t before = this->dialogs->shown().size();
        command();
        QStringList shown;
        for (size_t i = before; i < this->dialogs->shown().size(); ++i)
            shown << this->dialogs->shown()[i].text;
        return shown;
    }

    std::function<void(report::Report &)> savedPrint;
    std::vector<report::Report *> printed;
};

} // namespace test
