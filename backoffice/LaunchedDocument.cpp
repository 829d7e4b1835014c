/*
 * Builds the launched window's document from the shared type, module, till and title variables.
 */
#include "backoffice/LaunchedDocument.h"

#include "data/VarGlobal.h"

PostingDocument LaunchedDocument()
{
    PostingDocument document;
    document.transType = gTransType;
    document.module = gModule;
    document.till = gPosDocument;
    document.title = gTransTitle;
    return document;
}
