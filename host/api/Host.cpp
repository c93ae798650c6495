#include "api/Host.hpp"

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "api/detail/State.hpp"

namespace QV::Host {

Host::Host() : state_(std::make_unique<detail::State>()) {}
Host::~Host() = default;

HostInfo Host::info() const { return HostInfo{}; }
std::optional<std::filesystem::path> Host::addOnPath() const { return state_->addOnPath; }
void Host::setAddOnPath(std::optional<std::filesystem::path> path) { state_->addOnPath = std::move(path); }

Answer<IconResource> Host::iconResource(std::int32_t id) const {
    constexpr std::uintmax_t kMaxIconBytes = 1u << 20;
    if (!state_->addOnPath || id <= 0) return std::unexpected(kErrBadIndex);
    const std::filesystem::path folder = state_->addOnPath->parent_path() / "resources" / "icons";
    static constexpr std::pair<const char*, const char*> kKinds[] = {{".svg", "image/svg+xml"}, {".png", "image/png"}};
    for (const auto& [extension, mediaType] : kKinds) {
        const std::filesystem::path file = folder / (std::to_string(id) + extension);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        const auto size = std::filesystem::file_size(file, ec);
        if (ec || size > kMaxIconBytes) return std::unexpected(kErrFileIo);
        std::ifstream in(file, std::ios::binary);
        IconResource icon{mediaType, std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {})};
        if (in.bad() || icon.bytes.size() != size) return std::unexpected(kErrFileIo);
        return icon;
    }
    return std::unexpected(kErrBadIndex);
}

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
