// Reading the balance's layers: from the GeoPackage the export has just written, or from a read
// snapshot of the working store.

#include <nlohmann/json.hpp>

#include "export/Bilant.hpp"
#include "import/GpkgGeometryBlob.hpp"
#include "import/GpkgImportSource.hpp"
#include "import/WkbReader.hpp"
#include "store/ReadSnapshot.hpp"

namespace QV::Core::Export::Bilant {

namespace {

constexpr const char* kColoaneZona[] = {"Cod_ZF", "Tip_ZF", "Cod_SZF", "Tip_SZF"};

std::string textAtributBilant(const Model::AttributeMap& atribute, std::string_view nume) {
    const auto* v = atribute.find(nume);
    if (!v) return {};
    if (const auto* s = std::get_if<std::string>(v)) return *s;
    return {};
}

std::string textJsonBilant(const nlohmann::json& obiect, const char* nume) {
    if (!obiect.is_object()) return {};
    auto it = obiect.find(nume);
    if (it == obiect.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

// The layer's features as the file holds them, or none when the file has no such layer.
Result<std::vector<Model::Feature>> stratDinFisierBilant(Import::GpkgImportSource& sursa,
                                                        const std::vector<Import::SourceLayerInfo>& inventar,
                                                        std::string_view strat, bool zone) {
    bool gasit = false;
    for (const auto& l : inventar)
        if (l.name == strat) gasit = true;
    if (!gasit) return std::vector<Model::Feature>{};
    Import::LayerMapping mapare;
    mapare.sourceLayer = std::string(strat);
    mapare.targetLayer = std::string(strat);
    if (zone)
        for (const char* c : kColoaneZona) mapare.columns.push_back({c, c, 1.0});
    return sursa.readLayer(mapare);
}

std::optional<Geom::Geometry> geometrieDinBlobBilant(const std::vector<std::uint8_t>& blob) {
    if (blob.empty()) return std::nullopt;
    auto vedere = Import::parseGpkgGeometryBlob(blob);
    if (!vedere) return std::nullopt;
    auto g = Import::parseWkb(vedere->wkb);
    if (!g) return std::nullopt;
    return std::move(*g);
}

}  // namespace

Result<Masuratori> citesteStraturile(const std::filesystem::path& gpkg, std::string_view tipPlan) {
    Import::GpkgImportSource sursa(gpkg);
    auto inventar = sursa.scan();
    if (!inventar) return std::unexpected(std::move(inventar.error()));

    std::vector<Zona> zone[2];
    const std::string_view straturiZone[] = {kStratExistent, kStratPropus};
    for (int i = 0; i < 2; ++i) {
        auto citite = stratDinFisierBilant(sursa, *inventar, straturiZone[i], true);
        if (!citite) return std::unexpected(std::move(citite.error()));
        for (auto& f : *citite) {
            zone[i].push_back(Zona{textAtributBilant(f.attributes, "Cod_ZF"), textAtributBilant(f.attributes, "Tip_ZF"),
                                   textAtributBilant(f.attributes, "Cod_SZF"), textAtributBilant(f.attributes, "Tip_SZF"),
                                   std::move(f.geometry)});
        }
    }
    Limite limite;
    auto limita = [&](std::string_view strat, std::vector<Geom::Geometry>& in) -> Result<void> {
        auto citite = stratDinFisierBilant(sursa, *inventar, strat, false);
        if (!citite) return std::unexpected(std::move(citite.error()));
        for (auto& f : *citite) in.push_back(std::move(f.geometry));
        return {};
    };
    if (auto r = limita(kStratPlan, limite.plan); !r) return std::unexpected(std::move(r.error()));
    if (estePug(tipPlan)) {
        if (auto r = limita(kIntravilanExistent, limite.intravilanExistent); !r) return std::unexpected(std::move(r.error()));
        if (auto r = limita(kIntravilanPropus, limite.intravilanPropus); !r) return std::unexpected(std::move(r.error()));
    }
    return alcatuieste(zone[0], zone[1], limite);
}

Result<std::vector<Zona>> zoneleStratului(const Store::ReadSnapshot& snapshot, std::string_view strat) {
    auto randuri = snapshot.featuresOfLayer(strat);
    if (!randuri) return std::unexpected(std::move(randuri.error()));
    std::vector<Zona> zone;
    for (const auto& r : *randuri) {
        auto g = geometrieDinBlobBilant(r.geometry);
        if (!g) continue;
        Zona z;
        if (r.attributes) {
            z.codZf = textJsonBilant(*r.attributes, "Cod_ZF");
            z.tipZf = textJsonBilant(*r.attributes, "Tip_ZF");
            z.codSzf = textJsonBilant(*r.attributes, "Cod_SZF");
            z.tipSzf = textJsonBilant(*r.attributes, "Tip_SZF");
        }
        z.geometrie = std::move(*g);
        zone.push_back(std::move(z));
    }
    return zone;
}

Result<std::vector<Geom::Geometry>> geometriileStratului(const Store::ReadSnapshot& snapshot, std::string_view strat) {
    auto randuri = snapshot.featuresOfLayer(strat);
    if (!randuri) return std::unexpected(std::move(randuri.error()));
    std::vector<Geom::Geometry> geometrii;
    for (const auto& r : *randuri)
        if (auto g = geometrieDinBlobBilant(r.geometry)) geometrii.push_back(std::move(*g));
    return geometrii;
}

}  // namespace QV::Core::Export::Bilant
