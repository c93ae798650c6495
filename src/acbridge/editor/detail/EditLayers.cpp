// Layer and layer-combination batches: every target is resolved before anything changes, then
// all ops run in one undo step that the first failure takes back.
#include <algorithm>
#include <cctype>
#include <map>
#include <variant>

#include "acbridge/common/HostErrors.hpp"
#include "acbridge/common/IAcHost.hpp"
#include "acbridge/editor/detail/EditBatch.hpp"
#include "acbridge/editor/detail/ProjectEditorImpl.hpp"
#include "api/Host.hpp"

namespace QV::AcBridge::detail {

namespace {

constexpr const char* kDefaultLayerMessage =
    "index 1 (default 'ArchiCAD Layer') cannot be modified/renamed/moved/deleted (APIERR_REFUSEDPAR)";

std::string layerOpName(std::int32_t kind) {
    static constexpr const char* kNames[] = {"create", "rename", "modify", "moveToFolder", "delete"};
    return kind >= 0 && kind < 5 ? kNames[kind] : "unknown";
}

std::string combOpName(std::int32_t kind) {
    static constexpr const char* kNames[] = {"create", "rename", "modify", "delete"};
    return kind >= 0 && kind < 4 ? kNames[kind] : "unknown";
}

bool layerOpNeedsTarget(std::int32_t kind) { return kind >= LayerEditOp::Rename && kind <= LayerEditOp::Delete; }
bool combOpNeedsTarget(std::int32_t kind) { return kind != CombEditOp::Create; }

template <class Op>
std::string targetDescription(const Op& op) {
    if (op.index) return "index " + std::to_string(*op.index);
    return "name '" + op.name + "'";
}

template <class Op>
Host::Answer<Host::Attribute> readTarget(Host::Host& host, Host::AttributeType type, const Op& op) {
    if (op.index) return host.attributes().get(type, *op.index);
    return host.attributes().byName(type, op.name);
}

std::uint16_t statusFlags(const CombLayerStatus& s) {
    std::uint16_t flags = 0;
    if (s.hidden) flags |= Host::kLayerHidden;
    if (s.locked) flags |= Host::kLayerLocked;
    if (s.wireframe) flags |= Host::kLayerWireframe;
    return flags;
}

void setFlag(std::uint16_t& flags, std::uint16_t bit, bool on) {
    if (on)
        flags |= bit;
    else
        flags &= static_cast<std::uint16_t>(~bit);
}

Core::Status hostStatus(Host::Code code, const char* context) {
    if (code != Host::kOk) return Core::fail(ErrorFromAcapi(code, context));
    return {};
}

// Resolution, one undo step, stop at the first failure: the protocol both batches share.
template <class Op, class Resolve, class Apply>
Core::Result<EditResult> runResolvedBatch(IAcHost& acHost, std::string_view undoName, const std::vector<Op>& ops,
                                          std::string (*opName)(std::int32_t), Resolve&& resolve, Apply&& apply) {
    const OpNameAt nameAt = [&](std::size_t i) { return opName(ops[i].kind); };
    std::vector<std::optional<std::int32_t>> targets(ops.size());
    for (std::size_t i = 0; i < ops.size(); ++i) {
        std::string message;
        targets[i] = resolve(ops[i], message);
        if (!message.empty()) return FailedBatch(i, message, nameAt);
    }
    std::optional<std::size_t> failedAt;
    std::string failure;
    auto step = acHost.runUndoable(undoName, [&]() -> Core::Status {
        for (std::size_t i = 0; i < ops.size(); ++i) {
            auto applied = apply(ops[i], targets[i]);
            if (!applied) {
                failedAt = i;
                failure = applied.error().message;
                return applied;
            }
        }
        return {};
    });
    if (failedAt) return FailedBatch(*failedAt, failure, nameAt);
    if (!step) return std::unexpected(step.error());
    return AppliedBatch(ops.size(), nameAt);
}

}  // namespace

Core::Result<EditResult> ProjectEditorImpl::editLayers(const std::vector<LayerEditOp>& ops) {
    auto resolve = [&](const LayerEditOp& op, std::string& message) -> std::optional<std::int32_t> {
        if (!layerOpNeedsTarget(op.kind)) return std::nullopt;
        auto layer = readTarget(host_, Host::AttributeType::Layer, op);
        if (!layer) {
            message = "layer target not resolvable (" + targetDescription(op) + ")";
            return std::nullopt;
        }
        if (layer->index == 1) {
            message = kDefaultLayerMessage;
            return std::nullopt;
        }
        return layer->index;
    };
    return runResolvedBatch(acHost_, "qv.undo.editLayers", ops, &layerOpName, resolve,
                            [&](const LayerEditOp& op, std::optional<std::int32_t> index) {
                                return ApplyLayerOp(op, index);
                            });
}

Core::Result<EditResult> ProjectEditorImpl::editLayerCombinations(const std::vector<CombEditOp>& ops) {
    auto resolve = [&](const CombEditOp& op, std::string& message) -> std::optional<std::int32_t> {
        if (!combOpNeedsTarget(op.kind)) return std::nullopt;
        auto combination = readTarget(host_, Host::AttributeType::LayerCombination, op);
        if (!combination) {
            message = "layer combination target not resolvable (" + targetDescription(op) + ")";
            return std::nullopt;
        }
        return combination->index;
    };
    return runResolvedBatch(acHost_, "qv.undo.editLayerCombinations", ops, &combOpName, resolve,
                            [&](const CombEditOp& op, std::optional<std::int32_t> index) {
                                return ApplyCombOp(op, index);
                            });
}

Core::Status ProjectEditorImpl::ApplyLayerOp(const LayerEditOp& op, std::optional<std::int32_t> index) {
    auto& attributes = host_.attributes();
    switch (op.kind) {
        case LayerEditOp::Create: {
            Host::Attribute layer;
            layer.type = Host::AttributeType::Layer;
            layer.name = op.name;
            if (op.hidden.value_or(false)) layer.flags |= Host::kLayerHidden;
            if (op.locked.value_or(false)) layer.flags |= Host::kLayerLocked;
            if (op.wireframe.value_or(false)) layer.flags |= Host::kLayerWireframe;
            Host::LayerData data;
            if (op.intersectionClass) data.intersectionGroup = *op.intersectionClass;
            layer.body = data;
            const Host::Code code = attributes.create(layer);
            if (code == Host::kErrNameUsed) {
                // The name is taken: the op updates the layer that holds it.
                if (auto modified = ApplyLayerModify(op, layer.index); !modified) return modified;
            } else if (code != Host::kOk) {
                return Core::fail(ErrorFromAcapi(code, "editLayers.create"));
            }
            if (op.folder.empty()) return {};
            return MoveLayerToFolder(layer.index, op.folder);
        }
        case LayerEditOp::Rename: {
            auto layer = attributes.get(Host::AttributeType::Layer, *index);
            if (!layer) return Core::fail(ErrorFromAcapi(layer.error(), "editLayers.rename.get"));
            layer->name = op.newName;
            return hostStatus(attributes.modify(*layer), "editLayers.rename");
        }
        case LayerEditOp::Modify:
            return ApplyLayerModify(op, *index);
        case LayerEditOp::MoveToFolder:
            return MoveLayerToFolder(*index, op.folder);
        case LayerEditOp::Delete:
            if (!op.confirm)
                return Core::fail(Core::ErrorCode::Invalid,
                                  "delete needs confirm:true — deleting a layer deletes ALL elements on it across "
                                  "every database (irreversible cascade)",
                                  "editLayers.delete");
            return hostStatus(attributes.remove(Host::AttributeType::Layer, *index), "editLayers.delete");
        default:
            return Core::fail(Core::ErrorCode::State, "unhandled layer op kind", "ProjectEditorImpl::ApplyLayerOp");
    }
}

Core::Status ProjectEditorImpl::ApplyLayerModify(const LayerEditOp& op, std::int32_t index) {
    auto layer = host_.attributes().get(Host::AttributeType::Layer, index);
    if (!layer) return Core::fail(ErrorFromAcapi(layer.error(), "editLayers.modify.get"));
    if (op.hidden) setFlag(layer->flags, Host::kLayerHidden, *op.hidden);
    if (op.locked) setFlag(layer->flags, Host::kLayerLocked, *op.locked);
    if (op.wireframe) setFlag(layer->flags, Host::kLayerWireframe, *op.wireframe);
    if (op.intersectionClass) {
        if (auto* data = std::get_if<Host::LayerData>(&layer->body))
            data->intersectionGroup = *op.intersectionClass;
        else
            layer->body = Host::LayerData{*op.intersectionClass};
    }
    return hostStatus(host_.attributes().modify(*layer), "editLayers.modify");
}

Core::Status ProjectEditorImpl::MoveLayerToFolder(std::int32_t index, const std::string& folder) {
    auto layer = host_.attributes().get(Host::AttributeType::Layer, index);
    if (!layer) return Core::fail(ErrorFromAcapi(layer.error(), "editLayers.getGuid"));
    std::vector<std::string> path;
    for (std::size_t start = 0; start <= folder.size();) {
        std::size_t end = folder.find('/', start);
        if (end == std::string::npos) end = folder.size();
        if (end > start) path.push_back(folder.substr(start, end - start));
        start = end + 1;
    }
    if (!path.empty()) {
        std::string first = path.front();
        std::transform(first.begin(), first.end(), first.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (first == "layers") path.erase(path.begin());
    }
    if (path.empty()) return {};  // the root: the layer stays where it is
    if (auto made = hostStatus(host_.attributes().createFolder(Host::AttributeType::Layer, path),
                               "editLayers.createFolder");
        !made)
        return made;
    return hostStatus(host_.attributes().moveToFolder(Host::AttributeType::Layer, {layer->guid}, path),
                      "editLayers.move");
}

Core::Status ProjectEditorImpl::ApplyCombOp(const CombEditOp& op, std::optional<std::int32_t> index) {
    auto& attributes = host_.attributes();
    switch (op.kind) {
        case CombEditOp::Create:
            return ApplyCombCreate(op.name, op.layers);
        case CombEditOp::Rename: {
            // The header and the status table are stored together, so the table stays as read.
            auto combination = attributes.get(Host::AttributeType::LayerCombination, *index);
            if (!combination)
                return Core::fail(ErrorFromAcapi(combination.error(), "editLayerCombinations.rename.getDefExt"));
            combination->name = op.newName;
            return hostStatus(attributes.modify(*combination), "editLayerCombinations.rename.modifyExt");
        }
        case CombEditOp::Modify:
            return ApplyCombModify(*index, op.layers);
        case CombEditOp::Delete:
            return hostStatus(attributes.remove(Host::AttributeType::LayerCombination, *index),
                              "editLayerCombinations.delete");
        default:
            return Core::fail(Core::ErrorCode::State, "unhandled layer-combination op kind",
                              "ProjectEditorImpl::ApplyCombOp");
    }
}

Core::Status ProjectEditorImpl::ApplyCombCreate(const std::string& name, const std::vector<CombLayerStatus>& layers) {
    std::map<std::int32_t, const CombLayerStatus*> listed;
    for (const auto& s : layers) listed[s.layerIndex] = &s;   // a later entry wins
    auto projectLayers = host_.attributes().list(Host::AttributeType::Layer);
    if (!projectLayers)
        return Core::fail(ErrorFromAcapi(projectLayers.error(), "editLayerCombinations.create.enumerateLayers"));
    Host::LayerCombinationData table;
    for (const auto& layer : *projectLayers) {
        auto it = listed.find(layer.index);
        table.status[layer.index] = it == listed.end()
                                        ? Host::LayerStatus{0, 1}
                                        : Host::LayerStatus{statusFlags(*it->second), it->second->intersectionClass};
    }
    Host::Attribute combination;
    combination.type = Host::AttributeType::LayerCombination;
    combination.name = name;
    combination.body = std::move(table);
    return hostStatus(host_.attributes().create(combination), "editLayerCombinations.create.createExt");
}

Core::Status ProjectEditorImpl::ApplyCombModify(std::int32_t index, const std::vector<CombLayerStatus>& layers) {
    auto combination = host_.attributes().get(Host::AttributeType::LayerCombination, index);
    if (!combination)
        return Core::fail(ErrorFromAcapi(combination.error(), "editLayerCombinations.modify.getDefExt"));
    auto* table = std::get_if<Host::LayerCombinationData>(&combination->body);
    if (!table || table->status.empty())
        return Core::fail(Core::ErrorCode::NotFound, "layer combination has no status table", "ApplyCombModify");
    for (const auto& s : layers) {
        auto it = table->status.find(s.layerIndex);
        if (it == table->status.end())
            return Core::fail(Core::ErrorCode::NotFound,
                              "layerIndex " + std::to_string(s.layerIndex) + " not present in combination",
                              "ApplyCombModify");
        it->second = Host::LayerStatus{statusFlags(s), s.intersectionClass};
    }
    return hostStatus(host_.attributes().modify(*combination), "editLayerCombinations.modify.modifyExt");
}

}  // namespace QV::AcBridge::detail
