#pragma once
// A report laid out and read back band by band: each printed band as "band:text|text", page
// bands included, so tests can see which band printed which texts in which order.
#include "platform/report/Layout.h"
#include "platform/report/Page.h"
#include "platform/report/Report.h"

#include <QStringList>

namespace test {

inline QStringList bandRows(report::Report &r)
{
    auto pages = r.layout();
    pages->finish();
    QStringList out;
    for (int p = 0; p < pages->pagesReady(); ++p)
        for (const report::Row &row : pages->page(p).rows) {
            QStringList texts;
            for (const report::Cell &c : row.cells)
                texts << c.text;
            out << report::bandTypeName(row.band) + ':' + texts.join('|');
        }
    return out;
}

} // namespace test
