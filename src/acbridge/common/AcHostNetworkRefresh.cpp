#include "acbridge/common/AcHostNetworkRefresh.hpp"

#include <algorithm>
#include <deque>
#include <map>
#include <variant>

#include "acbridge/network/PiesaRetea.hpp"
#include "api/Host.hpp"
#include "core/Log.hpp"

namespace QV::AcBridge {

namespace {

struct Stare {
    std::vector<std::string> coada;
    std::map<std::string, std::deque<std::int64_t>, std::less<>> istoric;
    ReteleController::Hook hook;
    bool trecerePostata = false;
    Host::Host* gazda = nullptr;
};

Stare& stare() {
    static Stare s;
    return s;
}

Host::Guid laGazda(const AcGuid& g) {
    Host::Guid h;
    h.bytes = g.bytes;
    return h;
}

ReteleController::Actiune actiuneDin(ElementEventCause cauza) {
    switch (cauza) {
        case ElementEventCause::Created:
        case ElementEventCause::Changed:
        case ElementEventCause::Copied:
        case ElementEventCause::UndoneOrRedone: return ReteleController::Actiune::Pune;
        case ElementEventCause::Deleted: return ReteleController::Actiune::Uita;
        default: return ReteleController::Actiune::Ignora;
    }
}

}  // namespace

void ReteleController::SeteazaGazda(Host::Host* host) { stare().gazda = host; }

void ReteleController::SetCallback(Hook hook) { stare().hook = std::move(hook); }

void ReteleController::Descarca() { stare() = Stare{}; }

void ReteleController::ObiectSchimbat(const AcGuid& guid, ElementEventCause cauza) {
    try {
        if (static_cast<std::uint8_t>(cauza) > 6) return;
        auto& s = stare();
        if (!s.hook) return;
        if (Adauga(TextDinGuid(guid), actiuneDin(cauza))) s.hook([] { ReimprospateazaPiesa(); });
    } catch (...) {
        // A notification handler must never throw into the host.
    }
}

bool ReteleController::Adauga(const std::string& guidText, Actiune actiune) {
    auto& s = stare();
    switch (actiune) {
        case Actiune::Uita: {
            std::erase(s.coada, guidText);
            s.istoric.erase(guidText);
            return false;
        }
        case Actiune::Ignora: return false;
        case Actiune::Pune: break;
    }
    if (std::find(s.coada.begin(), s.coada.end(), guidText) != s.coada.end()) return false;
    s.coada.push_back(guidText);
    return s.coada.size() == 1;
}

std::vector<std::string> ReteleController::Extrage(std::int64_t acumMs) {
    auto& s = stare();
    std::vector<std::string> deFacut;
    const std::size_t n = std::min(s.coada.size(), kMaxPeTrecere);
    for (std::size_t i = 0; i < n; ++i) {
        auto& timpi = s.istoric[s.coada[i]];
        while (!timpi.empty() && timpi.front() <= acumMs - kFereastraMs) timpi.pop_front();
        if (timpi.size() >= kMaxReimprospatari) continue;
        timpi.push_back(acumMs);
        deFacut.push_back(s.coada[i]);
    }
    s.coada.clear();
    return deFacut;
}

void ReteleController::ReimprospateazaPiesa() {
    auto& s = stare();
    // The host's steady clock, so that tests can move time without waiting.
    const std::int64_t acumMs = s.gazda ? s.gazda->test().clock().steadyNanos() / 1'000'000 : 0;
    const auto deFacut = Extrage(acumMs);
    if (!s.gazda) return;
    for (const auto& text : deFacut) {
        const auto guid = GuidDinText(text);
        if (!guid) continue;
        if (!EstePiesaRetea(*guid)) continue;
        const Host::Code cod = s.gazda->elements().refresh(laGazda(*guid));
        if (cod != Host::kOk)
            Log::error("acbridge.retele", "RefreshElement a esuat pe piesa " + text + ": " + std::to_string(cod));
    }
}

bool ReteleController::EstePiesaRetea(const AcGuid& guid) {
    Host::Host* gazda = stare().gazda;
    if (!gazda) return false;
    const auto element = gazda->elements().get(laGazda(guid));
    if (!element || element->type != Host::ElementType::Object) return false;
    const auto* obiect = std::get_if<Host::ObjectData>(&element->body);
    if (!obiect) return false;
    const auto piesa = gazda->library().get(obiect->libPart);
    return piesa && EsteNumePiesaRetea(piesa->name);
}

void ReteleController::SelectiaSaSchimbat() {
    auto& s = stare();
    if (s.trecerePostata || !s.hook) return;
    s.trecerePostata = true;
    try {
        s.hook([] {
            auto& st = stare();
            st.trecerePostata = false;
            if (!st.gazda) return;
            const auto selectate = st.gazda->selection().get();
            if (!selectate) return;
            for (const auto& g : *selectate) {
                AcGuid guid;
                guid.bytes = g.bytes;
                if (EstePiesaRetea(guid)) (void)st.gazda->notifications().attachObserver(g);
            }
        });
    } catch (...) {
        s.trecerePostata = false;
    }
}

void ReteleController::Goleste() {
    auto& s = stare();
    s.coada.clear();
    s.istoric.clear();
}

}  // namespace QV::AcBridge
