#pragma once

#include "pos/PosFixture.h"

#include "support/PdfText.h"

#include "platform/report/Layout.h"

namespace test {

// The data directory of a till for the report windows, with the helpers to fill its tables and
// read a report back.
class ReportFixture : public PosFixture
{
protected:
    // Every row of every page but the page header and footer: the band and its texts.
    static QStringList rows(report::Report &r)
    {
        auto pages = r.layout();
        pages->finish();
        QStringList out;
        for (int p = 0; p < pages->pagesReady(); ++p)
            for (const report::Row &row : pages->page(p).rows) {
                if (row.band == report::BandType::PageHeader
                    || row.band == report::BandType::PageFooter)
                    continue;
                QStringList texts;
                for (const report::Cell &c : row.cells)
                    texts << c.text;
                out << report::bandTypeName(row.band) + ':' + texts.join('|');
            }
        return out;
    }
    // The texts of the rows of one kind of band ("groupFooter").
    static QStringList bandRows(report::Report &r, const QString &band)
    {
        QStringList out;
        for (const QString &row : rows(r))
            if (row.startsWith(band + ':'))
                out << row.mid(band.size() + 1);
        return out;
    }
    static int pageCount(report::Report &r)
    {
        auto pages = r.layout();
        pages->finish();
        return pages->pagesReady();
    }

    QString pdfPath(const QString &name) const { return tmp.path() + '/' + name + ".pdf"; }

    // Runs a report command with its print question answered No and the preview closed; gives
    // the windows shown.
    QStringList runPreviewing(void (*command)())
    {
        dialogs->answerModal(ui::mrNo).answerModal(ui::mrOk);
        const size_t before = dialogs->shown().size();
        command();
        QStringList windows;
        for (size_t i = before; i < dialogs->shown().size(); ++i)
            windows << dialogs->shown()[i].text;
        return windows;
    }
};

} // namespace test
