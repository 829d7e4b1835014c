#pragma once

#include "backoffice/LaunchTarget.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QDialog>

// The launch target kept beside a dialog that keeps QDialog's own show(): shows it modally
// through the application's dialogs.
template<class Kind> class DialogTarget : public Kind
{
public:
    explicit DialogTarget(QDialog &window)
        : m_window(window)
    { }
    int show() override { return ui::dialogs().showModal(m_window); }

private:
    QDialog &m_window;
};

// The target of an entry window whose number's label is Label1 and whose header table is its
// ActiveSource (the deposit, journal, receipt and payment windows).
template<class Kind, class Window> class EntryDialogTarget : public DialogTarget<Kind>
{
public:
    explicit EntryDialogTarget(Window &window)
        : DialogTarget<Kind>(window)
        , m_entry(window)
    { }
    void setDocument(const PostingDocument &document) override { m_entry.setDocument(document); }
    void setCaption(const QString &text) override { m_entry.setWindowTitle(text); }
    void setNumberLabel(const QString &text) override { m_entry.Label1->setText(text); }
    void setActiveSource(db::DataSource *source) override
    {
        m_entry.ActiveSource.setDataSet(source ? source->dataSet() : nullptr);
    }

protected:
    Window &m_entry;
};
