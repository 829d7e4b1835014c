#pragma once

// The screen the program runs on. The program reads the screen size at start-up. It does not
// switch display modes: on Linux the resolution belongs to the desktop session and its user, so
// the call that would switch it is kept, for its callers, as a documented no-op.

#include <QSize>

namespace devices {

// The primary screen's size in pixels; 0 x 0 when there is no screen (or no GUI application).
QSize screenSize();

// Does nothing on Linux: display modes are not switched on this platform.
void setDisplayResolution(int width, int height);

} // namespace devices
