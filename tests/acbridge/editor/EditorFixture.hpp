#pragma once
// A fresh stand-in project per test with the editor working on it through the bridge's host
// wrapper, and a few readers of what the project holds afterwards.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "acbridge/common/AcHostImpl.hpp"
#include "acbridge/editor/detail/ProjectEditorImpl.hpp"
#include "acbridge/inventory/detail/InventoryCommon.hpp"
#include "host/HostFixture.hpp"

namespace QV::AcBridge::detail::testing {

class EditorTest : public Host::TestHelpers::HostTest {
protected:
    AcHostImpl acHost{host};
    ProjectEditorImpl editor{acHost, host};

    static std::string text(const Host::Guid& g) { return GuidText(g); }

    Host::Attribute layer(std::int32_t index) { return *host.attributes().get(Host::AttributeType::Layer, index); }
    std::optional<Host::Attribute> layerNamed(const std::string& name) {
        auto a = host.attributes().byName(Host::AttributeType::Layer, name);
        if (!a) return std::nullopt;
        return *a;
    }
    std::string dump() { return host.project().dump(); }

    static std::vector<std::string> messages(const EditResult& r) {
        std::vector<std::string> out;
        for (const auto& o : r.ops) out.push_back(o.message);
        return out;
    }
};

}  // namespace QV::AcBridge::detail::testing
