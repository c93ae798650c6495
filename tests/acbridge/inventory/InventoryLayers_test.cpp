// Layers with their folders, layer combinations, stories and property definitions.
#include <gtest/gtest.h>

#include "InventoryFixture.hpp"

namespace QV::AcBridge::detail::testing {
namespace {

using Host::AttributeType;

const LayerInfo* layerNamed(const LayersResult& r, const std::string& name) {
    for (const auto& l : r.layers)
        if (l.name == name) return &l;
    return nullptr;
}

class LayersTest : public InventoryTest {
protected:
    std::int32_t makeLayerIn(const std::string& name, std::vector<std::string> folder, std::uint16_t flags = 0,
                             std::int32_t group = 1) {
        Host::Attribute a;
        a.type = AttributeType::Layer;
        a.name = name;
        a.flags = flags;
        a.body = Host::LayerData{group};
        change([&] {
            if (Host::Code c = host.attributes().create(a)) return c;
            if (folder.empty()) return Host::kOk;
            if (Host::Code c = host.attributes().createFolder(AttributeType::Layer, folder)) return c;
            return host.attributes().moveToFolder(AttributeType::Layer, {a.guid}, folder);
        });
        return a.index;
    }
};

TEST_F(LayersTest, layersCarryFolderPathFlagsAndIntersectionGroup) {
    makeLayerIn("Root", {});
    makeLayerIn("Deep", {"A", "B"}, Host::kLayerHidden | Host::kLayerWireframe, 7);
    makeLayerIn("Shallow", {"A"}, Host::kLayerLocked);
    auto r = inventory.readLayers();
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->errors.empty());
    ASSERT_EQ(4u, r->layers.size());
    EXPECT_EQ(1, r->layers[0].index);   // enumeration order: the built-in layer first

