#include "addon/validation/InventarService.hpp"

#include <proj.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <variant>

#include "acbridge/common/GeoRef.hpp"
#include "acbridge/common/IAcHost.hpp"
#include "acbridge/common/IElementStore.hpp"
#include "acbridge/properties/IPropertyWriter.hpp"
#include "core/InventarCoordonate.hpp"
#include "core/Limba.hpp"
#include "import/CoordTransformer.hpp"
#include "site/TabelCoordonate.hpp"

namespace QV::Addon::Svc {

namespace {

using Core::ErrorCode;
using Core::Geom::Geometry;
using Core::Geom::Kind;
using Core::Geom::Point;

constexpr const char* kInventarWhere = "InventarService";
constexpr const char* kInventarLayer = "QV_Inventar_coordonate";

const char* inventarText(const char* engleza, const char* romana) {
    return Limba::Curenta() == Limba::kEngleza ? engleza : romana;
}

// EPSG:3844's area of use as PROJ gives it (degrees: west, south, east, north); asked once.
struct AriaUtilizare {
    double vest = 0, sud = 0, est = 0, nord = 0;
};

std::optional<AriaUtilizare> ariaStereo70() {
    static const std::optional<AriaUtilizare> aria = []() -> std::optional<AriaUtilizare> {
        PJ_CONTEXT* ctx = proj_context_create();
        if (!ctx) return std::nullopt;
        std::optional<AriaUtilizare> out;
        if (PJ* crs = proj_create(ctx, "EPSG:3844")) {
            AriaUtilizare a;
            if (proj_get_area_of_use(ctx, crs, &a.vest, &a.sud, &a.est, &a.nord, nullptr) && a.vest > -1000) out = a;
            proj_destroy(crs);
        }
        proj_context_destroy(ctx);
        return out;
    }();
    return aria;
}

Geometry inventarToWorld(const Geometry& g, const AcBridge::IGeoRef& geo) {
    if (g.isEmpty()) return g;
    Geometry out = g;
    for (auto& part : out.parts())
        for (auto& ring : part)
            for (auto& p : ring) p = geo.modelToWorld(p);
    if (out.kind() == Kind::Point && !out.parts().empty() && !out.parts()[0].empty() && out.parts()[0][0].size() > 1)
        out.parts()[0][0].resize(1);
    return out;
}

AcBridge::ElementSpec inventarSpec(Geometry geometry) {
    AcBridge::ElementSpec spec;
    spec.schemaLayer = "inventar";
    spec.layerName = kInventarLayer;
    spec.noIdentity = true;
    spec.geometry = std::move(geometry);
    return spec;
}

struct CutieInventar {
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxX = -std::numeric_limits<double>::infinity(), maxY = maxX;
    void adauga(const Geometry& g) {
        for (const auto& part : g.parts())
            for (const auto& ring : part)
                for (const auto& p : ring) {
                    minX = std::min(minX, p.x);
                    minY = std::min(minY, p.y);
                    maxX = std::max(maxX, p.x);
                    maxY = std::max(maxY, p.y);
                }
    }
    bool goala() const { return !(minX <= maxX); }
};

}  // namespace

bool InAriaStereo70(Point punct, const Core::Geom::ReprojectFn& reproiectare) {
    const auto aria = ariaStereo70();
    if (!aria || !reproiectare || !std::isfinite(punct.x) || !std::isfinite(punct.y)) return false;
    Geometry g = Geometry::fromPoint(punct);
    if (!reproiectare(g, "EPSG:3844", "EPSG:4326")) return false;
    if (g.parts().empty() || g.parts()[0].empty() || g.parts()[0][0].empty()) return false;
    const Point p = g.parts()[0][0][0];  // longitude, latitude
    return std::isfinite(p.x) && std::isfinite(p.y) && p.x >= aria->vest && p.x <= aria->est && p.y >= aria->sud &&
           p.y <= aria->nord;
}

InventarService::InventarService(AcBridge::IAcHost& host, AcBridge::IElementStore& elements, AcBridge::IGeoRef& geoRef,
                                 AcBridge::IPropertyWriter& properties, Core::Geom::ReprojectFn reproiectare)
    : host_(host), elements_(elements), geoRef_(geoRef), properties_(properties), reproiectare_(std::move(reproiectare)) {
    if (!reproiectare_) {
        auto t = std::make_shared<Core::Geom::CoordTransformer>();
        reproiectare_ = [t](Geometry& g, std::string_view sursa, std::string_view tinta) {
            return t->transform(g, sursa, tinta);
        };
    }
}

Core::Result<InventarRezultat> InventarService::pentruSelectie() {
    namespace Inv = Core::InventarCoordonate;
    (void)geoRef_.refresh();
    auto selection = host_.currentSelection();
    if (!selection) return std::unexpected(std::move(selection.error()));
    if (selection->empty())
        return Core::fail(ErrorCode::NotFound,
                          inventarText("Select the parcel in the plan, then run the command.",
                                       "Selectează parcela în plan, apoi rulează comanda."),
                          kInventarWhere);
    if (selection->size() > 1)
        return Core::fail(ErrorCode::Invalid,
                          inventarText("Select a SINGLE parcel; the inventory is for that one parcel.",
                                       "Selectează o SINGURĂ parcelă, fiindcă inventarul e al ei."),
                          kInventarWhere);
    const AcBridge::AcGuid parcela = selection->front();
    auto record = elements_.read(parcela);
    if (!record) return std::unexpected(std::move(record.error()));

    const Geometry world = inventarToWorld(record->geometry, geoRef_);
    const Inv::Rezultat inv = Inv::Puncte(world);
    if (!inv.ok) return Core::fail(ErrorCode::Invalid, inv.mesaj, kInventarWhere);

    // Stereo 70 is defined over Romania: a first point PROJ places outside that area means the
    // plan has no geographic position yet (model coordinates taken for Stereo 70).
    const auto& first = inv.randuri.front();
    if (!InAriaStereo70({first.est, first.nord}, reproiectare_))
        return Core::fail(ErrorCode::Invalid,
                          inventarText("The plan is not placed in Stereo 70. First bring a parcel (Quorvia > Bring the "
                                       "parcel...), so the plan gets its position, then try again.",
                                       "Planul nu e așezat în Stereo 70. Adu întâi o parcelă (Quorvia > Adu parcela), ca "
                                       "planul să-și capete poziția, apoi reia."),
                          kInventarWhere);

    InventarRezultat out;
    if (const auto* ref = record->attributes.find("cadastralRef"))
        if (const auto* text = std::get_if<std::string>(ref)) out.refCadastrala = *text;
    if (const auto* arie = record->attributes.find("arie_mp")) {
        if (const auto* d = std::get_if<double>(arie))
            out.suprafataRegistruMp = *d;
        else if (const auto* i = std::get_if<std::int64_t>(arie))
            out.suprafataRegistruMp = static_cast<double>(*i);
    }

    const Inv::TabelInventar continut = Inv::Raport(inv, out.refCadastrala, out.suprafataRegistruMp);
    Site::ParametriTabelCoordonate parametri;
    const double scara = host_.drawingScale();
    parametri.scara = scara > 0 ? scara : 100;
    std::vector<Site::PunctTabel> puncte;
    for (const auto& r : inv.randuri) puncte.push_back({r.numar, r.nord, r.est});
    const Site::DesenTabelCoordonate desen = Site::AsazaTabelCoordonate(puncte, true, continut, parametri);

    const auto model = [this](Point p) { return geoRef_.worldToModel(p); };
    const auto line = [&](const Site::SegmentPlansa& s) {
        auto spec = inventarSpec(Geometry::fromLine({model(s.inceput), model(s.sfarsit)}));
        spec.lineTool = true;
        return spec;
    };
    const auto text = [&](Point at, const std::string& t, double size) {
        auto spec = inventarSpec(Geometry::fromPoint(model(at)));
        spec.text = t;
        spec.textSize = size;
        return spec;
    };
    std::vector<AcBridge::ElementSpec> specs;
    for (const auto& m : desen.marcaje) {
        specs.push_back(line(m.orizontala));
        specs.push_back(line(m.verticala));
        if (!m.textNumar.empty()) specs.push_back(text(m.locNumar, m.textNumar, parametri.marimeNumar));
    }
    for (const auto& s : desen.segmente) specs.push_back(line(s));
    for (const auto& t : desen.texte) specs.push_back(text(t.loc, t.text, t.marime));

    std::vector<AcBridge::AcGuid> created;
    auto step = host_.runUndoable("undo.inventarCoordonate", [&]() -> Core::Status {
        for (const auto& spec : specs) {
            auto made = elements_.create(spec);
            if (!made) return std::unexpected(std::move(made.error()));
            created.push_back(*made);
        }
        if (auto grouped = elements_.groupElements(created); !grouped) return grouped;
        const AcBridge::AuthoredValue values[] = {
            {parcela, "Inventar_suprafata_mp", inv.arie},
            {parcela, "Inventar_perimetru_m", inv.perimetru},
            {parcela, "Inventar_puncte", static_cast<std::int64_t>(inv.randuri.size())},
        };
        auto written = properties_.writeAuthoredValues(values);
        out.proprietati = written ? static_cast<std::uint32_t>(std::max(*written, 0)) : 0;
        return {};
    });
    if (!step) return std::unexpected(std::move(step.error()));
    out.elementeDesenate = static_cast<std::uint32_t>(created.size());
    out.grupat = created.size() >= 2;

    CutieInventar cutie;
    for (const auto& spec : specs) cutie.adauga(spec.geometry);
    cutie.adauga(record->geometry);
    if (!cutie.goala()) (void)host_.zoomToModelRect({cutie.minX, cutie.minY, cutie.maxX, cutie.maxY});

    out.puncte = static_cast<std::uint32_t>(inv.randuri.size());
    out.suprafataMp = inv.arie;
    out.perimetruM = inv.perimetru;
    out.suprafataIntreagaMp = inv.arieTotala;
    out.perimetruIntregM = inv.lungimeTotala;
    out.csv = Inv::Csv(inv);
    out.numeFisier = Inv::NumeFisier(out.refCadastrala);
    out.contururiInterioare = inv.goluri;
    out.corpuri = static_cast<std::uint32_t>(std::max(inv.corpuri, 0));
    out.tabelDesenat = desen.desenat;
    out.capacitateTabel = static_cast<std::uint32_t>(std::max(desen.capacitate, 0));
    return out;
}

}  // namespace QV::Addon::Svc
