#include "acbridge/properties/detail/ValueFromText.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <system_error>
#include <type_traits>
#include <variant>

#include "acbridge/inventory/detail/InventoryCommon.hpp"
#include "acbridge/inventory/detail/PropertyValueText.hpp"
#include "api/ProjectTypes.hpp"

namespace QV::AcBridge::detail {

namespace {

// One optional sign, then what from_chars reads, and nothing after it. from_chars never skips
// blanks and ignores the locale, but it takes no '+': that sign is stripped here.
template <class T>
std::optional<T> readWhole(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    T out{};
    const char* end = text.data() + text.size();
    std::from_chars_result r;
    if constexpr (std::is_floating_point_v<T>)
        r = std::from_chars(text.data(), end, out, std::chars_format::general);
    else
        r = std::from_chars(text.data(), end, out, 10);
    if (r.ec != std::errc{} || r.ptr != end) return std::nullopt;
    return out;
}

}  // namespace

std::optional<Host::Value> ValueFromText(const Host::PropertyDefinition& definition, std::string_view text) {
    const std::string kind = ValueKindName(definition);
    if (kind == "lista") {
        for (const auto& option : definition.options)
            if (option.display == text) return option.key;
        return std::nullopt;
    }
    if (kind == "text") return Host::Value::ofText(std::string(text));
    if (kind == "bool") {
        if (text == "true") return Host::Value::ofBool(true);
        if (text == "false") return Host::Value::ofBool(false);
        return std::nullopt;
    }
    if (kind == "intreg") {
        auto n = readWhole<std::int64_t>(text);
        if (!n || *n < std::numeric_limits<std::int32_t>::min() || *n > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        return Host::Value::ofInteger(*n);
    }
    if (kind == "real") {
        auto x = readWhole<double>(text);
        if (!x || !std::isfinite(*x)) return std::nullopt;
        return Host::Value::ofReal(*x);
    }
    return std::nullopt;
}

std::optional<std::string> VariantText(const Host::Value& value) { return ValueText(value); }

std::string AuthoredText(const Core::Model::AttributeValue& value) {
    using Core::Model::Date;
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return {};
            } else if constexpr (std::is_same_v<T, std::string>) {
                return v;
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return std::to_string(v);
            } else if constexpr (std::is_same_v<T, double>) {
                return FixedText6(v);
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? "true" : "false";
            } else {
                // Eleven characters at most with the terminator: a year of five digits is cut.
                char buf[11];
                std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", static_cast<int>(v.year), static_cast<int>(v.month),
                              static_cast<int>(v.day));
                return buf;
            }
        },
        value);
}

}  // namespace QV::AcBridge::detail
