#include "acbridge/inventory/detail/OverrideStyleText.hpp"

#include <string>

#include "acbridge/inventory/detail/InventoryCommon.hpp"
#include "api/Overrides.hpp"

namespace QV::AcBridge::detail {

namespace {

std::string joinScope(std::initializer_list<std::pair<bool, const char*>> flags) {
    std::string out;
    for (const auto& [on, name] : flags) {
        if (!on) continue;
        if (!out.empty()) out += ',';
        out += name;
    }
    return out;
}

std::string fillScope(const Host::FillCategories& c) {
    return joinScope({{c.cut, "cut"}, {c.cover, "cover"}, {c.drafting, "drafting"}});
}

std::string surfaceScope(const Host::SurfaceCategories& c) { return joinScope({{c.cut, "cut"}, {c.uncut, "uncut"}}); }

std::string withScope(std::string value, const std::string& scope) {
    if (!scope.empty()) value += " [" + scope + "]";
    return value;
}

std::string colourText(const Host::Colour& c) { return FixedText6(c.r) + "," + FixedText6(c.g) + "," + FixedText6(c.b); }

}  // namespace

std::vector<TextPair> OverrideStyleAspects(const Host::OverrideStyle& s) {
    std::vector<TextPair> out;
    if (s.lineType) out.push_back({"lineType", std::to_string(*s.lineType)});
    if (s.lineMarkerTextPen) out.push_back({"lineMarkerTextPen", std::to_string(*s.lineMarkerTextPen)});
    if (s.fillType) out.push_back({"fillOverride", withScope(std::to_string(*s.fillType), fillScope(s.fillCategories))});
    if (s.fillForegroundPen)
        out.push_back({"fillForegroundPenOverride",
                       withScope(std::to_string(*s.fillForegroundPen), fillScope(s.fillForegroundCategories))});
    if (s.fillBackgroundColour || s.fillBackgroundPen) {
        std::string v = s.fillBackgroundColour ? colourText(*s.fillBackgroundColour) : std::to_string(*s.fillBackgroundPen);
        out.push_back({"fillBackgroundPenOverride", withScope(std::move(v), fillScope(s.fillBackgroundCategories))});
    }
    if (s.surfaceColour || s.surface) {
        std::string v = s.surfaceColour ? colourText(*s.surfaceColour) : std::to_string(*s.surface);
        out.push_back({"surfaceOverride", withScope(std::move(v), surfaceScope(s.surfaceCategories))});
    }
    if (s.showSkinSeparators.value_or(false)) out.push_back({"showSkinSeparators", "true"});
    if (s.overridePenColourAndThickness.value_or(false)) out.push_back({"overridePenColorAndThickness", "true"});
    if (s.hiddenContours) out.push_back({"hiddenContours", surfaceScope(*s.hiddenContours)});
    return out;
}

}  // namespace QV::AcBridge::detail
