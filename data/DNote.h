#pragma once

// The A4 delivery note (TfmDNote): the goods of a delivery note of RvLocal with their serial
// numbers, for the customer to sign. PrepareDocumentReport (data/Invoice2.h) points it at the
// current delivery note; the caller then previews, prints or exports QuickRep1.
//
// Invariants: printing only reads; the note is selected by its internal line number and type
// and its lines are joined to their products outer, so a line whose product row is gone still
// prints; a note without its customer has no pages.

#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"

class TfmDNote
{
public:
    TfmDNote();
    ~TfmDNote();
    TfmDNote(const TfmDNote &) = delete;
    TfmDNote &operator=(const TfmDNote &) = delete;

    db::Query Query1; // one row per delivery note
    db::Query Query2; // the lines of the note Query1 stands on
    report::Report QuickRep1;

    // Puts the statements in and opens both queries on the note of the given type that the
    // header table stands on.
    void Prepare(const QString &transType, const db::Table &header);
    // The forms close both queries when they are closed.
    void FormClose();

private:
    void buildPageHeader();
    void buildGroup();
    void buildLines();
    void buildFooters();
};

extern TfmDNote *fmDNote;
