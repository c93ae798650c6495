#include "acbridge/common/ElementStoreCreate.hpp"

#include <cstdio>
#include <string>

#include "acbridge/common/ElementStoreImpl.hpp"
#include "acbridge/common/HostErrors.hpp"
#include "acbridge/common/MemoConversion.hpp"
#include "acbridge/common/NumeZona.hpp"
#include "acbridge/common/StiluriSimbologie.hpp"
#include "acbridge/common/detail/ElementStoreCreateDetail.hpp"
#include "api/Host.hpp"
#include "core/GeometryCleanup.hpp"
#include "core/Log.hpp"
#include "core/PolygonDiagnostics.hpp"
#include "core/Uuid.hpp"
#include "core/geos/GeosContext.hpp"
#include "zoning/CoduriZone.hpp"
#include "zoning/HasuriSiLinii.hpp"
#include "zoning/PotrivireSimbologie.hpp"

namespace QV::AcBridge {

namespace {

using Core::ErrorCode;
using Core::Geom::Geometry;
using Core::Geom::Kind;

// Holes further than this from their outline still count as touching it when ranked for leaving out.
constexpr double kDiagnoseTolerance = 0.01;
// The host takes vertices closer than 0.01 mm as one; these clean just below that.
constexpr double kRedundantTolerance = 5e-6;
constexpr double kShortEdgeTolerance = 1e-5;

std::vector<DroppedRing> droppedRings(const std::vector<Core::Geom::HoleIssue>& issues) {
    std::vector<DroppedRing> out;
    out.reserve(issues.size());
    for (const auto& issue : issues)
        out.push_back({issue.part, issue.ring, issue.area, issue.shortestEdge, issue.reason});
    return out;
}

std::string droppedText(const std::vector<DroppedRing>& rings) {
    std::string text;
    for (std::size_t i = 0; i < rings.size(); ++i) {
        if (i > 0) text += "; ";
        char area[64];
        std::snprintf(area, sizeof area, "%.6f", rings[i].area);
        text += "inel " + std::to_string(rings[i].ring) + " al partii " + std::to_string(rings[i].part) + " (" + area +
                " mp, " + rings[i].reason + ")";
    }
    return text;
}

// The polygon retries: each attempt is a full copy of the element spec with only its geometry replaced.
class PolygonAttempts {
public:
    PolygonAttempts(detail::ElementStoreImpl& store, const ElementSpec& spec) : store_(store), spec_(spec) {}

    Core::Result<AcGuid> attempt(const Geometry& geometry) {
        ElementSpec copy = spec_;
        copy.geometry = geometry;
        return CreeazaZonaSauHasura(store_, copy);
    }

