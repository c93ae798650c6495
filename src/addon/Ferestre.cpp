#include "addon/Ferestre.hpp"

#include <string>

#include "addon/Gazda.hpp"
#include "api/Host.hpp"

namespace QV::Addon {

Host::Guid GuidFereastra(std::string_view text) {
    if (auto g = Host::Guid::parse(text); g && *g != Host::Guid{}) return *g;
    std::string braced = "{" + std::string(text) + "}";
    auto g = Host::Guid::parse(braced);
    return g ? *g : Host::Guid{};
}

std::int32_t RefIdFereastra(std::string_view guidText) { return Host::refIdOf(GuidFereastra(guidText)); }

Host::Code InregistreazaFereastra(const IdentitateFereastra& fereastra) {
    Host::Host* gazda = Gazda();
    if (!gazda) return Host::kErrGeneral;
    Host::UiWindow w;
    w.guid = GuidFereastra(fereastra.guid);
    w.refId = Host::refIdOf(w.guid);
    // No title: the window has nothing to show yet, so the host's Window menu does not offer it.
    w.type = Host::WindowType::Palette;
    w.flags = fereastra.flags;
    const std::int32_t ref = w.refId;
    auto onEvent = [](const Host::UiEvent&, Host::UiReply&) { return Host::kOk; };
    auto onMessage = [ref](std::int32_t message, Host::UiReply& reply) {
        Host::Host* g = Gazda();
        if (!g) return Host::kOk;
        auto stare = g->windows().window(ref);
        if (!stare) return Host::kOk;
        if (message == Host::PaletteMessage::Close) (void)g->windows().show(ref, false);
        if (message == Host::PaletteMessage::IsVisible) reply.flag = stare->visible;
        return Host::kOk;
    };
    return gazda->windows().registerWindow(std::move(w), onEvent, onMessage);
}

void DesfiinteazaFereastra(const IdentitateFereastra& fereastra) {
    if (Host::Host* gazda = Gazda()) (void)gazda->windows().unregisterWindow(RefIdFereastra(fereastra.guid));
}

}  // namespace QV::Addon
