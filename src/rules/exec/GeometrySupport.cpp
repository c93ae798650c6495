#include "rules/exec/GeometrySupport.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <locale.h>

#include "import/GpkgGeometryBlob.hpp"

namespace QV::Rules::Exec::Data {

namespace {

locale_t cLocale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// A 32-bit word of WKB at `p` in the byte order of its geometry.
std::uint32_t wkbWord(std::span<const std::uint8_t> wkb, std::size_t p, bool little) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t b = wkb[p + static_cast<std::size_t>(i)];
        v |= little ? b << (8 * i) : b << (8 * (3 - i));
    }
    return v;
}

// The header of the WKB geometry at `at` (byte order, type, Z and M in either the ISO or the
// EWKB spelling, an EWKB SRID skipped); `at` moves past it. False when the bytes end early.
struct WkbHeader {
    bool little = true;
    std::uint32_t type = 0;  // without the EWKB flags, with the ISO thousands
    bool z = false, m = false;
};
bool readWkbHeader(std::span<const std::uint8_t> wkb, std::size_t& at, WkbHeader& h) {
    if (at + 5 > wkb.size()) return false;
    h.little = wkb[at] == 1;
    std::uint32_t type = wkbWord(wkb, at + 1, h.little);
    at += 5;
    h.z = (type & 0x80000000u) != 0;
    h.m = (type & 0x40000000u) != 0;
    if (type & 0x20000000u) {
        if (at + 4 > wkb.size()) return false;
        at += 4;
    }
    type &= 0x0FFFFFFFu;
    if (type >= 3000 && type < 4000) h.z = h.m = true;
    else if (type >= 2000 && type < 3000) h.m = true;
    else if (type >= 1000 && type < 2000) h.z = true;
    h.type = type;
    return true;
}

// Reads a WKB geometry header at `at` and walks collections; false when the bytes end early.
bool walkWkb(std::span<const std::uint8_t> wkb, std::size_t& at, Dimensions& dims, int depth) {
    WkbHeader h;
    if (depth > 32 || !readWkbHeader(wkb, at, h)) return false;
    const bool little = h.little;
    const auto u32 = [&](std::size_t p) { return wkbWord(wkb, p, little); };
    const std::uint32_t type = h.type;
    const bool z = h.z, m = h.m;
    dims.hasZ = dims.hasZ || z;
    dims.hasM = dims.hasM || m;
    const std::uint32_t base = type % 1000;
    const std::size_t pointBytes = 8u * (2u + (z ? 1u : 0u) + (m ? 1u : 0u));
    const auto count = [&](std::uint32_t& n) {
        if (at + 4 > wkb.size()) return false;
        n = u32(at);
        at += 4;
        return true;
    };
    switch (base) {
        case 1:
            at += pointBytes;
            return at <= wkb.size();
        case 2: {
            std::uint32_t n = 0;
            if (!count(n)) return false;
            at += pointBytes * n;
            return at <= wkb.size();
        }
        case 3: {
            std::uint32_t rings = 0;
            if (!count(rings)) return false;
            for (std::uint32_t r = 0; r < rings; ++r) {
                std::uint32_t n = 0;
                if (!count(n)) return false;
                at += pointBytes * n;
                if (at > wkb.size()) return false;
            }
            return true;
        }
        case 4:
        case 5:
        case 6:
        case 7: {
            std::uint32_t members = 0;
            if (!count(members)) return false;
            for (std::uint32_t i = 0; i < members; ++i)
                if (!walkWkb(wkb, at, dims, depth + 1)) return false;
            return true;
        }
        default:
            return true;  // a type whose members this reader does not know: its header is enough
    }
}

