#include "addon/features/AmprentaLotului.hpp"

#include <nlohmann/json.hpp>

#include "core/Digest.hpp"

namespace QV::Core::Asistent {

std::string AmprentaLotului(const std::vector<std::pair<std::string, nlohmann::json>>& batch) {
    nlohmann::json array = nlohmann::json::array();
    for (const auto& [name, arguments] : batch) array.push_back(nlohmann::json::array({name, arguments}));
    const std::string text = array.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    const auto digest = Core::sha256(text);
    return Core::toHex(digest);
}

}  // namespace QV::Core::Asistent
