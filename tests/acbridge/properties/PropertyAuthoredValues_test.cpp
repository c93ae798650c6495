#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PropertyFixture.hpp"
#include "acbridge/properties/detail/PropertyReaderImpl.hpp"

namespace QV::AcBridge::detail::testing {
namespace {

using Host::kOk;
using Core::Model::AttributeValue;
using Core::Model::Date;

class AuthoredValuesTest : public PropertyTest {
protected:
    Core::Result<std::int32_t> write(std::vector<AuthoredValue> values) {
        return inStep([&] { return writer.writeAuthoredValues(values); });
    }

    std::string storedText(const AcGuid& element, const std::string& column) {
        auto v = ownValue(element, column);
        EXPECT_EQ(1u, v.size()) << column;
        if (v.empty()) return "<none>";
        EXPECT_EQ(Host::ValueType::String, v.front().type);
        return v.front().text;
    }
};

TEST_F(AuthoredValuesTest, storesEveryKindAsItsText) {
    quorviaItem();
    const AcGuid a = zone(0);
    const struct {
        const char* column;
        AttributeValue value;
        const char* text;
    } cases[] = {
        {"REAL", 2.5, "2.500000"},
        {"MIC", 1e-7, "0.000000"},
        {"INTREG", std::int64_t{-3}, "-3"},
        {"DA", true, "true"},
        {"NU", false, "false"},
        {"DATA", Date{2024, 3, 7}, "2024-03-07"},
        {"NIMIC", std::monostate{}, ""},
        {"TEXT", std::string("Zonă mixtă"), "Zonă mixtă"},
    };
    std::vector<AuthoredValue> values;
    for (const auto& c : cases) values.push_back({a, c.column, c.value});
    auto r = write(values);
    ASSERT_TRUE(r.has_value()) << r.error().where;
    EXPECT_EQ(static_cast<std::int32_t>(std::size(cases)), *r);
    for (const auto& c : cases) EXPECT_EQ(c.text, storedText(a, c.column)) << c.column;
}

TEST_F(AuthoredValuesTest, withoutOurItemOnlyClassifiedElementsCount) {
    const Host::Guid other = makeItem(makeSystem("Uniclass"), "Ss_10");
    const AcGuid classified = zone(0), bare = zone(20);
    classify(classified, other);
    auto r = write({{bare, "ZONA", std::string("x")}, {classified, "ZONA", std::string("y")}});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(1, *r);
    EXPECT_EQ("y", storedText(classified, "ZONA"));
}

TEST_F(AuthoredValuesTest, hostFailuresEndTheCallNamingTheColumn) {
    const struct {
        const char* op;
        const char* where;
    } cases[] = {
        {"properties.value", "writeAuthoredValues/Get col=ZONA"},
        {"properties.setValue", "writeAuthoredValues/Set col=ZONA"},
    };
    quorviaItem();
    const AcGuid a = zone(0);
    for (const auto& c : cases) {
        host.test().failNth(c.op, 2, Host::kErrLayerLocked);
        auto r = write({{a, "COD", std::string("1")}, {a, "ZONA", std::string("2")}});
        ASSERT_FALSE(r.has_value()) << c.op;
        // Even a layer refusal is no per-value failure here.
        EXPECT_EQ(Core::ErrorCode::HostApi, r.error().code);
        EXPECT_EQ("ACAPI call failed", r.error().message);
        EXPECT_EQ(c.where, r.error().where);
        EXPECT_EQ(Host::kErrLayerLocked, r.error().nativeCode);
        host.test().clearFaults();
    }
}

TEST_F(AuthoredValuesTest, aDeletedDefinitionIsMadeAgain) {
    quorviaItem();
    const AcGuid a = zone(0);
    ASSERT_TRUE(write({{a, "ZONA", std::string("vechi")}}).has_value());
    change([&] { return host.properties().removeDefinition(definitionNamed(quorviaDefinitions(), "ZONA")->guid); });
    auto r = write({{a, "ZONA", std::string("nou")}});
    ASSERT_TRUE(r.has_value()) << r.error().where;
    EXPECT_EQ(1, *r);
    EXPECT_EQ("nou", storedText(a, "ZONA"));
}

TEST_F(AuthoredValuesTest, emptyBatchAsksTheHostNothing) {
    host.test().clearCalls();
    auto r = writer.writeAuthoredValues({});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(0, *r);
    EXPECT_TRUE(host.test().calls().empty());
}

class PropertyReaderTest : public AuthoredValuesTest {
protected:
    PropertyReaderImpl reader{host};

