#include "import/GeoJsonGeometry.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace QV::Core::Model {

using nlohmann::json;

json ringToGeoJson(const Geom::Ring& ring) {
    json out = json::array();
    for (const auto& p : ring) out.push_back(json::array({p.x, p.y}));
    return out;
}

json partToGeoJson(const Geom::Part& part) {
    json out = json::array();
    for (const auto& ring : part) out.push_back(ringToGeoJson(ring));
    return out;
}

json geometryToGeoJson(const Geom::Geometry& g) {
    const auto& parts = g.parts();
    // Imports keep features without geometry as an empty Polygon-kind value, and a stored blob may
    // hold a part without rings: such a value has no GeoJSON form, so it answers an empty object.
    if (parts.empty() || parts.front().empty()) return json::object();
    if (g.kind() == Geom::Kind::Point && parts.front().front().empty()) return json::object();
    switch (g.kind()) {
        case Geom::Kind::Point: {
            const auto& p = parts.front().front().front();
            return json{{"type", "Point"}, {"coordinates", json::array({p.x, p.y})}};
        }
        case Geom::Kind::LineString:
            return json{{"type", "LineString"}, {"coordinates", ringToGeoJson(parts.front().front())}};
        case Geom::Kind::Polygon: return json{{"type", "Polygon"}, {"coordinates", partToGeoJson(parts.front())}};
        case Geom::Kind::MultiPolygon: {
            json coordinates = json::array();
            for (const auto& part : parts) coordinates.push_back(partToGeoJson(part));
            return json{{"type", "MultiPolygon"}, {"coordinates", std::move(coordinates)}};
        }
        default: return json::object();
    }
}

}  // namespace QV::Core::Model

