#pragma once

// The document a back-office window enters, as its launcher handed it over. While the window
// is shown the document is the data module's current entry, so the rows it inserts and the
// lines typed into it are stamped with it; once the window is hidden it is not, whichever
// window was opened before or after it.

#include "data/PostingRun.h"

#include <optional>

class QHideEvent;
class QShowEvent;

class EnteredDocument
{
public:
    const PostingDocument &operator*() const { return m_document; }
    const PostingDocument *operator->() const { return &m_document; }

    // The launcher's document, or the window's own fields changed it (a number typed).
    void set(PostingDocument document);
    // The window is shown: what it enters is its document ...
    void enter();
    // ... and hidden: it enters nothing any more.
    void leave() { m_entry.reset(); }
    bool entered() const { return m_entry.has_value(); }
    // The window's own show and hide; minimising and restoring it change nothing.
    void shown(const QShowEvent &event);
    void hidden(const QHideEvent &event);

private:
    PostingDocument m_document;
    std::optional<DocumentEntry> m_entry;
};
