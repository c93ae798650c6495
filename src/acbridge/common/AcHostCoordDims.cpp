#include "acbridge/common/AcHostCoordDims.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "acbridge/common/AcHostImpl.hpp"
#include "acbridge/common/CoteNumerotate.hpp"
#include "acbridge/common/HostErrors.hpp"
#include "acbridge/common/TextCut.hpp"
#include "api/Host.hpp"
#include "core/Limba.hpp"

namespace QV::AcBridge {

namespace {

constexpr std::int16_t kTipText = 12;

const char* bilingual(const char* en, const char* ro) { return Limba::Curenta() == Limba::kEngleza ? en : ro; }

bool esteTablou(const Host::LibParam& p) { return p.dim1 != 0 || p.dim2 != 0; }

constexpr const char* kNumerice[] = {"iReferencePoint", "bCustomOrig",  "CustomOrigX",  "CustomOrigY",
                                     "CustomOrigZ",     "CustomCoordX", "CustomCoordY", "CustomCoordZ"};

bool esteNumeric(std::string_view nume) {
    for (const char* n : kNumerice)
        if (nume == n) return true;
    return false;
}

void adauga(std::vector<IAcHost::ValoareParametru>& spre, const std::vector<Host::LibParam>& lista) {
    for (const auto& p : lista)
        if (esteNumeric(p.name)) spre.push_back({p.name, p.number});
}

}  // namespace

std::int32_t PiesaCoteiDeCoordonate(Host::Host& host, Host::LibraryPart& record) {
    record = Host::LibraryPart{};
    record.name = CutUtf16Units(kNumePiesaCotei, 255);
    const auto found = host.library().find(record.name);
    if (!found) return found.error();
    record.index = *found;
    return Host::kOk;
}

Core::Status applyCoordDimDefaults(Host::Host& host, double est, double nord, double z,
                                   IAcHost::VerificareCote* verificare) {
    Host::LibraryPart record;
    if (const Host::Code code = PiesaCoteiDeCoordonate(host, record); code != Host::kOk)
        return Core::fail(ErrorFromAcapi(code, "applyCoordDimDefaults/Search"));
    const auto part = host.library().get(record.index);
    if (!part) return Core::fail(ErrorFromAcapi(part.error(), "applyCoordDimDefaults/GetParams"));
    if (part->params.empty())
        return Core::fail(Core::ErrorCode::NotFound,
                          bilingual("the object has no list of parameters", "obiectul nu are lista de parametri"),
                          "applyCoordDimDefaults/GetParams");
    std::vector<Host::LibParam> lista = part->params;

    const double valori[] = {2, 1, -est, -nord, -z, est, nord, z};
    int gasite = 0;
    for (std::size_t i = 0; i < std::size(kNumerice); ++i) {
        for (auto& p : lista) {
            if (p.name != kNumerice[i] || esteTablou(p) || p.type == kTipText) continue;
            p.number = valori[i];
            ++gasite;
            break;
        }
    }
    if (gasite < static_cast<int>(std::size(kNumerice))) {
        const std::string k = std::to_string(gasite), n = std::to_string(std::size(kNumerice));
        return Core::fail(Core::ErrorCode::NotFound,
                          Limba::Curenta() == Limba::kEngleza
                              ? "the object does not have all the expected parameters (" + k + " of " + n + ")"
                              : "obiectul nu are toti parametrii asteptati (" + k + " din " + n + ")",
                          "applyCoordDimDefaults/Potrivire");
    }

    // The first coordinate of the model (east) is Y and the second (north) X, as Stereo 70 has them.
    const std::pair<const char*, const char*> prefixe[] = {{"strPrefix1", "Y (Est) "},   {"strPrefix2", "X (Nord) "},
                                                           {"strPrefix3", "Z "},         {"strPrefix13D", "Y (Est) "},
                                                           {"strPrefix23D", "X (Nord) "}, {"strPrefix33D", "Z "}};
    for (const auto& [nume, text] : prefixe) {
        for (auto& p : lista) {
            if (p.name != nume || esteTablou(p) || p.type != kTipText) continue;
            p.text = CutUtf16Units(text, 255);
            break;
        }
    }
    if (verificare) adauga(verificare->scrise, lista);

    auto implicit = host.elements().defaults(Host::ElementType::Object);
    if (!implicit) return Core::fail(ErrorFromAcapi(implicit.error(), "applyCoordDimDefaults/Defaults"));
    auto* obj = std::get_if<Host::ObjectData>(&implicit->body);
    if (!obj) return Core::fail(ErrorFromAcapi(Host::kErrWrongType, "applyCoordDimDefaults/Defaults"));
    obj->libPart = record.index;
    obj->params = std::move(lista);
    if (const Host::Code code = host.elements().setDefaults(*implicit); code != Host::kOk)
        return Core::fail(ErrorFromAcapi(code, "applyCoordDimDefaults/Defaults"));

    if (verificare) {
        if (const auto citit = host.elements().defaults(Host::ElementType::Object))
            if (const auto* o = std::get_if<Host::ObjectData>(&citit->body)) adauga(verificare->citite, o->params);
    }
    return {};
}

namespace detail {

Core::Status AcHostImpl::applyCoordDimDefaults(double est, double nord, double z, VerificareCote* verificare) {
    return AcBridge::applyCoordDimDefaults(host_, est, nord, z, verificare);
}

Core::Status AcHostImpl::prepareCoordDimFromLiveAnchor() {
    constexpr const char* kWhere = "AcHostImpl::prepareCoordDimFromLiveAnchor";
    const auto geo = host_.project().geoLocation();
    if (!geo) return Core::fail(ErrorFromAcapi(geo.error(), kWhere));
    // An anchor never set stays at the origin; a dimension placed from it would show nonsense.
    if (std::fabs(geo->eastings) <= 1 && std::fabs(geo->northings) <= 1)
        return Core::fail(Core::ErrorCode::NotFound, bilingual("the plan has no anchor yet", "planul nu are inca ancora"),
                          kWhere);
    return AcBridge::applyCoordDimDefaults(host_, geo->eastings, geo->northings, geo->altitude, nullptr);
}

Core::Result<std::string> AcHostImpl::placeNumberedCota() {
    if (auto ready = prepareCoordDimFromLiveAnchor(); !ready) return std::unexpected(ready.error());
    std::string numar;
    if (PuneCotaNumerotata(host_, &numar)) return numar;
    return Core::fail(Core::ErrorCode::State,
                      bilingual("the dimension could not be placed (no plan window, or a locked layer)",
                                "nu s-a putut pune cota (plan fara fereastra sau strat blocat)"),
                      "AcHostImpl::placeNumberedCota");
}

Core::Result<std::vector<std::string>> AcHostImpl::placeNumberedCotasAt(const std::vector<PunctModel>& puncte) {
    if (auto ready = prepareCoordDimFromLiveAnchor(); !ready) return std::unexpected(ready.error());
    std::vector<std::string> numere;
    if (PuneCoteleNumerotate(host_, std::vector<PunctModel>(puncte.begin(), puncte.end()), &numere)) return numere;
    return Core::fail(Core::ErrorCode::State,
                      bilingual("the dimensions could not be placed (no plan window, or a locked layer); none were placed",
                                "nu s-au putut pune cotele (plan fara fereastra sau strat blocat); nu am pus niciuna"),
                      "AcHostImpl::placeNumberedCotasAt");
}

Core::Result<std::int32_t> AcHostImpl::renumberDuplicateCotas(const std::vector<std::string>& guidTexts) {
    std::vector<AcGuid> obiecte;
    for (const auto& text : guidTexts) {
        const auto g = GuidDinText(text);
        if (!g) continue;
        Host::Guid h;
        h.bytes = g->bytes;
        const auto e = host_.elements().get(h);
        if (e && e->type == Host::ElementType::Object) obiecte.push_back(*g);
    }
    if (obiecte.empty()) return 0;
    Host::LibraryPart record;
    if (PiesaCoteiDeCoordonate(host_, record) != Host::kOk) return 0;
    std::vector<AcGuid> cote;
    for (const auto& g : obiecte) {
        Host::Guid h;
        h.bytes = g.bytes;
        const auto e = host_.elements().get(h);
        if (!e) continue;
        const auto* obj = std::get_if<Host::ObjectData>(&e->body);
        if (obj && obj->libPart == record.index) cote.push_back(g);
    }
    if (cote.empty()) return 0;
    std::int32_t renumerotate = 0;
    if (const std::int32_t code = RenumeroteazaCoteleDublate(host_, cote, record.index, &renumerotate);
        code != Host::kOk)
        return Core::fail(ErrorFromAcapi(code, "AcHostImpl::renumberDuplicateCotas/Undo"));
    return renumerotate;
}

Core::Status AcHostImpl::setCoordDimZ(double z) {
    Host::LibraryPart record;
    if (PiesaCoteiDeCoordonate(host_, record) == Host::kOk) (void)ScrieCotaZero(host_, record.index, z);
    return {};
}

}  // namespace detail
}  // namespace QV::AcBridge
