#include "acbridge/common/AcHostNetwork.hpp"

#include <algorithm>
#include <variant>

#include "acbridge/common/AcHostImpl.hpp"
#include "acbridge/common/ElementStoreImpl.hpp"
#include "acbridge/common/HostErrors.hpp"
#include "acbridge/network/PiesaRetea.hpp"
#include "acbridge/network/StalpiTraseu.hpp"
#include "api/Host.hpp"
#include "core/Limba.hpp"
#include "zoning/PotrivireSimbologie.hpp"

namespace QV::AcBridge {

namespace {

constexpr const char* kWhere = "AcHostImpl::puneRetea";

bool esteTablou(const Host::LibParam& p) { return p.dim1 > 0 && !p.numbers.empty(); }

}  // namespace

int ScrieTraseulRetelei(std::vector<Host::LibParam>& parametri, const IAcHost::Retea& retea) {
    const auto& puncte = retea.puncte;
    int gasite = 0;
    for (auto& p : parametri) {
        if (p.name == "nNod") {
            p.number = static_cast<double>(puncte.size());
            ++gasite;
        } else if (p.name == "scv") {
            p.number = StalpiTraseu::VersiuneaScriptului();
            ++gasite;
        } else if (p.name == "xn" || p.name == "yn") {
            if (!esteTablou(p)) continue;
            const bool x = p.name == "xn";
            const std::size_t sloturi =
                static_cast<std::size_t>(p.dim1) * static_cast<std::size_t>(std::max<std::int32_t>(p.dim2, 1));
            p.numbers.resize(sloturi, 0.0);
            for (std::size_t j = 0; j < sloturi; ++j) {
                if (j < puncte.size() && !puncte.empty())
                    p.numbers[j] = x ? puncte[j].x - puncte.front().x : puncte[j].y - puncte.front().y;
                else
                    p.numbers[j] = 0.0;
            }
            ++gasite;
        }
    }
    return gasite;
}

void AplicaOptiunileRetelei(std::vector<Host::LibParam>& parametri, const IAcHost::Retea& retea) {
    if (!retea.aplicaOptiuni) return;
    for (auto& p : parametri) {
        if (p.name == "penLinie") {
            if (retea.creionLinie > 0) p.number = retea.creionLinie;
        } else if (p.name == "intrerupta") {
            p.number = retea.intrerupta ? 1 : 0;
        } else if (p.name == "literaCod") {
            p.number = retea.literaCod;
        } else if (p.name == "arataStalpi") {
            p.number = retea.arataStalpi ? 1 : 0;
        } else if (p.name == "arataZona") {
            p.number = retea.arataZona ? 1 : 0;
        } else if (p.name == "Un") {
            if (retea.tensiune > 0) p.number = retea.tensiune;
        }
    }
}

namespace detail {

namespace {

// The stored part is current when its scalar scv holds this build's script version.
bool piesaCurenta(const std::vector<Host::LibParam>& parametri) {
    const std::int32_t versiune = StalpiTraseu::VersiuneaScriptului();
    for (const auto& p : parametri) {
        if (p.name != "scv" || p.dim1 > 0) continue;
        if (static_cast<std::int64_t>(p.number) == versiune) return true;
    }
    return false;
}

}  // namespace

Core::Result<std::string> AcHostImpl::puneRetea(const Retea& retea) {
    if (retea.puncte.size() < 2)
        return Core::fail(Core::ErrorCode::Invalid, "reteaua cere cel putin doua puncte", kWhere);
    // The part holds this many points; more would be cut without a word and the route would
    // end early, so the caller must split the network instead.
    if (retea.puncte.size() > static_cast<std::size_t>(StalpiTraseu::kSloturi))
        return Core::fail(Core::ErrorCode::Invalid, "reteaua poate avea cel mult 30 de puncte", kWhere);
    const char* numePas = Limba::Curenta() == Limba::kEngleza ? "Quorvia utility network" : "Retea Quorvia";
    std::string guidText;
    auto pas = runUndoable(numePas, [&]() -> Core::Status { return puneReteaBody(retea, guidText); });
    if (!pas) return std::unexpected(pas.error());
    return guidText;
}

Core::Status AcHostImpl::puneReteaBody(const Retea& retea, std::string& guidText) {
    auto& biblioteca = host_.library();
    auto index = biblioteca.find(kNumePiesaRetea);
    if (!index) {
        if (const std::int32_t cod = AsiguraPiesaRetea(host_); cod != 0)
            return Core::fail(ErrorFromAcapi(cod, "puneRetea/Create"));
        index = biblioteca.find(kNumePiesaRetea);
        if (!index) return Core::fail(ErrorFromAcapi(index.error(), "puneRetea/SearchDupaCreate"));
    }
    auto piesa = biblioteca.get(*index);
    if (!piesa) return Core::fail(ErrorFromAcapi(piesa.error(), "puneRetea/GetParams"));

    if (!piesaCurenta(piesa->params)) {
        // A part written by an older build is replaced before anything is placed with it.
        if (const std::int32_t cod = AsiguraPiesaRetea(host_); cod != 0)
            return Core::fail(ErrorFromAcapi(cod, "puneRetea/Recreate"));
        index = biblioteca.find(kNumePiesaRetea);
        if (!index) return Core::fail(ErrorFromAcapi(index.error(), "puneRetea/SearchDupaRecreate"));
        piesa = biblioteca.get(*index);
        if (!piesa) return Core::fail(ErrorFromAcapi(piesa.error(), "puneRetea/GetParams2"));
    }

    std::vector<Host::LibParam> parametri = std::move(piesa->params);
    if (ScrieTraseulRetelei(parametri, retea) != 4)
        return Core::fail(Core::ErrorCode::NotFound, "piesa nu are toti parametrii asteptati", kWhere);
    AplicaOptiunileRetelei(parametri, retea);

    auto element = host_.elements().defaults(Host::ElementType::Object);
    if (!element) return Core::fail(ErrorFromAcapi(element.error(), "puneRetea/GetDefaults"));
    auto* obiect = std::get_if<Host::ObjectData>(&element->body);
    if (!obiect) return Core::fail(ErrorFromAcapi(Host::kErrWrongType, "puneRetea/GetDefaults"));
    obiect->params = std::move(parametri);

    if (retea.aplicaOptiuni) {
        auto strat = StratRetelei(retea);
        if (!strat) return std::unexpected(strat.error());
        element->layer = *strat;
    }

    obiect->libPart = *index;
    obiect->position = {retea.puncte.front().x, retea.puncte.front().y};
    obiect->angle = 0;
    obiect->xRatio = 1;
    obiect->yRatio = 1;
    obiect->mirrored = false;

    auto creat = host_.elements().create(*element);
    if (!creat) return Core::fail(ErrorFromAcapi(creat.error(), "puneRetea/Create"));
    AcGuid guid;
    guid.bytes = creat->bytes;
    guidText = TextDinGuid(guid);
    return {};
}

Core::Result<std::int32_t> AcHostImpl::StratRetelei(const Retea& retea) {
    if (!retea.strat.empty()) {
        const std::string cautat = Simbologie::CheieNormalizata(retea.strat);
        const auto straturi = host_.attributes().list(Host::AttributeType::Layer);
        if (straturi) {
            for (const auto& s : *straturi)
                if (Simbologie::CheieNormalizata(s.name) == cautat) return s.index;
        }
    }
    return StratDupaNume(host_, retea.propusa ? "Quorvia Rețele propuse" : "Quorvia Rețele existente",
                         "puneRetea/Strat");
}

}  // namespace detail

}  // namespace QV::AcBridge
