#pragma once

// The report launcher's current report: the one slot through which the launcher, the main
// window's report commands and the product window run their reports. A caller configures a
// report window, hands its report to SetReport and then prints or previews CurrentReport.
// The launcher's own window (its tabs, period and buttons) is built on this class.

namespace report {
class Report;
}

class TfmRepForm
{
public:
    TfmRepForm() = default;
    TfmRepForm(const TfmRepForm &) = delete;
    TfmRepForm &operator=(const TfmRepForm &) = delete;

    // Makes the report the current report. Nothing else.
    void SetReport(report::Report &report) { m_current = &report; }
    // The current report; null until a report was set.
    report::Report *CurrentReport() const { return m_current; }

private:
    report::Report *m_current = nullptr;
};

extern TfmRepForm *fmRepForm;
