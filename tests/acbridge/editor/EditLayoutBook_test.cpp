#include "EditorFixture.hpp"

namespace QV::AcBridge::detail::testing {
namespace {

using Host::DatabaseKind;
using Host::NavigatorMap;

LayoutEditOp op(std::int32_t kind) {
    LayoutEditOp o;
    o.kind = kind;
    return o;
}

LayoutEditOp create(std::string name, std::string master = {}, std::string parent = {}) {
    auto o = op(LayoutEditOp::CreateLayout);
    o.name = std::move(name);
    o.masterName = std::move(master);
    o.parentId = std::move(parent);
    return o;
}

class EditLayoutBook : public EditorTest {
protected:
    // Layout-book ops run without an undo step, so the stand-in must not insist on one.
    void SetUp() override { host.test().setRequireUndoStep(false); }

    std::vector<Host::NavigatorItem> items(const Host::Guid& parent = {}) {
        return host.navigator().children(NavigatorMap::Layouts, parent).value();
    }
    std::vector<std::string> names(const Host::Guid& parent = {}) {
        std::vector<std::string> out;
        for (const auto& i : items(parent)) out.push_back(i.name);
        return out;
    }
    Host::NavigatorItem item(const std::string& name, const Host::Guid& parent = {}) {
        for (const auto& i : items(parent))
            if (i.name == name) return i;
        ADD_FAILURE() << "no layout item " << name;
        return {};
    }
    std::int32_t masterId(const std::string& name) {
        const auto masters = host.navigator().databases(DatabaseKind::Master).value();
        for (const auto& d : masters)
            if (d.name == name) return d.id;
        return 0;
    }
    Host::Guid makeLayout(const std::string& name, const Host::Guid& parent = {}) {
        const auto id = host.navigator().createLayout(name, masterId("A3 Landscape"), parent);
        EXPECT_TRUE(id.has_value());
        for (const auto& i : items(parent))
            if (i.databaseId == *id) return i.guid;
        return {};
    }
    Host::Guid makeFolder(const std::string& name) {
        Host::NavigatorItem folder;
        folder.map = NavigatorMap::Layouts;
        folder.name = name;
        folder.type = 24;
        EXPECT_EQ(Host::kOk, host.navigator().addItem(folder));
        return folder.guid;
    }
};

TEST_F(EditLayoutBook, emptyBatchReadsAndRestoresTheCurrentDatabase) {
    host.test().clearCalls();
    auto r = editor.editLayoutBook({});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(EditResult{}, *r);
    EXPECT_EQ(1u, host.test().count("navigator.currentDatabase"));
    EXPECT_EQ(1u, host.test().count("navigator.switchDatabase"));
    EXPECT_TRUE(host.undo().history().empty());
}

TEST_F(EditLayoutBook, createLayoutFindsItsMasterAndParent) {
    ASSERT_TRUE(host.navigator().createMaster("A1", 841, 594).has_value());
    const Host::Guid folder = makeFolder("Plansa");
    auto r = editor.editLayoutBook({create("First"), create("Big", "A1", text(folder))});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(2, r->applied);
    EXPECT_EQ("createLayout", r->ops[0].op);
    const auto first = item("First");
    EXPECT_EQ(14, first.type);
    EXPECT_EQ(masterId("A3 Landscape"), host.navigator().database(first.databaseId)->masterId);
    const auto big = item("Big", folder);
    EXPECT_EQ(masterId("A1"), host.navigator().database(big.databaseId)->masterId);
    // The floor plan stays current only until the batch ends.
    EXPECT_EQ(DatabaseKind::FloorPlan, host.navigator().currentDatabase()->kind);
}

TEST_F(EditLayoutBook, createLayoutFailsBeforeMakingAnything) {
    const auto before = host.navigator().databases(DatabaseKind::Layout)->size();
    struct Case {
        LayoutEditOp failing;
    } cases[] = {{create("X", "No such master")}, {create("X", "", "not-a-guid")},
                 {create("X", "", "00112233-4455-6677-8899-AABBCCDDEEFF")}};
    for (const auto& c : cases) {
        auto r = editor.editLayoutBook({c.failing});
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(0, r->applied);
        EXPECT_EQ(std::optional<std::int32_t>(0), r->failedOpIndex);
        EXPECT_EQ((std::vector<std::string>{"ACAPI call failed"}), messages(*r));
    }
    EXPECT_EQ(before, host.navigator().databases(DatabaseKind::Layout)->size());
}

TEST_F(EditLayoutBook, opsBeforeAFailureStay) {
    const Host::Guid layout = makeLayout("P1");
    auto rename = op(LayoutEditOp::RenameLayout);
    rename.layoutId = text(layout);
    rename.name = "Plansa 1";
    auto bad = rename;
    bad.layoutId = "00112233-4455-6677-8899-AABBCCDDEEFF";   // upper case: not the bridge's text
    auto r = editor.editLayoutBook({rename, bad, create("Never")});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(1, r->applied);
    ASSERT_EQ(2u, r->ops.size());
    EXPECT_TRUE(r->ops[0].ok);
    EXPECT_FALSE(r->ops[1].ok);
    EXPECT_EQ((std::vector<std::string>{"", "ACAPI call failed"}), messages(*r));
    EXPECT_EQ(std::optional<std::int32_t>(1), r->failedOpIndex);
    EXPECT_EQ((std::vector<std::string>{"A3 Landscape", "Plansa 1"}), names());
}

TEST_F(EditLayoutBook, assignMasterAndUnknownLayout) {
    ASSERT_TRUE(host.navigator().createMaster("A1", 841, 594).has_value());
    const Host::Guid layout = makeLayout("P1");
    auto assign = op(LayoutEditOp::AssignMaster);
    assign.layoutId = text(layout);
    assign.masterName = "A1";
    auto r = editor.editLayoutBook({assign});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(1, r->applied);
    const auto db = *host.navigator().database(item("P1").databaseId);
    EXPECT_EQ(masterId("A1"), db.masterId);
    EXPECT_DOUBLE_EQ(841, db.widthMm);

    auto missingMaster = assign;
    missingMaster.masterName = "A0";
    auto missingLayout = assign;
    missingLayout.layoutId = text(Host::Guid::random());
    for (const auto& failing : {missingMaster, missingLayout}) {
        r = editor.editLayoutBook({failing});
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(std::optional<std::int32_t>(0), r->failedOpIndex);
    }
    EXPECT_EQ(masterId("A1"), host.navigator().database(item("P1").databaseId)->masterId);
}

TEST_F(EditLayoutBook, reorderPlacesAfterTheGivenSibling) {
    const Host::Guid folder = makeFolder("F");
    const Host::Guid a = makeLayout("A");
    makeLayout("B");
    const Host::Guid c = makeLayout("C", folder);
    auto toRootFirst = op(LayoutEditOp::ReorderLayout);
    toRootFirst.layoutId = text(c);
    auto afterA = op(LayoutEditOp::ReorderLayout);
    afterA.layoutId = text(c);
    afterA.afterId = text(a);
    auto r = editor.editLayoutBook({toRootFirst});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(1, r->applied);
    EXPECT_EQ((std::vector<std::string>{"C", "A3 Landscape", "F", "A", "B"}), names());
    r = editor.editLayoutBook({afterA});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ((std::vector<std::string>{"A3 Landscape", "F", "A", "C", "B"}), names());

    auto intoFolder = afterA;
    intoFolder.parentId = text(folder);
    intoFolder.afterId.clear();
    r = editor.editLayoutBook({intoFolder});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ((std::vector<std::string>{"C"}), names(folder));

    auto strangerAfter = afterA;   // `a` is not under the folder
    strangerAfter.parentId = text(folder);
    auto badAfter = afterA;
    badAfter.afterId = "x";
    for (const auto& failing : {strangerAfter, badAfter}) {
        r = editor.editLayoutBook({failing});
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(std::optional<std::int32_t>(0), r->failedOpIndex);
    }
    EXPECT_EQ((std::vector<std::string>{"C"}), names(folder));
}

TEST_F(EditLayoutBook, placeDrawingPutsTheViewOnTheLayoutInMetres) {
    const Host::Guid layout = makeLayout("P1");
    const Host::Guid view = host.navigator().children(NavigatorMap::Views, {})->front().guid;
    // A layout is current when the batch begins; it is current again afterwards.
    const std::int32_t current = host.navigator().createLayout("Current", masterId("A3 Landscape")).value();
    ASSERT_EQ(Host::kOk, host.navigator().switchDatabase(current));
    auto place = op(LayoutEditOp::PlaceDrawing);
    place.layoutId = text(layout);
    place.sourceViewId = text(view);
    place.xMm = 1500;
    place.yMm = 250;
    auto r = editor.editLayoutBook({place});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(1, r->applied);
    const auto drawings = *host.elements().list(Host::ElementType::Drawing);
    ASSERT_EQ(1u, drawings.size());
    const auto e = *host.elements().get(drawings[0]);
    EXPECT_EQ(item("P1").databaseId, e.database);
    const auto& d = std::get<Host::DrawingData>(e.body);
    EXPECT_DOUBLE_EQ(1.5, d.position.x);
    EXPECT_DOUBLE_EQ(0.25, d.position.y);
    EXPECT_DOUBLE_EQ(1.0, d.scale);
    EXPECT_EQ(view, d.linkedView);
    EXPECT_EQ(current, host.navigator().currentDatabase()->id);

    host.test().failNth("elements.defaults", 1, Host::kErrGeneral);
    r = editor.editLayoutBook({place});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(std::optional<std::int32_t>(0), r->failedOpIndex);
    EXPECT_EQ(current, host.navigator().currentDatabase()->id);
}

TEST_F(EditLayoutBook, deleteLayoutChecksThatItIsGone) {
    const Host::Guid layout = makeLayout("P1");
    auto remove = op(LayoutEditOp::DeleteLayout);
    remove.layoutId = text(layout);
    auto r = editor.editLayoutBook({remove});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(1, r->applied);
    EXPECT_EQ((std::vector<std::string>{"A3 Landscape"}), names());
    r = editor.editLayoutBook({remove});   // no longer there
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ((std::vector<std::string>{"ACAPI call failed"}), messages(*r));
}

TEST_F(EditLayoutBook, unreadCurrentDatabaseFailsOnlyTheOpsThatNeedIt) {
    const Host::Guid layout = makeLayout("P1");
    auto rename = op(LayoutEditOp::RenameLayout);
    rename.layoutId = text(layout);
    rename.name = "Renamed";
    auto place = op(LayoutEditOp::PlaceDrawing);
    place.layoutId = text(layout);
    place.sourceViewId = text(layout);
    for (const auto& needing : {create("X"), place}) {
        host.test().failNth("navigator.currentDatabase", 1, Host::kErrGeneral);
        host.test().clearCalls();
        auto r = editor.editLayoutBook({rename, needing});
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(1, r->applied);
        EXPECT_EQ((std::vector<std::string>{"", "ACAPI call failed"}), messages(*r));
        EXPECT_EQ(0u, host.test().count("navigator.switchDatabase"));   // nothing to restore
    }
    EXPECT_EQ("Renamed", item("Renamed").name);
}

}  // namespace
}  // namespace QV::AcBridge::detail::testing
