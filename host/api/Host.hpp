#pragma once
// The stand-in for the host application: one project model in memory, saved to and opened from a
// project file, with the services the add-on calls. Each service is a view on the one model;
// everything runs on the thread that made the Host (its main thread) unless a service says so.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/AddOnObjects.hpp"
#include "api/Attributes.hpp"
#include "api/Elements.hpp"
#include "api/EventLoop.hpp"
#include "api/Library.hpp"
#include "api/Notifications.hpp"
#include "api/Project.hpp"
#include "api/Properties.hpp"
#include "api/Selection.hpp"
#include "api/Teamwork.hpp"
#include "api/TestControl.hpp"
#include "api/Ui.hpp"
#include "api/Undo.hpp"
#include "api/Navigator.hpp"
#include "api/Overrides.hpp"
#include "api/Windows.hpp"
#include "api/View3D.hpp"
#include "api/ViewState.hpp"
#include "api/Model3D.hpp"

namespace QV::Host {

struct HostInfo {
    std::int32_t mainVersion = 30;
    std::int32_t buildNumber = 3000;
    std::string text = "Quorvia stand-in host";
};

// An icon resource of the add-on: its bytes and their media type ("image/svg+xml", "image/png").
struct IconResource {
    std::string mediaType;
    std::vector<std::uint8_t> bytes;
};

class Host {
public:
    Host();
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    HostInfo info() const;
    // Where the loaded add-on's file is; nothing until the program that loads it says.
    std::optional<std::filesystem::path> addOnPath() const;
    void setAddOnPath(std::optional<std::filesystem::path> path);
    // The add-on's icon resource `id`, looked up in its resource folder beside its library:
    // "resources/icons/<id>.svg", else "<id>.png". kErrBadIndex when it has none (or no add-on is
    // loaded), kErrFileIo when the file cannot be read or is larger than 1 MiB.
    Answer<IconResource> iconResource(std::int32_t id) const;

    Elements& elements();
    Attributes& attributes();
    Properties& properties();
    Classifications& classifications();
    Project& project();
    AddOnObjects& addOnObjects();
    Selection& selection();
    Library& library();
    Undo& undo();
    Notifications& notifications();
    Teamwork& teamwork();
    EventLoop& loop();
    Ui& ui();
    TestControl& test();
    View3D& view3D();
    Navigator& navigator();
    Overrides& overrides();
    Windows& windows();
    ViewState& viewState();
    Model3D& model3D();

private:
    std::unique_ptr<detail::State> state_;
};

}  // namespace QV::Host
