#include "acbridge/common/AcHostGrid.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "acbridge/common/AcGuid.hpp"
#include "acbridge/common/AcHostImpl.hpp"
#include "acbridge/common/ElementStoreImpl.hpp"
#include "acbridge/common/HostErrors.hpp"
#include "acbridge/common/StraturiDeContext.hpp"
#include "acbridge/common/StraturiQv.hpp"
#include "acbridge/common/Teamwork.hpp"
#include "acbridge/common/TextCut.hpp"
#include "api/Host.hpp"
#include "core/Caroiaj.hpp"
#include "core/Limba.hpp"

namespace QV::AcBridge {

namespace {

constexpr std::int16_t kTipReal = 4;
constexpr std::int16_t kTipLungime = 2;
constexpr std::int16_t kTipText = 12;

const char* bilingual(const char* en, const char* ro) { return Limba::Curenta() == Limba::kEngleza ? en : ro; }

Host::LibParam parametru(std::string_view nume, std::int16_t tip, std::string_view descriere, double valoare) {
    Host::LibParam p;
    p.name = CutUtf8Bytes(nume, 31);  // the host's 32-byte name field keeps a terminating zero
    p.type = tip;
    p.description = std::string(descriere);
    p.number = valoare;
    return p;
}

Host::LibSection sectiune(std::string code, std::string_view text) {
    Host::LibSection s;
    s.code = std::move(code);
    s.bytes.assign(text.begin(), text.end());
    return s;
}

// The first parameter of that name that holds one number (not an array, not a text).
template <class Lista>
auto* numeric(Lista& list, std::string_view nume) {
    decltype(&list.front()) found = nullptr;
    for (auto& p : list) {
        if (p.name == nume && p.dim1 == 0 && p.dim2 == 0 && p.type != kTipText) {
            found = &p;
            break;
        }
    }
    return found;
}

std::optional<std::int32_t> indexulPiesei(Host::Host& host, std::string_view nume) {
    const auto found = host.library().find(CutUtf16Units(nume, 255));
    if (!found) return std::nullopt;
    return *found;
}

Core::Error hostFail(Host::Code code, std::string_view where) { return ErrorFromAcapi(code, where); }

}  // namespace

std::int32_t PiesaCaroiaj(Host::Host& host, Host::LibraryPart& record) {
    record = Host::LibraryPart{};
    record.name = CutUtf16Units(kNumePiesaCaroiaj, 255);
    const auto found = host.library().find(record.name);
    if (!found) return found.error();
    record.index = *found;
    return Host::kOk;
}

std::int32_t AsiguraPiesaCaroiaj(Host::Host& host) {
    auto& library = host.library();
    Host::LibraryPart part;
    part.partType = 4;
    part.placeable = true;
    part.isTemplate = false;
    const auto parinte = library.builtInMainGuid(kPiesaParinteCaroiaj);
    if (!parinte) return parinte.error();
    part.parentUnId = "{" + parinte->text() + "}-{" + Host::Guid{}.text() + "}";
    part.name = CutUtf16Units(kNumePiesaCaroiaj, 255);

    if (const Host::Code code = library.embeddedLibraryAvailable(); code != Host::kOk) return code;
    part.location = "embedded";

    part.sections.push_back(sectiune(
        "CTXT",
        "Caroiaj de coordonate Stereo 70, scris de Quorvia. Desimea crucilor se ia din scara plansei (se reaseaza "
        "singura cand scara se schimba) sau din pasul ales; langa fiecare cruce, X=nord si Y=est."));
    part.sections.push_back(sectiune("1DSC", ""));
    part.sections.push_back(sectiune("2DSC", Core::Caroiaj::ScriptulObiectului()));
    part.sections.push_back(sectiune("VLSC", Core::Caroiaj::ScriptulValorilor()));
    // The host builds the definition section from the records, with the part's A and B in front.
    part.params = {parametru("A", kTipLungime, "", 100.0),
                   parametru("B", kTipLungime, "", 100.0),
                   parametru("estOrig", kTipReal, "Est colt SV (Stereo 70)", 0),
                   parametru("nordOrig", kTipReal, "Nord colt SV (Stereo 70)", 0),
                   parametru("pasCm", kTipReal, "Pas pe plansa (cm)", 10),
                   parametru("bratMm", kTipReal, "Brat cruce (mm)", 1.5),
                   parametru("pasM", kTipReal, "Pas intre cruci (m; 0 = automat)", 0),
                   parametru("coord", kTipReal, "Coordonate langa cruci", 1)};
    part.sections.push_back(sectiune("PARD", ""));

    // Overwriting stays on only for the creation itself, whatever its result.
    library.setOverwrite(true);
    const auto created = library.create(std::move(part));
    library.setOverwrite(false);
    return created ? Host::kOk : created.error();
}

namespace detail {

Core::Result<std::string> AcHostImpl::puneCaroiaj(const Caroiaj& cerere) {
    constexpr const char* kWhere = "AcHostImpl::puneCaroiaj";
    if (!(cerere.latime > 0) || !(cerere.inaltime > 0))
        return Core::fail(Core::ErrorCode::Invalid,
                          bilingual("the grid needs a rectangle with an area", "caroiajul cere un dreptunghi cu suprafata"),
                          kWhere);

    // Old grids that this call reserved in a shared project; given back after the step.
    std::vector<Host::Guid> rezervate;
    std::string guidText;
    const auto step = runUndoable(bilingual("Quorvia Stereo 70 grid", "Caroiaj Quorvia"), [&]() -> Core::Status {
        Host::LibraryPart record;
        if (PiesaCaroiaj(host_, record) != Host::kOk) {
            if (const Host::Code code = AsiguraPiesaCaroiaj(host_); code != Host::kOk)
                return Core::fail(hostFail(code, "puneCaroiaj/Create"));
            if (const Host::Code code = PiesaCaroiaj(host_, record); code != Host::kOk)
                return Core::fail(hostFail(code, "puneCaroiaj/SearchDupaCreate"));
        }
        const std::int32_t piesa = record.index;
        std::set<std::int32_t> piese{piesa};
        if (const auto veche = indexulPiesei(host_, kNumePiesaCaroiajVeche)) piese.insert(*veche);

        std::vector<Host::Guid> vechi;
        if (const auto obiecte = host_.elements().list(Host::ElementType::Object)) {
            for (const auto& g : *obiecte) {
                const auto e = host_.elements().get(g);
                if (!e) continue;
                const auto* obj = std::get_if<Host::ObjectData>(&e->body);
                if (obj && piese.contains(obj->libPart)) vechi.push_back(g);
            }
        }
        if (!vechi.empty()) {
            // In a shared project the old grids are reserved first, all or none: a grid that
            // another member holds must not vanish under their hands.
            auto& tw = host_.teamwork();
            if (tw.isShared()) {
                if (!tw.isServerReachable())
                    return Core::fail(Core::ErrorCode::TeamworkOffline, "Teamwork server unreachable",
                                      "puneCaroiaj/Rezerva");
                std::vector<Host::Guid> deLuat;
                for (const auto& g : vechi)
                    if (tw.ownerOf(g) != tw.currentUser()) deLuat.push_back(g);
                std::map<Host::Guid, std::int16_t> conflicte;
                const Host::Code code = tw.reserveElements(deLuat, &conflicte);
                if (code == Host::kOk)
                    for (const auto& g : deLuat)
                        if (!conflicte.contains(g)) rezervate.push_back(g);
                if (code != Host::kOk) return Core::fail(hostFail(code, "puneCaroiaj/Rezerva"));
                if (!conflicte.empty()) {
                    Core::Error e(Core::ErrorCode::TeamworkLocked,
                                  bilingual("the old grid is reserved by another user (Teamwork)",
                                            "caroiajul vechi e rezervat de alt utilizator (Teamwork)"),
                                  "puneCaroiaj/Rezerva");
                    if (const auto nume = tw.userName(conflicte.begin()->second)) e.subiect = *nume;
                    return Core::fail(std::move(e));
                }
            }
            if (const Host::Code code = host_.elements().remove(vechi); code != Host::kOk)
                return Core::fail(hostFail(code, "puneCaroiaj/StergeVechi"));
        }

        const auto strat = StratDupaNume(host_, NumeStratContext("caroiaj"), "puneCaroiaj/Strat");
        if (!strat) return Core::fail(strat.error());
        StraturiDeContext::marcheaza(*strat);

        const auto definitie = host_.library().get(piesa);
        if (!definitie) return Core::fail(hostFail(definitie.error(), "puneCaroiaj/GetParams"));
        std::vector<Host::LibParam> lista = definitie->params;
        int gasite = 0;
        const std::pair<const char*, double> valori[] = {{"estOrig", cerere.estOrig},
                                                        {"nordOrig", cerere.nordOrig},
                                                        {"pasM", cerere.pasM},
                                                        {"coord", cerere.coord ? 1.0 : 0.0}};
        for (const auto& [nume, valoare] : valori) {
            if (auto* p = numeric(lista, nume)) {
                p->number = valoare;
                ++gasite;
            }
        }
        if (gasite < 4)
            return Core::fail(Core::ErrorCode::NotFound,
                              bilingual("the grid object does not have the expected parameters",
                                        "obiectul de caroiaj nu are parametrii asteptati"),
                              kWhere);

        auto element = host_.elements().defaults(Host::ElementType::Object);
        if (!element) return Core::fail(hostFail(element.error(), "puneCaroiaj/GetDefaults"));
        auto* obj = std::get_if<Host::ObjectData>(&element->body);
        if (!obj) return Core::fail(hostFail(Host::kErrWrongType, "puneCaroiaj/GetDefaults"));
        obj->params = std::move(lista);
        element->layer = *strat;
        obj->libPart = piesa;
        obj->position = {cerere.x, cerere.y};
        obj->a = cerere.latime;
        obj->b = cerere.inaltime;
        const auto creat = host_.elements().create(*element);
        if (!creat) return Core::fail(hostFail(creat.error(), "puneCaroiaj/Create"));
        AcGuid g;
        g.bytes = creat->bytes;
        guidText = TextDinGuid(g);
        return {};
    });
    if (!rezervate.empty()) {
        // Deleted grids go with the send; grids kept by a failed step are given back unchanged.
        (void)TeamworkSend(host_);
        (void)host_.teamwork().releaseElements(rezervate);
    }
    if (!step) return std::unexpected(step.error());
    return guidText;
}

std::optional<double> AcHostImpl::existingGridStep() {
    Host::LibraryPart record;
    if (PiesaCaroiaj(host_, record) != Host::kOk) return std::nullopt;
    const auto obiecte = host_.elements().list(Host::ElementType::Object);
    if (!obiecte) return std::nullopt;
    for (const auto& g : *obiecte) {
        const auto e = host_.elements().get(g);
        if (!e) continue;
        const auto* obj = std::get_if<Host::ObjectData>(&e->body);
        if (!obj || obj->libPart != record.index) continue;
        if (const auto* p = numeric(obj->params, "pasM")) return p->number;
    }
    return std::nullopt;
}

}  // namespace detail
}  // namespace QV::AcBridge
