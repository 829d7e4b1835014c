#pragma once

#include "platform/ui/Application.h"

#include <QPushButton>

namespace ui {

// A named push button that never takes Enter as the dialog's default: Enter belongs to the
// field being typed in.
QPushButton *button(QWidget *parent, const char *name, const QString &caption);

// Runs handler on every click as the event loop would: its errors go to the default handler.
template<typename F> void onClick(QPushButton *b, F handler)
{
    QObject::connect(b, &QPushButton::clicked, b, [handler] { handled(handler); });
}

} // namespace ui
