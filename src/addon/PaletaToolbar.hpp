#pragma once
// The toolbar palette: one row of buttons, one per tool of the build, in the tool table's order.
// The grid button is a split button with a list of grid steps; the zones-and-lines button opens a
// flyout of the operations that fit the selection. What each button starts is in ToolbarTinte.
// A single window, made on first use and only hidden afterwards; main thread only.

#include <cstddef>
#include <cstdint>

#include "api/Codes.hpp"

namespace QV::AcBridge {

class QVToolbarPalette {
public:
    // Registers the window with the host; the window itself is made on first use.
    static Host::Code Register();
    // Drops the registration and the window. Status, enabled state and mark stay.
    static void Unregister();

    // Shows the toolbar (making it when needed) and ticks its menu item.
    static void Open();
    // Start-up's name for Open.
    static void Show();
    // Hides it, when it exists, and unticks its menu item.
    static void Close();
    // Closes a visible toolbar, opens it otherwise.
    static void Toggle();

    // Process-wide values the host bridge sets; they never make the window, and a window made
    // later shows them from the start.
    static void SetStatus(std::int32_t status);
    static void SetItemsEnabled(bool enabled);
    static void SetMark(bool mark);

    // Refills the grid-step list in the interface language; nothing when the toolbar does not exist.
    static void RelabelMenus();

    // What a tool table row starts (rows outside the table: nothing); tool number 0 opens its route.
    static void RunTool(std::size_t row);
    // What a row of the grid-step list starts.
    static void RunListEntry(std::size_t listRow);
};

}  // namespace QV::AcBridge
