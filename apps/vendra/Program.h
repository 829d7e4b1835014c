#pragma once

// The whole program's windows and their connections: the windows of the cash control, the back
// office and the reports join the start-up's creation order (ProgramWindows), and once the login
// is accepted the till's buttons and the Back Office page are connected to them
// (ConnectProgram). DisconnectProgram lets the page go again before the windows are freed.
#include "pos/Startup.h"

#include <vector>

std::vector<Creation> ProgramWindows();
void ConnectProgram();
void DisconnectProgram();
