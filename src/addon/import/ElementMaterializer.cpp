#include "addon/import/ElementMaterializer.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <variant>

#include "acbridge/common/AddOnObjectStore.hpp"
#include "acbridge/common/GeoRef.hpp"
#include "acbridge/common/IAcHost.hpp"
#include "acbridge/common/IElementStore.hpp"
#include "core/Log.hpp"
#include "core/geos/GeosContext.hpp"
#include "core/geos/GeosGeometry.hpp"
#include "import/MapVertices.hpp"
#include "site/SiteContext.hpp"
#include "site/StilContext.hpp"
#include "store/RegulationRow.hpp"

namespace QV::Addon::Svc {

using Core::ErrorCode;
using Core::Geom::Geometry;
using Core::Geom::Kind;

namespace {

constexpr const char* kMaterialize = "ElementMaterializer::materialize";

std::string codeTextOf(const Core::Model::AttributeMap& attributes) {
    for (const auto& [name, value] : attributes) {
        if (name.size() < 3) continue;
        std::string prefix = name.substr(0, 3);
        for (auto& c : prefix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (prefix != "cod") continue;
        if (const auto* text = std::get_if<std::string>(&value); text && !text->empty()) return *text;
        return {};
    }
    return {};
}

// One host element holds one part.
std::vector<Geometry> singleParts(const Geometry& g) {
    switch (g.kind()) {
        case Kind::MultiPolygon: {
            std::vector<Geometry> out;
            for (const auto& part : g.parts()) out.push_back(Geometry::fromRings(part));
            return out;
        }
        case Kind::MultiLineString: {
            std::vector<Geometry> out;
            for (const auto& part : g.parts())
                if (!part.empty()) out.push_back(Geometry::fromLine(part.front()));
            return out;
        }
        case Kind::MultiPoint: {
            std::vector<Geometry> out;
            for (const auto& part : g.parts())
                if (!part.empty() && !part.front().empty()) out.push_back(Geometry::fromPoint(part.front().front()));
            return out;
        }
        default: return {g};
    }
}

LayerMaterializeCounts& countsOf(MaterializeStats& stats, const std::string& layer) {
    for (auto& c : stats.perLayer)
        if (c.layer == layer) return c;
    stats.perLayer.push_back({layer, 0, 0, 0, 0});
    return stats.perLayer.back();
}

bool teamworkRefusal(ErrorCode code) {
    return code == ErrorCode::TeamworkForbidden || code == ErrorCode::TeamworkLocked || code == ErrorCode::TeamworkOffline;
}

std::string materializedText(const Core::Model::AttributeMap& attributes, std::string_view key) {
    const auto* v = attributes.find(key);
    const auto* text = v ? std::get_if<std::string>(v) : nullptr;
    return text ? *text : std::string();
}

// A feature without geometry on a regulation layer, with a code, is a regulation row.
std::optional<Store::RegulationRow> regulationRowOf(const Core::Model::Feature& f) {
    const bool detailed = f.layer == "RegulamentLocalUrbanismDetaliat";
    if (!detailed && f.layer != "RegulamentLocalUrbanism") return std::nullopt;
    const std::string cod = materializedText(f.attributes, detailed ? "Cod_SZF_ZRS_D" : "Cod_ZF_ZRS");
    if (cod.empty()) return std::nullopt;
    Store::RegulationRow row;
    row.featureUuid = f.uuid;
    row.cod = cod;
    row.detailed = detailed;
    row.attrs = f.attributes;
    if (const auto* pot = f.attributes.find("POT"))
        if (const auto* i = std::get_if<std::int64_t>(pot)) row.pot = static_cast<std::int32_t>(*i);
    if (const auto* cut = f.attributes.find("CUT"))
        if (const auto* d = std::get_if<double>(cut)) row.cut = *d;
    return row;
}

struct MaterializedRow {
    Store::RegulationRow row;
    std::string layer;
};

struct PlacedContextFeature {
    std::array<std::uint8_t, 32> hash{};
    std::vector<AcBridge::AcGuid> elements;
};

struct MaterializedBox {
    double minX, minY, maxX, maxY;
};

std::optional<MaterializedBox> materializedBoxOf(const Geometry& g) {
    std::optional<MaterializedBox> box;
    for (const auto& part : g.parts())
        for (const auto& ring : part)
            for (const auto& p : ring) {
                if (!box) box = MaterializedBox{p.x, p.y, p.x, p.y};
                box->minX = std::min(box->minX, p.x);
                box->minY = std::min(box->minY, p.y);
                box->maxX = std::max(box->maxX, p.x);
                box->maxY = std::max(box->maxY, p.y);
            }
    return box;
}

bool materializedBoxUsable(const MaterializedBox& b) {
    return std::isfinite(b.minX) && std::isfinite(b.minY) && std::isfinite(b.maxX) && std::isfinite(b.maxY) &&
           b.minX <= b.maxX && b.minY <= b.maxY;
}

MaterializedBox materializedBoxUnion(const MaterializedBox& a, const MaterializedBox& b) {
    return {std::min(a.minX, b.minX), std::min(a.minY, b.minY), std::max(a.maxX, b.maxX), std::max(a.maxY, b.maxY)};
}

// 0 inside the box.
double materializedBoxDistance(const Core::Geom::Point& p, const MaterializedBox& b) {
    const double dx = std::max({b.minX - p.x, 0.0, p.x - b.maxX});
    const double dy = std::max({b.minY - p.y, 0.0, p.y - b.maxY});
    return std::hypot(dx, dy);
}

// Where a parcel's cadastral label goes: the centre of the largest circle inside it, else a point
// on its surface, else the mean of its first ring. Lines are first closed into a polygon of their
// closed lines, largest first.
std::optional<Core::Geom::Point> labelPointOf(const Core::GeosContext& geos, const Geometry& g) {
    Geometry forma = g;
    if (g.kind() == Kind::LineString || g.kind() == Kind::MultiLineString) {
        std::vector<Core::Geom::Ring> inchise;
        for (const auto& part : g.parts())
            for (const auto& ring : part)
                if (ring.size() > 3 && std::fabs(ring.front().x - ring.back().x) <= 1e-9 &&
                    std::fabs(ring.front().y - ring.back().y) <= 1e-9)
                    inchise.push_back(ring);
        std::stable_sort(inchise.begin(), inchise.end(), [](const auto& a, const auto& b) {
            return std::fabs(Core::Geom::signedArea(a)) > std::fabs(Core::Geom::signedArea(b));
        });
        if (!inchise.empty()) {
            std::vector<Geometry> parti;
            for (auto& r : inchise) parti.push_back(Geometry::fromRings({std::move(r)}));
            forma = parti.size() == 1 ? std::move(parti.front()) : Geometry::collect(Kind::MultiPolygon, std::move(parti));
        }
    }
    const auto punctDin = [](const Core::GeosGeometry& p) -> std::optional<Core::Geom::Point> {
        auto gol = p.isEmpty();
        if (!gol || *gol) return std::nullopt;
        auto m = p.toGeometry();
        if (!m || m->parts().empty() || m->parts()[0].empty() || m->parts()[0][0].empty()) return std::nullopt;
        return m->parts()[0][0][0];
    };
    if (auto gg = Core::GeosGeometry::fromGeometry(geos, forma)) {
        if (auto c = gg->maximumInscribedCircleCenter(0.05))
            if (auto p = punctDin(*c)) return p;
        if (auto c = gg->pointOnSurface())
            if (auto p = punctDin(*c)) return p;
    }
    if (forma.parts().empty() || forma.parts()[0].empty() || forma.parts()[0][0].size() < 3) return std::nullopt;
    const auto& ring = forma.parts()[0][0];
    const std::size_t n = ring.size() - 1;
    double x = 0, y = 0;
    for (std::size_t i = 0; i < n; ++i) x += ring[i].x, y += ring[i].y;
    return Core::Geom::Point{x / static_cast<double>(n), y / static_cast<double>(n)};
}

// The feature UUIDs that the planner adopted into own elements ("qv:adoptatDin").
std::set<std::string> adoptedFeatures(AcBridge::IElementStore& elements) {
    std::set<std::string> out;
    for (const auto& g : elements.ownElements()) {
        auto record = elements.read(g);
        if (!record || !record->userData) continue;
        const auto* v = record->userData->attributes.find("qv:adoptatDin");
        const auto* text = v ? std::get_if<std::string>(v) : nullptr;
        if (!text || text->empty()) continue;
        if (auto u = Core::Uuid::parse(*text)) out.insert(u->toString());
    }
    return out;
}

std::optional<double> numberOf(const Core::Model::AttributeValue* v) {
    if (!v) return std::nullopt;
    if (const auto* d = std::get_if<double>(v)) return *d;
    if (const auto* i = std::get_if<std::int64_t>(v)) return static_cast<double>(*i);
    return std::nullopt;
}

}  // namespace

ElementMaterializer::ElementMaterializer(AcBridge::IElementStore& elements, AcBridge::IAcHost& host,
                                         AcBridge::IGeoRef& geoRef, AcBridge::IAddOnObjectStore& objects)
    : elements_(elements), host_(host), geoRef_(geoRef), objects_(objects) {}

Core::Result<MaterializeStats> ElementMaterializer::materialize(const std::vector<Core::Model::Feature>& features,
                                                                std::uint64_t batchSize,
                                                                const Core::Threads::CancelToken& cancel, bool context,
                                                                bool cadastralLabels,
                                                                const std::vector<std::string>& requestIds,
                                                                double radius, const Core::Uuid& batchId) {
    using Lockable = AcBridge::IAcHost::Lockable;
    MaterializeStats stats;

    // Teamwork: a shared project needs its server, and the layer settings and zone categories
    // stay reserved for the whole call.
    const auto teamwork = host_.teamworkState();
    if (teamwork.partajat && !teamwork.conectat)
        return Core::fail(ErrorCode::TeamworkOffline, "Teamwork server unreachable", kMaterialize);
    std::vector<Lockable> reserved;
    if (teamwork.partajat) {
        for (Lockable l : {Lockable::LayerSettingsDialog, Lockable::ZoneCategories}) {
            if (auto r = host_.reserveLockable(l); !r) {
                for (auto it = reserved.rbegin(); it != reserved.rend(); ++it) (void)host_.releaseLockable(*it);
                return std::unexpected(std::move(r.error()));
            }
            reserved.push_back(l);
        }
    }

    // Regulation rows from the features without geometry; their names stay reserved until the end.
    std::vector<MaterializedRow> rows;
    std::set<std::string> rowFeatures;
    for (const auto& f : features)
        if (f.geometry.isEmpty())
            if (auto r = regulationRowOf(f)) {
                rowFeatures.insert(f.uuid.toString());
                rows.push_back({std::move(*r), f.layer});
            }
    std::vector<std::string> rowNames;
    for (const auto& r : rows) rowNames.push_back(Store::RegulationRow::objectId(r.row));
    bool rowsPending = !rows.empty();
    if (rowsPending) {
        if (auto r = objects_.reserve(rowNames); !r) {
            for (const auto& pending : rows) {
                ++stats.failed;
                ++countsOf(stats, pending.layer).failed;
                stats.failures.push_back({pending.layer, {}, r.error().code, r.error().message, {}, r.error().where, r.error().nativeCode});
            }
            rowsPending = false;
        }
    }
    const bool solo = !host_.teamworkState().partajat;

    const auto toModel = [this](std::pair<double, double> v) {
        const auto p = geoRef_.worldToModel({v.first, v.second});
        return std::pair<double, double>(p.x, p.y);
    };

    // The batch point, in model coordinates like every box it is compared with.
    Core::Geom::Point batchPoint;
    const std::set<std::string> ids(requestIds.begin(), requestIds.end());
    if (context && radius > 0 && !ids.empty()) {
        std::optional<MaterializedBox> around;
        for (const auto& f : features) {
            if (f.geometry.isEmpty() || !ids.contains(materializedText(f.attributes, "id"))) continue;
            const auto box = materializedBoxOf(Core::Geom::mapVertices(f.geometry, toModel));
            if (!box || !materializedBoxUsable(*box)) continue;
            around = around ? materializedBoxUnion(*around, *box) : *box;
        }
        if (around) batchPoint = {(around->minX + around->maxX) / 2, (around->minY + around->maxY) / 2};
    }

    // What the plan already holds of each context feature: its hash and its elements.
    std::map<std::string, PlacedContextFeature> placed;
    std::set<std::string> adopted;
    if (context) {
        adopted = adoptedFeatures(elements_);
        for (const auto& g : elements_.contextElements()) {
            auto record = elements_.read(g);
            if (!record || !record->userData) continue;
            auto& p = placed[record->userData->featureUuid.toString()];
            p.hash = record->userData->contentHash;
            p.elements.push_back(g);
        }
    }

    // Context features are drawn nearest first: by distance band (200, 500, 1000 m, beyond) from
    // the centre of all their boxes, the input order kept within a band.
    std::vector<std::size_t> order(features.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::vector<Site::StilStrat> styles;
    double areaHa = 0;
    if (context) {
        for (const auto& f : features) styles.push_back(Site::StilStratContext(f.layer, f.attributes));
        std::vector<std::optional<MaterializedBox>> boxes;
        std::optional<MaterializedBox> all;
        for (const auto& f : features) {
            boxes.push_back(materializedBoxOf(f.geometry));
            if (boxes.back()) all = all ? materializedBoxUnion(*all, *boxes.back()) : *boxes.back();
        }
        if (all) {
            if (all->maxX > all->minX && all->maxY > all->minY)
                areaHa = (all->maxX - all->minX) * (all->maxY - all->minY) / 10000;
            const Core::Geom::Point centre{(all->minX + all->maxX) / 2, (all->minY + all->maxY) / 2};
            std::vector<int> band(features.size(), 0);
            for (std::size_t i = 0; i < features.size(); ++i) {
                if (!boxes[i]) continue;
                const double d = materializedBoxDistance(centre, *boxes[i]);
                band[i] = d <= 200 ? 0 : d <= 500 ? 1 : d <= 1000 ? 2 : 3;
            }
            std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
                if (band[a] != band[b]) return band[a] < band[b];
                return styles[a].ordine < styles[b].ordine;
            });
        }
    }

