#pragma once
// Shared helpers of the host tests: a fresh host per test and small builders of elements.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "api/Host.hpp"

namespace QV::Host::TestHelpers {

inline std::vector<Coord> rect(double x0, double y0, double x1, double y1, bool ccw = true) {
    std::vector<Coord> r{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    if (!ccw) std::reverse(r.begin(), r.end());
    return r;
}

// A square zone outline with an optional square hole (clockwise, as the host wants it).
inline Outline squareWithHole(double x, double y, double size, bool hole) {
    std::vector<std::vector<Coord>> rings{rect(x, y, x + size, y + size)};
    if (hole) rings.push_back(rect(x + size / 4, y + size / 4, x + 3 * size / 4, y + 3 * size / 4, false));
    return Outline::fromRings(rings);
}

template <class T>
Code codeOf(const Answer<T>& a) {
    return a ? kOk : a.error();
}

class HostTest : public ::testing::Test {
protected:
    Host host;

    // Runs `body` inside one undo step and answers the step's code.
    Code step(const std::function<Code()>& body, std::string_view name = "test step") {
        return host.undo().run(name, body);
    }

    Element zoneAt(double x, double y, double size = 10, bool hole = false) {
        auto e = host.elements().defaults(ElementType::Zone);
        EXPECT_TRUE(e.has_value());
        std::get<ZoneData>(e->body).outline = squareWithHole(x, y, size, hole);
        return *e;
    }

    // Creates a zone inside its own step and answers its GUID.
    Guid makeZone(double x = 0, double y = 0, double size = 10, bool hole = false) {
        Guid g;
        EXPECT_EQ(kOk, step([&] {
                      auto r = host.elements().create(zoneAt(x, y, size, hole));
                      if (!r) return r.error();
                      g = *r;
                      return kOk;
                  }));
        return g;
    }

    std::int32_t makeLayer(const std::string& name, std::uint16_t flags = 0) {
        Attribute a;
        a.type = AttributeType::Layer;
        a.name = name;
        a.flags = flags;
        EXPECT_EQ(kOk, step([&] { return host.attributes().create(a); }));
        return a.index;
    }
};

}  // namespace QV::Host::TestHelpers
