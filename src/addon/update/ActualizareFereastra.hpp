#pragma once
// The update window: a small modal window that names the versions and offers either the
// in-place download (with progress, through the flow) or the download page in the browser, and
// the controller that decides from the account status answers whether to show it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "addon/update/Versiune.hpp"

namespace QV::AcBridge {

enum class StareFlux : std::int32_t;

// The input of one showing.
struct Fereastra {
    int decizie = 0;                 // 1 newer version available, 2 running version refused
    std::string versiuneaTa;
    std::string versiuneNoua;
    std::string pagina;              // the page for the browser
    std::optional<Core::GisApi::DirectDownload> descarcare;
};

// What the window shows; a button without a caption is hidden.
struct ActualizareVedere {
    std::string titlu;
    std::string detaliu;
    std::optional<std::string> principal;
    std::optional<std::string> secundar;
    friend bool operator==(const ActualizareVedere&, const ActualizareVedere&) = default;
};

// `dosarInstalator`: where a verified installer was left for the user (the flow never starts it);
// empty when the installer itself was started.
ActualizareVedere TexteActualizare(StareFlux stare, int decizie, const std::string& versiuneaTa,
                                   const std::string& versiuneNoua, bool areDescarcare, std::uint64_t primiti,
                                   std::uint64_t total, std::int32_t felEsec,
                                   const std::filesystem::path& dosarInstalator = {});

using Sarcina = std::function<void()>;
using TrimitereSarcina = std::function<void(Sarcina)>;

// The function that posts a task to the main thread (set at start-up, kept until the process ends).
void PuneTrimitereaActualizarii(TrimitereSarcina trimite);

class ActualizareController {
public:
    // Any thread: hands an account status answer over; shows the window when its "update" object
    // says so and no window is open or queued.
    static void LaStatusulContului(const nlohmann::json& raspuns);
    // The start-up's main-thread poster (the same as PuneTrimitereaActualizarii).
    static void SeteazaHook(TrimitereSarcina trimite);
    // The add-on's unload: a download still running stops, the optional notice may show again
    // after the next loading; the poster is kept.
    static void Desfiinteaza();
};

// Shows the window modally; main thread.
void Arata(const Fereastra& fereastra);

namespace detail {
// The process-wide flags: a window is open or queued; the optional notice was shown.
bool FereastraDeschisa();
bool NotitaAratata();
void UitaNotita();   // tests: as after loading the add-on again
}  // namespace detail

}  // namespace QV::AcBridge
