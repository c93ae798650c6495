#include "acbridge/properties/detail/PropertyWriterImpl.hpp"

#include "acbridge/common/HostErrors.hpp"
#include "api/Host.hpp"
#include "core/Limba.hpp"

namespace QV::AcBridge::detail {

Core::Result<Host::Guid> PropertyWriterImpl::ensureGroup() {
    auto groups = host_.properties().groups();
    if (!groups) return std::unexpected(ErrorFromAcapi(groups.error(), "PropertyWriterImpl::ensureGroup/List"));
    Host::Guid found;
    for (const auto& g : *groups)
        if (g.name == kQuorviaGroup) {
            found = g.guid;
            break;
        }
    // Another identity: another project, or the group was deleted (and perhaps made again).
    if (found != group_) {
        group_ = found;
        definitions_.clear();
    }
    if (!group_.isNil()) return group_;

    Host::PropertyGroup group;
    group.name = kQuorviaGroup;
    if (Host::Code c = host_.properties().createGroup(group))
        return std::unexpected(ErrorFromAcapi(c, "PropertyWriterImpl::ensureGroup/Create"));
    group_ = group.guid;
    return group_;
}

Core::Result<Host::PropertyDefinition> PropertyWriterImpl::ensureDefinition(
    const std::string& name, const std::vector<Host::Guid>& availability) {
    return ensure(Kind::Calculated, name, availability);
}

Core::Result<Host::PropertyDefinition> PropertyWriterImpl::ensureAuthoredDefinition(
    const std::string& name, const std::vector<Host::Guid>& availability) {
    return ensure(Kind::Authored, name, availability);
}

Core::Result<Host::PropertyDefinition> PropertyWriterImpl::ensure(Kind kind, const std::string& name,
                                                                  const std::vector<Host::Guid>& availability) {
    const bool calc = kind == Kind::Calculated;
    auto group = ensureGroup();
    if (!group) return std::unexpected(group.error());
    if (auto it = definitions_.find(name); it != definitions_.end()) return it->second;

    auto list = host_.properties().definitions(*group);
    if (!list)
        return std::unexpected(ErrorFromAcapi(
            list.error(), calc ? "PropertyWriterImpl::ensureDefinition/List" : "ensureAuthoredDefinition/List"));
    // Whatever its type or availability: a user's definition of the name is the add-on's.
    for (const auto& d : *list)
        if (d.name == name) return definitions_.insert_or_assign(name, d).first->second;

    Host::PropertyDefinition d;
    d.group = *group;
    d.name = name;
    d.collection = Host::CollectionType::Single;
    if (calc) {
        d.valueType = Host::ValueType::Real;
        d.measure = name == "Lungime" ? Host::MeasureType::Length : Host::MeasureType::Area;
        d.defaultValue.values = {Host::Value::ofReal(0.0)};
    } else {
        d.valueType = Host::ValueType::String;
        d.measure = Host::MeasureType::Default;
        d.defaultValue.values = {Host::Value::ofText("")};
    }
    d.availability = availability;
    if (Host::Code c = host_.properties().createDefinition(d))
        return std::unexpected(ErrorFromAcapi(
            c, calc ? "PropertyWriterImpl::ensureDefinition/Create" : "ensureAuthoredDefinition/Create"));
    return definitions_.insert_or_assign(name, d).first->second;
}

bool PropertyWriterImpl::forgetIfGone(const std::string& name, const Host::Guid& definition) {
    auto d = host_.properties().definition(definition);
    if (d || d.error() != Host::kErrNoSuchObject) return false;
    definitions_.erase(name);
    return true;
}

void PropertyWriterImpl::ensureClassificationItem() {
    system_ = {};
    item_ = {};
    auto systems = host_.classifications().systems();
    if (!systems) return;
    const Host::ClassificationSystem* system = nullptr;
    for (const auto& s : *systems)
        if (s.name == kClassificationSystem) {
            system = &s;
            break;
        }
    if (!system) return;
    auto items = host_.classifications().items(system->guid);
    if (!items) return;
    system_ = system->guid;
    for (const auto& i : *items)
        if (i.id == kClassificationItem) {
            item_ = i.guid;
            break;
        }
}

Core::Status PropertyWriterImpl::setupClassification() {
    ensureClassificationItem();
    if (!item_.isNil()) return {};

    const char* stepName = Limba::Curenta() == Limba::kEngleza ? "Quorvia classification setup"
                                                                : "Quorvia: configurare clasificare";
    Host::Code systemResult = Host::kOk;
    Host::Code itemResult = Host::kOk;
    bool bodyRan = false;
    const Host::Code stepResult = host_.undo().run(stepName, [&]() -> Host::Code {
        bodyRan = true;
        if (system_.isNil()) {
            Host::ClassificationSystem system;
            system.name = kClassificationSystem;
            system.editionVersion = "2.0.5";
            system.editionDate = "2026-06-12";
            systemResult = host_.classifications().createSystem(system);
            if (systemResult != Host::kOk) return systemResult;
            system_ = system.guid;
        }
        Host::ClassificationItem item;
        item.system = system_;
        item.id = kClassificationItem;
        item.name = kClassificationItem;
        itemResult = host_.classifications().createItem(item, Host::Guid{});
        if (itemResult == Host::kOk) item_ = item.guid;
        return itemResult;
    });
    if (systemResult != Host::kOk) return std::unexpected(ErrorFromAcapi(systemResult, "setupClassification/CreateSystem"));
    if (itemResult != Host::kOk) return std::unexpected(ErrorFromAcapi(itemResult, "setupClassification/CreateItem"));
    // A step that never opened created nothing: that is no success.
    if (!bodyRan && stepResult != Host::kOk)
        return std::unexpected(ErrorFromAcapi(stepResult, "setupClassification/UndoStep"));
    return {};
}

}  // namespace QV::AcBridge::detail
