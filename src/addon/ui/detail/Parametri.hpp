#pragma once
// How the handlers read their request members: texts only when the request is an object holding
// the key as a text; optional members only with the expected JSON type.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "addon/ui/Utilitare.hpp"
#include "core/Uuid.hpp"

namespace QV::Addon::Ui::detail {

// The text member, or empty: the router's shared reader.
using ::QV::Addon::Ui::stringParam;

inline std::optional<std::string> optionalStringParam(const nlohmann::json& request, std::string_view key) {
    if (!request.is_object()) return std::nullopt;
    auto it = request.find(key);
    if (it == request.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// The member when the request is an object and it is a finite JSON number.
inline std::optional<double> memberOr(const nlohmann::json& request, std::string_view key) {
    if (!request.is_object()) return std::nullopt;
    auto it = request.find(key);
    if (it == request.end() || !it->is_number()) return std::nullopt;
    const double v = it->get<double>();
    if (v != v || v - v != 0) return std::nullopt;  // NaN or infinite
    return v;
}

inline const nlohmann::json* member(const nlohmann::json& request, std::string_view key) {
    if (!request.is_object()) return nullptr;
    auto it = request.find(key);
    return it == request.end() ? nullptr : &*it;
}

// The canonical lowercase form only.
inline std::optional<Core::Uuid> parseUuid(std::string_view text) {
    auto u = Core::Uuid::parse(text);
    if (!u) return std::nullopt;
    return *u;
}

}  // namespace QV::Addon::Ui::detail
