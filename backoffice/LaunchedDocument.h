#pragma once

// The document a back-office window was launched to enter. Its launcher sets the type, module,
// till mode and title in the shared variables just before it shows the window; the window keeps
// them from then on, so that nothing another window or the till sets while it is open reaches
// the document it posts.

#include "data/PostingRun.h"

PostingDocument LaunchedDocument();
