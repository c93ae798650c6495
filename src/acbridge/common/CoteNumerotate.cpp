#include "acbridge/common/CoteNumerotate.hpp"

#include <algorithm>
#include <charconv>
#include <map>

#include "acbridge/common/AcHostCoordDims.hpp"
#include "api/Host.hpp"
#include "core/Limba.hpp"

namespace QV::AcBridge {

namespace {

const char* bilingual(const char* en, const char* ro) { return Limba::Curenta() == Limba::kEngleza ? en : ro; }

Host::Guid laHost(const AcGuid& g) {
    Host::Guid h;
    h.bytes = g.bytes;
    return h;
}

// The placed objects of the part, in creation order.
std::vector<Host::Element> obiectelePiesei(Host::Host& host, std::int32_t indexPiesa) {
    std::vector<Host::Element> out;
    const auto lista = host.elements().list(Host::ElementType::Object);
    if (!lista) return out;
    for (const auto& g : *lista) {
        auto e = host.elements().get(g);
        if (!e) continue;
        const auto* obj = std::get_if<Host::ObjectData>(&e->body);
        if (obj && obj->libPart == indexPiesa) out.push_back(std::move(*e));
    }
    return out;
}

std::optional<long long> numarDin(const std::string& text) {
    long long n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return n;
}

// The number after the highest one in use among the part's objects.
long long urmatorulNumar(const std::vector<Host::Element>& cote) {
    long long maxim = 0;
    for (const auto& e : cote)
        if (const auto n = numarDin(e.idText); n && *n > maxim) maxim = *n;
    return maxim + 1;
}

// Places one dimension per point from the object tool's defaults; the caller's step takes every
// placed one back when one fails.
Host::Code puneLa(Host::Host& host, const std::vector<IAcHost::PunctModel>& puncte, std::vector<std::string>& numere) {
    Host::LibraryPart record;
    if (const Host::Code code = PiesaCoteiDeCoordonate(host, record); code != Host::kOk) return code;
    auto implicit = host.elements().defaults(Host::ElementType::Object);
    if (!implicit) return implicit.error();
    auto* obj = std::get_if<Host::ObjectData>(&implicit->body);
    if (!obj) return Host::kErrWrongType;
    if (obj->libPart != record.index) {
        // The defaults were never set up for dimensions: place the part with its own values.
        const auto part = host.library().get(record.index);
        if (!part) return part.error();
        obj->libPart = record.index;
        obj->params = part->params;
    }
    long long numar = urmatorulNumar(obiectelePiesei(host, record.index));
    for (const auto& p : puncte) {
        obj->position = {p.x, p.y};
        implicit->idText = std::to_string(numar);
        if (const auto created = host.elements().create(*implicit); !created) return created.error();
        numere.push_back(implicit->idText);
        ++numar;
    }
    return Host::kOk;
}

}  // namespace

bool PuneCotaNumerotata(Host::Host& host, std::string* numar) {
    auto& view = host.view3D();
    if (view.currentWindow() != Host::WindowKind::FloorPlan) return false;
    const Host::Box box = view.lastZoom();
    const IAcHost::PunctModel centru{(box.xMin + box.xMax) / 2, (box.yMin + box.yMax) / 2};
    std::vector<std::string> numere;
    const Host::Code code =
        host.undo().run(bilingual("Quorvia coordinate dimension", "Cota de coordonate Quorvia"),
                        [&] { return puneLa(host, {centru}, numere); });
    if (code != Host::kOk || numere.size() != 1) return false;
    if (numar) *numar = numere.front();
    return true;
}

bool PuneCoteleNumerotate(Host::Host& host, const std::vector<IAcHost::PunctModel>& puncte,
                          std::vector<std::string>* numere) {
    if (puncte.empty()) return false;
    if (host.view3D().currentWindow() != Host::WindowKind::FloorPlan) return false;
    std::vector<std::string> puse;
    const Host::Code code = host.undo().run(bilingual("Quorvia coordinate dimensions", "Cote de coordonate Quorvia"),
                                            [&] { return puneLa(host, puncte, puse); });
    if (code != Host::kOk || puse.size() != puncte.size()) return false;
    if (numere) *numere = std::move(puse);
    return true;
}

std::int32_t ScrieCotaZero(Host::Host& host, std::int32_t indexPiesa, double z) {
    std::int32_t schimbate = 0;
    auto cote = obiectelePiesei(host, indexPiesa);
    if (cote.empty()) return 0;
    (void)host.undo().run(bilingual("Quorvia dimension altitude", "Altitudine cote Quorvia"), [&] {
        for (auto& e : cote) {
            auto& params = std::get<Host::ObjectData>(e.body).params;
            Host::LibParam *coordZ = nullptr, *origZ = nullptr;
            for (auto& p : params) {
                if (p.dim1 != 0 || p.dim2 != 0 || p.type == 12) continue;
                if (!coordZ && p.name == "CustomCoordZ") coordZ = &p;
                if (!origZ && p.name == "CustomOrigZ") origZ = &p;
            }
            if (!coordZ || !origZ) continue;
            coordZ->number = z;
            origZ->number = -z;
            if (host.elements().change(e) == Host::kOk) ++schimbate;
        }
        return Host::kOk;
    });
    return schimbate;
}

std::int32_t RenumeroteazaCoteleDublate(Host::Host& host, const std::vector<AcGuid>& elemente,
                                        std::int32_t indexPiesa, std::int32_t* renumerotate) {
    if (renumerotate) *renumerotate = 0;
    const auto cote = obiectelePiesei(host, indexPiesa);
    std::map<std::string, int> folosiri;
    for (const auto& e : cote) ++folosiri[e.idText];
    std::vector<Host::Element> dublate;
    for (const auto& g : elemente) {
        const Host::Guid h = laHost(g);
        const bool dejaLuat =
            std::any_of(dublate.begin(), dublate.end(), [&](const Host::Element& d) { return d.guid == h; });
        if (dejaLuat) continue;
        for (const auto& e : cote) {
            if (e.guid != h) continue;
            if (folosiri[e.idText] >= 2) dublate.push_back(e);
            break;
        }
    }
    if (dublate.empty()) return Host::kOk;
    long long numar = urmatorulNumar(cote);
    std::int32_t schimbate = 0;
    const Host::Code code =
        host.undo().run(bilingual("Quorvia dimension numbering", "Numerotare cote Quorvia"), [&]() -> Host::Code {
            for (auto& e : dublate) {
                e.idText = std::to_string(numar++);
                if (const Host::Code c = host.elements().change(e); c != Host::kOk) return c;
                ++schimbate;
            }
            return Host::kOk;
        });
    if (code == Host::kOk && renumerotate) *renumerotate = schimbate;
    return code;
}

}  // namespace QV::AcBridge
