#pragma once
// Small pieces every inventory read shares: GUID texts of host GUIDs, number texts, layer display
// names and the per-item exception handler.

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "acbridge/common/AcGuid.hpp"
#include "acbridge/inventory/IProjectInventory.hpp"
#include "api/Guid.hpp"

namespace QV::AcBridge::detail {

// Both GUIDs keep the 16 bytes in memory order, so the add-on's text is that of the same bytes.
std::string GuidText(const Host::Guid& guid);
Host::Guid HostGuid(const AcGuid& guid);

// A finite real as a classic-locale stream writes it with precision 15 ("%.15g"); "" otherwise.
std::string RealText15(double value);
// Six decimals, classic locale ("%f").
std::string FixedText6(double value);

// The attribute name, except that the built-in layer (index 1) stored under the one character
// 0x14 is reported by its English name.
std::string LayerDisplayName(std::int32_t index, const std::string& name);

// Runs one item's work; a thrown exception becomes an item error and answers false, so that
// the caller leaves the item out.
template <class F>
bool RunItem(std::vector<ItemError>& errors, const std::string& label, std::string_view kind, F&& work) {
    try {
        work();
        return true;
    } catch (const std::exception& e) {
        errors.push_back({label, e.what()});
    } catch (...) {
        errors.push_back({label, "unknown error reading " + std::string(kind)});
    }
    return false;
}

}  // namespace QV::AcBridge::detail
