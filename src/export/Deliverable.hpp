#pragma once
// The fixed folder tree of the hand-in deliverable: five top folders below the archive's root,
// the data sets first and the permits last. The attachment routes, the PDF slots and the archive
// planner all check against these exact names.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace QV::Core::Export::Deliverable {

inline constexpr std::string_view kSeturiDate = "0_Seturi_date_spatiale";
inline constexpr std::string_view kAvize = "4_Avize_acorduri";

// "0_Seturi_date_spatiale", "1_Studii_fundamentare", "2_Piese_scrise", "3_Piese_desenate",
// "4_Avize_acorduri", in this order.
const std::array<std::string, 5>& folderNames();
// {"0_Seturi_date_spatiale":[], … "4_Avize_acorduri":[]}: the tree the PDF slots and the archive
// planner rank folders by.
nlohmann::json folderTreeJson();
// "7_" for plan type 3 (PATJ), "4_" for every other value.
std::string prefixAvize(std::int32_t planType);

}  // namespace QV::Core::Export::Deliverable
