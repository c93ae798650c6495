// Elements chosen by type, layer, story or GUID, with their property values.
#include <algorithm>
#include <map>
#include <utility>

#include "acbridge/common/AcGuid.hpp"
#include "acbridge/common/HostErrors.hpp"
#include "acbridge/inventory/ElementTypeTable.hpp"
#include "acbridge/inventory/detail/InventoryCommon.hpp"
#include "acbridge/inventory/detail/InventoryMaps.hpp"
#include "acbridge/inventory/detail/ProjectInventoryImpl.hpp"
#include "acbridge/inventory/detail/PropertyValueText.hpp"
#include "api/Host.hpp"

namespace QV::AcBridge::detail {

namespace {

constexpr const char* kWhere = "ProjectInventoryImpl::readElements";

struct Kept {
    Host::Guid guid;
    std::int32_t layer = 0;
    std::int32_t story = 0;
    std::string typeName;
};

struct Requested {
    std::string text;
    Host::Guid guid;
};

std::string classificationText(Host::Host& host, const Host::Guid& element, const std::string& label,
                               std::vector<ItemError>& errors) {
    auto pairs = host.classifications().ofElement(element);
    if (!pairs) {
        errors.push_back({label, "ACAPI_Element_GetClassificationItems failed"});
        return {};
    }
    std::string out;
    for (const auto& [system, itemGuid] : *pairs) {
        auto item = host.classifications().item(itemGuid);
        if (!item) {
            errors.push_back({label, "classification item unreadable"});
            continue;
        }
        const std::string& text = item->name.empty() ? item->id : item->name;
        if (text.empty()) continue;
        if (!out.empty()) out += "; ";
        out += text;
    }
    return out;
}

}  // namespace

Core::Result<ElementsResult> ProjectInventoryImpl::readElements(const ElementQuery& query) {
    // 1-2. The type set; {0} asks the host for every type.
    std::optional<std::int32_t> single;
    if (!query.type.empty()) {
        auto id = elementTypeFromName(query.type);
        if (!id) return std::unexpected(id.error());
        single = *id;
    }
    std::vector<std::int32_t> listed;
    for (const auto& name : query.types) {
        auto id = elementTypeFromName(name);
        if (!id) return std::unexpected(id.error());
        if (std::find(listed.begin(), listed.end(), *id) == listed.end()) listed.push_back(*id);
    }
    std::vector<std::int32_t> typeSet;
    if (!single)
        typeSet = listed.empty() ? std::vector<std::int32_t>{0} : listed;
    else if (listed.empty() || std::find(listed.begin(), listed.end(), *single) != listed.end())
        typeSet = {*single};
    const bool everyType = typeSet.size() == 1 && typeSet.front() == 0;

    // 3. Candidates.
    std::vector<Host::Guid> candidates;
    if (query.guids.empty()) {
        for (auto id : typeSet) {
            auto guids = host_.elements().list(static_cast<Host::ElementType>(id));
            if (!guids) return std::unexpected(ErrorFromAcapi(guids.error(), kWhere));
            candidates.insert(candidates.end(), guids->begin(), guids->end());
        }
    } else {
        for (const auto& text : query.guids) {
            auto guid = GuidDinText(text);
            if (!guid) return Core::fail(Core::ErrorCode::BadArgument, "not an element guid: \"" + text + "\"", kWhere);
            candidates.push_back(HostGuid(*guid));
        }
    }
    const bool typeCheck = !query.guids.empty() && !everyType;

    // 4. Filters, before paging.
    ElementsResult result;
    result.offset = query.offset;
    result.limit = query.limit;
    std::vector<Kept> kept;
    for (const auto& guid : candidates) {
        auto header = host_.elements().get(guid);
        if (!header) {
            result.errors.push_back({"element " + GuidText(guid), "ACAPI_Element_GetHeader failed"});
            continue;
        }
        const auto typeId = static_cast<std::int32_t>(header->type);
        if (query.layerIndex && *query.layerIndex != header->layer) continue;
        if (!query.layers.empty() &&
            std::find(query.layers.begin(), query.layers.end(), header->layer) == query.layers.end())
            continue;
        if (!query.stories.empty() &&
            std::find(query.stories.begin(), query.stories.end(), header->story) == query.stories.end())
            continue;
        if (typeCheck && std::find(typeSet.begin(), typeSet.end(), typeId) == typeSet.end()) continue;
        std::string typeName = query.type;
        if (typeName.empty()) {
            auto name = TypeNameFromId(typeId);
            if (!name) {
                result.errors.push_back({"element " + GuidText(guid), "unmapped element type " + std::to_string(typeId)});
                continue;
            }
            typeName = std::move(*name);
        }
        kept.push_back({guid, header->layer, header->story, std::move(typeName)});
    }
    result.total = static_cast<std::int32_t>(kept.size());

    // 5. The page.
    const std::int64_t start = std::max<std::int32_t>(query.offset, 0);
    std::int64_t end = result.total;
    if (query.limit > 0 && start + query.limit < result.total) end = start + query.limit;
    if (start >= end) return result;

    // 6. What every element of the page needs.
    std::map<Host::Guid, std::string> groupNames;
    if (query.withProperties) {
        if (auto groups = host_.properties().groups())
            for (const auto& g : *groups) groupNames[g.guid] = g.name;
        else
            result.errors.push_back({"propertyGroups", "ACAPI_Property_GetPropertyGroups failed"});
    }
    const auto layerNames = BuildLayerNameMap(host_, result.errors);
    std::vector<std::string> unresolved;
    std::vector<Requested> resolved;
    for (const auto& text : query.propertyGuids) {
        auto guid = GuidDinText(text);
        if (!guid)
            return Core::fail(Core::ErrorCode::BadArgument, "not a property definition guid: \"" + text + "\"", kWhere);
        if (host_.properties().definition(HostGuid(*guid)))
            resolved.push_back({text, HostGuid(*guid)});
        else
            unresolved.push_back(text);
    }
    std::vector<Host::Guid> resolvedGuids;
    for (const auto& r : resolved) resolvedGuids.push_back(r.guid);

    // 7. The page's elements.
    for (std::int64_t i = start; i < end; ++i) {
        const Kept& k = kept[static_cast<std::size_t>(i)];
        const std::string label = "element " + GuidText(k.guid);
        ElementInfo info;
        if (!RunItem(result.errors, label, "element", [&] {
                info.guid = GuidText(k.guid);
                info.type = k.typeName;
                info.layerIndex = k.layer;
                info.storyIndex = k.story;
                if (auto it = layerNames.find(k.layer); it != layerNames.end()) info.layerName = it->second;
                info.qvManaged = HasOwnUserData(host_, k.guid);
                info.classification = classificationText(host_, k.guid, label, result.errors);

                if (!query.propertyGuids.empty()) {
                    info.unreadableProperties.insert(unresolved.begin(), unresolved.end());
                    if (!resolved.empty()) {
                        auto values = host_.properties().values(k.guid, resolvedGuids);
                        if (!values || values->size() != resolved.size()) {
                            for (const auto& r : resolved) info.unreadableProperties.insert(r.text);
                        } else {
                            for (std::size_t v = 0; v < values->size(); ++v) {
                                const auto& evaluation = (*values)[v];
                                auto match = std::find_if(resolved.begin(), resolved.end(), [&](const Requested& r) {
                                    return r.guid == evaluation.definition.guid;
                                });
                                const Requested& req = match != resolved.end() ? *match : resolved[v];
                                if (query.withAvailability && evaluation.status != Host::PropertyStatus::NotAvailable)
                                    info.availableProperties.insert(req.text);
                                auto outcome = PropertyValueText(evaluation);
                                if (outcome.kind == PropertyValueOutcome::Kind::NoValue) continue;
                                if (outcome.kind == PropertyValueOutcome::Kind::Unreadable) {
                                    info.unreadableProperties.insert(req.text);
                                    continue;
                                }
                                auto display = host_.properties().displayText(k.guid, evaluation.definition.guid);
                                if (!display) {
                                    info.unreadableProperties.insert(req.text);
                                    continue;
                                }
                                info.values[req.text] = std::move(outcome.text);
                                info.displayValues[req.text] = std::move(*display);
                            }
                        }
                    }
                }

                if (query.withProperties) {
                    auto definitions = host_.properties().applicable(k.guid);
                    if (!definitions) {
                        result.errors.push_back({label, "ACAPI_Element_GetPropertyDefinitions failed"});
                    } else if (!definitions->empty()) {
                        auto values = host_.properties().values(k.guid, *definitions);
                        if (!values) {
                            result.errors.push_back({label, "ACAPI_Element_GetPropertyValues failed"});
                        } else {
                            for (const auto& evaluation : *values) {
                                if (evaluation.status != Host::PropertyStatus::HasValue) continue;
                                const auto& d = evaluation.definition;
                                auto display = host_.properties().displayText(k.guid, d.guid);
                                if (!display) {
                                    result.errors.push_back({label + " property " + d.name, "value unreadable"});
                                    continue;
                                }
                                auto g = groupNames.find(d.group);
                                std::string key =
                                    g != groupNames.end() && !g->second.empty() ? g->second + "." + d.name : d.name;
                                info.properties.push_back({std::move(key), std::move(*display)});
                            }
                        }
                    }
                }
            }))
            continue;
        result.elements.push_back(std::move(info));
    }
    return result;
}

}  // namespace QV::AcBridge::detail
