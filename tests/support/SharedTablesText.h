#pragma once

// Every row of every shared table as text, sorted: what "nothing changed" is checked against
// after an action that was refused.
#include "data/Data.h"
#include "data/Schema.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QStringList>

namespace test {

inline QStringList sharedTablesAsText(TdmRivex &dm, const QStringList &except = {})
{
    QStringList out;
    for (const db::TableDef &t : data::sharedTables()) {
        if (except.contains(t.name))
            continue;
        db::Query q(&dm.dbRivex);
        q.setSql("Select * From " + t.name);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            QStringList cells;
            for (db::Field *f : q.fields())
                cells << f->asString();
            out << t.name + ": " + cells.join('|');
        }
    }
    out.sort();
    return out;
}

} // namespace test
