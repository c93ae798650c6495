#pragma once
// The build's tables: which menus it registers and which tools (toolbar buttons) it contains.

#include <array>
#include <bitset>
#include <cstdint>
#include <span>
#include <string_view>

namespace QV::Addon {

struct PerecheText {
    const char* romana = "";
    const char* engleza = "";
};

// One toolbar button.
struct RandUnealta {
    std::int32_t kind = 0;         // 0 plain icon button, 1 a button of a special form
    std::int32_t icon = 0;         // icon resource
    std::int32_t tool = 0;         // 1 to 13; 0 for a button that only opens a route of the main palette
    std::string_view route;        // the main palette's route of a tool-0 button
    PerecheText label;
    PerecheText tooltip;
    std::bitset<16> flags;         // 2: in this build; 0, 1, 3, 4: how the toolbar presents it
};

inline constexpr std::size_t kFlagInBuild = 2;

// The toolbar's seventeen buttons, in toolbar order.
std::span<const RandUnealta> TabelUnelte();

// The menu resources this build registers, in registration order.
std::span<const std::int32_t> MeniurileBuildului();

bool UnealtaInBuild(std::int32_t tool);
bool MeniuInBuild(std::int32_t meniu);

// Whether the windows of a kind (0 zone identification … 10 signing) are in this build.
bool IsToolEnabled(std::int32_t kind);

}  // namespace QV::Addon
