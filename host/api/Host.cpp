#include "api/Host.hpp"

#include "api/detail/State.hpp"

namespace QV::Host {

Host::Host() : state_(std::make_unique<detail::State>()) {}
Host::~Host() = default;

HostInfo Host::info() const { return HostInfo{}; }
std::optional<std::filesystem::path> Host::addOnPath() const { return state_->addOnPath; }
void Host::setAddOnPath(std::optional<std::filesystem::path> path) { state_->addOnPath = std::move(path); }

Elements& Host::elements() { return state_->elementsService; }
Attributes& Host::attributes() { return state_->attributesService; }
Properties& Host::properties() { return state_->propertiesService; }
Classifications& Host::classifications() { return state_->classificationsService; }
Project& Host::project() { return state_->projectService; }
AddOnObjects& Host::addOnObjects() { return state_->addOnObjectsService; }
Selection& Host::selection() { return state_->selectionService; }
Library& Host::library() { return state_->libraryService; }
Undo& Host::undo() { return state_->undoService; }
Notifications& Host::notifications() { return state_->notificationsService; }
Teamwork& Host::teamwork() { return state_->teamworkService; }
EventLoop& Host::loop() { return state_->loopService; }
Ui& Host::ui() { return state_->uiService; }
TestControl& Host::test() { return state_->testService; }
View3D& Host::view3D() { return state_->view3DService; }
Navigator& Host::navigator() { return state_->navigatorService; }
Overrides& Host::overrides() { return state_->overridesService; }
Windows& Host::windows() { return state_->windowsService; }
ViewState& Host::viewState() { return state_->viewStateService; }
Model3D& Host::model3D() { return state_->model3DService; }

}  // namespace QV::Host
