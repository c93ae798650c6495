#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "PropertyFixture.hpp"

namespace QV::AcBridge::detail::testing {
namespace {

using Host::kOk;

// A user group with one definition of each kind, offered on elements of one item.
class PropertyValueEditsTest : public PropertyTest {
protected:
    Host::Guid item;
    Host::Guid group;
    AcGuid element;

    void SetUp() override {
        item = makeItem(makeSystem("Uniclass"), "Ss_10");
        group = makeGroup("Date proiect");
        element = zone(0);
        classify(element, item);
    }

    Host::PropertyDefinition def(const std::string& name, Host::ValueType type,
                                 Host::CollectionType collection = Host::CollectionType::Single,
                                 Host::MeasureType measure = Host::MeasureType::Default,
                                 std::vector<Host::EnumOption> options = {}) {
        Host::PropertyDefinition d;
        d.group = group;
        d.name = name;
        d.valueType = type;
        d.collection = collection;
        d.measure = measure;
        d.options = std::move(options);
        d.availability = {item};
        change([&] { return host.properties().createDefinition(d); });
        return d;
    }

    static std::string text(const Host::Guid& g) { return TextDinGuid(fromHostGuid(g)); }

    Core::Result<std::int32_t> write(std::vector<PropertyValueEdit> edits) {
        return inStep([&] { return writer.writePropertyValues(edits); });
    }

