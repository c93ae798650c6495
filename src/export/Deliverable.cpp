#include "export/Deliverable.hpp"

#include <nlohmann/json.hpp>

namespace QV::Core::Export::Deliverable {

const std::array<std::string, 5>& folderNames() {
    static const std::array<std::string, 5> names = {std::string(kSeturiDate), "1_Studii_fundamentare",
                                                     "2_Piese_scrise", "3_Piese_desenate", std::string(kAvize)};
    return names;
}

nlohmann::json folderTreeJson() {
    nlohmann::json tree = nlohmann::json::object();
    for (const auto& name : folderNames()) tree[name] = nlohmann::json::array();
    return tree;
}

std::string prefixAvize(std::int32_t planType) { return planType == 3 ? "7_" : "4_"; }

}  // namespace QV::Core::Export::Deliverable
