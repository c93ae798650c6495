#pragma once
// IAcHost over the host's API. The only class besides the element store that calls the host.

#include "acbridge/common/IAcHost.hpp"

namespace QV::Host {
class Host;
}

namespace QV::AcBridge::detail {

class AcHostImpl final : public IAcHost {
public:
    explicit AcHostImpl(Host::Host& host);
    ~AcHostImpl() override = default;
    AcHostImpl(const AcHostImpl&) = delete;
    AcHostImpl& operator=(const AcHostImpl&) = delete;

    HostInfo hostInfo() const override;
    std::wstring addOnPath() const override;
    bool mdidRegistered() const override;
    bool isUntitled() const override;
    Core::Status runUndoable(std::string_view undoName, const UndoBody& body) override;
    void writeReport(std::uint16_t code, std::string_view text) override;
    Core::Status zoomToModelRect(const ModelRect& rect) override;
    double drawingScale() const override;
    Core::Status setDrawingScale(double scale) override;
    Core::Status renameStories(const std::vector<std::pair<std::int16_t, std::string>>& names) override;
    Core::Status selectElements(const std::vector<AcGuid>& guids) override;
    Core::Result<std::wstring> browseForOutputFolder() override;
    Core::Result<std::wstring> browseForInputFile(std::int32_t kind) override;
    Core::Result<std::vector<AcGuid>> currentSelection() override;
    Core::Status saveProjectAs(const std::wstring& path) override;
    Core::Status newProject() override;
    void startProgress(const std::string& title, std::int32_t maximum) override;
    void stepProgress(std::int32_t value) override;
    bool progressCancelled() const override;
    void endProgress() override;
    StareTeamwork teamworkState() const override;
    Core::Status reserveLockable(Lockable set) override;
    Core::Status releaseLockable(Lockable set) override;

    // The calling thread's undo depth: 1 while a runUndoable body runs on it, else 0.
    static int undoDepth();

private:
    Host::Host& host_;
    std::int32_t mainVersion_ = 0;
    std::int32_t buildNumber_ = 0;
    std::string hostText_;
    bool progressShown_ = false;
};

}  // namespace QV::AcBridge::detail