    struct Expect {
        const char* name;
        const char* folder;
        bool hidden, locked, wireframe;
        std::int32_t group;
    } expected[] = {{"Root", "", false, false, false, 1},
                    {"Deep", "A/B", true, false, true, 7},
                    {"Shallow", "A", false, true, false, 1}};
    for (const auto& e : expected) {
        const LayerInfo* l = layerNamed(*r, e.name);
        ASSERT_NE(nullptr, l) << e.name;
        EXPECT_EQ(e.folder, l->folder) << e.name;
        EXPECT_EQ(e.hidden, l->hidden) << e.name;
        EXPECT_EQ(e.locked, l->locked) << e.name;
        EXPECT_EQ(e.wireframe, l->wireframe) << e.name;
        EXPECT_EQ(e.group, l->intersectionClass) << e.name;
    }
}

TEST_F(LayersTest, unreadableFolderHidesItsSubtreeOnly) {
    makeLayerIn("Deep", {"A", "B"});
    makeLayerIn("Other", {"C"});
    // Walk order: root, A, A/B, C — the second folder read is A's.
    host.test().failNth("attributes.folderContent", 2, Host::kErrGeneral);
    auto r = inventory.readLayers();
    ASSERT_TRUE(r.has_value());
    ASSERT_EQ(1u, r->errors.size());
    EXPECT_EQ((ItemError{"layerFolder A", "ACAPI_Attribute_GetFolderContent failed"}), r->errors[0]);
    EXPECT_EQ("", layerNamed(*r, "Deep")->folder);
    EXPECT_EQ("C", layerNamed(*r, "Other")->folder);
}

TEST_F(LayersTest, builtInLayerStoredAsControlCharacterIsNamedArchiCADLayer) {
    // Another layer may carry the same stored name only while the built-in one does not.
    const auto other = makeLayerIn("\x14", {});
    auto r = inventory.readLayers();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(other, r->layers[1].index);
    EXPECT_EQ("\x14", r->layers[1].name);

    change([&] {
        if (auto c = host.attributes().remove(AttributeType::Layer, other)) return c;
        auto a = host.attributes().get(AttributeType::Layer, 1);
        if (!a) return a.error();
        a->name = "\x14";
        return host.attributes().modify(*a);
    });
    r = inventory.readLayers();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ("ArchiCAD Layer", r->layers[0].name);
}

TEST_F(LayersTest, failedEnumerationEndsTheLayerReadButNotTheElementRead) {
    host.test().failNth("attributes.list", 1, Host::kErrLayerLocked);
    auto r = inventory.readLayers();
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ("ProjectInventoryImpl::readLayers", r.error().where);
    EXPECT_EQ(Core::ErrorCode::LayerLocked, r.error().code);
    EXPECT_EQ(Host::kErrLayerLocked, r.error().nativeCode);

    makeElement(Host::ElementType::Wall);
    host.test().failNth("attributes.list", 1, Host::kErrGeneral);
    auto elements = inventory.readElements({});
    ASSERT_TRUE(elements.has_value());
    ASSERT_EQ(1u, elements->elements.size());
    EXPECT_EQ("", elements->elements[0].layerName);
    EXPECT_EQ((std::vector<ItemError>{{"layers", "ACAPI_Attribute_EnumerateAttributesByType failed"}}),
              elements->errors);
}

TEST_F(LayersTest, combinationsListTheirStatusTableOrKeepTheNameWhenItFails) {
    const auto deep = makeLayerIn("Deep", {});
    Host::Attribute comb;
    comb.type = AttributeType::LayerCombination;
    comb.name = "Planșe";
    comb.body = Host::LayerCombinationData{
        {{1, {Host::kLayerLocked, 2}}, {deep, {Host::kLayerHidden | Host::kLayerWireframe, 5}}}};
    change([&] { return host.attributes().create(comb); });

    auto r = inventory.readLayerCombinations();
    ASSERT_TRUE(r.has_value());
    ASSERT_EQ(2u, r->combinations.size());
    const auto& c = r->combinations[1];
    EXPECT_EQ(comb.index, c.index);
    EXPECT_EQ("Planșe", c.name);
    EXPECT_EQ((std::vector<CombLayerStatus>{{1, false, true, false, 2}, {deep, true, false, true, 5}}), c.layers);

    // The status table of the second combination cannot be read.
    host.test().failNth("attributes.get", 2, Host::kErrGeneral);
    r = inventory.readLayerCombinations();
    ASSERT_TRUE(r.has_value());
    ASSERT_EQ(2u, r->combinations.size());
    EXPECT_EQ("Planșe", r->combinations[1].name);
    EXPECT_TRUE(r->combinations[1].layers.empty());
    EXPECT_EQ((std::vector<ItemError>{{"layerCombination#" + std::to_string(comb.index), "ACAPI_Attribute_GetDefExt failed"}}),
              r->errors);

    host.test().failNth("attributes.list", 1, Host::kErrGeneral);
    auto failed = inventory.readLayerCombinations();
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ("ProjectInventoryImpl::readLayerCombinations", failed.error().where);
}

TEST_F(InventoryTest, storiesComeLowestFirstWhateverTheirIndices) {
    change([&] { return host.project().setStories({{0, "Parter", 3.0}, {1, "Subsol", -3.0}, {-1, "Teren", 0.0}}); });
    auto r = inventory.readStories();
    ASSERT_TRUE(r.has_value());
    ASSERT_EQ(3u, r->stories.size());
    EXPECT_EQ(1, r->stories[0].index);
    EXPECT_EQ("Subsol", r->stories[0].name);
    EXPECT_EQ(-1, r->stories[1].index);
    EXPECT_EQ(0.0, r->stories[1].elevation);
    EXPECT_EQ(3.0, r->stories[2].elevation);

    host.test().failNth("project.stories", 1, Host::kErrGeneral);
    auto failed = inventory.readStories();
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ("ProjectInventoryImpl::readStories", failed.error().where);
}

class DefinitionsTest : public InventoryTest {
protected:
    Host::Guid group, second;

