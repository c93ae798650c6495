#include "acbridge/editor/detail/OverrideStyleParse.hpp"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "api/Overrides.hpp"

namespace QV::AcBridge::detail {

namespace {

constexpr const char* kWhere = "editOverrides";

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

Core::Result<std::int32_t> readIndex(const TextPair& aspect, std::int64_t low, std::int64_t high) {
    std::string copy = aspect.value;
    if (copy.size() > 1) {
        const auto bracket = copy.find(" [");
        if (bracket != std::string::npos) copy.resize(bracket);
    }
    if (copy.find(',') != std::string::npos)
        return Core::fail(Core::ErrorCode::State,
                          "aspect '" + aspect.key +
                              "': writing an RGB override is probe-gated; P0 accepts only pen/attribute indices",
                          kWhere);
    auto notAnIndex = [&] {
        return Core::fail(Core::ErrorCode::State,
                          "aspect '" + aspect.key + "': expected an integer index, got '" + aspect.value + "'", kWhere);
    };
    std::string_view digits = copy;
    while (!digits.empty() && isSpace(digits.front())) digits.remove_prefix(1);
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    std::int64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (ec != std::errc{} || end != digits.data() + digits.size() || digits.front() == '-') return notAnIndex();
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < low || value > high) return notAnIndex();
    return static_cast<std::int32_t>(value);
}

Core::Result<std::int32_t> readAttributeIndex(const TextPair& aspect) {
    return readIndex(aspect, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
}

// A pen index lives in 16 bits on the host; a larger number would silently name another pen.
Core::Result<std::int16_t> readPenIndex(const TextPair& aspect) {
    auto index = readIndex(aspect, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max());
    if (!index) return std::unexpected(index.error());
    return static_cast<std::int16_t>(*index);
}

// The bracketed list after the index, or the whole value when it has no bracket.
bool listHas(const std::string& value, std::string_view word) {
    std::string_view list = value;
    if (const auto open = list.find('['); open != std::string_view::npos) {
        list.remove_prefix(open + 1);
        if (const auto close = list.find(']'); close != std::string_view::npos) list = list.substr(0, close);
    }
    for (std::size_t start = 0; start <= list.size();) {
        std::size_t end = list.find(',', start);
        if (end == std::string_view::npos) end = list.size();
        std::string_view piece = list.substr(start, end - start);
        while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
        while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
        if (piece == word) return true;
        start = end + 1;
    }
    return false;
}

Host::FillCategories fillCategories(const std::string& value) {
    return {listHas(value, "cut"), listHas(value, "cover"), listHas(value, "drafting")};
}

Host::SurfaceCategories surfaceCategories(const std::string& value) {
    return {listHas(value, "cut"), listHas(value, "uncut")};
}

}  // namespace

Core::Status ApplyOverrideStyle(const std::vector<TextPair>& aspects, Host::OverrideStyle& style) {
    for (const auto& aspect : aspects) {
        const std::string& key = aspect.key;
        if (key == "lineType" || key == "fillOverride" || key == "surfaceOverride") {
            auto index = readAttributeIndex(aspect);
            if (!index) return std::unexpected(index.error());
            if (key == "lineType") {
                style.lineType = *index;
            } else if (key == "fillOverride") {
                style.fillType = *index;
                style.fillCategories = fillCategories(aspect.value);
            } else {
                style.surface = *index;
                style.surfaceColour.reset();   // the index form replaces a colour
                style.surfaceCategories = surfaceCategories(aspect.value);
            }
        } else if (key == "lineMarkerTextPen" || key == "fillForegroundPenOverride" ||
                   key == "fillBackgroundPenOverride") {
            auto pen = readPenIndex(aspect);
            if (!pen) return std::unexpected(pen.error());
            if (key == "lineMarkerTextPen") {
                style.lineMarkerTextPen = *pen;
            } else if (key == "fillForegroundPenOverride") {
                style.fillForegroundPen = *pen;
                style.fillForegroundCategories = fillCategories(aspect.value);
            } else {
                style.fillBackgroundPen = *pen;
                style.fillBackgroundColour.reset();   // the pen form replaces a colour
                style.fillBackgroundCategories = fillCategories(aspect.value);
            }
        } else if (key == "hiddenContours") {
            style.hiddenContours = surfaceCategories(aspect.value);
        } else if (key == "showSkinSeparators") {
            style.showSkinSeparators = aspect.value == "true";
        } else if (key == "overridePenColorAndThickness") {
            style.overridePenColourAndThickness = aspect.value == "true";
        } else {
            return Core::fail(Core::ErrorCode::State, "unknown style aspect '" + key + "'", kWhere);
        }
    }
    return {};
}

}  // namespace QV::AcBridge::detail
