#include "addon/net/urcare/StareUrcare.hpp"

#include <array>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/Limba.hpp"

namespace QV::Core::GisApi {

std::int32_t CodRaspuns(FelRaspuns fel) {
    return fel == FelRaspuns::LimitaPlanului ? static_cast<std::int32_t>(FelRaspuns::Alta)
                                             : static_cast<std::int32_t>(fel);
}

}  // namespace QV::Core::GisApi

namespace QV::Core::Nimbara {

using GisApi::FelRaspuns;
using Stare = StareUrcare::Stare;

namespace {

constexpr std::array<std::pair<Stare, const char*>, 12> kNumeStari = {{
    {Stare::Nimic, "Nimic"},
    {Stare::LaZi, "LaZi"},
    {Stare::Urca, "Urca"},
    {Stare::FaraLegatura, "FaraLegatura"},
    {Stare::Neconectat, "Neconectat"},
    {Stare::AddonVechi, "AddonVechi"},
    {Stare::OpritDeTine, "OpritDeTine"},
    {Stare::OpritDeBirou, "OpritDeBirou"},
    {Stare::OpritDeServer, "OpritDeServer"},
    {Stare::ScosDeColeg, "ScosDeColeg"},
    {Stare::Intrebare, "Intrebare"},
    {Stare::NuPrimeste, "NuPrimeste"},
}};

// The "error" member of a JSON-object body; empty for anything else. Never throws.
std::string codEroareDin(std::string_view corp) {
    const auto v = nlohmann::json::parse(corp.begin(), corp.end(), nullptr, false);
    if (!v.is_object()) return {};
    const auto it = v.find("error");
    return it != v.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

FelRaspuns EroareUrcareDin(bool raspuns, int status, std::string_view corp) {
    if (!raspuns || status == 0 || status == 502 || status == 504) return FelRaspuns::Retea;
    if (status >= 200 && status <= 299) return FelRaspuns::Ok;
    const std::string cod = codEroareDin(corp);
    switch (status) {
        case 401: return cod == "bilet_expirat" ? FelRaspuns::BiletExpirat : FelRaspuns::Neautorizat;
        case 403:
            if (cod == "urcare_oprita_birou") return FelRaspuns::UrcareOpritaBirou;
            if (cod == "cont_necunoscut") return FelRaspuns::ContNecunoscut;
            if (cod == "limita_planului") return FelRaspuns::LimitaPlanului;
            return FelRaspuns::Alta;
        case 404: return cod == "plan_necunoscut" ? FelRaspuns::PlanNecunoscut : FelRaspuns::NuExista;
        case 410: return FelRaspuns::Disparut;
        case 426: return FelRaspuns::AddonPreaVechi;
        case 429: return FelRaspuns::PreaDes;
        case 503: return FelRaspuns::Indisponibil;
        default: return FelRaspuns::Alta;
    }
}

Decizie DecizieDupaFel(FelRaspuns fel, int incercare) {
    switch (fel) {
        case FelRaspuns::Ok:
        case FelRaspuns::PlanNecunoscut: return {Stare::LaZi, std::nullopt, false};
        case FelRaspuns::Retea: {
            const std::uint64_t dupa = incercare <= 1 ? 5 : incercare == 2 ? 15 : incercare == 3 ? 60 : 300;
            return {Stare::FaraLegatura, dupa, false};
        }
        case FelRaspuns::Neautorizat:
        case FelRaspuns::BiletExpirat:
        case FelRaspuns::ContNecunoscut: return {Stare::Neconectat, std::nullopt, false};
        case FelRaspuns::UrcareOpritaBirou: return {Stare::OpritDeBirou, std::nullopt, false};
        case FelRaspuns::NuExista: return {Stare::NuPrimeste, std::nullopt, true};
        case FelRaspuns::Disparut: return {Stare::ScosDeColeg, std::nullopt, false};
        case FelRaspuns::AddonPreaVechi: return {Stare::AddonVechi, std::nullopt, false};
        case FelRaspuns::PreaDes: return {Stare::FaraLegatura, 60, false};
        case FelRaspuns::Indisponibil: return {Stare::OpritDeServer, 1800, false};
        case FelRaspuns::Alta:
        case FelRaspuns::LimitaPlanului: break;
    }
    return {Stare::OpritDeServer, std::nullopt, false};
}

RezultatTrecere RezultatDinFel(FelRaspuns fel, std::optional<std::int32_t> reincearcaDupaSec, int faraLegatura) {
    const int incercare = fel == FelRaspuns::Retea ? faraLegatura + 1 : faraLegatura;
    const Decizie d = DecizieDupaFel(fel, incercare);
    RezultatTrecere r;
    r.stare = d.stare;
    r.reincearcaDupaSec = d.reincearcaDupaSec;
    r.opreste = d.opreste;
    // The plans client keeps only delays of 1 to 86400 s; a negative one never reaches here.
    if (reincearcaDupaSec && *reincearcaDupaSec >= 0) r.reincearcaDupaSec = static_cast<std::uint64_t>(*reincearcaDupaSec);
    return r;
}

const char* NumeStareUrcare(Stare stare) {
    for (const auto& [s, nume] : kNumeStari)
        if (s == stare) return nume;
    return "?";
}

std::optional<Stare> StareUrcareDinNume(std::string_view nume) {
    for (const auto& [s, n] : kNumeStari)
        if (nume == n) return s;
    return std::nullopt;
}

std::string NumarCuPuncte(std::uint64_t n) {
    const std::string cifre = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < cifre.size(); ++i) {
        if (i > 0 && (cifre.size() - i) % 3 == 0) out += '.';
        out += cifre[i];
    }
    return out;
}

std::optional<TextUrcare> TextStareUrcare(const StareUrcare& s) {
    static const std::string kPrefix = "În Nimbara: ";
    TextUrcare t;
    switch (s.fel) {
        case Stare::LaZi: t.rand = "la zi, " + s.ora; break;
        case Stare::Urca: t.rand = "urc " + NumarCuPuncte(s.urcate) + " din " + NumarCuPuncte(s.total); break;
        case Stare::FaraLegatura: t.rand = "fără internet, reîncerc"; break;
        case Stare::Neconectat:
            t = {"oprit, calculatorul nu e conectat", "Conectează…", "nimbara:conecteaza"};
            break;
        case Stare::AddonVechi: t = {"oprit, actualizează add-on-ul", "Actualizează", "nimbara:actualizeaza"}; break;
        case Stare::OpritDeTine: t = {"oprit pentru proiectul acesta", "Pornește urcarea", "nimbara:porneste"}; break;
        case Stare::OpritDeBirou: t.rand = "oprit de biroul tău, din Nimbara"; break;
        case Stare::OpritDeServer: t.rand = "oprit pe server, reîncerc mai târziu"; break;
        case Stare::ScosDeColeg: t.rand = "un coleg a scos planul"; break;
        case Stare::Intrebare: t = {"așteaptă răspunsul tău, la pasul 1", "Deschide pasul 1", "nimbara:pasul1"}; break;
        default: return std::nullopt;  // Nimic, NuPrimeste and values outside the table
    }
    t.rand = kPrefix + t.rand;
    if (s.estePublic) t.rand += ", public";
    return t;
}

std::string TextStareUrcareEngleza(const StareUrcare& s) {
    std::string rand;
    switch (s.fel) {
        case Stare::LaZi: rand = "up to date, " + s.ora; break;
        case Stare::Urca:
            rand = "uploading " + Limba::Numar(static_cast<double>(s.urcate), 0) + " of " +
                   Limba::Numar(static_cast<double>(s.total), 0);
            break;
        case Stare::FaraLegatura: rand = "no internet, retrying"; break;
        case Stare::Neconectat: rand = "stopped, this computer is not connected"; break;
        case Stare::AddonVechi: rand = "stopped, update the add-on"; break;
        case Stare::OpritDeTine: rand = "stopped for this project"; break;
        case Stare::OpritDeBirou: rand = "stopped by your office, from Nimbara"; break;
        case Stare::OpritDeServer: rand = "stopped on the server, retrying later"; break;
        case Stare::ScosDeColeg: rand = "a colleague took the plan out"; break;
        case Stare::Intrebare: rand = "waiting for your answer at step 1"; break;
        default: return {};
    }
    rand = "In Nimbara, " + rand;
    if (s.estePublic) rand += ", public";
    return rand;
}

}  // namespace QV::Core::Nimbara