    void SetUp() override {
        change([&] {
            Host::PropertyGroup g;
            g.name = "Quorvia";
            if (auto c = host.properties().createGroup(g)) return c;
            group = g.guid;
            Host::PropertyGroup h;
            h.name = "Altele";
            if (auto c = host.properties().createGroup(h)) return c;
            second = h.guid;
            return Host::kOk;
        });
    }
    Host::Guid define(const Host::Guid& in, const std::string& name, Host::CollectionType c, Host::ValueType v,
                      Host::MeasureType m = Host::MeasureType::Default, std::vector<Host::EnumOption> options = {},
                      bool editable = true) {
        Host::PropertyDefinition d;
        d.group = in;
        d.name = name;
        d.collection = c;
        d.valueType = v;
        d.measure = m;
        d.options = std::move(options);
        d.editable = editable;
        if (c == Host::CollectionType::SingleEnum) d.defaultValue.values = {d.options.front().key};
        change([&] { return host.properties().createDefinition(d); });
        return d.guid;
    }
};

TEST_F(DefinitionsTest, definitionsCarryGroupKindOptionsAndEditability) {
    using C = Host::CollectionType;
    using V = Host::ValueType;
    const auto code = define(group, "Cod", C::Single, V::String);
    define(group, "Unghi", C::Single, V::Real, Host::MeasureType::Angle);
    define(group, "Blocat", C::Single, V::Integer, Host::MeasureType::Default, {}, false);
    define(second, "Tip", C::SingleEnum, V::String, Host::MeasureType::Default,
           {{Host::Value::ofText("k1"), "locuințe"}, {Host::Value::ofText("k2"), "servicii"}});

    auto r = inventory.readPropertyDefinitions();
    ASSERT_TRUE(r.has_value());
    std::vector<PropertyDefinitionInfo> ours;
    for (const auto& d : *r)
        if (d.group == "Quorvia" || d.group == "Altele") ours.push_back(d);
    ASSERT_EQ(4u, ours.size());
    EXPECT_EQ(text(code), ours[0].guid);
    struct Expect {
        const char* group;
        const char* name;
        const char* kind;
        bool editable;
        std::vector<std::string> options;
    } expected[] = {{"Quorvia", "Cod", "text", true, {}},
                    {"Quorvia", "Unghi", "nesuportat", false, {}},
                    {"Quorvia", "Blocat", "intreg", false, {}},
                    {"Altele", "Tip", "lista", true, {"locuințe", "servicii"}}};
    for (std::size_t i = 0; i < ours.size(); ++i) {
        EXPECT_EQ(expected[i].group, ours[i].group) << i;
        EXPECT_EQ(expected[i].name, ours[i].name) << i;
        EXPECT_EQ(expected[i].kind, ours[i].kind) << i;
        EXPECT_EQ(expected[i].editable, ours[i].editable) << i;
        EXPECT_EQ(expected[i].options, ours[i].enumValues) << i;
    }
}

TEST_F(DefinitionsTest, anyFailureEndsTheDefinitionRead) {
    host.test().failNth("properties.groups", 1, Host::kErrGeneral);
    auto groups = inventory.readPropertyDefinitions();
    ASSERT_FALSE(groups.has_value());
    EXPECT_EQ("ProjectInventoryImpl::readPropertyDefinitions/Groups", groups.error().where);

    auto all = host.properties().groups();
    ASSERT_TRUE(all.has_value());
    std::size_t position = 0;
    while ((*all)[position].guid != second) ++position;
    host.test().failNth("properties.definitions", static_cast<int>(position) + 1, Host::kErrGeneral);
    auto definitions = inventory.readPropertyDefinitions();
    ASSERT_FALSE(definitions.has_value());
    EXPECT_EQ("ProjectInventoryImpl::readPropertyDefinitions/Definitions", definitions.error().where);
    EXPECT_EQ("ACAPI call failed for group " + text(second), definitions.error().message);
}

}  // namespace
}  // namespace QV::AcBridge::detail::testing
