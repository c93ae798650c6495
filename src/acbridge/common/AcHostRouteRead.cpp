#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <numbers>

#include "acbridge/common/AcHostImpl.hpp"
#include "acbridge/common/AcHostRoute.hpp"
#include "acbridge/common/FirulPrincipal.hpp"
#include "acbridge/common/HostErrors.hpp"
#include "api/Host.hpp"
#include "route/SuprafeteDinElemente.hpp"

namespace QV::AcBridge {

namespace {

// The counts of the last drawing count. Process-wide like the host's callback that fills them:
// counts must not overlap.
struct Numaratoare {
    std::int32_t poligoane = 0, linii = 0, arce = 0, texte = 0, altele = 0, varfuri = 0;
};
Numaratoare gNumarate;

Host::Guid laGazdaR(const AcGuid& g) {
    Host::Guid h;
    h.bytes = g.bytes;
    return h;
}

}  // namespace

std::string_view TipulObstacolului(std::int16_t tip) {
    switch (tip) {
        case 1: return "perete";
        case 2: return "stalp";
        case 3: return "grinda";
        case 6: return "obiect";
        case 8: return "placa";
        case 9: return "acoperis";
        case 10: return "mesh";
        case 43: return "shell";
        case 45: return "morph";
        default: return {};
    }
}

std::int32_t NumaraForme(Host::Host& host, const AcGuid& guid) {
    gNumarate = {};
    auto prim = host.elements().primitives(laGazdaR(guid));
    if (!prim) return prim.error();
    for (const auto& p : *prim) {
        switch (p.kind) {
            case Host::PrimitiveKind::Line: ++gNumarate.linii; break;
            case Host::PrimitiveKind::Arc: ++gNumarate.arce; break;
            case Host::PrimitiveKind::Text: ++gNumarate.texte; break;
            case Host::PrimitiveKind::Polygon:
                ++gNumarate.poligoane;
                // Entry 0 of the host's coordinate array holds no vertex.
                if (!p.outline.coords.empty())
                    gNumarate.varfuri += static_cast<std::int32_t>(p.outline.coords.size() - 1);
                break;
            default: ++gNumarate.altele; break;
        }
    }
    return Host::kOk;
}

std::string RezumatForme() {
    return "poly=" + std::to_string(gNumarate.poligoane) + " line=" + std::to_string(gNumarate.linii) +
           " arc=" + std::to_string(gNumarate.arce) + " text=" + std::to_string(gNumarate.texte) +
           " alt=" + std::to_string(gNumarate.altele);
}

std::int32_t VarfuriUltimeiNumarari() { return gNumarate.varfuri; }
std::int32_t TexteUltimeiNumarari() { return gNumarate.texte; }

std::int32_t FeteElementului(Host::Host& host, const AcGuid& guid, std::uint64_t index,
                             std::vector<Traseu::Triunghi>& sus, std::vector<Traseu::Triunghi>& jos) {
    const Host::Guid g = laGazdaR(guid);
    if (!host.elements().get(g)) return 0;
    auto corp = host.view3D().body(g);
    if (!corp || corp->faces.empty()) return 0;
    const auto& m = corp->transform;
    auto transforma = [&](const Host::Coord3& v) {
        return Traseu::Punct3{m[0] * v.x + m[1] * v.y + m[2] * v.z + m[3], m[4] * v.x + m[5] * v.y + m[6] * v.z + m[7],
                              m[8] * v.x + m[9] * v.y + m[10] * v.z + m[11]};
    };
    std::int32_t adaugate = 0;
    for (const auto& fata : corp->faces) {
        const std::int32_t v = fata.normal;
        if (v == 0) continue;
        const auto iv = static_cast<std::size_t>(std::abs(v));
        if (iv > corp->normals.size()) continue;
        Host::Coord3 n = corp->normals[iv - 1];
        if (v < 0) n = {-n.x, -n.y, -n.z};
        const double nx = m[0] * n.x + m[1] * n.y + m[2] * n.z;
        const double ny = m[4] * n.x + m[5] * n.y + m[6] * n.z;
        const double nz = m[8] * n.x + m[9] * n.y + m[10] * n.z;
        const double lungime = std::sqrt(nx * nx + ny * ny + nz * nz);
        if (!(lungime > 0)) continue;
        const double z = nz / lungime;
        std::vector<Traseu::Triunghi>* lista = z > 0.3 ? &sus : (z < -0.3 ? &jos : nullptr);
        if (!lista) continue;
        std::vector<Traseu::Inel3> inele;
        Traseu::Inel3 curent;
        for (const std::int32_t e : fata.edges) {
            if (e == 0) {
                if (!curent.empty()) inele.push_back(std::move(curent));
                curent.clear();
                continue;
            }
            const auto ie = static_cast<std::size_t>(std::abs(e));
            if (ie > corp->edges.size()) continue;
            const auto& muchie = corp->edges[ie - 1];
            const auto iVarf = static_cast<std::size_t>(e > 0 ? muchie[0] : muchie[1]);
            if (iVarf >= corp->vertices.size()) continue;
            curent.push_back(transforma(corp->vertices[iVarf]));
        }
        if (!curent.empty()) inele.push_back(std::move(curent));
        auto triunghiuri = Traseu::SuprafeteDinElemente(inele, index);
        adaugate += static_cast<std::int32_t>(triunghiuri.size());
        lista->insert(lista->end(), triunghiuri.begin(), triunghiuri.end());
    }
    return adaugate;
}

}  // namespace QV::AcBridge

