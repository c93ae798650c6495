#include "addon/app/Application.hpp"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "acbridge/common/GeoRef.hpp"
#include "acbridge/common/IAcHost.hpp"
#include "acbridge/common/WideText.hpp"
#include "addon/svc/ProjectService.hpp"
#include "addon/ui/JsBridgeRouter.hpp"
#include "core/Dosare.hpp"
#include "import/CoordTransformer.hpp"
#include "import/ProjSearchPath.hpp"
#include "store/Calc.hpp"
#include "store/Journal.hpp"
#include "store/WorkerPool.hpp"
#include "store/WorkingStore.hpp"

namespace QV::Addon {

namespace {

namespace fs = std::filesystem;

const AcBridge::HostServices& verificate(const AcBridge::HostServices& s) {
    auto cere = [](const void* p, const char* camp) {
        if (!p) throw std::invalid_argument(std::string("host services table lacks ") + camp);
    };
    cere(s.host, "host");
    cere(s.geoRef, "geoRef");
    cere(s.addOnObjects, "addOnObjects");
    return s;
}

std::optional<std::string> dinMediu(std::string_view nume) {
    const char* v = std::getenv(std::string(nume).c_str());
    if (!v) return std::nullopt;
    return std::string(v);
}

// The shipped PROJ data become PROJ's and GDAL's only search path. Without a proj.db there
// the libraries keep their own defaults: an empty search path would make every later
// reprojection fail.
void puneDateleProj(const AcBridge::IAcHost& host) {
    const std::wstring modul = host.addOnPath();
    if (modul.empty()) return;
    const fs::path dosar = Dosare::ResurseleModulului(fs::path(AcBridge::Utf8DinWide(modul))) / "proj-data";
    std::error_code ec;
    if (!fs::is_regular_file(dosar / "proj.db", ec)) return;
    Core::Geom::setProjDataDir(dosar);
    Core::Import::setGdalProjSearchPath(dosar);
}

// Each reprojection function owns its transformer: PROJ contexts are not shared between
// callers that may run at different times on different threads.
Core::Geom::ReprojectFn reproiectareCuTransformatorPropriu() {
    auto t = std::make_shared<Core::Geom::CoordTransformer>();
    return [t](Core::Geom::Geometry& g, std::string_view sursa, std::string_view tinta) {
        return t->transform(g, sursa, tinta);
    };
}

}  // namespace

struct Application::Membri {
    explicit Membri(const AcBridge::HostServices& s) : services(verificate(s)), pool(2) {
        puneDateleProj(*services.host);
        project = std::make_unique<Svc::ProjectService>(*services.addOnObjects, *services.geoRef);
        endpoints = CitesteEndpointurile(dinMediu);
        services.geoRef->setTransformer(reproiectareCuTransformatorPropriu());
        router = std::make_unique<Ui::JsBridgeRouter>();
    }

    const AcBridge::HostServices& services;
    Store::WorkingStore store;
    Store::Journal journal;
    Core::WorkerPool pool;
    Calc::ContextCalcul calc;
    std::unique_ptr<Svc::ProjectService> project;
    EndpointConfig endpoints;
    std::unique_ptr<Ui::JsBridgeRouter> router;
};

Application::Application(const AcBridge::HostServices& services) : m_(std::make_unique<Membri>(services)) {}

Application::~Application() = default;

Svc::ProjectService& Application::project() { return *m_->project; }

Ui::JsBridgeRouter& Application::router() { return *m_->router; }

const EndpointConfig& Application::endpoints() const { return m_->endpoints; }

}  // namespace QV::Addon
