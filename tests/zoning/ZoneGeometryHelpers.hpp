#pragma once
// Features and GeoJSON for the zone geometry tests.

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/AttributeMap.hpp"
#include "core/GeometryTestHelpers.hpp"
#include "core/Uuid.hpp"
#include "store/Feature.hpp"

namespace QV::Test::Zone {

using Core::Model::Feature;

inline Core::Model::AttributeMap attributes(std::string code) {
    Core::Model::AttributeMap a;
    a.set("Cod_ZF", std::move(code));
    a.set("Nr", std::int64_t{7});
    return a;
}

// A stored feature: its own identity, a generation and a non-zero hash, so that kept and new
// identities can be told apart.
inline Feature feature(Core::Geom::Geometry g, std::string layer = "ZFPropusa", std::string code = "ZF11") {
    std::array<std::uint8_t, 32> hash{};
    hash.fill(0xAB);
    return Feature(Core::Uuid::random(), std::move(layer), std::move(g), attributes(std::move(code)), 42, hash);
}

inline nlohmann::json ring(const Core::Geom::Ring& r) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& p : r) out.push_back({p.x, p.y});
    return out;
}

// GeoJSON of a Polygon or MultiPolygon value.
inline nlohmann::json geoJson(const Core::Geom::Geometry& g) {
    auto polygonCoordinates = [](const Core::Geom::Part& part) {
        nlohmann::json rings = nlohmann::json::array();
        for (const auto& r : part) rings.push_back(ring(r));
        return rings;
    };
    if (g.kind() == Core::Geom::Kind::Polygon)
        return {{"type", "Polygon"}, {"coordinates", polygonCoordinates(g.parts().front())}};
    nlohmann::json parts = nlohmann::json::array();
    for (const auto& part : g.parts()) parts.push_back(polygonCoordinates(part));
    return {{"type", "MultiPolygon"}, {"coordinates", parts}};
}

}  // namespace QV::Test::Zone
