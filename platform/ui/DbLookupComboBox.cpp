/*
 * Keeps a combo box's items in step with the rows of a list data set, and its selection in step
 * with a key field of the bound record. The FieldLink reports changes of the bound record, while a
 * listener on the list source marks the item list stale. load() first rebuilds the items through
 * fillList() when they are stale and the list data set may be walked, then selects the item whose
 * key equals the field. choose() writes the picked key back and reloads. m_filling keeps the
 * listener from reacting to the moves of the list walk itself.
 */
#include "platform/ui/DbLookupComboBox.h"

#include "platform/db/DataSet.h"

namespace ui {

DbLookupComboBox::DbLookupComboBox(QWidget *parent)
    : QComboBox(parent)
{
    m_link.onDataChange = [this] { load(); };
    connect(this, &QComboBox::activated, this, [this](int i) { choose(i); });
}

DbLookupComboBox::~DbLookupComboBox()
{
    if (m_list)
        m_list->removeListener(m_listListener);
}

void DbLookupComboBox::setListSource(db::DataSource *source)
{
    if (m_list == source)
        return;
    if (m_list)
        m_list->removeListener(m_listListener);
    m_list = source;
    m_listListener = 0;
    if (m_list)
        m_listListener = m_list->addListener([this](db::DataSource::Event e, db::Field *) {
            using E = db::DataSource::Event;
            if (m_filling || e == E::FieldChanged)
                return; // our own walk, or typing in a row not yet posted
            if (e == E::Destroyed) {
                // The source is going away, so it is forgotten and neither the destructor nor a
                // later call touches it.
                m_list = nullptr;
                m_listListener = 0;
            }
            // Any other event, such as a move or a post, only marks the list stale so the next
            // load reads it again; an open, a close or the source's destruction reloads at once.
            m_listDirty = true;
            if (e == E::ActiveChanged || e == E::Destroyed)
                load();
        });
    m_listDirty = true;
    load();
}

void DbLookupComboBox::setKeyField(const QString &name)
{
    m_keyField = name;
    m_listDirty = true;
    load();
}

void DbLookupComboBox::setListField(const QString &name)
{
    m_listField = name;
    m_listDirty = true;
    load();
}

void DbLookupComboBox::fillList()
{
    db::DataSet *ds = m_list ? m_list->dataSet() : nullptr;
    // When the list is stale but there is no data set, the data set is closed, or no key field is
    // set, the list is just emptied.
    const bool open = ds && ds->active() && !m_keyField.isEmpty();
    // Moving a data set in edit would post it; one walked with controls disabled is busy.
    if (!m_listDirty
        || (open && (ds->state() != db::DataSetState::Browse || ds->controlsDisabled())))
        return;
    m_listDirty = false;
    m_filling = true;
    clear();
    if (open) {
        runAction([&] {
            const db::Field *key = ds->fieldByName(m_keyField);
            // "ACCOUNTNO;ACCOUNT" shows both fields of each row.
            std::vector<const db::Field *> shown;
            for (const QString &name :
                (m_listField.isEmpty() ? m_keyField : m_listField).split(u';'))
                shown.push_back(ds->fieldByName(name.trimmed()));
            // The walk moves the cursor, so the current row is remembered and restored afterwards;
            // without a valid bookmark the data set is left on its first row.
            const db::Bookmark home = ds->bookmark();
            ds->disableControls();
            try {
                for (ds->first(); !ds->eof(); ds->next()) {
                    QStringList texts;
                    for (const db::Field *f : shown)
                        texts << f->asString().trimmed();
                    addItem(texts.join(QStringLiteral("  ")), key->value());
                }
                if (home.isValid())
                    ds->gotoBookmark(home);
                else
                    ds->first();
            } catch (...) {
                ds->enableControls();
                // Controls are enabled again before the error goes on to runAction, which shows
                // it.
                throw;
            }
            ds->enableControls();
        });
    }
    m_filling = false;
}

void DbLookupComboBox::load()
{
    fillList();
    const db::Field *f = m_link.field();
    if (!f)
        return; // bound to no field: a plain list that keeps what was chosen
    int index = -1;
    if (f && !f->isNull()) {
        const QString key = f->value().toString();
        // Keys are compared as strings, so 5 and "5" match; with no match the index stays -1 and
        // the combo shows no row.
        for (int i = 0; i < count() && index < 0; ++i)
            if (itemData(i).toString() == key)
                index = i;
    }
    setCurrentIndex(index);
}

void DbLookupComboBox::choose(int index)
{
    db::Field *f = m_link.field();
    if (!m_readOnly && f && index >= 0 && m_link.edit()) {
        const QVariant key = itemData(index);
        runAction([&] { f->setValue(key); });
    }
    load();
}

void DbLookupComboBox::showPopup()
{
    if (m_readOnly)
        return;
    load();
    QComboBox::showPopup();
}

} // namespace ui
