#pragma once

// The ending every report command of the main window shares: the report becomes the
// launcher's current report, the print question is asked with the caption it has, and Yes
// prints the current report while any other answer previews it.

namespace report {
class Report;
}

void RunReportCommand(report::Report &report);

class ReportWindow;
// The same for a report window whose parameters were just set: its main query is opened anew
// first.
void RunReportCommand(ReportWindow &window);
