#include "core/TextCamp.hpp"

#include <nlohmann/json.hpp>

namespace QV::Core::Asistent {

std::string TextCamp(const nlohmann::json& valoare, std::string_view cheie) {
    if (!valoare.is_object()) return {};
    const auto it = valoare.find(cheie);
    if (it == valoare.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

}  // namespace QV::Core::Asistent