namespace QV::AcBridge::detail {

namespace {

constexpr const char* kLocCiteste = "AcHostImpl::citesteTraseu";

bool esteTablouR(const Host::LibParam& p) { return p.dim1 > 0 || p.dim2 > 0; }

std::int32_t rotunjit(double v) { return static_cast<std::int32_t>(std::round(v)); }

}  // namespace

Core::Result<IAcHost::TraseuCitit> AcHostImpl::citesteTraseu(const std::string& guid) {
    const auto piese = PieseleTraseului(host_);
    if (piese.empty()) return Core::fail(Core::ErrorCode::NotFound, "planul nu are obiectul de traseu", kLocCiteste);
    auto g = GuidDinText(guid);
    if (!g) return Core::fail(Core::ErrorCode::NotFound, "guid invalid", kLocCiteste);
    auto e = host_.elements().get(laGazdaR(*g));
    const auto* o = e ? std::get_if<Host::ObjectData>(&e->body) : nullptr;
    bool traseu = false;
    if (e && e->type == Host::ElementType::Object && o)
        for (const auto& [index, k] : piese) traseu = traseu || index == o->libPart;
    if (!traseu) return Core::fail(Core::ErrorCode::NotFound, "elementul nu e un traseu Quorvia", kLocCiteste);
    if (o->params.empty()) return Core::fail(Core::ErrorCode::HostApi, "parametrii nu s-au putut citi", kLocCiteste);

    TraseuCitit out;
    std::int64_t bucati = 0, viraje = 0, curbe = 0;
    std::array<const std::string*, 65> piesa{};
    std::vector<double> rzV, vzC;
    for (const auto& p : o->params) {
        const bool tablou = esteTablouR(p);
        if (p.name == "nb" && !tablou) {
            bucati = static_cast<std::int64_t>(p.number);
        } else if (p.name.size() == 3 && p.name[0] == 'd' && p.type == 12 && !tablou) {
            if (std::isdigit(static_cast<unsigned char>(p.name[1])) && std::isdigit(static_cast<unsigned char>(p.name[2]))) {
                const int j = (p.name[1] - '0') * 10 + (p.name[2] - '0');
                if (j >= 1 && j <= 64) piesa[static_cast<std::size_t>(j)] = &p.text;
            }
        } else if (p.name == "rzV" && tablou && !p.numbers.empty() && p.dim2 == 1) {
            rzV = p.numbers;
        } else if (p.name == "nRz" && !tablou) {
            viraje = static_cast<std::int64_t>(p.number);
        } else if (p.name == "vzC" && tablou && !p.numbers.empty() && p.dim2 == 4 && p.dim1 >= 1) {
            vzC.assign(p.numbers.begin(),
                       p.numbers.begin() + std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(p.dim1) * 4,
                                                                     static_cast<std::ptrdiff_t>(p.numbers.size())));
        } else if (p.name == "nVzC" && !tablou) {
            curbe = static_cast<std::int64_t>(p.number);
        } else if (p.name == "caro" && tablou && !p.numbers.empty() && p.dim2 == 3) {
            std::vector<std::array<double, 2>> inel;
            for (std::size_t r = 0; (r + 1) * 3 <= p.numbers.size(); ++r) {
                inel.push_back({p.numbers[r * 3], p.numbers[r * 3 + 1]});
                if (p.numbers[r * 3 + 2] < 0) {
                    out.anvelopa.push_back(std::move(inel));
                    inel.clear();
                }
            }
        }
    }
    for (std::int64_t i = 0; i < curbe && static_cast<std::size_t>(4 * i + 3) < vzC.size(); ++i)
        out.vitezeCurbe.push_back(rotunjit(vzC[static_cast<std::size_t>(4 * i + 3)]));
    for (std::int64_t i = 0; i < viraje && static_cast<std::size_t>(i) < rzV.size(); ++i)
        out.vitezeViraje.push_back(rotunjit(rzV[static_cast<std::size_t>(i)]));
    for (std::int64_t j = 1; j <= std::min<std::int64_t>(bucati, 64); ++j)
        if (piesa[static_cast<std::size_t>(j)]) out.date += *piesa[static_cast<std::size_t>(j)];
    const bool listat = NumaraForme(host_, *g) == Host::kOk;
    out.varfuriPoligoane = listat ? VarfuriUltimeiNumarari() : 0;
    out.texte = TexteUltimeiNumarari();
    out.x = o->position.x;
    out.y = o->position.y;
    out.unghi = o->angle;
    return out;
}

