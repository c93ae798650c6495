#pragma once
// The feedback palette ("Ce nu merge?"): a few sentences from the user about what does not work,
// three grey lines on what is sent with them and what is not, a consent box, the privacy notice,
// a status line, "Închide" and "Trimite". It holds no sending logic: "Trimite" and the privacy
// button run the callbacks given when the single instance is made (RaportController). Main thread
// only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "api/Codes.hpp"

namespace QV::Host {
struct UiEvent;
struct UiReply;
}  // namespace QV::Host

namespace QV::AcBridge {

class RaportDialog {
public:
    using Trimitere = std::function<void(RaportDialog&, const std::string& text, bool acord)>;
    using Confidentialitate = std::function<void(RaportDialog&)>;

    // The controls, top to bottom.
    enum Item : std::int32_t {
        kIntrebare = 1, kText, kTrimisRand1, kTrimisRand2, kNetrimis, kAcord, kConfidentialitate, kStare, kInchide,
        kTrimite
    };

    static constexpr std::int32_t kLatime = 520;
    static constexpr std::int32_t kInaltime = 330;

    // Made with the callbacks when none exists; a later request keeps the first callbacks. Null
    // when there is no host or it refuses the window.
    static std::shared_ptr<RaportDialog> Instanta(Trimitere trimite, Confidentialitate confidentialitate);
    // The palette when it exists; never makes it.
    static std::shared_ptr<RaportDialog> InstantaExistenta();
    // Registration at start-up and its end at shutdown. Desfiinteaza first waits for a send in
    // flight (RaportController), so nothing of it runs once the add-on is unloaded.
    static Host::Code Inregistreaza();
    static void Desfiinteaza();
    // Close and hide-begin hide it, is-visible answers, open (the host's Window menu) runs
    // RaportController::Run.
    static Host::Code ApelPaleta(std::int32_t message, Host::UiReply& raspuns);
    static std::int32_t RefId();

    // The title and the fixed texts in the interface language; the typed text, the consent box
    // and the status line stay.
    void PuneTextele();
    void Arata();
    void Ascunde();
    bool Vizibila() const;
    void ArataStarea(std::string_view text);
    void ActiveazaTrimite(bool activ);
    // Empties the text field and unticks the consent box.
    void Goleste();

    void ButtonClicked(std::int32_t item);

    RaportDialog(const RaportDialog&) = delete;
    RaportDialog& operator=(const RaportDialog&) = delete;
    ~RaportDialog() = default;

private:
    RaportDialog(Trimitere trimite, Confidentialitate confidentialitate);
    static Host::Code LaEveniment(const Host::UiEvent& e, Host::UiReply& raspuns);
    void PuneText(std::int32_t item, std::string text);

    Trimitere trimite_;
    Confidentialitate confidentialitate_;
};

}  // namespace QV::AcBridge
