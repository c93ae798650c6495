#include "acbridge/common/detail/AddOnObjectStoreImpl.hpp"

#include <map>
#include <string>

#include "acbridge/common/HostErrors.hpp"
#include "acbridge/common/Teamwork.hpp"
#include "api/Host.hpp"

namespace QV::AcBridge::detail {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr const char* kEmptyUnique =
    "Unique AddOnObject exists but is EMPTY (Teamwork: content not sent/received, or a write refused right "
    "after create)";

std::unexpected<Core::Error> hostFail(Host::Code code, std::string_view context) {
    return std::unexpected(ErrorFromAcapi(code, context));
}


std::vector<Host::Guid> idsOf(Host::Host& host, std::span<const std::string> names) {
    std::vector<Host::Guid> ids;
    auto& objects = host.addOnObjects();
    for (const auto& name : names) {
        if (auto u = objects.findUnique(name); u && !u->isNil()) {
            ids.push_back(*u);
        } else if (auto p = objects.find(name); p && !p->isNil()) {
            ids.push_back(*p);
        }
    }
    return ids;
}

std::unexpected<Core::Error> conflictError(Host::Host& host, std::span<const Host::Guid> requested,
                                           const std::map<Host::Guid, std::int16_t>& conflicts,
                                           std::string_view context) {
    Core::Error e;
    e.code = Core::ErrorCode::TeamworkLocked;
    e.message = "AddOnObject reserved by someone else (Teamwork)";
    e.where = std::string(context);
    for (const auto& id : requested) {
        if (!conflicts.contains(id)) continue;
        if (auto owner = host.addOnObjects().owner(id); owner && *owner != 0) {
            if (auto user = host.teamwork().userName(*owner)) e.subiect = *user;
        }
        break;
    }
    return std::unexpected(std::move(e));
}

Core::Result<Bytes> readBy(Host::Host& host, Host::Answer<Host::Guid> found, const char* method,
                           std::string_view missing, std::string_view empty, Core::ErrorCode emptyCode) {
    const std::string base = std::string("AddOnObjectStoreImpl::") + method;
    if (!found) return hostFail(found.error(), base + "/Find");
    if (found->isNil()) return Core::fail(Core::ErrorCode::NotFound, std::string(missing), base);
    auto object = host.addOnObjects().get(*found);
    if (!object) return hostFail(object.error(), base + "/Content");
    if (object->content.empty()) return Core::fail(emptyCode, std::string(empty), base + "/Empty");
    return std::move(object->content);
}

}  // namespace

Core::Result<Bytes> AddOnObjectStoreImpl::read(std::string_view name) {
    return readBy(host_, host_.addOnObjects().find(name), "read", "no such AddOnObject",
                  "AddOnObject exists but is EMPTY", Core::ErrorCode::NotFound);
}

Core::Result<Bytes> AddOnObjectStoreImpl::readUnique(std::string_view name) {
    // An empty unique object is not a missing one: a caller that took it for missing would write
    // fresh contents over the data other members have not sent us yet.
    return readBy(host_, host_.addOnObjects().findUnique(name), "readUnique", "no such Unique AddOnObject",
                  kEmptyUnique, Core::ErrorCode::State);
}

Core::Status AddOnObjectStoreImpl::write(std::string_view name, std::span<const std::uint8_t> contents) {
    auto& objects = host_.addOnObjects();
    auto found = objects.find(name);
    if (!found) return hostFail(found.error(), "AddOnObjectStoreImpl::write/Find");
    Host::Code code = Host::kOk;
    if (found->isNil()) {
        auto created = objects.create(name, contents);
        if (!created) code = created.error();
    } else {
        code = objects.setContent(*found, contents);
    }
    if (code != Host::kOk) return hostFail(code, "AddOnObjectStoreImpl::write/Store");
    return {};
}

