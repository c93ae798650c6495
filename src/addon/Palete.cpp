#include "addon/Palete.hpp"

#include <mutex>

#include "acbridge/common/FirulPrincipal.hpp"
#include "acbridge/common/MainThreadExecutor.hpp"
#include "addon/Ferestre.hpp"
#include "addon/Gazda.hpp"
#include "api/Host.hpp"

namespace QV::AcBridge {

namespace {

// The state of one palette class. The executor is read and used under the lock, and cleared
// under it, so an emitter on a worker thread never posts to an executor that is being destroyed.
struct StarePaleta {
    std::mutex mutex;
    PaneMountHook mountHook;
    Core::Threads::IMainThreadExecutor* executor = nullptr;
};

StarePaleta& Principala() {
    static StarePaleta s;
    return s;
}

StarePaleta& Suprafata() {
    static StarePaleta s;
    return s;
}

void arata(const Addon::IdentitateFereastra& f, bool vizibil) {
    if (Host::Host* g = Addon::Gazda()) (void)g->windows().show(Addon::RefIdFereastra(f.guid), vizibil);
}

// The page is not there yet: the event ends here, on the main thread.
void RunEmitScript(const std::string&, const std::string&) {}

}  // namespace

Host::Code QVPalette::Register() { return Addon::InregistreazaFereastra(Addon::Fereastra::QVPalette); }

void QVPalette::Unregister() {
    Addon::DesfiinteazaFereastra(Addon::Fereastra::QVPalette);
    std::lock_guard lock(Principala().mutex);
    Principala().executor = nullptr;
}

void QVPalette::SetMountHook(PaneMountHook hook) {
    std::lock_guard lock(Principala().mutex);
    Principala().mountHook = std::move(hook);
}

bool QVPalette::HasMountHook() {
    std::lock_guard lock(Principala().mutex);
    return static_cast<bool>(Principala().mountHook);
}

void QVPalette::SetExecutor(Core::Threads::IMainThreadExecutor* executor) {
    std::lock_guard lock(Principala().mutex);
    Principala().executor = executor;
}

void QVPalette::OpenAt(std::string_view) { arata(Addon::Fereastra::QVPalette, true); }

void QVPalette::EmitEvent(const char* name, const std::string& payload) {
    std::string nume = name ? name : "";
    std::string date = payload;
    std::lock_guard lock(Principala().mutex);
    if (Principala().executor) {
        Principala().executor->post([nume = std::move(nume), date = std::move(date)] { RunEmitScript(nume, date); });
        return;
    }
    // No executor: before start-up finished or after tear-down began. Only the main thread may
    // touch the page; an event from anywhere else is dropped.
    if (PeFirulPrincipal()) RunEmitScript(nume, date);
}

void QVPalette::EmitBareEvent(const char* name) { EmitEvent(name, "{}"); }

Host::Code QVSurfacePalette::Register() { return Addon::InregistreazaFereastra(Addon::Fereastra::QVSurfacePalette); }

void QVSurfacePalette::Unregister() {
    Addon::DesfiinteazaFereastra(Addon::Fereastra::QVSurfacePalette);
    std::lock_guard lock(Suprafata().mutex);
    Suprafata().executor = nullptr;
}

void QVSurfacePalette::SetMountHook(PaneMountHook hook) {
    std::lock_guard lock(Suprafata().mutex);
    Suprafata().mountHook = std::move(hook);
}

bool QVSurfacePalette::HasMountHook() {
    std::lock_guard lock(Suprafata().mutex);
    return static_cast<bool>(Suprafata().mountHook);
}

void QVSurfacePalette::SetExecutor(Core::Threads::IMainThreadExecutor* executor) {
    std::lock_guard lock(Suprafata().mutex);
    Suprafata().executor = executor;
}

void QVSurfacePalette::OpenAt(std::string_view) { arata(Addon::Fereastra::QVSurfacePalette, true); }

void QVSurfacePalette::Close() { arata(Addon::Fereastra::QVSurfacePalette, false); }

}  // namespace QV::AcBridge
