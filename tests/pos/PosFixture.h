#pragma once

#include "data/Data.h"
#include "data/Querys.h"
#include "data/VarGlobal.h"
#include "platform/db/DbFixture.h"
#include "support/DialogsFixture.h"
#include "support/GlobalWindows.h"

namespace test {

// A till's world for window tests: a data directory, the station's working directory with its
// station row, a company, a warehouse, and both data modules open; scripted dialogs.
class PosFixture : public DialogsFixture
{
protected:
    void SetUp() override
    {
        DialogsFixture::SetUp();
        ASSERT_TRUE(tmp.isValid());
        dataDir = test::enterStation(tmp.path(), oldDir);
        QDir().mkpath(tmp.path() + "/run");
        qputenv("XDG_RUNTIME_DIR", (tmp.path() + "/run").toUtf8());
        dmRivex = new TdmRivex;
        dmRivex->DataModuleCreate();
        dmQuery = new TdmQuery(*dmRivex);
        dmQuery->DataModuleCreate();
        set(dmRivex->taSystemId,
            {{"COMPANY", "Test Stores"}, {"TERM", "01"}, {"SHIFTNO", 5}, {"PRESTATE", false}});
        set(dmRivex->taLastno,
            {{"TILLNO", "02"}, {"WHOUSE", "0001"}, {"POS", true}, {"BOffice", true},
                {"POLETYPE", "0"}, {"SHIFTNO", 1}, {"CSLCAT", 1}, {"DRAWLIMIT", 100000.0}});
        set(dmRivex->taWhouse, {{"CODE", "0001"}, {"DESCRIPTION", "Branch Store"}});
        gUserCode = "CLERK";
        gUserName = "Clerk One";
        gUserCategory = "A";
        gUserLevel = 5;
    }
    void TearDown() override
    {
        test::dropGlobals(dmQuery, dmRivex);
        QDir::setCurrent(oldDir);
        DialogsFixture::TearDown();
    }

    // Appends one row with the given field values.
    static void set(db::Table &t, const QVariantMap &values)
    {
        t.append();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            t.fieldByName(it.key())->setValue(it.value());
        t.post();
    }

    // Writes one row straight into a table, past the data module's events.
    static void insert(const QString &table, const QVariantMap &values)
    {
        db::Table t(&dmRivex->dbRivex, table);
        t.open();
        t.append();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            t.fieldByName(it.key())->setValue(it.value());
        t.post();
    }

    QTemporaryDir tmp;
    QString dataDir, oldDir;
};

} // namespace test
