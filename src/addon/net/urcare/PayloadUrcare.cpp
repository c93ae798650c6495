#include "addon/net/urcare/PayloadUrcare.hpp"

#include <utility>

#include "core/Digest.hpp"
#include "import/WkbReader.hpp"

namespace QV::Core::Nimbara {

using nlohmann::json;
namespace Symbology = Export::Symbology;

namespace {

json stilJson(const ElementUrcare& e) {
    return json{{"contur", e.stil.contur}, {"linie", e.stil.linie}, {"umplere", e.stil.umplere}};
}

}  // namespace

std::string TextJson(const json& valoare) { return valoare.dump(-1, ' ', false, json::error_handler_t::replace); }

json JsonElement(const ElementUrcare& e) {
    const Symbology::Fingerprints d = Symbology::styleJson(e);
    json r = json::object();
    r["atribute"] = e.atribute.is_object() ? e.atribute : json::object();
    r["c"] = d.c;
    if (!e.codRegulament.empty()) r["codRegulament"] = e.codRegulament;
    if (!e.denumire.empty()) r["denumire"] = e.denumire;
    if (!e.eticheta.empty()) r["eticheta"] = e.eticheta;
    if (Symbology::hasGeometry(e.strat)) r["geom"] = base64Encode(e.geometrie);
    r["id"] = e.id;
    r["p"] = d.p;
    r["propozitii"] = e.propozitii;
    r["s"] = d.s;
    r["stil"] = stilJson(e);
    r["strat"] = e.strat;
    return r;
}

json JsonStil(const std::string& id, const ElementUrcare& e) {
    return json{{"id", id}, {"s", Symbology::styleHash(e.stil)}, {"stil", stilJson(e)}};
}

json JsonPropozitii(const std::string& id, const ElementUrcare& e) {
    return json{{"id", id}, {"p", Symbology::propozitiiHash(e.propozitii)}, {"propozitii", e.propozitii}};
}

Result<std::string> JsonBucata(const Bucata& bucata, std::size_t numar, const AntetBucata& antet,
                               const HartaElemente& elemente) {
    json b = json::object();
    b["v"] = 1;
    b["drum"] = antet.drum;
    b["bucata"] = numar;
    b["complet"] = bucata.ultima;
    b["proiect"] = json{{"nume", antet.numeProiect}, {"teamwork", antet.teamwork}};
    if (antet.teamwork && !antet.autor.empty()) b["autor"] = json{{"teamwork", antet.autor}};
    json pune = json::array();
    json stil = json::array();
    json propozitii = json::array();
    const std::pair<const std::vector<std::string>*, json*> liste[] = {
        {&bucata.whole, &pune}, {&bucata.stil, &stil}, {&bucata.propozitii, &propozitii}};
    for (const auto& [ids, tinta] : liste) {
        for (const auto& id : *ids) {
            const auto it = elemente.find(id);
            if (it == elemente.end()) return fail(ErrorCode::Io, "element necunoscut: " + id, "JsonBucata");
            if (tinta == &pune) tinta->push_back(JsonElement(it->second));
            else if (tinta == &stil) tinta->push_back(JsonStil(id, it->second));
            else tinta->push_back(JsonPropozitii(id, it->second));
        }
    }
    b["pune"] = std::move(pune);
    b["stil"] = std::move(stil);
    b["propozitii"] = std::move(propozitii);
    b["sterge"] = bucata.sterge;
    return TextJson(b);
}

std::size_t MarimeJson(const json& valoare) { return TextJson(valoare).size() + 1; }

std::optional<ElementRespins> ElementRespinsDin(const GisApi::RaspunsPlan& raspuns) {
    if (raspuns.fel != GisApi::FelRaspuns::Alta || raspuns.status != 422) return std::nullopt;
    const json v = json::parse(raspuns.corp, nullptr, false);
    if (!v.is_object()) return std::nullopt;
    const auto eroare = v.find("error");
    const auto id = v.find("id");
    if (eroare == v.end() || !eroare->is_string() || *eroare != "element_invalid") return std::nullopt;
    if (id == v.end() || !id->is_string() || id->get_ref<const std::string&>().empty()) return std::nullopt;
    return ElementRespins{id->get<std::string>(), raspuns.motiv};
}

Geom::Geometry ConturulPlanului(const HartaElemente& elemente) {
    std::vector<Geom::Geometry> poligoane;
    for (const auto& [id, e] : elemente) {
        if (e.strat != "PlanSpatial" || e.geometrie.empty()) continue;
        auto g = Import::parseWkb(e.geometrie);
        if (!g || g->isEmpty()) continue;
        if (g->kind() == Geom::Kind::Polygon || g->kind() == Geom::Kind::MultiPolygon) poligoane.push_back(std::move(*g));
    }
    if (poligoane.empty()) return Geom::Geometry(Geom::Kind::Polygon, {});
    if (poligoane.size() == 1) return std::move(poligoane.front());
    return Geom::Geometry::collect(Geom::Kind::MultiPolygon, std::move(poligoane));
}

}  // namespace QV::Core::Nimbara
