#include "acbridge/common/AcHostOfficialPens.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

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

// The views of the request that exist, in request order. Identifiers in another form are not views.
std::vector<Host::NavigatorItem> vederileGasite(Host::Host& host, const CuloriOficiale& cerere) {
    std::vector<Host::NavigatorItem> out;
    for (const auto& id : cerere.vederi) {
        const auto guid = Host::Guid::parse(id);
        if (!guid) continue;
        if (auto item = host.navigator().item(*guid)) out.push_back(std::move(*item));
    }
    return out;
}

std::optional<Host::Attribute> setulNumit(Host::Host& host, std::string_view nume) {
    if (nume.empty()) return std::nullopt;
    auto a = host.attributes().byName(Host::AttributeType::PenTable, nume);
    if (!a) return std::nullopt;
    return std::move(*a);
}

}  // namespace

Core::Result<StareCuloriOficiale> IndexulSetului(Host::Host& host, const CuloriOficiale& cerere) {
    StareCuloriOficiale stare;
    if (const auto set = setulNumit(host, cerere.numeSet)) {
        stare.existaSetul = true;
        stare.indexSet = set->index;
        if (const auto* tabel = std::get_if<Host::PenTableData>(&set->body)) {
            stare.creioaneDiferite = 0;
            for (const auto& p : cerere.creioane) {
                const bool inSet = p.index >= 1 && static_cast<std::size_t>(p.index) <= tabel->pens.size();
                if (!inSet || !aceeasiCuloare(tabel->pens[static_cast<std::size_t>(p.index) - 1].colour, p))
                    ++stare.creioaneDiferite;
            }
        }
    }
    const auto vederi = vederileGasite(host, cerere);
    stare.vederiGasite = static_cast<std::int32_t>(vederi.size());
    stare.toateVederile = !vederi.empty() && stare.existaSetul;
    for (const auto& v : vederi)
        if (v.view.penSet != cerere.numeSet) stare.toateVederile = false;
    return stare;
}

namespace Creioane {

Core::Result<StareCuloriOficiale> Pune(Host::Host& host, const CuloriOficiale& cerere) {
    if (cerere.numeSet.empty() || cerere.vederi.empty() || cerere.creioane.empty())
        return Core::fail(Core::ErrorCode::Invalid, "cererea nu are set, vedere sau creioane", "Creioane::Pune");
    auto& attributes = host.attributes();
    auto set = setulNumit(host, cerere.numeSet);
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
    for (auto& v : vederileGasite(host, cerere)) {
        if (v.view.penSet == cerere.numeSet) continue;
        v.view.penSet = cerere.numeSet;
        if (const Host::Code code = host.navigator().changeItem(v); code != Host::kOk)
            return Core::fail(ErrorFromAcapi(code, "Creioane::Pune/ChangeNavigatorView"));
    }
    return IndexulSetului(host, cerere);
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
    for (auto& v : vederileGasite(host, cerere)) {
        if (v.view.penSet != cerere.numeSet) continue;
        v.view.penSet = altul->name;
        if (const Host::Code code = host.navigator().changeItem(v); code != Host::kOk)
            return Core::fail(ErrorFromAcapi(code, "Creioane::Scoate/ChangeNavigatorView"));
    }
    if (const auto set = setulNumit(host, cerere.numeSet)) {
        if (const Host::Code code = attributes.remove(Host::AttributeType::PenTable, set->index); code != Host::kOk)
            return Core::fail(ErrorFromAcapi(code, "Creioane::Scoate/Attribute_Delete"));
    }
    return IndexulSetului(host, cerere);
}

}  // namespace Creioane

namespace detail {

Core::Result<StareCuloriOficiale> AcHostImpl::culoriOficiale(CeCuloriOficiale ce, const CuloriOficiale& cerere) {
    if (ce == CeCuloriOficiale::Citeste) {
        auto stare = IndexulSetului(host_, cerere);
        if (!stare) return stare;
        stare->partajat = host_.teamwork().isShared();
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
    stare.partajat = false;
    return stare;
}

}  // namespace detail
}  // namespace QV::AcBridge
