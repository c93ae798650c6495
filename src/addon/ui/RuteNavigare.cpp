// The navigation, selection and listing routes: frame the plan on a feature or a rectangle, read
// the selection, list every feature as GeoJSON, a feature's relations, select a feature, and the
// host's folder and file pickers.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "acbridge/common/AcGuid.hpp"
#include "acbridge/common/GeoRef.hpp"
#include "acbridge/common/IAcHost.hpp"
#include "acbridge/common/WideText.hpp"
#include "acbridge/pane/IPaletteHost.hpp"
#include "addon/features/FeatureService.hpp"
#include "addon/features/ReconcileService.hpp"
#include "addon/features/SyncCoordinator.hpp"
#include "addon/svc/ProjectService.hpp"
#include "addon/ui/JsBridgeRouter.hpp"
#include "addon/ui/Replies.hpp"
#include "addon/ui/RuteNavigare.hpp"
#include "addon/ui/SimbolHarta.hpp"
#include "addon/ui/detail/Parametri.hpp"
#include "core/AttrsJson.hpp"

namespace QV::Addon::Ui {

using nlohmann::json;
using detail::stringParam;

namespace {

// "featureUuid is required" for an empty text, "featureUuid is not a valid UUID" for one that
// does not parse.
std::optional<json> citesteUuid(const json& request, std::optional<Core::Uuid>& out) {
    const std::string text = stringParam(request, "featureUuid");
    if (text.empty()) return errorReply("E_INVALID", "featureUuid is required");
    out = detail::parseUuid(text);
    if (!out) return errorReply("E_INVALID", "featureUuid is not a valid UUID");
    return std::nullopt;
}

// Tells the page's map to frame what the plan was just framed on, in Stereo 70: a model
// rectangle's four corners are converted (the grid may be rotated) and their bounds sent.
void anuntaCadrulHartii(const JsBridgeRouter::Intrari& in, const Svc::Dreptunghi& box, bool model) {
    if (!in.palettes) return;
    Svc::Dreptunghi w = box;
    if (model) {
        if (!in.geoRef) return;
        const Core::Geom::Point colturi[] = {{box.minX, box.minY}, {box.maxX, box.minY}, {box.maxX, box.maxY}, {box.minX, box.maxY}};
        for (int i = 0; i < 4; ++i) {
            const Core::Geom::Point p = in.geoRef->modelToWorld(colturi[i]);
            w.minX = i == 0 ? p.x : std::min(w.minX, p.x);
            w.minY = i == 0 ? p.y : std::min(w.minY, p.y);
            w.maxX = i == 0 ? p.x : std::max(w.maxX, p.x);
            w.maxY = i == 0 ? p.y : std::max(w.maxY, p.y);
        }
    }
    in.palettes->emit("zoomToBox", json{{"minX", w.minX}, {"minY", w.minY}, {"maxX", w.maxX}, {"maxY", w.maxY}}.dump());
}

}  // namespace

CodEpsg CitesteEpsg(const json& request) {
    const json* e = detail::member(request, "epsg");
    if (!e) return {CodEpsg::Fel::Model, 0};
    // A text ("3844"), null, a boolean or a container names no code: guessing model coordinates
    // from it would frame the wrong place.
    if (!e->is_number()) return {CodEpsg::Fel::Invalid, 0};
    if (e->is_number_integer()) {
        // Signed or unsigned: only what fits 32 bits is a code.
        if (e->is_number_unsigned()) {
            const auto u = e->get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return {CodEpsg::Fel::Refuzat, 0};
            return u == 0 ? CodEpsg{CodEpsg::Fel::Model, 0} : CodEpsg{CodEpsg::Fel::Cod, static_cast<std::int32_t>(u)};
        }
        const auto i = e->get<std::int64_t>();
        if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max())
            return {CodEpsg::Fel::Refuzat, 0};
        return i == 0 ? CodEpsg{CodEpsg::Fel::Model, 0} : CodEpsg{CodEpsg::Fel::Cod, static_cast<std::int32_t>(i)};
    }
    // A real names a code only when it is a whole number within 32 bits: 3844.5 is no whole number,
    // 1e300 no code.
    const double d = e->get<double>();
    if (!std::isfinite(d) || d != std::trunc(d)) return {CodEpsg::Fel::Invalid, 0};
    if (d < std::numeric_limits<std::int32_t>::min() || d > std::numeric_limits<std::int32_t>::max())
        return {CodEpsg::Fel::Refuzat, 0};
    const auto i = static_cast<std::int32_t>(d);
    return i == 0 ? CodEpsg{CodEpsg::Fel::Model, 0} : CodEpsg{CodEpsg::Fel::Cod, i};
}

std::int32_t FelFisier(const json& request) {
    const json* options = detail::member(request, "options");
    if (!options || !options->is_object()) return 0;
    const std::string kind = stringParam(*options, "kind");
    if (kind == "boundary") return 1;
    if (kind == "pdf") return 2;
    if (kind == "ortofoto") return 3;
    if (kind == "teren") return 4;
    return 0;
}

