#include "acbridge/common/AcHostOfficialPens.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "acbridge/common/AcHostImpl.hpp"
#include "acbridge/common/HostErrors.hpp"
#include "api/Host.hpp"

namespace QV::AcBridge {

namespace {

std::uint8_t canal(double fractie) {
    const double v = std::round(std::clamp(fractie, 0.0, 1.0) * 255.0);
    return static_cast<std::uint8_t>(v);
}

bool aceeasiCuloare(const Host::Colour& c, const CreionOficial& p) {
    return canal(c.r) == p.r && canal(c.g) == p.g && canal(c.b) == p.b;
}

Host::Colour culoareDin(const CreionOficial& p) { return {p.r / 255.0, p.g / 255.0, p.b / 255.0}; }

constexpr std::int16_t kTipDosarVedere = 24;
constexpr std::int16_t kTipVedereEtaj = 2;

// Every view of the view map, in any folder; a folder's own views come before its sub-folders'.
Core::Result<std::vector<Host::NavigatorItem>> toateVederile(Host::Host& host) {
    std::vector<Host::NavigatorItem> out;
    std::vector<Host::Guid> deVazut = {Host::Guid{}};
    while (!deVazut.empty()) {
        const Host::Guid parinte = deVazut.back();
        deVazut.pop_back();
        auto copii = host.navigator().children(Host::NavigatorMap::Views, parinte);
        if (!copii) return Core::fail(ErrorFromAcapi(copii.error(), "Creioane/GetNavigatorItems"));
        // Reversed onto the stack, so that siblings come out in their own order.
        for (auto it = copii->rbegin(); it != copii->rend(); ++it) {
            if (it->type == kTipDosarVedere) deVazut.push_back(it->guid);
        }
        for (auto& c : *copii)
            if (c.type != kTipDosarVedere) out.push_back(std::move(c));
    }
    return out;
}

Core::Result<std::vector<Host::NavigatorItem>> vederileCuNumele(Host::Host& host, const CuloriOficiale& cerere) {
    auto toate = toateVederile(host);
    if (!toate) return toate;
    std::vector<Host::NavigatorItem> out;
    if (cerere.numeVedere.empty()) return out;
    for (auto& v : *toate)
        if (v.name == cerere.numeVedere) out.push_back(std::move(v));
    return out;
}

std::optional<Host::Attribute> setulNumit(Host::Host& host, std::string_view nume) {
    if (nume.empty()) return std::nullopt;
    auto a = host.attributes().byName(Host::AttributeType::PenTable, nume);
    if (!a) return std::nullopt;
    return std::move(*a);
}

// A view of the floor plan now shown (else the project's first floor plan) under the map's root,
// set up like the planner's first view of that floor plan where there is one.
Core::Result<Host::NavigatorItem> vedereNoua(Host::Host& host, const CuloriOficiale& cerere) {
    auto& nav = host.navigator();
    std::int32_t plan = 0;
    if (const auto curent = nav.currentDatabase(); curent && curent->kind == Host::DatabaseKind::FloorPlan)
        plan = curent->id;
    if (plan == 0) {
        const auto planuri = nav.databases(Host::DatabaseKind::FloorPlan);
        if (!planuri) return Core::fail(ErrorFromAcapi(planuri.error(), "Creioane::Pune/GetDatabases"));
        if (planuri->empty())
            return Core::fail(Core::ErrorCode::NotFound, "proiectul nu are niciun plan de etaj", "Creioane::Pune");
        plan = planuri->front().id;
    }
    Host::NavigatorItem v;
    v.map = Host::NavigatorMap::Views;
    v.name = cerere.numeVedere;
    v.type = kTipVedereEtaj;
    v.databaseId = plan;
    auto toate = toateVederile(host);
    if (!toate) return std::unexpected(toate.error());
    for (const auto& model : *toate) {
        if (model.type == kTipVedereEtaj && model.databaseId == plan) {
            v.view = model.view;
            break;
        }
    }
    v.view.penSet = cerere.numeSet;
    if (const Host::Code code = nav.addItem(v); code != Host::kOk)
        return Core::fail(ErrorFromAcapi(code, "Creioane::Pune/CreateNavigatorView"));
    return v;
}

}  // namespace

Core::Result<StareCuloriOficiale> IndexulSetului(Host::Host& host, const CuloriOficiale& cerere) {
    StareCuloriOficiale stare;
    if (const auto set = setulNumit(host, cerere.numeSet)) {
        stare.setExista = true;
        stare.indexSet = set->index;
        if (const auto* tabel = std::get_if<Host::PenTableData>(&set->body)) {
            stare.creioaneAltfel = 0;
            for (const auto& p : cerere.creioane) {
                const bool inSet = p.index >= 1 && static_cast<std::size_t>(p.index) <= tabel->pens.size();
                if (!inSet || !aceeasiCuloare(tabel->pens[static_cast<std::size_t>(p.index) - 1].colour, p))
                    ++stare.creioaneAltfel;
            }
        }
    }
    const auto vederi = vederileCuNumele(host, cerere);
    if (!vederi) return std::unexpected(vederi.error());
    stare.vederiCuNumele = static_cast<std::int32_t>(vederi->size());
    stare.vedereLegata = !vederi->empty() && stare.setExista;
    for (const auto& v : *vederi)
        if (v.view.penSet != cerere.numeSet) stare.vedereLegata = false;
    return stare;
}

namespace Creioane {

Core::Result<StareCuloriOficiale> Pune(Host::Host& host, const CuloriOficiale& cerere) {
    if (cerere.numeSet.empty() || cerere.numeVedere.empty() || cerere.creioane.empty())
        return Core::fail(Core::ErrorCode::Invalid, "cererea nu are set, vedere sau creioane", "Creioane::Pune");
    auto& attributes = host.attributes();
    auto set = setulNumit(host, cerere.numeSet);
    const bool setNou = !set;
    if (!set) {
        // A new set starts from the pens in use, so that every pen the standard leaves alone keeps
        // the planner's colour and width.
        Host::Attribute nou;
        nou.type = Host::AttributeType::PenTable;
        nou.name = cerere.numeSet;
        Host::PenTableData pens;
        const auto curent = attributes.get(Host::AttributeType::PenTable, host.project().settings().currentPenTable);
        if (curent)
            if (const auto* t = std::get_if<Host::PenTableData>(&curent->body)) pens = *t;
        nou.body = pens;
        if (const Host::Code code = attributes.create(nou); code != Host::kOk)
            return Core::fail(ErrorFromAcapi(code, "Creioane::Pune/Attribute_Create"));
        set = nou;
    }
    auto* tabel = std::get_if<Host::PenTableData>(&set->body);
    if (!tabel) return Core::fail(ErrorFromAcapi(Host::kErrWrongType, "Creioane::Pune/Attribute_Get"));
    for (const auto& p : cerere.creioane) {
        if (p.index < 1 || p.index > 255) continue;
        const auto i = static_cast<std::size_t>(p.index);
        if (tabel->pens.size() < i) tabel->pens.resize(i);
        tabel->pens[i - 1].colour = culoareDin(p);
    }
    if (const Host::Code code = attributes.modify(*set); code != Host::kOk)
        return Core::fail(ErrorFromAcapi(code, "Creioane::Pune/Attribute_Modify"));
    auto vederi = vederileCuNumele(host, cerere);
    if (!vederi) return std::unexpected(vederi.error());
    const bool vedereNouaFacuta = vederi->empty();
    if (vedereNouaFacuta) {
        auto v = vedereNoua(host, cerere);
        if (!v) return std::unexpected(v.error());
    }
    for (auto& v : *vederi) {
        if (v.view.penSet == cerere.numeSet) continue;
        v.view.penSet = cerere.numeSet;
        if (const Host::Code code = host.navigator().changeItem(v); code != Host::kOk)
            return Core::fail(ErrorFromAcapi(code, "Creioane::Pune/ChangeNavigatorView"));
    }
    auto stare = IndexulSetului(host, cerere);
    if (!stare) return stare;
    stare->setNou = setNou;
    stare->vedereNoua = vedereNouaFacuta;
    return stare;
}

Core::Result<StareCuloriOficiale> Scoate(Host::Host& host, const CuloriOficiale& cerere) {
    auto& attributes = host.attributes();
    const auto toate = attributes.list(Host::AttributeType::PenTable);
    if (!toate) return Core::fail(ErrorFromAcapi(toate.error(), "Creioane::Scoate/Attribute_List"));
    // The project's current set when it is another one, else the first other set.
    const Host::Attribute* altul = nullptr;
    const std::int32_t curent = host.project().settings().currentPenTable;
    for (const auto& a : *toate) {
        if (a.name == cerere.numeSet) continue;
        if (!altul || a.index == curent) altul = &a;
    }
    if (!altul) return Core::fail(Core::ErrorCode::NotFound, "proiectul nu are alt set de creioane", "Creioane::Scoate");
    auto vederi = vederileCuNumele(host, cerere);
    if (!vederi) return std::unexpected(vederi.error());
    for (auto& v : *vederi) {
        if (v.view.penSet != cerere.numeSet) continue;
        v.view.penSet = altul->name;
        if (const Host::Code code = host.navigator().changeItem(v); code != Host::kOk)
            return Core::fail(ErrorFromAcapi(code, "Creioane::Scoate/ChangeNavigatorView"));
    }
    if (const auto set = setulNumit(host, cerere.numeSet)) {
        if (const Host::Code code = attributes.remove(Host::AttributeType::PenTable, set->index); code != Host::kOk)
            return Core::fail(ErrorFromAcapi(code, "Creioane::Scoate/Attribute_Delete"));
    }
    auto stare = IndexulSetului(host, cerere);
    if (!stare) return stare;
    stare->vedereRamasa = stare->vederiCuNumele > 0;
    return stare;
}

}  // namespace Creioane

namespace detail {

Core::Result<StareCuloriOficiale> AcHostImpl::culoriOficiale(CeCuloriOficiale ce, const CuloriOficiale& cerere) {
    if (ce == CeCuloriOficiale::Citeste) {
        auto stare = IndexulSetului(host_, cerere);
        if (!stare) return stare;
        stare->proiectPartajat = host_.teamwork().isShared();
        return stare;
    }
    if (host_.teamwork().isShared())
        return Core::fail(Core::ErrorCode::Invalid, "in proiectele partajate setul de creioane vine dupa proba pe Teamwork",
                          "AcHostImpl::culoriOficiale");
    const bool pune = ce == CeCuloriOficiale::Pune;
    std::optional<Core::Result<StareCuloriOficiale>> raspuns;
    const auto step = runUndoable(pune ? "Culorile oficiale pe plansa" : "Scoate culorile oficiale", [&]() -> Core::Status {
        raspuns = pune ? Creioane::Pune(host_, cerere) : Creioane::Scoate(host_, cerere);
        if (!*raspuns) return std::unexpected(raspuns->error());
        return {};
    });
    if (!step) return std::unexpected(step.error());
    StareCuloriOficiale stare = **raspuns;
    stare.proiectPartajat = false;
    return stare;
}

}  // namespace detail
}  // namespace QV::AcBridge
