#pragma once
// The identity of an element or attribute of the host model, and the add-on's own text form of
// it: the 16 bytes in memory order, lowercase, grouped 8-4-4-4-12. This form deliberately differs
// from the host's own GUID text, so the two must never be mixed.

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace QV::AcBridge {

struct AcGuid {
    std::array<std::uint8_t, 16> bytes{};  // memory order

    bool isNil() const;
    friend auto operator<=>(const AcGuid&, const AcGuid&) = default;
    friend bool operator==(const AcGuid&, const AcGuid&) = default;
};

std::string TextDinGuid(const AcGuid& guid);
// Only the exact form TextDinGuid writes; uppercase, braces, blanks or another length: nothing.
std::optional<AcGuid> GuidDinText(std::string_view text);

}  // namespace QV::AcBridge
