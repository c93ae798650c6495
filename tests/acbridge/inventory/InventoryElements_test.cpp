// Elements by type, layer, story or GUID, paged, with classification and property values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "InventoryFixture.hpp"

namespace QV::AcBridge::detail::testing {
namespace {

using Host::ElementType;

class ElementsTest : public InventoryTest {
protected:
    std::int32_t other = 0;
    // Creation order: w1, w2, s1, z1, z2.
    Host::Guid w1, w2, s1, z1, z2;

    void SetUp() override {
        change([&] { return host.project().setStories({{0, "Parter", 0}, {1, "Etaj", 3}}); });
        other = makeLayer("Zonificare");
        w1 = makeElement(ElementType::Wall, 1, 0);
        w2 = makeElement(ElementType::Wall, other, 0);
        s1 = makeElement(ElementType::Slab, 1, 1);
        z1 = makeElement(ElementType::Zone, other, 1);
        z2 = makeElement(ElementType::Zone, 1, 0);
    }

    std::vector<std::string> guidsOf(const ElementsResult& r) {
        std::vector<std::string> out;
        for (const auto& e : r.elements) out.push_back(e.guid);
        return out;
    }
};

TEST_F(ElementsTest, filtersTypesAndPagingTable) {
    const std::string W1 = text(w1), W2 = text(w2), S1 = text(s1), Z1 = text(z1), Z2 = text(z2);
    struct Case {
        const char* what;
        ElementQuery q;
        std::vector<std::string> expected;
        std::int32_t total;
    };
    auto query = [](auto edit) {
        ElementQuery q;
        edit(q);
        return q;
    };
    const Case cases[] = {
        {"everything", {}, {W1, W2, S1, Z1, Z2}, 5},
        {"limit 0 runs to the end", query([](auto& q) { q.offset = 2; }), {S1, Z1, Z2}, 5},
        {"negative offset counts as 0", query([](auto& q) { q.offset = -3; q.limit = 2; }), {W1, W2}, 5},
        {"offset past the end", query([](auto& q) { q.offset = 10; q.limit = 2; }), {}, 5},
        {"huge limit", query([](auto& q) { q.offset = 4; q.limit = 2147483647; }), {Z2}, 5},
        {"type outside types", query([](auto& q) { q.type = "Zone"; q.types = {"Wall", "Slab"}; }), {}, 0},
        {"type inside types", query([](auto& q) { q.type = "Zone"; q.types = {"Zone", "Wall"}; }), {Z1, Z2}, 2},
        {"types in their order, once", query([](auto& q) { q.types = {"Zone", "Wall", "Zone"}; }), {Z1, Z2, W1, W2}, 4},
        {"one layer", query([](auto& q) { q.layerIndex = 2; }), {W2, Z1}, 2},
        {"layers and stories", query([](auto& q) { q.layers = {1}; q.stories = {0}; }), {W1, Z2}, 2},
        {"guids checked against the type",
         query([&](auto& q) { q.type = "Zone"; q.guids = {Z1, W1, Z1}; }),
         {Z1, Z1},
         2},
        {"guids of any type", query([&](auto& q) { q.guids = {S1, W1}; }), {S1, W1}, 2},
    };
    ASSERT_EQ(2, other);
    for (const auto& c : cases) {
        auto r = inventory.readElements(c.q);
        ASSERT_TRUE(r.has_value()) << c.what << ": " << r.error().message;
        EXPECT_EQ(c.expected, guidsOf(*r)) << c.what;
        EXPECT_EQ(c.total, r->total) << c.what;
        EXPECT_EQ(c.q.offset, r->offset) << c.what;
        EXPECT_EQ(c.q.limit, r->limit) << c.what;
        EXPECT_TRUE(r->errors.empty()) << c.what;
    }
}

TEST_F(ElementsTest, recordCarriesTypeLayerStoryAndOwnership) {
    change([&] { return host.elements().setUserData(z1, Host::UserData{1, 0x5757, 0, {9}}); });
    ElementQuery q;
    q.guids = {text(s1), text(z1)};
    auto r = inventory.readElements(q);
    ASSERT_TRUE(r.has_value());
    ASSERT_EQ(2u, r->elements.size());
    EXPECT_EQ("Slab", r->elements[0].type);
    EXPECT_EQ(1, r->elements[0].layerIndex);
    EXPECT_EQ(1, r->elements[0].storyIndex);
    EXPECT_EQ("Archicad Layer", r->elements[0].layerName);
    EXPECT_FALSE(r->elements[0].qvManaged);
    EXPECT_EQ("Zone", r->elements[1].type);
    EXPECT_EQ("Zonificare", r->elements[1].layerName);
    EXPECT_TRUE(r->elements[1].qvManaged);
    EXPECT_EQ("", r->elements[1].classification);

    q.type = "Zone";
    r = inventory.readElements(q);
    ASSERT_EQ(1u, r->elements.size());
    EXPECT_EQ("Zone", r->elements[0].type);
}

TEST_F(ElementsTest, badInputEndsTheRead) {
    std::string upper = text(w1);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    struct Case {
        const char* what;
        ElementQuery q;
        Core::ErrorCode code;
        std::string message;
    };
    ElementQuery wall;
    wall.type = "wall";
    ElementQuery inTypes;
    inTypes.types = {"Zone", "Zona"};
    ElementQuery upperGuid;
    upperGuid.guids = {text(w2), upper};
    ElementQuery badProperty;
    badProperty.propertyGuids = {"{" + text(w1) + "}"};
    const Case cases[] = {
        {"lower-case type", wall, Core::ErrorCode::Invalid, "unknown element type \"wall\" -- supported: Wall,"},
        {"unknown in types", inTypes, Core::ErrorCode::Invalid, "unknown element type \"Zona\" -- supported: Wall,"},
        {"upper-case guid", upperGuid, Core::ErrorCode::BadArgument, "not an element guid: \"" + upper + "\""},
        {"braced property guid", badProperty, Core::ErrorCode::BadArgument,
         "not a property definition guid: \"{" + text(w1) + "}\""},
    };
    for (const auto& c : cases) {
        auto r = inventory.readElements(c.q);
        ASSERT_FALSE(r.has_value()) << c.what;
        EXPECT_EQ(c.code, r.error().code) << c.what;
        EXPECT_EQ("ProjectInventoryImpl::readElements", r.error().where) << c.what;
        EXPECT_TRUE(r.error().message.starts_with(c.message)) << c.what << ": " << r.error().message;
    }

    ElementQuery two;
    two.types = {"Wall", "Zone"};
    host.test().failNth("elements.list", 2, Host::kErrGeneral);
    auto listed = inventory.readElements(two);
    ASSERT_FALSE(listed.has_value());
    EXPECT_EQ("ProjectInventoryImpl::readElements", listed.error().where);
    EXPECT_EQ(Host::kErrGeneral, listed.error().nativeCode);

    // An unreadable header drops the element with an item error.
    host.test().failNth("elements.get", 2, Host::kErrGeneral);
    auto r = inventory.readElements({});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(4, r->total);
    EXPECT_EQ((std::vector<ItemError>{{"element " + text(w2), "ACAPI_Element_GetHeader failed"}}), r->errors);
}

class ElementPropertiesTest : public ElementsTest {
protected:
    Host::Guid group, system, item, unnamed, code, choice, hidden;

