#include "addon/PaletaToolbar.hpp"

#include "addon/Ferestre.hpp"
#include "addon/Gazda.hpp"
#include "api/Host.hpp"

namespace QV::AcBridge {

namespace {

constexpr std::int32_t kMeniuToolbar = 32500;
constexpr std::uint32_t kBifat = 2;

void arata(bool vizibil) {
    if (Host::Host* g = Addon::Gazda())
        (void)g->windows().show(Addon::RefIdFereastra(Addon::Fereastra::QVToolbarPalette.guid), vizibil);
}

bool vizibila() {
    Host::Host* g = Addon::Gazda();
    if (!g) return false;
    auto w = g->windows().window(Addon::RefIdFereastra(Addon::Fereastra::QVToolbarPalette.guid));
    return w && w->visible;
}

}  // namespace

Host::Code QVToolbarPalette::Register() { return Addon::InregistreazaFereastra(Addon::Fereastra::QVToolbarPalette); }

void QVToolbarPalette::Unregister() { Addon::DesfiinteazaFereastra(Addon::Fereastra::QVToolbarPalette); }

void QVToolbarPalette::Toggle() {
    const bool arataAcum = !vizibila();
    arata(arataAcum);
    if (Host::Host* g = Addon::Gazda()) (void)g->windows().setMenuItemFlags(kMeniuToolbar, 1, arataAcum ? kBifat : 0);
}

void QVToolbarPalette::Show() {
    arata(true);
    if (Host::Host* g = Addon::Gazda()) (void)g->windows().setMenuItemFlags(kMeniuToolbar, 1, kBifat);
}

void QVToolbarPalette::RelabelMenus() {}

}  // namespace QV::AcBridge
