#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "acbridge/properties/detail/PropertyWriterImpl.hpp"
#include "PropertyFixture.hpp"
#include "core/Limba.hpp"

namespace QV::AcBridge::detail::testing {
namespace {

using Host::kOk;

class PropertyGroupTest : public PropertyTest {};

TEST_F(PropertyGroupTest, firstDefinitionCreatesGroupAndLaterOnesComeFromTheCache) {
    const Host::Guid item = quorviaItem();
    host.test().clearCalls();
    auto first = inStep([&] { return writer.ensureDefinition("Arie_ZF", {item}); });
    ASSERT_TRUE(first.has_value()) << first.error().where;
    EXPECT_EQ(1u, quorviaGroupCount());
    EXPECT_EQ(1u, host.test().count("properties.definitions"));

    const auto defs = quorviaDefinitions();
    ASSERT_EQ(1u, defs.size());
    const auto& d = defs.front();
    EXPECT_EQ(first->guid, d.guid);
    EXPECT_EQ(Host::CollectionType::Single, d.collection);
    EXPECT_EQ(Host::ValueType::Real, d.valueType);
    EXPECT_EQ(Host::MeasureType::Area, d.measure);
    ASSERT_EQ(1u, d.defaultValue.values.size());
    EXPECT_EQ(Host::Value::ofReal(0.0), d.defaultValue.values.front());
    EXPECT_EQ(std::vector<Host::Guid>{item}, d.availability);
    EXPECT_TRUE(d.description.empty());

    host.test().clearCalls();
    auto again = writer.ensureDefinition("Arie_ZF", {});
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(first->guid, again->guid);
    EXPECT_EQ(1u, host.test().count("properties.groups"));
    EXPECT_EQ(0u, host.test().count("properties.definitions"));
}

TEST_F(PropertyGroupTest, onlyTheExactNameLungimeMeasuresLength) {
    const struct {
        const char* name;
        Host::MeasureType measure;
    } cases[] = {
        {"Lungime", Host::MeasureType::Length},
        {"lungime", Host::MeasureType::Area},
        {"Arie_ZF", Host::MeasureType::Area},
        {"AriePlan", Host::MeasureType::Area},
        {"Lungime ", Host::MeasureType::Area},
    };
    for (const auto& c : cases) {
        auto d = inStep([&] { return writer.ensureDefinition(c.name, {}); });
        ASSERT_TRUE(d.has_value()) << c.name;
        EXPECT_EQ(c.measure, d->measure) << c.name;
    }
}

TEST_F(PropertyGroupTest, authoredDefinitionIsAnEmptyText) {
    auto d = inStep([&] { return writer.ensureAuthoredDefinition("Inventar_puncte", {}); });
    ASSERT_TRUE(d.has_value());
    const auto defs = quorviaDefinitions();
    const auto* made = definitionNamed(defs, "Inventar_puncte");
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(Host::ValueType::String, made->valueType);
    EXPECT_EQ(Host::MeasureType::Default, made->measure);
    EXPECT_EQ(Host::CollectionType::Single, made->collection);
    ASSERT_EQ(1u, made->defaultValue.values.size());
    EXPECT_EQ(Host::Value::ofText(""), made->defaultValue.values.front());
    EXPECT_TRUE(made->availability.empty());
}

TEST_F(PropertyGroupTest, userMadeGroupAndDefinitionAreTakenUnchanged) {
    const Host::Guid group = makeGroup("Quorvia");
    const auto userDef = makeDefinition(group, "Arie_ZF", Host::ValueType::String, {});
    auto g = writer.ensureGroup();
    ASSERT_TRUE(g.has_value());
    EXPECT_EQ(group, *g);
    auto d = writer.ensureDefinition("Arie_ZF", {});
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(userDef.guid, d->guid);
    EXPECT_EQ(Host::ValueType::String, d->valueType);
    EXPECT_EQ(1u, quorviaDefinitions().size());
}

TEST_F(PropertyGroupTest, firstCallerDecidesTheAvailabilityOfANewName) {
    const Host::Guid sys = makeSystem("Other");
    const Host::Guid a = makeItem(sys, "A");
    const Host::Guid b = makeItem(sys, "B");
    auto first = inStep([&] { return writer.ensureAuthoredDefinition("Col", {a}); });
    auto second = inStep([&] { return writer.ensureAuthoredDefinition("Col", {b}); });
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(first->guid, second->guid);
    const auto defs = quorviaDefinitions();
    ASSERT_EQ(1u, defs.size());
    EXPECT_EQ(std::vector<Host::Guid>{a}, defs.front().availability);
}

TEST_F(PropertyGroupTest, aGroupOfAnotherIdentityEmptiesTheCache) {
    auto first = inStep([&] { return writer.ensureDefinition("Arie_ZF", {}); });
    ASSERT_TRUE(first.has_value());
    // As after opening another project: the group the writer knew is gone.
    change([&] { return host.properties().removeGroup(first->group); });
    auto second = inStep([&] { return writer.ensureDefinition("Arie_ZF", {}); });
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(first->group, second->group);
    EXPECT_NE(first->guid, second->guid);
    const auto defs = quorviaDefinitions();
    ASSERT_EQ(1u, defs.size());
    EXPECT_EQ(second->guid, defs.front().guid);
}

TEST_F(PropertyGroupTest, hostRefusalsNameTheStepThatFailed) {
    const struct {
        const char* op;
        bool authored;
        const char* where;
    } cases[] = {
        {"properties.groups", false, "PropertyWriterImpl::ensureGroup/List"},
        {"properties.createGroup", true, "PropertyWriterImpl::ensureGroup/Create"},
        {"properties.definitions", false, "PropertyWriterImpl::ensureDefinition/List"},
        {"properties.definitions", true, "ensureAuthoredDefinition/List"},
        {"properties.createDefinition", false, "PropertyWriterImpl::ensureDefinition/Create"},
        {"properties.createDefinition", true, "ensureAuthoredDefinition/Create"},
    };
    for (const auto& c : cases) {
        Host::Host fresh;
        PropertyWriterImpl w{fresh};
        fresh.test().failAlways(c.op, Host::kErrNotReserved);
        auto r = fresh.undo().run("t", [&] {
            auto d = c.authored ? w.ensureAuthoredDefinition("X", {}) : w.ensureDefinition("X", {});
            EXPECT_FALSE(d.has_value()) << c.op;
            if (!d) {
                EXPECT_EQ(c.where, d.error().where) << c.op;
                EXPECT_EQ(Core::ErrorCode::TeamworkLocked, d.error().code) << c.op;
                EXPECT_EQ(Host::kErrNotReserved, d.error().nativeCode) << c.op;
            }
            return kOk;
        });
        EXPECT_EQ(kOk, r);
        // Nothing half-made is remembered: once the host agrees, the name is made.
        fresh.test().clearFaults();
        fresh.undo().run("t", [&] {
            EXPECT_TRUE((c.authored ? w.ensureAuthoredDefinition("X", {}) : w.ensureDefinition("X", {})).has_value())
                << c.op;
            return kOk;
        });
    }
}

class ClassificationSetupTest : public PropertyTest {
protected:
    void SetUp() override { language_ = Limba::Curenta(); }
    void TearDown() override { Limba::Seteaza(language_); }
    int language_ = Limba::kRomana;