    // The geometry itself (when asked) and then its diagnosis candidates; the first accepted
    // one is recorded in the store's report with `fixCount`.
    std::optional<AcGuid> tryWithCandidates(const Geometry& geometry, std::uint64_t fixCount, bool self) {
        if (self) {
            if (auto made = attempt(geometry)) {
                store_.setLastCreateReport({}, fixCount);
                return *made;
            }
        }
        for (const auto& candidate : Core::Geom::diagnosePolygon(geometry, kDiagnoseTolerance)) {
            if (auto made = attempt(candidate.geometry)) {
                store_.setLastCreateReport(droppedRings(candidate.dropped), fixCount);
                return *made;
            }
        }
        return std::nullopt;
    }

private:
    detail::ElementStoreImpl& store_;
    const ElementSpec& spec_;
};

}  // namespace

Core::Result<AcGuid> CreeazaZonaSauHasura(detail::ElementStoreImpl& store, const ElementSpec& spec) {
    if (spec.context && !spec.contextAsZone) return store.createFillElement(spec);
    return store.createZoneElement(spec);
}

Core::Result<AcGuid> CreeazaPoligoane(detail::ElementStoreImpl& store, const ElementSpec& spec) {
    PolygonAttempts attempts(store, spec);
    auto first = attempts.attempt(spec.geometry);
    if (first) return first;

    // Holes left out: the only rung the planner hears about in the log.
    for (const auto& candidate : Core::Geom::diagnosePolygon(spec.geometry, kDiagnoseTolerance)) {
        if (auto made = attempts.attempt(candidate.geometry)) {
            auto rings = droppedRings(candidate.dropped);
            Log::warn(detail::kElementStoreLog, "gazda a refuzat poligonul; a intrat fara: " + droppedText(rings));
            store.setLastCreateReport(std::move(rings), 0);
            return made;
        }
    }

    const auto redundant = Core::Geom::removeRedundantVertices(spec.geometry, kRedundantTolerance);
    if (redundant.adjusted > 0 && !redundant.geometry.isEmpty())
        if (auto made = attempts.tryWithCandidates(redundant.geometry, redundant.adjusted, true)) return *made;

    const auto shortEdges = Core::Geom::removeShortEdges(spec.geometry, kShortEdgeTolerance, kRedundantTolerance);
    const bool shortEdgesChanged =
        (shortEdges.adjusted > 0 || shortEdges.discarded > 0) && !shortEdges.geometry.isEmpty();
    if (shortEdgesChanged)
        if (auto made = attempts.tryWithCandidates(shortEdges.geometry, shortEdges.adjusted, true)) return *made;

    const Geometry& base = shortEdgesChanged ? shortEdges.geometry : spec.geometry;
    const Core::GeosContext context;
    const auto snapped = Core::Geom::snapVerticesToEdges(base, context, kRedundantTolerance);
    if (snapped.adjusted > 0) {
        const std::uint64_t fixes = snapped.adjusted + (shortEdgesChanged ? shortEdges.adjusted : 0);
        if (auto made = attempts.tryWithCandidates(snapped.geometry, fixes, true)) return *made;
    }
    return first;
}

void OrdineaZoneiCuHasura(Host::Host& host, const AcGuid& guid, bool onTop) {
    const Host::Guid one[] = {detail::toHostGuid(guid)};
    const Host::Code code = onTop ? host.elements().bringToFront(one) : host.elements().resetDrawOrder(one);
    if (code != Host::kOk)
        Log::warn(detail::kElementStoreLog, std::string("ordinea de afisare a zonei cu hasura (") +
                                                (onTop ? "deasupra" : "implicita") + ") a cazut: " + std::to_string(code));
}

namespace detail {

Core::Result<AcGuid> ElementStoreImpl::create(const ElementSpec& spec) {
    lastDropped_.clear();
    lastFixCount_ = 0;

    Core::Result<AcGuid> made = Core::fail(ErrorCode::Invalid, "unhandled geometry type", "ElementStoreImpl::create");
    switch (spec.geometry.kind()) {
        case Kind::Point: made = spec.text ? createTextElement(spec) : createObjectElement(spec); break;
        case Kind::LineString: made = spec.lineTool ? createLineElement(spec) : createPolylineElement(spec); break;
        case Kind::MultiPolygon:
            // One element holds one polygon: the other parts would be lost without a word.
            if (spec.geometry.parts().size() > 1) {
                made = Core::fail(ErrorCode::Invalid,
                                  "a MultiPolygon of " + std::to_string(spec.geometry.parts().size()) +
                                      " parts creates one element per part via the caller",
                                  "ElementStoreImpl::create");
                break;
            }
            [[fallthrough]];
        case Kind::Polygon: made = CreeazaPoligoane(*this, spec); break;
        case Kind::MultiPoint:
        case Kind::MultiLineString:
            made = Core::fail(ErrorCode::Invalid, "Multi-Point/LineString specs create n elements via the caller (M3 multi-part)",
                              "ElementStoreImpl::create");
            break;
    }
    if (!made || spec.noIdentity) return made;

    Core::UserData record;
    if (spec.userData) {
        record = *spec.userData;
    } else {
        record.udVersion = 1;
        record.featureUuid = Core::Uuid::random();
        record.schemaLayerId = spec.schemaLayer;
        record.generation = 1;
    }
    if (auto written = setUserData(*made, record); !written) {
        (void)remove({*made});
        return std::unexpected(std::move(written.error()));
    }
    return made;
}

std::vector<DroppedRing> ElementStoreImpl::lastDroppedRings() const { return lastDropped_; }
std::uint64_t ElementStoreImpl::lastCreateFixCount() const { return lastFixCount_; }

void ElementStoreImpl::setLastCreateReport(std::vector<DroppedRing> rings, std::uint64_t fixCount) {
    lastDropped_ = std::move(rings);
    lastFixCount_ = fixCount;
}

Core::Result<std::int32_t> ElementStoreImpl::specLayer(const ElementSpec& spec) {
    if (spec.layerName) return StratDupaNume(host_, *spec.layerName, "specLayer/exact");
    if (spec.context) return resolveContextLayer(spec.schemaLayer);
    return EnsureQvLayer(spec.schemaLayer);
}

Core::Result<AcGuid> ElementStoreImpl::createZoneElement(const ElementSpec& spec) {
    auto defaults = host_.elements().defaults(Host::ElementType::Zone);
    if (!defaults) return Core::fail(ErrorFromAcapi(defaults.error(), "createZoneElement/GetDefaults"));
    Host::Element element = std::move(*defaults);
    auto* zone = std::get_if<Host::ZoneData>(&element.body);
    if (!zone) return Core::fail(ErrorFromAcapi(Host::kErrWrongType, "createZoneElement/GetDefaults"));

    auto layer = specLayer(spec);
    if (!layer) return std::unexpected(std::move(layer.error()));
    element.layer = *layer;
    zone->manual = true;

    if (!host_.attributes().get(Host::AttributeType::ZoneCategory, zone->category)) {
        const auto count = host_.attributes().count(Host::AttributeType::ZoneCategory);
        for (std::int32_t i = 1; count && i <= *count + 32; ++i) {
            if (host_.attributes().get(Host::AttributeType::ZoneCategory, i)) {
                zone->category = i;
                break;
            }
        }
    }

    if (spec.zoneCategory) {
        auto category = EnsureZoneCategoryByName(*spec.zoneCategory, std::nullopt);
        if (!category) return std::unexpected(std::move(category.error()));
        zone->category = *category;
    }

    const NumarSiNume numarSiNume = NumeSiNumarZona(spec);

    // Planning zones wear the official category of their code.
    if (!spec.zoneCategory && !spec.context && !spec.contextAsZone &&
        (spec.schemaLayer == "ZFExistenta" || spec.schemaLayer == "ZFPropusa")) {
        const auto denumire = Zonare::DenumireDinAtribute(spec.attributes);
        const auto fill = Zonare::UmplereOficiala(
            numarSiNume.numar, denumire ? std::optional<std::string_view>(*denumire) : std::nullopt);
        if (fill) {
            const Rgb colour{fill->culoare.r, fill->culoare.g, fill->culoare.b};
            if (auto category = EnsureZoneCategoryByName(fill->nume, colour)) {
                zone->category = *category;
                zone->ownFill = false;
            }
        }
    }

    CopiazaInUniBuffer(zone->number, 32, numarSiNume.numar);
    CopiazaInUniBuffer(zone->name, 256, numarSiNume.nume);

    bool hatched = false;
    if (spec.contextAsZone) {
        if (!spec.zoneCategory) {
            if (contextZoneCategoryValid_ &&
                host_.attributes().get(Host::AttributeType::ZoneCategory, contextZoneCategory_)) {
                zone->category = contextZoneCategory_;
            } else if (auto category = EnsureZoneCategoryByName("QV context", Rgb{237, 239, 241})) {
                contextZoneCategory_ = *category;
                contextZoneCategoryValid_ = true;
                zone->category = *category;
            }
        }
        zone->ownFill = true;
        zone->followsContourLineType = 1;
        if (!spec.contextFilled) {
            if (const auto empty = emptyFillIndex()) {
                zone->fillType = *empty;
                zone->fillBackgroundPen = 0;
            } else {
                zone->ownFill = false;
            }
        }
        zone->auxReal = 0.01;
        if (spec.render && spec.render->colour) {
            if (const std::int16_t pen = penForColour(*spec.render->colour); pen > 0) {
                zone->contourPen = pen;
                if (spec.contextFilled) {
                    zone->fillPen = pen;
                    if (const auto solid = solidFillIndex()) zone->fillType = *solid;
                    zone->fillBackgroundPen = 0;
                }
            }
        }
    } else if (!spec.context) {
        if (spec.pen >= 1) zone->contourPen = spec.pen;
        if (!spec.style.empty())
            if (const auto lineType = lineTypeForStyle(spec.style)) zone->contourLineType = *lineType;
        if (Simbologie::HasuraDinStil(spec.style)) {
            if (const auto hatch = hatchForStyle(spec.style)) {
                if (const auto fill = Simbologie::UmplereDinStrat(spec.schemaLayer, spec.attributes)) {
                    const Rgb colour{fill->culoare.r, fill->culoare.g, fill->culoare.b};
                    if (auto category = EnsureZoneCategoryByName(fill->nume, colour)) zone->category = *category;
                }
                zone->ownFill = true;
                zone->fillType = *hatch;
                zone->fillPen = 1001;
                zone->fillBackgroundPen = 0;
                hatched = true;
            }
        }
    }

    const Geometry oriented = Core::Geom::orientRings(spec.geometry);
    if (auto written = MemoCodec::fromGeometry(oriented, zone->outline); !written)
        return std::unexpected(std::move(written.error()));
    zone->stampPosition = boxCentre(spec.geometry);

    const std::string context = "createZoneElement/Create catInd=" + std::to_string(zone->category) +
                                " layer=" + std::to_string(element.layer) + " floor=" + std::to_string(element.story) +
                                " nCoords=" + std::to_string(zone->outline.coords.size() - 1) +
                                " nSubPolys=" + std::to_string(zone->outline.ends.size() - 1);
    auto created = host_.elements().create(std::move(element));
    if (!created) return Core::fail(ErrorFromAcapi(created.error(), context));
    const AcGuid guid = fromHostGuid(*created);
    if (hatched) OrdineaZoneiCuHasura(host_, guid, true);
    return guid;
}

Core::Result<AcGuid> ElementStoreImpl::createFillElement(const ElementSpec& spec) {
    auto defaults = host_.elements().defaults(Host::ElementType::Hatch);
    if (!defaults) return Core::fail(ErrorFromAcapi(defaults.error(), "createFillElement/GetDefaults"));
    Host::Element element = std::move(*defaults);
    auto* hatch = std::get_if<Host::HatchData>(&element.body);
    if (!hatch) return Core::fail(ErrorFromAcapi(Host::kErrWrongType, "createFillElement/GetDefaults"));

    auto layer = specLayer(spec);
    if (!layer) return std::unexpected(std::move(layer.error()));
    element.layer = *layer;
    hatch->showArea = false;
    hatch->auxSetting = 0;

    if (spec.render && spec.render->colour) {
        Rgb colour = *spec.render->colour;
        if (spec.colourFromPen) {
            const std::int16_t pen = penForColour(colour);
            const auto table =
                host_.attributes().get(Host::AttributeType::PenTable, host_.project().settings().currentPenTable);
            const auto* pens = table ? std::get_if<Host::PenTableData>(&table->body) : nullptr;
            if (pen > 0 && pens && static_cast<std::size_t>(pen) <= pens->pens.size()) {
                const auto& c = pens->pens[static_cast<std::size_t>(pen) - 1].colour;
                auto channel = [](double v) { return static_cast<std::uint8_t>(v * 255 + 0.5); };
                colour = {channel(c.r), channel(c.g), channel(c.b)};
            }
        }
        hatch->ownFlags |= 2;
        hatch->foreground = {colour.r / 255.0, colour.g / 255.0, colour.b / 255.0};
        if (const auto solid = solidFillIndex()) {
            hatch->ownFlags |= 16;
            hatch->fillType = *solid;
        }
    }

    const Geometry oriented = Core::Geom::orientRings(spec.geometry);
    if (auto written = MemoCodec::fromGeometry(oriented, hatch->outline); !written)
        return std::unexpected(std::move(written.error()));

    auto created = host_.elements().create(std::move(element));
    if (!created) return Core::fail(ErrorFromAcapi(created.error(), "createFillElement/Create"));
    return fromHostGuid(*created);
}

Core::Result<AcGuid> ElementStoreImpl::createPolylineElement(const ElementSpec& spec) {
    auto defaults = host_.elements().defaults(Host::ElementType::PolyLine);
    if (!defaults) return Core::fail(ErrorFromAcapi(defaults.error(), "createPolylineElement/GetDefaults"));
    Host::Element element = std::move(*defaults);
    auto* line = std::get_if<Host::PolylineData>(&element.body);
    if (!line) return Core::fail(ErrorFromAcapi(Host::kErrWrongType, "createPolylineElement/GetDefaults"));

    auto layer = specLayer(spec);
    if (!layer) return std::unexpected(std::move(layer.error()));
    element.layer = *layer;

    if (spec.context) {
        if (spec.render) {
            if (spec.render->colour) {
                if (const std::int16_t pen = penForColour(*spec.render->colour); pen > 0) {
                    line->pen = pen;
                    line->penAux = 0;
                }
            }
            if (spec.render->dashed)
                if (const auto dashed = dashedLineIndex()) line->lineType = *dashed;
            if (spec.render->width > 0) line->width = spec.render->width;
        }
    } else {
        if (spec.pen > 0) {
            line->pen = spec.pen;
            line->penAux = 0;
        }
        if (!spec.style.empty())
            if (const auto lineType = lineTypeForStyle(spec.style)) line->lineType = *lineType;
    }

    if (auto written = MemoCodec::fromLineString(spec.geometry, line->outline); !written)
        return std::unexpected(std::move(written.error()));

    auto created = host_.elements().create(std::move(element));
    if (!created) return Core::fail(ErrorFromAcapi(created.error(), "createPolylineElement/Create"));
    return fromHostGuid(*created);
}

Core::Result<AcGuid> ElementStoreImpl::createLineElement(const ElementSpec& spec) {
    const auto& parts = spec.geometry.parts();
    if (parts.empty() || parts.front().empty() || parts.front().front().size() != 2)
        return Core::fail(ErrorCode::Invalid, "lineTool spec requires exactly 2 vertices", "createLineElement");
    const auto& points = parts.front().front();

    auto defaults = host_.elements().defaults(Host::ElementType::Line);
    if (!defaults) return Core::fail(ErrorFromAcapi(defaults.error(), "createLineElement/GetDefaults"));
    Host::Element element = std::move(*defaults);
    auto* line = std::get_if<Host::LineData>(&element.body);
    if (!line) return Core::fail(ErrorFromAcapi(Host::kErrWrongType, "createLineElement/GetDefaults"));

    auto layer = specLayer(spec);
    if (!layer) return std::unexpected(std::move(layer.error()));
    element.layer = *layer;
    line->begin = {points[0].x, points[0].y};
    line->end = {points[1].x, points[1].y};

    auto created = host_.elements().create(std::move(element));
    if (!created) return Core::fail(ErrorFromAcapi(created.error(), "createLineElement/Create"));
    return fromHostGuid(*created);
}

Core::Result<AcGuid> ElementStoreImpl::createObjectElement(const ElementSpec& spec) {
    const Core::Geom::Point* point = firstPoint(spec.geometry);
    if (!point) return Core::fail(ErrorCode::Invalid, "point spec has no vertex", "createObjectElement");

    auto defaults = host_.elements().defaults(Host::ElementType::Object);
    if (!defaults) return Core::fail(ErrorFromAcapi(defaults.error(), "createObjectElement/GetDefaults"));
    Host::Element element = std::move(*defaults);
    auto* object = std::get_if<Host::ObjectData>(&element.body);
    if (!object || object->libPart == 0)
        return Core::fail(ErrorCode::Invalid, "no default object library part available", "createObjectElement");

    auto layer = specLayer(spec);
    if (!layer) return std::unexpected(std::move(layer.error()));
    element.layer = *layer;
    object->position = {point->x, point->y};

    auto created = host_.elements().create(std::move(element));
    if (!created) return Core::fail(ErrorFromAcapi(created.error(), "createObjectElement/Create"));
    return fromHostGuid(*created);
}

Core::Result<AcGuid> ElementStoreImpl::createTextElement(const ElementSpec& spec) {
    const Core::Geom::Point* point = firstPoint(spec.geometry);
    if (!point) return Core::fail(ErrorCode::Invalid, "text spec has no vertex", "createTextElement");

    auto defaults = host_.elements().defaults(Host::ElementType::Text);
    if (!defaults) return Core::fail(ErrorFromAcapi(defaults.error(), "createTextElement/GetDefaults"));
    Host::Element element = std::move(*defaults);
    auto* text = std::get_if<Host::TextData>(&element.body);
    if (!text) return Core::fail(ErrorFromAcapi(Host::kErrWrongType, "createTextElement/GetDefaults"));

    auto layer = specLayer(spec);
    if (!layer) return std::unexpected(std::move(layer.error()));
    element.layer = *layer;
    text->anchor = {point->x, point->y};
    text->justification = 1;
    text->auxSetting = 4;
    text->auxShort = 1;

    text->size = spec.textSize.value_or(8.1);
    if (spec.textHeight) {
        double scale = host_.project().settings().drawingScale;
        if (!(scale > 0)) scale = 100;
        if (*spec.textHeight > 0) {
            const double size = *spec.textHeight * 1000 / scale;
            if (size > 0) {
                text->size = size;
                text->fixedSize = false;
            }
        }
    }
    if (spec.render && spec.render->colour)
        if (const std::int16_t pen = penForColour(*spec.render->colour); pen > 0) text->pen = pen;
    text->content = spec.text.value_or(std::string());

    auto created = host_.elements().create(std::move(element));
    if (!created) return Core::fail(ErrorFromAcapi(created.error(), "createTextElement/Create"));
    return fromHostGuid(*created);
}

}  // namespace detail
}  // namespace QV::AcBridge
