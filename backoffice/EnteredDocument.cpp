/*
 * Holds the launcher's document, plus a DocumentEntry built from dmRivex while the window is
 * shown. set updates a live entry in place, and enter creates an entry only once and only when the
 * data module exists.
 */
#include "backoffice/EnteredDocument.h"

#include "data/Data.h"

#include <QHideEvent>
#include <QShowEvent>

void EnteredDocument::set(PostingDocument document)
{
    m_document = std::move(document);
    if (m_entry)
        m_entry->setDocument(m_document);
}

void EnteredDocument::enter()
{
    if (!m_entry && dmRivex)
        m_entry.emplace(*dmRivex, m_document);
}

void EnteredDocument::shown(const QShowEvent &event)
{
    if (!event.spontaneous())
        enter();
}

void EnteredDocument::hidden(const QHideEvent &event)
{
    if (!event.spontaneous())
        leave();
}
