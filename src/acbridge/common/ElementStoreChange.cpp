#include <string>

#include "acbridge/common/ElementStoreCreate.hpp"
#include "acbridge/common/ElementStoreImpl.hpp"
#include "acbridge/common/HostErrors.hpp"
#include "acbridge/common/MemoConversion.hpp"
#include "acbridge/common/NumeZona.hpp"
#include "acbridge/common/StraturiQv.hpp"
#include "acbridge/common/UneltaImplicita.hpp"
#include "acbridge/common/detail/ElementStoreCreateDetail.hpp"
#include "api/Host.hpp"
#include "core/GeometryCleanup.hpp"
#include "zoning/HasuriSiLinii.hpp"
#include "zoning/Simbologie.hpp"

namespace QV::AcBridge {

namespace {

using Core::ErrorCode;

constexpr std::string_view kChange = "ElementStoreImpl::change";

std::string step(std::string_view name) { return std::string(kChange) + "/" + std::string(name); }

Core::Status refuse(std::string message) { return Core::fail(ErrorCode::Invalid, std::move(message), std::string(kChange)); }

Core::Status hostFailure(Host::Code code, std::string_view name) {
    if (code == Host::kOk) return {};
    return Core::fail(ErrorFromAcapi(code, step(name)));
}

bool officialPen(std::int32_t pen) {
    const auto palette = Simbologie::TabelCreioane();
    return pen >= palette.primulCreion && pen <= palette.ultimulCreion;
}

}  // namespace

Host::Code RescrieNumeleZonei(Host::Host& host, const AcGuid& guid) {
    auto element = host.elements().get(detail::toHostGuid(guid));
    if (!element) return element.error();
    if (element->type != Host::ElementType::Zone) return Host::kErrWrongType;
    // The name goes back as it is: the host redraws the stamp for the new outline.
    return host.elements().change(*element);
}

namespace detail {

Core::Status ElementStoreImpl::change(const AcGuid& guid, const ElementChange& change) {
    const Host::Guid hostGuid = toHostGuid(guid);

    bool wasContext = false;
    if (const auto element = host_.elements().get(hostGuid)) {
        if (const auto layer = host_.attributes().get(Host::AttributeType::Layer, element->layer)) {
            wasContext = EsteStratDeContext(layer->name);
            // Imported context may only be adopted into the plan, nothing else.
            if (wasContext && !(element->type == Host::ElementType::Zone && change.targetLayer && change.userData &&
                                 !change.geometry && !change.attributes))
                return refuse("imported context is read-only (refresh replaces it; copy into a new authored element instead)");
            if (auto refused = VerificaStratul(layer->flags, layer->name, step("layer"))) return Core::fail(*refused);
        }
    }

    if (change.targetLayer) {
        const std::string name = NumeStratPropriu(*change.targetLayer);
        if (const auto target = host_.attributes().byName(Host::AttributeType::Layer, name))
            if (auto refused = VerificaStratul(target->flags, target->name, step("targetLayer")))
                return Core::fail(*refused);
    }

    if (change.attributes) return refuse("attribute deltas land with the property binding (M4)");

    if (change.geometry)
        if (auto done = changeGeometry(guid, *change.geometry); !done) return done;
    if (change.zoneNumber || change.zoneName || change.fillColour || change.zoneCategory)
        if (auto done = changeZoneStamp(guid, change); !done) return done;
    if (change.pen)
        if (auto done = changePen(guid, *change.pen); !done) return done;
    if (change.style)
        if (auto done = changeLineStyle(guid, *change.style); !done) return done;
    if (change.targetLayer)
        if (auto done = reclassify(guid, *change.targetLayer, wasContext); !done) return done;
    if (change.userData)
        if (auto done = setUserData(guid, *change.userData); !done) return done;
    return {};
}

Core::Status ElementStoreImpl::changeGeometry(const AcGuid& guid, const Core::Geom::Geometry& geometry) {
    auto element = host_.elements().get(toHostGuid(guid));
    if (!element) return hostFailure(element.error(), "Get");

    switch (element->type) {
        case Host::ElementType::Zone: {
            // One zone holds one polygon: the other parts would be lost without a word.
            if (geometry.kind() == Core::Geom::Kind::MultiPolygon && geometry.parts().size() > 1)
                return refuse("a MultiPolygon of " + std::to_string(geometry.parts().size()) +
                              " parts cannot become one zone");
            auto& zone = std::get<Host::ZoneData>(element->body);
            if (auto written = MemoCodec::fromGeometry(Core::Geom::orientRings(geometry), zone.outline); !written)
                return written;
            zone.stampPosition = boxCentre(geometry);
            if (auto done = hostFailure(host_.elements().change(*element), "Change"); !done) return done;
            return hostFailure(RescrieNumeleZonei(host_, guid), "Change");
        }
        case Host::ElementType::PolyLine: {
            auto& line = std::get<Host::PolylineData>(element->body);
            Host::Outline outline;
            if (auto written = MemoCodec::fromLineString(geometry, outline); !written) return written;
            if (auto ids = MemoCodec::writePolylineIds(line.outline, outline); !ids) return ids;
            line.outline = std::move(outline);
            return hostFailure(host_.elements().change(*element), "Change");
        }
        case Host::ElementType::Line: {
            const auto& parts = geometry.parts();
            if (parts.empty() || parts.front().empty() || parts.front().front().size() != 2)
                return refuse("a Line's geometry must be exactly 2 vertices (a longer path is a PolyLine)");
            const auto& points = parts.front().front();
            auto& line = std::get<Host::LineData>(element->body);
            line.begin = {points[0].x, points[0].y};
            line.end = {points[1].x, points[1].y};
            return hostFailure(host_.elements().change(*element), "Change");
        }
        case Host::ElementType::Object: {
            const Core::Geom::Point* point = firstPoint(geometry);
            if (!point) return refuse("point change has no vertex");
            std::get<Host::ObjectData>(element->body).position = {point->x, point->y};
            return hostFailure(host_.elements().change(*element), "Change");
        }
        default: return refuse("element is not a Quorvia Zone/Line/Polyline/Object");
    }
}

Core::Status ElementStoreImpl::changeZoneStamp(const AcGuid& guid, const ElementChange& change) {
    auto element = host_.elements().get(toHostGuid(guid));
    if (!element) return hostFailure(element.error(), "GetZone");
    auto* zone = std::get_if<Host::ZoneData>(&element->body);
    if (!zone) return {};

    if (change.zoneNumber) CopiazaInUniBuffer(zone->number, 32, *change.zoneNumber);
    if (change.zoneName) CopiazaInUniBuffer(zone->name, 256, *change.zoneName);

    bool categoryApplied = false;
    if (change.zoneCategory) {
        if (auto category = EnsureZoneCategoryByName(change.zoneCategory->name, change.zoneCategory->colour)) {
            zone->category = *category;
            categoryApplied = true;
            // The category's colour shows unless the zone wears (or is given) an official hatch.
            const bool keepFill =
                change.style ? Simbologie::HasuraDinStil(*change.style).has_value()
                             : zone->ownFill && EsteAtributOficial(host_, static_cast<std::int16_t>(Host::AttributeType::Fill),
                                                                   zone->fillType);
            if (!keepFill) zone->ownFill = false;
        }
    }
    if (change.fillColour && !categoryApplied) {
        zone->ownFill = true;
        if (const std::int16_t pen = penForColour(*change.fillColour); pen > 0) zone->fillPen = pen;
        if (const auto solid = solidFillIndex()) zone->fillType = *solid;
        zone->fillBackgroundPen = 0;
    }
    return hostFailure(host_.elements().change(*element), "ChangeZoneStamp");
}

Core::Status ElementStoreImpl::changePen(const AcGuid& guid, std::int16_t pen) {
    auto element = host_.elements().get(toHostGuid(guid));
    if (!element) return hostFailure(element.error(), "GetPen");
    auto* line = std::get_if<Host::PolylineData>(&element->body);
    auto* zone = std::get_if<Host::ZoneData>(&element->body);
    if (!line && !zone) return {};

    if (pen >= 1) {
        if (line) {
            line->pen = pen;
            line->penAux = 0;
        } else {
            zone->contourPen = pen;
        }
    } else {
        // Only an official pen is taken off; a pen the planner chose stays.
        const std::int16_t current = line ? line->pen : zone->contourPen;
        if (!officialPen(current)) return {};
        const auto defaults = ImplicitulUneltei(host_, *element);
        if (!defaults) return {};
        if (line) {
            const auto* d = std::get_if<Host::PolylineData>(&defaults->body);
            if (!d) return {};
            line->pen = d->pen;
            line->penAux = d->penAux;
        } else {
            const auto* d = std::get_if<Host::ZoneData>(&defaults->body);
            if (!d) return {};
            zone->contourPen = d->contourPen;
        }
    }
    return hostFailure(host_.elements().change(*element), "ChangePen");
}

Core::Status ElementStoreImpl::changeLineStyle(const AcGuid& guid, const std::string& style) {
    auto element = host_.elements().get(toHostGuid(guid));
    if (!element) return hostFailure(element.error(), "GetLinetype");
    auto* line = std::get_if<Host::PolylineData>(&element->body);
    auto* zone = std::get_if<Host::ZoneData>(&element->body);
    if (!line && !zone) return {};

    const auto lineType = lineTypeForStyle(style);
    const bool definedLine = Simbologie::TipLinieDinStil(style).has_value();
    const auto lineKind = static_cast<std::int16_t>(Host::AttributeType::Line);
    const auto fillKind = static_cast<std::int16_t>(Host::AttributeType::Fill);
    std::optional<Host::Element> defaults;
    bool defaultsRead = false;
    auto toolDefaults = [&]() -> const Host::Element* {
        if (!defaultsRead) {
            defaults = ImplicitulUneltei(host_, *element);
            defaultsRead = true;
        }
        return defaults ? &*defaults : nullptr;
    };

    // The new line type, or the tool's in place of an official one the style no longer wants.
    auto newLineType = [&](std::int32_t current) -> std::optional<std::int32_t> {
        if (lineType) return lineType;
        if (definedLine || !EsteAtributOficial(host_, lineKind, current)) return std::nullopt;
        const Host::Element* d = toolDefaults();
        if (!d) return std::nullopt;
        if (const auto* dl = std::get_if<Host::PolylineData>(&d->body)) return dl->lineType;
        if (const auto* dz = std::get_if<Host::ZoneData>(&d->body)) return dz->contourLineType;
        return std::nullopt;
    };

    enum class FillChange { None, OnTop, Reset } fillChange = FillChange::None;
    bool changed = false;
    if (line) {
        if (const auto lt = newLineType(line->lineType)) {
            line->lineType = *lt;
            changed = true;
        }
    } else {
        if (const auto lt = newLineType(zone->contourLineType)) {
            zone->contourLineType = *lt;
            changed = true;
        }
        const bool hasHatch = Simbologie::HasuraDinStil(style).has_value();
        if (hasHatch) {
            if (const auto hatch = hatchForStyle(style)) {
                zone->ownFill = true;
                zone->fillType = *hatch;
                zone->fillPen = 1001;
                zone->fillBackgroundPen = 0;
                fillChange = FillChange::OnTop;
            }
        } else if (EsteAtributOficial(host_, fillKind, zone->fillType)) {
            if (const Host::Element* d = toolDefaults()) {
                if (const auto* dz = std::get_if<Host::ZoneData>(&d->body)) {
                    zone->ownFill = dz->ownFill;
                    zone->fillType = dz->fillType;
                    zone->fillPen = dz->fillPen;
                    zone->fillBackgroundPen = dz->fillBackgroundPen;
                    if (host_.attributes().get(Host::AttributeType::ZoneCategory, dz->category))
                        zone->category = dz->category;
                    fillChange = FillChange::Reset;
                }
            }
        }
        changed = changed || fillChange != FillChange::None;
    }
    if (!changed) return {};

    if (auto done = hostFailure(host_.elements().change(*element), "ChangeLinetype"); !done) return done;
    if (fillChange != FillChange::None) OrdineaZoneiCuHasura(host_, guid, fillChange == FillChange::OnTop);
    return {};
}

Core::Status ElementStoreImpl::reclassify(const AcGuid& guid, const std::string& targetLayer, bool wasContext) {
    auto element = host_.elements().get(toHostGuid(guid));
    if (!element) return hostFailure(element.error(), "GetForClassify");
    switch (element->type) {
        case Host::ElementType::Zone:
        case Host::ElementType::PolyLine:
        case Host::ElementType::Line:
        case Host::ElementType::Object: break;
        default: return refuse("only a Zone/PolyLine/Line/Object can be classified into Quorvia");
    }
    // Straight to the layer by its exact name: an adoption must not touch the caches or the
    // context-layer registry.
    auto layer = StratDupaNume(host_, NumeStratPropriu(targetLayer), "EnsureQvLayer");
    if (!layer) return std::unexpected(std::move(layer.error()));
    element->layer = *layer;
    if (wasContext)
        if (auto* zone = std::get_if<Host::ZoneData>(&element->body))
            if (const auto category = CategoriaImplicitaAZonei(host_)) zone->category = *category;
    return hostFailure(host_.elements().change(*element), "Reclassify");
}

}  // namespace detail
}  // namespace QV::AcBridge