json JsBridgeRouter::handleZoomTo(const json& request) {
    std::optional<Core::Uuid> uuid;
    if (auto refuz = citesteUuid(request, uuid)) return std::move(*refuz);
    double fractie = 1;
    if (const json* f = detail::member(request, "fractie")) {
        const bool ok = f->is_number() && f->get<double>() > 0 && f->get<double>() <= 1;
        if (!ok) return errorReply("E_INVALID", "fractie must be a number in (0, 1]");
        fractie = f->get<double>();
    }
    auto r = in_.features.zoomTo(*uuid, fractie);
    if (!r) {
        const std::uint16_t c = r.error().codeNumber();
        return errorReply(c == 9 ? "E_NOT_FOUND" : c == 12 ? "E_UNSUPPORTED" : "E_INTERNAL", r.error().message);
    }
    anuntaCadrulHartii(in_, *r, true);
    return okReply(json{{"zoomed", true}, {"dreptunghi", json::array({r->minX, r->minY, r->maxX, r->maxY})}});
}

// The comparison of the working store with the model, in the report's order.
json reconcileReportJson(const Svc::ReconcileReport& r) {
    return json{{"checked", r.checked},
                {"mismatched", r.mismatched},
                {"metadataStale", r.metadataStale},
                {"orphanedRows", r.orphanedRows},
                {"unsynced", r.unsynced},
                {"unadopted", r.unadopted},
                {"unadoptedShapes", r.unadoptedShapes},
                {"multiPartSkipped", r.multiPartSkipped},
                {"readErrors", r.readErrors},
                {"requeued", r.requeued},
                {"orphanQueued", r.orphanQueued}};
}

namespace {

json reconcileReply(const Core::Result<Svc::ReconcileReport>& r) {
    if (!r) return errorReply(r.error().codeNumber() == 9 ? "E_NOT_READY" : "E_INTERNAL", r.error().message);
    return okReply(reconcileReportJson(*r));
}

}  // namespace

json JsBridgeRouter::handleReconcileAudit(const json&) {
    if (!in_.reconcile) return placeholderReply("reconcileAudit");
    return reconcileReply(in_.reconcile->audit());
}

json JsBridgeRouter::handleReconcile(const json&) {
    if (!in_.reconcile) return placeholderReply("reconcile");
    return reconcileReply(in_.reconcile->reconcile());
}

json JsBridgeRouter::handleFormeFaraIdentitate(const json&) {
    if (!in_.reconcile) return placeholderReply("formeFaraIdentitate");
    auto n = in_.reconcile->unadoptedShapes();
    if (!n) return errorReply("E_INTERNAL", n.error().message);
    return okReply(json{{"formeFaraIdentitate", static_cast<std::uint64_t>(*n)}});
}

json JsBridgeRouter::handleZoomToBox(const json& request) {
    Svc::Dreptunghi box;
    double* bounds[] = {&box.minX, &box.minY, &box.maxX, &box.maxY};
    const char* names[] = {"minX", "minY", "maxX", "maxY"};
    for (int i = 0; i < 4; ++i) {
        const auto v = detail::memberOr(request, names[i]);
        if (!v) return errorReply("E_INVALID", "minX, minY, maxX and maxY must be finite numbers");
        *bounds[i] = *v;
    }
    const CodEpsg epsg = CitesteEpsg(request);
    if (epsg.fel == CodEpsg::Fel::Invalid) return errorReply("E_INVALID", "epsg must be a whole number");
    if (epsg.fel == CodEpsg::Fel::Refuzat || (epsg.fel == CodEpsg::Fel::Cod && epsg.cod != 3844))
        return errorReply("E_UNSUPPORTED", "only epsg 3844 (or model coordinates) can be framed");
    Core::Status s;
    if (epsg.fel == CodEpsg::Fel::Cod) {
        if (!in_.project.isGeoreferenced()) return errorReply("E_NOT_READY", "the project has no georeference anchor yet");
        s = in_.features.zoomToWorldBox(box);
    } else {
        s = in_.features.zoomToModelBox(box);
    }
    if (!s) return errorReply(s.error().codeNumber() == 12 ? "E_INVALID" : "E_INTERNAL", s.error().message);
    anuntaCadrulHartii(in_, box, epsg.fel != CodEpsg::Fel::Cod);
    return okReply(json{{"zoomed", true}});
}

json JsBridgeRouter::handlePickFolder(const json&) {
    auto r = in_.host.browseForOutputFolder();
    if (!r) return errorReply(r.error().codeNumber() == 11 ? "E_CANCELLED" : "E_EXPORT_FAILED", r.error().message);
    return okReply(json{{"outputDir", AcBridge::Utf8DinWide(*r)}});
}

json JsBridgeRouter::handlePickFile(const json& request) {
    auto r = in_.host.browseForInputFile(FelFisier(request));
    if (!r) return errorReply(r.error().codeNumber() == 11 ? "E_CANCELLED" : "E_INVALID", r.error().message);
    return okReply(json{{"path", AcBridge::Utf8DinWide(*r)}});
}

