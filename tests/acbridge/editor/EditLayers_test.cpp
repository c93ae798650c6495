#include "EditorFixture.hpp"

namespace QV::AcBridge::detail::testing {
namespace {

using Host::AttributeType;

constexpr const char* kDefaultLayerMessage =
    "index 1 (default 'ArchiCAD Layer') cannot be modified/renamed/moved/deleted (APIERR_REFUSEDPAR)";

LayerEditOp op(std::int32_t kind, std::string name) {
    LayerEditOp o;
    o.kind = kind;
    o.name = std::move(name);
    return o;
}

std::int32_t intersectionOf(const Host::Attribute& a) { return std::get<Host::LayerData>(a.body).intersectionGroup; }

using EditLayers = EditorTest;

TEST_F(EditLayers, emptyBatchStillRunsTheNamedStep) {
    auto r = editor.editLayers({});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(EditResult{}, *r);
    ASSERT_EQ(1u, host.undo().history().size());
    EXPECT_EQ("qv.undo.editLayers", host.undo().history()[0].name);
}

TEST_F(EditLayers, batchAppliesEveryKindInOneStep) {
    const std::int32_t walls = makeLayer("Walls");
    const std::int32_t old = makeLayer("Old");
    host.undo().clearHistory();

    LayerEditOp create = op(LayerEditOp::Create, "Zones");
    create.hidden = true;
    create.intersectionClass = 7;
    create.folder = "Quorvia/Plan";
    LayerEditOp rename = op(LayerEditOp::Rename, "Walls");
    rename.newName = "Pereti";
    LayerEditOp modify;
    modify.kind = LayerEditOp::Modify;
    modify.index = walls;
    modify.locked = true;
    modify.wireframe = true;
    modify.intersectionClass = 3;
    LayerEditOp move;   // targets are resolved before the rename: by index, not by the new name
    move.kind = LayerEditOp::MoveToFolder;
    move.index = walls;
    move.folder = "/Layers/Arhitectura/";
    LayerEditOp remove = op(LayerEditOp::Delete, "Old");
    remove.confirm = true;

    auto r = editor.editLayers({create, rename, modify, move, remove});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(5, r->applied);
    EXPECT_FALSE(r->failedOpIndex.has_value());
    std::vector<std::string> names;
    for (const auto& o : r->ops) {
        EXPECT_TRUE(o.ok);
        names.push_back(o.op);
    }
    EXPECT_EQ((std::vector<std::string>{"create", "rename", "modify", "moveToFolder", "delete"}), names);

    auto zones = layerNamed("Zones");
    ASSERT_TRUE(zones.has_value());
    EXPECT_EQ(Host::kLayerHidden, zones->flags);
    EXPECT_EQ(7, intersectionOf(*zones));
    EXPECT_EQ((std::vector<std::string>{"Quorvia", "Plan"}), zones->folder);
    const auto pereti = layer(walls);
    EXPECT_EQ("Pereti", pereti.name);
    EXPECT_EQ(Host::kLayerLocked | Host::kLayerWireframe, pereti.flags);
    EXPECT_EQ(3, intersectionOf(pereti));
    EXPECT_EQ((std::vector<std::string>{"Arhitectura"}), pereti.folder);
    EXPECT_FALSE(host.attributes().get(AttributeType::Layer, old).has_value());
    ASSERT_EQ(1u, host.undo().history().size());
    EXPECT_EQ("qv.undo.editLayers", host.undo().undoNames().back());
}

TEST_F(EditLayers, unresolvableTargetStopsTheBatchBeforeAnyChange) {
    const std::string before = dump();
    LayerEditOp byIndex;
    byIndex.kind = LayerEditOp::Modify;
    byIndex.index = 999;
    byIndex.name = "Archicad Layer";   // the index wins, even over a name that would resolve
    struct Case {
        LayerEditOp target;
        std::string message;
    } cases[] = {
        {op(LayerEditOp::Rename, "Missing"), "layer target not resolvable (name 'Missing')"},
        {byIndex, "layer target not resolvable (index 999)"},
    };
    for (const auto& c : cases) {
        auto r = editor.editLayers({op(LayerEditOp::Create, "Fine"), c.target, op(LayerEditOp::Create, "Later")});
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(0, r->applied);
        EXPECT_EQ(std::optional<std::int32_t>(1), r->failedOpIndex);
        ASSERT_EQ(2u, r->ops.size());
        EXPECT_TRUE(r->ops[0].ok);
        EXPECT_FALSE(r->ops[1].ok);
        EXPECT_EQ((std::vector<std::string>{"", c.message}), messages(*r));
    }
    EXPECT_EQ(before, dump());
    EXPECT_TRUE(host.undo().history().empty());   // resolution never opens the step
}

TEST_F(EditLayers, defaultLayerIsRefusedForEveryTargetedKind) {
    const std::string before = dump();
    for (std::int32_t kind : {LayerEditOp::Rename, LayerEditOp::Modify, LayerEditOp::MoveToFolder, LayerEditOp::Delete}) {
        LayerEditOp byIndex;
        byIndex.kind = kind;
        byIndex.index = 1;
        byIndex.newName = "x";
        byIndex.folder = "a";
        byIndex.confirm = true;
        LayerEditOp byName = byIndex;
        byName.index.reset();
        byName.name = "Archicad Layer";
        for (const auto& target : {byIndex, byName}) {
            auto r = editor.editLayers({target});
            ASSERT_TRUE(r.has_value());
            EXPECT_EQ(std::optional<std::int32_t>(0), r->failedOpIndex) << kind;
            EXPECT_EQ((std::vector<std::string>{kDefaultLayerMessage}), messages(*r)) << kind;
        }
    }
    EXPECT_EQ(before, dump());
}

TEST_F(EditLayers, createOnATakenNameUpdatesThatLayer) {
    const std::int32_t index = makeLayer("Walls", Host::kLayerHidden | Host::kLayerLocked);
    LayerEditOp create = op(LayerEditOp::Create, "Walls");
    create.hidden = false;            // present and false: cleared
    create.wireframe = true;          // present and true: set
    create.intersectionClass = 5;     // `locked` absent: kept
    auto r = editor.editLayers({create});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(1, r->applied);
    const auto walls = layer(index);
    EXPECT_EQ(Host::kLayerLocked | Host::kLayerWireframe, walls.flags);
    EXPECT_EQ(5, intersectionOf(walls));
    EXPECT_EQ(index, layerNamed("Walls")->index);
}

TEST_F(EditLayers, flagsFollowPresenceAndValue) {
    const std::int32_t shown = makeLayer("Shown");
    const std::int32_t hidden = makeLayer("Hidden", Host::kLayerHidden);
    const std::int32_t keep = makeLayer("Keep", Host::kLayerHidden);
    LayerEditOp createFalse = op(LayerEditOp::Create, "NewFalse");
    createFalse.hidden = false;
    LayerEditOp showHidden;
    showHidden.kind = LayerEditOp::Modify;
    showHidden.index = hidden;
    showHidden.hidden = false;
    LayerEditOp lockKeep;
    lockKeep.kind = LayerEditOp::Modify;
    lockKeep.index = keep;
    lockKeep.locked = true;
    auto r = editor.editLayers({createFalse, op(LayerEditOp::Create, "NewAbsent"), showHidden, lockKeep});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(4, r->applied);
    EXPECT_EQ(0, layerNamed("NewFalse")->flags);
    EXPECT_EQ(0, layerNamed("NewAbsent")->flags);
    EXPECT_EQ(1, intersectionOf(*layerNamed("NewAbsent")));   // the host's default group
    EXPECT_EQ(0, layer(hidden).flags);
    EXPECT_EQ(Host::kLayerHidden | Host::kLayerLocked, layer(keep).flags);
    EXPECT_EQ(0, layer(shown).flags);
}

TEST_F(EditLayers, folderTextNamesThePathBelowTheRoot) {
    struct Case {
        std::string folder;
        std::vector<std::string> path;
    } cases[] = {
        {"", {}},
        {"///", {}},
        {"Layers", {}},
        {"/LAYERS//", {}},
        {"layers/a/b", {"a", "b"}},
        {"LaYeRs//a/", {"a"}},
        {"a//b", {"a", "b"}},
        {"Plan/Layers", {"Plan", "Layers"}},   // only a first segment names the root
    };
    for (const auto& c : cases) {
        const std::int32_t index = makeLayer("L" + std::to_string(host.attributes().lastIndex(AttributeType::Layer)));
        host.test().clearCalls();
        LayerEditOp move;
        move.kind = LayerEditOp::MoveToFolder;
        move.index = index;
        move.folder = c.folder;
        auto r = editor.editLayers({move});
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(1, r->applied) << c.folder;
        EXPECT_EQ(c.path, layer(index).folder) << c.folder;
        EXPECT_EQ(c.path.empty() ? 0u : 1u, host.test().count("attributes.createFolder")) << c.folder;
    }
}

TEST_F(EditLayers, deleteNeedsConfirmAndNeverAsksTheHostWithout) {
    const std::int32_t index = makeLayer("Doomed");
    host.test().clearCalls();
    LayerEditOp remove;
    remove.kind = LayerEditOp::Delete;
    remove.index = index;
    auto r = editor.editLayers({remove});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(std::optional<std::int32_t>(0), r->failedOpIndex);
    EXPECT_EQ((std::vector<std::string>{"delete needs confirm:true — deleting a layer deletes ALL elements on it "
                                        "across every database (irreversible cascade)"}),
              messages(*r));
    EXPECT_EQ(0u, host.test().count("attributes.remove"));
    EXPECT_TRUE(host.attributes().get(AttributeType::Layer, index).has_value());
}

TEST_F(EditLayers, failureInsideTheStepTakesBackEveryEarlierOp) {
    const std::int32_t a = makeLayer("A");
    const std::int32_t b = makeLayer("B");
    const std::string before = dump();
    LayerEditOp modifyA;
    modifyA.kind = LayerEditOp::Modify;
    modifyA.index = a;
    modifyA.hidden = true;
    LayerEditOp renameB;
    renameB.kind = LayerEditOp::Rename;
    renameB.index = b;
    renameB.newName = "B2";
    LayerEditOp modifyB = modifyA;
    modifyB.index = b;
    struct Case {
        const char* op;
        int nth;
        Host::Code code;
        std::string message;
    } cases[] = {
        // Writes: op 1 is the first, op 2 the second.
        {"attributes.modify", 2, Host::kErrNotReserved, "not reserved by you (Teamwork)"},
        {"attributes.modify", 2, Host::kErrNoAccessRight, "no access right"},
        // Reads: three while resolving, then op 1 reads once before op 2.
        {"attributes.get", 5, Host::kErrGeneral, "ACAPI call failed"},
    };
    for (const auto& c : cases) {
        host.test().clearFaults();
        host.test().failNth(c.op, c.nth, c.code);
        auto r = editor.editLayers({op(LayerEditOp::Create, "New"), modifyA, renameB, modifyB});
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(0, r->applied);
        EXPECT_EQ(std::optional<std::int32_t>(2), r->failedOpIndex);
        EXPECT_EQ((std::vector<std::string>{"", "", c.message}), messages(*r));
        EXPECT_EQ(before, dump()) << c.op;
    }
}

TEST_F(EditLayers, refusedUndoStepIsTheCallsError) {
    host.test().failNth("undo.run", 1, Host::kErrUndoRefused);
    auto r = editor.editLayers({op(LayerEditOp::Create, "New")});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(Host::kErrUndoRefused, r.error().nativeCode);
    EXPECT_FALSE(layerNamed("New").has_value());
}

TEST_F(EditLayers, unknownKindFailsInsideTheStepWithoutATarget) {
    LayerEditOp odd = op(42, "Nowhere");   // no layer of that name: an unknown kind is not resolved
    auto r = editor.editLayers({op(LayerEditOp::Create, "New"), odd});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ("unknown", r->ops[1].op);
    EXPECT_EQ((std::vector<std::string>{"", "unhandled layer op kind"}), messages(*r));
    EXPECT_FALSE(layerNamed("New").has_value());
}

}  // namespace
}  // namespace QV::AcBridge::detail::testing
