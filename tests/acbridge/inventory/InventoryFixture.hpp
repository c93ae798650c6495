#pragma once
// A fresh stand-in project per test with the inventory reading it, and a few builders.

#include <gtest/gtest.h>

#include <string>

#include "acbridge/inventory/detail/InventoryCommon.hpp"
#include "acbridge/inventory/detail/ProjectInventoryImpl.hpp"
#include "host/HostFixture.hpp"

namespace QV::AcBridge::detail::testing {

class InventoryTest : public Host::TestHelpers::HostTest {
protected:
    ProjectInventoryImpl inventory{host};

    static std::string text(const Host::Guid& g) { return GuidText(g); }

    // Runs `body` in one undo step and fails the test when the host refuses it.
    void change(const std::function<Host::Code()>& body) { ASSERT_EQ(Host::kOk, step(body)); }

    Host::Guid makeElement(Host::ElementType type, std::int32_t layer = 1, std::int16_t story = 0) {
        auto e = host.elements().defaults(type);
        EXPECT_TRUE(e.has_value());
        if (auto* z = std::get_if<Host::ZoneData>(&e->body)) z->outline = Host::TestHelpers::squareWithHole(0, 0, 10, false);
        if (auto* s = std::get_if<Host::ShapeData>(&e->body))
            s->outline = Host::TestHelpers::squareWithHole(0, 0, 4, false);
        e->layer = layer;
        e->story = story;
        Host::Guid g;
        EXPECT_EQ(Host::kOk, step([&] {
                      auto r = host.elements().create(*e);
                      if (!r) return r.error();
                      g = *r;
                      return Host::kOk;
                  }));
        return g;
    }
};

}  // namespace QV::AcBridge::detail::testing
