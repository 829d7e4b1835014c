#pragma once

// The document a window enters, for a test that types rows or lines as that window would: the
// test builds the value the way the window builds it from its own fields and holds it, as a shown
// window holds its entry, until leave() or the helper's end.
#include "data/Codes.h"
#include "data/Data.h"
#include "data/PostingRun.h"

#include <functional>
#include <optional>

namespace test {

// A back-office document: its type, title and ledger module, entered at the office.
inline PostingDocument officeDocument(const QString &transType, const QString &title = {},
    const QString &module = QString(ModuleCode::Inventory))
{
    PostingDocument document;
    document.transType = transType;
    document.title = title;
    document.module = module;
    return document;
}

class EnteredDocument
{
public:
    // Enters `document` from now on, in place of what was entered before.
    void enter(PostingDocument document)
    {
        if (m_entry)
            m_entry->setDocument(std::move(document));
        else
            m_entry.emplace(*dmRivex, std::move(document));
    }
    // The window's fields change what it enters (a type chosen, a name typed).
    void change(const std::function<void(PostingDocument &)> &edit)
    {
        PostingDocument document = this->document();
        edit(document);
        enter(std::move(document));
    }
    // The window is hidden: nothing of it is entered any more.
    void leave() { m_entry.reset(); }

    PostingDocument document() const { return m_entry ? m_entry->document() : PostingDocument(); }

private:
    std::optional<DocumentEntry> m_entry;
};

} // namespace test