Core::Status AddOnObjectStoreImpl::writeUnique(std::string_view name, std::span<const std::uint8_t> contents) {
    auto& objects = host_.addOnObjects();
    auto& tw = host_.teamwork();
    const bool shared = tw.isShared();

    auto found = objects.findUnique(name);
    if (!found) return hostFail(found.error(), "AddOnObjectStoreImpl::writeUnique/Find");
    Host::Guid id = *found;
    const bool createdHere = id.isNil();
    if (createdHere) {
        auto created = objects.createUnique(name);
        if (!created) return hostFail(created.error(), "AddOnObjectStoreImpl::writeUnique/Create");
        id = *created;
    } else if (shared) {
        // Existing but empty in a shared project: its contents have not reached us yet, and
        // writing now would overwrite them on the server.
        auto current = objects.get(id);
        if (!current) return hostFail(current.error(), "AddOnObjectStoreImpl::writeUnique/Content");
        if (current->content.empty())
            return Core::fail(Core::ErrorCode::State, kEmptyUnique, "AddOnObjectStoreImpl::writeUnique/Empty");
    }
    const Host::Guid ids[] = {id};
    auto undoCreate = [&] {
        if (createdHere) (void)objects.remove(id);
    };

    bool reservedHere = false;
    if (shared) {
        auto owner = objects.owner(id);
        if (!owner || *owner != tw.currentUser()) {
            std::map<Host::Guid, std::int16_t> conflicts;
            const Host::Code code = objects.reserve(ids, &conflicts);
            if (code != Host::kOk) {
                undoCreate();
                return hostFail(code, "AddOnObjectStoreImpl::writeUnique/Reserve");
            }
            if (!conflicts.empty()) {
                auto e = conflictError(host_, ids, conflicts, "AddOnObjectStoreImpl::writeUnique/Reserve");
                undoCreate();
                return e;
            }
            reservedHere = true;
        }
    }

    const Host::Code stored = objects.setContent(id, contents);
    if (shared) {
        (void)TeamworkSend(host_);
        if (reservedHere) (void)objects.release(ids);  // only what this call reserved
    }
    if (stored != Host::kOk) {
        undoCreate();
        return hostFail(stored, "AddOnObjectStoreImpl::writeUnique/Modify");
    }
    return {};
}

Core::Status AddOnObjectStoreImpl::remove(std::string_view name) {
    auto& objects = host_.addOnObjects();
    auto found = objects.find(name);
    if (!found) return hostFail(found.error(), "AddOnObjectStoreImpl::remove/Find");
    if (found->isNil()) return {};
    if (const Host::Code code = objects.remove(*found); code != Host::kOk)
        return hostFail(code, "AddOnObjectStoreImpl::remove/Delete");
    return {};
}

Core::Result<std::vector<AddOnObjectEntry>> AddOnObjectStoreImpl::listByPrefix(std::string_view prefix) {
    auto& objects = host_.addOnObjects();
    auto all = objects.list();
    if (!all) return hostFail(all.error(), "AddOnObjectStoreImpl::listByPrefix/List");
    std::vector<AddOnObjectEntry> out;
    for (const auto& id : *all) {
        auto object = objects.get(id);
        if (!object) continue;
        if (!object->name.starts_with(prefix) || object->content.empty()) continue;
        out.push_back({std::move(object->name), std::move(object->content)});
    }
    return out;
}

Core::Status AddOnObjectStoreImpl::reserve(std::span<const std::string> names) {
    if (!host_.teamwork().isShared()) return {};
    const auto ids = idsOf(host_, names);
    if (ids.empty()) return {};
    std::map<Host::Guid, std::int16_t> conflicts;
    if (const Host::Code code = host_.addOnObjects().reserve(ids, &conflicts); code != Host::kOk)
        return hostFail(code, "AddOnObjectStoreImpl::reserve");
    if (!conflicts.empty()) return conflictError(host_, ids, conflicts, "AddOnObjectStoreImpl::reserve");
    return {};
}

Core::Status AddOnObjectStoreImpl::release(std::span<const std::string> names) {
    if (!host_.teamwork().isShared()) return {};
    const auto ids = idsOf(host_, names);
    if (ids.empty()) return {};
    (void)TeamworkSend(host_);
    if (const Host::Code code = host_.addOnObjects().release(ids); code != Host::kOk)
        return hostFail(code, "AddOnObjectStoreImpl::release");
    return {};
}

}  // namespace QV::AcBridge::detail
