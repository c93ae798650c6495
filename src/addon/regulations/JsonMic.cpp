#include "addon/regulations/JsonMic.hpp"

#include <nlohmann/json.hpp>

namespace QV::Json {

std::string stringMember(const nlohmann::json& value, std::string_view key) {
    if (!value.is_object()) return {};
    const auto found = value.find(key);
    if (found == value.end() || !found->is_string()) return {};
    return found->get_ref<const std::string&>();
}

nlohmann::json parseOrNull(std::string_view text) {
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded()) return nullptr;
    return parsed;
}

}  // namespace QV::Json
