// Planning a zone geometry operation: the request's checks, the operands found in the model, the
// survivor of a cut and the preview. Nothing here changes the model.

#include <cmath>
#include <string>
#include <utility>

#include "acbridge/common/IElementStore.hpp"
#include "addon/features/GeometryOpsService.hpp"
#include "core/geos/GeosContext.hpp"
#include "core/geos/GeosGeometry.hpp"
#include "store/Calc.hpp"
#include "zoning/AtributeZonare.hpp"
#include "zoning/CorridorBuilder.hpp"
#include "zoning/ProposalFrom.hpp"
#include "zoning/ZoneCombiner.hpp"
#include "zoning/ZoneSubdivider.hpp"

namespace QV::Addon::Svc {

namespace {

using Core::ErrorCode;
using Core::Geom::Geometry;
using Core::Geom::Kind;
using Core::Model::AttributeMap;
using Core::Model::Feature;

constexpr const char* kPlan = "GeometryOpsService::plan";
// Below this difference in square metres a cut that left one piece changed nothing.
constexpr double kNoOpAreaM2 = 1e-6;

std::unexpected<Core::Error> refuse(ErrorCode code, std::string message) {
    return Core::fail(code, std::move(message), kPlan);
}

Core::Status requireAuthoredZoneLayer(const std::string& layer) {
    if (layer.empty() || Zonare::ColoanaCod(layer).empty())
        return refuse(ErrorCode::Invalid, "'" + layer + "' is not an authored zone layer");
    return {};
}

// The type column follows from the zone code and the calculated field from the geometry: neither
// is ever taken from a request.
Core::Status requireAuthoredPrefill(const std::string& layer, const AttributeMap& prefill) {
    if (const std::string_view column = Zonare::ColoanaTip(layer); !column.empty() && prefill.find(column))
        return refuse(ErrorCode::Invalid, "column '" + std::string(column) + "' is derived from the zone code (never authored)");
    if (const auto field = Calc::fieldForLayer(layer); field && prefill.find(field->first))
        return refuse(ErrorCode::Invalid, "column '" + field->first + "' is calculated (never authored)");
    return {};
}

// A piece cut from a zone never carries the zone's stored area.
AttributeMap pieceAttributes(const std::string& layer, const AttributeMap& attributes) {
    const auto field = Calc::fieldForLayer(layer);
    if (!field) return attributes;
    AttributeMap out;
    for (const auto& [name, value] : attributes)
        if (name != field->first) out.set(name, value);
    return out;
}

Feature newFeature(const Core::Uuid& uuid, std::string layer, Geometry geometry, AttributeMap attributes) {
    return Feature(uuid, std::move(layer), std::move(geometry), std::move(attributes), 0, {});
}

Feature operandFeature(const GeometryOpsService::Operand& op) {
    Geometry geometry = op.parts.size() == 1 ? op.parts.front() : Geometry::collect(Kind::MultiPolygon, op.parts);
    return newFeature(op.featureUuid, op.layer, std::move(geometry), op.attributes);
}

Core::Result<double> areaOf(const Geometry& geometry, const Core::GeosContext& context) {
    auto g = Core::GeosGeometry::fromGeometry(context, geometry);
    if (!g) return std::unexpected(std::move(g.error()));
    return g->area();
}

bool multiPart(const Geometry& g) { return g.kind() == Kind::MultiPolygon && g.parts().size() > 1; }

// The first piece strictly larger than every earlier one: among equal largest pieces the
// engine's first wins.
Core::Result<std::size_t> survivorOf(const std::vector<Feature>& pieces, const Core::GeosContext& context) {
    double best = -1;
    std::size_t index = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        auto a = areaOf(pieces[i].geometry, context);
        if (!a) return std::unexpected(std::move(a.error()));
        if (*a > best) {
            best = *a;
            index = i;
        }
    }
    return index;
}

GeometryOpsService::Update updateOf(const GeometryOpsService::Operand& op, Geometry geometry) {
    GeometryOpsService::Update u;
    u.featureUuid = op.featureUuid;
    u.layer = op.layer;
    u.elements = op.elements;
    u.attributes = op.attributes;
    u.geometry = std::move(geometry);
    return u;
}

// The survivor keeps the operand's identity; the other pieces become new zones.
Core::Status planPieces(GeometryOpsService::Plan& plan, const GeometryOpsService::Operand& op,
                        std::vector<Feature>& pieces, const Core::GeosContext& context) {
    auto survivor = survivorOf(pieces, context);
    if (!survivor) return std::unexpected(std::move(survivor.error()));
    plan.updates.push_back(updateOf(op, std::move(pieces[*survivor].geometry)));
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i == *survivor) continue;
        Feature& p = pieces[i];
        AttributeMap attributes = pieceAttributes(p.layer, p.attributes);
        plan.creates.push_back(newFeature(p.uuid, std::move(p.layer), std::move(p.geometry), std::move(attributes)));
    }
    return {};
}

