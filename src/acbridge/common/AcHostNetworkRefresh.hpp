#pragma once
// Keeps placed network objects up to date after the user edits them: the host re-runs a part's
// parameter script only when asked, so every changed network object is queued and refreshed
// from the main loop, at most 20 times in any 5 seconds each (a refresh raises events of its own,
// and without the limit such a chain would never end). Main thread only; no lock is taken.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "acbridge/common/AcGuid.hpp"
#include "acbridge/common/ObserverHub.hpp"

namespace QV::Host {
class Host;
}

namespace QV::AcBridge {

class ReteleController {
public:
    using Task = std::function<void()>;
    using Hook = std::function<void(Task)>;
    enum class Actiune : std::uint8_t { Pune, Uita, Ignora };

    static constexpr std::size_t kMaxPeTrecere = 256;
    static constexpr std::size_t kMaxReimprospatari = 20;
    static constexpr std::int64_t kFereastraMs = 5000;

    ReteleController() = delete;

    // The host the controller reads and refreshes elements in; nullptr detaches it.
    static void SeteazaGazda(Host::Host* host);
    // How work reaches the main event loop; replaces any earlier hook.
    static void SetCallback(Hook hook);
    // Drops the queue, the history, the hook, the host and a pending selection pass (unload).
    static void Descarca();

    static void ObiectSchimbat(const AcGuid& guid, ElementEventCause cauza);
    static void SelectiaSaSchimbat();
    static void Goleste();
    static void ReimprospateazaPiesa();
    static bool EstePiesaRetea(const AcGuid& guid);

    // Answers true when the queue has just become non-empty.
    static bool Adauga(const std::string& guidText, Actiune actiune);
    // The queued texts to refresh at `acumMs`; empties the queue.
    static std::vector<std::string> Extrage(std::int64_t acumMs);
};

}  // namespace QV::AcBridge
