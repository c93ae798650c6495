#include "acbridge/properties/detail/ValueFromText.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "api/ProjectTypes.hpp"

namespace QV::AcBridge::detail {
namespace {

Host::PropertyDefinition single(Host::ValueType type) {
    Host::PropertyDefinition d;
    d.valueType = type;
    return d;
}

TEST(ValueFromText, numbersAreReadWholeWithOneOptionalSign) {
    const struct {
        Host::ValueType type;
        const char* text;
        std::optional<Host::Value> value;
    } cases[] = {
        {Host::ValueType::Integer, "+5", Host::Value::ofInteger(5)},
        {Host::ValueType::Integer, "-0", Host::Value::ofInteger(0)},
        {Host::ValueType::Integer, "2147483647", Host::Value::ofInteger(2147483647)},
        {Host::ValueType::Integer, "2147483648", std::nullopt},
        {Host::ValueType::Integer, "-2147483649", std::nullopt},
        {Host::ValueType::Integer, "99999999999999999999", std::nullopt},
        {Host::ValueType::Integer, "+-5", std::nullopt},
        {Host::ValueType::Integer, "", std::nullopt},
        {Host::ValueType::Integer, "+", std::nullopt},
        {Host::ValueType::Integer, "0x10", std::nullopt},
        {Host::ValueType::Integer, "1e3", std::nullopt},
        {Host::ValueType::Real, "+2.5", Host::Value::ofReal(2.5)},
        {Host::ValueType::Real, ".5", Host::Value::ofReal(0.5)},
        {Host::ValueType::Real, "-1E-2", Host::Value::ofReal(-0.01)},
        {Host::ValueType::Real, "1e", std::nullopt},
        {Host::ValueType::Real, "1e999", std::nullopt},
        {Host::ValueType::Real, "-inf", std::nullopt},
        {Host::ValueType::Real, "\t1", std::nullopt},
        {Host::ValueType::Real, "", std::nullopt},
        {Host::ValueType::Guid, "x", std::nullopt},
        {Host::ValueType::Undefined, "x", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value, ValueFromText(single(c.type), c.text)) << c.text;
}

TEST(ValueFromText, collectionsOtherThanSingleChoiceAreNotWritten) {
    for (auto collection : {Host::CollectionType::List, Host::CollectionType::MultiEnum}) {
        auto d = single(Host::ValueType::String);
        d.collection = collection;
        d.options = {{Host::Value::ofText("k"), "v"}};
        EXPECT_EQ(std::nullopt, ValueFromText(d, "v"));
    }
}

TEST(ValueFromText, theFirstOptionWithTheDisplayTextGivesItsKey) {
    auto d = single(Host::ValueType::Integer);
    d.collection = Host::CollectionType::SingleEnum;
    d.options = {{Host::Value::ofInteger(1), "Da"}, {Host::Value::ofInteger(2), "Da"}, {Host::Value::ofInteger(3), "Nu"}};
    EXPECT_EQ(Host::Value::ofInteger(1), ValueFromText(d, "Da"));
    EXPECT_EQ(std::nullopt, ValueFromText(d, "da"));
}

TEST(VariantText, canonicalTextsOfValues) {
    const struct {
        Host::Value value;
        std::optional<std::string> text;
    } cases[] = {
        {Host::Value::ofInteger(-12), "-12"},
        {Host::Value::ofReal(0.1), "0.1"},
        {Host::Value::ofReal(1e20), "1e+20"},
        {Host::Value::ofReal(123456789.123456789), "123456789.123457"},
        {Host::Value::ofReal(std::numeric_limits<double>::infinity()), std::nullopt},
        {Host::Value::ofText("ă"), "ă"},
        {Host::Value::ofBool(true), "true"},
        {Host::Value::ofGuid(Host::Guid::random()), std::nullopt},
        {Host::Value{}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, VariantText(c.value)) << c.text.value_or("<none>");
}

TEST(AuthoredText, yearsBeyondFourDigitsAreCutToTenCharacters) {
    EXPECT_EQ("0987-12-31", AuthoredText(Core::Model::Date{987, 12, 31}));
    EXPECT_EQ("12345-01-0", AuthoredText(Core::Model::Date{12345, 1, 2}));
    EXPECT_EQ("-1.000000", AuthoredText(-1.0));
}

}  // namespace
}  // namespace QV::AcBridge::detail