GeometryOpsService::Plan noOpPlan() {
    GeometryOpsService::Plan plan;
    plan.noOp = true;
    return plan;
}

bool hasDuplicates(const std::vector<Core::Uuid>& features) {
    for (std::size_t i = 0; i < features.size(); ++i)
        for (std::size_t j = i + 1; j < features.size(); ++j)
            if (features[i] == features[j]) return true;
    return false;
}

}  // namespace

GeometryOpsService::GeometryOpsService(AcBridge::IElementStore& elementStore, AcBridge::IAcHost& host,
                                       AcBridge::IPropertyWriter& propertyWriter, RegulationService& regulationService,
                                       MarkChanged markChanged, std::function<void()> requestAttachScan,
                                       ZoneTypeResolverFactory zoneTypeResolver)
    : elementStore_(elementStore),
      host_(host),
      propertyWriter_(propertyWriter),
      regulationService_(regulationService),
      markChanged_(std::move(markChanged)),
      requestAttachScan_(std::move(requestAttachScan)),
      zoneTypeResolver_(std::move(zoneTypeResolver)) {}

std::string GeometryOpsService::zoneCodeOf(const std::string& layer, const AttributeMap& attributes) {
    const std::string_view column = Zonare::ColoanaCod(layer);
    if (column.empty()) return {};
    const auto* value = attributes.find(column);
    const auto* text = value ? std::get_if<std::string>(value) : nullptr;
    return text ? *text : std::string();
}

// ---- resolving features to elements ----

bool GeometryOpsService::absorb(Operand& operand, const Core::Uuid& feature, const ElementRef& guid) {
    auto record = elementStore_.read(guid);
    if (!record || !record->userData || record->userData->featureUuid != feature || record->context) return false;
    if (operand.elements.empty()) {
        operand.layer = record->layer;
        operand.attributes = record->userData->attributes;
        const auto text = [&](std::string_view key) -> std::string {
            const auto* v = record->attributes.find(key);
            const auto* t = v ? std::get_if<std::string>(v) : nullptr;
            return t ? *t : std::string();
        };
        if (const std::string number = text("zone:roomNoStr"); !number.empty())
            Zonare::SeteazaCod(operand.layer, number, operand.attributes, {}, {}, {}, text("zone:roomName"));
    }
    operand.elements.push_back(guid);
    operand.parts.push_back(std::move(record->geometry));
    return true;
}

Core::Result<GeometryOpsService::Operand> GeometryOpsService::resolveFeature(const Core::Uuid& feature) {
    Operand operand;
    operand.featureUuid = feature;
    for (const auto& guid : elementStore_.ownElements()) absorb(operand, feature, guid);
    if (operand.elements.empty())
        return Core::fail(ErrorCode::NotFound, "no classified element carries featureUuid " + feature.toString(),
                          "GeometryOpsService::resolveFeature");
    return operand;
}

Core::Result<GeometryOpsService::Operand> GeometryOpsService::resolveFeatureAmong(const Core::Uuid& feature,
                                                                                  const std::vector<ElementRef>& hints) {
    Operand operand;
    operand.featureUuid = feature;
    for (const auto& guid : hints)
        if (elementStore_.exists(guid)) absorb(operand, feature, guid);
    if (!operand.elements.empty()) return operand;
    return resolveFeature(feature);
}

// ---- planning ----

Core::Result<GeometryOpsService::Plan> GeometryOpsService::plan(const Request& request) {
    Core::GeosContext context;
    switch (request.kind) {
        case combine: return planCombine(request, context);
        case combineToNew: return planCombineToNew(request, context);
        case splitByLine: return planSplit(request, context);
        case subtractCorridor: return planSubtract(request, context);
        case corridorFromAxis:
        case bandFromArea: return planCorridor(request, context);
        case extendToLine: return planExtend(request, context);
        case adopt: return planAdopt(request);
        case reshape: return planReshape(request);
        default: return refuse(ErrorCode::Invalid, "unknown operation");
    }
}