namespace QV::Core::Import {

using nlohmann::json;

Core::Error geoJsonError(std::string message) {
    return Core::Error(Core::ErrorCode::Parse, std::move(message), "parseGeoJsonPolygon");
}

namespace {

bool hasType(const json& v) { return v.is_object() && v.contains("type") && v["type"].is_string(); }

}  // namespace

std::string geoJsonCrsMemberName(const json& value) {
    if (!value.is_object()) return {};
    const auto crs = value.find("crs");
    if (crs == value.end() || !crs->is_object()) return {};
    const auto props = crs->find("properties");
    if (props == crs->end() || !props->is_object()) return {};
    const auto name = props->find("name");
    if (name == props->end() || !name->is_string()) return {};
    return name->get<std::string>();
}

Core::Status checkGeoJsonCrs(const json& value) {
    const std::string text = geoJsonCrsMemberName(value);
    if (text.empty()) return {};
    std::size_t start = text.size();
    while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9') --start;
    if (text.substr(start) == "3844") return {};
    return std::unexpected(geoJsonError("GeoJSON crs is not EPSG:3844 (this reader does not reproject): " + text));
}

Core::Result<Geom::Point> readGeoJsonPosition(const json& value) {
    if (!value.is_array() || value.size() < 2 || !value[0].is_number() || !value[1].is_number())
        return std::unexpected(geoJsonError("GeoJSON position must be [x, y] numbers"));
    return Geom::Point{value[0].get<double>(), value[1].get<double>()};
}

Core::Result<Geom::Ring> readGeoJsonRing(const json& value) {
    if (!value.is_array() || value.size() < 4)
        return std::unexpected(geoJsonError("GeoJSON ring needs at least 4 positions (a closed ring)"));
    Geom::Ring ring;
    for (const auto& position : value) {
        auto p = readGeoJsonPosition(position);
        if (!p) return std::unexpected(std::move(p.error()));
        ring.push_back(*p);
    }
    return ring;
}

Core::Result<Geom::Geometry> readGeoJsonLine(const json& value) {
    if (!value.is_array() || value.size() < 2)
        return std::unexpected(geoJsonError("GeoJSON LineString needs at least 2 positions"));
    Geom::Ring points;
    for (const auto& position : value) {
        auto p = readGeoJsonPosition(position);
        if (!p) return std::unexpected(std::move(p.error()));
        points.push_back(*p);
    }
    return Geom::Geometry::fromLine(std::move(points));
}

Core::Result<Geom::Geometry> readGeoJsonPolygon(const json& value) {
    if (!value.is_array() || value.empty())
        return std::unexpected(geoJsonError("GeoJSON Polygon needs at least one (outer) ring"));
    std::vector<Geom::Ring> rings;
    for (const auto& r : value) {
        auto ring = readGeoJsonRing(r);
        if (!ring) return std::unexpected(std::move(ring.error()));
        rings.push_back(std::move(*ring));
    }
    return Geom::Geometry::fromRings(std::move(rings));
}

namespace {

using Reader = Core::Result<Geom::Geometry> (*)(const json&);

// The FeatureCollection and Feature levels both readers share; nothing when it is a geometry.
std::optional<Core::Result<Geom::Geometry>> containers(const json& value, Reader self) {
    if (!hasType(value)) return std::unexpected(geoJsonError("not a GeoJSON object (missing string 'type')"));
    if (auto crs = checkGeoJsonCrs(value); !crs) return std::unexpected(std::move(crs.error()));
    const std::string type = value["type"].get<std::string>();
    if (type == "FeatureCollection") {
        const auto features = value.find("features");
        if (features == value.end() || !features->is_array() || features->empty())
            return std::unexpected(geoJsonError("GeoJSON FeatureCollection has no features"));
        return self(features->front());
    }
    if (type == "Feature") {
        const auto geometry = value.find("geometry");
        if (geometry == value.end() || geometry->is_null())
            return std::unexpected(geoJsonError("GeoJSON Feature has no geometry"));
        return self(*geometry);
    }
    return std::nullopt;
}

}  // namespace

Core::Result<Geom::Geometry> parseGeoJsonPolygon(const json& value) {
    if (auto answered = containers(value, &parseGeoJsonPolygon)) return std::move(*answered);
    const std::string type = value["type"].get<std::string>();
    const auto coordinates = value.find("coordinates");
    if (coordinates == value.end()) return std::unexpected(geoJsonError("GeoJSON geometry has no coordinates"));
    if (type == "Polygon") return readGeoJsonPolygon(*coordinates);
    if (type == "MultiPolygon") {
        if (!coordinates->is_array() || coordinates->empty())
            return std::unexpected(geoJsonError("GeoJSON MultiPolygon needs at least one polygon"));
        std::vector<Geom::Geometry> polygons;
        for (const auto& p : *coordinates) {
            auto polygon = readGeoJsonPolygon(p);
            if (!polygon) return polygon;
            polygons.push_back(std::move(*polygon));
        }
        return Geom::Geometry::collect(Geom::Kind::MultiPolygon, std::move(polygons));
    }
    return std::unexpected(geoJsonError("GeoJSON geometry must be Polygon or MultiPolygon, not " + type));
}

Core::Result<Geom::Geometry> parseGeoJsonLines(const json& value) {
    if (auto answered = containers(value, &parseGeoJsonLines)) return std::move(*answered);
    const std::string type = value["type"].get<std::string>();
    if (type == "LineString") {
        const auto coordinates = value.find("coordinates");
        if (coordinates == value.end()) return std::unexpected(geoJsonError("GeoJSON geometry has no coordinates"));
        return readGeoJsonLine(*coordinates);
    }
    if (type == "MultiLineString") {
        const auto coordinates = value.find("coordinates");
        if (coordinates == value.end() || !coordinates->is_array() || coordinates->empty())
            return std::unexpected(geoJsonError("GeoJSON MultiLineString needs at least one path"));
        std::vector<Geom::Geometry> lines;
        for (const auto& l : *coordinates) {
            auto line = readGeoJsonLine(l);
            if (!line) return line;
            lines.push_back(std::move(*line));
        }
        return Geom::Geometry::collect(Geom::Kind::MultiLineString, std::move(lines));
    }
    return parseGeoJsonPolygon(value);
}

}  // namespace QV::Core::Import
