#pragma once
// Geometries as GeoJSON: the writer every feature and preview answer uses, and the readers of
// polygons and lines in Stereo 70. GeoJSON that declares another coordinate reference system is
// refused, never reprojected. Pure functions; any thread.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/Error.hpp"
#include "core/Geometry.hpp"

namespace QV::Core::Model {

// Point, LineString, Polygon and MultiPolygon; any other kind gives an empty object. No "crs".
// An empty geometry, or one whose first part (or that part's first ring) is missing, gives an
// empty object too.
nlohmann::json geometryToGeoJson(const Geom::Geometry& geometry);
nlohmann::json ringToGeoJson(const Geom::Ring& ring);
nlohmann::json partToGeoJson(const Geom::Part& part);

}  // namespace QV::Core::Model

namespace QV::Core::Import {

// Every failure below is code 7 (Parse) with context "parseGeoJsonPolygon".
Core::Error geoJsonError(std::string message);

// Passes unless "crs"."properties"."name" is a string whose trailing digits are not "3844".
Core::Status checkGeoJsonCrs(const nlohmann::json& value);

// The name a GeoJSON "crs" member gives ({"type": "name", "properties": {"name": ...}}) as written;
// empty when `value` has no such member or it names nothing.
std::string geoJsonCrsMemberName(const nlohmann::json& value);

// A FeatureCollection (its first feature), a Feature or a Polygon / MultiPolygon geometry.
Core::Result<Geom::Geometry> parseGeoJsonPolygon(const nlohmann::json& value);
// As above for LineString / MultiLineString; any other geometry type goes to the polygon reader.
Core::Result<Geom::Geometry> parseGeoJsonLines(const nlohmann::json& value);

Core::Result<Geom::Point> readGeoJsonPosition(const nlohmann::json& value);
Core::Result<Geom::Ring> readGeoJsonRing(const nlohmann::json& value);
Core::Result<Geom::Geometry> readGeoJsonLine(const nlohmann::json& value);
Core::Result<Geom::Geometry> readGeoJsonPolygon(const nlohmann::json& value);

}  // namespace QV::Core::Import
