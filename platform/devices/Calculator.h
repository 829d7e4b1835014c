#pragma once

// The desktop calculator the till offers. It is started as a separate program that lives on its
// own: the till neither waits for it nor ends it. When the desktop has no calculator, nothing
// happens.

namespace devices {

// Starts the first calculator found among gnome-calculator, kcalc, galculator and xcalc.
void startCalculator();

} // namespace devices
