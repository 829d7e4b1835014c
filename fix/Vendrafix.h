#pragma once

// The utility's start-up: its five windows created once, in their fixed order, each reached
// through its global pointer; there is no splash and no login. Any failure (a missing client
// configuration or setting, a table file that cannot be opened) raises the error, and the
// program ends after showing it. DestroyForms frees them again, in reverse order.
namespace fix {

void CreateForms();
void DestroyForms();

} // namespace fix
