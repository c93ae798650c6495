#pragma once
// Item trees of windows: finding an item and the rules items keep among themselves. Internal.

#include <cstdint>
#include <vector>

#include "api/Windows.hpp"

namespace QV::Host::detail {

UiItem* findWindowItem(std::vector<UiItem>& items, std::int32_t id);
const UiItem* findWindowItem(const std::vector<UiItem>& items, std::int32_t id);
// A radio that is chosen leaves the other radios of its group unchosen (enabled or not).
void keepRadioGroup(std::vector<UiItem>& items, const UiItem& chosen);

}  // namespace QV::Host::detail
