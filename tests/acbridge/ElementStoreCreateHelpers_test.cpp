#include <gtest/gtest.h>

#include "ElementStoreCreateFixture.hpp"
#include "acbridge/common/NumeZona.hpp"
#include "acbridge/common/StiluriSimbologie.hpp"

namespace QV::Test::StoreCreate {
namespace {

using AcBridge::NumarSiNume;

TEST(NumeSiNumarZona, explicitTextsWinThenTheLayersCodeColumn) {
    using Attrs = std::vector<std::pair<std::string, Core::Model::AttributeValue>>;
    const std::string denumire = "Zon\xC4\x83 comer\xC8\x9B \xC8\x99i servicii";
    struct Case {
        const char* name;
        std::string layer;
        Attrs attributes;
        NumarSiNume expected;
    } cases[] = {
        {"code column and name", "ZFPropusa", {{"Cod_ZF", std::string("ZF10")}, {"Denumire", denumire}},
         {"ZF10", denumire}},
        {"explicit number wins", "ZFPropusa",
         {{"Cod_ZF", std::string("ZF10")}, {"Denumire", denumire}, {"zone:roomNoStr", std::string("7")}},
         {"7", denumire}},
        {"explicit name wins", "ZFPropusa", {{"Denumire", denumire}, {"zone:roomName", std::string("Parc")}},
         {"", "Parc"}},
        {"no name: the schema layer", "ZFPropusa", {{"Cod_ZF", std::string("ZF10")}}, {"ZF10", "ZFPropusa"}},
        {"another layer's code column is not a code", "ZonaReglementareSuplimentara",
         {{"Cod_ZF", std::string("ZF10")}, {"Cod_ZRS", std::string("ZRS02")}}, {"ZRS02", "ZonaReglementareSuplimentara"}},
        {"layer without a column: any Cod_ key, the last wins", "Parcele",
         {{"Cod_A", std::string("A1")}, {"Cod_B", std::string("B2")}, {"Cod_", std::string("none")}}, {"B2", "Parcele"}},
        {"values that are not text are ignored", "ZFPropusa",
         {{"Cod_ZF", std::int64_t{10}}, {"zone:roomNoStr", 3.5}, {"Denumire", std::string("")}}, {"", "ZFPropusa"}},
        {"percent signs are plain text", "ZFPropusa", {{"Cod_ZF", std::string("%s%n")}}, {"%s%n", "ZFPropusa"}},
    };
    for (const auto& c : cases) {
        ElementSpec spec;
        spec.schemaLayer = c.layer;
        for (const auto& [k, v] : c.attributes) spec.attributes.set(k, v);
        EXPECT_EQ(AcBridge::NumeSiNumarZona(spec), c.expected) << c.name;
    }
}

TEST(CopiazaInUniBuffer, cutsToCapacityOnWholeCharacters) {
    const std::string tree = "\xF0\x9F\x8C\xB3";  // two UTF-16 units
    struct Case {
        const char* name;
        std::size_t capacity;
        std::string text;
        std::string expected;
    } cases[] = {
        {"fits", 32, "ZF10", "ZF10"},
        {"terminator counts", 5, "ABCDE", "ABCD"},
        {"surrogate pair not split", 5, "ABC" + tree, "ABC"},
        {"surrogate pair that fits", 6, "ABC" + tree, "ABC" + tree},
        {"two-byte letter is one unit", 3, "\xC8\x99\xC8\x9B\xC4\x83", "\xC8\x99\xC8\x9B"},
        {"format characters copied as data", 32, "100% %s %n", "100% %s %n"},
        {"no room at all", 0, "x", ""},
    };
    for (const auto& c : cases) {
        std::string buffer = "old";
        AcBridge::CopiazaInUniBuffer(buffer, c.capacity, c.text);
        EXPECT_EQ(buffer, c.expected) << c.name;
    }
}

class SymbologyStyleTest : public StoreCreateTest {
protected:
    std::optional<std::int32_t> lineType(std::string_view style) {
        return inStep([&] { return AcBridge::PuneTipulDeLinie(store, style); });
    }
    std::optional<std::int32_t> hatch(std::string_view style) {
        return inStep([&] { return AcBridge::PuneHasuraZonei(store, style); });
    }
};

TEST_F(SymbologyStyleTest, lineStylesFindOrMakeTheirLineType) {
    // The solid line names the project's first solid line type and makes nothing.
    auto solid = lineType("linie:plina");
    EXPECT_EQ(solid, std::optional<std::int32_t>(1));
    EXPECT_EQ(hostCalls("attributes.create"), 0u);

    host.test().clearCalls();
    auto dashed = lineType("linie:intrerupta");
    ASSERT_TRUE(dashed.has_value());
    auto attribute = host.attributes().get(Host::AttributeType::Line, *dashed);
    ASSERT_TRUE(attribute.has_value());
    EXPECT_TRUE(attribute->name.starts_with("QV 1022 \xC2\xB7 "));
    const auto& data = std::get<Host::LineTypeData>(attribute->body);
    EXPECT_EQ(data.kind, 1);
    EXPECT_EQ(data.headerFlags, 1);
    EXPECT_DOUBLE_EQ(data.scale, 1.0);
    EXPECT_FALSE(data.items.empty());
    EXPECT_EQ(hostCalls("attributes.create"), 1u);

    // Again: from the cache, nothing created.
    host.test().clearCalls();
    auto again = lineType("linie:intrerupta");
    EXPECT_EQ(again, dashed);
    EXPECT_EQ(hostCalls("attributes.create"), 0u);
    EXPECT_EQ(hostCalls("attributes.list"), 0u);

    // Renamed by the planner: made again under its name.
    attribute->name = "Mine";
    ASSERT_EQ(Host::kOk, host.undo().run("rename", [&] { return host.attributes().modify(*attribute); }));
    auto remade = lineType("linie:intrerupta");
    ASSERT_TRUE(remade.has_value());
    EXPECT_NE(*remade, *dashed);
    EXPECT_TRUE(attributeName(Host::AttributeType::Line, *remade).starts_with("QV 1022 \xC2\xB7 "));
}

TEST_F(SymbologyStyleTest, solidLineWithoutOneInTheProjectGivesNothing) {
    ASSERT_EQ(Host::kOk, host.undo().run("rm", [&] { return host.attributes().remove(Host::AttributeType::Line, 1); }));
    auto solid = lineType("linie:plina");
    EXPECT_FALSE(solid.has_value());
    EXPECT_EQ(hostCalls("attributes.create"), 0u);
}

TEST_F(SymbologyStyleTest, hatchStylesBuildTheirFillLines) {
    struct Case {
        const char* style;
        std::vector<double> parts;
    } cases[] = {
        {"hasura:buline", {0.2, 1.8}},
        {"hasura:diagonale", {2, 0}},  // continuous: the drawn piece is the spacing
    };
    for (const auto& c : cases) {
        auto index = hatch(c.style);
        ASSERT_TRUE(index.has_value()) << c.style;
        auto attribute = host.attributes().get(Host::AttributeType::Fill, *index);
        ASSERT_TRUE(attribute.has_value());
        const auto& fill = std::get<Host::FillData>(attribute->body);
        EXPECT_EQ(fill.kind, 0);
        EXPECT_EQ(fill.headerFlags, 12);
        EXPECT_DOUBLE_EQ(fill.spacingX, 0.001);
        ASSERT_EQ(fill.lines.size(), 1u) << c.style;
        EXPECT_EQ(fill.lines[0].partCount, 2);
        EXPECT_EQ(fill.lines[0].firstPart, 0);
        EXPECT_EQ(fill.parts, c.parts) << c.style;
    }

    // Two families: directions in radians, each with its own pair of parts.
    auto romburi = hatch("hasura:romburi");
    const auto fill = std::get<Host::FillData>(host.attributes().get(Host::AttributeType::Fill, *romburi)->body);
    ASSERT_EQ(fill.lines.size(), 2u);
    EXPECT_DOUBLE_EQ(fill.lines[0].direction, 45 * 0.017453292519943295);
    EXPECT_EQ(fill.lines[1].firstPart, 2);
    EXPECT_EQ(fill.parts.size(), 4u);
}

TEST_F(SymbologyStyleTest, planersOwnAttributeOfThatNameIsTakenUnchanged) {
    Host::Attribute mine;
    mine.type = Host::AttributeType::Fill;
    mine.name = "QV 1022 \xC2\xB7 romburi";
    Host::FillData data;
    data.kind = 2;
    mine.body = data;
    ASSERT_EQ(Host::kOk, host.undo().run("mine", [&] { return host.attributes().create(mine); }));
    host.test().clearCalls();
    auto index = hatch("hasura:romburi");
    EXPECT_EQ(index, std::optional<std::int32_t>(mine.index));
    EXPECT_EQ(hostCalls("attributes.create"), 0u);
    EXPECT_EQ(std::get<Host::FillData>(host.attributes().get(Host::AttributeType::Fill, mine.index)->body).kind, 2);
}

TEST_F(SymbologyStyleTest, stylesWithoutDefinitionOrRefusedByTheHostGiveNothing) {
    for (const char* style : {"umplere", "contur", "", "hasura:necunoscuta"}) {
        auto fill = hatch(style);
        auto line = lineType(style);
        EXPECT_FALSE(fill.has_value()) << style;
        EXPECT_FALSE(line.has_value()) << style;
    }
    EXPECT_EQ(hostCalls("attributes.create"), 0u);
    EXPECT_EQ(hostCalls("attributes.list"), 0u);

    host.test().failAlways("attributes.create", Host::kErrRefused);
    auto line = lineType("linie:intrerupta");
    auto fill = hatch("hasura:grila");
    EXPECT_FALSE(line.has_value());
    EXPECT_FALSE(fill.has_value());
    const std::string code = std::to_string(Host::kErrRefused);
    EXPECT_NE(logText().find(" WARN acbridge.elementstore tipul de linie linie:intrerupta nu s-a putut crea (" + code +
                             "); linia ramane pe tipul uneltei\n"),
              std::string::npos)
        << logText();
    EXPECT_NE(logText().find(" WARN acbridge.elementstore hasura hasura:grila nu s-a putut crea (" + code +
                             "); zona ramane cum era\n"),
              std::string::npos);
    EXPECT_EQ(code.front(), '-');  // host codes print as negative numbers
}

}  // namespace
}  // namespace QV::Test::StoreCreate
