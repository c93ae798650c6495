#pragma once
// Archicad's own menu commands, named by a text id: the three numbers of the host's command key
// written "%lu-0x%08lx-0x%08lx" (read back leniently: fewer or upper-case hexadecimal digits).

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "acbridge/common/IAcHost.hpp"

namespace QV::Host {
class Host;
struct MenuEntry;
}

namespace QV::AcBridge {

using CheieComanda = std::array<std::uint32_t, 3>;
// Menu path of each command key, the first path met for a key.
using CaiComenzi = std::map<CheieComanda, std::string>;

std::string TextComanda(const CheieComanda& cheie);
// The key of a text id; nothing when the three numbers cannot be read or are all zero.
std::optional<CheieComanda> CheieDinText(std::string_view id);

// Every command of the host's command table with its menu path and state, in the table's order.
std::vector<IAcHost::ComandaMeniu> ComenzileDinMeniuri(Host::Host& host);
// Walks one menu's items below the path `cale`; deeper than eight sub-menus nothing is stored.
void ParcurgeMeniul(const std::vector<Host::MenuEntry>& meniu, const std::string& cale, CaiComenzi& cai,
                    int adancime);

// True only when the host knows the command and it is checked (a toggle that is on).
bool ComandaBifata(Host::Host& host, std::string_view id);
// The host's answer to posting the command with `parametru`; false for an unreadable id.
bool PosteazaComanda(Host::Host& host, std::string_view id, std::uint32_t parametru);

}  // namespace QV::AcBridge
