#pragma once
// The one road to the host for everything that is not an element of the model: undo steps, the
// report window, zoom, the drawing scale, stories, the selection, pickers, saving and new
// projects, and the progress bar. Only detail::AcHostImpl talks to the host itself.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "acbridge/common/AcGuid.hpp"
#include "core/Error.hpp"

namespace QV::AcBridge {

// A rectangle of the model plan in metres.
struct ModelRect {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    friend bool operator==(const ModelRect&, const ModelRect&) = default;
};

class IAcHost {
public:
    struct HostInfo {
        std::int32_t mainVersion = 0;
        std::int32_t buildNumber = 0;
        std::string hostText;
    };

    using UndoBody = std::function<Core::Status()>;

    // Whether the open project is a Teamwork project and whether its server can be reached.
    struct StareTeamwork {
        bool partajat = false;
        bool conectat = false;   // always false when partajat is false
        friend bool operator==(const StareTeamwork&, const StareTeamwork&) = default;
    };

    // The project-wide settings that must be reserved before they change in a shared project.
    enum class Lockable : std::uint8_t { LayerSettingsDialog = 0, ZoneCategories = 1, GeoLocation = 2, GraphicOverrides = 3 };

    virtual ~IAcHost() = default;

    virtual HostInfo hostInfo() const = 0;
    // Empty when the host cannot say where the add-on file is.
    virtual std::wstring addOnPath() const = 0;
    virtual bool mdidRegistered() const = 0;
    virtual bool isUntitled() const = 0;
    // One host undo step around `body`; a call made from inside a running body joins the outer
    // step. The body's own error reaches the caller unchanged.
    virtual Core::Status runUndoable(std::string_view undoName, const UndoBody& body) = 0;
    virtual void writeReport(std::uint16_t code, std::string_view text) = 0;
    virtual Core::Status zoomToModelRect(const ModelRect& rect) = 0;
    virtual double drawingScale() const = 0;
    virtual Core::Status setDrawingScale(double scale) = 0;
    virtual Core::Status renameStories(const std::vector<std::pair<std::int16_t, std::string>>& names) = 0;
    virtual Core::Status selectElements(const std::vector<AcGuid>& guids) = 0;
    virtual Core::Result<std::wstring> browseForOutputFolder() = 0;
    virtual Core::Result<std::wstring> browseForInputFile(std::int32_t kind) = 0;
    virtual Core::Result<std::vector<AcGuid>> currentSelection() = 0;
    virtual Core::Status saveProjectAs(const std::wstring& path) = 0;
    virtual Core::Status newProject() = 0;
    virtual void startProgress(const std::string& title, std::int32_t maximum) = 0;
    virtual void stepProgress(std::int32_t value) = 0;
    virtual bool progressCancelled() const = 0;
    virtual void endProgress() = 0;
    // Every call asks the host afresh; none of them opens an undo step.
    virtual StareTeamwork teamworkState() const = 0;
    // A solo project needs no reservation and succeeds at once.
    virtual Core::Status reserveLockable(Lockable set) = 0;
    // Sends this user's changes first (when the server is reachable), then gives the set back.
    virtual Core::Status releaseLockable(Lockable set) = 0;

protected:
    IAcHost() = default;
    IAcHost(const IAcHost&) = default;
    IAcHost& operator=(const IAcHost&) = default;
};

}  // namespace QV::AcBridge
