// Layout-book ops. They run without an undo step: each op stays once applied, and the batch
// stops at the first failure.
#include "acbridge/common/HostErrors.hpp"
#include "acbridge/common/TextCut.hpp"
#include "acbridge/editor/detail/EditBatch.hpp"
#include "acbridge/editor/detail/ProjectEditorImpl.hpp"
#include "acbridge/inventory/detail/InventoryCommon.hpp"
#include "api/Host.hpp"

namespace QV::AcBridge::detail {

namespace {

// The host's database name field holds 256 UTF-16 units with the terminating zero.
constexpr std::size_t kDatabaseNameUnits = 255;

std::string layoutOpName(std::int32_t kind) {
    static constexpr const char* kNames[] = {"createLayout",  "renameLayout", "assignMaster",
                                             "reorderLayout", "placeDrawing", "deleteLayout"};
    return kind >= 0 && kind < 6 ? kNames[kind] : "unknown";
}

// Puts the database that was current when the batch began back, however the batch ends.
class CurrentDatabaseRestore {
public:
    CurrentDatabaseRestore(Host::Host& host, std::optional<std::int32_t> kept) : host_(host), kept_(kept) {}
    ~CurrentDatabaseRestore() {
        if (kept_) (void)host_.navigator().switchDatabase(*kept_);
    }
    CurrentDatabaseRestore(const CurrentDatabaseRestore&) = delete;
    CurrentDatabaseRestore& operator=(const CurrentDatabaseRestore&) = delete;

private:
    Host::Host& host_;
    std::optional<std::int32_t> kept_;
};

template <class T>
Host::Code codeOf(const Host::Answer<T>& answer) {
    return answer ? Host::kOk : answer.error();
}

}  // namespace

Core::Result<EditResult> ProjectEditorImpl::editLayoutBook(const std::vector<LayoutEditOp>& ops) {
    auto current = host_.navigator().currentDatabase();
    const std::optional<std::int32_t> kept = current ? std::optional<std::int32_t>(current->id) : std::nullopt;
    CurrentDatabaseRestore restore(host_, kept);
    EditResult result;
    for (std::size_t i = 0; i < ops.size(); ++i) {
        const std::string name = layoutOpName(ops[i].kind);
        std::string ownMessage;
        const std::int32_t code = ApplyLayoutOp(ops[i], kept.has_value(), kept.value_or(0), ownMessage);
        if (code == Host::kOk && ownMessage.empty()) {
            result.ops.push_back({static_cast<std::int32_t>(i), name, true, ""});
            ++result.applied;
            continue;
        }
        const std::string message =
            ownMessage.empty() ? ErrorFromAcapi(code, "editLayoutBook:" + name).message : ownMessage;
        result.ops.push_back({static_cast<std::int32_t>(i), name, false, message});
        result.failedOpIndex = static_cast<std::int32_t>(i);
        break;
    }
    return result;
}

std::int32_t ProjectEditorImpl::ApplyLayoutOp(const LayoutEditOp& op, bool haveCurrent, std::int32_t keptDatabase,
                                              std::string& ownMessage) {
    auto& navigator = host_.navigator();
    switch (op.kind) {
        case LayoutEditOp::CreateLayout: {
            if (!haveCurrent) return Host::kErrGeneral;
            auto master = FindMasterByName(op.masterName);
            if (!master) return Host::kErrMissingMaster;
            auto floorPlans = navigator.databases(Host::DatabaseKind::FloorPlan);
            if (!floorPlans) return floorPlans.error();
            if (floorPlans->empty()) return Host::kErrBadDatabase;
            if (Host::Code c = navigator.switchDatabase(floorPlans->front().id)) return c;
            Host::Guid parent;
            if (!op.parentId.empty()) {
                auto parsed = ParseAcGuid(op.parentId);
                if (!parsed) return Host::kErrBadName;
                parent = HostGuid(*parsed);
            }
            return codeOf(navigator.createLayout(CutUtf16Units(op.name, kDatabaseNameUnits), *master, parent));
        }
        case LayoutEditOp::RenameLayout: {
            Host::NavigatorItem item;
            if (std::int32_t c = FindLayoutItem(op.layoutId, item)) return c;
            auto database = navigator.database(item.databaseId);
            if (!database) return database.error();
            database->name = CutUtf16Units(op.name, kDatabaseNameUnits);
            return navigator.changeDatabase(*database);
        }
        case LayoutEditOp::AssignMaster: {
            Host::NavigatorItem item;
            if (std::int32_t c = FindLayoutItem(op.layoutId, item)) return c;
            auto master = FindMasterByName(op.masterName);
            if (!master) return Host::kErrMissingMaster;
            auto database = navigator.database(item.databaseId);
            if (!database) return database.error();
            database->masterId = *master;
            return navigator.changeDatabase(*database);
        }
        case LayoutEditOp::ReorderLayout: {
            auto layout = ParseAcGuid(op.layoutId);
            if (!layout) return Host::kErrBadName;
            // The book's root has no item of its own on this host: the nil GUID stands for it.
            Host::Guid parent;
            if (!op.parentId.empty()) {
                auto parsed = ParseAcGuid(op.parentId);
                if (!parsed) return Host::kErrBadName;
                parent = HostGuid(*parsed);
            }
            std::optional<Host::Guid> after;
            if (!op.afterId.empty()) {
                auto parsed = ParseAcGuid(op.afterId);
                if (!parsed) return Host::kErrBadName;
                after = HostGuid(*parsed);
            }
            const Host::Guid self = HostGuid(*layout);
            // The host places an item before a sibling; "after X" is "before the sibling that
            // follows X", and no preceding sibling is "before the first".
            auto siblings = navigator.children(Host::NavigatorMap::Layouts, parent);
            if (!siblings) return siblings.error();
            Host::Guid before;
            bool seenAfter = !after.has_value();
            bool placed = false;
            for (const auto& sibling : *siblings) {
                if (sibling.guid == self) continue;
                if (seenAfter) {
                    before = sibling.guid;
                    placed = true;
                    break;
                }
                if (sibling.guid == *after) seenAfter = true;
            }
            if (!seenAfter) return Host::kErrBadParameter;   // `afterId` is no child of the parent
            if (!placed) before = {};
            return navigator.moveItem(self, parent, before);
        }
        case LayoutEditOp::PlaceDrawing: {
            if (!haveCurrent) return Host::kErrGeneral;
            auto source = ParseAcGuid(op.sourceViewId);
            if (!source) return Host::kErrBadName;
            Host::NavigatorItem item;
            if (std::int32_t c = FindLayoutItem(op.layoutId, item)) return c;
            if (Host::Code c = navigator.switchDatabase(item.databaseId)) return c;
            auto drawing = host_.elements().defaults(Host::ElementType::Drawing);
            if (!drawing) {
                (void)navigator.switchDatabase(keptDatabase);
                return drawing.error();
            }
            auto& body = std::get<Host::DrawingData>(drawing->body);
            body.linkedView = HostGuid(*source);
            body.scale = 1.0;
            body.position = {op.xMm / 1000.0, op.yMm / 1000.0};
            // This host takes the drawing's database from the record, not from the current one.
            drawing->database = item.databaseId;
            const Host::Code code = codeOf(host_.elements().create(*drawing));
            (void)navigator.switchDatabase(keptDatabase);
            return code;
        }
        case LayoutEditOp::DeleteLayout: {
            Host::NavigatorItem item;
            if (std::int32_t c = FindLayoutItem(op.layoutId, item)) return c;
            if (Host::Code c = navigator.removeDatabase(item.databaseId)) return c;
            Host::NavigatorItem again;
            if (FindLayoutItem(op.layoutId, again) == Host::kOk)
                ownMessage = "delete reported success but the layout is still present -- retry or verify via ReadLayoutBook";
            return Host::kOk;
        }
        default:
            ownMessage = "unhandled layout op kind";
            return Host::kOk;
    }
}

std::int32_t ProjectEditorImpl::FindLayoutItem(const std::string& text, Host::NavigatorItem& item) {
    auto guid = ParseAcGuid(text);
    if (!guid) return Host::kErrBadName;
    auto found = host_.navigator().item(HostGuid(*guid));
    if (!found) return found.error();
    // Only items of the layout book count, as a lookup in that map would find no other.
    if (found->map != Host::NavigatorMap::Layouts) return Host::kErrNoSuchObject;
    item = *found;
    return Host::kOk;
}

std::optional<std::int32_t> ProjectEditorImpl::FindMasterByName(const std::string& name) {
    auto masters = host_.navigator().databases(Host::DatabaseKind::Master);
    if (!masters || masters->empty()) return std::nullopt;
    if (name.empty()) return masters->front().id;
    for (const auto& listed : *masters) {
        auto master = host_.navigator().database(listed.id);
        if (master && master->name == name) return master->id;
    }
    return std::nullopt;
}

}  // namespace QV::AcBridge::detail
