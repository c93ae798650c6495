#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PropertyFixture.hpp"

namespace QV::AcBridge::detail::testing {
namespace {

using Host::kOk;

class CalcValuesTest : public PropertyTest {
protected:
    Core::Result<CalcWriteResult> write(std::vector<CalcValue> values) {
        return inStep([&] { return writer.writeCalcValues(values); });
    }

    double stored(const AcGuid& element, const std::string& column) {
        auto v = ownValue(element, column);
        EXPECT_EQ(1u, v.size()) << column;
        return v.empty() ? -1 : v.front().real;
    }

    // An element the user classified in a system of their own, as a project without our item has.
    AcGuid userClassifiedZone(double x, const Host::Guid& item, std::int32_t layer = 1) {
        auto e = host.elements().defaults(Host::ElementType::Zone);
        std::get<Host::ZoneData>(e->body).outline = Host::TestHelpers::squareWithHole(x, 0, 10, false);
        e->layer = layer;
        Host::Guid g;
        change([&] {
            auto r = host.elements().create(*e);
            if (!r) return r.error();
            g = *r;
            return host.classifications().classify(g, item);
        });
        return fromHostGuid(g);
    }
};

TEST_F(CalcValuesTest, writesEveryValueOfClassifiedElements) {
    const Host::Guid item = quorviaItem();
    const AcGuid a = zone(0), b = zone(20);
    auto r = write({{a, "Arie_ZF", 100.5}, {b, "Arie_ZF", 42.0}, {a, "Lungime", 7.25}});
    ASSERT_TRUE(r.has_value()) << r.error().where;
    EXPECT_EQ(3, r->written);
    EXPECT_TRUE(r->failures.empty());
    EXPECT_EQ(100.5, stored(a, "Arie_ZF"));
    EXPECT_EQ(42.0, stored(b, "Arie_ZF"));
    EXPECT_EQ(7.25, stored(a, "Lungime"));
    for (const AcGuid& e : {a, b}) {
        auto pairs = *host.classifications().ofElement(toHostGuid(e));
        ASSERT_EQ(1u, pairs.size());
        EXPECT_EQ(item, pairs.front().second);
    }
}

TEST_F(CalcValuesTest, everyElementIsClassifiedBeforeTheFirstValueEvenWhenValuesFail) {
    quorviaItem();
    const AcGuid a = zone(0), b = zone(20);
    host.test().clearCalls();
    host.test().failAlways("properties.setValue", Host::kErrNotReserved);
    auto r = write({{a, "Arie_ZF", 1}, {b, "Arie_ZF", 2}, {a, "AriePlan", 3}});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(0, r->written);
    EXPECT_EQ(3u, r->failures.size());
    std::vector<std::string> ops;
    for (const auto& c : host.test().calls())
        if (c.op == "classification.classify" || c.op == "properties.setValue") ops.push_back(c.op);
    const std::vector<std::string> expected{"classification.classify", "classification.classify",
                                            "properties.setValue", "properties.setValue", "properties.setValue"};
    EXPECT_EQ(expected, ops);
}

TEST_F(CalcValuesTest, withoutOurItemUnclassifiedElementsAreSkippedSilently) {
    const Host::Guid other = makeItem(makeSystem("Uniclass"), "Ss_10");
    const AcGuid classified = userClassifiedZone(0, other);
    const AcGuid bare = zone(20);
    auto r = write({{bare, "Arie_ZF", 1}, {classified, "Arie_ZF", 2}, {bare, "AriePlan", 3}});
    ASSERT_TRUE(r.has_value()) << r.error().where;
    EXPECT_EQ(1, r->written);
    EXPECT_TRUE(r->failures.empty());
    EXPECT_EQ(2.0, stored(classified, "Arie_ZF"));
    EXPECT_TRUE(host.classifications().ofElement(toHostGuid(bare))->empty());
    // The new definition is offered where the written elements are classified.
    const auto defs = quorviaDefinitions();
    const auto* d = definitionNamed(defs, "Arie_ZF");
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(std::vector<Host::Guid>{other}, d->availability);
}

TEST_F(CalcValuesTest, elementRefusalsBecomeFailuresAndTheBatchGoesOn) {
    const struct {
        std::uint16_t layerFlags;
        Host::Code injected;   // on the first write, instead of a real layer refusal
        std::int16_t code;
        const char* text;
    } cases[] = {
        {Host::kLayerLocked, kOk, 22, "Blocat"},
        {Host::kLayerHidden, kOk, 21, "Blocat"},
        {0, Host::kErrNotReserved, 18, ""},
        {0, Host::kErrNoAccessRight, 17, ""},
    };
    const Host::Guid other = makeItem(makeSystem("Uniclass"), "Ss_10");
    const std::int32_t layer = makeLayer("Blocat");
    double x = 0;
    for (const auto& c : cases) {
        const AcGuid refused = userClassifiedZone(x, other, layer);
        const AcGuid fine = userClassifiedZone(x + 20, other);
        x += 50;
        auto attr = *host.attributes().get(Host::AttributeType::Layer, layer);
        attr.flags = c.layerFlags;
        change([&] { return host.attributes().modify(attr); });
        if (c.injected != kOk) host.test().failNth("properties.setValue", 1, c.injected);

        auto r = write({{refused, "Arie_ZF", 1}, {fine, "Arie_ZF", 2}});
        ASSERT_TRUE(r.has_value()) << c.code;
        EXPECT_EQ(1, r->written) << c.code;
        ASSERT_EQ(1u, r->failures.size()) << c.code;
        EXPECT_EQ(refused, r->failures[0].element);
        EXPECT_EQ(c.code, r->failures[0].code);
        EXPECT_EQ(c.text, r->failures[0].text);
        EXPECT_EQ(2.0, stored(fine, "Arie_ZF"));

        attr.flags = 0;
        change([&] { return host.attributes().modify(attr); });
    }
}

TEST_F(CalcValuesTest, otherRefusalsEndTheCallWithTheirCircumstances) {
    quorviaItem();
    const AcGuid a = zone(0);
    host.test().failNth("properties.setValue", 1, Host::kErrRefused);
    auto r = write({{a, "Arie_ZF", 1}});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(Core::ErrorCode::HostApi, r.error().code);
    EXPECT_EQ("ACAPI call failed", r.error().message);
    EXPECT_EQ(Host::kErrRefused, r.error().nativeCode);
    EXPECT_EQ("writeCalcValues/Set avail=1 getErr=0 readStatus=2 selfMatch=1 col=Arie_ZF", r.error().where);
}

TEST_F(CalcValuesTest, aValueOfAnotherTypeIsRefusedAsAnUnavailableWriteWouldBe) {
    // A user's text definition "Arie_ZF" is used as it is, and the host refuses a real in it.
    quorviaItem();
    const Host::Guid group = makeGroup("Quorvia");
    makeDefinition(group, "Arie_ZF", Host::ValueType::String, {writer.classificationItem()});
    const Host::Guid otherItem = makeItem(makeSystem("Uniclass"), "Ss_10");
    makeDefinition(group, "Nicaieri", Host::ValueType::Real, {otherItem});
    const AcGuid a = zone(0);
    auto r = write({{a, "Arie_ZF", 1}});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(Host::kErrBadParameter, r.error().nativeCode);
    // A definition not offered on the element: read as "not available", then refused.
    auto n = write({{a, "Nicaieri", 1}});
    ASSERT_FALSE(n.has_value());
    EXPECT_EQ("writeCalcValues/Set avail=1 getErr=0 readStatus=0 selfMatch=1 col=Nicaieri", n.error().where);
}

TEST_F(CalcValuesTest, aFailedReadEndsTheCall) {
    quorviaItem();
    const AcGuid a = zone(0);
    host.test().failNth("properties.value", 1, Host::kErrGeneral);
    auto r = write({{a, "Arie_ZF", 1}});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(Core::ErrorCode::HostApi, r.error().code);
    EXPECT_EQ("writeCalcValues/Get col=Arie_ZF", r.error().where);
    EXPECT_EQ(Host::kErrGeneral, r.error().nativeCode);
}

TEST_F(CalcValuesTest, emptyBatchAsksTheHostNothing) {
    host.test().clearCalls();
    auto r = writer.writeCalcValues({});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(0, r->written);
    EXPECT_TRUE(host.test().calls().empty());
}

TEST_F(CalcValuesTest, aDeletedDefinitionIsLookedUpAgainInsteadOfFailingForever) {
    quorviaItem();
    const AcGuid a = zone(0);
    ASSERT_TRUE(write({{a, "Arie_ZF", 1}}).has_value());
    const Host::Guid old = definitionNamed(quorviaDefinitions(), "Arie_ZF")->guid;
    change([&] { return host.properties().removeDefinition(old); });

    auto r = write({{a, "Arie_ZF", 2}});
    ASSERT_TRUE(r.has_value()) << r.error().where;
    EXPECT_EQ(1, r->written);
    const auto defs = quorviaDefinitions();
    ASSERT_EQ(1u, defs.size());
    EXPECT_NE(old, defs.front().guid);
    EXPECT_EQ(2.0, stored(a, "Arie_ZF"));

    // A definition the user made again under the name is the one written next.
    change([&] { return host.properties().removeDefinition(defs.front().guid); });
    const auto mine = makeDefinition(defs.front().group, "Arie_ZF", Host::ValueType::Real, {writer.classificationItem()});
    ASSERT_TRUE(write({{a, "Arie_ZF", 3}}).has_value());
    auto v = host.properties().value(toHostGuid(a), mine.guid);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(3.0, v->value.values.front().real);
}

TEST_F(CalcValuesTest, aDeletedDefinitionThatCannotBeMadeAgainIsReported) {
    quorviaItem();
    const AcGuid a = zone(0);
    ASSERT_TRUE(write({{a, "Arie_ZF", 1}}).has_value());
    change([&] { return host.properties().removeDefinition(definitionNamed(quorviaDefinitions(), "Arie_ZF")->guid); });
    host.test().failAlways("properties.createDefinition", Host::kErrNoAccessRight);
    host.test().clearCalls();
    auto r = write({{a, "Arie_ZF", 2}});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ("PropertyWriterImpl::ensureDefinition/Create", r.error().where);
    EXPECT_EQ(1u, host.test().count("properties.createDefinition"));
}

class StaleValuesTest : public CalcValuesTest {};

TEST_F(StaleValuesTest, comparesWithinOnePartInABillion) {
    quorviaItem();
    const AcGuid a = zone(0);
    const struct {
        double stored;
        double given;
        bool stale;
    } cases[] = {
        {100.0, 100.00000001, false},
        {100.0, 100.001, true},
        {0.0, 5e-10, false},
        {0.0, 2e-9, true},
        {-50.0, -50.00000001, false},
        {7.0, 7.0, false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(write({{a, "Arie_ZF", c.stored}}).has_value());
        const std::vector<CalcValue> in{{a, "Arie_ZF", c.given}};
        auto r = writer.staleCalcValues(in);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(c.stale, r->size() == 1) << c.stored << " vs " << c.given;
    }
}

TEST_F(StaleValuesTest, whatCannotBeComparedIsStaleInInputOrder) {
    quorviaItem();
    const AcGuid a = zone(0), b = zone(20), bare = zone(40);
    ASSERT_TRUE(write({{a, "Arie_ZF", 10}, {b, "Arie_ZF", 20}}).has_value());
    const Host::Guid group = quorviaDefinitions().front().group;
    const auto intDef = makeDefinition(group, "ArieINT", Host::ValueType::Integer, {writer.classificationItem()});
    change([&] { return host.properties().setValue(toHostGuid(a), intDef.guid, {Host::ValueStatus::Normal, {Host::Value::ofInteger(5)}}); });

    const std::vector<CalcValue> in{
        {a, "Arie_ZF", 10},       // equal
        {a, "AriePlan", 10},      // column never written: no definition
        {a, "ArieINT", 5},        // stored as an integer
        {bare, "Arie_ZF", 0},     // not available on an element outside our item
        {b, "Arie_ZF", 21},       // differs
    };
    auto r = writer.staleCalcValues(in);
    ASSERT_TRUE(r.has_value());
    const std::vector<CalcValue> expected{in[1], in[2], in[3], in[4]};
    EXPECT_EQ(expected, *r);
}

TEST_F(StaleValuesTest, createsNothingAndFailsNever) {
    const AcGuid a = zone(0);
    const std::vector<CalcValue> in{{a, "Arie_ZF", 1}};
    host.test().failAlways("properties.groups", Host::kErrGeneral);
    auto r = writer.staleCalcValues(in);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(in, *r);
    host.test().clearFaults();
    EXPECT_EQ(in, *writer.staleCalcValues(in));
    EXPECT_EQ(0u, quorviaGroupCount());
}

TEST_F(StaleValuesTest, emptyListStillReadsTheDefinitions) {
    makeGroup("Quorvia");
    host.test().clearCalls();
    auto r = writer.staleCalcValues({});
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->empty());
    EXPECT_EQ(1u, host.test().count("properties.definitions"));
}

class ReadCalcValueTest : public CalcValuesTest {};

TEST_F(ReadCalcValueTest, answersTheStoredReal) {
    quorviaItem();
    const AcGuid a = zone(0);
    ASSERT_TRUE(write({{a, "AriePlan", 123.25}}).has_value());
    auto r = writer.readCalcValue(a, "AriePlan");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(123.25, *r);
}

TEST_F(ReadCalcValueTest, whatIsMissingAnswersNotFoundWithoutANativeCode) {
    const struct {
        bool makeValue;
        const char* fault;   // op failing once, or null
        const char* column;
        bool otherElement;
        const char* message;
    } cases[] = {
        {false, nullptr, "AriePlan", false, "Quorvia property group not created yet"},
        {true, "properties.groups", "AriePlan", false, "property groups unavailable"},
        {true, "properties.definitions", "AriePlan", false, "property definitions unavailable"},
        {true, nullptr, "arieplan", false, "no Quorvia calc definition for the column"},
        {true, nullptr, "AriePlan", true, "element has no value for the column"},
    };
    for (const auto& c : cases) {
        Host::Host fresh;
        PropertyWriterImpl w{fresh};
        Host::Guid element, bare;
        fresh.undo().run("t", [&] {
            auto make = [&] {
                auto e = fresh.elements().defaults(Host::ElementType::Zone);
                std::get<Host::ZoneData>(e->body).outline = Host::TestHelpers::squareWithHole(0, 0, 10, false);
                return *fresh.elements().create(*e);
            };
            element = make();
            bare = make();
            return kOk;
        });
        if (c.makeValue) {
            ASSERT_TRUE(w.setupClassification().has_value());
            fresh.undo().run("t", [&] {
                const std::vector<CalcValue> v{{fromHostGuid(element), "AriePlan", 1}};
                EXPECT_TRUE(w.writeCalcValues(v).has_value());
                return kOk;
            });
        }
        if (c.fault) fresh.test().failNth(c.fault, 1, Host::kErrGeneral);
        auto r = w.readCalcValue(fromHostGuid(c.otherElement ? bare : element), c.column);
        ASSERT_FALSE(r.has_value()) << c.message;
        EXPECT_EQ(Core::ErrorCode::NotFound, r.error().code);
        EXPECT_EQ(c.message, r.error().message);
        EXPECT_EQ("PropertyWriterImpl", r.error().where);
        EXPECT_FALSE(r.error().nativeCode.has_value());
    }
}

TEST_F(ReadCalcValueTest, aFailedReadCarriesTheHostCode) {
    quorviaItem();
    const AcGuid a = zone(0);
    ASSERT_TRUE(write({{a, "AriePlan", 1}}).has_value());
    host.test().failNth("properties.value", 1, Host::kErrNotReserved);
    auto r = writer.readCalcValue(a, "AriePlan");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ("PropertyWriterImpl::readCalcValue", r.error().where);
    EXPECT_EQ(Host::kErrNotReserved, r.error().nativeCode);
}

}  // namespace
}  // namespace QV::AcBridge::detail::testing