    std::optional<Core::GeosContext> labelGeos;
    if (context && cadastralLabels) labelGeos.emplace();
    host_.startProgress(std::string(context ? "Quorvia: " : "Quorvia, import: ") +
                            Site::TextAduc(features.size(), Site::CitesteRitmulDesenului()),
                        static_cast<std::int32_t>(std::min<std::size_t>(std::max<std::size_t>(features.size(), 1), INT32_MAX)));
    std::set<std::string> writtenNames;
    const auto writeRows = [&] {
        for (std::size_t k = 0; k < rows.size(); ++k) {
            const auto& pending = rows[k];
            auto& counts = countsOf(stats, pending.layer);
            if (!writtenNames.insert(rowNames[k]).second) {
                ++stats.failed;
                ++counts.failed;
                stats.failures.push_back({pending.layer, {}, ErrorCode::Conflict,
                                          "duplicate regulation code refused: " + pending.row.cod, {}, kMaterialize,
                                          std::nullopt});
                continue;
            }
            // A row already in the project keeps its identity; one that does not decode is left as
            // it is (the readers skip it, so writing over it would lose it unseen); a row the import
            // names only by its code gets an identity of its own.
            Store::RegulationRow row = pending.row;
            if (auto existing = objects_.read(rowNames[k]); existing) {
                auto decoded = Store::RegulationRow::fromCbor(*existing);
                if (!decoded) {
                    ++stats.failed;
                    ++counts.failed;
                    stats.failures.push_back({pending.layer, {}, ErrorCode::Conflict,
                                              "the regulation object " + rowNames[k] +
                                                  " does not decode and is left as it is: " + decoded.error().message,
                                              {}, kMaterialize, std::nullopt});
                    continue;
                }
                if (row.featureUuid == Core::Uuid{}) row.featureUuid = decoded->featureUuid;
            } else if (existing.error().code != ErrorCode::NotFound) {
                ++stats.failed;
                ++counts.failed;
                stats.failures.push_back({pending.layer, {}, existing.error().code, existing.error().message, {}, existing.error().where,
                                          existing.error().nativeCode});
                continue;
            }
            if (row.featureUuid == Core::Uuid{}) row.featureUuid = Core::Uuid::random();
            const auto bytes = Store::RegulationRow::toCbor(row);
            if (auto w = objects_.write(rowNames[k], bytes); !w) {
                ++stats.failed;
                ++counts.failed;
                stats.failures.push_back({pending.layer, {}, w.error().code, w.error().message, {}, w.error().where, w.error().nativeCode});
                continue;
            }
            ++stats.aspatialObjects;
            ++counts.aspatialObjects;
        }
    };

