#include "data/PostingHelpers.h"

#include "data/VarGlobal.h"
#include "platform/db/Table.h"

namespace posting {

void walkHeaderLines(db::Table &lines, const QVariant &lineNo, const QString &transType,
    bool skipAfter, const std::function<void()> &perLine)
{
    const db::Filter ownFilter = lines.filter();
    const bool ownFiltered = lines.filtered();
    gSkipLinePosting = true;
    gTotalsFrozen = true;
    gDetailFilter = db::Filter::eq(QStringLiteral("LINENO"), lineNo)
        && db::Filter::eq(QStringLiteral("TRANSTYPE"), transType);
    lines.disableControls();
    const auto done = [&] {
        gSkipLinePosting = skipAfter;
        gTotalsFrozen = false;
        lines.setFiltered(false);
        lines.setFilter(ownFilter);
        lines.setFiltered(ownFiltered);
        lines.enableControls();
    };
    try {
        lines.setFilter(gDetailFilter);
        lines.setFiltered(true);
        for (lines.first(); !lines.eof(); lines.next())
            perLine();
    } catch (...) {
        done();
        throw;
    }
    done();
}

} // namespace posting
