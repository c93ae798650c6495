#include "zoning/DocumenteOperatie.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/TextCamp.hpp"

namespace QV::Zone {

namespace {

using Core::Asistent::TextCamp;
using nlohmann::json;

constexpr std::string_view kStratZrs = "ZonaReglementareSuplimentara";

std::optional<FelOperand> FelDinNume(const std::string& nume) {
    if (nume == "zone") return FelOperand::Zone;
    if (nume == "line") return FelOperand::Line;
    if (nume == "context") return FelOperand::Context;
    if (nume == "polyline") return FelOperand::Polyline;
    return std::nullopt;
}

bool CerereZrsCompleta(const CerereZrs& zrs) { return !zrs.code.empty() && zrs.widthMeters > 0; }

std::optional<std::vector<Core::Geom::Point>> InelDinCoordonate(const json& coordonate) {
    if (!coordonate.is_array()) return std::nullopt;
    std::vector<Core::Geom::Point> inel;
    inel.reserve(coordonate.size());
    for (const json& pozitie : coordonate) {
        if (!pozitie.is_array() || pozitie.size() < 2 || !pozitie[0].is_number() || !pozitie[1].is_number()) continue;
        const double x = pozitie[0].get<double>();
        const double y = pozitie[1].get<double>();
        if (std::isfinite(x) && std::isfinite(y)) inel.push_back({x, y});
    }
    if (inel.size() < 3) return std::nullopt;
    return inel;
}

std::optional<Poligon> PoligonDinCoordonate(const json& coordonate) {
    if (!coordonate.is_array() || coordonate.empty()) return std::nullopt;
    auto exterior = InelDinCoordonate(coordonate[0]);
    if (!exterior) return std::nullopt;
    Poligon p;
    p.outer = std::move(*exterior);
    for (std::size_t i = 1; i < coordonate.size(); ++i)
        if (auto gaura = InelDinCoordonate(coordonate[i])) p.holes.push_back(std::move(*gaura));
    return p;
}

json JsonArrayPush(const std::vector<const Operand*>& operanzi) {
    json out = json::array();
    for (const Operand* o : operanzi) out.push_back(o->featureUuid);
    return out;
}

json JsonArrayPushObject(const std::vector<const Operand*>& operanzi) {
    json out = json::array();
    for (const Operand* o : operanzi) out.push_back(o->geometry);
    return out;
}

void IntindeCadrul(Cadru& c, bool& gasit, const std::vector<Core::Geom::Point>& inel) {
    for (const auto& p : inel) {
        if (!gasit) {
            c = {p.x, p.y, p.x, p.y};
            gasit = true;
            continue;
        }
        c.minX = std::min(c.minX, p.x);
        c.minY = std::min(c.minY, p.y);
        c.maxX = std::max(c.maxX, p.x);
        c.maxY = std::max(c.maxY, p.y);
    }
}

}  // namespace

std::int32_t NumarMembru(const json& valoare, std::string_view cheie) {
    if (!valoare.is_object()) return 0;
    const auto it = valoare.find(cheie);
    if (it == valoare.end() || !it->is_number()) return 0;
    const double d = std::trunc(it->get<double>());
    // Converting a double outside the int32 range is undefined; counts that large are clamped.
    if (std::isnan(d)) return 0;
    if (d >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (d <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(d);
}

std::optional<RezumatSelectie> CerereDinJson(const json& valoare) {
    if (!valoare.is_object()) return std::nullopt;
    const auto operanzi = valoare.find("operands");
    const auto numaratori = valoare.find("counts");
    if (operanzi == valoare.end() || !operanzi->is_array() || numaratori == valoare.end() ||
        !numaratori->is_object())
        return std::nullopt;
    RezumatSelectie r;
    r.counts = {NumarMembru(*numaratori, "zones"), NumarMembru(*numaratori, "lines"),
                NumarMembru(*numaratori, "context"), NumarMembru(*numaratori, "polylines"),
                NumarMembru(*numaratori, "other")};
    for (const json& o : *operanzi) {
        const auto fel = FelDinNume(TextCamp(o, "kind"));
        if (!fel) continue;
        Operand op;
        op.kind = *fel;
        op.featureUuid = TextCamp(o, "featureUuid");
        op.layer = TextCamp(o, "layer");
        op.code = TextCamp(o, "code");
        if (const auto g = o.find("geometry"); g != o.end()) op.geometry = *g;
        r.operands.push_back(std::move(op));
    }
    return r;
}

std::vector<const Operand*> FiltreazaDupaFel(const RezumatSelectie& rezumat, const std::set<FelOperand>& feluri) {
    std::vector<const Operand*> out;
    for (const auto& o : rezumat.operands)
        if (feluri.contains(o.kind)) out.push_back(&o);
    return out;
}

json CerereCoridor(std::string_view numeOperatie, const CerereZrs& zrs, const DocumentPresetariZrs& document,
                   bool fromArea) {
    json cerere = json::object();
    cerere["kind"] = numeOperatie;
    cerere["widthMeters"] = zrs.widthMeters;
    cerere["targetLayer"] = kStratZrs;
    cerere["prefill"] = AtributeZrs(zrs, fromArea, document);
    cerere["regulationSeed"] = zrs.fromPreset ? json{{"Tip_zona", document.tipZonaRLU}} : json::object();
    return cerere;
}

std::optional<json> CerereOperatie(Operatie operatie, const RezumatSelectie& rezumat, const CerereZrs& zrs,
                                   const std::string& codNou, const DocumentPresetariZrs& document) {
    const auto Z = FiltreazaDupaFel(rezumat, {FelOperand::Zone});
    const auto C = FiltreazaDupaFel(rezumat, {FelOperand::Context});
    const auto P = FiltreazaDupaFel(rezumat, {FelOperand::Polyline});
    const auto A = FiltreazaDupaFel(rezumat, {FelOperand::Polyline, FelOperand::Line});
    const std::string_view nume = NumeOperatie(operatie);
    json cerere = json::object();
    switch (operatie) {
        case Operatie::combine:
            if (Z.size() < 2) return std::nullopt;
            cerere["kind"] = nume;
            cerere["features"] = JsonArrayPush(Z);
            return cerere;
        case Operatie::combineToNew:
            if (C.size() < 2 || codNou.empty()) return std::nullopt;
            cerere["kind"] = nume;
            cerere["geometries"] = JsonArrayPushObject(C);
            cerere["targetLayer"] = "ZFPropusa";
            cerere["prefill"] = json{{"Cod_ZF", codNou}};
            return cerere;
        case Operatie::splitByLine:
        case Operatie::extendToLine:
            if (Z.size() != 1 || P.empty()) return std::nullopt;
            cerere["kind"] = nume;
            cerere["features"] = JsonArrayPush(Z);
            cerere["geometries"] = JsonArrayPushObject(P);
            return cerere;
        case Operatie::subtractCorridor:
            if (Z.size() != 1 || C.size() != 1) return std::nullopt;
            cerere["kind"] = nume;
            cerere["features"] = JsonArrayPush(Z);
            cerere["geometries"] = JsonArrayPushObject(C);
            return cerere;
        case Operatie::corridorFromAxis: {
            if (A.size() != 1 || !Z.empty() || !CerereZrsCompleta(zrs)) return std::nullopt;
            cerere = CerereCoridor(nume, zrs, document, false);
            const Operand& axa = *A.front();
            if (axa.kind == FelOperand::Line && !axa.featureUuid.empty())
                cerere["features"] = JsonArrayPush(A);
            else
                cerere["geometries"] = JsonArrayPushObject(A);
            return cerere;
        }
        case Operatie::bandFromArea:
            if (!CerereZrsCompleta(zrs)) return std::nullopt;
            cerere = CerereCoridor(nume, zrs, document, true);
            if (Z.size() == 1 && rezumat.counts.context == 0)
                cerere["features"] = JsonArrayPush(Z);
            else if (C.size() == 1 && Z.empty())
                cerere["geometries"] = JsonArrayPushObject(C);
            else
                return std::nullopt;
            return cerere;
    }
    return std::nullopt;
}

std::vector<Poligon> GeometrieDinGeoJson(const json& geometrie) {
    std::vector<Poligon> out;
    if (!geometrie.is_object()) return out;
    const auto coordonate = geometrie.find("coordinates");
    if (coordonate == geometrie.end() || !coordonate->is_array()) return out;
    const std::string tip = TextCamp(geometrie, "type");
    if (tip == "Polygon") {
        if (auto p = PoligonDinCoordonate(*coordonate)) out.push_back(std::move(*p));
    } else if (tip == "MultiPolygon") {
        for (const json& c : *coordonate)
            if (auto p = PoligonDinCoordonate(c)) out.push_back(std::move(*p));
    }
    return out;
}

std::optional<Delta> DeltaDinJson(const json& valoare) {
    if (!valoare.is_object()) return std::nullopt;
    const auto items = valoare.find("items");
    if (items == valoare.end() || !items->is_array()) return std::nullopt;
    Delta d;
    for (const json& item : *items) {
        if (!item.is_object()) continue;
        ElementDelta e;
        e.layer = TextCamp(item, "layer");
        e.code = TextCamp(item, "code");
        if (const auto a = item.find("areaM2"); a != item.end() && a->is_number()) {
            const double arie = a->get<double>();
            if (std::isfinite(arie)) e.areaM2 = arie;
        }
        if (const auto k = item.find("keepsIdentity"); k != item.end() && k->is_boolean()) e.keepsIdentity = k->get<bool>();
        if (const auto g = item.find("geometry"); g != item.end()) e.polygons = GeometrieDinGeoJson(*g);
        d.items.push_back(std::move(e));
    }
    d.removeCount = NumarMembru(valoare, "removeCount");
    const auto noOp = valoare.find("noOp");
    d.noOp = noOp != valoare.end() && noOp->is_boolean() && noOp->get<bool>();
    return d;
}

std::optional<Cadru> CadrulSelectiei(const Delta& delta) {
    Cadru c;
    bool gasit = false;
    for (const auto& item : delta.items)
        for (const auto& p : item.polygons) {
            IntindeCadrul(c, gasit, p.outer);
            for (const auto& gaura : p.holes) IntindeCadrul(c, gasit, gaura);
        }
    if (!gasit) return std::nullopt;
    return c;
}

Efect RezultatFaraEfect(const json& valoare) {
    if (!valoare.is_object()) return Efect::Nestiut;
    if (const auto noOp = valoare.find("noOp"); noOp != valoare.end() && noOp->is_boolean() && noOp->get<bool>())
        return Efect::FaraEfect;
    double suma = 0;
    bool contor = false;
    for (const char* cheie : {"updatedElements", "createdElements", "removedElements"}) {
        const auto it = valoare.find(cheie);
        if (it == valoare.end() || !it->is_number()) continue;
        contor = true;
        suma += it->get<double>();
    }
    const auto create = valoare.find("createdFeatures");
    if (create != valoare.end() && create->is_array())
        suma += static_cast<double>(create->size());
    else if (!contor)
        return Efect::Nestiut;
    return suma > 0 ? Efect::CuEfect : Efect::FaraEfect;
}

}  // namespace QV::Zone
