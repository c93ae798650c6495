#pragma once
// The project service over the stand-in host's add-on object store and geo-reference. The
// geo-reference can be told to refuse its next write with a chosen error, for refusals the
// stand-in cannot produce while the object store still works.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "acbridge/common/detail/AddOnObjectStoreImpl.hpp"
#include "acbridge/common/detail/GeoRefImpl.hpp"
#include "addon/svc/ProjectService.hpp"
#include "api/Host.hpp"

namespace QV::Addon::Svc::TestHelpers {

using Bytes = std::vector<std::uint8_t>;

class GeoRefWithWriteFault final : public AcBridge::IGeoRef {
public:
    explicit GeoRefWithWriteFault(AcBridge::IGeoRef& inner) : inner_(inner) {}

    std::optional<Core::Error> nextWriteFails;
    std::vector<AcBridge::GeoAnchor> writes;

    Core::Result<AcBridge::GeoAnchor> anchor() override { return inner_.anchor(); }
    Core::Geom::Point modelToWorld(Core::Geom::Point p) const override { return inner_.modelToWorld(p); }
    Core::Geom::Point worldToModel(Core::Geom::Point p) const override { return inner_.worldToModel(p); }
    Core::Status writeGeoReference(const AcBridge::GeoAnchor& a) override {
        writes.push_back(a);
        if (nextWriteFails) {
            Core::Error e = std::move(*nextWriteFails);
            nextWriteFails.reset();
            return Core::fail(std::move(e));
        }
        return inner_.writeGeoReference(a);
    }
    void setTransformer(Core::Geom::ReprojectFn t) override { inner_.setTransformer(std::move(t)); }
    Core::Result<double> setProjectAltitude(double a, bool keep) override { return inner_.setProjectAltitude(a, keep); }
    Core::Result<double> projectAltitude() override { return inner_.projectAltitude(); }
    Core::Status refresh() override { return inner_.refresh(); }

private:
    AcBridge::IGeoRef& inner_;
};

class ProjectServiceTest : public ::testing::Test {
protected:
    Host::Host host;
    AcBridge::detail::AddOnObjectStoreImpl objects{host};
    AcBridge::detail::GeoRefImpl hostGeo{host};
    GeoRefWithWriteFault geo{hostGeo};
    ProjectService service{objects, geo};

    void share() {
        host.teamwork().setShared(true);
        host.teamwork().setServerReachable(true);
        host.teamwork().addMember(2, "Ioana Pop");
    }
    // Another member holds the unique object, which must exist already.
    void heldByColleague(std::string_view name) {
        host.teamwork().holdObject(*host.addOnObjects().findUnique(name), 2);
    }
    bool exists(std::string_view name) { return !host.addOnObjects().findUnique(name)->isNil(); }
    Bytes stored(std::string_view name) {
        auto id = *host.addOnObjects().findUnique(name);
        return id.isNil() ? Bytes{} : host.addOnObjects().get(id)->content;
    }
    void put(std::string_view name, const Bytes& contents) { ASSERT_TRUE(objects.writeUnique(name, contents)); }

    void setSurveyPoint(double east, double north) {
        auto& p = host.project();
        Host::GeoLocation g = *p.geoLocation();
        g.eastings = east;
        g.northings = north;
        ASSERT_EQ(Host::kOk, p.setSurveyPointLock(false));
        ASSERT_EQ(Host::kOk, p.setGeoLocation(g));
        ASSERT_EQ(Host::kOk, p.setSurveyPointLock(true));
    }
    Host::GeoLocation location() { return *host.project().geoLocation(); }
};

}  // namespace QV::Addon::Svc::TestHelpers
