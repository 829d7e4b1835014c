/*
 * Makes and frees the utility's windows through their global pointers. create allocates into a
 * pointer, and destroy deletes it and sets it to null, so a window never made or already freed can
 * be destroyed again.
 */
#include "fix/Vendrafix.h"

#include "fix/EdPassWord.h"
#include "fix/EdTables.h"
#include "fix/EdUtilities.h"
#include "fix/EdWhouse.h"
#include "fix/Upgrade.h"

namespace fix {

namespace {

template<typename T> void create(T *&global)
{
    global = new T;
}

template<typename T> void destroy(T *&global)
{
    delete global;
    global = nullptr;
}

} // namespace

void CreateForms()
{
    try {
        create(fmUpgrade);
    } catch (...) {
        DestroyForms();
        throw;
    }
}

void CreateWorkForms()
{
    // fmReindex stays set only when all four windows were made, so it marks the set as complete.
    if (fmReindex)
        return;
    try {
        create(fmReindex);
        create(fmEditTable);
        create(fmPassword);
        create(fmEdWhouse);
    } catch (...) {
        destroy(fmEdWhouse);
        destroy(fmPassword);
        destroy(fmEditTable);
        destroy(fmReindex);
        throw;
    }
}

void DestroyForms()
{
    destroy(fmEdWhouse);
    destroy(fmPassword);
    destroy(fmEditTable);
    destroy(fmReindex);
    destroy(fmUpgrade);
}

} // namespace fix
