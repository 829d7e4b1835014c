#pragma once

// The program's start-up: the splash, every window and data module created once in its fixed
// order while the gauge advances, then the login. True when the login was accepted and the
// message loop may run; false when the program is to end (another copy runs, a table could
// not be opened, the login was refused). VendraShutdown frees what the start-up created.
bool VendraStartup();
void VendraShutdown();