// Reads the coordinates of the WKB geometry at `at` into `box`; false when the bytes end early, a
// type is not one of the simple features, or a coordinate is not finite.
bool extendByWkb(std::span<const std::uint8_t> wkb, std::size_t& at, Core::Geom::Bounds& box, bool& any, int depth) {
    WkbHeader h;
    if (depth > 32 || !readWkbHeader(wkb, at, h)) return false;
    const bool little = h.little;
    const auto u32 = [&](std::size_t p) { return wkbWord(wkb, p, little); };
    const auto f64 = [&](std::size_t p) {
        std::uint8_t bytes[8];
        for (int i = 0; i < 8; ++i) bytes[i] = wkb[p + static_cast<std::size_t>(little ? i : 7 - i)];
        double d = 0;
        std::memcpy(&d, bytes, 8);
        return d;
    };
    const std::uint32_t type = h.type;
    const bool z = h.z, m = h.m;
    const std::size_t pointBytes = 8u * (2u + (z ? 1u : 0u) + (m ? 1u : 0u));
    const auto points = [&](std::uint64_t n, bool emptyPoint) {
        if (n > (wkb.size() - at) / pointBytes) return false;
        for (std::uint64_t i = 0; i < n; ++i, at += pointBytes) {
            const double x = f64(at), y = f64(at + 8);
            if (emptyPoint && std::isnan(x) && std::isnan(y)) continue;  // POINT EMPTY
            if (!std::isfinite(x) || !std::isfinite(y)) return false;
            if (!any) box = {x, y, x, y};
            box.minX = std::min(box.minX, x);
            box.minY = std::min(box.minY, y);
            box.maxX = std::max(box.maxX, x);
            box.maxY = std::max(box.maxY, y);
            any = true;
        }
        return true;
    };
    const auto count = [&](std::uint32_t& n) {
        if (at + 4 > wkb.size()) return false;
        n = u32(at);
        at += 4;
        return true;
    };
    std::uint32_t n = 0;
    switch (type % 1000) {
        case 1: return points(1, true);
        case 2: return count(n) && points(n, false);
        case 3: {
            if (!count(n)) return false;
            for (std::uint32_t r = 0; r < n; ++r) {
                std::uint32_t k = 0;
                if (!count(k) || !points(k, false)) return false;
            }
            return true;
        }
        case 4:
        case 5:
        case 6:
        case 7: {
            if (!count(n)) return false;
            for (std::uint32_t i = 0; i < n; ++i)
                if (!extendByWkb(wkb, at, box, any, depth + 1)) return false;
            return true;
        }
        default: return false;
    }
}

}  // namespace

std::optional<Core::Geom::Bounds> blobBounds(std::span<const std::uint8_t> blob) {
    auto view = Core::Import::parseGpkgGeometryBlob(blob);
    if (!view) return std::nullopt;
    Core::Geom::Bounds box;
    bool any = false;
    std::size_t at = 0;
    if (!extendByWkb(view->wkb, at, box, any, 0) || !any) return std::nullopt;
    return box;
}

Core::Result<Core::GeosGeometry> decodeFeatureGeometry(std::span<const std::uint8_t> blob, const Core::GeosContext& geos) {
    auto view = Core::Import::parseGpkgGeometryBlob(blob);
    if (!view) return std::unexpected(std::move(view.error()));
    return Core::GeosGeometry::fromWkb(geos, view->wkb);
}

Core::Result<CheckedFeatures> featuresToCheck(const RunContext& context, std::string_view layer, bool withoutGeometry) {
    CheckedFeatures out;
    if (const FeatureSet* scope = context.scope) {
        const auto& geometries = context.geometriesOfLayer(layer);
        if (geometries && !geometries->empty()) {
            for (const auto& row : *geometries)
                if (scope->contains(row.featureUuid)) out.features.push_back({&row.featureUuid, true, row.geometry});
            if (!withoutGeometry || out.features.size() == scope->size()) return out;
            out.features.clear();
        }
    }
    const auto& rows = context.featuresOfLayer(layer);
    if (!rows) return std::unexpected(rows.error());
    out.layerEmpty = rows->empty();
    for (const auto& row : *rows)
        if (context.scope == nullptr || context.scope->contains(row.featureUuid))
            out.features.push_back({&row.featureUuid, row.hasGeometry, row.geometry});
    return out;
}

Core::Result<double> sumLayerArea(const RunContext& context, std::string_view layer) {
    const auto& rows = context.featuresOfLayer(layer);
    if (!rows) return std::unexpected(std::move(rows.error()));
    double sum = 0;
    for (const auto& row : *rows) {
        if (!row.hasGeometry) continue;
        auto g = decodeFeatureGeometry(row.geometry, context.geos());
        if (!g) return std::unexpected(std::move(g.error()));
        auto a = g->area();
        if (!a) return std::unexpected(std::move(a.error()));
        sum += *a;
    }
    return sum;
}