    void SetUp() override {
        ElementsTest::SetUp();
        change([&] {
            Host::PropertyGroup g;
            g.name = "Quorvia";
            if (auto c = host.properties().createGroup(g)) return c;
            group = g.guid;
            Host::ClassificationSystem s;
            s.name = "MDLPA 904";
            if (auto c = host.classifications().createSystem(s)) return c;
            system = s.guid;
            Host::ClassificationItem it;
            it.system = system;
            it.id = "QV";
            it.name = "Zonă funcțională";
            if (auto c = host.classifications().createItem(it)) return c;
            item = it.guid;
            Host::ClassificationSystem s2;
            s2.name = "Altul";
            if (auto c = host.classifications().createSystem(s2)) return c;
            Host::ClassificationItem bare;
            bare.system = s2.guid;
            bare.id = "X";
            if (auto c = host.classifications().createItem(bare)) return c;
            unnamed = bare.guid;

            auto define = [&](const char* name, Host::CollectionType coll, Host::ValueType type,
                              std::vector<Host::EnumOption> options, std::vector<Host::Guid> availability,
                              Host::Guid& out) {
                Host::PropertyDefinition d;
                d.group = group;
                d.name = name;
                d.collection = coll;
                d.valueType = type;
                d.options = std::move(options);
                if (!d.options.empty()) d.defaultValue.values = {d.options.front().key};
                d.availability = std::move(availability);
                auto c = host.properties().createDefinition(d);
                out = d.guid;
                return c;
            };
            if (auto c = define("Cod", Host::CollectionType::Single, Host::ValueType::String, {}, {item}, code)) return c;
            if (auto c = define("Tip", Host::CollectionType::SingleEnum, Host::ValueType::String,
                                {{Host::Value::ofText("k1"), "locuințe"}, {Host::Value::ofText("k2"), "servicii"}},
                                {item}, choice))
                return c;
            if (auto c = define("Ascuns", Host::CollectionType::Single, Host::ValueType::Integer, {}, {}, hidden))
                return c;
            if (auto c = host.classifications().classify(z1, item)) return c;
            if (auto c = host.classifications().classify(z1, unnamed)) return c;
            if (auto c = host.classifications().classify(z2, item)) return c;
            if (auto c = host.properties().setValue(z1, code, {Host::ValueStatus::Normal, {Host::Value::ofText("L1a")}}))
                return c;
            return host.properties().setValue(z1, choice, {Host::ValueStatus::Normal, {Host::Value::ofText("k2")}});
        });
        // The stored key of z1 stops matching any option.
        auto d = *host.properties().definition(choice);
        d.options = {{Host::Value::ofText("k1"), "locuințe"}, {Host::Value::ofText("k3"), "mixt"}};
        change([&] { return host.properties().modifyDefinition(d); });
    }

