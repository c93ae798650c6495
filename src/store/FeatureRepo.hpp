#pragma once
// Writes of planning features into `qv_features`: whole-feature upserts of origin 'element' and
// 'context', geometry replacement, orphaning, schema layer ids, and the GeoPackage geometry blob
// the store keeps its geometry in. Free functions on an open connection; none opens a
// transaction of its own. The per-row statements of `upsert` and `layerId` are prepared once per
// connection (`SqliteDb::reuse`); the rest per call.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Error.hpp"
#include "core/Geometry.hpp"
#include "core/Uuid.hpp"
#include "store/Feature.hpp"
#include "store/SqliteDb.hpp"

namespace QV::Store {

namespace Bytes {
// The 8 bytes of the IEEE-754 bit pattern, least significant first.
void appendDoubleLe(std::vector<std::uint8_t>& out, double value);
}  // namespace Bytes

namespace FeatureRepo {

// The SRS id written into every blob: Stereo 70.
inline constexpr std::int32_t kSrsId = 3844;

// Layer ids already looked up, by name. Good only while the transaction they were read in lasts
// (and no savepoint inside it is rolled back): the holder clears it at those points.
using LayerIds = std::map<std::string, std::int64_t, std::less<>>;

// The row of `qv_schema_layers` with exactly this name; added (empty plan type and template
// version, sort order after every other) when missing.
Core::Result<std::int64_t> layerId(SqliteDb& db, std::string_view layer);

// Inserts the feature active, or updates the row with its UUID: every content column, active
// again, orphaned_ts cleared, updated_ts now. Geometry and attribute hashes are computed here;
// the content hash is the feature's own. The stored generation is the feature's, except that it
// never goes back: when the row already stands at or above it, the row goes to its old
// generation + 1 instead. The shrunk-geometry cache is dropped when the given generation is below
// the stored one. An empty geometry stores NULL blob and NULL geometry hash. With `layers`, the
// layer id is taken from there when known and added there once looked up.
Core::Status upsert(SqliteDb& db, const Core::Model::Feature& feature, std::string_view origin,
                    std::optional<std::string_view> sourceRef, LayerIds* layers = nullptr);
Core::Status insertElementFeature(SqliteDb& db, const Core::Model::Feature& feature, LayerIds* layers = nullptr);
Core::Status insertContextFeature(SqliteDb& db, const Core::Model::Feature& feature, const Core::Uuid& sourceId,
                                  LayerIds* layers = nullptr);

// New geometry for the active feature: content hash recomputed from the stored attribute hash and
// layer, generation + 1. Code 20 "empty geometry"; code 9 "no active row <uuid>"; code 20
// "attr_hash has the wrong size for <uuid>"; context "FeatureRepo::replaceGeometry".
Core::Status replaceGeometry(SqliteDb& db, const Core::Uuid& feature, const Core::Geom::Geometry& geometry);

// State 'orphaned', orphaned_ts now; succeeds also when no row matches.
Core::Status markOrphaned(SqliteDb& db, const Core::Uuid& feature);

// "GP", version 0, flags 0x03 (little-endian, x/y envelope), SRS 3844, envelope min x, max x,
// min y, max y, then the geometry's WKB.
std::vector<std::uint8_t> gpkgBlob(const Core::Geom::Geometry& geometry);

Core::Status bindHash(SqliteStmt& stmt, int index, const std::array<std::uint8_t, 32>& hash);

}  // namespace FeatureRepo

}  // namespace QV::Store
