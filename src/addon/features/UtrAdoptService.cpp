#include "addon/features/UtrAdoptService.hpp"

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "acbridge/common/AcGuid.hpp"
#include "acbridge/common/GeoRef.hpp"
#include "acbridge/common/IElementStore.hpp"
#include "addon/features/GeometryOpsService.hpp"
#include "core/Log.hpp"
#include "core/Uuid.hpp"
#include "core/geos/GeosContext.hpp"
#include "core/geos/GeosGeometry.hpp"
#include "import/GeoJsonGeometry.hpp"
#include "store/ContextSourceRepo.hpp"
#include "store/WorkingStore.hpp"
#include "zoning/CoduriZone.hpp"
#include "zoning/PropuneriUtr.hpp"
#include "zoning/UtrDissolve.hpp"

namespace QV::Addon::Svc {

namespace {

namespace fs = std::filesystem;
using Core::ErrorCode;
using Core::Geom::Geometry;
using Core::Geom::Kind;

constexpr const char* kWhere = "UtrAdoptService::adopt";
constexpr std::string_view kBlockLayer = "blocuri";

auto refuse(ErrorCode code, std::string message) { return Core::fail(code, std::move(message), kWhere); }

bool isAreal(const Geometry& g) { return !g.isEmpty() && (g.kind() == Kind::Polygon || g.kind() == Kind::MultiPolygon); }


// Only a regular file is read: the path names a context file, never a device or a folder.
std::optional<std::string> readRegularFile(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

}  // namespace

UtrAdoptService::UtrAdoptService(Store::WorkingStore& store, AcBridge::IElementStore& elements,
                                 AcBridge::IGeoRef& geoRef, GeometryOpsService& geometryOps)
    : store_(store), elements_(elements), geoRef_(geoRef), geometryOps_(geometryOps) {}

bool UtrAdoptService::isShortCode(std::string_view code) {
    if (code.empty() || code.size() > 16) return false;
    for (const char c : code)
        if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') return false;
    return true;
}

bool UtrAdoptService::sameContextFile(const fs::path& requested, const std::string& stored) {
    std::error_code ea;
    std::error_code eb;
    const fs::path a = fs::weakly_canonical(requested, ea);
    const fs::path b = fs::weakly_canonical(fs::path(stored), eb);
    if (ea || eb) return requested.string() == stored;
    return a == b;
}

Geometry UtrAdoptService::worldToModelGeometry(const Geometry& world) const {
    if (world.isEmpty()) return world;
    std::vector<Core::Geom::Part> parts = world.parts();
    for (auto& part : parts)
        for (auto& ring : part)
            for (auto& point : ring) point = geoRef_.worldToModel(point);
    return Geometry(world.kind(), std::move(parts));
}

Core::Result<UtrAdoptResult> UtrAdoptService::adopt(const UtrAdoptRequest& request) {
    // 1. The request.
    if (request.landuseClass.empty()) return refuse(ErrorCode::Invalid, "landuseClass is required");
    if (!isShortCode(request.code)) return refuse(ErrorCode::Invalid, "codul UTR trebuie sa fie scurt, fara spatii");

    // 2. The zone family.
    const bool official = Zonare::EsteCodOficial(request.code);
    std::string zfCode;
    std::string zfName;
    std::string defaultLabel;
    if (official) {
        zfCode = request.code;
        if (const auto name = Zonare::DenumireOficialaZf(request.code)) zfName = std::string(*name);
        defaultLabel = zfName;
    } else {
        const auto family = Zonare::CodZfDinCodUtr(request.code);
        if (!family)
            return refuse(ErrorCode::Invalid,
                          "familia codului '" + request.code +
                              "' nu e recunoscuta — foloseste L*/M*/C*/IS*/ID*/I*/A*/AZ*/V*/PD/GC/TE/DS/TN/H (sau un "
                              "cod oficial ZFxx)");
        zfCode = family->cod;
        zfName = family->denumire;
        defaultLabel = family->categorie;
    }

    // 3. The land-use class.
    const Urban::Functiune klass = Urban::FunctiuneDinFolosinta(request.landuseClass);
    std::string label = defaultLabel;
    for (const auto& alternative : klass.subtypes)
        if (alternative.code == request.code) {
            label = alternative.label;
            break;
        }
    const std::int32_t potMax = request.potMax.value_or(klass.potMax);
    const double cutMax = request.cutMax.value_or(klass.cutMax);
    const std::string nameOrCode = !label.empty() && label != request.code ? label : request.code;

    // 4. The file.
    const auto bytes = readRegularFile(request.path);
    if (!bytes) return refuse(ErrorCode::NotFound, "context file not found: " + request.path.string());
    const nlohmann::json document = nlohmann::json::parse(*bytes, nullptr, false);
    if (document.is_discarded() || !document.is_object() || !document.contains("features") ||
        !document["features"].is_array())
        return refuse(ErrorCode::Invalid, "not a FeatureCollection");

    // 5. The blocks of the class.
    std::vector<Geometry> blocks;
    for (const auto& feature : document["features"]) {
        if (!feature.is_object()) continue;
        const auto props = feature.find("properties");
        if (props == feature.end() || !props->is_object()) continue;
        // A "layer" that is not a text throws here, as for any malformed member the reader
        // cannot name; the caller's guard answers it.
        if (props->value("layer", std::string{}) != kBlockLayer) continue;
        std::string klassOf;
        if (const auto lc = props->find("landuse_class"); lc != props->end() && lc->is_string())
            klassOf = lc->get<std::string>();
        if (klassOf.empty()) klassOf = "altele";
        if (klassOf != request.landuseClass) continue;
        const auto geometry = feature.find("geometry");
        if (geometry == feature.end()) continue;
        auto parsed = Core::Import::parseGeoJsonLines(*geometry);
        if (!parsed || !isAreal(*parsed)) continue;
        blocks.push_back(std::move(*parsed));
    }
    if (blocks.empty())
        return refuse(ErrorCode::Conflict,
                      "no '" + request.landuseClass + "' blocks with areal geometry in the context file");

    // 6. The patches, largest first.
    const Core::GeosContext context;
    auto patches = UtrDissolve::dissolveBlocks(blocks, context);
    if (!patches) return std::unexpected(std::move(patches.error()));
    std::vector<Geometry> chosen;
    if (request.patchIndex < 0) {
        chosen = std::move(*patches);
    } else {
        if (static_cast<std::uint64_t>(request.patchIndex) >= patches->size())
            return refuse(ErrorCode::Conflict, "patchIndex out of range for the class");
        chosen.push_back(std::move((*patches)[static_cast<std::size_t>(request.patchIndex)]));
    }

    // 7. Model coordinates.
    if (auto refreshed = geoRef_.refresh(); !refreshed) Log::warn(kWhere, refreshed.error().message);
    std::vector<Geometry> modelPatches;
    modelPatches.reserve(chosen.size());
    for (const auto& patch : chosen) modelPatches.push_back(worldToModelGeometry(patch));

    // 8. Areas.
    UtrAdoptResult result;
    std::vector<Core::GeosGeometry> patchShapes;
    for (const auto& patch : modelPatches) {
        auto shape = Core::GeosGeometry::fromGeometry(context, patch);
        if (!shape) return std::unexpected(std::move(shape.error()));
        auto area = shape->area();
        if (!area) return std::unexpected(std::move(area.error()));
        result.totalAreaMp += *area;
        patchShapes.push_back(std::move(*shape));
    }

    // 9. The context blocks the patches cover: a block goes when its point on surface lies in a
    // patch.
    std::vector<AcBridge::AcGuid> toRemove;
    std::set<AcBridge::AcGuid> marked;
    if (Store::SqliteDb* db = store_.connection()) {
        auto sources = Store::ContextSourceRepo::list(*db);
        if (!sources) return std::unexpected(std::move(sources.error()));
        for (const auto& source : *sources) {
            if (!sameContextFile(request.path, source.sourcePath)) continue;
            auto guids = Store::ContextSourceRepo::elementsOf(*db, source.sourceId);
            if (!guids) return std::unexpected(std::move(guids.error()));
            for (const auto& text : *guids) {
                const auto guid = AcBridge::GuidDinText(text);
                if (!guid) continue;
                auto element = elements_.read(*guid);
                if (!element || !element->context || element->layer != kBlockLayer || !isAreal(element->geometry))
                    continue;
                auto shape = Core::GeosGeometry::fromGeometry(context, element->geometry);
                if (!shape) continue;
                auto point = shape->pointOnSurface();
                if (!point) continue;
                for (const auto& patch : patchShapes) {
                    auto inside = point->within(patch);
                    if (!inside || !*inside) continue;
                    if (marked.insert(*guid).second) toRemove.push_back(*guid);
                    break;
                }
            }
        }
    }

    // 10. The zones, their regulation rows and the removal, in one undo step.
    GeometryOpsService::Request op;
    op.kind = GeometryOpsService::adopt;
    op.geometries = modelPatches;
    op.targetLayer = "ZFPropusa";
    op.prefill.set("Cod_ZF", zfCode);
    if (!official) {
        op.prefill.set("Cod_SZF", request.code);
        op.prefill.set("Tip_SZF", nameOrCode);
        op.prefill.set("zone:roomNoStr", request.code);
        op.prefill.set("zone:roomName", label);
    }
    op.regulationSeed.set("Tip_zona", std::string("Zonă funcțională"));
    if (!zfName.empty()) op.regulationSeed.set("Tip_ZF_ZRS", zfName);
    if (official) {
        op.regulationSeed.set("POT", static_cast<std::int64_t>(potMax));
        op.regulationSeed.set("CUT", cutMax);
    } else {
        op.detailCode = request.code;
        op.detailSeed.set("Tip_zona", std::string("Subzonă funcțională"));
        op.detailSeed.set("Tip_SZF_ZRS_D", nameOrCode);
        op.detailSeed.set("POT", static_cast<std::int64_t>(potMax));
        op.detailSeed.set("CUT", cutMax);
    }
    op.removeElements = std::move(toRemove);
    auto applied = geometryOps_.apply(op);
    if (!applied) return std::unexpected(std::move(applied.error()));

    // 11. The answer.
    result.code = request.code;
    result.codZf = zfCode;
    result.label = label;
    result.potMax = potMax;
    result.cutMax = cutMax;
    result.known = klass.known;
    result.blocksUsed = blocks.size();
    result.zonesCreated = static_cast<std::int64_t>(applied->createdElements);
    result.contextExtinguished = applied->removedElements;
    result.regulationCreated = applied->regulationCreated || applied->detailRegulationCreated;

    // The removed blocks stay listed in their batch in the working store. The store is not part of
    // the model's undo history: unlinking them there would outlive an undo of the adoption, which
    // brings the blocks back. Their removal, and their own batch mark, are the undo step's; every
    // reader of a batch's list skips an element the model no longer holds.
    return result;
}

}  // namespace QV::Addon::Svc