    const auto body = [&]() -> Core::Status {
        std::set<std::string> seen;
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (batchSize > 0 && i % batchSize == 0) {
                if (cancel.isCancelled() || host_.progressCancelled())
                    return Core::fail(ErrorCode::Cancelled, "import cancelled", kMaterialize);
                host_.stepProgress(static_cast<std::int32_t>(std::min<std::size_t>(i, INT32_MAX)));
            }
            const auto& f = features[order[i]];
            const std::string uuidText = f.uuid.toString();
            if (f.geometry.isEmpty()) {
                if (!rowFeatures.contains(uuidText)) {
                    ++stats.skipped;
                    ++countsOf(stats, f.layer).skipped;
                }
                continue;
            }
            auto& counts = countsOf(stats, f.layer);
            bool replacing = false;
            if (context && f.uuid != Core::Uuid{}) {
                if (!seen.insert(uuidText).second) continue;
                if (adopted.contains(uuidText)) {
                    ++stats.unchangedFeatures;
                    continue;
                }
                if (const auto old = placed.find(uuidText); old != placed.end()) {
                    if (old->second.hash == f.contentHash) {
                        ++stats.unchangedFeatures;
                        continue;
                    }
                    (void)elements_.remove(old->second.elements);
                    replacing = true;
                }
            }
            Core::UserData identity;
            identity.featureUuid = f.uuid;
            identity.schemaLayerId = f.layer;
            identity.generation = std::max<std::uint64_t>(f.generation, 1);
            identity.contentHash = f.contentHash;
            identity.attributes = f.attributes;
            if (context && batchId != Core::Uuid{}) {
                identity.attributes.set(std::string(kBatchKey), batchId.toString());
                identity.attributes.set(std::string(kRadiusKey), radius);
            }
            const Geometry model = Core::Geom::mapVertices(f.geometry, toModel);
            const std::string cadastralRef = materializedText(f.attributes, "cadastralRef");
            bool zone = false;
            if (context && !cadastralRef.empty() &&
                (f.geometry.kind() == Kind::Polygon || f.geometry.kind() == Kind::MultiPolygon)) {
                const auto box = materializedBoxOf(model);
                zone = ids.contains(materializedText(f.attributes, "id")) ||
                       (radius > 0 && box && materializedBoxDistance(batchPoint, *box) <= radius);
            }
            // Context features that are no zone are drawn as outlines when they are lines or their
            // style draws areas as lines; each ring becomes one line.
            const Site::StilStrat* style = context ? &styles[order[i]] : nullptr;
            const bool isLine = f.geometry.kind() == Kind::LineString || f.geometry.kind() == Kind::MultiLineString;
            const bool isArea = f.geometry.kind() == Kind::Polygon || f.geometry.kind() == Kind::MultiPolygon;
            const bool outlines = context && !zone && (isLine || (style->fel == 1 && isArea));
            std::vector<Geometry> pieces;
            if (outlines) {
                for (const auto& part : model.parts())
                    for (const auto& ring : part)
                        if (ring.size() >= 2) pieces.push_back(Geometry::fromLine(ring));
            } else {
                pieces = singleParts(model);
            }
            std::optional<Core::Geom::Point> labelAt;
            if (labelGeos && f.layer == "parcele" && !cadastralRef.empty()) labelAt = labelPointOf(*labelGeos, model);
            bool createdAny = false;
            bool failedAny = false;
            for (auto& part : pieces) {
                AcBridge::ElementSpec spec;
                spec.schemaLayer = f.layer;
                spec.geometry = std::move(part);
                spec.attributes = f.attributes;
                spec.userData = identity;
                spec.context = context;
                if (style) {
                    AcBridge::ContextRender render;
                    if (style->culoare) render.colour = AcBridge::Rgb{style->culoare->r, style->culoare->g, style->culoare->b};
                    render.dashed = style->caleFerata;
                    render.width = style->latimeMm;
                    spec.render = render;
                    spec.contextFilled = style->fel == 0;
                }
                if (zone) {
                    spec.contextAsZone = true;
                    spec.attributes.set("zone:roomNoStr", cadastralRef);
                    spec.attributes.set("zone:roomName", std::string(f.layer == "cladiri" ? "Clădire" : "Parcela"));
                }
                auto made = elements_.create(spec);
                if (!made) {
                    if (teamworkRefusal(made.error().code)) return std::unexpected(std::move(made.error()));
                    // Outlines: only the feature's first failure is recorded; it counts once below.
                    if (outlines && failedAny) continue;
                    if (!outlines) {
                        ++stats.failed;
                        ++counts.failed;
                    }
                    stats.failures.push_back({f.layer, std::string(Geometry::kindName(f.geometry.kind())),
                                              made.error().code, made.error().message, codeTextOf(f.attributes),
                                              made.error().where, made.error().nativeCode});
                    failedAny = true;
                    continue;
                }
                createdAny = true;
                stats.elements.push_back(*made);
                if (!outlines) {
                    ++stats.created;
                    ++counts.created;
                }
                for (const auto& ring : elements_.lastDroppedRings())
                    if (ring.ring > 0) stats.holesDropped.push_back({f.layer, ring.area, ring.reason});
                if (const auto fixes = elements_.lastCreateFixCount(); fixes > 0) stats.spikeFixes.push_back({f.layer, fixes});
            }
            // The parcel's cadastral label: a text at its label point, never a zone. A label the
            // host refuses is not counted, except beside outlines, where it fails the feature.
            if (createdAny && labelAt && !(outlines && failedAny)) {
                AcBridge::ElementSpec label;
                label.schemaLayer = f.layer;
                label.geometry = Geometry::fromPoint(*labelAt);
                label.attributes = f.attributes;
                label.userData = identity;
                label.context = context;
                label.text = cadastralRef;
                if (auto made = elements_.create(label)) {
                    stats.elements.push_back(*made);
                } else if (outlines) {
                    stats.failures.push_back({f.layer, std::string(Geometry::kindName(f.geometry.kind())),
                                              made.error().code, made.error().message, codeTextOf(f.attributes),
                                              made.error().where, made.error().nativeCode});
                    failedAny = true;
                }
            }
            // A feature drawn as outlines counts once: failed, skipped when no ring was drawn, else
            // created.
            if (outlines) {
                if (failedAny) {
                    ++stats.failed;
                    ++counts.failed;
                } else if (!createdAny) {
                    ++stats.skipped;
                    ++counts.skipped;
                } else {
                    ++stats.created;
                    ++counts.created;
                }
            }
            if (context && createdAny) {
                if (replacing)
                    ++stats.updatedFeatures;
                else
                    ++stats.newFeatures;
            }
        }
        if (rowsPending && solo) writeRows();
        return {};
    };
    auto done = host_.runUndoable("Import GeoPackage", body);
    // Shared projects keep the rows out of the undo step; a cancelled or failed step writes none.
    if (done && rowsPending && !solo) writeRows();
    if (done && context && areaHa > 0)
        Site::ScrieDensitateaLocului(Site::DensitateNoua(Site::CitesteDensitateaLocului(), features.size(), areaHa));
    host_.endProgress();
    if (!rowNames.empty() && rowsPending) (void)objects_.release(rowNames);
    for (auto it = reserved.begin(); it != reserved.end(); ++it) (void)host_.releaseLockable(*it);
    if (!done) return std::unexpected(std::move(done.error()));
    return stats;
}

