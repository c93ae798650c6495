#include "api/Properties.hpp"

#include "HostFixture.hpp"

namespace QV::Host {
namespace {

using TestHelpers::HostTest;

// The batch read answers, per definition and in the asked order, what value() answers one by one.
TEST_F(HostTest, batchPropertyValuesFollowTheSingleRead) {
    const Guid zone = makeZone();
    Guid group, item, own, defaulted, hidden;
    ASSERT_EQ(kOk, step([&] {
                  PropertyGroup g;
                  g.name = "G";
                  if (Code c = host.properties().createGroup(g)) return c;
                  group = g.guid;
                  ClassificationSystem s;
                  s.name = "S";
                  if (Code c = host.classifications().createSystem(s)) return c;
                  ClassificationItem it;
                  it.system = s.guid;
                  it.id = "I";
                  if (Code c = host.classifications().createItem(it)) return c;
                  item = it.guid;
                  auto def = [&](const char* name, std::vector<Guid> availability, Guid& out) {
                      PropertyDefinition d;
                      d.group = group;
                      d.name = name;
                      d.valueType = ValueType::Integer;
                      d.availability = std::move(availability);
                      Code c = host.properties().createDefinition(d);
                      out = d.guid;
                      return c;
                  };
                  if (Code c = def("own", {item}, own)) return c;
                  if (Code c = def("defaulted", {item}, defaulted)) return c;
                  if (Code c = def("hidden", {}, hidden)) return c;
                  if (Code c = host.classifications().classify(zone, item)) return c;
                  return host.properties().setValue(zone, own, PropertyValue{ValueStatus::Normal, {Value::ofInteger(7)}});
              }));

    auto r = host.properties().values(zone, {hidden, own, defaulted, own});
    ASSERT_TRUE(r.has_value());
    ASSERT_EQ(4u, r->size());
    EXPECT_EQ(PropertyStatus::NotAvailable, (*r)[0].status);
    EXPECT_EQ(hidden, (*r)[0].definition.guid);
    for (std::size_t i : {std::size_t{1}, std::size_t{3}}) {
        EXPECT_EQ(PropertyStatus::HasValue, (*r)[i].status);
        EXPECT_EQ(host.properties().value(zone, own)->value, (*r)[i].value);
        EXPECT_FALSE((*r)[i].isDefault);
    }
    EXPECT_EQ(PropertyStatus::HasValue, (*r)[2].status);
    EXPECT_EQ(ValueStatus::UserUndefined, (*r)[2].value.status);
    EXPECT_TRUE((*r)[2].isDefault);

    EXPECT_EQ(kErrNoSuchObject, host.properties().values(zone, {own, Guid::random()}).error());
    EXPECT_EQ(kErrNoSuchElement, host.properties().values(Guid::random(), {own}).error());
    host.test().failNth("properties.values", 1, kErrGeneral);
    EXPECT_EQ(kErrGeneral, host.properties().values(zone, {own}).error());
}

}  // namespace
}  // namespace QV::Host
