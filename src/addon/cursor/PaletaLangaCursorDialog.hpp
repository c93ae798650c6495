#pragma once
// The base of the small palettes that appear next to the mouse cursor over the host's window while
// the user works in the model (the route tool's small palette, the guide's bubble). The base owns
// what does not depend on the content: a captionless palette that never takes activation, one
// canvas covering it, the scene and the mouse state, hover and click over the scene's zones, a
// tracking tooltip, up to five hot keys, resizing to the content, placement helpers, the answers to
// the host's palette messages and a JSON snapshot for diagnostics. A subclass supplies the scene,
// says whether it has something to show and receives clicks and hot-key actions; the controller
// that owns it decides when and where it shows.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "addon/cursor/SfatUrmarire.hpp"
#include "addon/scene/MasurareText.hpp"
#include "addon/scene/ScenaPal.hpp"
#include "addon/scene/TemaPaleta.hpp"
#include "addon/scene/TextPaleta.hpp"
#include "api/Guid.hpp"

namespace QV::Host {
class DrawingContext;
struct UiEvent;
struct UiReply;
}  // namespace QV::Host

namespace QV::AcBridge {

struct PunctEcran {
    std::int32_t x = 0, y = 0;
    friend bool operator==(const PunctEcran&, const PunctEcran&) = default;
};

class PaletaLangaCursorDialog {
public:
    // The canvas is the palette's only item.
    static constexpr std::int32_t kPanza = 1;
    static constexpr std::int32_t kLatimeInitiala = 80;
    // The host's special keys, registered in this order: Escape, Backspace, Delete, Enter, Return.
    static constexpr std::array<std::int32_t, 5> kTasteRapide{-5, -1, -11, -3, -4};

    // Makes the palette's window object for the registered window `guid` (the subclass registers it
    // and forwards the host's palette messages to ControlCallback). The palette starts hidden, with
    // an empty scene. `sfat` replaces the tooltip control (the in-memory one when null).
    PaletaLangaCursorDialog(const Host::Guid& guid, std::int32_t inaltime, bool tasteRapide,
                            std::unique_ptr<ISfatUrmarire> sfat = nullptr);
    virtual ~PaletaLangaCursorDialog();
    PaletaLangaCursorDialog(const PaletaLangaCursorDialog&) = delete;
    PaletaLangaCursorDialog& operator=(const PaletaLangaCursorDialog&) = delete;

    // Rebuilds the scene from the subclass, sizes the palette to it (a zero size keeps the old one)
    // and redraws the canvas.
    void Reconstruieste();
    // Forgets hover and press, hides the tooltip and the palette.
    void Goleste();
    // Moves the frame to the screen point and, when the subclass has something to show and the
    // palette is hidden, shows it without taking the activation from the window that has it.
    void ArataLa(PunctEcran pozitie);
    void AscundeSfatul();

    // (0, 0) when the system cannot tell.
    PunctEcran PozitiaCursorului() const;
    std::int32_t LatimeCadru() const;
    std::int32_t InaltimeCadru() const;
    // The area in which callers place the palette: the host frame under the cursor, else the
    // monitor under it.
    DreptunghiEcran LoculLangaCursor() const;
    // The host's frame window under the cursor, clipped to its monitor's work area; none when no
    // frame is under the cursor or nothing is left after clipping.
    std::optional<DreptunghiEcran> FereastraSubCursor() const;
    bool EsteFereastraSubCursor() const;
    // The whole rectangle of the monitor that holds the pixel at that point.
    DreptunghiEcran MonitorulDeLa(PunctEcran punct) const;

    // The host's palette messages: close and the start of a hiding period hide the palette; the
    // visibility query answers through `raspuns`.
    void ControlCallback(std::int32_t mesaj, bool* raspuns);

    // Diagnostics; subclasses add their own keys to the base's object.
    virtual nlohmann::json StareJson() const;

    bool EsteVizibila() const;
    std::int32_t RefId() const { return refId_; }
    // The picture of the last repaint, for whoever shows the palette (the host program, tests).
    const Host::DrawingContext* UltimaImagine() const { return imagine_.get(); }

protected:
    virtual ScenaPal ConstruiesteScena(const MouseGhid& mouse, const TemaPaleta& tema, const MasuraText& masura) = 0;
    virtual bool TrebuieAratata() = 0;
    virtual void ZonaApasata(const std::string& cheie) = 0;
    // Hot-key action 0 (Escape), 1 (Backspace, Delete) or 2 (Enter, Return); answers whether it
    // was handled.
    virtual bool TastaRapida(std::int32_t actiune);
    // Whether the zone is shown switched on (reported in the snapshot).
    virtual bool EsteApasata(std::string_view cheie) const;

    const MouseGhid& Mouse() const { return mouse_; }
    const ScenaPal& Scena() const { return scena_; }
    const TemaPaleta& Tema() const { return tema_; }
    const MasuraText& Masura() const { return masura_; }

private:
    struct Legatura;

    void laEveniment(const Host::UiEvent& e, Host::UiReply& raspuns);
    void laMiscare(float x, float y);
    void laApasare(float x, float y, std::int32_t buton);
    void laEliberare();
    void laIesire();
    bool laTasta(std::int32_t id);
    void laCerereSfat(const char* sursa);
    void deseneaza();
    void redeseneaza();
    void aratSfatul();
    void noteazaSfat(std::string text);

    Host::Guid guid_;
    std::int32_t refId_ = 0;
    std::shared_ptr<Legatura> legatura_;
    MouseGhid mouse_;
    ScenaPal scena_;
    TemaPaleta tema_;
    CacheLatimi cache_;
    MasuraText masura_;
    std::string ultimaApasare_;
    std::vector<std::string> sfaturi_;
    std::int32_t cereriSfat_ = 0;
    std::vector<std::string> urmeSfat_;
    std::unique_ptr<ISfatUrmarire> sfat_;
    bool tasteRapide_ = false;
    std::array<std::int32_t, 5> idTaste_{};
    std::unique_ptr<Host::DrawingContext> imagine_;
};

}  // namespace QV::AcBridge