Core::Result<std::uint64_t> ElementMaterializer::removeContextElements(const std::vector<AcBridge::AcGuid>& elements,
                                                                      std::string_view undoName) {
    // Context elements are the elements on the context layers: one moved off them was adopted.
    std::set<std::string> onContextLayers;
    for (const auto& g : elements_.contextElements()) onContextLayers.insert(AcBridge::TextDinGuid(g));
    std::vector<AcBridge::AcGuid> doomed;
    std::uint64_t kept = 0;
    for (const auto& g : elements) {
        if (!elements_.exists(g)) continue;
        if (onContextLayers.contains(AcBridge::TextDinGuid(g)))
            doomed.push_back(g);
        else
            ++kept;
    }
    if (!doomed.empty()) {
        auto removed = host_.runUndoable(undoName, [&] { return elements_.remove(doomed); });
        if (!removed) return std::unexpected(std::move(removed.error()));
    }
    if (kept > 0)
        Log::warn("ElementMaterializer::removeContextElements",
                  std::to_string(kept) + " element(e) nu mai sunt context (adoptate): NU se sterg odata cu lotul");
    return kept;
}

Core::Result<ContextIndex> ElementMaterializer::contextIndex() {
    ContextIndex index;
    std::map<std::string, bool> radiusAgrees;
    for (const auto& g : elements_.contextElements()) {
        auto record = elements_.read(g);
        if (!record) return std::unexpected(std::move(record.error()));
        if (!record->userData) continue;
        const auto& identity = *record->userData;
        const std::string feature = identity.featureUuid.toString();
        index.featureOfElement[AcBridge::TextDinGuid(g)] = feature;
        const auto* lot = identity.attributes.find(kBatchKey);
        const auto* lotText = lot ? std::get_if<std::string>(lot) : nullptr;
        if (!lotText || lotText->empty()) continue;
        auto [it, fresh] = index.batches.try_emplace(*lotText);
        PlanBatch& batch = it->second;
        batch.elements.push_back(g);
        batch.featureIds.insert(feature);
        const auto radius = numberOf(identity.attributes.find(kRadiusKey));
        if (fresh) {
            batch.radius = radius;
            radiusAgrees[*lotText] = radius.has_value();
        } else if (radiusAgrees[*lotText] && batch.radius != radius) {
            radiusAgrees[*lotText] = false;
            batch.radius.reset();
        }
    }
    return index;
}

Core::Result<PlanBatches> ElementMaterializer::planBatches() {
    auto index = contextIndex();
    if (!index) return std::unexpected(std::move(index.error()));
    return std::move(index->batches);
}

}  // namespace QV::Addon::Svc
