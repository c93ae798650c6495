#pragma once
// The parcel site the regulation inputs measure: the parcel outline, the building footprints on
// the ground story, the green-space zones and the street alignment, read from the request and from
// the model's own parcel ("QV_Parcela") and alignment ("QV_Aliniament") layers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "acbridge/inventory/IProjectInventory.hpp"
#include "core/Geometry.hpp"

namespace QV::Addon::Svc {
class FeatureService;
}

namespace QV::Addon::Ui {

struct ParcelSite {
    std::optional<Core::Geom::Geometry> parcel;
    std::vector<Core::Geom::Geometry> footprints;
    std::optional<Core::Geom::Geometry> alignment;
    std::vector<Core::Geom::Geometry> greenZones;
    double frontTolerance = 0.1;
    double angleTolerance = 35.0;
};

ParcelSite collectParcelSite(AcBridge::IProjectInventory& inventory, Svc::FeatureService& features,
                             const nlohmann::json& request, const std::vector<AcBridge::StoryInfo>& stories,
                             const std::vector<AcBridge::ZoneInfo>& zones);

// The index of the first layer named exactly `name`; -1 when none or the layers cannot be read.
std::int32_t findLayerIndex(AcBridge::IProjectInventory& inventory, std::string_view name);
Core::Geom::Geometry zonePolygonGeometry(const std::vector<std::vector<AcBridge::ZonePoint>>& rings);
// The zone's name or number text, folded, holds one of the green-space words.
bool isGreenSpaceZone(const AcBridge::ZoneInfo& zone);
// Romanian letters with diacritics (both the comma-below and the cedilla forms) to their plain
// lower-case letters; ASCII capitals lowered; every other byte copied.
std::string foldRomanian(std::string_view text);
const std::vector<std::string>& greenSpaceWords();

}  // namespace QV::Addon::Ui
