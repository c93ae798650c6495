#pragma once
// A fresh stand-in host with the element store over it, the log in a temporary data root, and
// small builders of specs and geometries for the creation and change tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "acbridge/common/AcHostImpl.hpp"
#include "acbridge/common/ElementStoreImpl.hpp"
#include "acbridge/common/StraturiDeContext.hpp"
#include "acbridge/common/StraturiQv.hpp"
#include "api/Host.hpp"
#include "core/Dosare.hpp"
#include "support/TestSupport.hpp"

namespace QV::Test::StoreCreate {

using AcBridge::AcGuid;
using AcBridge::ElementSpec;
using Core::Geom::Geometry;
using Core::Geom::Kind;
using Core::Geom::Point;
using Core::Geom::Ring;

// Closed, as rings come from GEOS and from host outlines.
inline Ring rectRing(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

inline Geometry square(double x0, double y0, double size) {
    return Geometry::fromRings({rectRing(x0, y0, x0 + size, y0 + size)});
}

inline Host::Guid hostGuid(const AcGuid& g) {
    Host::Guid h;
    h.bytes = g.bytes;
    return h;
}

class StoreCreateTest : public ::testing::Test {
protected:
    void SetUp() override { AcBridge::StraturiDeContext::goleste(); }

    TempDir dir;
    ScopedEnv dataRoot{"QV_DATA_ROOT", dir.path().string()};
    Host::Host host;
    AcBridge::detail::AcHostImpl acHost{host};
    AcBridge::detail::ElementStoreImpl store{host};

    // Runs `body` inside one undo step, as every caller of the store does.
    template <class F>
    auto step(F&& body) {
        decltype(body()) out = Core::fail(Core::ErrorCode::State, "not run");
        auto r = acHost.runUndoable("test", [&]() -> Core::Status {
            out = body();
            return {};
        });
        EXPECT_TRUE(r.has_value());
        return out;
    }

    // The same for a body that cannot fail.
    template <class F>
    auto inStep(F&& body) {
        std::optional<decltype(body())> out;
        auto r = acHost.runUndoable("test", [&]() -> Core::Status {
            out.emplace(body());
            return {};
        });
        EXPECT_TRUE(r.has_value());
        return std::move(*out);
    }

    Core::Result<AcGuid> create(const ElementSpec& spec) {
        return step([&] { return store.create(spec); });
    }

    Core::Status change(const AcGuid& guid, const AcBridge::ElementChange& c) {
        return step([&] { return store.change(guid, c); });
    }

    // A spec of an own element without identity: the user-data road has tests of its own.
    static ElementSpec spec(std::string layer, Geometry geometry) {
        ElementSpec s;
        s.schemaLayer = std::move(layer);
        s.geometry = std::move(geometry);
        s.noIdentity = true;
        return s;
    }

    Host::Element element(const AcGuid& guid) {
        auto e = host.elements().get(hostGuid(guid));
        EXPECT_TRUE(e.has_value());
        return e ? *e : Host::Element{};
    }

    template <class Body>
    Body body(const AcGuid& guid) {
        const auto e = element(guid);
        const Body* b = std::get_if<Body>(&e.body);
        EXPECT_NE(b, nullptr);
        return b ? *b : Body{};
    }

    std::string attributeName(Host::AttributeType type, std::int32_t index) {
        auto a = host.attributes().get(type, index);
        return a ? a->name : std::string();
    }

    std::size_t elementCount() {
        auto all = host.elements().list();
        return all ? all->size() : 0;
    }

    std::string logText() {
        const auto file = Dosare::FisierulDeLog();
        return std::filesystem::exists(file) ? readText(file) : std::string();
    }

    std::int32_t makeLayer(const std::string& name, std::uint16_t flags = 0) {
        Host::Attribute a;
        a.type = Host::AttributeType::Layer;
        a.name = name;
        a.flags = flags;
        EXPECT_EQ(Host::kOk, host.undo().run("layer", [&] { return host.attributes().create(a); }));
        return a.index;
    }

    std::size_t hostCalls(std::string_view op) { return host.test().count(op); }
};

}  // namespace QV::Test::StoreCreate
