#pragma once
// A stand-in project and the element store over it, with builders for the elements the store's
// reading side meets.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "acbridge/common/ElementStoreImpl.hpp"
#include "acbridge/common/StraturiDeContext.hpp"
#include "acbridge/common/StraturiQv.hpp"
#include "api/Host.hpp"

namespace QV::AcBridge::TestRead {

inline AcGuid ac(const Host::Guid& g) {
    AcGuid out;
    out.bytes = g.bytes;
    return out;
}

inline Host::Guid hg(const AcGuid& g) {
    Host::Guid out;
    out.bytes = g.bytes;
    return out;
}

inline std::vector<Host::Coord> rect(double x0, double y0, double x1, double y1, bool ccw = true) {
    std::vector<Host::Coord> r{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    if (!ccw) r = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    return r;
}

class StoreReadFixture : public ::testing::Test {
protected:
    void SetUp() override { StraturiDeContext::goleste(); }

    Host::Host host;
    detail::ElementStoreImpl store{host};

    Host::Code step(const std::function<Host::Code()>& body) { return host.undo().run("test", body); }

    // A store call inside one undo step, as its callers make it.
    template <class F>
    auto inStep(F&& body) {
        std::optional<decltype(body())> out;
        EXPECT_EQ(Host::kOk, step([&] {
                      out.emplace(body());
                      return Host::kOk;
                  }));
        return std::move(*out);
    }

    std::int32_t layer(const std::string& name, std::uint16_t flags = 0) {
        Host::Attribute a;
        a.type = Host::AttributeType::Layer;
        a.name = name;
        a.flags = flags;
        a.body = Host::defaultAttributeBody(Host::AttributeType::Layer);
        EXPECT_EQ(Host::kOk, step([&] { return host.attributes().create(a); }));
        return a.index;
    }
    std::int32_t ownLayer(const std::string& suffix) { return layer(NumeStratPropriu(suffix)); }
    std::int32_t contextLayer(const std::string& suffix) { return layer(NumeStratContext(suffix)); }

    // An element of the type on the layer, shaped by `shape` (a usable default shape otherwise).
    AcGuid make(Host::ElementType type, std::int32_t layerIndex, const std::function<void(Host::Element&)>& shape = {}) {
        auto e = host.elements().defaults(type);
        EXPECT_TRUE(e.has_value()) << int(type);
        if (!e) return {};
        e->layer = layerIndex;
        std::visit(
            [](auto& d) {
                using T = std::decay_t<decltype(d)>;
                if constexpr (std::is_same_v<T, Host::ZoneData> || std::is_same_v<T, Host::HatchData>)
                    d.outline = Host::Outline::fromRings({rect(0, 0, 10, 10)});
                else if constexpr (std::is_same_v<T, Host::ShapeData>)
                    d.outline = Host::Outline::fromRings({rect(0, 0, 4, 4)});
                else if constexpr (std::is_same_v<T, Host::PolylineData>)
                    d.outline = Host::Outline::fromRings({{{0, 0}, {5, 0}, {5, 5}}}, false);
                else if constexpr (std::is_same_v<T, Host::LineData> || std::is_same_v<T, Host::WallData>) {
                    d.begin = {0, 0};
                    d.end = {6, 0};
                }
            },
            e->body);
        if (shape) shape(*e);
        Host::Guid made;
        const Host::Code code = step([&] {
            auto r = host.elements().create(*e);
            if (!r) return r.error();
            made = *r;
            return Host::kOk;
        });
        EXPECT_EQ(code, Host::kOk) << Host::codeName(code);
        return ac(made);
    }
};

}  // namespace QV::AcBridge::TestRead
