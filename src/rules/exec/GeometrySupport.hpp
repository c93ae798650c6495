#pragma once
// What the geometry executors share: a feature's stored geometry decoded on the run's GEOS
// context, the area of a layer, and the shrunk geometry of the overlap rule with its cache.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/Error.hpp"
#include "core/geos/GeosGeometry.hpp"
#include "rules/RuleExecutor.hpp"
#include "store/ReadSnapshot.hpp"
#include "store/WorkingStore.hpp"

namespace QV::Rules::Exec::Data {

// The GeoPackage blob's WKB read on the context; the blob parser's or GEOS's error unchanged.
Core::Result<Core::GeosGeometry> decodeFeatureGeometry(std::span<const std::uint8_t> blob, const Core::GeosContext& geos);

// One feature a scope-accepting rule checks: its UUID text and stored blob, both inside the run's
// shared read.
struct CheckedFeature {
    const std::string* uuid = nullptr;
    bool hasGeometry = false;
    std::span<const std::uint8_t> blob;
};
struct CheckedFeatures {
    std::vector<CheckedFeature> features;  // in the layer's order
    bool layerEmpty = false;               // the layer holds no active feature at all
};
// The features of the layer a scope-accepting rule checks: outside a scoped run every feature of
// the run's shared read of the layer. In a scoped run only the scope's features, found among the
// layer's geometries (read without attributes); when `withoutGeometry` is set and a scope feature
// is not among them (it may lack a geometry, lie in another layer or be gone), or the layer holds
// no geometry, the whole read decides instead.
Core::Result<CheckedFeatures> featuresToCheck(const RunContext& context, std::string_view layer, bool withoutGeometry);

// The summed areas of the layer's features with a geometry; the first read, decode or area error.
Core::Result<double> sumLayerArea(const RunContext& context, std::string_view layer);

// Whether a stored blob's geometry carries Z and M ordinates, read from the blob itself: the
// GeoPackage header's envelope indicator, then the WKB type code (ISO 1000/2000/3000 ranges and
// the EWKB flag bits), of the geometry and of every member of a collection. GEOS 3.11 reads M
// away without a trace, so it cannot be asked.
struct Dimensions {
    bool hasZ = false;
    bool hasM = false;
};
Core::Result<Dimensions> storedDimensions(std::span<const std::uint8_t> blob);

// The extent of a stored blob's coordinates, read from its WKB without GEOS (the header's
// envelope is not trusted). Nothing when the WKB cannot be walked to its end, holds a coordinate
// that is not finite, or holds no coordinate at all.
std::optional<Core::Geom::Bounds> blobBounds(std::span<const std::uint8_t> blob);

struct ShrinkParams {
    double meters = 0.1;
    std::int32_t quadsegs = 30;
    std::string key;             // "b0|%.9g|%d|3.14.1", at most 95 characters
    std::uint64_t paramsHash = 0;  // FNV-1a 64 of the key
};
// From the pins' "overlapShrinkMeters" and "overlapShrinkQuadsegs" (defaults 0.1 and 30; a member
// of another type keeps its default).
ShrinkParams shrinkParamsFrom(const nlohmann::json& pins);

std::uint64_t fnv1a64(std::string_view text) noexcept;

struct ShrinkSkip {};
struct ShrinkError {
    std::string message;
};
using ShrinkResult = std::variant<Core::GeosGeometry, ShrinkSkip, ShrinkError>;

// The feature shrunk inward for the overlap test, from the cache when its entry is current; new
// entries are appended to `writes` (when given) while `recordedBytes` stays under 32 MiB.
ShrinkResult shrinkForOverlap(const Store::ShrunkCacheRow& row, const ShrinkParams& params, const Core::GeosContext& geos,
                              std::vector<Store::ShrunkCacheWrite>* writes, std::uint64_t& recordedBytes);

inline constexpr std::uint64_t kShrinkBudgetBytes = 33'554'432;

}  // namespace QV::Rules::Exec::Data
