#pragma once

#include "platform/devices/SingleInstance.h"

#include <QMainWindow>

// The main window. While it is created it makes sure no other copy of the program runs on
// this desktop; a refused copy ends before anything else is built.
class TVendraMain : public QMainWindow
{
public:
    TVendraMain();

    // The single-instance guard and its handler for a refused copy.
    devices::SingleInstance onceonly;
    void OnceonlyForceClose();
    bool refused() const { return m_refused; }

private:
    bool m_refused = false;
};

extern TVendraMain *VendraMain;
