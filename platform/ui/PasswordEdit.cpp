/*
 * Builds a line edit for passwords that upper-cases its input through a validator, masks each
 * character and offers no context menu.
 */
#include "platform/ui/PasswordEdit.h"

#include "platform/ui/UpperCaseValidator.h"

#include <QLineEdit>

namespace ui {

QLineEdit *passwordEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // The validator is parented to the edit, so it is deleted along with the edit.
    edit->setValidator(new UpperCaseValidator(edit));
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*"
    edit->setContextMenuPolicy(Qt::NoContextMenu); // no copying the text out
    return edit;
}

} // namespace ui