Core::Result<GeometryOpsService::Plan> GeometryOpsService::planCombine(const Request& request,
                                                                       const Core::GeosContext& context) {
    if (request.features.size() < 2) return refuse(ErrorCode::Conflict, "combine needs at least two zones");
    if (hasDuplicates(request.features)) return refuse(ErrorCode::Conflict, "combine operands must be distinct");
    std::vector<Operand> operands;
    for (const auto& f : request.features) {
        auto op = resolveFeature(f);
        if (!op) return std::unexpected(std::move(op.error()));
        if (op->elements.size() >= 2)
            return refuse(ErrorCode::Invalid, "combine on a multi-part zone is not supported yet");
        operands.push_back(std::move(*op));
    }
    for (const auto& op : operands) {
        if (auto ok = requireAuthoredZoneLayer(op.layer); !ok) return std::unexpected(std::move(ok.error()));
        if (op.layer != operands.front().layer)
            return refuse(ErrorCode::Invalid, "combine operands must share one layer");
    }
    std::vector<Feature> zones;
    for (const auto& op : operands) zones.push_back(operandFeature(op));
    auto combined = ZoneCombiner::combine(zones, context);
    if (!combined) return std::unexpected(std::move(combined.error()));
    if (multiPart(combined->geometry))
        return refuse(ErrorCode::Invalid, "combine of disjoint zones (multi-part result) is not supported yet");

    Plan plan;
    plan.updates.push_back(updateOf(operands.front(), std::move(combined->geometry)));
    for (std::size_t i = 1; i < operands.size(); ++i)
        plan.removes.insert(plan.removes.end(), operands[i].elements.begin(), operands[i].elements.end());
    return plan;
}

Core::Result<GeometryOpsService::Plan> GeometryOpsService::planCombineToNew(const Request& request,
                                                                            const Core::GeosContext& context) {
    if (request.geometries.size() < 2) return refuse(ErrorCode::Conflict, "combine-to-new needs at least two polygons");
    if (auto ok = requireAuthoredZoneLayer(request.targetLayer); !ok) return std::unexpected(std::move(ok.error()));
    if (auto ok = requireAuthoredPrefill(request.targetLayer, request.prefill); !ok)
        return std::unexpected(std::move(ok.error()));
    std::vector<Feature> zones;
    for (std::size_t i = 0; i < request.geometries.size(); ++i)
        zones.push_back(newFeature(Core::Uuid::random(), request.targetLayer, request.geometries[i],
                                   i == 0 ? request.prefill : AttributeMap{}));
    auto combined = ZoneCombiner::combine(zones, context);
    if (!combined) return std::unexpected(std::move(combined.error()));
    if (multiPart(combined->geometry))
        return refuse(ErrorCode::Invalid, "combine-to-new of disjoint polygons (multi-part result) is not supported yet");

    Plan plan;
    plan.creates.push_back(newFeature(Core::Uuid::random(), std::move(combined->layer), std::move(combined->geometry),
                                      std::move(combined->attributes)));
    return plan;
}

Core::Result<GeometryOpsService::Plan> GeometryOpsService::planSplit(const Request& request,
                                                                     const Core::GeosContext& context) {
    if (request.features.size() != 1 || request.geometries.empty())
        return refuse(ErrorCode::Conflict, "split needs one zone and at least one cut line");
    auto op = resolveFeature(request.features.front());
    if (!op) return std::unexpected(std::move(op.error()));
    if (op->elements.size() >= 2) return refuse(ErrorCode::Invalid, "split on a multi-part zone is not supported yet");
    auto pieces = ZoneSubdivider::subdivide(operandFeature(*op), request.geometries, context);
    if (!pieces) return std::unexpected(std::move(pieces.error()));
    if (pieces->size() <= 1) return noOpPlan();
    Plan plan;
    if (auto ok = planPieces(plan, *op, *pieces, context); !ok) return std::unexpected(std::move(ok.error()));
    return plan;
}

