#include "core/AttrsJson.hpp"

#include <cmath>
#include <cstdio>
#include <limits>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace QV::Core::Model {

namespace {

std::string dateText(const Date& d) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", int(d.year), int(d.month), int(d.day));
    return buf;
}

}  // namespace

std::string attrsToJson(const AttributeMap& attrs) {
    // nlohmann's object is a std::map<std::string, …>: the same byte order as the attribute map.
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [name, value] : attrs) {
        std::visit(
            [&out, &n = name](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::int64_t> ||
                              std::is_same_v<T, bool>) {
                    out[n] = v;
                } else if constexpr (std::is_same_v<T, double>) {
                    if (std::isfinite(v)) out[n] = v;
                } else if constexpr (std::is_same_v<T, Date>) {
                    out[n] = dateText(v);
                }
            },
            value);
    }
    return out.dump();
}

AttributeMap attrsFromJson(const nlohmann::json& value) {
    AttributeMap attrs;
    if (!value.is_object()) return attrs;
    for (const auto& [name, member] : value.items()) {
        if (member.is_string()) {
            attrs.set(name, member.get<std::string>());
        } else if (member.is_number_unsigned()) {
            // Above the signed range the number is kept as the real it stands for rather than
            // wrapped into a negative integer.
            const auto u = member.get<std::uint64_t>();
            if (u <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
                attrs.set(name, std::int64_t(u));
            else
                attrs.set(name, static_cast<double>(u));
        } else if (member.is_number_integer()) {
            attrs.set(name, member.get<std::int64_t>());
        } else if (member.is_number_float()) {
            attrs.set(name, member.get<double>());
        } else if (member.is_boolean()) {
            attrs.set(name, member.get<bool>());
        }
    }
    return attrs;
}

}  // namespace QV::Core::Model