    ElementQuery zones(bool withProperties = false) {
        ElementQuery q;
        q.type = "Zone";
        q.propertyGuids = {text(code), text(choice), text(hidden), ghost};
        q.withAvailability = true;
        q.withProperties = withProperties;
        return q;
    }
    const std::string ghost = "00112233-4455-6677-8899-aabbccddeeff";
};

TEST_F(ElementPropertiesTest, requestedPropertiesSplitIntoValuesUnreadableAndAbsent) {
    auto r = inventory.readElements(zones());
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->errors.empty());
    ASSERT_EQ(2u, r->elements.size());
    const auto& a = r->elements[0];
    EXPECT_EQ("Zonă funcțională; X", a.classification);
    EXPECT_EQ((std::map<std::string, std::string>{{text(code), "L1a"}}), a.values);
    EXPECT_EQ((std::map<std::string, std::string>{{text(code), "L1a"}}), a.displayValues);
    EXPECT_EQ((std::set<std::string>{text(code), text(choice)}), a.availableProperties);
    EXPECT_EQ((std::set<std::string>{text(choice), ghost}), a.unreadableProperties);
    EXPECT_TRUE(a.properties.empty());

    // z2 has the default of its choice ("locuințe") and no code value of its own.
    const auto& b = r->elements[1];
    EXPECT_EQ("Zonă funcțională", b.classification);
    EXPECT_EQ((std::map<std::string, std::string>{{text(choice), "locuințe"}}), b.values);
    EXPECT_EQ((std::set<std::string>{text(code), text(choice)}), b.availableProperties);
    EXPECT_EQ((std::set<std::string>{ghost}), b.unreadableProperties);

    auto without = zones();
    without.withAvailability = false;
    r = inventory.readElements(without);
    EXPECT_TRUE(r->elements[0].availableProperties.empty());
}

TEST_F(ElementPropertiesTest, allPropertiesListedByGroupAndName) {
    auto r = inventory.readElements(zones(true));
    ASSERT_TRUE(r.has_value());
    ASSERT_EQ(2u, r->elements.size());
    // z1's choice key matches no option: the host shows the key itself.
    EXPECT_EQ((std::vector<TextPair>{{"Quorvia.Cod", "L1a"}, {"Quorvia.Tip", "k2"}}), r->elements[0].properties);
    EXPECT_EQ((std::vector<TextPair>{{"Quorvia.Cod", ""}, {"Quorvia.Tip", "locuințe"}}), r->elements[1].properties);

    // Without the group map, properties go by their own name.
    host.test().failNth("properties.groups", 1, Host::kErrGeneral);
    r = inventory.readElements(zones(true));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ((std::vector<ItemError>{{"propertyGroups", "ACAPI_Property_GetPropertyGroups failed"}}), r->errors);
    EXPECT_EQ((std::vector<TextPair>{{"Cod", "L1a"}, {"Tip", "k2"}}), r->elements[0].properties);
}

TEST_F(ElementPropertiesTest, propertyAndClassificationFailuresNeverDropTheElement) {
    const std::string a = "element " + text(z1), b = "element " + text(z2);
    struct Case {
        const char* op;
        int nth;
        bool withProperties;
        std::vector<ItemError> errors;
        std::set<std::string> unreadableOfFirst;
    };
    const Case cases[] = {
        // The batch read of the requested values fails: every resolved one is unreadable.
        {"properties.values", 1, false, {}, {text(code), text(choice), text(hidden), ghost}},
        // The display text of the code cannot be read.
        {"properties.value", 1, false, {}, {text(code), text(choice), ghost}},
        {"classification.ofElement", 1, false, {{a, "ACAPI_Element_GetClassificationItems failed"}},
         {text(choice), ghost}},
        {"classification.item", 2, false, {{a, "classification item unreadable"}}, {text(choice), ghost}},
        {"properties.applicable", 1, true, {{a, "ACAPI_Element_GetPropertyDefinitions failed"}}, {text(choice), ghost}},
        // Calls: z1 requested values, z1 all values …
        {"properties.values", 2, true, {{a, "ACAPI_Element_GetPropertyValues failed"}}, {text(choice), ghost}},
        // Display texts: z1 requested code, then z1's listed Cod.
        {"properties.value", 2, true, {{a + " property Cod", "value unreadable"}}, {text(choice), ghost}},
    };
    for (const auto& c : cases) {
        host.test().failNth(c.op, c.nth, Host::kErrGeneral);
        auto r = inventory.readElements(zones(c.withProperties));
        host.test().clearFaults();
        ASSERT_TRUE(r.has_value()) << c.op;
        ASSERT_EQ(2u, r->elements.size()) << c.op;
        EXPECT_EQ(c.errors, r->errors) << c.op << " #" << c.nth;
        EXPECT_EQ(c.unreadableOfFirst, r->elements[0].unreadableProperties) << c.op << " #" << c.nth;
    }
}

}  // namespace
}  // namespace QV::AcBridge::detail::testing
