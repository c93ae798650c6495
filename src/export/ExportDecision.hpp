#pragma once
// The approval date of the plan ("Data_aprob") as the deliverable name and the hand-over read it.

#include <cstdint>
#include <string_view>

#include "core/Error.hpp"

namespace QV::Core::Export::ExportDecision {

struct IsoDate {
    std::int32_t year = 0;
    std::int32_t month = 0;
    std::int32_t day = 0;
    friend bool operator==(const IsoDate&, const IsoDate&) = default;
};

// Exactly "YYYY-MM-DD" with ASCII digits; no calendar check (2024-13-01 passes). Otherwise code 7,
// "Data_aprob not 'YYYY-MM-DD': '<text>'", context "ExportDecision::parseIsoDate".
Result<IsoDate> parseIsoDate(std::string_view text);

}  // namespace QV::Core::Export::ExportDecision
