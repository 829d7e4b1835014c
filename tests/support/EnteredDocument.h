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
    // Enters `document` from now on, in place of what was entered before (from when the data
    // module is open, when it is not yet).
    void enter(PostingDocument document)
    {
        m_document = std::move(document);
        TdmRivex *dm = m_dm ? m_dm : dmRivex;
        if (m_entry)
            m_entry->setDocument(m_document);
        else if (dm)
            m_entry.emplace(*dm, m_document);
    }
    // Enters into that data module (a test's own, not dmRivex) from now on.
    void bind(TdmRivex &dm)
    {
        m_entry.reset();
        m_dm = &dm;
        enter(m_document);
    }
    // The window's fields change what it enters (a type chosen, a name typed).
    void change(const std::function<void(PostingDocument &)> &edit)
    {
        PostingDocument document = this->document();
        edit(document);
        enter(std::move(document));
    }
    // The window is hidden: nothing of it is entered any more.
    void leave()
    {
        m_entry.reset();
        m_document = {};
        m_dm = nullptr;
    }

    const PostingDocument &document() const { return m_document; }

private:
    PostingDocument m_document;
    TdmRivex *m_dm = nullptr;
    std::optional<DocumentEntry> m_entry;
};

} // namespace test

namespace test {

// The document the test's window enters, set field by field as the window's own fields give it;
// a fixture that opens its own data module leaves it (entered().leave()) before closing that.
inline EnteredDocument &entered()
{
    static EnteredDocument document;
    return document;
}
inline void enterType(const QString &transType)
{
    entered().change([&](PostingDocument &d) { d.transType = transType; });
}
inline void enterTitle(const QString &title)
{
    entered().change([&](PostingDocument &d) { d.title = title; });
}
inline void enterModule(const QString &module)
{
    entered().change([&](PostingDocument &d) { d.module = module; });
}
inline void enterTill(bool till)
{
    entered().change([&](PostingDocument &d) { d.till = till; });
}
inline void enterNumber(const QString &number)
{
    entered().change([&](PostingDocument &d) { d.number = number; });
}
inline void enterBank(const QString &bank)
{
    entered().change([&](PostingDocument &d) { d.bank = bank; });
}
inline void enterTender(bool tenderEntry)
{
    entered().change([&](PostingDocument &d) { d.tenderEntry = tenderEntry; });
}

} // namespace test
