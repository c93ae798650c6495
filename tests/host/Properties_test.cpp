#include "api/Properties.hpp"

#include "HostFixture.hpp"

namespace QV::Host {
namespace {

using TestHelpers::HostTest;

class PropertiesTest : public HostTest {
protected:
    Guid group, system, item, other, text, choice, zone;

    void SetUp() override {
        zone = makeZone(0, 0);
        ASSERT_EQ(kOk, step([&] {
                      PropertyGroup g;
                      g.name = "Quorvia";
                      if (Code c = host.properties().createGroup(g)) return c;
                      group = g.guid;
                      ClassificationSystem s;
                      s.name = "MDLPA 904";
                      s.editionVersion = "2023";
                      if (Code c = host.classifications().createSystem(s)) return c;
                      system = s.guid;
                      ClassificationItem it;
                      it.system = system;
                      it.id = "Quorvia";
                      if (Code c = host.classifications().createItem(it)) return c;
                      item = it.guid;
                      ClassificationItem ot;
                      ot.system = system;
                      ot.id = "Altceva";
                      if (Code c = host.classifications().createItem(ot)) return c;
                      other = ot.guid;
                      PropertyDefinition d;
                      d.group = group;
                      d.name = "Cod_ZF";
                      d.valueType = ValueType::String;
                      d.defaultValue.values = {Value::ofText("-")};
                      d.availability = {item};
                      if (Code c = host.properties().createDefinition(d)) return c;
                      text = d.guid;
                      PropertyDefinition e;
                      e.group = group;
                      e.name = "Tip_ZF";
                      e.collection = CollectionType::SingleEnum;
                      e.valueType = ValueType::String;
                      e.options = {{Value::ofText("k1"), "locuinte"}, {Value::ofText("k2"), "servicii"}};
                      e.availability = {item};
                      if (Code c = host.properties().createDefinition(e)) return c;
                      choice = e.guid;
                      return kOk;
                  }));
    }
};

TEST_F(PropertiesTest, availabilityFollowsClassification) {
    EXPECT_EQ(kErrNotAvailable, host.properties().value(zone, text).error());
    EXPECT_TRUE(host.properties().applicable(zone)->empty());
    ASSERT_EQ(kOk, step([&] { return host.classifications().classify(zone, item); }));
    EXPECT_EQ((std::vector<Guid>{text, choice}), *host.properties().applicable(zone));
    auto r = host.properties().value(zone, text);
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->isDefault);
    EXPECT_EQ("-", r->value.values.at(0).text);
    // Another item of the same system replaces the first.
    ASSERT_EQ(kOk, step([&] { return host.classifications().classify(zone, other); }));
    EXPECT_EQ((std::vector<std::pair<Guid, Guid>>{{system, other}}), *host.classifications().ofElement(zone));
    EXPECT_EQ(kErrNotAvailable, host.properties().value(zone, text).error());
}

TEST_F(PropertiesTest, valuesAreCheckedAgainstTheDefinition) {
    ASSERT_EQ(kOk, step([&] { return host.classifications().classify(zone, item); }));
    struct Case {
        const char* what;
        Guid* def;
        PropertyValue value;
        Code expected;
    } cases[] = {
        {"text", &text, {ValueStatus::Normal, {Value::ofText("ZF10")}}, kOk},
        {"wrong type", &text, {ValueStatus::Normal, {Value::ofReal(1)}}, kErrBadParameter},
        {"two values for a single", &text, {ValueStatus::Normal, {Value::ofText("a"), Value::ofText("b")}},
         kErrBadParameter},
        {"enum key", &choice, {ValueStatus::Normal, {Value::ofText("k2")}}, kOk},
        {"not an option", &choice, {ValueStatus::Normal, {Value::ofText("k3")}}, kErrBadValue},
        {"null", &text, {ValueStatus::Null, {}}, kOk},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.expected, step([&] { return host.properties().setValue(zone, *c.def, c.value); })) << c.what;
    EXPECT_EQ("servicii", *host.properties().displayText(zone, choice));
    ASSERT_EQ(kOk, step([&] { return host.properties().resetValue(zone, choice); }));
    EXPECT_TRUE(host.properties().value(zone, choice)->isDefault);
}

TEST_F(PropertiesTest, namesAreUniqueWithinAGroupAndASystem) {
    PropertyDefinition d;
    d.group = group;
    d.name = "Cod_ZF";
    EXPECT_EQ(kErrNameInGroup, step([&] { return host.properties().createDefinition(d); }));
    PropertyGroup g;
    g.name = "Quorvia";
    EXPECT_EQ(kErrNameInGroup, step([&] { return host.properties().createGroup(g); }));
    ClassificationItem it;
    it.system = system;
    it.id = "Quorvia";
    EXPECT_EQ(kErrNameInGroup, step([&] { return host.classifications().createItem(it); }));
    PropertyDefinition badDefault;
    badDefault.group = group;
    badDefault.name = "Arie";
    badDefault.valueType = ValueType::Real;
    badDefault.defaultValue.values = {Value::ofText("x")};
    EXPECT_EQ(kErrBadParameter, step([&] { return host.properties().createDefinition(badDefault); }));
}

TEST_F(PropertiesTest, removingADefinitionRemovesItsValues) {
    ASSERT_EQ(kOk, step([&] {
                  if (Code c = host.classifications().classify(zone, item)) return c;
                  return host.properties().setValue(zone, text, {ValueStatus::Normal, {Value::ofText("x")}});
              }));
    ASSERT_EQ(kOk, step([&] { return host.properties().removeDefinition(text); }));
    EXPECT_FALSE(host.elements().get(zone)->properties.count(text));
    EXPECT_EQ(kErrNoSuchObject, host.properties().definition(text).error());
}

TEST_F(PropertiesTest, itemsComeInTreeOrder) {
    Guid child, first;
    ASSERT_EQ(kOk, step([&] {
                  ClassificationItem c;
                  c.system = system;
                  c.parent = item;
                  c.id = "Quorvia.1";
                  if (Code x = host.classifications().createItem(c)) return x;
                  child = c.guid;
                  ClassificationItem f;
                  f.system = system;
                  f.id = "Inainte";
                  if (Code x = host.classifications().createItem(f, item)) return x;  // before "Quorvia"
                  first = f.guid;
                  return kOk;
              }));
    std::vector<std::string> ids;
    const auto items = host.classifications().items(system);
    for (const auto& it : *items) ids.push_back(it.id);
    EXPECT_EQ((std::vector<std::string>{"Inainte", "Quorvia", "Quorvia.1", "Altceva"}), ids);
}

}  // namespace
}  // namespace QV::Host
