#include "core/NoneToNull.hpp"

#include <string>
#include <variant>

namespace QV::Core::Model {

AttributeMap noneToNull(const AttributeMap& attributes) {
    AttributeMap out;
    for (const auto& [name, value] : attributes) {
        const auto* text = std::get_if<std::string>(&value);
        if (text && *text == "None")
            out.set(name, std::monostate{});
        else
            out.set(name, value);
    }
    return out;
}

}  // namespace QV::Core::Model
