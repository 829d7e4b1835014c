#pragma once

// The utility's start-up: its five windows created once, in their fixed order, each reached
// through its global pointer; there is no splash and no login. CreateForms makes the access
// window alone, which touches no table; the four that open the tables are made once the access
// code is accepted (CreateWorkForms), so nothing is opened, or made, in the data directory
// before. Any failure (a missing client configuration or setting, a table file that cannot be
// opened) raises the error. DestroyForms frees them again, in reverse order.
namespace fix {

void CreateForms();
void CreateWorkForms(); // nothing when they are made already
void DestroyForms();

} // namespace fix
