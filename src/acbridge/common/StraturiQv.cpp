#include "acbridge/common/StraturiQv.hpp"

#include <algorithm>

namespace QV::AcBridge {

std::string NumeStratPropriu(std::string_view suffix) {
    return std::string(kPrefixStratPropriu) + std::string(suffix);
}

std::string NumeStratContext(std::string_view schemaLayer) {
    return std::string(kPrefixStratContext) + std::string(schemaLayer);
}

std::string NumeStratFaraPrefix(std::string_view layerName) {
    if (layerName.starts_with(kPrefixStratContext)) return std::string(layerName.substr(kPrefixStratContext.size()));
    if (layerName.starts_with(kPrefixStratPropriu)) return std::string(layerName.substr(kPrefixStratPropriu.size()));
    return std::string(layerName);
}

bool EsteStratDeContext(std::string_view layerName) { return layerName.starts_with(kPrefixStratContext); }

std::optional<Core::Error> VerificaStratul(std::uint16_t flags, std::string_view layerName, std::string_view context) {
    if (flags & 1u)
        return Core::Error(Core::ErrorCode::LayerHidden, "the layer is hidden", std::string(context), std::nullopt,
                           std::string(layerName));
    if (flags & 2u)
        return Core::Error(Core::ErrorCode::LayerLocked, "the layer is locked", std::string(context), std::nullopt,
                           std::string(layerName));
    return std::nullopt;
}

bool EsteGri(double a, double b, double c) {
    return std::max({a, b, c}) - std::min({a, b, c}) <= 12.0 / 255.0;
}

}  // namespace QV::AcBridge