Core::Result<IAcHost::FeteDeSus> AcHostImpl::feteDeSus(const std::vector<std::string>& guids) {
    if (!PeFirulPrincipal())
        return Core::fail(Core::ErrorCode::Invalid, "fetele de sus se citesc pe firul principal", "AcHostImpl::feteDeSus");
    std::vector<Traseu::ElementSuprafata> elemente;
    std::vector<Traseu::Triunghi> sus, jos;
    std::int32_t ignorate = 0;
    for (const auto& text : guids) {
        auto g = GuidDinText(text);
        auto e = g ? host_.elements().get(laGazdaR(*g)) : Host::Answer<Host::Element>(std::unexpected(Host::kErrBadName));
        const std::string_view tip = e ? TipulObstacolului(static_cast<std::int16_t>(e->type)) : std::string_view();
        if (tip.empty() || FeteElementului(host_, *g, elemente.size(), sus, jos) == 0) {
            ++ignorate;
            continue;
        }
        elemente.push_back({text, std::string(tip)});
    }
    FeteDeSus out;
    auto etaj = host_.project().currentStory();
    out.cotaNivel = etaj ? etaj->level : 0;
    out.tavane = Traseu::Suprafete::Construieste(elemente, std::move(jos));
    out.suprafete = Traseu::Suprafete::Construieste(std::move(elemente), std::move(sus));
    out.ignorate = ignorate;
    return out;
}

Core::Result<std::int32_t> AcHostImpl::varfuriTraseu(const std::string& guid) {
    auto g = GuidDinText(guid);
    if (!g) return Core::fail(Core::ErrorCode::NotFound, "guid invalid", "AcHostImpl::varfuriTraseu");
    if (const auto c = NumaraForme(host_, *g); c != Host::kOk)
        return Core::fail(ErrorFromAcapi(c, "AcHostImpl::varfuriTraseu/ShapePrims"));
    return VarfuriUltimeiNumarari();
}

Core::Result<IAcHost::ProbaTablou> AcHostImpl::probaTablouTraseu(std::int32_t puncte, bool pastreaza,
                                                                 const std::string& script2D,
                                                                 const std::string& script3D) {
    TraseuObiect data;
    const std::int32_t m = std::max(puncte - 1, 3);
    for (std::int32_t i = 0; i < m; ++i) {
        const double a = i * 2 * std::numbers::pi / m;
        data.caro.puncte.push_back({10 * std::cos(a), 10 * std::sin(a), 1});
    }
    data.caro.puncte.push_back({10, 0, -1});
    data.caro.randuri = {m + 1};
    data.et[0] = "proba";
    data.date = {"{}"};

    ProbaTablou out;
    const auto inceput = std::chrono::steady_clock::now();
    auto pas = runUndoable("Proba tablou traseu Quorvia",
                           [&]() { return probaTablouTraseuBody(data, pastreaza, script2D, script3D, out); });
    const auto sfarsit = std::chrono::steady_clock::now();
    out.ms = static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(sfarsit - inceput).count()) / 1e6;
    if (!pas) return std::unexpected(pas.error());
    out.puncte = puncte;
    return out;
}

Core::Status AcHostImpl::probaTablouTraseuBody(const TraseuObiect& data, bool pastreaza, const std::string& script2D,
                                               const std::string& script3D, ProbaTablou& out) {
    const bool cuScripturi = !script2D.empty() || !script3D.empty();
    if (cuScripturi)
        if (const auto c = AsiguraPiesaTraseu(host_, 0, script2D, script3D); c != 0)
            return Core::fail(ErrorFromAcapi(c, "probaTablouTraseu/Script"));
    std::string guid;
    if (auto r = puneTraseuBody(data, guid); !r) return r;
    auto citit = citesteTraseu(guid);
    if (!citit) return std::unexpected(citit.error());
    out.puncteCitite = 0;
    for (const auto& inel : citit->anvelopa) out.puncteCitite += static_cast<std::int32_t>(inel.size());
    const auto g = GuidDinText(guid);
    out.codForme = NumaraForme(host_, *g);
    out.varfuriPoligoane = out.codForme == 0 ? VarfuriUltimeiNumarari() : 0;
    out.rezumat = RezumatForme();
    out.guid = guid;
    if (pastreaza) return {};
    const Host::Guid lista[1] = {laGazdaR(*g)};
    if (const auto c = host_.elements().remove(lista); c != Host::kOk)
        return Core::fail(ErrorFromAcapi(c, "probaTablouTraseu/Delete"));
    // The test scripts carry the current stamp: left in place, every later placement would keep
    // them as the route part. Without the keep flag the project gets its own scripts back.
    if (cuScripturi)
        if (const auto c = AsiguraPiesaTraseu(host_, 0, "", ""); c != 0)
            return Core::fail(ErrorFromAcapi(c, "probaTablouTraseu/Restore"));
    return {};
}

}  // namespace QV::AcBridge::detail
