#pragma once

class QLineEdit;
class QWidget;

namespace ui {

// A password edit as every password prompt has it: upper case, shown as "*", with no context
// menu to copy the text out.
QLineEdit *passwordEdit(QWidget *parent, const char *name);

} // namespace ui
