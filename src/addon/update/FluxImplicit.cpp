// What the process-wide update flow is built with.

#include <memory>
#include <optional>

#include "acbridge/web/CurlHttpClient.hpp"
#include "addon/update/ActualizareFlux.hpp"
#include "core/Dosare.hpp"
#include "core/Setari.hpp"

namespace QV::AcBridge::detail {

ActualizareFlux::Config ConfigImplicitaFlux() {
    ActualizareFlux::Config c;
    // The plain transport, without the GIS service's identity headers.
    c.client = std::make_shared<CurlHttpClient>();
    c.dosar = Dosare::Actualizare();
    c.verifica = [](const std::filesystem::path& p) {
        const std::string ca = Setari::FisierCaSuplimentar();
        return SemnatarulEsteBun(p, NumeleSemnatarului(),
                                 ca.empty() ? std::nullopt : std::optional<std::filesystem::path>(ca));
    };
    // No launch function: a verified installer waits in its folder for the user to run it.
    c.faraLansare = true;
    c.pauzaMs = 0;
    return c;
}

}  // namespace QV::AcBridge::detail
