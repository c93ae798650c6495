#pragma once
// A modal dialog of the host's own, built the way the add-on builds its dialogs, for the browser
// test of the shell: styled texts, a field of several lines, a radio group, a list with tab
// columns, a default button and Escape.

#include <string>

#include "api/Host.hpp"

namespace QV::Host {

// Runs the dialog to its end; answers "cancelled" or "accepted" with what was typed and chosen.
std::string runTestDialog(Host& host);

}  // namespace QV::Host
