// What the process-wide update flow is built with.

#include "addon/update/ActualizareFlux.hpp"
#include "core/Dosare.hpp"

namespace QV::AcBridge::detail {

ActualizareFlux::Config ConfigImplicitaFlux() {
    ActualizareFlux::Config c;
    c.dosar = Dosare::Actualizare();
    c.verifica = [](const std::filesystem::path& p) { return SemnatarulEsteBun(p, NumeleSemnatarului()); };
    // No launch function: a verified installer waits in its folder for the user to run it.
    c.faraLansare = true;
    c.pauzaMs = 0;
    return c;
}

}  // namespace QV::AcBridge::detail