    std::vector<Host::ClassificationItem> itemsOf(const Host::Guid& system) {
        return *host.classifications().items(system);
    }
};

TEST_F(ClassificationSetupTest, createsSystemAndRootItemInOneStepNamedInTheLanguage) {
    const struct {
        int language;
        const char* stepName;
    } cases[] = {
        {Limba::kEngleza, "Quorvia classification setup"},
        {Limba::kRomana, "Quorvia: configurare clasificare"},
    };
    for (const auto& c : cases) {
        Limba::Seteaza(c.language);
        Host::Host fresh;
        PropertyWriterImpl w{fresh};
        ASSERT_TRUE(w.setupClassification().has_value());
        const auto& steps = fresh.undo().history();
        ASSERT_EQ(1u, steps.size());
        EXPECT_EQ(c.stepName, steps.front().name);

        auto systems = *fresh.classifications().systems();
        ASSERT_EQ(1u, systems.size());
        EXPECT_EQ("MDLPA 904", systems[0].name);
        EXPECT_EQ("2.0.5", systems[0].editionVersion);
        EXPECT_EQ("2026-06-12", systems[0].editionDate);
        EXPECT_TRUE(systems[0].description.empty());
        EXPECT_TRUE(systems[0].source.empty());
        auto items = *fresh.classifications().items(systems[0].guid);
        ASSERT_EQ(1u, items.size());
        EXPECT_EQ("Quorvia", items[0].id);
        EXPECT_EQ("Quorvia", items[0].name);
        EXPECT_TRUE(items[0].parent.isNil());
        EXPECT_EQ(items[0].guid, w.classificationItem());
        EXPECT_EQ(systems[0].guid, w.classificationSystem());
    }
}

TEST_F(ClassificationSetupTest, existingSystemGetsOnlyTheItem) {
    const Host::Guid sys = makeSystem("MDLPA 904");
    makeItem(sys, "ZF");
    host.undo().clearHistory();
    host.test().clearCalls();
    ASSERT_TRUE(writer.setupClassification().has_value());
    EXPECT_EQ(1u, host.classifications().systems()->size());
    EXPECT_EQ(0u, host.test().count("classification.createSystem"));
    auto items = itemsOf(sys);
    ASSERT_EQ(2u, items.size());
    EXPECT_EQ("Quorvia", items[1].id);
    EXPECT_TRUE(items[1].parent.isNil());
    EXPECT_EQ(1u, host.undo().history().size());
}

TEST_F(ClassificationSetupTest, existingItemOpensNoStep) {
    makeItem(makeSystem("MDLPA 904"), "Quorvia");
    host.undo().clearHistory();
    host.test().clearCalls();
    ASSERT_TRUE(writer.setupClassification().has_value());
    EXPECT_EQ(0u, host.test().count("undo.run"));
    EXPECT_TRUE(host.undo().history().empty());
    EXPECT_FALSE(writer.classificationItem().isNil());
}

TEST_F(ClassificationSetupTest, aSystemOfAnotherNameOrCaseIsNotOurs) {
    makeItem(makeSystem("mdlpa 904"), "Quorvia");
    ASSERT_TRUE(writer.setupClassification().has_value());
    EXPECT_EQ(2u, host.classifications().systems()->size());
}

TEST_F(ClassificationSetupTest, refusalsNameWhatCouldNotBeCreated) {
    const struct {
        const char* op;
        const char* where;
        std::size_t itemAttempts;
    } cases[] = {
        {"classification.createSystem", "setupClassification/CreateSystem", 0},
        {"classification.createItem", "setupClassification/CreateItem", 1},
    };
    for (const auto& c : cases) {
        Host::Host fresh;
        PropertyWriterImpl w{fresh};
        fresh.test().failAlways(c.op, Host::kErrNoAccessRight);
        auto r = w.setupClassification();
        ASSERT_FALSE(r.has_value()) << c.op;
        EXPECT_EQ(c.where, r.error().where);
        EXPECT_EQ(Core::ErrorCode::TeamworkForbidden, r.error().code);
        EXPECT_EQ(Host::kErrNoAccessRight, r.error().nativeCode);
        EXPECT_EQ(c.itemAttempts, fresh.test().count("classification.createItem")) << c.op;
        // The failed step took back whatever it had made.
        EXPECT_TRUE(fresh.classifications().systems()->empty()) << c.op;
        EXPECT_TRUE(w.classificationItem().isNil());
    }
}

TEST_F(ClassificationSetupTest, aStepThatCannotOpenIsReportedNotAnsweredAsSuccess) {
    host.test().failNth("undo.run", 1, Host::kErrUndoRefused);
    auto r = writer.setupClassification();
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ("setupClassification/UndoStep", r.error().where);
    EXPECT_EQ(Host::kErrUndoRefused, r.error().nativeCode);
    EXPECT_TRUE(host.classifications().systems()->empty());
    // The next attempt, with the step allowed, succeeds.
    EXPECT_TRUE(writer.setupClassification().has_value());
    EXPECT_FALSE(writer.classificationItem().isNil());
}

TEST_F(ClassificationSetupTest, unreadableSystemsLeaveTheIdentifiersNil) {
    makeItem(makeSystem("MDLPA 904"), "Quorvia");
    ASSERT_TRUE(writer.setupClassification().has_value());
    for (const char* op : {"classification.systems", "classification.items"}) {
        host.test().failNth(op, 1, Host::kErrGeneral);
        writer.ensureClassificationItem();
        EXPECT_TRUE(writer.classificationItem().isNil()) << op;
        EXPECT_TRUE(writer.classificationSystem().isNil()) << op;
    }
}

}  // namespace
}  // namespace QV::AcBridge::detail::testing
