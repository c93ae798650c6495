#pragma once
// The feedback palette's flows: opening it, checking and building the report, sending it on a
// thread of its own and showing the answer on the main thread.
//
// The controller owns the send thread: one send at a time, and the thread is joined when the
// palette is unregistered at shutdown, so no code of the add-on runs after it is unloaded. The
// busy flag clears whenever a send ends, also when the poster drops its completion (the add-on
// went meanwhile), so after the next loading in the same process "Trimite" sends again.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace QV::AcBridge {

class RaportDialog;

using SarcinaRaport = std::function<void()>;
// Runs a task later on the main thread, or drops it once the add-on's runtime is gone. Called on
// the send thread.
using PostareRaport = std::function<void(SarcinaRaport)>;

class RaportController {
public:
    // Makes the palette on first use, then sets its texts in the current language and shows it.
    static void Run();
    // The start-up's main-thread poster; an empty one makes sends run on the calling thread.
    static void SeteazaHook(PostareRaport posteaza);

    // The send callback: checks the text and the consent, reads the project information, builds
    // the report and sends it in the background.
    static void Trimite(RaportDialog& paleta, const std::string& text, bool acord);
    // The request of "sendUxFeedback": the trimmed text and the declared facts of the plan;
    // `infoProiect` is the "data" of "getProjectInfo", null when that call failed.
    static nlohmann::json CerereaRaportului(std::string_view text, const nlohmann::json& infoProiect);
    // The answer of "sendUxFeedback" in the status line of `paleta`, when it is still the live
    // palette; otherwise nothing.
    static void ArataRaspunsul(const std::shared_ptr<RaportDialog>& paleta, const nlohmann::json& raspuns);

    // Main thread, at shutdown: waits for a send in flight to end and frees the busy flag.
    static void AsteaptaTrimiterea();
    // Whether a send is in flight (its completion has not run nor been dropped yet).
    static bool Ocupat();
};

// One background job of the palette: with a poster, on the controller's thread, its result handed
// to `completare` through the poster (a request while another is in flight is dropped, neither
// part runs); without one, both at once on the calling thread. A job that throws answers an
// "E_INTERNAL" error envelope.
void RunAsync(std::function<nlohmann::json()> job, std::function<void(const nlohmann::json&)> completare);

// The privacy notice: the maker's site (the setting "siteProducator" of the settings file's "web"
// object) followed by "/confidentialitate-quorvia".
std::string AdresaConfidentialitate();

}  // namespace QV::AcBridge