Core::Result<GeometryOpsService::Plan> GeometryOpsService::planSubtract(const Request& request,
                                                                        const Core::GeosContext& context) {
    if (request.features.size() != 1 || request.geometries.size() != 1)
        return refuse(ErrorCode::Conflict, "subtract needs one zone and one corridor polygon");
    auto op = resolveFeature(request.features.front());
    if (!op) return std::unexpected(std::move(op.error()));
    if (op->elements.size() >= 2)
        return refuse(ErrorCode::Invalid, "subtract on a multi-part zone is not supported yet");
    auto pieces = ZoneSubdivider::subtractCorridors(operandFeature(*op), request.geometries, context);
    if (!pieces) return std::unexpected(std::move(pieces.error()));
    if (pieces->empty()) return refuse(ErrorCode::Conflict, "empty edit result: the corridor covers the whole zone");

    // The part of the corridor that lies on the zone becomes zones of the target layer.
    std::vector<Feature> corridorZones;
    if (!request.targetLayer.empty()) {
        if (auto ok = requireAuthoredZoneLayer(request.targetLayer); !ok) return std::unexpected(std::move(ok.error()));
        if (auto ok = requireAuthoredPrefill(request.targetLayer, request.prefill); !ok)
            return std::unexpected(std::move(ok.error()));
        auto zone = Core::GeosGeometry::fromGeometry(context, op->parts.front());
        if (!zone) return std::unexpected(std::move(zone.error()));
        auto corridor = Core::GeosGeometry::fromGeometry(context, request.geometries.front());
        if (!corridor) return std::unexpected(std::move(corridor.error()));
        auto overlap = zone->intersection(*corridor);
        if (!overlap) return std::unexpected(std::move(overlap.error()));
        auto components = Core::GeosGeometry::components(context, *overlap);
        if (!components) return std::unexpected(std::move(components.error()));
        for (const auto& component : *components) {
            if (auto empty = component.isEmpty(); empty && *empty) continue;
            auto g = component.toGeometry();
            if (!g) return std::unexpected(std::move(g.error()));
            if (g->kind() != Kind::Polygon) continue;
            auto proposal = Urban::proposalFrom(context, component, request.targetLayer, request.prefill);
            if (!proposal) {
                if (proposal.error().code == ErrorCode::Conflict) continue;  // nothing left after clean-up
                return std::unexpected(std::move(proposal.error()));
            }
            corridorZones.push_back(std::move(*proposal));
        }
    }

    if (pieces->size() == 1 && corridorZones.empty()) {
        auto before = areaOf(op->parts.front(), context);
        if (!before) return std::unexpected(std::move(before.error()));
        auto after = areaOf(pieces->front().geometry, context);
        if (!after) return std::unexpected(std::move(after.error()));
        if (std::fabs(*before - *after) < kNoOpAreaM2) return noOpPlan();
    }
    Plan plan;
    if (auto ok = planPieces(plan, *op, *pieces, context); !ok) return std::unexpected(std::move(ok.error()));
    for (auto& z : corridorZones) plan.creates.push_back(std::move(z));
    return plan;
}

Core::Result<GeometryOpsService::Plan> GeometryOpsService::planCorridor(const Request& request,
                                                                        const Core::GeosContext& context) {
    if (request.features.size() > 1) return refuse(ErrorCode::Conflict, "corridor/band takes at most one source feature");
    if (request.features.size() + request.geometries.size() != 1)
        return refuse(ErrorCode::Conflict, "corridor/band needs exactly one source (a feature OR a geometry)");
    if (auto ok = requireAuthoredZoneLayer(request.targetLayer); !ok) return std::unexpected(std::move(ok.error()));
    if (auto ok = requireAuthoredPrefill(request.targetLayer, request.prefill); !ok)
        return std::unexpected(std::move(ok.error()));

    Geometry source;
    if (!request.features.empty()) {
        auto op = resolveFeature(request.features.front());
        if (!op) return std::unexpected(std::move(op.error()));
        if (op->parts.size() >= 2)
            return refuse(ErrorCode::Invalid, "corridor/band from a multi-part source is not supported yet");
        source = std::move(op->parts.front());
    } else {
        source = request.geometries.front();
    }
    const Feature sourceFeature = newFeature(Core::Uuid::random(), request.targetLayer, std::move(source), {});
    const CorridorBuilder::Params params{request.widthMeters, request.targetLayer, request.singleSided};
    auto built = request.kind == corridorFromAxis ? CorridorBuilder::build(sourceFeature, params, context)
                                                  : CorridorBuilder::buildBand(sourceFeature, params, context);
    if (!built) return std::unexpected(std::move(built.error()));
    Plan plan;
    for (auto& f : *built)
        plan.creates.push_back(newFeature(f.uuid, std::move(f.layer), std::move(f.geometry), request.prefill));
    return plan;
}