json JsBridgeRouter::handleGetSelection(const json& request) {
    bool includeContext = false;
    if (const json* m = detail::member(request, "includeContext"); m && m->is_boolean()) includeContext = m->get<bool>();
    auto selection = in_.host.currentSelection();
    if (!selection) return errorReply("E_NOT_READY", selection.error().message);
    Svc::FeatureService::SelectionCounts counts;
    const auto listed = in_.features.zoneCodesByElement(*selection, &counts, includeContext);
    json features = json::array();
    for (const auto& f : listed)
        features.push_back(
            json{{"featureUuid", f.featureUuid.toString()}, {"layer", f.layer}, {"acGuid", AcBridge::TextDinGuid(f.acGuid)}});
    json data = json::object();
    data["features"] = std::move(features);
    data["selectedTotal"] = counts.selectedTotal;
    data["skippedContext"] = counts.skippedContext;
    data["parceleAduse"] = counts.parceleAduse;
    data["parcelaNumar"] = counts.parcelaNumar;
    data["parcelaStrat"] = counts.parcelaStrat;
    data["skippedUnclassified"] = counts.skippedUnclassified;
    data["skippedUnreadable"] = counts.skippedUnreadable;
    return okReply(std::move(data));
}

std::optional<OptiuniHarta> CitesteOptiuniHarta(const json& request) {
    OptiuniHarta o;
    if (const json* s = detail::member(request, "symbology")) {
        if (!s->is_boolean()) return std::nullopt;
        o.simbologie = s->get<bool>();
    }
    for (auto [nume, tinta] : {std::pair{"offset", &o.offset}, std::pair{"limit", &o.limit}}) {
        const json* m = detail::member(request, nume);
        if (!m) continue;
        if (!m->is_number_unsigned() && !(m->is_number_integer() && m->get<std::int64_t>() >= 0)) return std::nullopt;
        *tinta = m->get<std::uint64_t>();
        o.pagina = true;
    }
    if (const json* c = detail::member(request, "cursor")) {
        if (!c->is_number_integer()) return std::nullopt;
        if (c->is_number_unsigned() && c->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        o.cursor = c->get<std::int64_t>();
        o.pagina = true;
    }
    return o;
}

json JsBridgeRouter::handleMapFeatures(const json& request) {
    const auto optiuni = CitesteOptiuniHarta(request);
    if (!optiuni)
        return errorReply("E_INVALID",
                          "symbology must be a boolean, offset and limit whole numbers of zero or more, cursor a whole number");
    in_.sync.flushOwnChanges();
    // One page of the list: the features from "offset" on, at most "limit" of them (0: all); only
    // the page's own features are read. A page given the cursor of the list's first page answers
    // "E_LIST_CHANGED" when the plan changed since: the reader starts the list again.
    auto r = optiuni->pagina
                 ? in_.features.featuresGeoJson(Svc::PaginaTrasaturi{optiuni->offset, optiuni->limit, optiuni->cursor})
                 : in_.features.featuresGeoJson();
    if (!r) {
        if (r.error().code == Core::ErrorCode::Conflict) return errorReply("E_LIST_CHANGED", r.error().message);
        return errorReply("E_INTERNAL", r.error().message);
    }
    json& features = (*r)["features"];
    if (optiuni->simbologie) {
        // A foreign member of each Feature, beside its properties: how the plan draws it.
        const json gol = json::object();
        for (json& f : features) {
            const auto it = f.find("properties");
            const json& p = it != f.end() && it->is_object() ? *it : gol;
            f["symbology"] = SimbolHarta(stringParam(p, "layer"), Core::Model::attrsFromJson(p));
        }
    }
    return okReply(std::move(*r));
}

json JsBridgeRouter::handleGetRelations(const json& request) {
    std::optional<Core::Uuid> uuid;
    if (auto refuz = citesteUuid(request, uuid)) return std::move(*refuz);
    auto r = in_.features.getRelations(*uuid);
    if (!r) return errorReply(r.error().codeNumber() == 9 ? "E_NOT_FOUND" : "E_NOT_READY", r.error().message);
    json relations = json::array();
    for (const Svc::RelationView& v : *r) {
        json o = json::object();
        o["kind"] = v.kind;
        o["direction"] = v.direction;
        o["peerUuid"] = v.peerUuid.toString();
        o["layer"] = v.layer;
        o["label"] = v.label;
        o["selectable"] = v.selectable;
        o["attrs"] = v.attrs ? *v.attrs : json(nullptr);
        relations.push_back(std::move(o));
    }
    return okReply(json{{"relations", std::move(relations)}});
}

json JsBridgeRouter::handleSelectFeature(const json& request) {
    std::optional<Core::Uuid> uuid;
    if (auto refuz = citesteUuid(request, uuid)) return std::move(*refuz);
    if (auto s = in_.features.selectFeature(*uuid); !s)
        return errorReply(s.error().codeNumber() == 9 ? "E_NOT_FOUND" : "E_SELECT_FAILED", s.error().message);
    return okReply(json{{"featureUuid", uuid->toString()}});
}

}  // namespace QV::Addon::Ui
