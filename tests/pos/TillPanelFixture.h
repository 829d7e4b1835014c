#pragma once

#include "MainWindowFixture.h"

#include "pos/BackOfficeServices.h"
#include "pos/TillServices.h"

namespace test {

// The main window of the till with the gate passwords of its cashier panel: the user's own
// "MINE", the manager's "BOSS". The till and back-office services a test connects are
// disconnected after it.
class TillPanelFixture : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        gUserPassword = db::hashPassword("MINE");
        dmRivex->taSystemId.edit();
        dmRivex->taSystemId.fieldByName(u"MPASSWORD")->setValue(db::hashPassword("BOSS"));
        dmRivex->taSystemId.post();
    }
    void TearDown() override
    {
        tillServices() = {};
        backOfficeServices() = {};
        MainWindowFixture::TearDown();
    }
};

} // namespace test