Core::Result<GeometryOpsService::Plan> GeometryOpsService::planExtend(const Request& request,
                                                                      const Core::GeosContext& context) {
    if (request.features.size() != 1 || request.geometries.empty())
        return refuse(ErrorCode::Conflict, "extend needs one zone and at least one boundary line");
    auto op = resolveFeature(request.features.front());
    if (!op) return std::unexpected(std::move(op.error()));
    if (op->elements.size() >= 2) return refuse(ErrorCode::Invalid, "extend on a multi-part zone is not supported yet");
    auto extension = ZoneSubdivider::extendToLine(operandFeature(*op), request.geometries, context);
    if (!extension) return std::unexpected(std::move(extension.error()));
    if (!extension->changed) return noOpPlan();
    Plan plan;
    plan.updates.push_back(updateOf(*op, std::move(extension->zone.geometry)));
    return plan;
}

Core::Result<GeometryOpsService::Plan> GeometryOpsService::planAdopt(const Request& request) {
    if (request.geometries.empty()) return refuse(ErrorCode::Conflict, "adopt needs at least one patch");
    if (auto ok = requireAuthoredZoneLayer(request.targetLayer); !ok) return std::unexpected(std::move(ok.error()));
    if (auto ok = requireAuthoredPrefill(request.targetLayer, request.prefill); !ok)
        return std::unexpected(std::move(ok.error()));
    Plan plan;
    for (const auto& patch : request.geometries) {
        const bool polygon = patch.kind() == Kind::Polygon || (patch.kind() == Kind::MultiPolygon && patch.parts().size() == 1);
        if (patch.isEmpty() || !polygon) return refuse(ErrorCode::Conflict, "adopt patches must be single polygons");
        plan.creates.push_back(newFeature(Core::Uuid::random(), request.targetLayer, patch, request.prefill));
    }
    plan.removes = request.removeElements;
    plan.removalsAreContext = true;
    return plan;
}

Core::Result<GeometryOpsService::Plan> GeometryOpsService::planReshape(const Request& request) {
    if (request.features.empty() || request.features.size() != request.replacementGeometries.size())
        return refuse(ErrorCode::Conflict, "reshape needs one new geometry per zone");
    if (hasDuplicates(request.features)) return refuse(ErrorCode::Conflict, "reshape operands must be distinct");
    Plan plan;
    for (std::size_t i = 0; i < request.features.size(); ++i) {
        auto op = resolveFeatureAmong(request.features[i], request.hintElements);
        if (!op) return std::unexpected(std::move(op.error()));
        if (op->elements.size() >= 2)
            return refuse(ErrorCode::Invalid, "reshape of a multi-part zone is not supported yet");
        if (auto ok = requireAuthoredZoneLayer(op->layer); !ok) return std::unexpected(std::move(ok.error()));
        const Geometry& replacement = request.replacementGeometries[i];
        Geometry outline;
        if (!replacement.isEmpty() && replacement.kind() == Kind::Polygon)
            outline = replacement;
        else if (replacement.kind() == Kind::MultiPolygon && replacement.parts().size() == 1)
            outline = Geometry::fromRings(replacement.parts().front());
        else
            return refuse(ErrorCode::Invalid, "reshape needs one polygon per zone");
        plan.updates.push_back(updateOf(*op, std::move(outline)));
    }
    return plan;
}

// ---- preview ----

Core::Result<GeometryOpsService::Preview> GeometryOpsService::previewPlan(const Request& request) {
    auto planned = plan(request);
    if (!planned) return std::unexpected(std::move(planned.error()));
    Preview preview;
    preview.noOp = planned->noOp;
    preview.removeCount = planned->removes.size();
    if (planned->noOp) return preview;

    Core::GeosContext context;
    const auto item = [&](const std::string& layer, const Geometry& geometry, const AttributeMap& attributes,
                          bool keepsIdentity) -> Core::Status {
        auto area = areaOf(geometry, context);
        if (!area) return std::unexpected(std::move(area.error()));
        const auto* sub = attributes.find("Cod_SZF");
        const auto* subText = sub ? std::get_if<std::string>(sub) : nullptr;
        preview.items.push_back({layer, geometry, *area, keepsIdentity,
                                 subText && !subText->empty() ? *subText : zoneCodeOf(layer, attributes)});
        return {};
    };
    for (const auto& u : planned->updates)
        if (auto ok = item(u.layer, u.geometry, u.attributes, true); !ok) return std::unexpected(std::move(ok.error()));
    for (const auto& c : planned->creates)
        if (auto ok = item(c.layer, c.geometry, c.attributes, false); !ok) return std::unexpected(std::move(ok.error()));
    return preview;
}

}  // namespace QV::Addon::Svc
