#pragma once
// What the two HTML palettes share: registration under the window's identity, the window object
// with its one browser item and the pane over it, the panel reactions, and the event script.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "acbridge/pane/IBrowserPane.hpp"
#include "acbridge/pane/detail/BrowserPaneImpl.hpp"
#include "addon/Ferestre.hpp"
#include "api/Windows.hpp"

namespace QV::Host {
class Host;
}

namespace QV::AcBridge::detail {

inline constexpr std::int32_t kBrowserItem = 1;

// Registers a palette with the host: reference id from the GUID, the window's control flags, its
// panel events and control messages. Answers the host's code (general error without a host).
Host::Code InregistreazaPaletaHtml(const Addon::IdentitateFereastra& fereastra, std::string_view titlu,
                                   Host::UiEventHandler onEvent, Host::PaletteHandler onMessage);

// The window object of one HTML palette: created with its browser item filling the client area,
// dropped again (destroyWindow) with this object.
class FereastraHtml {
public:
    // Null when there is no host or the host refuses to create the window.
    static std::unique_ptr<FereastraHtml> Creeaza(std::int32_t refId, std::string titlu, std::int32_t latime,
                                                  std::int32_t inaltime, Host::UiEventHandler onEvent);
    ~FereastraHtml();
    FereastraHtml(const FereastraHtml&) = delete;
    FereastraHtml& operator=(const FereastraHtml&) = delete;

    // Runs the mount hook (when set) on the pane, then publishes the page object.
    void MonteazaSiPublica(const PaneMountHook& hook);

    BrowserPaneImpl& Pane() { return pane_; }
    void IncarcaText(const std::string& html);
    bool Vizibila() const;
    void Arata(bool vizibila);
    void ActiveazaItemii(bool activi);
    void SeteazaMarimea(std::int32_t latime, std::int32_t inaltime);
    // The panel changed size by "dh,dv": the browser item follows it.
    void UrmeazaRedimensionarea(std::string_view schimbare);
    void MutaCadrul(std::int32_t x, std::int32_t y);
    std::optional<Host::Box> Cadru() const;
    Host::Monitor MonitorulLui(const Host::Box& zona) const;

private:
    FereastraHtml(Host::Host& host, std::int32_t refId);

    Host::Host* host_;
    std::int32_t refId_;
    BrowserPaneImpl pane_;
};

// `if(window.QV&&window.QV.emit){window.QV.emit(<name>,<payload>);}` with the name as a JSON
// string; the payload is the caller's JSON text, inserted as it is.
std::string ScriptEveniment(std::string_view nume, std::string_view payload);
// `window.location.hash = <route>;` with the route as a JSON string.
std::string ScriptNavigare(std::string_view ruta);

}  // namespace QV::AcBridge::detail
