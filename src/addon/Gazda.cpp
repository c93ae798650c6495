#include "addon/Gazda.hpp"

#include <atomic>

namespace QV::Addon {

namespace {
std::atomic<Host::Host*> gGazda{nullptr};
}

Host::Host* Gazda() { return gGazda.load(); }
void SeteazaGazda(Host::Host* gazda) { gGazda.store(gazda); }

}  // namespace QV::Addon
