#pragma once
// A fresh stand-in project per test with the add-on's property writer on it, and builders of the
// classification, elements and user-made definitions the tests start from.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "acbridge/common/detail/ElementStoreCreateDetail.hpp"
#include "acbridge/properties/detail/PropertyWriterImpl.hpp"
#include "host/HostFixture.hpp"

namespace QV::AcBridge::detail::testing {

class PropertyTest : public Host::TestHelpers::HostTest {
protected:
    PropertyWriterImpl writer{host};

    void change(const std::function<Host::Code()>& body) { ASSERT_EQ(Host::kOk, step(body)); }

    // Runs `work` inside one undo step, as the writers' callers do, and answers its result.
    template <class F>
    auto inStep(F&& work) {
        std::optional<decltype(work())> out;
        step([&] {
            out.emplace(work());
            return Host::kOk;
        });
        return std::move(*out);
    }

    AcGuid zone(double x = 0) { return fromHostGuid(makeZone(x, 0)); }

    Host::Guid makeSystem(const std::string& name) {
        Host::ClassificationSystem s;
        s.name = name;
        change([&] { return host.classifications().createSystem(s); });
        return s.guid;
    }

    Host::Guid makeItem(const Host::Guid& system, const std::string& id) {
        Host::ClassificationItem i;
        i.system = system;
        i.id = id;
        i.name = id;
        change([&] { return host.classifications().createItem(i); });
        return i.guid;
    }

    void classify(const AcGuid& element, const Host::Guid& item) {
        change([&] { return host.classifications().classify(toHostGuid(element), item); });
    }

    Host::Guid makeGroup(const std::string& name) {
        Host::PropertyGroup g;
        g.name = name;
        change([&] { return host.properties().createGroup(g); });
        return g.guid;
    }

    Host::PropertyDefinition makeDefinition(const Host::Guid& group, const std::string& name, Host::ValueType type,
                                            std::vector<Host::Guid> availability,
                                            Host::CollectionType collection = Host::CollectionType::Single,
                                            Host::MeasureType measure = Host::MeasureType::Default) {
        Host::PropertyDefinition d;
        d.group = group;
        d.name = name;
        d.valueType = type;
        d.collection = collection;
        d.measure = measure;
        d.availability = std::move(availability);
        change([&] { return host.properties().createDefinition(d); });
        return d;
    }

    // The group "Quorvia" and its definitions as the host holds them now.
    std::vector<Host::PropertyDefinition> quorviaDefinitions() {
        auto groups = host.properties().groups();
        EXPECT_TRUE(groups.has_value());
        for (const auto& g : *groups)
            if (g.name == "Quorvia") return *host.properties().definitions(g.guid);
        return {};
    }

    std::size_t quorviaGroupCount() {
        const auto groups = host.properties().groups();
        if (!groups) return 0;
        return static_cast<std::size_t>(
            std::count_if(groups->begin(), groups->end(), [](const auto& g) { return g.name == "Quorvia"; }));
    }

    const Host::PropertyDefinition* definitionNamed(const std::vector<Host::PropertyDefinition>& defs,
                                                    const std::string& name) {
        for (const auto& d : defs)
            if (d.name == name) return &d;
        return nullptr;
    }

    // The element's own value of the Quorvia definition of that name; empty when it has none.
    std::vector<Host::Value> ownValue(const AcGuid& element, const std::string& name) {
        auto defs = quorviaDefinitions();
        const auto* d = definitionNamed(defs, name);
        if (!d) return {};
        auto r = host.properties().value(toHostGuid(element), d->guid);
        if (!r || r->isDefault) return {};
        return r->value.values;
    }

    // Sets up the add-on's classification item the way the add-on does.
    Host::Guid quorviaItem() {
        EXPECT_TRUE(writer.setupClassification().has_value());
        return writer.classificationItem();
    }
};

}  // namespace QV::AcBridge::detail::testing