    std::vector<Host::Value> stored(const Host::Guid& definition) {
        auto r = host.properties().value(toHostGuid(element), definition);
        if (!r || r->isDefault) return {};
        return r->value.values;
    }
};

TEST_F(PropertyValueEditsTest, textsBecomeValuesOfTheDefinitionsKind) {
    const auto intDef = def("Niveluri", Host::ValueType::Integer);
    const auto realDef = def("Suprafata", Host::ValueType::Real, Host::CollectionType::Single, Host::MeasureType::Area);
    const auto textDef = def("Nume", Host::ValueType::String);
    const auto boolDef = def("Aprobat", Host::ValueType::Boolean);
    const auto enumDef = def("Regim", Host::ValueType::String, Host::CollectionType::SingleEnum,
                             Host::MeasureType::Default,
                             {{Host::Value::ofText("k1"), "P+1"}, {Host::Value::ofText("k2"), "P+2"}});
    const struct {
        const Host::PropertyDefinition* definition;
        const char* text;
        Host::Value stored;
    } cases[] = {
        {&intDef, "42", Host::Value::ofInteger(42)},
        {&intDef, "-2147483648", Host::Value::ofInteger(-2147483648LL)},
        {&realDef, "1e3", Host::Value::ofReal(1000)},
        {&realDef, "-0.5", Host::Value::ofReal(-0.5)},
        {&textDef, " cu blancuri ", Host::Value::ofText(" cu blancuri ")},
        {&boolDef, "false", Host::Value::ofBool(false)},
        {&enumDef, "P+2", Host::Value::ofText("k2")},
    };
    for (const auto& c : cases) {
        auto r = write({{element, text(c.definition->guid), c.text}});
        ASSERT_TRUE(r.has_value()) << c.text << ": " << r.error().message;
        EXPECT_EQ(1, *r);
        EXPECT_EQ(std::vector<Host::Value>{c.stored}, stored(c.definition->guid)) << c.text;
    }
}

TEST_F(PropertyValueEditsTest, textsThatDoNotFitAreRefusedNamingTheKind) {
    const auto intDef = def("Niveluri", Host::ValueType::Integer);
    const auto realDef = def("Suprafata", Host::ValueType::Real);
    const auto angleDef = def("Unghi", Host::ValueType::Real, Host::CollectionType::Single, Host::MeasureType::Angle);
    const auto boolDef = def("Aprobat", Host::ValueType::Boolean);
    const auto enumDef = def("Regim", Host::ValueType::String, Host::CollectionType::SingleEnum,
                             Host::MeasureType::Default, {{Host::Value::ofText("k1"), "P+1"}});
    const struct {
        const Host::PropertyDefinition* definition;
        const char* text;
        const char* kind;
    } cases[] = {
        {&intDef, " 42", "intreg"},  {&intDef, "42 ", "intreg"},     {&intDef, "4.2", "intreg"},
        {&intDef, "3000000000", "intreg"}, {&realDef, "inf", "real"}, {&realDef, "nan", "real"},
        {&realDef, "1,5", "real"},   {&angleDef, "90", "nesuportat"}, {&boolDef, "True", "bool"},
        {&boolDef, "1", "bool"},     {&enumDef, "k1", "lista"},
    };
    for (const auto& c : cases) {
        auto r = write({{element, text(c.definition->guid), c.text}});
        ASSERT_FALSE(r.has_value()) << c.text;
        EXPECT_EQ(Core::ErrorCode::BadArgument, r.error().code);
        EXPECT_EQ("PropertyWriterImpl::writePropertyValues", r.error().where);
        EXPECT_EQ("value \"" + std::string(c.text) + "\" does not fit property " + text(c.definition->guid) + " (" +
                      c.kind + ") on element " + TextDinGuid(element),
                  r.error().message);
        EXPECT_TRUE(stored(c.definition->guid).empty()) << c.text;
    }
}

TEST_F(PropertyValueEditsTest, onlyTheAddOnsLowercaseIdentifierTextIsAccepted) {
    const auto d = def("Nume", Host::ValueType::String);
    const std::string good = text(d.guid);
    std::string upper = good;
    for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (const std::string& bad : {upper, "{" + good + "}", d.guid.text(), good.substr(1), std::string()}) {
        auto r = write({{element, bad, "x"}});
        ASSERT_FALSE(r.has_value()) << bad;
        EXPECT_EQ(Core::ErrorCode::BadArgument, r.error().code);
        EXPECT_EQ("not a property definition guid: \"" + bad + "\"", r.error().message);
    }
}

TEST_F(PropertyValueEditsTest, hostRefusalsNameTheDefinitionAndTheElement) {
    const auto d = def("Nume", Host::ValueType::String);
    const auto elsewhere = [&] {
        Host::PropertyDefinition x;
        x.group = group;
        x.name = "Altundeva";
        x.valueType = Host::ValueType::String;
        change([&] { return host.properties().createDefinition(x); });
        return x;
    }();
    const std::string el = TextDinGuid(element);

    // Not offered on the element.
    auto na = write({{element, text(elsewhere.guid), "x"}});
    ASSERT_FALSE(na.has_value());
    EXPECT_EQ(Core::ErrorCode::NotFound, na.error().code);
    EXPECT_EQ("property " + text(elsewhere.guid) + " is not available on element " + el, na.error().message);

    // An identifier the host does not know.
    const std::string unknown = "00112233-4455-6677-8899-aabbccddeeff";
    auto rd = write({{element, unknown, "x"}});
    ASSERT_FALSE(rd.has_value());
    EXPECT_EQ(Core::ErrorCode::HostApi, rd.error().code);
    EXPECT_EQ("ACAPI call failed reading property " + unknown + " on element " + el, rd.error().message);

    // The element's layer refuses the change.
    host.test().failNth("properties.setValue", 1, Host::kErrLayerLocked);
    auto wr = write({{element, text(d.guid), "x"}});
    ASSERT_FALSE(wr.has_value());
    EXPECT_EQ(Core::ErrorCode::LayerLocked, wr.error().code);
    EXPECT_EQ("the layer is locked writing property " + text(d.guid) + " on element " + el, wr.error().message);
    EXPECT_EQ(Host::kErrLayerLocked, wr.error().nativeCode);
}

TEST_F(PropertyValueEditsTest, theFirstErrorEndsTheCallAndEarlierValuesStay) {
    const auto a = def("A", Host::ValueType::String);
    const auto b = def("B", Host::ValueType::Integer);
    const auto c = def("C", Host::ValueType::String);
    auto r = write({{element, text(a.guid), "unu"}, {element, text(b.guid), "doi"}, {element, text(c.guid), "trei"}});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(std::vector<Host::Value>{Host::Value::ofText("unu")}, stored(a.guid));
    EXPECT_TRUE(stored(c.guid).empty());

    auto ok = write({{element, text(a.guid), "x"}, {element, text(b.guid), "+7"}});
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(2, *ok);
    EXPECT_EQ(std::vector<Host::Value>{Host::Value::ofInteger(7)}, stored(b.guid));

    host.test().clearCalls();
    EXPECT_EQ(0, *writer.writePropertyValues({}));
    EXPECT_TRUE(host.test().calls().empty());
}

}  // namespace
}  // namespace QV::AcBridge::detail::testing