    Core::Result<Core::Model::AttributeMap> read(const AcGuid& element, std::vector<std::string> columns) {
        return reader.readAuthoredValues(element, columns);
    }
};

TEST_F(PropertyReaderTest, answersOwnValuesByTypeUnderTheNamesAsked) {
    const Host::Guid item = quorviaItem();
    const AcGuid a = zone(0);
    ASSERT_TRUE(write({{a, "REAL", 12.5}, {a, "DATA", Date{2024, 3, 7}}}).has_value());
    const Host::Guid group = quorviaDefinitions().front().group;
    const auto intDef = makeDefinition(group, "NR", Host::ValueType::Integer, {item});
    const auto realDef = makeDefinition(group, "R", Host::ValueType::Real, {item});
    const auto boolDef = makeDefinition(group, "B", Host::ValueType::Boolean, {item});
    const auto guidDef = makeDefinition(group, "G", Host::ValueType::Guid, {item});
    makeDefinition(group, "IMPLICIT", Host::ValueType::String, {item});
    change([&] {
        const Host::Guid e = toHostGuid(a);
        auto& p = host.properties();
        if (auto c = p.setValue(e, intDef.guid, {Host::ValueStatus::Normal, {Host::Value::ofInteger(-7)}})) return c;
        if (auto c = p.setValue(e, realDef.guid, {Host::ValueStatus::Normal, {Host::Value::ofReal(0.25)}})) return c;
        if (auto c = p.setValue(e, boolDef.guid, {Host::ValueStatus::Normal, {Host::Value::ofBool(true)}})) return c;
        return p.setValue(e, guidDef.guid, {Host::ValueStatus::Normal, {Host::Value::ofGuid(Host::Guid::random())}});
    });

    auto r = read(a, {"REAL", "DATA", "NR", "R", "B", "G", "IMPLICIT", "real", "LIPSA"});
    ASSERT_TRUE(r.has_value());
    Core::Model::AttributeMap expected;
    expected.set("REAL", std::string("12.500000"));
    expected.set("DATA", std::string("2024-03-07"));
    expected.set("NR", std::int64_t{-7});
    expected.set("R", 0.25);
    expected.set("B", true);
    EXPECT_EQ(expected, *r);
}

TEST_F(PropertyReaderTest, aColumnAskedTwiceKeepsItsFirstValue) {
    quorviaItem();
    const AcGuid a = zone(0);
    ASSERT_TRUE(write({{a, "ZONA", std::string("L1")}}).has_value());
    auto r = read(a, {"ZONA", "ZONA"});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(1u, r->size());
    EXPECT_EQ(AttributeValue(std::string("L1")), *r->find("ZONA"));
}

TEST_F(PropertyReaderTest, missingGroupOrEmptyListAnswerEmptyWithoutError) {
    const AcGuid a = zone(0);
    auto none = read(a, {"ZONA"});
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
    EXPECT_EQ(0u, quorviaGroupCount());

    host.test().failAlways("properties.groups", Host::kErrGeneral);
    host.test().clearCalls();
    auto empty = read(a, {});
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
    EXPECT_TRUE(host.test().calls().empty());
}

TEST_F(PropertyReaderTest, onlyTheListingsFailTheCall) {
    const struct {
        const char* op;
        const char* where;
    } cases[] = {
        {"properties.groups", "PropertyReaderImpl::readAuthoredValues/Groups"},
        {"properties.definitions", "PropertyReaderImpl::readAuthoredValues/Defs"},
        {"properties.value", nullptr},
    };
    quorviaItem();
    const AcGuid a = zone(0);
    ASSERT_TRUE(write({{a, "ZONA", std::string("L1")}}).has_value());
    for (const auto& c : cases) {
        host.test().failNth(c.op, 1, Host::kErrNoAccessRight);
        auto r = read(a, {"ZONA"});
        if (c.where) {
            ASSERT_FALSE(r.has_value()) << c.op;
            EXPECT_EQ(c.where, r.error().where);
            EXPECT_EQ(Host::kErrNoAccessRight, r.error().nativeCode);
        } else {
            ASSERT_TRUE(r.has_value()) << c.op;
            EXPECT_TRUE(r->empty());
        }
        host.test().clearFaults();
    }
}

}  // namespace
}  // namespace QV::AcBridge::detail::testing