Core::Result<Dimensions> storedDimensions(std::span<const std::uint8_t> blob) {
    if (blob.size() < 8) return Core::fail(Core::ErrorCode::Parse, "blob shorter than GPKG header", "storedDimensions");
    Dimensions dims;
    const int envelope = (blob[3] >> 1) & 0x07;
    if (envelope == 2 || envelope == 4) dims.hasZ = true;
    if (envelope == 3 || envelope == 4) dims.hasM = true;
    auto view = Core::Import::parseGpkgGeometryBlob(blob);
    if (!view) return std::unexpected(std::move(view.error()));
    std::size_t at = 0;
    Dimensions fromWkb;
    walkWkb(view->wkb, at, fromWkb, 0);  // a truncated body still tells what its headers said
    dims.hasZ = dims.hasZ || fromWkb.hasZ;
    dims.hasM = dims.hasM || fromWkb.hasM;
    return dims;
}

std::uint64_t fnv1a64(std::string_view text) noexcept {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

ShrinkParams shrinkParamsFrom(const nlohmann::json& pins) {
    ShrinkParams p;
    if (pins.is_object()) {
        if (auto it = pins.find("overlapShrinkMeters"); it != pins.end() && it->is_number()) p.meters = it->get<double>();
        if (auto it = pins.find("overlapShrinkQuadsegs"); it != pins.end() && it->is_number_integer())
            p.quadsegs = it->get<std::int32_t>();
    }
    char buffer[128];
    const locale_t previous = uselocale(cLocale());
    std::snprintf(buffer, sizeof buffer, "b0|%.9g|%d|%s", p.meters, p.quadsegs, "3.14.1");
    uselocale(previous);
    p.key = std::string(buffer).substr(0, 95);
    p.paramsHash = fnv1a64(p.key);
    return p;
}

ShrinkResult shrinkForOverlap(const Store::ShrunkCacheRow& row, const ShrinkParams& params, const Core::GeosContext& geos,
                              std::vector<Store::ShrunkCacheWrite>* writes, std::uint64_t& recordedBytes) {
    const auto hash = static_cast<std::int64_t>(params.paramsHash);
    const auto recordCollapsed = [&] {
        if (writes && recordedBytes < kShrinkBudgetBytes)
            writes->push_back(Store::ShrunkCacheWrite{row.featureUuid, row.generation, hash, std::nullopt});
    };

    if (row.shrunkGen && *row.shrunkGen == row.generation && row.shrunkParamsHash && *row.shrunkParamsHash == hash) {
        if (!row.shrunkGeom) return ShrinkSkip{};
        auto cached = Core::GeosGeometry::fromWkb(geos, *row.shrunkGeom);
        if (cached) return std::move(*cached);
        // An unreadable entry is recomputed below.
    }

    auto decoded = decodeFeatureGeometry(row.geometry, geos);
    if (!decoded) return ShrinkError{"decode failed for " + row.featureUuid + ": " + decoded.error().message};
    Core::GeosGeometry g = std::move(*decoded);
    auto empty = g.isEmpty();
    if (!empty) return ShrinkError{"isEmpty failed for " + row.featureUuid + ": " + empty.error().message};
    if (*empty) {
        recordCollapsed();
        return ShrinkSkip{};
    }
    auto valid = g.isValid();
    if (!valid) return ShrinkError{"isValid failed for " + row.featureUuid + ": " + valid.error().message};
    if (!*valid) {
        auto repaired = g.bufferDefault(0);
        if (!repaired) return ShrinkSkip{};
        auto repairedEmpty = repaired->isEmpty();
        if (!repairedEmpty) return ShrinkSkip{};
        if (*repairedEmpty) {
            recordCollapsed();
            return ShrinkSkip{};
        }
        g = std::move(*repaired);
    }
    auto shrunk = g.buffer(-params.meters, params.quadsegs);
    if (!shrunk) return ShrinkSkip{};
    auto shrunkEmpty = shrunk->isEmpty();
    if (!shrunkEmpty) return ShrinkSkip{};
    if (*shrunkEmpty) {
        recordCollapsed();
        return ShrinkSkip{};
    }
    if (writes && recordedBytes < kShrinkBudgetBytes) {
        auto wkb = shrunk->toWkb();
        if (wkb && !wkb->empty()) {
            recordedBytes += wkb->size();
            writes->push_back(Store::ShrunkCacheWrite{row.featureUuid, row.generation, hash, std::move(*wkb)});
        }
    }
    return std::move(*shrunk);
}

}  // namespace QV::Rules::Exec::Data
