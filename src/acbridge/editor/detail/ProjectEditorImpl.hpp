#pragma once

#include <optional>

#include "acbridge/editor/IProjectEditor.hpp"
#include "api/Guid.hpp"
#include "api/Navigator.hpp"
#include "api/Overrides.hpp"

namespace QV::Host {
class Host;
}

namespace QV::AcBridge {
class IAcHost;
}

namespace QV::AcBridge::detail {

// Keeps nothing between calls. Undo steps go through the bridge's host wrapper, so that a batch
// run from inside another step joins it; everything else talks to the host directly.
class ProjectEditorImpl final : public IProjectEditor {
public:
    ProjectEditorImpl(IAcHost& acHost, Host::Host& host) : acHost_(acHost), host_(host) {}

    Core::Result<EditResult> editLayers(const std::vector<LayerEditOp>& ops) override;
    Core::Result<EditResult> editLayerCombinations(const std::vector<CombEditOp>& ops) override;
    Core::Result<EditResult> editOverrides(const std::vector<OverrideEditOp>& ops) override;
    Core::Result<EditResult> editLayoutBook(const std::vector<LayoutEditOp>& ops) override;

private:
    Core::Status ApplyLayerOp(const LayerEditOp& op, std::optional<std::int32_t> index);
    Core::Status ApplyLayerModify(const LayerEditOp& op, std::int32_t index);
    Core::Status MoveLayerToFolder(std::int32_t index, const std::string& folder);
    Core::Status ApplyCombOp(const CombEditOp& op, std::optional<std::int32_t> index);
    Core::Status ApplyCombCreate(const std::string& name, const std::vector<CombLayerStatus>& layers);
    Core::Status ApplyCombModify(std::int32_t index, const std::vector<CombLayerStatus>& layers);

    Core::Status ApplyOverrideOp(const OverrideEditOp& op);
    Core::Result<Host::OverrideRule> FindRuleByName(const std::string& name);
    Core::Result<Host::Guid> FindCombinationByName(const std::string& name);
    Core::Result<Host::Guid> EnsureRuleGroup(const std::string& name);
    Core::Result<std::vector<Host::Guid>> RuleGuidsByName(const std::vector<std::string>& names);

    std::int32_t ApplyLayoutOp(const LayoutEditOp& op, bool haveCurrent, std::int32_t keptDatabase,
                               std::string& ownMessage);
    std::int32_t FindLayoutItem(const std::string& text, Host::NavigatorItem& item);
    std::optional<std::int32_t> FindMasterByName(const std::string& name);

    IAcHost& acHost_;
    Host::Host& host_;
};

}  // namespace QV::AcBridge::detail
