#pragma once

// The base of the daily till lists (pay-outs, cash drops, voided sales) of one shift: A4
// portrait, a page header with the title (bold, centred), the company name and "Page : ", a page
// footer "Printed on : " with date and time, one group whose footer sums a field of its rows,
// one line per row in columns, and a summary with the lines a verifier signs.
//
// Invariants: it only reads; the group's sum starts from 0 at every group and every run and
// takes every row of the group, printed or not.

#include "reports/ReportWindow.h"

class DailyListWindow : public ReportWindow
{
public:
    // A column: its caption over the field of Query1 printed under it.
    struct Column
    {
        const char *caption;
        const char16_t *field;
        double left, width;
        QString mask = {};
        bool right = false;
    };

    // Rewrites Query1 as the report command does (the till line only away from till "Z") and
    // sets :mshiftno.
    virtual void SetShift(qint32 shiftNo);

    report::Group *ShiftGroup = nullptr;

protected:
    DailyListWindow(const QString &title, std::vector<Line> lines);

    // The group on the key, its header's captions and fields ({caption, field} pairs on one
    // line), the column captions under them, the detail's columns and the footer: the caption
    // and the sum of sumField under the mask.
    void build(std::function<QVariant()> key,
        std::vector<std::pair<const char *, const char16_t *>> headerFields,
        const std::vector<Column> &columns, const char *footerCaption, const char16_t *sumField,
        const QString &footerMask);

    std::vector<Line> m_lines;
};
