#pragma once

#include "pos/Startup.h"

#include <vector>

// The windows of the cash control, the back office and the reports, in the order the program
// creates them after the till's own.
std::vector<Creation> ProgramWindows();
