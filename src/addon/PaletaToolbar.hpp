#pragma once
// The toolbar palette: one row of buttons, one per tool of the build.

#include "api/Codes.hpp"

namespace QV::AcBridge {

class QVToolbarPalette {
public:
    static Host::Code Register();
    static void Unregister();
    // Shows it when hidden, hides it when shown; the menu item 32500 is ticked while it shows.
    static void Toggle();
    static void Show();
    static void RelabelMenus();
};

}  // namespace QV::AcBridge
