#pragma once
// The update window itself: a modal dialog of 520 × 100 with two lines and two buttons, refreshed
// on the host's idle notifications. Built on the stack for each showing, never registered under
// an identifier of its own.

#include <cstdint>
#include <functional>
#include <optional>

#include "addon/update/ActualizareFereastra.hpp"

namespace QV::Host {
struct UiEvent;
struct UiReply;
}  // namespace QV::Host

namespace QV::AcBridge {

// Which controls a new view changes: a line's text when it differs, a button's caption when its
// text differs, and its visibility when a caption comes or goes. Everything on the first view.
struct SchimbariVedere {
    bool titlu = false;
    bool detaliu = false;
    bool principal = false;
    bool principalVizibil = false;
    bool secundar = false;
    bool secundarVizibil = false;
    bool nimic() const { return !(titlu || detaliu || principal || principalVizibil || secundar || secundarVizibil); }
};
SchimbariVedere Schimbari(const std::optional<ActualizareVedere>& vechi, const ActualizareVedere& noua);

class ActualizareDialog {
public:
    enum class Buton : std::int32_t { Principal = 0, Secundar = 1 };
    // Answers true to close the window.
    using FunctieButon = std::function<bool(Buton)>;
    using FunctieVedere = std::function<ActualizareVedere()>;

    static constexpr std::int32_t kTitlu = 1, kDetaliu = 2, kPrincipal = 3, kSecundar = 4;

    ActualizareDialog(ActualizareVedere initiala, FunctieButon laButon, FunctieVedere vedere);
    ~ActualizareDialog();
    ActualizareDialog(const ActualizareDialog&) = delete;
    ActualizareDialog& operator=(const ActualizareDialog&) = delete;

    // Runs the window modally; true when it closed through the primary button.
    bool Invoke();

private:
    std::int32_t laEveniment(const Host::UiEvent& e, Host::UiReply& r);
    void apasa(Buton b);
    void aplica(const ActualizareVedere& v);

    ActualizareVedere initiala_;
    FunctieButon laButon_;
    FunctieVedere vedere_;
    std::optional<ActualizareVedere> aplicata_;
    std::int32_t ref_ = 0;
    std::int32_t tastaEscape_ = 0;
    bool inInactiv_ = false;
    bool inchis_ = false;
};

}  // namespace QV::AcBridge
