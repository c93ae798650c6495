#include "addon/ui/SituParcela.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

#include "addon/features/FeatureService.hpp"
#include "import/GeoJsonGeometry.hpp"

namespace QV::Addon::Ui {

using nlohmann::json;

namespace {

constexpr std::int32_t kMaxElements = 100'000;

double arieInel(const Core::Geom::Geometry& g) {
    if (g.parts().empty() || g.parts().front().empty()) return 0;
    const Core::Geom::Ring& r = g.parts().front().front();
    if (r.size() < 3) return 0;
    double sum = 0;
    for (std::size_t i = 0; i < r.size(); ++i) {
        const auto& p = r[i];
        const auto& q = r[(i + 1) % r.size()];
        sum += p.x * q.y - q.x * p.y;
    }
    return std::fabs(sum) / 2;
}

double lungime(const Core::Geom::Geometry& g) {
    if (g.parts().empty() || g.parts().front().empty()) return 0;
    const Core::Geom::Ring& r = g.parts().front().front();
    double sum = 0;
    for (std::size_t i = 1; i < r.size(); ++i) sum += std::hypot(r[i].x - r[i - 1].x, r[i].y - r[i - 1].y);
    return sum;
}

std::vector<std::string> elementeDe(AcBridge::IProjectInventory& inventory, const char* type, std::int32_t layer) {
    AcBridge::ElementQuery q;
    q.type = type;
    q.layerIndex = layer;
    q.limit = kMaxElements;
    std::vector<std::string> out;
    if (auto r = inventory.readElements(q))
        for (const auto& e : r->elements)
            if (e.layerIndex == layer) out.push_back(e.guid);
    return out;
}

}  // namespace

const std::vector<std::string>& greenSpaceWords() {
    static const std::vector<std::string> words = {"spatiu verde", "spatii verzi", "zona verde", "zone verzi"};
    return words;
}

std::string foldRomanian(std::string_view t) {
    std::string out;
    out.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        const auto c = static_cast<unsigned char>(t[i]);
        if (i + 1 < t.size()) {
            const auto n = static_cast<unsigned char>(t[i + 1]);
            char folded = 0;
            if (c == 0xC4 && (n == 0x82 || n == 0x83)) folded = 'a';
            else if (c == 0xC3 && (n == 0x82 || n == 0xA2)) folded = 'a';
            else if (c == 0xC3 && (n == 0x8E || n == 0xAE)) folded = 'i';
            else if (c == 0xC8 && (n == 0x98 || n == 0x99)) folded = 's';
            else if (c == 0xC5 && (n == 0x9E || n == 0x9F)) folded = 's';
            else if (c == 0xC8 && (n == 0x9A || n == 0x9B)) folded = 't';
            else if (c == 0xC5 && (n == 0xA2 || n == 0xA3)) folded = 't';
            if (folded) {
                out.push_back(folded);
                ++i;
                continue;
            }
        }
        out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c));
    }
    return out;
}

bool isGreenSpaceZone(const AcBridge::ZoneInfo& zone) {
    const std::string name = foldRomanian(zone.name), number = foldRomanian(zone.number);
    for (const std::string& w : greenSpaceWords())
        if (name.find(w) != std::string::npos || number.find(w) != std::string::npos) return true;
    return false;
}

Core::Geom::Geometry zonePolygonGeometry(const std::vector<std::vector<AcBridge::ZonePoint>>& rings) {
    std::vector<Core::Geom::Ring> out;
    for (const auto& ring : rings) {
        Core::Geom::Ring r;
        for (const auto& p : ring) r.push_back({p.x, p.y});
        out.push_back(std::move(r));
    }
    return Core::Geom::Geometry::fromRings(std::move(out));
}

std::int32_t findLayerIndex(AcBridge::IProjectInventory& inventory, std::string_view name) {
    auto layers = inventory.readLayers();
    if (!layers) return -1;
    for (const auto& l : layers->layers)
        if (l.name == name) return l.index;
    return -1;
}

ParcelSite collectParcelSite(AcBridge::IProjectInventory& inventory, Svc::FeatureService& features, const json& request,
                             const std::vector<AcBridge::StoryInfo>& stories, const std::vector<AcBridge::ZoneInfo>& zones) {
    ParcelSite site;
    if (request.is_object()) {
        if (auto p = request.find("parcel"); p != request.end() && p->is_object())
            if (auto g = Core::Import::parseGeoJsonPolygon(*p)) site.parcel = std::move(*g);
    }
    if (!site.parcel) {
        const std::int32_t layer = findLayerIndex(inventory, "QV_Parcela");
        if (layer >= 0) {
            double best = 0;
            for (const std::string& guid : elementeDe(inventory, "Hatch", layer)) {
                auto g = features.readElementGeometry(guid);
                if (!g) continue;
                const double a = arieInel(*g);
                if (a > best) {
                    best = a;
                    site.parcel = std::move(*g);
                }
            }
        }
    }
    double ground = 0;
    if (request.is_object())
        if (auto g = request.find("groundElevationM"); g != request.end() && g->is_number()) ground = g->get<double>();
    std::optional<std::int32_t> groundStory;
    double groundLevel = 0;
    for (const auto& s : stories) {
        if (s.elevation < ground - 0.000001) continue;
        if (!groundStory || s.elevation < groundLevel) {
            groundStory = s.index;
            groundLevel = s.elevation;
        }
    }
    for (const auto& z : zones) {
        if (z.polygon.empty()) continue;
        if (isGreenSpaceZone(z)) site.greenZones.push_back(zonePolygonGeometry(z.polygon));
        else if (groundStory && z.storyIndex == *groundStory) site.footprints.push_back(zonePolygonGeometry(z.polygon));
    }
    const std::int32_t aliniament = findLayerIndex(inventory, "QV_Aliniament");
    if (aliniament < 0) return site;
    double best = 0;
    for (const char* type : {"Line", "PolyLine"}) {
        for (const std::string& guid : elementeDe(inventory, type, aliniament)) {
            auto g = features.readElementGeometry(guid);
            if (!g) continue;
            const double l = lungime(*g);
            if (l > best) {
                best = l;
                site.alignment = std::move(*g);
            }
        }
    }
    return site;
}

}  // namespace QV::Addon::Ui
