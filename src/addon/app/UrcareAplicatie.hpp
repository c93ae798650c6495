#pragma once
// The application's upload service: built only when the host services hold an upload source,
// over the project, the validation status, the plan's elements in the working store and the plans
// and platform clients of the current sign-in. Its listener marks the toolbar while a question
// waits for the user and tells the palettes of every new state.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Error.hpp"

namespace QV::AcBridge {
struct HostServices;
}
namespace QV::Core::Nimbara {
struct ElementUrcare;
}
namespace QV::Store {
class WorkingStore;
}

namespace QV::Addon::Svc {
class ProjectService;
class UrcareService;
class ValidationService;
}  // namespace QV::Addon::Svc
namespace QV::Addon::Ui {
class JsBridgeRouter;
}

namespace QV::Addon {

// The plan's elements from the open working store, each with the texts the map gives it; code 9
// "depozitul nu e deschis" (operation "urcare") while no store is open.
Core::Result<std::map<std::string, Core::Nimbara::ElementUrcare>> CitesteElementelePlanului(
    Store::WorkingStore& store, const std::map<std::string, std::vector<std::string>>& texte);

// Null without an upload source. The references outlive the service; its web clients go through
// the router's transport (none while the router has none).
std::unique_ptr<Svc::UrcareService> FaUrcarea(const AcBridge::HostServices& services, Svc::ProjectService& proiect,
                                              Svc::ValidationService& validare, Store::WorkingStore& store,
                                              Ui::JsBridgeRouter& router);

}  // namespace QV::Addon
